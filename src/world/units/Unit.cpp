/*
 * Keeps a unit's attributes, men, route and tile in step as orders, deaths and revivals change
 * them. Attribute reads and writes go through the side arena, which turns an attribute number or
 * name into an index of mAttribs. Men stand where the formation puts them, and that depends on how
 * many are in the normal state, so a change of tile or a revival works their places out again.
 * KillMen ties the parts together: it changes the men, then counts the casualty, calls the
 * scripts, drops the route and settles what stays on the tile.
 */
#include "world/units/Unit.h"
#include "world/BattleContext.h"

#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptInstance.h"
#include "world/map/BattleMap.h"
#include "world/combat/Combat.h"
#include "world/combat/HashRandom.h"
#include "world/units/SideArena.h"
#include "world/units/UnitBattle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>


CUnit::CUnit() = default;

// The number is checked before it indexes mSlots. With no arena, or a slot outside mAttribs, the
// result is -1, which makes the getter read 0 and the setter do nothing.
static std::int32_t SlotOf(std::int32_t attrib) {
  CheckRequiredSquadAttrib(attrib);
  std::int32_t slot = gSideArena ? gSideArena->mSlots[attrib] : -1;
  return slot >= 0 && slot < static_cast<std::int32_t>(MAX_VALUE_ATTRIBS) ? slot : -1;
}

std::int32_t CUnit::GetSquadDef(std::int32_t attrib) const {
  std::int32_t slot = SlotOf(attrib);
  return slot < 0 ? 0 : mAttribs[slot];
}

void CUnit::SetSquadDef(std::int32_t attrib, std::int32_t value) {
  std::int32_t slot = SlotOf(attrib);
  if (slot >= 0) mAttribs[slot] = value;
}

std::int32_t CUnit::GetBaseSquadDef(std::int32_t attrib) const { return GetSquadTemplate().GetSquadDef(attrib); }

static std::int32_t AttribIndex(const char* name) {
  std::int32_t index = gSideArena ? gSideArena->FindAttrib(name) : -1;
  if (index < 0 || index >= static_cast<std::int32_t>(MAX_VALUE_ATTRIBS)) {
    KernelWarning("CUnit:: Trying to set an unknown attrib %s", name);
    return -1;
  }
  return index;
}

std::int32_t CUnit::GetAttrib(const char* name) const {
  std::int32_t index = AttribIndex(name);
  return index < 0 ? 0 : mAttribs[index];
}

void CUnit::SetAttrib(const char* name, std::int32_t value) {
  std::int32_t index = AttribIndex(name);
  if (index >= 0) mAttribs[index] = value;
}

// Adding the index gives units of one side different numbers in the same tick.
std::uint32_t CUnit::GetTickRandom() const {
  CUnitBattle* battle = UnitBattleOrNull();
  if (!battle) return 0;
  return TickRandom(battle->GetTurnTick()) + static_cast<std::uint32_t>(mIndex);
}

// Men ------------------------------------------------------------------------------------

std::uint32_t CUnit::NormalManCount() const {
  std::uint32_t count = 0;
  for (std::uint32_t i = 0; i < ManSlots(); ++i) count += mMen[i].IsNormal() ? 1 : 0;
  return count;
}

// A man's place is the number of normal men before him, so the ranks close up over losses. With
// men 0 to 2 and man 1 dead, man 2 takes place 1 of 2.
TFormationOffset CUnit::FormationPlace(std::uint32_t man, std::int32_t x, std::int32_t y) const {
  std::uint32_t place = 0;
  for (std::uint32_t i = 0; i < man && i < ManSlots(); ++i) place += mMen[i].IsNormal() ? 1 : 0;
  CBattleMap* map = BattleMapOrNull();
  std::uint8_t scale = map ? map->GetTile(x, y).cluster : 0;
  return FormationOffset(x, y, place, NormalManCount(), scale);
}

void CUnit::ResetManPositions() {
  for (std::uint32_t i = 0; i < ManSlots(); ++i) {
    TMan& man = mMen[i];
    if (!man.IsNormal()) continue;
    TFormationOffset place = FormationPlace(i, mTileX, mTileY);
    // Setting the target along with the position leaves no walk pending. Tile 5 with an offset of
    // 32 gives 352, and 352 >> 6 is tile 5 again.
    man.x = man.targetX = mTileX * 64 + place.x;
    man.y = man.targetY = mTileY * 64 + place.y;
  }
}

