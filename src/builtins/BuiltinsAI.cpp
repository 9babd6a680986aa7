// The computer opponent's built-ins: its working memory and its questions about the battle.
// AI points and the teams of each side (aggression, data, destination, target, orders) live in
// the map and so belong to the scenario; the AI unit list and its passes live in the battle
// screen; the closest-unit list and the team check totals are built by one call and read by
// the next. Only the two route setters at the end move anything.
//
// A side or team out of range makes a team built-in give 0 (or -1 where said) without a
// warning; a unit id that names no unit does the same.
#include "builtins/BattleScriptHandler.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/BattlePresenter.h"
#include "battle/seams/GameContext.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/units/Unit.h"

namespace {

// The quiet lookup: a missing battle and an unknown id both give null without a warning, and each
// caller chooses its own answer for that.
CUnit* Unit(int32_t id) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  return battle ? battle->GetUnit(id) : nullptr;
}

// A unit can still be found by its id when it is dead, removed or carried, so finding it is not
// enough to count it.
bool UnitCounts(const CUnit& unit) { return !unit.mDead && !unit.mRemoved && !unit.IsCarried(); }

// AI points ----------------------------------------------------------------------------------

MapAIPoint* AIPoint(TBuiltinCall& call, int32_t point, const char* format = "Invalid AI point index %d") {
  // A bad index warns even when there is no map, while a missing map gives null silently. The
  // callers turn both into 0, which is also a possible coordinate.
  CBattleMap* map = CBattleScriptHandler::Map();
  if (point < 0 || point >= static_cast<int32_t>(MAX_AI_POINTS)) {
    call.handler.Warning(format, point);
    return nullptr;
  }
  return map ? &map->mAIPoints[point] : nullptr;
}

int32_t GetAIPointX(TBuiltinCall& call) {
  MapAIPoint* point = AIPoint(call, call[0]);
  return point ? point->x : 0;
}

int32_t GetAIPointY(TBuiltinCall& call) {
  MapAIPoint* point = AIPoint(call, call[0]);
  return point ? point->y : 0;
}

// The index is checked before the tile, and a tile off the map leaves the point where it was.
// Success gives the new y, so a point placed on row 0 gives the same answer as a refusal.
int32_t SetAIPoint(TBuiltinCall& call) {
  MapAIPoint* point = AIPoint(call, call[0]);
  if (!point) return 0;
  if (!CBattleScriptHandler::IsTileInMap(call[1], call[2])) {
    call.handler.Warning("Trying to place AI point off map: %d (%d, %d)", call[0], call[1], call[2]);
    return 0;
  }
  point->x = call[1];
  point->y = call[2];
  return point->y;
}

// Checks the index itself instead of going through AIPoint, so the call depends on the battle and
// not on a map being found here.
int32_t PlaceAIPoint(TBuiltinCall& call) {
  if (call[0] < 0 || call[0] >= static_cast<int32_t>(MAX_AI_POINTS)) {
    call.handler.Warning("Invalid AI point index:%d", call[0]);
    return 0;
  }
  if (CBattleDisplay* battle = CBattleScriptHandler::Battle()) battle->Computer().PlaceAIPoint(call[0], call[1]);
  return 0;
}

// The AI unit list and passes ----------------------------------------------------------------

bool ListIndex(TBuiltinCall& call, int32_t index) {
  if (index >= 0 && index < static_cast<int32_t>(MAX_AI_UNIT_LIST)) return true;
  call.handler.Warning("Invalid index: %d", index);
  return false;
}

int32_t GetAIUnitListEntry(TBuiltinCall& call) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  // The index is tested first, so a bad one warns even without a battle.
  if (!ListIndex(call, call[0]) || !battle) return 0;
  return battle->State().mAIUnitList[call[0]];
}

int32_t SetAIUnitListEntry(TBuiltinCall& call) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  if (ListIndex(call, call[0]) && battle) battle->Computer().SetAIUnitListEntry(call[0], call[1]);
  return 0;
}

