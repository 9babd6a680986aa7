#include "battle/state/UnitRecord.h"

#include "kernel/files/KernelEndian.h"
#include "kernel/diagnostics/KernelReport.h"
#include "world/units/Side.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// man: ten 32-bit values, five bytes, three of padding
static_assert(10 * 4 + 5 + 3 == UNIT_MAN_RECORD_SIZE);
// team, reference, men, man count, attributes, arrays, tile, destination, template, side,
// index, start state + reinforcement + 2 pad, pending call (FUNCTION, 12 values, count),
// script id, turn and trigger FUNCTIONs, carrier, route, route count, 12 flag bytes, variant,
// spotted + 3 pad
static_assert(4 + 4 + MAX_UNIT_MEN * UNIT_MAN_RECORD_SIZE + 4 + MAX_VALUE_ATTRIBS * 4 +
                  MAX_ARRAY_ATTRIBS * ARRAY_ATTRIB_SIZE * 4 + 16 + 12 + 4 + (4 + MAX_PENDING_ARGS * 4 + 4) + 4 + 8 +
                  4 + MAX_ROUTE_STEPS * 16 + 4 + 12 + 4 + 4 ==
              UNIT_RECORD_SIZE);

class CFieldWriter {
 public:
  explicit CFieldWriter(std::uint8_t* at) : mAt(at) {}
  void I32(const std::int32_t& v) { U32(static_cast<std::uint32_t>(v)); }
  void U32(const std::uint32_t& v) {
    KernelWriteLE32(mAt, v);
    mAt += 4;
  }
  void U8(const std::uint8_t& v) { *mAt++ = v; }
  void I8(const std::int8_t& v) { *mAt++ = static_cast<std::uint8_t>(v); }
  void Pad(std::size_t n) {
    std::memset(mAt, 0, n);
    mAt += n;
  }
  std::uint8_t* At() const { return mAt; }

 private:
  std::uint8_t* mAt;
};

class CFieldReader {
 public:
  explicit CFieldReader(const std::uint8_t* at) : mAt(at) {}
  void I32(std::int32_t& v) {
    std::uint32_t u = 0;
    U32(u);
    v = static_cast<std::int32_t>(u);
  }
  void U32(std::uint32_t& v) {
    v = KernelReadLE32(mAt);
    mAt += 4;
  }
  void U8(std::uint8_t& v) { v = *mAt++; }
  void I8(std::int8_t& v) { v = static_cast<std::int8_t>(*mAt++); }
  void Pad(std::size_t n) { mAt += n; }
  const std::uint8_t* At() const { return mAt; }

 private:
  const std::uint8_t* mAt;
};

// The one field list: Unit is CUnit or const CUnit.
template <class Walk, class Unit>
void WalkUnit(Walk& w, Unit& u) {
  w.I32(u.mTeam);
  w.I32(u.mReference);
  for (auto& man : u.mMen) {
    w.I32(man.x);
    w.I32(man.y);
    w.I32(man.targetX);
    w.I32(man.targetY);
    w.I32(man.heading);
    w.I32(man.targetHeading);
    w.I32(man.turnSpeed);
    w.I32(man.turretHeading);
    w.I32(man.turretTarget);
    w.I32(man.frame);
    w.U8(man.anim);
    w.U8(man.situation);
    w.U8(man.state);
    w.U8(man.countdown[0]);
    w.U8(man.countdown[1]);
    w.Pad(3);
  }
  w.U32(u.mManCount);
  for (auto& value : u.mAttribs) w.I32(value);
  for (auto& array : u.mArrays)
    for (auto& value : array) w.I32(value);
  w.I32(u.mTileX);
  w.I32(u.mTileY);
  w.I32(u.mDestX);
  w.I32(u.mDestY);
  w.U32(u.mSquadTemplate);
  w.I32(u.mSide);
  w.I32(u.mIndex);
  w.I8(u.mStartState);
  w.U8(u.mReinforcement);
  w.Pad(2);
  w.I32(u.mPendingFunction);
  for (auto& value : u.mPendingArgs) w.I32(value);
  w.I32(u.mPendingArgCount);
  w.U32(u.mScriptId);
  w.I32(u.mTurnFunction);
  w.I32(u.mTriggerFunction);
  w.I32(u.mCarrier);
  for (auto& step : u.mRoute) {
    w.I32(step.x);
    w.I32(step.y);
    w.I32(step.cost);
    w.U32(step.cumulative);
  }
  w.U32(u.mRouteCount);
  w.U8(u.mRemovalCountdown);
  w.U8(u.mDead);
  w.U8(u.mForceVisible);
  w.U8(u.mCannotControl);
  w.U8(u.mHasTurret);
  w.U8(u.mRemoved);
  w.U8(u.mHold);
  w.U8(u.mReactMode);
  w.U8(u.mMoveStop);
  w.U8(u.mTextCountdown);
  w.U8(u.mPlaced);
  w.U8(u.mActed);
  w.I32(u.mTextureVariant);
  // Whether the side to move has seen it this turn: a unit first seen stops the mover.
  w.U8(u.mSpotted);
  w.Pad(3);
}

