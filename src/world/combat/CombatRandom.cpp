// The battle's synchronised generator: one seed, one step per draw, the same on every machine
// that replays the battle's orders.
#include "world/combat/Combat.h"

#include "kernel/maths/KernelRandom.h"
#include "script/ScriptCallChain.h"
#include "script/ScriptTrace.h"
#include "world/combat/SyncLogSource.h"

std::uint32_t CCombat::Random() {
  if (mSyncLogging && mSyncLogSource) {
    if (CScriptTrace* trace = mSyncLogSource->GetSyncTrace()) {
      trace->SetContext(mSyncLogSource->GetTurnTick(), mSeed);
      trace->Report(ScriptCallChainText().c_str());
    }
  }
  return RandomStep(mSeed);
}
