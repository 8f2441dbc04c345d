// The run mode of the saver and the start-up state that other parts read later.
#include "saver/mode/run_mode.h"

#include <charconv>

namespace qm::saver {

RunModeKind RunMode = RunModeKind::Saver;
bool TestMode = false;
std::string Param1;
std::string Param2;

namespace {

// A switch is recognised by "/X", "-X" or a bare leading "X"; callers pass `param1` upper-cased,
// and `letter` is upper case.
bool SwitchIs(std::string_view param1, char letter) {
  if (param1.size() >= 2 && (param1[0] == '/' || param1[0] == '-') && param1[1] == letter)
    return true;
  return !param1.empty() && param1[0] == letter;
}

}  // namespace

RunModeKind ModeFromArgument(std::string_view argument) {
  const std::string param1 = UpperCase(argument);
  // The tests run in this order and their prefixes exclude one another; anything unmatched,
  // "/S" included, runs the show.
  RunModeKind mode = RunModeKind::Saver;
  if (SwitchIs(param1, 'A')) mode = RunModeKind::ChangePassword;
  if (SwitchIs(param1, 'P')) mode = RunModeKind::Preview;
  if (SwitchIs(param1, 'C') || param1.empty()) mode = RunModeKind::Configure;
  return mode;
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

std::optional<std::int32_t> ParseWindowHandle(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && digits.front() == '-') return std::nullopt;
  }
  std::int32_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value, 10);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace qm::saver
