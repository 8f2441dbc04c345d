// The run mode of the saver, decided once from the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm::saver {

enum class RunModeKind : unsigned char {
  ChangePassword = 0,
  Preview = 1,
  Configure = 2,
  Saver = 3
};

// Process-wide start-up state. RunMode is written once during start-up; TestMode is true only
// while the settings dialog's Test button runs the show.
extern RunModeKind RunMode;  // Saver until start-up decides otherwise
extern bool TestMode;
extern std::string Param1;  // first argument, upper-cased
extern std::string Param2;  // second argument, upper-cased

// The mode that the first argument selects (the mode tests in their order). The argument may be
// given in any case.
RunModeKind ModeFromArgument(std::string_view param1);

// ASCII upper case, as the command line is compared.
std::string UpperCase(std::string_view text);

// The window handle of /p and /a: an optional sign and decimal digits, nothing else, within the
// 32-bit range; nullopt otherwise ("", "12x", "0x1f", " 7").
std::optional<std::int32_t> ParseWindowHandle(std::string_view text);

}  // namespace qm::saver
