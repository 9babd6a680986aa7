/*
 * Reads the steady clock of std::chrono and wraps the standard library's sleep and yield for the
 * calling thread.
 */
#include "platform/os/OsTime.h"

#include <chrono>
#include <thread>

uint64_t OsTimeNs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t OsTimeMs() { return static_cast<uint32_t>(OsTimeNs() / 1000000u); }

void OsSleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void OsYield() { std::this_thread::yield(); }
