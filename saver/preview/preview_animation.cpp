// The preview animation of /p, on any target window: thumbnail after thumbnail until the window
// is hidden. Free of any window system; each platform's RunPreview gives it its window.
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/bmp.h"
#include "platform/files.h"
#include "saver/preview/preview.h"
#include "saver/settings/paths.h"
#include "saver/slideshow/media.h"

namespace qm::saver {

namespace {

using State = PreviewTarget::State;

// Waits for the target to become viewable; false when it is gone or never shows up.
bool WaitUntilViewable(PreviewTarget& target, const std::function<void()>& sleep) {
  for (int check = 0;; ++check) {
    const State s = target.Check();
    if (s == State::kViewable) return true;
    if (s == State::kGone || check >= kAppearChecks) return false;
    sleep();
    target.ProcessEvents();
  }
}

}  // namespace

platform::Surface LoadThumbnail(int n) {
  const std::string folder = GetTempDirectory();
  const std::string path = folder + kPreviewFileName;
  platform::Surface thumbnail;
  try {
    ExtractResourceToFile("MINI" + std::to_string(n), path, "BMP");
    platform::LoadBmpFile(path, thumbnail);
  } catch (const std::exception& e) {
    // Whatever was written must not stay behind.
    platform::RemoveFile(path);
    throw std::runtime_error("cannot load the thumbnail " + path + ": " + e.what());
  }
  if (std::string error; !platform::SetCurrentFolder(folder, error)) {
    platform::RemoveFile(path);
    throw std::runtime_error("cannot make " + folder + " the current folder: " + error);
  }
  platform::RemoveFile(kPreviewFileName);  // a failed deletion goes unnoticed
  return thumbnail;
}

void RunPreviewAnimation(PreviewTarget& target, const std::function<platform::Surface(int)>& load,
                         const std::function<void()>& sleep) {
  if (!WaitUntilViewable(target, sleep)) return;
  int frame = 1;
  int pass = 1;
  target.Draw(load(frame));
  while (target.Check() == State::kViewable) {
    if (++pass > kPassesPerThumbnail) {
      pass = 1;
      frame = frame % kPreviewThumbnails + 1;
      target.Draw(load(frame));
    }
    sleep();
    target.ProcessEvents();
  }
}

}  // namespace qm::saver
