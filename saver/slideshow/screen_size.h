// The size of a screen in device pixels, as the show and the settings dialog measure it: the
// show fills the screen pixel for pixel whatever the desktop's scale, and the dialog's small-screen
// rule counts the same pixels.
#pragma once

namespace qm::saver {

struct ScreenSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

}  // namespace qm::saver
