#pragma once
// What units need of the battle screen that holds them. The battle puts itself into the
// battle context (world/BattleContext.h) while it runs; without one, units behave as outside a battle: no tick variety (the first of
// several equal animations is taken), no campaign script, no references to clear.

#include "world/combat/SyncLogSource.h"

class CScriptInstance;
class CUnit;

// The turn tick (ticks since the current turn began) comes with the generator's side of the
// battle, so the battle screen serves both.
class CUnitBattle : public CSyncLogSource {
 public:
  // The campaign's script, or null.
  virtual CScriptInstance* GetCampaignScript() = 0;
  // The unit is dead: selections, targets and queued reactions must let go of it.
  virtual void RemoveUnitReference(CUnit& unit) = 0;
};
