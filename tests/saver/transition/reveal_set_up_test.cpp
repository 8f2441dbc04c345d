// The set-ups of the line dissolves, random blocks, interlaces and block dissolves compose the
// frame before they touch anything else: a picture that cannot be read leaves the effect idle,
// the timer and the screen as they were, and the error reaches the caller.
#include <gtest/gtest.h>

#include "saver/transition/block_dissolves.h"
#include "saver/transition/interlaces.h"
#include "saver/transition/line_dissolves.h"
#include "saver/transition/random_blocks.h"
#include "tests/saver/transition/reveal_rig.h"

namespace qm::transition {
namespace {

TEST(RevealSetUps, UnreadablePictureLeavesEverythingAsItWas) {
  using Start = void (*)(Engine&, const std::string&, int);
  struct Case {
    Start start;
    int entry;
  };
  const Case cases[] = {{StartLineDissolve, 17},        {StartLineDissolve, 19},
                        {StartRandomBlockDissolve, 21}, {StartInterlace, 24},
                        {StartBlockDissolve, 27},       {StartBlockDissolve, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    test::Rig rig(64, 48);
    rig.timer.SetInterval(5000);
    rig.e.state.EffectCounter = 77;
    EXPECT_ANY_THROW(c.start(rig.e, "/nonexistent/quillmoor-test/missing.jpg", c.entry));
    EXPECT_EQ(rig.e.state.ActiveEffect, 0);
    EXPECT_FALSE(rig.e.state.EffectRunning);
    EXPECT_EQ(rig.e.state.EffectCounter, 77);
    EXPECT_EQ(rig.timer.Interval(), 5000);
    EXPECT_TRUE(rig.e.damage.Empty());
    int changed = 0;
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) changed += rig.e.surfaces.Image1.At(x, y) != test::kSentinel;
    }
    EXPECT_EQ(changed, 0);
  }
}

}  // namespace
}  // namespace qm::transition
