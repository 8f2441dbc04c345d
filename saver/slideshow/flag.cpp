#include "saver/slideshow/flag.h"

#include "saver/settings/settings.h"

namespace qm::saver {

void FlagAnimation::flagTimerTimer() {
  // Before the first picture the screen has no slot for the flag.
  if (!engine_.settings.ShowFlag || !cycle_.PausePending || !cycle_.PictureComposed) return;
  FlagFrame = FlagFrame + 1 > kFrames ? 1 : FlagFrame + 1;
  const auto& state = engine_.state;
  const platform::Rect drawn =
      platform::CopyRect(engine_.surfaces.Image1, transition::FlagSlot(state.FlagX, state.FlagY),
                         engine_.surfaces.flags, transition::FlagStripRect(FlagFrame));
  if (!drawn.Empty()) engine_.damage.Add(drawn);
}

}  // namespace qm::saver
