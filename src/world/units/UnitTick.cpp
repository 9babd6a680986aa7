// The unit's battle tick: the move from tile to tile along its route, and each man's walk,
// animation and turn.
#include "world/units/Unit.h"
#include "world/BattleContext.h"

#include "script/ScriptInstance.h"
#include "world/map/BattleMap.h"
#include "world/content/TerrainTypes.h"
#include "world/combat/Combat.h"
#include "world/units/SideArena.h"
#include "world/units/VizItem.h"
#include "world/units/WorldMath.h"

#include <algorithm>
#include <cstring>

namespace {

// The terrain bit of a man's situation byte.
constexpr std::uint8_t kTerrainBits = 0xF0;

// One tick of turning toward the target heading by at most `limit` thousandths of a degree,
// the short way; true when the heading reached the target.
bool TurnToward(std::int32_t& heading, std::int32_t target, std::int64_t limit) {
  std::int64_t difference = WrapDegrees180(target - heading);
  if ((difference < 0 ? -difference : difference) * 1000 <= limit) {
    heading = target;
    return true;
  }
  std::int64_t step = static_cast<std::int64_t>(target - heading) * 1000;
  if (step > 180000 || step < -180000) step = -step;
  step = std::clamp(step, -limit, limit);
  heading = WrapDegrees360(static_cast<std::int32_t>((static_cast<std::int64_t>(heading) * 1000 + step) / 1000));
  return false;
}


}  // namespace

// The tick ------------------------------------------------------------------------------------

std::uint8_t CUnit::TerrainBitOf(std::uint8_t terrain) {
  static_assert(kNoGround >= MAX_TERRAIN_ROWS);
  const std::uint32_t animSet = terrain < MAX_TERRAIN_ROWS ? gTerrain.rows[terrain].animSet & 3u : 0u;
  return static_cast<std::uint8_t>(16u << animSet);
}

std::uint8_t CUnit::GroundOf(const CBattleMap& map, const TMan& man) const {
  const std::uint64_t tile = TileWord(man), writes = CBattleMap::TileWrites();
  if (mGround.tile != tile || mGround.writes != writes) {
    // Read only: a tile looked up for writing is noted for the sight pass to compare again.
    mGround.terrain = map.GetTile(TileOf(man.x), TileOf(man.y)).terrain;
    mGround.tile = tile;
    mGround.writes = writes;
  }
  return mGround.terrain;
}

void CUnit::Update() {
  mNoEventsThisTick = 0;
  if (IsCarried()) {
    if (mChainHead) FinishCurrentViz();
    return;
  }
  if (mRemovalCountdown) {
    if (++mRemovalCountdown >= 40) {
      mRemovalCountdown = 0;
      Remove(1);
    }
  }
  const CCombat* combat = CombatOrNull();
  const bool idle = combat && combat->mIdle;
  const bool settled = idle && MoveStep();
  if (ManSlots() > 0) {
    const CSquadTemplate& squad = GetSquadTemplate();
    TManTick tick{squad, BattleMapOrNull(), *this, idle, !idle || settled};
    ReadManTickFacts(tick);
    // Gathered apart from the tick, which the men's whole ticks are handed: kept out of memory.
    std::uint8_t events = 0;
    for (std::uint32_t i = 0; i < tick.slots; ++i) UpdateMan(i, tick, events);
    mNoEventsThisTick = NoManEvents(tick, events) ? 1 : 0;
  }
  // The men are counted only for a turn step at the head: every unit comes here every tick.
  if (HeadTurns() && NormalManCount() == 0) {
    FinishCurrentViz();
  }
  if (!mDead && mPendingFunction >= 0 && mScript) {
    std::int32_t count = std::clamp(mPendingArgCount, 0, static_cast<std::int32_t>(MAX_PENDING_ARGS));
    if (mScript->CallFunction(mPendingFunction, mPendingArgs, count) == 0) mPendingFunction = -1;
  }
}

