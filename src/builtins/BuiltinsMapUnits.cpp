// Scenario map-unit built-ins: the unit placements the map holds for each side, from which the
// battle's units are made. A scenario's PreStartBattle FUNCTION counts, reads, changes, removes
// and adds them before they become units. A placement's id is side * 1000 + its index.
#include "builtins/BattleScriptHandler.h"

#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <cstring>

namespace {

constexpr std::uint8_t kFixedBit = 1;  // bit 0 of a placement's flag byte; the rest is its group

// Sides are 0 and 1 only. The functions here that take a side from a script run this before
// PlacementCount or mPlacements, because both index an array by side without a check of their own.
bool CheckSide(TBuiltinCall& call, int32_t side) {
  if (side == 0 || side == 1) return true;
  call.handler.Warning("Invalid side index: %d", side);
  return false;
}

// Expects a side that CheckSide has passed. With no map the count is 0, so index checks made
// against it refuse every index.
int32_t PlacementCount(int32_t side) {
  const CBattleMap* map = CBattleScriptHandler::Map();
  return map ? static_cast<int32_t>(map->mPlacementCount[side]) : 0;
}

int32_t GetMapUnitCount(TBuiltinCall& call) {
  if (!CheckSide(call, call[0])) return 0;
  return PlacementCount(call[0]);
}

int32_t GetMapUnit(TBuiltinCall& call) {
  int32_t side = call[0];
  int32_t index = call[1];
  // The failure value is -1 because 0 is a real id, that of the first placement of side 0. Side 1
  // with index 12 gives 1012.
  if (!CheckSide(call, side)) return -1;
  if (index < 0 || index >= PlacementCount(side)) {
    call.handler.Warning("index out of range for side: %d (%d)", side, index);
    return -1;
  }
  return side * 1000 + index;
}

// The readers: 0 for an id that names no placement (after GetMapUnit's warning).
template <int32_t (*Read)(const MapUnitPlacement&)>
int32_t ReadPlacement(TBuiltinCall& call) {
  // This is the handler's lookup by id, not the built-in of the same name above, which builds the
  // id. Read is fixed at compile time, so each instance is a plain function that fits the binding
  // table.
  const MapUnitPlacement* p = call.handler.GetMapUnit(call[0]);
  return p ? Read(*p) : 0;
}

int32_t ReadX(const MapUnitPlacement& p) { return p.x; }
int32_t ReadY(const MapUnitPlacement& p) { return p.y; }
int32_t ReadLoaded(const MapUnitPlacement& p) { return p.loadedTemplate; }
int32_t ReadType(const MapUnitPlacement& p) { return static_cast<int32_t>(p.squadTemplate); }
int32_t ReadFacing(const MapUnitPlacement& p) { return p.heading; }
int32_t ReadStatus(const MapUnitPlacement& p) { return p.startState; }
int32_t ReadTeam(const MapUnitPlacement& p) { return p.team; }
// The group bits are masked off, so a script sees 1 or 0 and not the raw flag byte.
int32_t ReadFixed(const MapUnitPlacement& p) { return (p.flags & kFixedBit) ? 1 : 0; }
int32_t ReadCarryover(const MapUnitPlacement& p) { return p.carryOver ? 1 : 0; }

// Without an arena every name counts as unknown. Callers take any negative result as not found.
int32_t SquadTemplateIndex(const char* name) { return gSideArena ? gSideArena->FindSquadTemplate(name) : -1; }

// A heading outside 0..359 is stored as 0.
int32_t Facing(int32_t value) { return value < 0 || value >= 360 ? 0 : value; }

int32_t SetMapUnitLoaded(TBuiltinCall& call) {
  MapUnitPlacement* p = call.handler.GetMapUnit(call[0]);
  if (!p) return 0;
  int32_t type = SquadTemplateIndex(call.Text(1));
  // An unknown name leaves the loaded type as it was, and the script gets the negative index back
  // as its only sign, since no warning is given here.
  if (type >= 0) p->loadedTemplate = type;
  return type;
}

int32_t SetMapUnitFacing(TBuiltinCall& call) {
  // Headings are not wrapped round: 360 and -90 are both stored as 0, not as 0 and 270.
  if (MapUnitPlacement* p = call.handler.GetMapUnit(call[0])) p->heading = Facing(call[1]);
  return 0;
}

int32_t SetMapUnitStatus(TBuiltinCall& call) {
  MapUnitPlacement* p = call.handler.GetMapUnit(call[0]);
  if (!p) return 0;
  int32_t status = call[1];
  // An out-of-range status is clamped and still stored, so 5 becomes 2 and -7 becomes -1. The
  // clamp also makes the cast to int8_t below lossless.
  if (status < -1 || status > 2) {
    call.handler.Warning("Value %d out of range.  Truncated to [-1, 2]", status);
    status = status < -1 ? -1 : 2;
  }
  p->startState = static_cast<int8_t>(status);
  return 0;
}

int32_t SetMapUnitTeam(TBuiltinCall& call) {
  MapUnitPlacement* p = call.handler.GetMapUnit(call[0]);
  if (!p) return 0;
  // Unlike a bad status, a bad team is refused and the placement keeps the team it had.
  if (call[1] < 0 || call[1] > 7) {
    call.handler.Warning("Invalid team value: %d", call[1]);
    return 0;
  }
  p->team = call[1];
  return 0;
}

int32_t SetMapUnitFixed(TBuiltinCall& call) {
  if (MapUnitPlacement* p = call.handler.GetMapUnit(call[0])) {
    // Only bit 0 changes, so the group in the other bits survives: flags 7 with argument 0 become
    // 6, and flags 6 with argument 1 become 7.
    p->flags = static_cast<uint8_t>(call[1] ? (p->flags | kFixedBit) : (p->flags & ~kFixedBit));
  }
  return 0;
}

int32_t SetMapUnitCarryover(TBuiltinCall& call) {
  if (MapUnitPlacement* p = call.handler.GetMapUnit(call[0])) p->carryOver = call[1] ? 1 : 0;
  return 0;
}

int32_t RemoveMapUnit(TBuiltinCall& call) {
  int32_t side = call[0];
  int32_t index = call[1];
  if (!CheckSide(call, side)) return 0;
  CBattleMap* map = CBattleScriptHandler::Map();
  int32_t count = PlacementCount(side);
  // A missing map is refused here as well, before the pointer is used below.
  if (!map || index < 0 || index >= count) {
    call.handler.Warning("Invalid map unit index: %d", index);
    return 0;
  }
  // Later placements move down one place: their ids change.
  MapUnitPlacement* placements = map->mPlacements[side];
  // The ranges overlap, hence memmove. With count 5 and index 2, 5 - 2 - 1 = 2 placements move,
  // from places 3 and 4 to 2 and 3. Removing the last one moves nothing. A script that removes
  // several by index should go from the highest down, so that the indexes still to come stay
  // right.
  std::memmove(placements + index, placements + index + 1, sizeof(MapUnitPlacement) * static_cast<std::size_t>(count - index - 1));
  // After the move the last place still holds a copy of its neighbour, or the removed placement
  // itself, so it is cleared before the count drops.
  std::memset(placements + count - 1, 0, sizeof(MapUnitPlacement));
  map->mPlacementCount[side] = static_cast<uint32_t>(count - 1);
  return 0;
}

// Every check comes before the first write, so a refused call returns -1 and leaves the placements
// and their count as they were.
int32_t AddMapUnit(TBuiltinCall& call) {
  int32_t side = call[0];
  int32_t x = call[1];
  int32_t y = call[2];
  if (!CheckSide(call, side)) return -1;
  CBattleMap* map = CBattleScriptHandler::Map();
  int32_t count = PlacementCount(side);
  if (count >= static_cast<int32_t>(MAX_MAP_PLACEMENTS)) {
    call.handler.Warning("Map Units side is full: %d", side);
    return -1;
  }
  const char* typeName = call.Text(3);
  int32_t type = SquadTemplateIndex(typeName);
  if (type < 0) {
    call.handler.Warning("Unknown squad name: %s", typeName);
    return -1;
  }
  if (!CBattleScriptHandler::IsTileInMap(x, y)) {
    call.handler.Warning("Trying to add unit off map: %d,%d", x, y);
    return -1;
  }
  // Both sides are searched, not just the one being added to, since a tile may not be shared with
  // the other side's placement either.
  for (int32_t s = 0; s < 2; ++s) {
    for (int32_t i = 0; i < PlacementCount(s); ++i) {
      const MapUnitPlacement& other = map->mPlacements[s][i];
      if (other.x == x && other.y == y) {
        call.handler.Warning("Trying to place a map unit on an occupied tile: %d,%d", x, y);
        return -1;
      }
    }
  }
  // Team 0, status 0, not fixed, not carried over, nothing loaded.
  MapUnitPlacement& p = map->mPlacements[side][count];
  std::memset(&p, 0, sizeof p);
  // The cleared 0 would name squad template 0, which is a valid index, so nothing loaded has to be
  // written as -1.
  p.loadedTemplate = -1;
  p.squadTemplate = static_cast<uint32_t>(type);
  p.x = x;
  p.y = y;
  p.heading = Facing(call[4]);
  // The new placement goes at the end, so existing ids do not change. If side 1 held 7 placements,
  // the new id is 1007 and the count becomes 8.
  map->mPlacementCount[side] = static_cast<uint32_t>(count + 1);
  return side * 1000 + count;
}

// Pairs each script name with its function. The functions are local to this file, so one left out
// of the table cannot be reached by scripts.
const TBuiltinBinding kBindings[] = {
    {"GetMapUnitCount", GetMapUnitCount},
    {"GetMapUnit", GetMapUnit},
    {"GetMapUnitX", ReadPlacement<ReadX>},
    {"GetMapUnitY", ReadPlacement<ReadY>},
    {"GetMapUnitLoadedTypeIndex", ReadPlacement<ReadLoaded>},
    {"SetMapUnitLoaded", SetMapUnitLoaded},
    {"GetMapUnitTypeIndex", ReadPlacement<ReadType>},
    {"GetMapUnitFacing", ReadPlacement<ReadFacing>},
    {"SetMapUnitFacing", SetMapUnitFacing},
    {"GetMapUnitStatus", ReadPlacement<ReadStatus>},
    {"SetMapUnitStatus", SetMapUnitStatus},
    {"GetMapUnitTeam", ReadPlacement<ReadTeam>},
    {"SetMapUnitTeam", SetMapUnitTeam},
    {"IsMapUnitFixed", ReadPlacement<ReadFixed>},
    {"SetMapUnitFixed", SetMapUnitFixed},
    {"IsMapUnitCarryover", ReadPlacement<ReadCarryover>},
    {"SetMapUnitCarryover", SetMapUnitCarryover},
    {"RemoveMapUnit", RemoveMapUnit},
    {"AddMapUnit", AddMapUnit},
};
const CBuiltinFamily kFamily(kBindings);

}  // namespace
