/*
 * Compares the combat seed at a guard's construction with that at its destruction; a difference is
 * logged and counted in one program-wide atomic.
 */
#include "battle/SyncSeedGuard.h"

#include "kernel/diagnostics/KernelReport.h"
#include "world/BattleContext.h"
#include "world/combat/Combat.h"

#include <atomic>

namespace {

std::atomic<std::uint32_t> gWarnings{0};

}  // namespace

std::uint32_t SyncSeedGuardWarnings() { return gWarnings.load(); }

CSyncSeedGuard::CSyncSeedGuard(const char* hook) : mHook(hook) {
  if (const CCombat* combat = CombatOrNull()) {
    mWatching = true;
    mSeed = combat->mSeed;
  }
}

CSyncSeedGuard::~CSyncSeedGuard() {
  const CCombat* combat = CombatOrNull();
  // A guard made without a combat, or ending without one, has nothing to compare and stays silent.
  if (mWatching && combat && combat->mSeed != mSeed) {
    ++gWarnings;
    KernelWarning("%s changed the synchronised seed (%X to %X): a hook driven by local input must not draw from it",
                  mHook, mSeed, combat->mSeed);
  }
}