int32_t SetAIUnitListCount(TBuiltinCall& call) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  if (!battle) return 0;
  int32_t count = call[0];
  // This is a count and not an index, so MAX_AI_UNIT_LIST itself is allowed. A count out of range
  // sets the list's count to 0 instead of leaving the earlier one in force.
  if (count < 0 || count > static_cast<int32_t>(MAX_AI_UNIT_LIST)) {
    call.handler.Warning("Invalid AI list count: %d", count);
    count = 0;
  }
  battle->Computer().SetAIUnitCount(count);
  return 0;
}

int32_t SetAIPasses(TBuiltinCall& call) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  if (call[0] < 0) {
    call.handler.Warning("Invalid passes: %d", call[0]);
    return 0;
  }
  // The limit is one less than the passes asked for: 3 gives 2, while 1 and 0 both give 0.
  if (battle) battle->Computer().SetAIPassLimit(call[0] > 0 ? call[0] - 1 : 0);
  return 0;
}

// Teams --------------------------------------------------------------------------------------

bool TeamInRange(int32_t side, int32_t team) {
  // Guards the index into mAITeams, and also the side and team numbers that other built-ins pass
  // straight to the computer opponent.
  return (side == 0 || side == 1) && team >= 0 && team < static_cast<int32_t>(MAX_AI_TEAMS);
}

// Null stands for a missing map as well as for a side or team out of range, so the team built-ins
// need only this one test.
MapAITeam* Team(int32_t side, int32_t team) {
  CBattleMap* map = CBattleScriptHandler::Map();
  return map && TeamInRange(side, team) ? &map->mAITeams[side][team] : nullptr;
}

// The offset is fixed in the binding list, so one body serves the done mark, both destination
// coordinates and other words of the team's state.
template <uint32_t Offset>
int32_t GetTeamWord(TBuiltinCall& call) {
  MapAITeam* team = Team(call[0], call[1]);
  return team ? team->GetStateValue(Offset) : 0;
}

// The value is stored as given. For a target this means that the id is looked up only when
// GetTeamTarget reads it.
template <uint32_t Offset>
int32_t SetTeamWord(TBuiltinCall& call) {
  if (MapAITeam* team = Team(call[0], call[1])) team->SetStateValue(Offset, call[2]);
  return 0;
}

int32_t SetTeamDestination(TBuiltinCall& call) {
  if (MapAITeam* team = Team(call[0], call[1])) {
    team->SetStateValue(AI_TEAM_DEST_X, call[2]);
    team->SetStateValue(AI_TEAM_DEST_Y, call[3]);
  }
  return 0;
}

int32_t GetTeamAggression(TBuiltinCall& call) {
  MapAITeam* team = Team(call[0], call[1]);
  return team ? team->a : 0;
}

int32_t SetTeamAggression(TBuiltinCall& call) {
  if (MapAITeam* team = Team(call[0], call[1])) team->a = call[2];
  return 0;
}

// Gives 0 when there is no such team and -1 when the stored id finds no unit or finds a carried
// one. A target of 0 is also a real answer, since side 0's first unit has the id 0. Death is not
// tested here.
int32_t GetTeamTarget(TBuiltinCall& call) {
  MapAITeam* team = Team(call[0], call[1]);
  if (!team) return 0;
  const CUnit* target = Unit(team->GetStateValue(AI_TEAM_TARGET));
  if (!target || target->IsCarried()) return -1;
  return team->GetStateValue(AI_TEAM_TARGET);
}

// The team's average tile, worked out afresh (and kept in the team's record).
template <bool Y>
int32_t GetTeamAverage(TBuiltinCall& call) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  if (!Team(call[0], call[1]) || !battle) return 0;
  int32_t x = 0, y = 0;
  // Both coordinates are worked out on each call and one is dropped, so a script that asks for X
  // and then Y pays for the work twice.
  battle->GetTeamPosition(call[0], call[1], x, y);
  return Y ? y : x;
}

