#include "saver/slideshow/flag.h"

#include "saver/settings/settings.h"

namespace qm::saver {

platform::Rect FlagAnimation::StripRect(int f) {
  const int left = kFrameWidth * (f - 1);
  return {left, 0, left + kFrameWidth - 1, kFrameHeight - 1};
}

void FlagAnimation::flagTimerTimer() {
  if (!engine_.settings.ShowFlag || !cycle_.PausePending) return;
  FlagFrame = FlagFrame + 1 > kFrames ? 1 : FlagFrame + 1;
  const auto& state = engine_.state;
  const platform::Rect slot{state.FlagX, state.FlagY, state.FlagX + kFrameWidth,
                            state.FlagY + kFrameHeight};
  const platform::Rect drawn = platform::CopyRect(engine_.surfaces.Image1, slot,
                                                  engine_.surfaces.flags, StripRect(FlagFrame));
  if (!drawn.Empty()) engine_.damage.Add(drawn);
}

}  // namespace qm::saver
