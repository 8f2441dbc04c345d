/*
 * Drives an effect step by step and judges it by two records: the pixels on the screen and a count
 * of how often each was reported as changed. The constructor prepares a sentinel screen,
 * PaintFrame supplies the picture, Run collects the counts and ExpectRevealed compares both.
 * Counts add up over successive runs, since nothing resets them.
 */
#include "tests/saver/transition/reveal_rig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qm::test {

platform::Pixel FramePixel(int x, int y) {
  // Odd, so never black and never the (even) sentinel.
  const auto ux = static_cast<std::uint32_t>(x);
  const auto uy = static_cast<std::uint32_t>(y);
  // The mask keeps the lowest bit, so the value stays odd. Colours can repeat far apart: (1021, 0)
  // and (0, 73) match.
  return ((ux * 73u + uy * 1021u) * 2u + 1u) & 0xFFFFFFu;
}

Rig::Rig(int width, int height, std::vector<int> script, std::uint64_t seed)
    : w(width),
      h(height),
      random(std::move(script), seed),
      e(settings, random, timer),
      copies(static_cast<std::size_t>(std::max(width, 0)) *
             static_cast<std::size_t>(std::max(height, 0))) {
  transition::ClearDisplay(e, w, h);
  // Must follow ClearDisplay, which would otherwise leave its own picture and damage behind.
  e.surfaces.Image1.Fill({0, 0, w, h}, kSentinel);
  e.damage.Clear();
}

void Rig::PaintFrame(int fw, int fh) {
  platform::Surface& f = e.surfaces.copypic;
  if (fw >= 0 && fh >= 0) f.Resize(fw, fh);
  for (int y = 0; y < f.Height(); ++y) {
    for (int x = 0; x < f.Width(); ++x) f.Set(x, y, FramePixel(x, y));
  }
}

int Rig::Run(transition::StepRoutine step, int maxCalls,
             const std::function<void(int)>& afterStep) {
  // Drops damage left by the set-up, so that only the steps are counted.
  e.damage.Clear();
  int calls = 0;
  while (calls < maxCalls) {
    step(e);
    ++calls;
    for (const platform::Rect& r : e.damage.Rects()) {
      // Right and Bottom are exclusive; clipping keeps overhanging cells from indexing outside
      // copies.
      for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, h); ++y) {
        for (int x = std::max(r.Left, 0); x < std::min(r.Right, w); ++x) ++copies[Index(x, y)];
      }
    }
    e.damage.Clear();
    if (afterStep) afterStep(calls);
    if (!e.state.EffectRunning) break;
  }
  return calls;
}

void Rig::ExpectRevealed(int times) const {
  const platform::Surface& f = e.surfaces.copypic;
  const platform::Surface& screen = e.surfaces.Image1;
  int wrong = 0;
  // Stops after five mismatches to keep a failing run readable.
  for (int y = 0; y < h && wrong < 5; ++y) {
    for (int x = 0; x < w && wrong < 5; ++x) {
      const bool framed = x < f.Width() && y < f.Height();
      const platform::Pixel want = framed ? f.At(x, y) : kSentinel;
      const int wantCopies = framed ? times : 0;
      if (screen.At(x, y) != want || CopiesAt(x, y) != wantCopies) {
        ++wrong;
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") shows " << std::hex << screen.At(x, y)
                      << " want " << want << std::dec << ", copied " << CopiesAt(x, y)
                      << " times, want " << wantCopies;
      }
    }
  }
}

}  // namespace qm::test
