#pragma once
// A guard against a script caught in a loop: the battle's own guards (--max-turns,
// --max-ticks-per-turn) count frames, and a script that never returns ends no frame. A thread
// of its own watches the scripts' outermost call (script/ScriptRunState.h); when one call has
// run for the limit's seconds, it says so on standard error and in the log and ends the run
// with the watchdog's exit code. The limit is in seconds, not in script steps, so that it can
// never change what a battle decides.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class CHeadlessWatchdog {
 public:
  // No thread for a limit of 0.
  explicit CHeadlessWatchdog(std::int32_t seconds);
  ~CHeadlessWatchdog();
  CHeadlessWatchdog(const CHeadlessWatchdog&) = delete;
  CHeadlessWatchdog& operator=(const CHeadlessWatchdog&) = delete;

 private:
  void Watch();

  std::int32_t mSeconds;
  std::mutex mLock;
  std::condition_variable mWake;
  bool mStop = false;
  std::thread mThread;
};