// A value of a team's small array: its index checked against `size` with the warning.
int32_t* TeamSlot(TBuiltinCall& call, uint32_t size, const char* format) {
  MapAITeam* team = Team(call[0], call[1]);
  int32_t index = call[2];
  // The index is checked before the team is used, so a bad index warns even when the team is out
  // of range too. The null that comes back covers both cases.
  if (index < 0 || index >= static_cast<int32_t>(size)) {
    call.handler.Warning(format, index);
    return nullptr;
  }
  return team ? &team->d[index] : nullptr;
}

int32_t GetTeamData(TBuiltinCall& call) {
  int32_t* slot = TeamSlot(call, MAX_TEAM_DATA, "Invalid team data index %d");
  return slot ? *slot : 0;
}

int32_t SetTeamData(TBuiltinCall& call) {
  if (int32_t* slot = TeamSlot(call, MAX_TEAM_DATA, "Invalid team data index %d")) *slot = call[3];
  return 0;
}

// The team and the order's offset in its state, or null.
MapAITeam* TeamOrder(TBuiltinCall& call, uint32_t& word) {
  MapAITeam* team = Team(call[0], call[1]);
  int32_t index = call[2];
  if (index < 0 || index >= static_cast<int32_t>(MAX_TEAM_ORDERS)) {
    call.handler.Warning("Invalid team order index %d", index);
    return nullptr;
  }
  // Orders lie four apart in the team's state, so index 2 is at AI_TEAM_ORDERS + 8. On a bad index
  // `word` keeps the caller's 0, and callers must test the returned team before using it.
  word = AI_TEAM_ORDERS + 4 * static_cast<uint32_t>(index);
  return team;
}

int32_t GetTeamOrder(TBuiltinCall& call) {
  uint32_t word = 0;
  MapAITeam* team = TeamOrder(call, word);
  return team ? team->GetStateValue(word) : 0;
}

int32_t SetTeamOrder(TBuiltinCall& call) {
  uint32_t word = 0;
  if (MapAITeam* team = TeamOrder(call, word)) team->SetStateValue(word, call[3]);
  return 0;
}

// The next order comes first; the last keeps its value.
int32_t PopTeamOrder(TBuiltinCall& call) {
  if (MapAITeam* team = Team(call[0], call[1])) {
    // The loop must run upwards, so that each order is read before its own place is overwritten.
    // With three places holding 5, 6 and 7 it would leave 6, 7 and 7. The bound i + 1 keeps the
    // read inside the list.
    for (uint32_t i = 0; i + 1 < MAX_TEAM_ORDERS; ++i)
      team->SetStateValue(AI_TEAM_ORDERS + 4 * i, team->GetStateValue(AI_TEAM_ORDERS + 4 * (i + 1)));
  }
  return 0;
}

// Gives 0 for a bad team or a tile off the map as well as for a failed check. In the first two
// cases the check does not run, so GetCheckTeamTotal and GetCheckTeamFailed do not describe this
// call.
int32_t CheckTeamDestination(TBuiltinCall& call) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  if (!battle || !TeamInRange(call[0], call[1]) || !CBattleScriptHandler::IsTileInMap(call[2], call[3])) return 0;
  return battle->Computer().CheckTeamDestination(call[0], call[1], call[2], call[3]) ? 1 : 0;
}

int32_t GetCheckTeamTotal(TBuiltinCall&) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  return battle ? battle->Computer().GetCheckTeamTotal() : 0;
}

int32_t GetCheckTeamFailed(TBuiltinCall&) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  return battle ? battle->Computer().GetCheckTeamFailed() : 0;
}

