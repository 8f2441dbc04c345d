// The waving flag: during each pause of the show, flagTimer (150 ms) paints the next frame of the
// flag strip into the flag slot of the visible picture. The frames run 1 ... 8, 1 ... across all
// pauses of a show; during transitions the slot shows what the effect has revealed (the composed
// frame carries the stamp of frame 1).
#pragma once

#include "saver/slideshow/slide_cycle.h"
#include "saver/transition/engine.h"

namespace qm::saver {

class FlagAnimation {
 public:
  static constexpr int kFrames = transition::kFlagFrames;

  // Draws on engine.surfaces.Image1 from engine.surfaces.flags at (FlagX, FlagY) of
  // engine.state, records what it drew in engine.damage, reads ShowFlag from engine.settings and
  // PausePending from the cycle.
  FlagAnimation(transition::Engine& engine, const SlideCycle& cycle)
      : engine_(engine), cycle_(cycle) {}

  // The start of a show, once the strip is loaded: the next frame drawn is frame 1.
  void ResetForShow() { FlagFrame = 0; }

  // The handler of flagTimer.
  void flagTimerTimer();

  int FlagFrame = 0;  // frame drawn last, 1 ... 8; 0 before the first

 private:
  transition::Engine& engine_;
  const SlideCycle& cycle_;
};

}  // namespace qm::saver
