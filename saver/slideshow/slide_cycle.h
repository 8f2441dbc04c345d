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

#include "saver/transition/engine.h"

namespace qm::saver {

// What the cycle asks of the transition engine. Tests may script their own.
struct SlideTransitions {
  std::function<void(transition::Engine&, const std::string&)> start =
      transition::StartRandomTransition;
  std::function<void(transition::Engine&)> step = transition::StepActiveEffect;
};

class SlideCycle {
 public:
  static constexpr int kPictureCount = 20;
  using Transitions = SlideTransitions;

  // Called once when a picture cannot be composed (a missing or undecodable file): the owner
  // deletes the media and closes the show. By then Timer1 is off and the cycle does nothing
  // more; the handler is the last thing the cycle runs, so it may destroy the cycle.
  using FatalHandler = std::function<void()>;

  // The cycle drives engine.timer1 and reads ShowPictures and WaitBetweenFrames from
  // engine.settings.
  SlideCycle(transition::Engine& engine, FatalHandler on_fatal, Transitions transitions = {});

  // The show's first activation: phase 0, no pause pending.
  void ResetForShow();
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

  int SlidePhase = 0;         // 0 before the first phase, then 1 = transition, 2 = pause
  bool PausePending = false;  // from the start of a pause until the tick that ends it
  int PictureIndex = 0;       // picture of the transition last started, 1 ... 20; 0 = none

 private:
  // AdvanceSlideCycle without the report: false when the show must end.
  bool Advance();
  void ReportFatal();

  transition::Engine& engine_;
  FatalHandler on_fatal_;
  Transitions transitions_;
  bool failed_ = false;
};

}  // namespace qm::saver
