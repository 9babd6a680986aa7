// Results, carry-over, campaign-progress and squad-lookup built-ins: what scripts ask of the
// game around the battle (difficulty, co-operative phase, multiplayer and skirmish state, the
// winner and the casualties, the units carried over from earlier missions, the missions
// completed, squad templates by name) and the battles a campaign screen starts.
#include "builtins/BuiltinBattle.h"

#include "battle/seams/BattleUI.h"
#include "battle/seams/GameContext.h"
#include "kernel/text/KernelText.h"
#include "world/combat/Combat.h"
#include "world/units/SideArena.h"

namespace {

// The completed-missions mask has a bit for each of the first 32 missions.
constexpr int32_t kTrackedMissions = 32;
constexpr int32_t kLoadSaveCarryoverMode = 2;

CGameContext* Game() {
  CBattleDisplay* battle = BuiltinBattle();
  return battle ? &battle->Game() : nullptr;
}

int32_t GameMode() {
  CGameContext* game = Game();
  return game ? game->GetGameMode() : GAME_MODE_SINGLE;
}

int32_t GetDiffMode(TBuiltinCall&) {
  CGameContext* game = Game();
  return game && game->GetGameMode() == GAME_MODE_SINGLE ? game->GetOption("DiffMode") : 0;
}

int32_t GetCoopTeam(TBuiltinCall&) {
  CBattleDisplay* battle = BuiltinBattle();
  return battle ? battle->GetCoopPhase() : -1;
}

int32_t MissionCount() {
  CGameContext* game = Game();
  return game ? game->GetMissionCount() : -1;
}

// Whether a campaign is loaded and holds the mission and side; no campaign answers false
// silently, a mission outside the campaign or a side other than 0 and 1 after a warning.
bool CarryoverMission(TBuiltinCall& call, int32_t mission, int32_t side) {
  int32_t missions = MissionCount();
  if (missions < 0) return false;
  if (mission >= 0 && mission < missions && side >= 0 && side <= 1) return true;
  call.handler.Warning("Invalid mission index or side: %d, %d", mission, side);
  return false;
}

// The filled carry-over slots of a mission and side, in slot order: the index-th one (null
// when there is none), or how many there are.
const int32_t* FilledSlot(int32_t mission, int32_t side, int32_t index) {
  for (int32_t slot = 0, filled = 0; slot < CARRYOVER_SLOTS; ++slot) {
    const int32_t* values = Game()->GetCarryoverSlot(mission, side, slot);
    if (values && values[0] != 0 && filled++ == index) return values;
  }
  return nullptr;
}

int32_t FilledSlotCount(int32_t mission, int32_t side) {
  int32_t filled = 0;
  for (int32_t slot = 0; slot < CARRYOVER_SLOTS; ++slot) {
    const int32_t* values = Game()->GetCarryoverSlot(mission, side, slot);
    if (values && values[0] != 0) ++filled;
  }
  return filled;
}

int32_t GetCarryoverCount(TBuiltinCall& call) {
  return CarryoverMission(call, call[0], call[1]) ? FilledSlotCount(call[0], call[1]) : 0;
}

int32_t GetCarryoverUnitTypeIndex(TBuiltinCall& call) {
  if (!CarryoverMission(call, call[0], call[1])) return 0;
  const int32_t* slot = FilledSlot(call[0], call[1], call[2]);
  return slot ? slot[0] - 1 : 0;
}

// The index-th filled slot of the mission and side, made a unit on the tile: its id, -1 when
// no unit could be made there, 0 when there is no such slot (or no campaign).
int32_t AddCarryoverUnit(TBuiltinCall& call) {
  const int32_t x = call[0], y = call[1], mission = call[2], side = call[3];
  CBattleDisplay* battle = BuiltinBattle();
  if (!battle || !CarryoverMission(call, mission, side)) return 0;
  if (!CBattleScriptHandler::IsTileInMap(x, y)) {
    call.handler.Warning("Invalid tile: %d, %d", x, y);
    return -1;
  }
  const int32_t* slot = FilledSlot(mission, side, call[4]);
  if (!slot) return 0;
  const int32_t index = battle->PlaceCarryoverUnit(x, y, side, CarryoverRecordFromSlot(slot));
  return index < 0 ? -1 : (side * 1000) + index;
}

int32_t GetWinner(TBuiltinCall&) {
  CBattleDisplay* battle = BuiltinBattle();
  return battle ? battle->State().mWinner : -1;
}

int32_t GetCasualties(TBuiltinCall& call) {
  const CCombat* combat = CombatOrNull();
  int32_t side = call[0];
  if (!combat || side < 0 || side > 1) return 0;
  uint32_t total = 0;
  for (int32_t count : combat->mCasualtiesByType[side]) total += static_cast<uint32_t>(count);
  return static_cast<int32_t>(total);
}

// A side's casualties of the template or squad type named by the second argument; `find`
// looks the name up in the arena, `table` is the combat's count by that index.
template <uint32_t N>
int32_t CasualtiesByName(TBuiltinCall& call, int32_t (CSideArena::*find)(const char*) const,
                         int32_t (CCombat::*table)[2][N]) {
  const CCombat* combat = CombatOrNull();
  if (!combat || call[0] < 0 || call[0] > 1) return 0;
  const char* name = call.Text(1);
  int32_t index = gSideArena ? (gSideArena->*find)(name) : -1;
  if (index < 0 || static_cast<uint32_t>(index) >= N) {
    call.handler.Warning("Unknown type %s", name);
    return 0;
  }
  return (combat->*table)[call[0]][index];
}

int32_t GetCasualtiesByType(TBuiltinCall& call) {
  return CasualtiesByName(call, &CSideArena::FindSquadTemplate, &CCombat::mCasualtiesByTemplate);
}

int32_t GetCasualtiesBySquadType(TBuiltinCall& call) {
  return CasualtiesByName(call, &CSideArena::FindSquadType, &CCombat::mCasualtiesByType);
}

bool MissionCompleted(int32_t mission) {
  if (mission < 0 || mission >= MissionCount() || mission >= kTrackedMissions) return false;
  return (Game()->GetCompletedMissions() >> mission) & 1u;
}

// The campaign mission of that name (without regard to case), the last one that has it; -1.
int32_t FindMission(const char* name) {
  int32_t found = -1;
  for (int32_t i = 0; i < MissionCount(); ++i) {
    if (KernelStricmp(Game()->GetMissionName(i), name) == 0) found = i;
  }
  return found;
}

int32_t HasCompletedCurrentMission(TBuiltinCall&) {
  CBattleDisplay* battle = BuiltinBattle();
  return battle && MissionCompleted(FindMission(battle->GetScenarioName())) ? 1 : 0;
}

// Every mission the mask can hold: a campaign of 32 or more needs all 32 bits.
int32_t HasCompletedCampaign(TBuiltinCall&) {
  int32_t missions = MissionCount();
  if (missions <= 0) return 0;
  uint32_t all = missions >= kTrackedMissions ? 0xFFFFFFFFu : (1u << missions) - 1u;
  return (Game()->GetCompletedMissions() & all) == all ? 1 : 0;
}

int32_t HasCompletedMission(TBuiltinCall& call) { return MissionCompleted(call[0]) ? 1 : 0; }

// No arguments: the skirmish prepared beforehand, marked as started by a script. A scenario:
// that battle of the campaign. A scenario and 1: the choice of the force to carry into that
// mission of the loaded campaign. Anything else starts nothing.
int32_t StartBattle(TBuiltinCall& call) {
  CBattleDisplay* battle = BuiltinBattle();
  if (!battle) return 0;
  CGameContext& game = battle->Game();
  if (call.count == 0) {
    game.SetGameMode(GAME_MODE_SINGLE);
    battle->MarkScriptSkirmish();
    game.StartSkirmishFromScript();
    battle->MarkScriptSkirmish();
    return 0;
  }
  const char* scenario = call.Text(0);
  if (call.count == 1) {
    game.StartBattleFromScript(scenario);
    return 0;
  }
  if (call[1] != 1 || MissionCount() < 0) return 0;
  int32_t mission = FindMission(scenario);
  if (mission < 0) {
    call.handler.Warning("Failed to find battle: %s", scenario);
    return 0;
  }
  game.SetChosenMission(mission);
  game.InitLoadSave(kLoadSaveCarryoverMode, 0, "CarryoverList");
  battle->UI().ShowScreen("Carryover");
  return 0;
}

int32_t IsMultiplayer(TBuiltinCall&) {
  int32_t mode = GameMode();
  return mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP ? 1 : 0;
}

int32_t GetSkirmishState(TBuiltinCall&) {
  CBattleDisplay* battle = BuiltinBattle();
  if (!battle || !battle->Game().IsSkirmish()) return 0;
  return (battle->State().mStateWord & BATTLE_STATE_SCRIPT_SKIRMISH) ? 2 : 1;
}

int32_t GetUnitTypeIndexFromString(TBuiltinCall& call) {
  return gSideArena ? gSideArena->FindSquadTemplate(call.Text(0)) : -1;
}

int32_t StringIndexOf(int32_t squad) {
  if (!gSideArena || squad < 0 || static_cast<uint32_t>(squad) >= gSideArena->mNumSquadTemplates) return -1;
  return gSideArena->GetSquadTemplate(static_cast<uint32_t>(squad)).mStringId;
}

int32_t GetUnitStringIndexFromString(TBuiltinCall& call) {
  return StringIndexOf(gSideArena ? gSideArena->FindSquadTemplate(call.Text(0)) : -1);
}

int32_t GetUnitStringIndexFromTypeIndex(TBuiltinCall& call) { return StringIndexOf(call[0]); }

const TBuiltinBinding kBindings[] = {
    {"GetDiffMode", GetDiffMode},
    {"GetCoopTeam", GetCoopTeam},
    {"GetCarryoverCount", GetCarryoverCount},
    {"AddCarryoverUnit", AddCarryoverUnit},
    {"GetCarryoverUnitTypeIndex", GetCarryoverUnitTypeIndex},
    {"GetWinner", GetWinner},
    {"GetCasualties", GetCasualties},
    {"GetCasualtiesByType", GetCasualtiesByType},
    {"GetCasualtiesBySquadType", GetCasualtiesBySquadType},
    {"HasCompletedCurrentMission", HasCompletedCurrentMission},
    {"HasCompletedCampaign", HasCompletedCampaign},
    {"HasCompletedMission", HasCompletedMission},
    {"StartBattle", StartBattle},
    {"IsMultiplayer", IsMultiplayer},
    {"GetSkirmishState", GetSkirmishState},
    {"GetUnitTypeIndexFromString", GetUnitTypeIndexFromString},
    {"GetUnitStringIndexFromString", GetUnitStringIndexFromString},
    {"GetUnitStringIndexFromTypeIndex", GetUnitStringIndexFromTypeIndex},
};
const CBuiltinFamily kFamily(kBindings);

}  // namespace