// Positions of men are in 1/64 tile.
constexpr std::int32_t kManUnits = 64;
// A man's animation frame grows by one a tick while no animation ends it.
constexpr std::int32_t kMaxManFrame = 1 << 30;
// Which of a squad's textures the men wear: the campaign keeps one byte of it.
constexpr std::int32_t kMaxTextureVariant = 255;

bool Fault(std::string& why, const char* format, std::int32_t a, std::int32_t b = 0, std::int32_t c = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c);
  why = text;
  return false;
}

// Whether two tiles are the same or neighbours.
bool Near(std::int32_t x, std::int32_t y, std::int32_t tx, std::int32_t ty) {
  return std::abs(x - tx) <= 1 && std::abs(y - ty) <= 1;
}

bool IsHeading(std::int32_t degrees) { return degrees >= 0 && degrees < 360; }

}  // namespace

bool CheckReadUnit(const CUnit& unit, bool carried, std::int32_t width, std::int32_t height, std::string& why) {
  auto onMap = [&](std::int32_t x, std::int32_t y) { return x >= 0 && y >= 0 && x < width && y < height; };
  if (!onMap(unit.mTileX, unit.mTileY)) return Fault(why, "its tile %d, %d is off the map", unit.mTileX, unit.mTileY);
  if (!(unit.mDestX == -1 && unit.mDestY == -1) && !onMap(unit.mDestX, unit.mDestY))
    return Fault(why, "its destination %d, %d is off the map", unit.mDestX, unit.mDestY);
  const bool onFoot = !carried;
  for (std::uint32_t i = 0; i < unit.mManCount && i < MAX_UNIT_MEN; ++i) {
    const TMan& man = unit.mMen[i];
    const std::int32_t m = static_cast<std::int32_t>(i);
    const std::int32_t places[2][2] = {{man.x, man.y}, {man.targetX, man.targetY}};
    for (const auto& [x, y] : places) {
      if (x < 0 || y < 0 || !onMap(x / kManUnits, y / kManUnits))
        return Fault(why, "man %d stands or walks to %d, %d, off the map", m, x, y);
      if (onFoot && man.IsNormal() && !Near(x / kManUnits, y / kManUnits, unit.mTileX, unit.mTileY))
        return Fault(why, "man %d stands or walks to %d, %d, away from his unit's tile", m, x, y);
    }
    if (!IsHeading(man.heading) || !IsHeading(man.targetHeading) || !IsHeading(man.turretHeading) ||
        !IsHeading(man.turretTarget))
      return Fault(why, "man %d turns to %d (turret %d), not a heading", m, man.heading, man.turretHeading);
    if (man.frame < 0 || man.frame > kMaxManFrame) return Fault(why, "man %d is at frame %d", m, man.frame);
  }
  for (std::uint32_t i = 0; i < unit.mRouteCount && i < MAX_ROUTE_STEPS; ++i) {
    const TRouteStep& step = unit.mRoute[i];
    const std::int32_t s = static_cast<std::int32_t>(i);
    if (!onMap(step.x, step.y)) return Fault(why, "route step %d at %d, %d is off the map", s, step.x, step.y);
    // The first step is the tile the unit stands on or the next one; a carried unit's tile
    // may have moved on since.
    const bool joined = i > 0 ? Near(step.x, step.y, unit.mRoute[i - 1].x, unit.mRoute[i - 1].y)
                              : !onFoot || Near(step.x, step.y, unit.mTileX, unit.mTileY);
    if (!joined) return Fault(why, "route step %d at %d, %d is not next to the step before", s, step.x, step.y);
    if (step.cost < 0 || static_cast<std::uint32_t>(step.cost) > ROUTE_CUMULATIVE_MASK)
      return Fault(why, "route step %d costs %d", s, step.cost);
  }
  if (unit.mTextureVariant < 0 || unit.mTextureVariant > kMaxTextureVariant)
    return Fault(why, "its texture variant is %d", unit.mTextureVariant);
  return true;
}

std::uint8_t* SideUnitRecords() {
  thread_local std::vector<std::uint8_t> records(std::size_t{MAX_UNITS_PER_SIDE} * UNIT_RECORD_SIZE);
  return records.data();
}

void WriteUnitRecord(const CUnit& unit, std::uint32_t carrierRef, std::int32_t pendingName, std::uint8_t* record) {
  CUnit copy = unit;
  copy.mCarrier = static_cast<std::int32_t>(carrierRef);
  copy.mPendingFunction = pendingName;
  CFieldWriter w(record);
  WalkUnit(w, static_cast<const CUnit&>(copy));
  KASSERT(w.At() == record + UNIT_RECORD_SIZE);
}

void ReadUnitRecord(CUnit& unit, const std::uint8_t* record) {
  CFieldReader r(record);
  WalkUnit(r, unit);
  KASSERT(r.At() == record + UNIT_RECORD_SIZE);
  unit.mScript = nullptr;
  unit.mChainHead = nullptr;
}
