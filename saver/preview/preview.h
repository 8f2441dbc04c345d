// The preview animation of /p <window>: the twenty thumbnails one after another, about two
// seconds each, drawn unscaled into the top-left corner of a window that another program owns,
// until that window is hidden or gone. No form is created and no settings are read.
#pragma once

#include <functional>

#include "platform/surface.h"

namespace qm::saver {

// The thumbnail's file in GetTempDirectory(); it exists only between writing and loading.
inline constexpr const char* kPreviewFileName = "resldtmp.bmp";
inline constexpr int kPreviewThumbnails = 20;    // MINI1 ... MINI20
inline constexpr int kPassesPerThumbnail = 200;  // passes of at least 10 ms each
inline constexpr int kPassSleepMs = 10;
// How many checks, each after one pass sleep, the preview waits for its window to become
// viewable before it gives up quietly: about five seconds.
inline constexpr int kAppearChecks = 500;

// The window the preview draws into, as the animation sees it.
class PreviewTarget {
 public:
  enum class State { kViewable, kNotViewable, kGone };
  virtual ~PreviewTarget() = default;
  virtual State Check() = 0;
  virtual void Draw(const platform::Surface& thumbnail) = 0;  // unscaled at (0, 0)
  virtual void ProcessEvents() = 0;
};

// Thumbnail n (1 ... 20): resource "MINI<n>" of type "BMP" written to GetTempDirectory() +
// "resldtmp.bmp", loaded, and deleted by its bare name once the temporary folder is the current
// directory (it stays so). Throws std::runtime_error, naming the file and the reason, when the
// file cannot be written or loaded or the folder cannot be made current; the file is deleted
// then too.
platform::Surface LoadThumbnail(int n);

// The animation on any target: waits (up to kAppearChecks checks, processing events between
// them) for the target to become viewable, shows thumbnail 1, then changes to the next one
// every kPassesPerThumbnail passes, 1 ... 20 and round again, until the target is not viewable
// any more. Each pass calls `sleep` once, then processes events. A target that is gone ends it
// at once. Errors of `load` reach the caller.
void RunPreviewAnimation(PreviewTarget& target, const std::function<platform::Surface(int)>& load,
                         const std::function<void()>& sleep);

// /p: the animation in the X window `window` of $DISPLAY, passes of 10 ms. A termination signal
// (SIGTERM, SIGINT, SIGHUP) ends it like a hidden window, within one pass. Returns the exit code
// (0 on every quiet end); throws std::runtime_error when the display cannot be opened or a
// thumbnail cannot be had, for the start-up to report.
int RunPreview(unsigned long window);

}  // namespace qm::saver
