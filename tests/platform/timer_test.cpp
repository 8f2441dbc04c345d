// The platform's timer (a Qt timer on Linux) keeps the timer contract that the fake clock of the
// logic tests keeps: 0 ms fires at the next turn of the event loop, never inside the call that
// switched it on; switching on a running timer does not restart it; a new interval does.
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

namespace qm::platform {
namespace {

TEST(PlatformTimer, ZeroIntervalFiresAtTheNextTurnOncePerTurn) {
  int ticks = 0;
  const auto timer = CreateTimer([&] { ++ticks; }, 250);
  timer->SetInterval(0);
  timer->SetEnabled(true);
  EXPECT_EQ(ticks, 0);
  for (int turn = 1; turn <= 5; ++turn) QCoreApplication::processEvents();
  EXPECT_GE(ticks, 1);
  EXPECT_LE(ticks, 5);
  timer->SetEnabled(false);
  const int stopped_at = ticks;
  QCoreApplication::processEvents();
  EXPECT_EQ(ticks, stopped_at);
  EXPECT_FALSE(timer->Enabled());
}

// Each check leaves half a second between what the contract asks and what a wrong timer does.
TEST(PlatformTimer, SwitchingOnARunningTimerKeepsItsInterval) {
  int ticks = 0;
  const auto timer = CreateTimer([&] { ++ticks; }, 1000);
  timer->SetEnabled(true);
  QThread::msleep(600);
  timer->SetEnabled(true);  // due at 1000 ms still; a restart would make it 1600 ms
  QThread::msleep(500);
  QCoreApplication::processEvents();
  EXPECT_EQ(ticks, 1);
}

TEST(PlatformTimer, ANewIntervalRestartsARunningTimer) {
  int ticks = 0;
  const auto timer = CreateTimer([&] { ++ticks; }, 1000);
  timer->SetEnabled(true);
  QThread::msleep(600);
  timer->SetInterval(1000);  // due at 1600 ms now
  QThread::msleep(500);
  QCoreApplication::processEvents();
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(timer->Interval(), 1000);
}

}  // namespace
}  // namespace qm::platform