// Only the battle, side and team are checked here; the last two values are passed on as they are.
// A refused call gives 0, which a script cannot tell from a distance of 0.
int32_t FindDistanceFromTeam(TBuiltinCall& call) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  if (!battle || !TeamInRange(call[0], call[1])) return 0;
  return battle->Computer().FindDistanceFromTeam(call[0], call[1], call[2], call[3]);
}

// Closest units --------------------------------------------------------------------------------

int32_t MakeClosestUnitsToTeamList(TBuiltinCall& call) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  if (!battle || !TeamInRange(call[0], call[1])) return 0;
  // The flag is optional and counts as off when it is not passed. The null unit marks the
  // difference from MakeClosestUnitsToUnitList, which calls the same method with one.
  return battle->Computer().MakeClosestUnitsList(call[0], call[1], call.Has(2) && call[2] != 0, nullptr);
}

int32_t MakeClosestUnitsToUnitList(TBuiltinCall& call) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  const CUnit* unit = Unit(call[0]);
  if (!battle || !unit) return 0;
  // Side and team come from the unit's own record and not from the script, so TeamInRange is not
  // asked; SetUnitTeam refuses a team out of range before it stores one.
  return battle->Computer().MakeClosestUnitsList(unit->mSide, unit->mTeam, call.Has(1) && call[1] != 0, unit);
}

int32_t GetClosestUnit(TBuiltinCall& call) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  // A missing battle counts as an empty list. Each index then fails the test below, so `battle`
  // cannot be null at the last line.
  int32_t count = battle ? battle->Computer().GetClosestUnitCount() : 0;
  if (call[0] < 0 || call[0] >= count) {
    call.handler.Warning("Invalid index %d", call[0]);
    return -1;
  }
  return battle->Computer().GetClosestUnitEntry(call[0]).unitId;
}

// Units --------------------------------------------------------------------------------------

int32_t SetUnitDestination(TBuiltinCall& call) {
  CUnit* unit = Unit(call[0]);
  // A tile off the map leaves the earlier destination standing, without a warning.
  // ClearUnitDestination is the way to take it away.
  if (unit && CBattleScriptHandler::IsTileInMap(call[1], call[2])) {
    unit->mDestX = call[1];
    unit->mDestY = call[2];
  }
  return 0;
}

int32_t ClearUnitDestination(TBuiltinCall& call) {
  // -1 in both fields marks that there is no destination. Scripts can read it back, and it differs
  // from the 0 that GetUnitDestinationX and GetUnitDestinationY give for an unknown unit.
  if (CUnit* unit = Unit(call[0])) unit->mDestX = unit->mDestY = -1;
  return 0;
}

// A number a unit keeps, or `missing` when no unit has the id.
template <int32_t CUnit::*Field, int32_t Missing>
int32_t GetUnitField(TBuiltinCall& call) {
  const CUnit* unit = Unit(call[0]);
  // The binding chooses the answer for an unknown unit: -1 for the team, because 0 is a real team,
  // and 0 for the destination and target.
  return unit ? unit->*Field : Missing;
}

int32_t SetUnitTarget(TBuiltinCall& call) {
  if (CUnit* unit = Unit(call[0])) unit->mTarget = call[1];
  return 0;
}

// Gives -1 whether or not the team was changed; GetUnitTeam tells a script which team the unit has
// now. The team is checked before the unit is looked up, so a bad team warns for any id.
int32_t SetUnitTeam(TBuiltinCall& call) {
  int32_t team = call[1];
  if (team < 0 || team >= static_cast<int32_t>(MAX_AI_TEAMS)) {
    call.handler.Warning("Failed to set team.  team value %d out of range (must be >=0 and <%d).", team,
                         static_cast<int32_t>(MAX_AI_TEAMS));
    return -1;
  }
  CUnit* unit = Unit(call[0]);
  if (!unit) return -1;
  // Must be worked out before the new team is stored. Going from team 2 to 4 keeps the parity,
  // going from 2 to 3 changes it.
  const bool parityChanged = (unit->mTeam & 1) != (team & 1);
  unit->mTeam = team;
  // In co-operative play the partners' units of side 0 are told apart by their texture.
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  if (battle && parityChanged && unit->mSide == 0 && battle->Game().GetGameMode() == GAME_MODE_COOP) {
    // The presenter is given only the unit's id, so the new team has to be in the record before
    // this call.
    battle->Presenter().RefreshUnitTexture(unit->GetId());
  }
  return -1;
}

