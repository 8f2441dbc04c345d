// A show for engine tests: an Engine on a fake Timer1 and a random generator that plays a script
// before it goes on seeded, a photograph written with libjpeg, and helpers that run an effect to
// its end and check what reached the screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/surface.h"
#include "saver/settings/settings.h"
#include "saver/transition/engine.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_random.h"

namespace qm::test::fx {

using platform::Pixel;
using platform::Rect;

enum class Placement { Stretch, Random, Plain };

inline constexpr Pixel kOld = 0x123456;  // what the screen shows before the effect

// A frame pixel: never black, never kOld.
inline Pixel FramePixel(int x, int y) {
  return 0x800000u | static_cast<Pixel>((x * 31 + y * 17 + (x ^ y)) & 0x7FFFF);
}

// A 1024 x 768 JPEG photograph in a folder of its own, written once per test program.
const std::string& PhotoFile();
// A photograph of another size, written on first use.
std::string PhotoFile(int width, int height);

// The flag strip with a pattern of its own (1600 x 116).
platform::Surface FlagStrip();

struct Show {
  Show(int w, int h, Placement placement = Placement::Stretch, std::vector<int> script = {},
       std::uint64_t seed = 1)
      : random(std::move(script), seed), e(settings, random, timer) {
    settings.StretchImagesToFit = placement == Placement::Stretch;
    settings.RandomImagePosition = placement == Placement::Random;
    settings.TransEffects = std::string(30, '1');
    transition::ClearDisplay(e, w, h);
    e.surfaces.Image1.Fill({0, 0, w, h}, kOld);
    e.damage.Clear();
  }

  // Starts entry 1 ... 30 of the transition list on the photograph.
  void Start(int entry, const std::string& file = PhotoFile());

  // Repaints copypic (at the size the set-up gave it) with FramePixel, so that every pixel an
  // effect brings is told apart from the old screen.
  void PaintFrame();

  // Steps the active effect until it stops running, at most maxCalls times; returns the number
  // of calls. `after` sees the 1-based number of each call.
  int Run(int maxCalls = 200000, const std::function<void(int)>& after = {});

  // Image1 equals copypic wherever copypic has pixels and shows kOld elsewhere.
  void ExpectCovered() const;

  Pixel Screen(int x, int y) const { return e.surfaces.Image1.At(x, y); }
  Pixel Frame(int x, int y) const { return e.surfaces.copypic.At(x, y); }
  bool Revealed(int x, int y) const { return Screen(x, y) == Frame(x, y); }

  saver::SaverSettings settings;
  ScriptedRandom random;
  FakeClock clock;  // never advanced: the tests step the effects themselves
  FakeTimer timer{clock};
  transition::Engine e;
};

}  // namespace qm::test::fx