// Every man in the normal state walks to his place on tile (x, y); with onlyAway, men
// already there and staying there are left alone.
void CUnit::SetMenTargetsOn(std::int32_t x, std::int32_t y, bool onlyAway) {
  for (std::uint32_t i = 0; i < ManSlots(); ++i) {
    TMan& man = mMen[i];
    if (!man.IsNormal()) continue;
    // The target is tested as well as the position, since a man still on the tile may already be
    // heading off it.
    if (onlyAway && TileOf(man.x) == x && TileOf(man.y) == y && TileOf(man.targetX) == x && TileOf(man.targetY) == y) {
      continue;
    }
    TFormationOffset place = FormationPlace(i, x, y);
    man.targetX = x * 64 + place.x;
    man.targetY = y * 64 + place.y;
  }
}

// Route ------------------------------------------------------------------------------------

void CUnit::SetRoute(const TRouteStep* steps, std::uint32_t count) {
  // A stop left over from an earlier move must not end the new route. Steps beyond the 32nd are
  // dropped.
  mMoveStop = MOVE_STOP_NONE;
  mRouteCount = steps ? std::min(count, MAX_ROUTE_STEPS) : 0;
  if (mRouteCount) std::memcpy(mRoute, steps, mRouteCount * sizeof(TRouteStep));
}

void CUnit::PopRouteStep() {
  if (mRouteCount == 0) return;
  // The ranges overlap, hence memmove; with one step left it moves zero bytes.
  std::memmove(mRoute, mRoute + 1, (mRouteCount - 1) * sizeof(TRouteStep));
  --mRouteCount;
}

void CUnit::CancelRoute(bool refund) {
  if (refund) {
    std::uint32_t left = 0;
    for (std::uint32_t i = 0; i < mRouteCount; ++i) left += static_cast<std::uint32_t>(mRoute[i].cost);
    // With 10 points, a move cost of 2 and steps left costing 1, 1 and 2, the unit gets back 8 and
    // has 18. The sum is unsigned, so overflow wraps instead of being undefined. It must be taken
    // before mRouteCount is cleared.
    std::uint32_t ap = static_cast<std::uint32_t>(GetSquadDef(esaAP)) +
                       static_cast<std::uint32_t>(GetSquadDef(esaMoveCost)) * left;
    SetSquadDef(esaAP, static_cast<std::int32_t>(ap));
  }
  mRouteCount = 0;
  SetMenTargetsOn(mTileX, mTileY, true);
  mDestX = -1;
  mDestY = -1;
}

void CUnit::SetTile(std::int32_t x, std::int32_t y) {
  CBattleMap* map = BattleMapOrNull();
  // The old tile is cleared while mTileX and mTileY still name it; placing the unit and its men
  // needs the new values.
  if (map) map->ClearUnitFromTile(this);
  mTileX = x;
  mTileY = y;
  if (map) map->PlaceUnit(this);
  ResetManPositions();
}

void CUnit::Remove(int mode) {
  if (!BattleMapOrNull()) return;
  CBattleMap& map = *BattleMapOrNull();
  MapTile& tile = map.GetTile(mTileX, mTileY);
  // Another unit may hold this tile by now, and its entry must stay.
  if (tile.unit == this) map.ClearUnitFromTile(this);
  if (mode == 0) return;
  if (tile.wreck == this) {
    tile.wreck = nullptr;
    map.ResolveTerrainAt(mTileX, mTileY);
  }
  if (mode == 1) {
    mRemoved = 1;
  } else if (mode == 2) {
    mRemovalCountdown = 1;
  }
}

// Script hooks --------------------------------------------------------------------------------

std::int32_t CUnit::CallScript(CScriptInstance* script, const char* function, std::initializer_list<TNamedArg> args) {
  if (!script) return 0;
  TScriptNamedValue values[4] = {};
  std::size_t n = 0;
  for (const TNamedArg& arg : args) {
    // At most three arguments are copied, so the last entry stays zeroed.
    if (n + 1 >= std::size(values)) break;
    std::snprintf(values[n].name, sizeof values[n].name, "%s", arg.name);
    values[n].value = arg.value;
    ++n;
  }
  return script->CallFunctionNamed(function, values);
}

