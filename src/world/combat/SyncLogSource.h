#pragma once
// What the battle lends its synchronised generator (CCombat::Random) while draws are logged:
// the trace that records them and the turn tick they are stamped with.

#include <cstdint>

class CScriptTrace;

class CSyncLogSource {
 public:
  virtual ~CSyncLogSource() = default;
  // The battle's trace, or null when it keeps none.
  virtual CScriptTrace* GetSyncTrace() = 0;
  virtual uint32_t GetTurnTick() const = 0;
};