int32_t GetSideCount(TBuiltinCall&) { return static_cast<int32_t>(MAX_BATTLE_SIDES); }

// The number of unit records of the side; -1 after the warning for a side other than 0 or 1.
int32_t SideUnitCount(TBuiltinCall& call) {
  // The side is checked before the battle, so a bad side warns in either case, and a good side
  // without a battle simply has 0 units.
  if (call[0] != 0 && call[0] != 1) {
    call.handler.Warning("Invalid side %d", call[0]);
    return -1;
  }
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  return battle ? static_cast<int32_t>(battle->GetSide(static_cast<uint32_t>(call[0])).mUnitCount) : 0;
}

int32_t GetUnitCount(TBuiltinCall& call) {
  int32_t count = SideUnitCount(call);
  // The -1 of a bad side becomes 0, so a script's loop over the units does not run at all.
  return count < 0 ? 0 : count;
}

int32_t IsUnitValid(TBuiltinCall& call) {
  const CUnit* unit = Unit(call[0]);
  return unit && UnitCounts(*unit) ? 1 : 0;
}

int32_t GetUnitID(TBuiltinCall& call) {
  int32_t count = SideUnitCount(call);
  // This test has to come first: with a count of -1 the range check below would also fail and give
  // a second warning for the same call.
  if (count < 0) return 0;
  if (call[1] < 0 || call[1] >= count) {
    call.handler.Warning("Invalid side index %d (max is %d)", call[1], count);
    return 0;
  }
  // Side 1 and index 4 give 1004. The index runs over unit records, so the id may name a unit that
  // IsUnitValid refuses.
  return call[0] * 1000 + call[1];
}

// Routes under a cost limit ----------------------------------------------------------------------

// Bits of the cost argument above its 24-bit limit: pass through units, or only through the
// unit's own team (which wins).
constexpr int32_t kCostThroughUnits = 1 << 24;
// A cost of 0x02000032 means a limit of 50 passing through the unit's own team, and 0x03000032
// means the same because the team bit wins. A cost of -1 has all bits set, so it takes the team
// rule with the highest limit, 16777215.
constexpr int32_t kCostThroughTeam = 1 << 25;
constexpr int32_t kCostLimitMask = 0x00FFFFFF;

// Shared by both route setters. An unknown unit, a missing combat or a tile off the map gives 0
// without a warning and leaves the route alone.
int32_t RouteWithCost(TBuiltinCall& call, int32_t threat, bool reverse, int32_t minMove) {
  CUnit* unit = Unit(call[0]);
  CCombat* combat = CombatOrNull();
  if (!unit || !combat || !CBattleScriptHandler::IsTileInMap(call[1], call[2])) return 0;
  const int32_t cost = call[3];
  int32_t occupancy = OCCUPANCY_BLOCK;
  // The team bit is tested first, which is what makes it win when both are set. With neither bit
  // the occupancy stays OCCUPANCY_BLOCK.
  if (cost & kCostThroughTeam) {
    occupancy = OCCUPANCY_OWN_TEAM;
  } else if (cost & kCostThroughUnits) {
    occupancy = OCCUPANCY_AVOID;
  }
  return combat->SetRouteWithCost(*unit, call[1], call[2], cost & kCostLimitMask, occupancy, threat, reverse, minMove);
}

