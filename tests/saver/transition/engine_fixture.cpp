/*
 * Builds what the engine tests run on and drives an effect by hand. Starting a list entry sets up
 * the effect and the size of copypic; PaintFrame then overwrites that frame with known pixels, and
 * Run steps the engine until the effect ends. ExpectCovered compares the screen with the same
 * frame afterwards, so painting has to come after the start and before the first step.
 */
#include "tests/saver/transition/engine_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <map>

#include "saver/transition/transition_list.h"
#include "tests/support/files.h"
#include "tests/support/test_jpeg.h"

namespace qm::test::fx {

namespace {

namespace fs = std::filesystem;

const fs::path& PhotoDir() {
  static const fs::path dir = [] {
    fs::path folder = MakePrivateFolder("qm-engine-test-");
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(PhotoDir(), ec);
    });
    return folder;
  }();
  return dir;
}

}  // namespace

const std::string& PhotoFile() {
  static const std::string path = PhotoFile(1024, 768);
  return path;
}

std::string PhotoFile(int width, int height) {
  static std::map<std::pair<int, int>, std::string> written;
  // An empty path marks a size not written yet, so a second request reuses the file. The reference
  // stays valid because a map does not move its values.
  auto& path = written[{width, height}];
  if (path.empty()) {
    path = (PhotoDir() / ("photo" + std::to_string(width) + "x" + std::to_string(height) + ".jpg"))
               .string();
    WriteJpeg(path, width, height, DetailedPixel, 90);
  }
  return path;
}

platform::Surface FlagStrip() {
  platform::Surface s(1600, 116);
  // x * 131 + y differs for each pixel, as y stays below 131, and its largest value, 209584, does
  // not reach the bit 0x400000 that sets the strip apart from kOld.
  for (int y = 0; y < 116; ++y)
    for (int x = 0; x < 1600; ++x) s.Set(x, y, 0x400000u | static_cast<Pixel>(x * 131 + y));
  return s;
}

void Show::Start(int entry, const std::string& file) {
  transition::TransitionList()[static_cast<std::size_t>(entry - 1)].Start(e, file);
}

void Show::PaintFrame() {
  platform::Surface& f = e.surfaces.copypic;
  for (int y = 0; y < f.Height(); ++y)
    for (int x = 0; x < f.Width(); ++x) f.Set(x, y, FramePixel(x, y));
}

int Show::Run(int maxCalls, const std::function<void(int)>& after) {
  int calls = 0;
  while (e.state.EffectRunning && calls < maxCalls) {
    transition::StepActiveEffect(e);
    ++calls;
    if (after) after(calls);
  }
  EXPECT_FALSE(e.state.EffectRunning) << "still running after " << maxCalls << " calls";
  EXPECT_EQ(e.state.ActiveEffect, 0);
  return calls;
}

void Show::ExpectCovered() const {
  const auto& screen = e.surfaces.Image1;
  const auto& frame = e.surfaces.copypic;
  for (int y = 0; y < screen.Height(); ++y) {
    for (int x = 0; x < screen.Width(); ++x) {
      const bool inFrame = x < frame.Width() && y < frame.Height();
      const Pixel want = inFrame ? frame.At(x, y) : kOld;
      if (screen.At(x, y) != want) {
        ADD_FAILURE() << "pixel " << x << "," << y << " of " << screen.Width() << "x"
                      << screen.Height()
                      << (inFrame ? " not revealed" : " outside the frame changed");
        return;
      }
    }
  }
}

}  // namespace qm::test::fx
