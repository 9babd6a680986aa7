#include "platform/snd/SndTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

TEST(SndTimer, TicksEveryHundredMillisecondsOnItsOwnThreadAndJoinsAtStop) {
  std::atomic<int> ticks{0};
  std::atomic<bool> otherThread{true};
  const auto caller = std::this_thread::get_id();
  CSndTimer timer;
  const auto start = Clock::now();
  ASSERT_TRUE(timer.Start(100000, [&] {
    if (std::this_thread::get_id() == caller) otherThread = false;
    ++ticks;
  }));
  EXPECT_TRUE(timer.IsRunning());
  EXPECT_FALSE(timer.Start(100000, [] {}));  // one thread at a time
  while (ticks.load() < 3 && Clock::now() - start < std::chrono::seconds(20)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto elapsed = Clock::now() - start;
  ASSERT_GE(ticks.load(), 3);
  // Ticks never come early: the third is at least 300 ms after the start.
  EXPECT_GE(elapsed, std::chrono::milliseconds(300));
  EXPECT_TRUE(otherThread.load());

  timer.Stop();
  EXPECT_FALSE(timer.IsRunning());
  const int atStop = ticks.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_EQ(ticks.load(), atStop);  // joined: nothing runs after Stop
}

TEST(SndTimer, StopsPromptlyAndRefusesAZeroPeriod) {
  CSndTimer timer;
  EXPECT_FALSE(timer.Start(0, [] {}));
  ASSERT_TRUE(timer.Start(10000000, [] {}));  // a 10 s period
  const auto start = Clock::now();
  timer.Stop();  // does not wait for the tick
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  timer.Stop();  // a second stop is harmless
  ASSERT_TRUE(timer.Start(100000, [] {}));  // and it can start again
}

}  // namespace