// A normal man walks while the unit moves; a walking man whose hold on the walk ran out, or
// a man whose animation has just ended, goes back to waiting. (Every man comes here every
// tick: inline, in this file alone.)
inline void CUnit::WalkOrWait(std::uint32_t index, const TManTick& tick, bool animEnded) {
  TMan& man = mMen[index];
  if (!man.IsNormal()) return;
  if (tick.idle && (man.x != man.targetX || man.y != man.targetY || HasRoute())) {
    SetManAnim(index, PickStandAnim(kWalk, index), false);
    man.countdown[0] = 2;
    return;
  }
  const TAnimRecord* anim = tick.Anim(man);
  if (animEnded || (anim && (anim->flags & ANIM_FLAG_MOVE) && man.countdown[0] == 0)) {
    SetManAnim(index, PickStandAnim(kWait, index), false);
  }
}

// Most men of most units, most ticks, stand as they should: alive and well, their ground's
// animation still fits them, no walk to start or to end, their animation going on, no turn step
// at the head of their unit's chain and nothing to turn. Their tick moves their frame on and
// settles their turn speed, which this does alone; any other man takes the whole tick. (Every
// man comes here every tick: inline, in this file alone.)
inline bool CUnit::StandingTick(TMan& man, const TManTick& tick, std::uint8_t& events) {
  if (!man.IsNormal()) return false;
  if (tick.TerrainBit(man) != (man.situation & kTerrainBits)) return false;
  if (!tick.quiet) {
    if (tick.headTurn) return false;
    if (!tick.noWalk && (man.x != man.targetX || man.y != man.targetY || HasRoute())) return false;
  }
  if (man.anim >= tick.animCount) return false;
  const TAnimRecord& anim = tick.anims[man.anim];
  if ((anim.flags & ANIM_FLAG_MOVE) && man.countdown[0] == 0) return false;
  const std::int32_t frame = man.frame + 1;
  if (frame >= anim.frameCount) return false;
  if (man.heading != man.targetHeading || man.turretHeading != man.turretTarget) return false;
  man.frame = frame;
  man.turnSpeed = 100;
  if (tick.route) man.turretTarget = man.targetHeading;
  events |= anim.triggerCount;
  return true;
}

bool CUnit::NoManEvents(const TManTick& tick, std::uint8_t events) const {
  // A man's whole tick may have given any man another animation (a step of the chain starts
  // one for several), and the table is only read as it stands after the men's ticks.
  if (!tick.wholeTick) return tick.anims && events == 0;
  const CSquadTemplate& squad = GetSquadTemplate();
  if (!squad.mAnims) return false;
  for (std::uint32_t i = 0; i < ManSlots(); ++i) {
    const TMan& man = mMen[i];
    if (man.anim < squad.mAnimCount && squad.mAnims[man.anim].triggerCount != 0) return false;
  }
  return true;
}

inline void CUnit::UpdateMan(std::uint32_t index, TManTick& tick, std::uint8_t& events) {
  TMan& man = mMen[index];
  // Most men hold no walk: both countdowns are asked at once whether there is anything to count.
  std::uint16_t held;
  std::memcpy(&held, man.countdown, sizeof held);
  if (held != 0) {
    for (std::uint8_t& countdown : man.countdown) {
      if (countdown) --countdown;
    }
  }
  if (StandingTick(man, tick, events)) return;
  tick.wholeTick = true;
  UpdateManFully(index, tick);
  // His tick may have finished the head step and started the next, which can give the unit
  // a route and its men new places.
  tick.noWalk = !tick.idle;
  ReadManTickFacts(tick);
}

void CUnit::ReadManTickFacts(TManTick& tick) const {
  tick.headTurn = HeadTurns();
  tick.quiet = tick.noWalk && !tick.headTurn;
  tick.route = HasRoute();
  tick.slots = ManSlots();
  tick.anims = tick.squad.mAnims.get();
  tick.animCount = tick.anims ? tick.squad.mAnimCount : 0u;
}

bool CUnit::HeadTurns() const {
  return mChainHead && (mChainHead->Type == VIZ_TURN_TO_FIRE || mChainHead->Type == VIZ_TURN_TO_FACE);
}

