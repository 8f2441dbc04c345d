// The trace of what each transition cost the engine, on fake clocks: which part of a tick counts,
// when a transition's line comes, and the line the measuring scripts read.
#include "saver/slideshow/transition_trace.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace qm::saver {
namespace {

class TransitionTraceTest : public ::testing::Test {
 protected:
  double threadMs = 0;
  double processMs = 0;
  TransitionTrace trace{{[this] { return threadMs; }, [this] { return processMs; }}};

  // One tick: `engine` ms of the engine, then `present` ms of presenting its pixels (none handed
  // over when negative), and the engine's effect at its end.
  std::optional<TransitionCost> Tick(double engine, double present, int effectAfter) {
    trace.TickStarted();
    threadMs += engine;
    if (present >= 0) {
      trace.Presenting();
      threadMs += present;
      // A second hand-over in the same tick (an expose) is the window's work too.
      trace.Presenting();
      threadMs += present;
    }
    return trace.TickEnded(effectAfter);
  }
};

TEST_F(TransitionTraceTest, CountsTheTicksUpToTheirPixelsAndWritesAtTheEffectsEnd) {
  EXPECT_EQ(Tick(4, 3, 7), std::nullopt);  // the first tick of effect 7
  threadMs += 50;                          // between ticks: the window's own
  EXPECT_EQ(Tick(2, 10, 7), std::nullopt);
  EXPECT_EQ(Tick(8, -1, 7), std::nullopt);  // a tick that presents nothing counts whole
  processMs = 1234.5;
  // The last tick of 7 starts effect 12: the line is for 7, its ticks' engine time so far.
  const std::optional<TransitionCost> ended = Tick(1, 5, 12);
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->effect, 7);
  EXPECT_DOUBLE_EQ(ended->engineMs, 4 + 2 + 8 + 1);
  EXPECT_DOUBLE_EQ(ended->processMs, 1234.5);

  // Effect 12 starts from nothing; its end into a pause writes it, and the pause's ticks (the
  // flag's) count towards the transition after.
  EXPECT_EQ(Tick(6, 1, 12), std::nullopt);
  processMs = 2000;
  const std::optional<TransitionCost> second = Tick(3, 1, 0);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->effect, 12);
  EXPECT_DOUBLE_EQ(second->engineMs, 9);
  EXPECT_DOUBLE_EQ(second->processMs, 2000);
  EXPECT_EQ(Tick(2, 1, 0), std::nullopt);
  EXPECT_EQ(Tick(5, 1, 3), std::nullopt);
  const std::optional<TransitionCost> third = Tick(1, 1, 0);
  ASSERT_TRUE(third.has_value());
  EXPECT_EQ(third->effect, 3);
  EXPECT_DOUBLE_EQ(third->engineMs, 2 + 5 + 1);
}

TEST_F(TransitionTraceTest, TicksBeforeTheFirstTransitionWriteNothing) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Tick(1, 1, 0), std::nullopt);
}

TEST(TransitionLine, IsTheLineTheMeasuringScriptsRead) {
  EXPECT_EQ(TransitionLine({7, 12.3456, 98765.4321}),
            "quillmoor: transition effect 7 engine 12.346 ms process 98765.432 ms");
}

}  // namespace
}  // namespace qm::saver
