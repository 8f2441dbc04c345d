// The slide cycle's phases on Timer1: which picture comes next, the transitions and the pauses.
#include "saver/slideshow/slide_cycle.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "saver/settings/paths.h"
#include "saver/settings/settings.h"
#include "saver/slideshow/media.h"

namespace qm::saver {

SlideCycle::SlideCycle(transition::Engine& engine, FatalHandler on_fatal, Transitions transitions)
    : engine_(engine), on_fatal_(std::move(on_fatal)), transitions_(std::move(transitions)) {}

void SlideCycle::ResetForShow() {
  SlidePhase = 0;
  PausePending = false;
  PictureComposed = false;
}

int SlideCycle::NextPicture(int picture_index, std::string_view show_pictures) {
  for (int k = 1; k <= kPictureCount; ++k) {
    const int n = (picture_index + k - 1) % kPictureCount + 1;
    const auto position = static_cast<std::size_t>(n - 1);
    if (position < show_pictures.size() && show_pictures[position] == '1') return n;
  }
  return 1;
}

void SlideCycle::Timer1Timer() {
  if (failed_) return;
  platform::Timer& timer = engine_.timer1;
  auto& state = engine_.state;

  timer.SetEnabled(false);
  if (PausePending) {
    PausePending = false;
    if (!Advance()) return ReportFatal();
    timer.SetEnabled(true);
    // Go on in this tick: the new effect makes its first step at once.
  }
  if (!state.EffectRunning) {
    timer.SetEnabled(true);
    return;
  }
  transitions_.step(engine_);
  if (!state.EffectRunning && !Advance()) return ReportFatal();
  timer.SetEnabled(true);
}

void SlideCycle::AdvanceSlideCycle() {
  if (failed_) return;
  if (!Advance()) ReportFatal();
}

bool SlideCycle::Advance() {
  auto& state = engine_.state;
  if (state.EffectRunning || PausePending) return true;  // a phase is still running

  SlidePhase = SlidePhase + 1 > 2 ? 1 : SlidePhase + 1;
  if (SlidePhase == 2) {
    StartPause(engine_.settings.WaitBetweenFrames);
    return true;
  }

  if (folder_) {
    switch (folder_(engine_.surfaces.copypic)) {
      case FolderFrame::kTaken:
        try {
          transitions_.startOnFrame(engine_);
        } catch (...) {
          return false;
        }
        PictureComposed = true;
        if (!state.EffectRunning) return Advance();
        return true;
      case FolderFrame::kNotReady:
        WaitForFolderFrame();
        return true;
      case FolderFrame::kNone:
        folder_ = nullptr;  // the embedded photographs from now on
        break;
    }
  }

  PictureIndex = NextPicture(PictureIndex, engine_.settings.ShowPictures);
  try {
    const std::string file_name = GetTempDirectory() + PictureFileName(PictureIndex);
    transitions_.start(engine_, file_name);
  } catch (...) {
    return false;
  }
  PictureComposed = true;
  // No effect started (every entry disabled: the picture was cut in at once): go straight on
  // to the pause rather than stand still.
  if (!state.EffectRunning) return Advance();
  return true;
}

void SlideCycle::WaitForFolderFrame() {
  // The pause goes on, the screen keeping the last picture, until the frame is ready.
  SlidePhase = 2;
  engine_.state.ActiveEffect = 0;
  platform::Timer& timer = engine_.timer1;
  timer.SetEnabled(false);
  timer.SetInterval(kFolderRetryInterval);
  PausePending = true;
  timer.SetEnabled(true);
}

void SlideCycle::StartPause(int seconds) {
  engine_.state.ActiveEffect = 0;
  platform::Timer& timer = engine_.timer1;
  timer.SetEnabled(false);
  timer.SetInterval(std::clamp(seconds, 0, INT_MAX / 1000) * 1000);
  PausePending = true;
  timer.SetEnabled(true);
}

void SlideCycle::ReportFatal() {
  failed_ = true;
  engine_.timer1.SetEnabled(false);
  // The handler may destroy this cycle: touch nothing after it.
  FatalHandler handler = on_fatal_;
  if (handler) handler();
}

}  // namespace qm::saver
