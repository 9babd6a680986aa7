#include "platform/snd/SndTimer.h"

#include <chrono>

CSndTimer::~CSndTimer() { Stop(); }

bool CSndTimer::Start(uint32_t periodMicroseconds, std::function<void()> tick) {
  if (mThread.joinable() || periodMicroseconds == 0 || !tick) return false;
  mTick = std::move(tick);
  mStop = false;
  mThread = std::thread([this, periodMicroseconds] { Run(periodMicroseconds); });
  return true;
}

void CSndTimer::Stop() {
  if (!mThread.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(mLock);
    mStop = true;
  }
  mWake.notify_all();
  mThread.join();
  mTick = nullptr;
}

void CSndTimer::Run(uint32_t periodMicroseconds) {
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::microseconds(periodMicroseconds);
  auto next = Clock::now() + period;
  std::unique_lock<std::mutex> hold(mLock);
  for (;;) {
    if (mWake.wait_until(hold, next, [this] { return mStop; })) return;
    hold.unlock();
    mTick();
    hold.lock();
    next += period;
    // After a long stall (a debugger, a suspended machine) the schedule starts again
    // from now rather than firing the missed ticks in a burst.
    auto now = Clock::now();
    if (next < now) next = now + period;
  }
}
