#pragma once
// CSyncSeedGuard: watches a hook that only local state drives (the selection, the mouse). Such
// hooks differ between the two machines of a game, so they must not draw from the
// synchronised generator; the guard warns when the seed of the battle in progress changed
// between its making and its end. Every caller of such a hook runs it inside one.
#include <cstdint>

// How many times a guard has warned since the program started: a headless battle reports them.
std::uint32_t SyncSeedGuardWarnings();

class CSyncSeedGuard {
 public:
  explicit CSyncSeedGuard(const char* hook);
  ~CSyncSeedGuard();
  CSyncSeedGuard(const CSyncSeedGuard&) = delete;
  CSyncSeedGuard& operator=(const CSyncSeedGuard&) = delete;

 private:
  const char* mHook;
  bool mWatching = false;
  std::uint32_t mSeed = 0;
};