void CUnit::UpdateManFully(std::uint32_t index, const TManTick& tick) {
  TMan& man = mMen[index];
  const bool animates = !man.IsDead();
  if (animates) {
    std::uint8_t terrainBit = tick.TerrainBit(man);
    if (terrainBit != (man.situation & kTerrainBits)) {
      const TAnimRecord* anim = tick.Anim(man);
      if (anim && !(anim->situation & terrainBit) && (anim->family & terrainBit)) {
        SetManAnim(index, PickManAnim(nullptr, index), false);
      }
    }
    ++man.frame;
    WalkOrWait(index, tick, false);
  }

  if (man.IsDead()) LeaveHeadStep(index);

  if (animates) {
    const TAnimRecord* anim = tick.Anim(man);
    if (anim && man.frame >= anim->frameCount) {
      man.frame = mHold && anim->frameCount > 0 ? anim->frameCount - 1 : 0;
      if (man.Life() == MAN_DYING && (anim->flags & ANIM_FLAG_DIE)) man.SetLife(MAN_DEAD);
      LeaveHeadStep(index);
      if (!mHold && !man.IsDead()) {
        const TVizItem* step = mChainHead;
        if (step && step->Type == VIZ_UNIT_ANIM && (step->Mask & (1 << index))) {
          SetManAnim(index, PickManAnim(step->animName, index), true);
        } else {
          WalkOrWait(index, tick, true);
        }
      }
    }
  }

  // Most men of most units stand facing where they should, with no turn step at the head of
  // their unit's chain: nothing to turn.
  if (HeadTurns() && man.IsNormal()) {
    TurnTowardHeadStep(index);
  }
  if (man.heading == man.targetHeading && man.turretHeading == man.turretTarget) {
    man.turnSpeed = 100;
    if (HasRoute()) man.turretTarget = man.targetHeading;
  } else {
    TurnMan(man);
  }
}

// Man `index` turns toward the turn step at the head of the chain.
void CUnit::TurnTowardHeadStep(std::uint32_t index) {
  const TVizItem* step = mChainHead;
  TMan& man = mMen[index];
  const bool toFire = step->Type == VIZ_TURN_TO_FIRE;
  std::int32_t wanted = VectorToHeading(step->x * 64 + 32 - man.x, step->y * 64 + 32 - man.y);
  if (toFire) wanted = WrapDegrees360(wanted + GetSquadDef(esaFireDirectionOffset));
  if (mHasTurret) {
    man.turretTarget = wanted;
    if (!toFire) man.targetHeading = wanted;
  } else {
    man.targetHeading = wanted;
  }
  std::int32_t& turning = toFire && mHasTurret ? man.turretHeading : man.heading;
  std::int32_t off = WrapDegrees180(turning - wanted);
  if (off >= -3 && off <= 3) {
    turning = wanted;
    FinishCurrentViz();
  }
}

void CUnit::TurnMan(TMan& man) {
  if (man.heading != man.targetHeading) {
    std::int64_t limit = static_cast<std::int64_t>(man.turnSpeed) * 2;
    man.turnSpeed = static_cast<std::int32_t>(std::min<std::int64_t>(limit, static_cast<std::int64_t>(GetSquadDef(esaTurnRate)) * 30));
    if (TurnToward(man.heading, man.targetHeading, limit)) man.turnSpeed = 100;
  } else {
    man.turnSpeed = 100;
  }
  if (man.turretHeading == man.turretTarget) {
    if (HasRoute()) man.turretTarget = man.targetHeading;
  } else {
    TurnToward(man.turretHeading, man.turretTarget, 8000);
  }
}

// Moving --------------------------------------------------------------------------------------

bool CUnit::RouteBlocked() const {
  if (!mRouteCount) return false;
  const TRouteStep& next = mRoute[0];
  const CBattleMap* map = BattleMapOrNull();
  const CUnit* occupant = map ? map->GetTile(next.x, next.y).unit : nullptr;
  return (occupant && occupant != this) || next.cost > GetBaseSquadDef(esaAP);
}

