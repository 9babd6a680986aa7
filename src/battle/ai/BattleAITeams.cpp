// What the computer opponent's scripts ask about teams and enemies: the list of enemies nearest
// a team or a unit, a team's distance from a tile and its average tile, and whether a team has
// got as far towards its units' destinations as it can this turn. Only units that count take
// part: alive, on the map and not loaded. Distances are in tiles; all of it is integer work.
#include "battle/ai/BattleComputer.h"

#include "battle/BattleDisplay.h"

#include "kernel/diagnostics/KernelReport.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/units/WorldMath.h"

namespace {

bool Counts(const CUnit& unit) { return !unit.mDead && !unit.mRemoved && !unit.IsCarried(); }

std::int32_t SquaredDistance(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  // Done in unsigned arithmetic: tile coordinates of a hostile map cannot overflow it into
  // undefined behaviour.
  std::uint32_t dx = static_cast<std::uint32_t>(x1) - static_cast<std::uint32_t>(x0);
  std::uint32_t dy = static_cast<std::uint32_t>(y1) - static_cast<std::uint32_t>(y0);
  return static_cast<std::int32_t>(dx * dx + dy * dy);
}

bool ValidTeam(std::int32_t side, std::int32_t team) {
  return side >= 0 && side < static_cast<std::int32_t>(MAX_BATTLE_SIDES) && team >= 0 &&
         team < static_cast<std::int32_t>(MAX_AI_TEAMS);
}

}  // namespace

// Builds the closest-unit list of the team's members (or of `unit` alone) against the other side's
// units; its count.
std::int32_t CBattleComputer::MakeClosestUnitsList(std::int32_t side, std::int32_t team, bool includeHidden,
                                                  const CUnit* unit) {
  for (TClosestUnit& entry : mState.mClosestUnits) entry = TClosestUnit{};
  mState.mClosestCount = 0;
  if (side < 0 || side >= static_cast<std::int32_t>(MAX_BATTLE_SIDES) || !mBattle.mMap) return 0;
  const CSide& own = mBattle.mSides[side];
  const CSide& enemies = mBattle.mSides[1 - side];

  // Every member walks the enemies in the same order, so entry k always belongs to the same
  // enemy and keeps the smallest distance any member has to it.
  auto measureFrom = [&](const CUnit& member) {
    mState.mClosestCount = 0;
    for (std::uint32_t i = 0; i < enemies.mUnitCount; ++i) {
      const CUnit& enemy = enemies.mUnits[i];
      if (!Counts(enemy)) continue;
      if (!includeHidden) {
        const MapTile& tile =
            mBattle.mMap->IsOnMap(enemy.mTileX, enemy.mTileY) ? mBattle.mMap->GetTile(enemy.mTileX, enemy.mTileY) : mBattle.mMap->GetTile(0, 0);
        bool seen = ((tile.sight >> (8 * side)) & 0xFF) == 1 || (tile.unit && tile.unit->mForceVisible);
        if (!seen) continue;
      }
      std::int32_t d = SquaredDistance(member.mTileX, member.mTileY, enemy.mTileX, enemy.mTileY);
      TClosestUnit& entry = mState.mClosestUnits[mState.mClosestCount++];
      if (entry.distance == 0 || d < entry.distance) entry.distance = d;
      entry.unitId = enemy.GetId();
    }
  };
  if (unit) {
    measureFrom(*unit);
  } else {
    for (std::uint32_t i = 0; i < own.mUnitCount; ++i) {
      const CUnit& member = own.mUnits[i];
      if (member.mTeam == team && Counts(member)) measureFrom(member);
    }
  }

  // Nearest first; enemies at equal distances stay in unit order.
  for (std::int32_t i = 1; i < mState.mClosestCount; ++i) {
    TClosestUnit moving = mState.mClosestUnits[i];
    std::int32_t j = i;
    for (; j > 0 && mState.mClosestUnits[j - 1].distance > moving.distance; --j) mState.mClosestUnits[j] = mState.mClosestUnits[j - 1];
    mState.mClosestUnits[j] = moving;
  }
  return mState.mClosestCount;
}

// The smallest distance in tiles from a member of the team to (x, y); -1 with no member.
std::int32_t CBattleComputer::FindDistanceFromTeam(std::int32_t side, std::int32_t team, std::int32_t x, std::int32_t y) {
  if (!ValidTeam(side, team)) return -1;
  bool any = false;
  std::uint32_t best = 0;
  const CSide& own = mBattle.mSides[side];
  for (std::uint32_t i = 0; i < own.mUnitCount; ++i) {
    const CUnit& member = own.mUnits[i];
    if (member.mTeam != team || !Counts(member)) continue;
    std::uint32_t d = static_cast<std::uint32_t>(SquaredDistance(member.mTileX, member.mTileY, x, y));
    if (!any || d < best) best = d;
    any = true;
  }
  if (!any) return -1;
  return best == 0 ? 0 : static_cast<std::int32_t>(IntSqrt(best));
}

// Whether every member of the team has done what it can towards its own destination.
bool CBattleComputer::CheckTeamDestination(std::int32_t side, std::int32_t team, std::int32_t x, std::int32_t y) {
  if (!ValidTeam(side, team) || !mBattle.mMap || !mBattle.mCombat || !mBattle.mMap->IsOnMap(x, y)) return false;
  bool result = true;
  std::int32_t checked = 0, failed = 0;
  const MapTile& callTile = mBattle.mMap->GetTile(x, y);
  const bool friendOnTile = callTile.unit && callTile.unit->mSide == side;
  CSide& own = mBattle.mSides[side];
  for (std::uint32_t i = 0; i < own.mUnitCount; ++i) {
    CUnit& member = own.mUnits[i];
    if (member.mTeam != team || !Counts(member)) continue;
    ++checked;
    if (member.mTileX == member.mDestX && member.mTileY == member.mDestY) continue;
    if (!mBattle.mMap->IsOnMap(member.mDestX, member.mDestY)) continue;
    // Priced only: a check must not set anyone moving.
    std::int32_t found =
        mBattle.mCombat->SetRoute(member, member.mDestX, member.mDestY, false, true, -1, OCCUPANCY_IGNORE, false, REACT_MODE_NORMAL);
    if (found == ROUTE_NOT_FOUND) continue;
    const CKArray<TRouteStep>& route = mBattle.mCombat->mQueryList;
    bool outOfReach = false;
    const std::int32_t ap = member.GetSquadDef(esaAP);
    for (const TRouteStep& step : route) outOfReach = outOfReach || step.cost >= ap;
    if (outOfReach) continue;
    if (friendOnTile && route.mArrayCount < 4) continue;
    result = false;
    ++failed;
  }
  mState.mCheckTeamTotal = checked;
  mState.mCheckTeamFailed = failed;
  return result;
}

// The presentation lets the player place AI point `point`; marker 0 is the default marker.
void CBattleComputer::PlaceAIPoint(std::int32_t point, std::int32_t marker) {
  mState.mAIPointPlacing = point;
  mState.mAIPointMarker = marker;
}

std::int32_t CBattleComputer::GetClosestUnitCount() const { return mState.mClosestCount; }

const TClosestUnit& CBattleComputer::GetClosestUnitEntry(std::int32_t index) const { return mState.mClosestUnits[index]; }

std::int32_t CBattleComputer::GetCheckTeamTotal() const { return mState.mCheckTeamTotal; }

std::int32_t CBattleComputer::GetCheckTeamFailed() const { return mState.mCheckTeamFailed; }
