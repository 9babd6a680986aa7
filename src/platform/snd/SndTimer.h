#pragma once
// CSndTimer: calls a function at a fixed period on a thread of its own, until stopped. The
// ticks keep to a schedule (a late tick does not push the later ones back) and never come
// early. Stop joins the thread, so the function is never running once Stop returns.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class CSndTimer {
 public:
  CSndTimer() = default;
  ~CSndTimer();
  CSndTimer(const CSndTimer&) = delete;
  CSndTimer& operator=(const CSndTimer&) = delete;

  // Starts ticking; false when already running or with a period of 0.
  bool Start(uint32_t periodMicroseconds, std::function<void()> tick);
  void Stop();
  bool IsRunning() const { return mThread.joinable(); }

 private:
  void Run(uint32_t periodMicroseconds);

  std::function<void()> mTick;
  std::thread mThread;
  std::mutex mLock;
  std::condition_variable mWake;
  bool mStop = false;
};
