// A test rig for the effects that reveal every pixel of the frame a fixed number of times (line
// dissolves, random blocks, interlaces, block dissolves): an Engine on a fake timer, a random
// generator that plays a script before it goes on seeded, and a per-pixel count of the screen
// rectangles that the steps report as changed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/surface.h"
#include "saver/settings/settings.h"
#include "saver/transition/engine.h"
#include "saver/transition/transition_list.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_random.h"

namespace qm::test {

// The colour a pixel of the test frame has at (x, y); never black and never kSentinel.
platform::Pixel FramePixel(int x, int y);
inline constexpr platform::Pixel kSentinel = 0x123456;  // what the screen shows before

struct Rig {
  // A w x h screen painted kSentinel, copypic of the same size (as ClearDisplay leaves it).
  explicit Rig(int w, int h, std::vector<int> script = {}, std::uint64_t seed = 1);

  // Gives copypic the size fw x fh (fw, fh < 0: keep) and paints it with FramePixel; call after
  // the set-up, which composed a black frame.
  void PaintFrame(int fw = -1, int fh = -1);

  // Calls `step` until it leaves EffectRunning false, at most `maxCalls` times; returns the
  // number of calls. After each call the reported damage is added to `copies` and cleared, and
  // `afterStep` (if given) sees the 1-based number of the call.
  int Run(transition::StepRoutine step, int maxCalls = 100000,
          const std::function<void(int)>& afterStep = {});

  // Every pixel that copypic and the screen share shows the frame and was copied `times` times;
  // every other pixel still shows kSentinel and was never reported.
  void ExpectRevealed(int times = 1) const;

  // How often the steps so far reported pixel (x, y) as changed.
  int CopiesAt(int x, int y) const { return copies[Index(x, y)]; }

  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
  }

  int w, h;
  saver::SaverSettings settings;
  ScriptedRandom random;
  FakeClock clock;  // never advanced: the tests step the effects themselves
  FakeTimer timer{clock};
  transition::Engine e;
  std::vector<int> copies;  // per screen pixel, row by row
};

}  // namespace qm::test
