// Skirmish set-up and map-generation built-ins: a campaign screen's script prepares the
// skirmish set-up before it starts the battle, and the random-map scripts that build a
// skirmish's map pick squads, grant bonus cards and set the deployment and the clock. The
// set-up is reached through its seam; every value is checked here before it is handed over.
#include "battle/seams/SkirmishSetup.h"
#include "builtins/BuiltinBattle.h"
#include "script/ScriptStrings.h"
#include "world/BattleContext.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <cstdint>
#include <vector>

namespace {

constexpr int32_t kAttribNames = 0;
constexpr int32_t kTargets = 1;
constexpr int32_t kComparisons = 2;
constexpr int32_t kCustomSize = 99;

// Work array 0 names the attributes (script strings), 1 holds the targets, 2 the comparisons;
// a name that is no valid string skips its criterion.
int32_t FindRandomSquad(TBuiltinCall& call) {
  if (!gSideArena) return -1;
  CBattleScriptHandler& handler = call.handler;
  const uint32_t count = call[4] < 0 ? 0u : static_cast<uint32_t>(call[4]) > MAX_SQUAD_CRITERIA ? MAX_SQUAD_CRITERIA
                                                                                               : static_cast<uint32_t>(call[4]);
  std::vector<TSquadCriterion> criteria;
  criteria.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t name = static_cast<uint32_t>(handler.mWorkArrays[kAttribNames][i]);
    if (!ScriptStringIsValid(name)) continue;
    criteria.push_back({ScriptStringText(name), handler.mWorkArrays[kTargets][i], handler.mWorkArrays[kComparisons][i]});
  }
  // The choice is the same on every machine: one draw of the battle's generator, taken only
  // when there is something to choose from.
  const char* squad = gSideArena->FindRandomSquad(call[0], call.Text(1), call[2], call[3], criteria.data(),
                                                  static_cast<uint32_t>(criteria.size()), [&handler] {
                                                    CCombat* combat = CombatOrNull();
                                                    if (!combat) return 0u;
                                                    handler.TraceSynchronisedDraw();
                                                    return combat->Random();
                                                  });
  if (!squad) return -1;
  handler.SetWorkString(0, squad);
  return 1;
}

int32_t AddBonus(TBuiltinCall& call) {
  const int32_t side = call[0];
  if (side < 0 || side > 1) return 0;
  CBattleDisplay* battle = BuiltinBattle();
  const char* name = call.Text(1);
  if (!battle || !battle->AddBonus(side, name)) {
    call.handler.Warning("Unable to load bonus: %s", name);
    return -1;
  }
  return 1;
}

int32_t SetDeploymentType(TBuiltinCall& call) {
  if (call[0] < 0 || call[0] > 2) {
    call.handler.Warning("Invalid deployment mode given: %d", call[0]);
    return 0;
  }
  if (CBattleMap* map = CBattleScriptHandler::Map()) map->mDeployment = call[0];
  return 0;
}

int32_t SetMinutesPerTurn(TBuiltinCall& call) {
  if (CBattleMap* map = CBattleScriptHandler::Map()) map->mMinPerTurn = static_cast<uint16_t>(call[0]);
  return 0;
}

// The set-up's value setters: a value outside its range warns and stores nothing.
bool InRange(TBuiltinCall& call, int32_t low, int32_t high) {
  if (call[0] >= low && call[0] <= high) return gSkirmishSetup != nullptr;
  call.handler.Warning("Invalid value: %d", call[0]);
  return false;
}

int32_t SkirmishReset(TBuiltinCall&) {
  if (gSkirmishSetup) gSkirmishSetup->ResetSettings();
  return 0;
}

int32_t SkirmishSetType(TBuiltinCall& call) {
  if (InRange(call, 0, 255)) gSkirmishSetup->SetMapType(call[0]);
  return 0;
}

// A preset 0..4 on its own, or 99 followed by two values; any other form is refused.
bool IsSizeForm(TBuiltinCall& call) {
  if ((call[0] >= 0 && call[0] <= 4) || (call[0] == kCustomSize && call.count == 3)) return gSkirmishSetup != nullptr;
  call.handler.Warning("Invalid value or parameters: %d", call[0]);
  return false;
}