// Life and death ------------------------------------------------------------------------------

void CUnit::KillMen(std::uint32_t mask) {
  // Remembered so that a second call on a dead unit does not count the casualty or run the
  // callbacks again.
  const bool wasDead = mDead != 0;
  mDead = 1;
  for (std::uint32_t i = 0; i < ManSlots(); ++i) {
    TMan& man = mMen[i];
    if (man.IsDead() || !(mask & (1u << i))) continue;
    // Carried men skip the dying state. Dying men no longer count as normal, so the unit is dead
    // as soon as its last man starts to die.
    man.SetLife(IsCarried() ? MAN_DEAD : MAN_DYING);
    man.targetX = man.x;
    man.targetY = man.y;
  }
  for (std::uint32_t i = 0; i < ManSlots(); ++i) {
    if (mMen[i].IsNormal()) mDead = 0;
  }
  if (wasDead || !mDead) return;

  const CSquadTemplate& squad = GetSquadTemplate();
  CCombat* combat = CombatOrNull();
  CUnitBattle* battle = UnitBattleOrNull();
  if (combat && mSide >= 0 && mSide < 2) {
    // NO_SQUAD_TYPE is 255 and fails this bound, so a template without a type is counted by
    // template only.
    if (squad.mSquadType < MAX_SQUAD_TYPES) ++combat->mCasualtiesByType[mSide][squad.mSquadType];
    if (mSquadTemplate < MAX_SQUAD_TEMPLATES) ++combat->mCasualtiesByTemplate[mSide][mSquadTemplate];
  }
  CallScript(battle ? battle->GetCampaignScript() : nullptr, "KILL_CALLBACK", {{"SIDE", mSide}, {"ID", GetId()}});
  CallScript(mScript, "KILL_CALLBACK", {{"SIDE", mSide}, {"ID", GetId()}});
  mRouteCount = 0;
  if (combat) combat->mLosRequest = 1;
  if (battle) battle->RemoveUnitReference(*this);

  if (IsCarried()) {
    Remove(1);
  } else if (GetSquadDef(esaBlocking) != 0) {
    // Mode 0 frees the tile's unit entry without marking the unit removed, so it can stay as the
    // wreck. If a wreck is already there, that one is kept and this unit is removed. A unit that
    // does not block skips all this and keeps its tile entry.
    Remove(0);
    if (CBattleMap* map = BattleMapOrNull()) {
      MapTile& tile = map->GetTile(mTileX, mTileY);
      if (!tile.wreck) {
        tile.wreck = this;
        map->ResolveTerrainAt(mTileX, mTileY);
      } else {
        Remove(1);
      }
    }
  }
}

void CUnit::Revive(std::uint32_t mask) {
  if (mDead) return;
  std::uint32_t revived = 0;
  for (std::uint32_t i = 0; i < ManSlots(); ++i) {
    TMan& man = mMen[i];
    if (!(mask & (1u << i)) || man.IsNormal()) continue;
    // Clearing the life bits means MAN_NORMAL, while the user animation set survives: 0x21 becomes
    // 0x20.
    man.state &= MAN_USER_SET_BITS;
    revived |= 1u << i;
  }
  // A second pass, because places depend on the final number of normal men. Men who were already
  // alive walk to their new places; the revived appear on theirs.
  for (std::uint32_t i = 0; i < ManSlots(); ++i) {
    TMan& man = mMen[i];
    if (!man.IsNormal()) continue;
    TFormationOffset place = FormationPlace(i, mTileX, mTileY);
    man.targetX = mTileX * 64 + place.x;
    man.targetY = mTileY * 64 + place.y;
    if (revived & (1u << i)) {
      man.x = man.targetX;
      man.y = man.targetY;
      // The position is set first because the choice of animation reads the ground under the man.
      // Forcing it replaces a death animation that is still running.
      SetManAnim(i, PickManAnim("WAIT", i), true);
    }
  }
}

