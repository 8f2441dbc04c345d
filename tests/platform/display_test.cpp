// The palette guard's question and the message box on Linux without any display: no palette to
// refuse, and no box, each said without waiting or crashing.
#include "platform/display.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace qm::platform {
namespace {

TEST(DisplayWithoutAScreen, NeitherRefusesNorShowsAnything) {
  const char* old = getenv("DISPLAY");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  unsetenv("DISPLAY");
  EXPECT_FALSE(IsPaletteDisplay());
  EXPECT_FALSE(ShowMessageBox("Error", "no screen to show this on", MessageIcon::kError));
  if (saved) setenv("DISPLAY", saved->c_str(), 1);
}

}  // namespace
}  // namespace qm::platform