int32_t SkirmishSetMapSize(TBuiltinCall& call) {
  if (IsSizeForm(call)) gSkirmishSetup->SetMapSize(call[0], call.Has(1) ? call[1] : 0, call.Has(2) ? call[2] : 0);
  return 0;
}

int32_t SkirmishSetStyle(TBuiltinCall& call) {
  const int32_t styles = gSkirmishSetup ? gSkirmishSetup->GetStyleCount() : 0;
  if (InRange(call, 0, styles - 1)) gSkirmishSetup->SetStyle(call[0]);
  return 0;
}

int32_t SkirmishSetFortifications(TBuiltinCall& call) {
  if (InRange(call, 0, 100)) gSkirmishSetup->SetFortifications(call[0]);
  return 0;
}

int32_t SkirmishSetOpen(TBuiltinCall& call) {
  if (InRange(call, 0, 100)) gSkirmishSetup->SetOpenness(call[0]);
  return 0;
}

int32_t SkirmishSetDamage(TBuiltinCall& call) {
  if (InRange(call, 0, 100)) gSkirmishSetup->SetDamage(call[0]);
  return 0;
}

int32_t SkirmishSetScenarioType(TBuiltinCall& call) {
  if (InRange(call, 0, 100)) gSkirmishSetup->SetScenarioType(call[0]);
  return 0;
}

int32_t SkirmishSetForceSize(TBuiltinCall& call) {
  if (IsSizeForm(call)) gSkirmishSetup->SetForceSize(call[0], call.Has(1) ? call[1] : 0, call.Has(2) ? call[2] : 0);
  return 0;
}

int32_t SkirmishSetForceSelection(TBuiltinCall& call) {
  if (InRange(call, 0, 2)) gSkirmishSetup->SetForceSelection(call[0]);
  return 0;
}

int32_t SkirmishSetTurnLimit(TBuiltinCall& call) {
  if (InRange(call, 0, 1000)) gSkirmishSetup->SetTurnLimit(call[0]);
  return 0;
}

int32_t SkirmishSetReinforcements(TBuiltinCall& call) {
  if (gSkirmishSetup) gSkirmishSetup->SetReinforcements(call[0] != 0);
  return 0;
}

// Unchecked: the date wraps as script arithmetic does.
int32_t SkirmishSetDate(TBuiltinCall& call) {
  if (gSkirmishSetup)
    gSkirmishSetup->SetDate(static_cast<int32_t>(static_cast<uint32_t>(call[1]) * 12u + static_cast<uint32_t>(call[0])));
  return 0;
}

int32_t SkirmishSetArmyLists(TBuiltinCall& call) {
  if (gSkirmishSetup) gSkirmishSetup->SelectArmiesByName(call.Text(0), call.Text(1));
  return 0;
}

const TBuiltinBinding kBindings[] = {
    {"FindRandomSquad", FindRandomSquad},
    {"AddBonus", AddBonus},
    {"SetDeploymentType", SetDeploymentType},
    {"SetMinutesPerTurn", SetMinutesPerTurn},
    {"SkirmishReset", SkirmishReset},
    {"SkirmishSetType", SkirmishSetType},
    {"SkirmishSetMapSize", SkirmishSetMapSize},
    {"SkirmishSetStyle", SkirmishSetStyle},
    {"SkirmishSetFortifications", SkirmishSetFortifications},
    {"SkirmishSetOpen", SkirmishSetOpen},
    {"SkirmishSetDamage", SkirmishSetDamage},
    {"SkirmishSetScenarioType", SkirmishSetScenarioType},
    {"SkirmishSetForceSize", SkirmishSetForceSize},
    {"SkirmishSetForceSelection", SkirmishSetForceSelection},
    {"SkirmishSetTurnLimit", SkirmishSetTurnLimit},
    {"SkirmishSetReinforcements", SkirmishSetReinforcements},
    {"SkirmishSetDate", SkirmishSetDate},
    {"SkirmishSetArmyLists", SkirmishSetArmyLists},
};
const CBuiltinFamily kFamily(kBindings);

}  // namespace
