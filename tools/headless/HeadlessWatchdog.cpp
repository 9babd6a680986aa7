#include "tools/headless/HeadlessWatchdog.h"

#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptRunState.h"
#include "tools/headless/HeadlessBattle.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

CHeadlessWatchdog::CHeadlessWatchdog(std::int32_t seconds) : mSeconds(seconds) {
  if (mSeconds > 0) mThread = std::thread([this] { Watch(); });
}

CHeadlessWatchdog::~CHeadlessWatchdog() {
  {
    std::lock_guard<std::mutex> guard(mLock);
    mStop = true;
  }
  mWake.notify_all();
  if (mThread.joinable()) mThread.join();
}

void CHeadlessWatchdog::Watch() {
  using Clock = std::chrono::steady_clock;
  std::uint64_t seen = ScriptOutermostCallSerial();
  Clock::time_point since = Clock::now();
  std::unique_lock<std::mutex> guard(mLock);
  // Looked at once a second: a call that began and ended between two looks changed the serial.
  while (!mWake.wait_for(guard, std::chrono::seconds(1), [this] { return mStop; })) {
    const std::uint64_t now = ScriptOutermostCallSerial();
    if (now != seen) {
      seen = now;
      since = Clock::now();
      continue;
    }
    if ((now & 1u) == 0 || Clock::now() - since < std::chrono::seconds(mSeconds)) continue;
    char text[200];
    std::snprintf(text, sizeof text,
                  "a script call ran for %d s without returning (a loop that never ends?): the run stops "
                  "(--script-time-limit)",
                  static_cast<int>(mSeconds));
    KernelDebugPrint("%s", text);
    std::fprintf(stderr, "battle_headless: %s\n", text);
    std::fflush(stderr);
    // The main thread is inside the script: nothing it holds can be let go of in order.
    std::_Exit(HEADLESS_EXIT_WATCHDOG);
  }
}