// Values 0 to 4 are read without asking Has, so the table's row must demand at least five
// arguments; only the last two are optional.
int32_t SetRouteWithCostWithThreat(TBuiltinCall& call) {
  int32_t threat = call[4];
  if (threat < -1 || threat > 2) {
    call.handler.Warning("Ignoring invalid threat map %d", threat);
    // A bad threat map does not stop the call. It goes on with -1, the value SetRouteWithCost
    // always passes.
    threat = -1;
  }
  // Only a flag above 0 asks for the reverse, so a negative one does not, unlike the closest-unit
  // flags, where any value but 0 counts.
  return RouteWithCost(call, threat, call.Has(5) && call[5] > 0, call.Has(6) ? call[6] : -1);
}

int32_t SetRouteWithCost(TBuiltinCall& call) { return RouteWithCost(call, -1, call.Has(4) && call[4] > 0, -1); }

// Entries that use a template choose their word, field or axis here, so a wrong constant would
// still compile and quietly serve another value under that name.
const TBuiltinBinding kBindings[] = {
    {"GetAIPointX", GetAIPointX},
    {"GetAIPointY", GetAIPointY},
    {"SetAIPoint", SetAIPoint},
    {"PlaceAIPoint", PlaceAIPoint},
    {"GetAIUnitListEntry", GetAIUnitListEntry},
    {"SetAIUnitListEntry", SetAIUnitListEntry},
    {"SetAIUnitListCount", SetAIUnitListCount},
    {"SetAIPasses", SetAIPasses},
    {"CheckTeamDestination", CheckTeamDestination},
    {"GetCheckTeamTotal", GetCheckTeamTotal},
    {"GetCheckTeamFailed", GetCheckTeamFailed},
    {"SetTeamDone", SetTeamWord<AI_TEAM_DONE>},
    {"GetTeamDone", GetTeamWord<AI_TEAM_DONE>},
    {"SetTeamDestination", SetTeamDestination},
    {"GetTeamDestinationX", GetTeamWord<AI_TEAM_DEST_X>},
    {"GetTeamDestinationY", GetTeamWord<AI_TEAM_DEST_Y>},
    {"GetTeamAggression", GetTeamAggression},
    {"SetTeamAggression", SetTeamAggression},
    {"SetTeamTarget", SetTeamWord<AI_TEAM_TARGET>},
    {"GetTeamTarget", GetTeamTarget},
    {"GetTeamX", GetTeamAverage<false>},
    {"GetTeamY", GetTeamAverage<true>},
    {"GetTeamData", GetTeamData},
    {"SetTeamData", SetTeamData},
    {"GetTeamOrder", GetTeamOrder},
    {"SetTeamOrder", SetTeamOrder},
    {"PopTeamOrder", PopTeamOrder},
    {"MakeClosestUnitsToTeamList", MakeClosestUnitsToTeamList},
    {"MakeClosestUnitsToUnitList", MakeClosestUnitsToUnitList},
    {"FindDistanceFromTeam", FindDistanceFromTeam},
    {"GetClosestUnit", GetClosestUnit},
    {"SetUnitDestination", SetUnitDestination},
    {"ClearUnitDestination", ClearUnitDestination},
    {"GetUnitDestinationX", GetUnitField<&CUnit::mDestX, 0>},
    {"GetUnitDestinationY", GetUnitField<&CUnit::mDestY, 0>},
    {"SetUnitTarget", SetUnitTarget},
    {"GetUnitTarget", GetUnitField<&CUnit::mTarget, 0>},
    {"GetUnitTeam", GetUnitField<&CUnit::mTeam, -1>},
    {"SetUnitTeam", SetUnitTeam},
    {"GetSideCount", GetSideCount},
    {"GetUnitCount", GetUnitCount},
    {"IsUnitValid", IsUnitValid},
    {"GetUnitID", GetUnitID},
    {"SetRouteWithCostWithThreat", SetRouteWithCostWithThreat},
    {"SetRouteWithCost", SetRouteWithCost},
};
const CBuiltinFamily kFamily(kBindings);

}  // namespace
