// Unit built-ins: what a unit is (side, type, cost, men, life, sight), where it stands and
// faces and how it faces another unit or a tile, its status, facing, check FUNCTION, tracer
// fire and weather, deployment moves, death, removal and revival, the FUNCTIONs of its own
// script, and units carried by others.
//
// A unit id that names no unit makes a unit built-in do nothing and give its default (0, or
// -1 where an id is asked for), without a warning unless the built-in names one.
#include "builtins/BattleScriptHandler.h"

#include "battle/BattleDisplay.h"
#include "battle/queries/BattleMath.h"
#include "battle/seams/BattlePresenter.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "world/BattleContext.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"
#include "world/units/Unit.h"
#include "world/units/WorldMath.h"

#include <algorithm>
#include <cstring>

namespace {

// Tested against mReinforcement in IsUnitFixed; the other bits of that byte are ignored there.
constexpr uint8_t kFixedBit = 1;   // bit 0 of the placement flags a unit keeps
// On the scale where 64 is straight ahead, 45 is the smallest dot that counts as front, and
// kAngleTable gives 45 degrees for it. The rear begins at -44, which the table gives as 133
// degrees.
constexpr int32_t kFrontDot = 44;  // a dot product above this faces me; at or below -44 turns away

// The angle in whole degrees whose cosine is (i - 64) / 64, for a dot product of two
// directions of length 64; entries 18 and 19 are the game's own (136, 135). Written out so
// that no machine works them out differently (entries 32 and 96 are exactly 120 and 60).
constexpr int32_t kAngleTable[129] = {
    180, 169, 165, 162, 159, 157, 154, 152, 151, 149, 147, 145, 144, 142, 141, 139,
    138, 137, 136, 135, 133, 132, 131, 129, 128, 127, 126, 125, 124, 123, 122, 121,
    120, 118, 117, 116, 115, 114, 113, 112, 112, 111, 110, 109, 108, 107, 106, 105,
    104, 103, 102, 101, 100, 99,  98,  98,  97,  96,  95,  94,  93,  92,  91,  90,
    90,  89,  88,  87,  86,  85,  84,  83,  82,  81,  81,  80,  79,  78,  77,  76,
    75,  74,  73,  72,  71,  70,  69,  68,  67,  67,  66,  65,  64,  63,  62,  61,
    60,  58,  57,  56,  55,  54,  53,  52,  51,  50,  48,  47,  46,  45,  44,  42,
    41,  40,  38,  37,  35,  34,  32,  30,  28,  27,  25,  22,  20,  17,  14,  10,
    0,
};

// Gives null for an id that names no unit, so callers test the result before using it.
CUnit* Unit(int32_t id) { return CBattleScriptHandler::Unit(id); }

// The unit, or null after the warning `format` with the id.
CUnit* NamedUnit(TBuiltinCall& call, int32_t id, const char* format) {
  // The format is handed to Warning with the id as its one value, so it must hold exactly one %d.
  CUnit* unit = Unit(id);
  if (!unit) call.handler.Warning(format, id);
  return unit;
}

const CSquadTemplate* Template(int32_t index) {
  // A non-null result also proves that gSideArena is set and the index is in range.
  // GetUnitTypeString and GetUnitSquadTypeString rely on this when they use gSideArena without
  // testing it again.
  if (!gSideArena || index < 0 || static_cast<uint32_t>(index) >= gSideArena->mNumSquadTemplates) return nullptr;
  return &gSideArena->GetSquadTemplate(static_cast<uint32_t>(index));
}

// The template of a type index, or null after "Invalid typeIndex: %d".
const CSquadTemplate* TypeTemplate(TBuiltinCall& call, int32_t index) {
  const CSquadTemplate* squad = Template(index);
  if (!squad) call.handler.Warning("Invalid typeIndex: %d", index);
  return squad;
}

// Directions -------------------------------------------------------------------------------

struct TDir {
  // Both parts are whole numbers on a scale of 64 to a full length. Equality is by value, which
  // Dot needs to spot identical directions before any rounding comes in.
  int32_t x;
  int32_t y;
  bool operator==(const TDir&) const = default;
};

// A tile difference as a direction of length 64 (zero for no difference). The squares are
// summed in 32 bits unsigned: map differences keep them far from wrapping.
TDir TileDirection(int32_t dx, int32_t dy) {
  // The scaling by 64 comes before the root, so the length keeps some of its fraction. For a
  // difference of (3, 4), x is 192, y is 256 and the length 320, which gives (38, 51). For (1, 1)
  // the length is 90 and the result (45, 45). Negative differences wrap, but their squares still
  // come out right and the casts back to signed restore the sign.
  uint32_t x = static_cast<uint32_t>(dx) * 64u, y = static_cast<uint32_t>(dy) * 64u;
  int32_t length = static_cast<int32_t>(IntSqrt(x * x + y * y));
  if (length == 0) return {0, 0};
  return {static_cast<int32_t>(x) * 64 / length, static_cast<int32_t>(y) * 64 / length};
}

// Puts a heading on the same scale as TileDirection, so that Dot can compare the two.
TDir HeadingDirection(int32_t heading) {
  KernelHeadingVector v = HeadingToVector(heading);
  return {v.x, v.y};
}

// Equal directions are exactly 64 and opposite ones -64, whatever the table's rounding.
int32_t Dot(const TDir& a, const TDir& b) {
  // Without this shortcut (45, 45) against itself would give 4050 >> 6 = 63, which the table turns
  // into 10 degrees instead of 0.
  if (a == b) return 64;
  if (a.x == -b.x && a.y == -b.y) return -64;
  // Two lengths of 64 multiply to 4096, and the shift by 6 brings that back to 64. A negative sum
  // is rounded down, not toward zero.
  return (a.x * b.x + a.y * b.y) >> 6;
}

// The clamp keeps the index within the 129 entries even if rounding carries a dot past 64. A dot
// of 32 reads entry 96, which is 60 degrees; a dot of 0 reads entry 64, which is 90.
int32_t Angle(int32_t dot) { return kAngleTable[std::clamp(dot, -64, 64) + 64]; }

// 0 is front, 1 is side and 2 is rear. With both on the same tile the direction is (0, 0), so the
// dot against a non-zero facing is 0 and the answer is side.
int32_t FaceOf(int32_t dot) { return dot > kFrontDot ? 0 : (dot > -kFrontDot ? 1 : 2); }

// The first man stands for the whole unit, with his turret's heading or his body's.
int32_t EnemyHeading(const CUnit& enemy, bool turret) { return turret ? enemy.mMen[0].turretHeading : enemy.mMen[0].heading; }

// The dot product of the direction from the enemy to me (or to a tile) with the way it faces;
// false when a unit is missing or the tile is off the map.
template <bool Turret, bool FromTile>
bool FacingDot(TBuiltinCall& call, int32_t& dot) {
  // The order of script values differs between the two forms: me then enemy for a unit, but x, y
  // then enemy for a tile. When the result is false, dot has not been set and must not be read.
  const CUnit* enemy = Unit(call[FromTile ? 2 : 1]);
  if (!enemy) return false;
  int32_t x, y;
  if (FromTile) {
    x = call[0];
    y = call[1];
    if (!CBattleScriptHandler::IsTileInMap(x, y)) return false;
  } else {
    const CUnit* me = Unit(call[0]);
    if (!me) return false;
    x = me->mTileX;
    y = me->mTileY;
  }
  // The direction runs from the enemy outward, so a positive dot means that the enemy looks toward
  // the point and a negative one that it looks away.
  dot = Dot(TileDirection(x - enemy->mTileX, y - enemy->mTileY), HeadingDirection(EnemyHeading(*enemy, Turret)));
  return true;
}

// A missing unit gives 0, the same value as front, so a script that needs to know the difference
// must check its ids first.
template <bool Turret>
int32_t GetFacingFrom(TBuiltinCall& call) {
  int32_t dot;
  return FacingDot<Turret, false>(call, dot) ? FaceOf(dot) : 0;
}

// As with the facing, 0 means either dead ahead or that there was nothing to measure: a unit is
// missing or the tile is off the map.
template <bool Turret, bool FromTile>
int32_t GetAngleFrom(TBuiltinCall& call) {
  int32_t dot;
  return FacingDot<Turret, FromTile>(call, dot) ? Angle(dot) : 0;
}

// What a unit is -------------------------------------------------------------------------

int32_t GetUnitSide(TBuiltinCall& call) {
  // The default is -1 because 0 is a valid side.
  const CUnit* unit = Unit(call[0]);
  return unit ? unit->mSide : -1;
}

int32_t IsUnitType(TBuiltinCall& call) {
  const char* name = call.Text(1);
  // The type name is looked up before the unit, so a misspelt type is reported even when the unit
  // does not exist.
  int32_t type = gSideArena ? gSideArena->FindSquadTemplate(name) : -1;
  if (type < 0) {
    call.handler.Warning("Unknown type %s", name);
    return 0;
  }
  const CUnit* unit = Unit(call[0]);
  return unit && static_cast<int32_t>(unit->mSquadTemplate) == type ? 1 : 0;
}

int32_t IsUnitSquadType(TBuiltinCall& call) {
  const char* name = call.Text(1);
  int32_t squadType = gSideArena ? gSideArena->FindSquadType(name) : -1;
  if (squadType < 0) {
    call.handler.Warning("Unknown squad type %s", name);
    return 0;
  }
  // The squad type belongs to the unit's template, not to the unit itself, so units with the same
  // template give the same answer.
  const CUnit* unit = Unit(call[0]);
  return unit && unit->GetSquadTemplate().mSquadType == squadType ? 1 : 0;
}

int32_t IsUnitMoving(TBuiltinCall& call) {
  const CUnit* unit = Unit(call[0]);
  return unit && unit->HasRoute() ? 1 : 0;
}

int32_t IsUnitFixed(TBuiltinCall& call) {
  const CUnit* unit = NamedUnit(call, call[0], "Could not find unit: %d");
  return unit && (unit->mReinforcement & kFixedBit) ? 1 : 0;
}

int32_t GetUnitCost(TBuiltinCall& call) {
  const CUnit* unit = NamedUnit(call, call[0], "Could not find unit: %d");
  return unit ? unit->GetSquadTemplate().mCost : 0;
}

int32_t GetUnitAssetFilename(TBuiltinCall& call) {
  // The second value picks the work string that receives the name and may be left out. An index
  // out of range is reported and string 0 is written instead. When the unit is missing no work
  // string changes.
  int32_t string = call.Has(1) ? call[1] : 0;
  if (string < 0 || string >= BUILTIN_WORK_STRINGS) {
    call.handler.Warning("Invalid index: %d", string);
    string = 0;
  }
  if (const CUnit* unit = NamedUnit(call, call[0], "Could not find unit: %d"))
    call.handler.SetWorkString(string, unit->GetSquadTemplate().mAssetName);
  return 0;
}

int32_t GetUnitTypeIndex(TBuiltinCall& call) {
  const CUnit* unit = Unit(call[0]);
  // This index is what GetUnitTypeString, GetUnitSquadTypeString and GetUnitTypeCost take. A
  // missing unit gives 0, which is also the index of the first template.
  return unit ? static_cast<int32_t>(unit->mSquadTemplate) : 0;
}

int32_t GetUnitTypeString(TBuiltinCall& call) {
  if (TypeTemplate(call, call[0])) call.handler.SetWorkString(0, gSideArena->GetSquadTemplateName(static_cast<uint32_t>(call[0])));
  return 0;
}

int32_t GetUnitSquadTypeString(TBuiltinCall& call) {
  const CSquadTemplate* squad = TypeTemplate(call, call[0]);
  if (!squad) return 0;
  // A template without a squad type names none.
  call.handler.SetWorkString(0, squad->mSquadType < gSideArena->mNumSquadTypes ? gSideArena->GetSquadTypeName(squad->mSquadType) : "");
  return 0;
}

int32_t GetUnitTypeCost(TBuiltinCall& call) {
  const CSquadTemplate* squad = TypeTemplate(call, call[0]);
  return squad ? squad->mCost : 0;
}

// Valid type indexes run from 0 to one less than this count, so scripts can loop over them.
// Without an arena there are none.
int32_t GetNumUnitTypes(TBuiltinCall&) { return gSideArena ? static_cast<int32_t>(gSideArena->mNumSquadTemplates) : 0; }

// Where it stands ----------------------------------------------------------------------------

template <bool Y>
int32_t GetUnitTile(TBuiltinCall& call) {
  const CUnit* unit = Unit(call[0]);
  return unit ? (Y ? unit->mTileY : unit->mTileX) : 0;
}

// A man's position in 1/64 tile as 1/100 tile: times 100 (wrapping in 32 bits), then an
// arithmetic shift, which rounds a position left of or above the map's origin down.
template <bool Y>
int32_t GetManPosition(TBuiltinCall& call) {
  const CUnit* unit = Unit(call[0]);
  if (!unit) return 0;
  // The index is tested for a negative value before the unsigned comparison with mManCount. Fallen
  // men keep their place in the array, so a dead man's position can still be asked for.
  int32_t man = call[1];
  if (man < 0 || static_cast<uint32_t>(man) >= unit->mManCount) {
    call.handler.Warning("Invalid man index specified: unit:%d man:%d", call[0], man);
    return 0;
  }
  int32_t position = Y ? unit->mMen[man].y : unit->mMen[man].x;
  // A man at 96, one and a half tiles, gives 9600 >> 6 = 150. A man at -1 gives -100 >> 6 = -2.
  return static_cast<int32_t>(static_cast<uint32_t>(position) * 100u) >> 6;
}

int32_t GetUnitMen(TBuiltinCall& call) {
  const CUnit* unit = Unit(call[0]);
  // Counts fallen men too; GetUnitManDead tells which of them still stand.
  return unit ? static_cast<int32_t>(unit->mManCount) : 0;
}

int32_t GetUnitManDead(TBuiltinCall& call) {
  const CUnit* unit = Unit(call[0]);
  int32_t man = call[1];
  // Unlike GetManPosition, a bad man index gives no warning here, so 0 means either a man who is
  // up or no such man.
  if (!unit || man < 0 || static_cast<uint32_t>(man) >= unit->mManCount) return 0;
  // A man falling is as dead as one who has fallen.
  return unit->mMen[man].IsNormal() ? 0 : 1;
}

int32_t GetUnitDead(TBuiltinCall& call) {
  const CUnit* unit = Unit(call[0]);
  return unit && unit->mDead ? 1 : 0;
}

int32_t GetUnitActive(TBuiltinCall& call) {
  const CUnit* unit = Unit(call[0]);
  // Active means in play on the map itself: a unit that is alive but carried by another, or that
  // has been removed, does not count.
  return unit && !unit->mDead && !unit->IsCarried() && !unit->mRemoved ? 1 : 0;
}

bool UnitSees(const CUnit& unit, int32_t x, int32_t y) {
  CBattleMap* map = CBattleScriptHandler::Map();
  // The target tile is tested here for both sight built-ins, because script values for it can be
  // anything. Only then is the line traced, from the unit's own tile and with the view flags of
  // its squad definition.
  if (!map || !map->IsOnMap(x, y)) return false;
  uint32_t viewFlags = static_cast<uint32_t>(unit.GetSquadDef(esaViewFlags));
  return map->HasLineOfSight(unit.mTileX, unit.mTileY, x, y, viewFlags, 1);
}

int32_t GetUnitLOS(TBuiltinCall& call) {
  const CUnit* unit = Unit(call[0]);
  return unit && UnitSees(*unit, call[1], call[2]) ? 1 : 0;
}

int32_t GetUnitLOSToUnit(TBuiltinCall& call) {
  const CUnit* unit = Unit(call[0]);
  const CUnit* target = Unit(call[1]);
  return unit && target && UnitSees(*unit, target->mTileX, target->mTileY) ? 1 : 0;
}

int32_t GetUnitOnTile(TBuiltinCall& call) {
  const CBattleMap* map = CBattleScriptHandler::Map();
  // A tile off the map gives -1 without a warning, the same as an empty tile; GetWreckOnTile
  // reports it.
  if (!map || !map->IsOnMap(call[0], call[1])) return -1;
  const CUnit* unit = map->GetTile(call[0], call[1]).unit;
  return unit ? unit->GetId() : -1;
}

int32_t GetWreckOnTile(TBuiltinCall& call) {
  const CBattleMap* map = CBattleScriptHandler::Map();
  if (!map || !map->IsOnMap(call[0], call[1])) {
    call.handler.Warning("Tile out of range: %d, %d", call[0], call[1]);
    return -1;
  }
  // A tile keeps its wreck apart from its unit, so one tile can answer both here and in
  // GetUnitOnTile.
  const CUnit* wreck = map->GetTile(call[0], call[1]).wreck;
  return wreck ? wreck->GetId() : -1;
}

// Facing and state -------------------------------------------------------------------------

int32_t SetUnitTurnToFace(TBuiltinCall& call) {
  CUnit* unit = Unit(call[0]);
  if (!unit) return 0;
  // The tile is not checked against the map, so the multiplication is done unsigned, where a large
  // product wraps instead of overflowing. Only the direction matters to the heading, not the
  // distance.
  uint32_t dx = static_cast<uint32_t>(call[1] - unit->mTileX) * 64u;
  uint32_t dy = static_cast<uint32_t>(call[2] - unit->mTileY) * 64u;
  unit->SetMenFacing(VectorToHeading(static_cast<int32_t>(dx), static_cast<int32_t>(dy)));
  return 0;
}

int32_t SetUnitForReaction(TBuiltinCall& call) {
  CUnit* unit = Unit(call[0]);
  CCombat* combat = CombatOrNull();
  if (!unit || !combat) return 0;
  // Nothing is worked out here: the unit, the mode and the request flag are left in the combat
  // state together. A later call replaces the unit set by an earlier one.
  combat->mActingUnit = unit;
  combat->mReactionMode = REACT_MODE_NORMAL;
  combat->mLosRequest = 1;
  return 0;
}

int32_t GetUnitTurret(TBuiltinCall& call) {
  const CUnit* unit = Unit(call[0]);
  return unit && unit->mHasTurret ? 1 : 0;
}

int32_t GetUnitStatus(TBuiltinCall& call) {
  const CUnit* unit = Unit(call[0]);
  return unit ? unit->mStartState : 0;
}

int32_t SetUnitStatus(TBuiltinCall& call) {
  CUnit* unit = Unit(call[0]);
  if (!unit) return 0;
  int32_t status = call[1];
  if (status < -1 || status > 2) {
    call.handler.Warning("Value %d out of range.  Truncated to [-1, 2]", status);
    // The value is brought to the nearer end of the range, so 7 is stored as 2 and -5 as -1. This
    // also makes it fit the signed byte it is kept in.
    status = status < -1 ? -1 : 2;
  }
  unit->mStartState = static_cast<int8_t>(status);
  return 0;
}

// Turns every living man: at once (and his turret), or only the way he will turn.
template <bool AtOnce>
int32_t SetUnitFacing(TBuiltinCall& call) {
  CUnit* unit = NamedUnit(call, call[0], "Unknown unit: %d");
  if (!unit) return 0;
  // An angle outside 0 to 359 becomes 0 and is not wrapped round: 370 gives 0, not 10, and -90
  // gives 0, not 270.
  int32_t angle = call[1] < 0 || call[1] >= 360 ? 0 : call[1];
  for (uint32_t i = 0; i < unit->mManCount && i < MAX_UNIT_MEN; ++i) {
    TMan& man = unit->mMen[i];
    if (man.IsDead()) continue;
    // The targets are set in both forms. If only the present headings changed, a man turned at
    // once would still hold his old target.
    man.targetHeading = man.turretTarget = angle;
    if (AtOnce) man.heading = man.turretHeading = angle;
  }
  return 0;
}

int32_t GetUnitFacing(TBuiltinCall& call) {
  const CUnit* unit = NamedUnit(call, call[0], "Unknown unit: %d");
  // Reads the first man only. SetUnitFacing passes over dead men, so when he is dead this keeps
  // giving the heading he had before.
  return unit ? unit->mMen[0].heading : 0;
}

int32_t SetUnitCheckFunction(TBuiltinCall& call) {
  CUnit* unit = Unit(call[0]);
  if (!unit || !unit->mScript) return 0;
  const char* name = call.Text(1);
  int32_t params = 0;
  int32_t function = unit->mScript->FindFunction(name, params);
  // The index must be one of the script's own functions before it is stored, because the unit
  // keeps it for later use.
  if (function < 0 || function >= unit->mScript->GetScript()->GetFunctionCount()) {
    call.handler.Warning("Unknown function %s", name);
    return 0;
  }
  // The first two values are the unit and the function's name, so a call with four values passes
  // two on. The count must match the function's parameters exactly.
  int32_t values = call.count - 2;
  if (values != params) {
    call.handler.Warning("Mismatched param counts %s, %d must be [%d, %d]", name, values, params, params);
    return 0;
  }
  // A pending function of 0 or more means that one is already set. The warning does not stop the
  // call: the new function replaces the old one.
  if (unit->mPendingFunction >= 0)
    call.handler.Warning("Adding a check function to a unit which already has one: %d, %s", call[0], name);
  unit->mPendingFunction = function;
  unit->mPendingArgCount = values;
  // Slots past the given values are set to 0, so nothing remains from an earlier check function.
  for (uint32_t i = 0; i < MAX_PENDING_ARGS; ++i) unit->mPendingArgs[i] = static_cast<int32_t>(i) < values ? call[2 + i] : 0;
  return 0;
}

int32_t SetUnitTracer(TBuiltinCall& call) {
  int32_t x = call[2], y = call[3], point = call[4], time = call[5], type = call[6];
  const CBattleMap* map = CBattleScriptHandler::Map();
  // Limits are in hundredths of a tile: a map 64 tiles wide accepts x from 0 to 6399. Without a
  // map both limits are 0, so the test below refuses every point.
  int64_t width = map ? int64_t{map->GetWidth()} * 100 : 0, height = map ? int64_t{map->GetHeight()} * 100 : 0;
  if (x < 0 || y < 0 || x >= width || y >= height) {
    call.handler.Warning("Off map coordinates (in 100s): %d, %d", x, y);
    return 0;
  }
  CUnit* unit = Unit(call[0]);
  int32_t man = call[1];
  if (!unit || man < 0 || static_cast<uint32_t>(man) >= unit->mManCount) return 0;
  TMan& m = unit->mMen[man];
  // Both coordinates share one 32-bit value, x in the low half and y in the high half. For x 150
  // and y 200 that is 200 * 65536 + 150 = 13107350. The packing relies on coordinates staying
  // below 65536.
  m.tracerEnd = static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16;
  m.tracerTicks = static_cast<uint8_t>(time);
  // The low four bits hold the point and the high four the type: point 3 with type 2 is stored as
  // 35.
  m.tracerPointType = static_cast<uint8_t>((point & 15) | (type & 15) << 4);
  if (CBattleDisplay* battle = CBattleScriptHandler::Battle()) {
    // The restart comes after the man's tracer fields are filled, so they already hold the new
    // shot.
    battle->Presenter().RestartManTracer(unit->GetId(), static_cast<uint32_t>(man));
  }
  // These warnings come after the tracer has been set with the low four bits alone: a point of 17
  // is reported, but stored as 1.
  if (point >= 16) call.handler.Warning("Invalid point value, needs [0,15]: %d", point);
  if (type >= 16) call.handler.Warning("Invalid type value, needs [0,15]: %d", type);
  return 0;
}

int32_t SetWeather(TBuiltinCall& call) {
  if (CBattleDisplay* battle = CBattleScriptHandler::Battle()) battle->SetWeather(call[0]);
  return 0;
}

int32_t GetWeather(TBuiltinCall&) {
  const CBattleDisplay* battle = CBattleScriptHandler::Battle();
  return battle ? battle->State().mWeather : 0;
}

int32_t GetTimeOfDay(TBuiltinCall&) {
  const CBattleDisplay* battle = CBattleScriptHandler::Battle();
  const CBattleMap* map = CBattleScriptHandler::Map();
  if (!battle || !map) return 0;
  // A negative half-turn counts as 0; cast directly to unsigned it would become a huge number of
  // turns.
  uint64_t turns = static_cast<uint64_t>(std::max(battle->State().mHalfTurn, 0));
  // The result is in minutes since midnight, 0 to 1439. A start of 1380 (23:00) with 30 minutes a
  // turn and mHalfTurn at 4 gives 1500 % 1440 = 60, which is 01:00.
  return static_cast<int32_t>((uint64_t{map->mStartTime} + uint64_t{map->mMinPerTurn} * turns) % 1440u);
}

int32_t GetMinutesPerTurn(TBuiltinCall&) {
  const CBattleMap* map = CBattleScriptHandler::Map();
  return map ? map->mMinPerTurn : 0;
}

// Moves, death, removal and revival ---------------------------------------------------------

int32_t UnitDeploy(TBuiltinCall& call) {
  int32_t x = call[1], y = call[2];
  CBattleMap* map = CBattleScriptHandler::Map();
  if (!map || !map->IsOnMap(x, y)) {
    call.handler.Warning("Tile outside map: %d, %d (unit %d)", x, y, call[0]);
    return 0;
  }
  CUnit* unit = Unit(call[0]);
  // Only a unit that stands on the map can be moved. One that is carried, removed or dead is left
  // alone without a warning.
  if (!unit || unit->IsCarried() || unit->mRemoved || unit->mDead) return 0;
  if (unit->mTileX == x && unit->mTileY == y) return 0;
  // A unit on the tile swaps places with this one.
  CUnit* other = map->GetTile(x, y).unit;
  // The old tile is noted first because SetTile changes it. The other unit is then lifted off the
  // target tile, this unit moves in, and the other takes the tile just left. In any other order
  // both units would claim one tile for a moment.
  int32_t fromX = unit->mTileX, fromY = unit->mTileY;
  if (other) map->ClearUnitFromTile(other);
  unit->SetTile(x, y);
  if (other) other->SetTile(fromX, fromY);
  return 0;
}

int32_t DestroyUnit(TBuiltinCall& call) {
  if (CUnit* unit = Unit(call[0])) unit->KillMen(static_cast<uint32_t>(call[1]));
  return 0;
}

int32_t RemoveUnit(TBuiltinCall& call) {
  if (CUnit* unit = Unit(call[0])) unit->Remove(call[1]);
  return 0;
}

int32_t ReviveUnit(TBuiltinCall& call) {
  CUnit* unit = Unit(call[0]);
  if (unit && !unit->mDead) unit->Revive(static_cast<uint32_t>(call[1]));
  return 0;
}

// Units added, tiles blocked, textures ---------------------------------------------------------

int32_t AddUnit(TBuiltinCall& call) {
  // Each failure here gives -1 and not 0, since 0 is the id of the first unit of side 0.
  int32_t x = call[0], y = call[1], side = call[2];
  if (side < 0 || side >= static_cast<int32_t>(MAX_BATTLE_SIDES)) {
    call.handler.Warning("Invalid side index: %d", side);
    return -1;
  }
  if (!CBattleScriptHandler::IsTileInMap(x, y)) {
    call.handler.Warning("Tile off map: %d, %d", x, y);
    return -1;
  }
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  if (!battle) return -1;
  // The last value counts only when it is exactly 1; any other value is the same as leaving it
  // out.
  return battle->CreateUnitOnTile(x, y, side, call.Text(3), -1, call.Has(4) && call[4] == 1);
}

int32_t IsTileBlocked(TBuiltinCall& call) {
  int32_t x = call[1], y = call[2];
  // Off the map the answer is 0, as it is when the unit is missing, so 0 alone does not prove that
  // the tile can be entered.
  if (!CBattleScriptHandler::IsTileInMap(x, y)) {
    call.handler.Warning("Tile outside map: %d, %d (%d)", x, y, call[0]);
    return 0;
  }
  const CUnit* unit = Unit(call[0]);
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  return unit && battle && battle->IsTileBlocked(unit->mSquadTemplate, x, y) ? 1 : 0;
}

int32_t SetUnitTexture(TBuiltinCall& call) {
  CUnit* unit = NamedUnit(call, call[0], "Unknown Unit: %d");
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  if (unit && battle) battle->SetUnitTexture(*unit, call.Text(1), call.Has(2) ? call.Text(2) : nullptr);
  return 0;
}

// The unit's own FUNCTIONs ----------------------------------------------------------------

// The FUNCTION of that name in the unit's script: its index and parameter count, or -1.
int32_t UnitFunction(const CUnit& unit, const char* name, int32_t& params) {
  if (!unit.mScript) return -1;
  int32_t function = unit.mScript->FindFunction(name, params);
  // A negative index from FindFunction is less than the count and passes through unchanged, so
  // callers need only test for a value below 0.
  return function < unit.mScript->GetScript()->GetFunctionCount() ? function : -1;
}

int32_t GetUnitFunction(TBuiltinCall& call) {
  const CUnit* unit = Unit(call[0]);
  int32_t params = 0;
  // Gives the number of parameters, not the index. 0 therefore means that the function exists and
  // takes none, and -1 that there is no such function, script or unit.
  return unit && UnitFunction(*unit, call.Text(1), params) >= 0 ? params : -1;
}

// The scripted unit and its FUNCTION named by a call's first two values; null (with a warning
// for an unknown name) when there is nothing to call.
CUnit* CalledUnitFunction(TBuiltinCall& call, int32_t& function, int32_t& params) {
  CUnit* unit = Unit(call[0]);
  // A missing unit or one without a script gives null in silence; only a name the script does not
  // have is reported.
  if (!unit || !unit->mScript) return nullptr;
  function = UnitFunction(*unit, call.Text(1), params);
  if (function >= 0) return unit;
  call.handler.Warning("Unknown function called: %s", call.Text(1));
  return nullptr;
}

int32_t CallUnitFunctionDirect(TBuiltinCall& call) {
  int32_t function = -1;
  int32_t params = 0;
  CUnit* unit = CalledUnitFunction(call, function, params);
  if (!unit) return 0;
  const char* name = call.Text(1);
  int32_t values = call.count - 2;
  // Values are passed by position here, so the count must be exactly the function's own.
  // CallUnitFunction passes them by name and has no such test.
  if (values != params) {
    call.handler.Warning("Called with incorrect param count: %s %d requires %d", name, values, params);
    return 0;
  }
  // The guard is a local object and so lasts until the called function has returned. When it could
  // not enter, the script is not run and the result is 0.
  CBattleScriptHandler::CScriptNesting nesting(call.handler);
  if (!nesting.Entered()) return 0;
  int32_t block[MAX_PENDING_ARGS] = {};
  for (int32_t i = 0; i < values; ++i) block[i] = call[2 + i];
  return unit->mScript->CallFunction(function, block, params);
}

int32_t CallUnitFunction(TBuiltinCall& call) {
  int32_t function = -1;
  int32_t params = 0;
  CUnit* unit = CalledUnitFunction(call, function, params);
  if (!unit) return 0;
  CBattleScriptHandler::CScriptNesting nesting(call.handler);
  if (!nesting.Entered()) return 0;
  // Values the call leaves out are 0.
  auto value = [&call](int32_t i) { return call.Has(i) ? call[i] : 0; };
  // Values are bound by name, not by position. A call with a unit, a function and then 10 and 20
  // sets TILEX to 10, TILEY to 20, and ME and UNIT to 0. The function's own result is not passed
  // back.
  const TScriptNamedValue named[] = {{"TILEX", value(2)}, {"TILEY", value(3)}, {"ME", value(4)}, {"UNIT", value(5)}, {"", 0}};
  unit->mScript->CallFunctionNamedAt(function, named);
  return 0;
}

// Carried units ------------------------------------------------------------------------------

int32_t LoadUnit(TBuiltinCall& call) {
  CUnit* carrier = Unit(call[0]);
  CUnit* carried = Unit(call[1]);
  // A carrier is kept by its index in the carried unit's side, so both sides must match.
  if (!carrier || !carried || carrier == carried || carrier->mSide != carried->mSide) return 0;
  // The carried unit gives up its tile before it is tied to the carrier, so the tile does not go
  // on naming a unit that is aboard another.
  if (CBattleMap* map = CBattleScriptHandler::Map()) map->ClearUnitFromTile(carried);
  // This is the index within the side, not a unit id; GetLoadedOn turns it back into an id.
  carried->mCarrier = carrier->mIndex;
  return 0;
}

int32_t GetLoadedUnit(TBuiltinCall& call) {
  const CUnit* carrier = Unit(call[0]);
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  const CUnit* carried = carrier && battle ? battle->FindLoadedUnit(*carrier) : nullptr;
  return carried ? carried->GetId() : -1;
}

// The carrier's first unit onto a clear tile of the map: 0, else -1.
int32_t UnloadUnit(TBuiltinCall& call) {
  CUnit* carrier = Unit(call[0]);
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  CUnit* carried = carrier && battle ? battle->FindLoadedUnit(*carrier) : nullptr;
  int32_t x = call[1], y = call[2];
  // A carried unit can only have been found through a battle, so battle is not null by the time it
  // is used here. The tile is tested for the carried unit's type, not for the carrier's.
  if (!carried || !CBattleScriptHandler::IsTileInMap(x, y) || battle->IsTileBlocked(carried->mSquadTemplate, x, y)) return -1;
  // -1 marks a unit that nobody carries. It is set before SetTile, so the unit is already free
  // when it takes its tile, and it changes only once all the tests have passed.
  carried->mCarrier = -1;
  carried->SetTile(x, y);
  return 0;
}

int32_t GetLoadedOn(TBuiltinCall& call) {
  const CUnit* unit = Unit(call[0]);
  if (!unit || !unit->IsCarried()) return -1;
  // A unit id is the side times 1000 plus the index in that side: a carrier with index 12 on side
  // 1 is 1012. The carried unit's own side can be used because LoadUnit accepts only units of the
  // same side.
  return unit->mSide * 1000 + unit->mCarrier;
}

// Pairs the name a script uses with the function that answers it. The functions are local to this
// file, so one that is not listed here cannot be reached by scripts. Template forms appear once
// for each variant, under separate names.
const TBuiltinBinding kBindings[] = {
    {"AddUnit", AddUnit},
    {"GetUnitSide", GetUnitSide},
    {"IsUnitType", IsUnitType},
    {"IsUnitSquadType", IsUnitSquadType},
    {"IsUnitMoving", IsUnitMoving},
    {"IsUnitFixed", IsUnitFixed},
    {"GetUnitCost", GetUnitCost},
    {"GetUnitAssetFilename", GetUnitAssetFilename},
    {"GetUnitTypeIndex", GetUnitTypeIndex},
    {"GetUnitTypeString", GetUnitTypeString},
    {"GetUnitSquadTypeString", GetUnitSquadTypeString},
    {"GetUnitTypeCost", GetUnitTypeCost},
    {"GetNumUnitTypes", GetNumUnitTypes},
    {"GetFacingFrom", GetFacingFrom<false>},
    {"GetAngleFrom", GetAngleFrom<false, false>},
    {"GetAngleFromTile", GetAngleFrom<false, true>},
    {"GetTurretFacingFrom", GetFacingFrom<true>},
    {"GetTurretAngleFrom", GetAngleFrom<true, false>},
    {"GetTurretAngleFromTile", GetAngleFrom<true, true>},
    {"GetUnitX", GetUnitTile<false>},
    {"GetUnitY", GetUnitTile<true>},
    {"GetManX", GetManPosition<false>},
    {"GetManY", GetManPosition<true>},
    {"GetUnitMen", GetUnitMen},
    {"GetUnitManDead", GetUnitManDead},
    {"GetUnitDead", GetUnitDead},
    {"GetUnitActive", GetUnitActive},
    {"GetUnitLOS", GetUnitLOS},
    {"GetUnitLOSToUnit", GetUnitLOSToUnit},
    {"GetUnitOnTile", GetUnitOnTile},
    {"SetUnitTurnToFace", SetUnitTurnToFace},
    {"SetUnitForReaction", SetUnitForReaction},
    {"GetUnitTurret", GetUnitTurret},
    {"GetUnitStatus", GetUnitStatus},
    {"SetUnitStatus", SetUnitStatus},
    {"SetUnitFacing", SetUnitFacing<true>},
    {"SetUnitFacingDesired", SetUnitFacing<false>},
    {"GetUnitFacing", GetUnitFacing},
    {"SetUnitCheckFunction", SetUnitCheckFunction},
    {"SetUnitTracer", SetUnitTracer},
    {"SetUnitTexture", SetUnitTexture},
    {"SetWeather", SetWeather},
    {"GetWeather", GetWeather},
    {"GetTimeOfDay", GetTimeOfDay},
    {"GetMinutesPerTurn", GetMinutesPerTurn},
    {"GetWreckOnTile", GetWreckOnTile},
    {"IsTileBlocked", IsTileBlocked},
    {"UnitDeploy", UnitDeploy},
    {"GetUnitFunction", GetUnitFunction},
    {"CallUnitFunctionDirect", CallUnitFunctionDirect},
    {"CallUnitFunction", CallUnitFunction},
    {"DestroyUnit", DestroyUnit},
    {"RemoveUnit", RemoveUnit},
    {"ReviveUnit", ReviveUnit},
    {"LoadUnit", LoadUnit},
    {"GetLoadedUnit", GetLoadedUnit},
    {"UnloadUnit", UnloadUnit},
    {"GetLoadedOn", GetLoadedOn},
};
// Built from the table during static initialisation, before any script can run.
const CBuiltinFamily kFamily(kBindings);

}  // namespace