// Every unit comes here every idle tick, and most of them stand with nothing to do: inline, in
// this file alone, and the rest of the step in a function of its own.
inline bool CUnit::MoveStep() {
  // Most units, most ticks, have no route and their men stand on their places: the walk
  // would leave every man where he is (places are never negative, so its rounding changes
  // nothing), and without a route nothing follows it.
  if (!mMoveStop && !mRouteCount) {
    // Every man is looked at, and each test taken as a value: a branch a test, different for
    // each unit, is one the branch predictor keeps losing.
    constexpr std::uint64_t kSigns = 0x8000000080000000ull;
    bool inPlace = true;
    const std::uint32_t slots = ManSlots();
    for (std::uint32_t i = 0; i < slots; ++i) {
      const TMan& man = mMen[i];
      const std::uint64_t at = man.PlaceWord(), target = man.TargetWord();
      inPlace &= (man.Life() != MAN_NORMAL) | ((at == target) & ((at & kSigns) == 0));
    }
    if (inPlace) return true;
  }
  StopOrWalk();
  return false;
}

void CUnit::StopOrWalk() {
  if (mMoveStop) {
    std::uint8_t stop = mMoveStop;
    mMoveStop = MOVE_STOP_NONE;
    CancelRoute(stop == MOVE_STOP_REFUND);
    if (stop == MOVE_STOP_TAKE_AP) SetSquadDef(esaAP, 0);
    return;
  }
  const std::int64_t baseSpeed = static_cast<std::int64_t>(GetSquadDef(esaSpeed)) * (CombatOrNull() && CombatOrNull()->mFastMove ? 4 : 1);
  const bool reverse = mRouteCount && (mRoute[0].cumulative & ROUTE_REVERSE_BIT);
  bool arrived = false;
  for (std::uint32_t i = 0; i < ManSlots(); ++i) {
    TMan& man = mMen[i];
    if (!man.IsNormal()) continue;
    std::int64_t speed = baseSpeed;
    std::int32_t dx = man.targetX - man.x;
    std::int32_t dy = man.targetY - man.y;
    std::uint32_t udx = static_cast<std::uint32_t>(dx), udy = static_cast<std::uint32_t>(dy);
    // Most men of most units stand on their places: no root to take.
    std::int64_t length = dx == 0 && dy == 0 ? 0 : IntSqrt(udx * udx + udy * udy);
    std::int64_t ux = 0, uy = 0;
    if (length > 0) {
      ux = 64 * static_cast<std::int64_t>(dx) / length;
      uy = 64 * static_cast<std::int64_t>(dy) / length;
      if (length > 64) speed = (speed * length) >> 6;
      man.heading = man.targetHeading = reverse ? VectorToHeading(static_cast<std::int32_t>(-ux), static_cast<std::int32_t>(-uy))
                                                : VectorToHeading(static_cast<std::int32_t>(ux), static_cast<std::int32_t>(uy));
    }
    if (length * 10000 > speed * 64) {
      man.x = static_cast<std::int32_t>((static_cast<std::int64_t>(man.x) * 10000 + ux * speed + 4999) / 10000);
      man.y = static_cast<std::int32_t>((static_cast<std::int64_t>(man.y) * 10000 + uy * speed + 4999) / 10000);
    } else {
      man.x = man.targetX;
      man.y = man.targetY;
      arrived = true;
    }
  }

  if (RouteBlocked()) CancelRoute(true);
  if (mRouteCount && arrived) StepOntoNextTile();
}

void CUnit::StepOntoNextTile() {
  CBattleMap* map = BattleMapOrNull();
  if (map) map->ClearUnitFromTile(this);
  mTileX = mRoute[0].x;
  mTileY = mRoute[0].y;
  if (map) map->PlaceUnit(this);
  PopRouteStep();
  if (RouteBlocked()) CancelRoute(true);

  std::int32_t result = 0;
  if (mRouteCount) {
    result = CallScript(mScript, "MOVE_FROM_TILE_CALLBACK", {{"ME", GetId()}});
    if (result == -1) {
      mMoveStop = MOVE_STOP_HALT;
    } else if (result == -2) {
      mMoveStop = MOVE_STOP_TAKE_AP;
    } else if (result != 0) {
      mMoveStop = MOVE_STOP_REFUND;
    }
  }
  // A step the unit goes on from lets the other side react to it; not while the end of
  // turn hurries the last moves along.
  CCombat* combat = CombatOrNull();
  if (result == 0 && combat && !combat->mFastMove && mReactMode != REACT_MODE_NONE) {
    combat->mActingUnit = this;
    combat->mReactionMode = mReactMode;
  }
  if (mRouteCount) SetMenTargetsOn(mRoute[0].x, mRoute[0].y, false);
}

