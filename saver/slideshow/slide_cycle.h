// The slide cycle: transitions and pauses alternating on Timer1.
//
// A transition composes the next picture marked in ShowPictures and reveals it with a random
// enabled effect, one step per tick at the effect's own interval; the tick that finishes it
// starts a pause of WaitBetweenFrames seconds; the tick that ends the pause starts the next
// transition and makes its first step at once. The cycle owns no timer and reads no clock: the
// engine's Timer1 (a Qt timer in the window, a fake clock in tests) calls Timer1Timer.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/surface.h"
#include "saver/transition/engine.h"

namespace qm::saver {

// What the cycle asks of the transition engine. Tests may script their own.
struct SlideTransitions {
  std::function<void(transition::Engine&, const std::string&)> start =
      transition::StartRandomTransition;
  std::function<void(transition::Engine&)> step = transition::StepActiveEffect;
  // Starts an effect on the frame already in copypic (a picture of the user's own).
  std::function<void(transition::Engine&)> startOnFrame =
      transition::StartRandomTransitionOnPreparedFrame;
};

// The answer of the user's own pictures when the cycle wants the next one.
enum class FolderFrame {
  kTaken,     // the next frame is in the surface handed over
  kNotReady,  // still being prepared: ask again soon
  kNone,      // nothing (more) to show from the folder: the embedded photographs go on
};

class SlideCycle {
 public:
  static constexpr int kPictureCount = 20;
  using Transitions = SlideTransitions;

  // Swaps the next prepared frame of the user's folder into `frame` (the engine's copypic) when
  // one is ready; never waits for one.
  using FolderPictures = std::function<FolderFrame(platform::Surface& frame)>;
  // How soon the cycle asks again for a frame that was not ready, in ms.
  static constexpr int kFolderRetryInterval = 25;

  // Called once when a picture cannot be composed (a missing or undecodable file): the owner
  // deletes the media and closes the show. By then Timer1 is off and the cycle does nothing
  // more; the handler is the last thing the cycle runs, so it may destroy the cycle.
  using FatalHandler = std::function<void()>;

  // The cycle drives engine.timer1 and reads ShowPictures and WaitBetweenFrames from
  // engine.settings.
  SlideCycle(transition::Engine& engine, FatalHandler on_fatal, Transitions transitions = {});

  // The show's first activation (or a new screen): phase 0, no pause pending, no picture yet.
  void ResetForShow();
  // From now on each transition shows the next frame of `pictures` instead of a marked
  // photograph. When the next frame is not ready the pause goes on and the cycle asks again
  // every kFolderRetryInterval ms; once the folder has nothing to show, the cycle goes back to
  // the embedded photographs for good.
  void UseFolderPictures(FolderPictures pictures) { folder_ = std::move(pictures); }
  bool ShowsFolderPictures() const { return static_cast<bool>(folder_); }
  // Every activation: the next picture is the first shown one again.
  void RestartPictureScan() { PictureIndex = 0; }

  // The handler of Timer1.
  void Timer1Timer();
  // Starts the next phase: a transition (of the next picture) or a pause. Nothing while an
  // effect runs or a pause is pending.
  void AdvanceSlideCycle();
  // Starts a pause of `seconds` (negative counts as 0). A pause of 0 ends at the timer's next
  // turn, with an interval of 0 ms: the show never stands still.
  void StartPause(int seconds);

  // True once a picture could not be composed; the cycle is then stopped for good.
  bool Failed() const { return failed_; }

  // The picture after `picture_index` (0 ... 20) whose character in `show_pictures` is "1",
  // looking at the twenty pictures once each in the order picture_index + 1 ... 20, 1 ...
  // picture_index; picture 1 when none qualifies. Characters after the twentieth are never read.
  static int NextPicture(int picture_index, std::string_view show_pictures);

  // False from the start of a show (or a new screen) until its first picture is composed: the
  // screen is black and has no flag slot yet, while the cycle may already wait for a frame of
  // the user's folder as in a pause.
  bool PictureComposed = false;
  int SlidePhase = 0;         // 0 before the first phase, then 1 = transition, 2 = pause
  bool PausePending = false;  // from the start of a pause until the tick that ends it
  int PictureIndex = 0;       // picture of the transition last started, 1 ... 20; 0 = none

 private:
  // AdvanceSlideCycle without the report: false when the show must end.
  bool Advance();
  // The frame of the user's pictures is not ready: the pause goes on for a short while.
  void WaitForFolderFrame();
  void ReportFatal();

  transition::Engine& engine_;
  FatalHandler on_fatal_;
  Transitions transitions_;
  FolderPictures folder_;  // empty: the embedded photographs
  bool failed_ = false;
};

}  // namespace qm::saver
