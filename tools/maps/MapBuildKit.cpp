/*
 * Turns the scenario builders' short calls into map cells, objects, unit placements and
 * reinforcement entries, all written straight into the shared map. Resize comes first, because it
 * sets the map's dimensions and the style index by which Paint and Way look up their tiles. Edges
 * and buildings go through Place, which adds the border to playable coordinates; Unit and Arrival
 * are tied together by the reinforcement group number. A failed lookup ends in KernelFatalErrorF,
 * and the code after each check relies on that call not returning.
 */
#include "tools/maps/MapBuildKit.h"

#include "kernel/diagnostics/KernelReport.h"
#include "world/content/ObjectManager.h"
#include "world/content/TileSets.h"
#include "world/map/BattleMap.h"
#include "world/map/MapAutoTile.h"
#include "world/units/SideArena.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr float kQuarter = 1.5707964f;

std::uint32_t Group(const char* name) { return gTileSets->AddGroupName(name, false); }

}  // namespace

void CMapBuildKit::Resize(std::int32_t playSize, const char* style) {
  const std::int32_t size = playSize + 2 * MAP_BORDER;
  if (!mMap.ResizeMap(size, size, 0, 0, style, false, 0)) KernelFatalErrorF("Sample map size refused");
  mStyle = mMap.GetStyleIndex();
}

void CMapBuildKit::Paint(const char* group, std::int32_t x, std::int32_t y) {
  std::uint32_t packed = 0;
  std::int32_t rotation = 0;
  if (!ChooseTileVariant(mStyle, Group(group), 0, x, y, packed, rotation))
    KernelFatalErrorF("The sample map needs %s ground", group);
  mMap.PlaceTileCell(packed, x, y, rotation, false, true);
}

void CMapBuildKit::PaintRect(const char* group, std::int32_t left, std::int32_t top, std::int32_t right,
                             std::int32_t bottom) {
  // Both bounds are inclusive: 8, 14 to 15, 21 paints 8 by 8, or 64 tiles. A rectangle with right
  // below left, or bottom below top, paints nothing.
  for (std::int32_t y = MAP_BORDER + top; y <= MAP_BORDER + bottom; ++y)
    for (std::int32_t x = MAP_BORDER + left; x <= MAP_BORDER + right; ++x) Paint(group, x, y);
}

void CMapBuildKit::Way(const char* group, std::int32_t x, std::int32_t y) {
  std::uint32_t packed = FindTileByType(mStyle, Group(group));
  // A packed tile of 0 means that the style has no piece for this group.
  if (!packed) KernelFatalErrorF("The sample map needs %s pieces", group);
  mMap.PlaceTileCell(packed, x, y, 0, false, true);
}

MapObject* CMapBuildKit::Place(const char* set, const char* name, float x, float y, float rotation) {
  CObjectDef* def = gObjectManager->FindObject(set, name);
  // The name is compared as well, so a definition returned under another name counts as missing.
  if (!def || std::strcmp(def->name, name) != 0) KernelFatalErrorF("The sample map needs the object %s", name);
  MapObject* object = mMap.AddObject(static_cast<float>(MAP_BORDER) + x, static_cast<float>(MAP_BORDER) + y, def);
  object->rotation = rotation;
  // InitObject takes an index, found here as the distance from object 0; the rotation is stored
  // first so that it is already set when InitObject runs.
  mMap.InitObject(static_cast<std::uint32_t>(object - &mMap.GetObject(0)));
  return object;
}

void CMapBuildKit::TopEdge(const char* set, const char* name, std::int32_t x, std::int32_t y) {
  Place(set, name, static_cast<float>(x) + 0.5f, static_cast<float>(y), 0.0f);
}

void CMapBuildKit::LeftEdge(const char* set, const char* name, std::int32_t x, std::int32_t y) {
  // The left edge of tile 16, 14 lies at 16.0, 14.5, with the piece given a quarter turn.
  Place(set, name, static_cast<float>(x), static_cast<float>(y) + 0.5f, kQuarter);
}

void CMapBuildKit::Building(const char* name, std::int32_t x, std::int32_t y, std::int32_t quarterTurns) {
  Place("BUILDINGS", name, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f,
        kQuarter * static_cast<float>(quarterTurns));
}

MapUnitPlacement& CMapBuildKit::Unit(std::uint32_t side, const char* name, std::int32_t x, std::int32_t y,
                                     std::int32_t heading, std::int32_t team, const char* loaded, std::uint8_t group) {
  std::int32_t squad = gSideArena->FindSquadTemplate(name);
  std::int32_t carried = loaded ? gSideArena->FindSquadTemplate(loaded) : -1;
  if (squad < 0 || (loaded && carried < 0)) KernelFatalErrorF("The sample map needs the squad %s", name);
  MapUnitPlacement& p = mMap.mPlacements[side][mMap.mPlacementCount[side]++];
  p = {};
  p.squadTemplate = static_cast<std::uint32_t>(squad);
  p.x = MAP_BORDER + x;
  p.y = MAP_BORDER + y;
  p.heading = heading;
  p.team = team;
  p.loadedTemplate = carried;
  // Bit 0 marks the placement as fixed and the group sits above it: group 0 gives 1, group 1 gives
  // 3, group 2 gives 5. Callers may overwrite this through the returned reference.
  p.flags = static_cast<std::uint8_t>(1 | group << 1);
  return p;
}

void CMapBuildKit::Arrival(std::uint32_t side, std::uint32_t group, const char* tag, std::int32_t turn) {
  // A placement of group g arrives with entry g - 1: group 0 is on the map from the start.
  if (group < 1 || group > MAX_REINFORCEMENTS) KernelFatalErrorF("Reinforcement group %u out of range", group);
  ReinforcementEntry& arrival = mMap.mReinforcements[side][group - 1];
  // A tag longer than the field is cut short but still terminated.
  std::snprintf(arrival.tag, sizeof arrival.tag, "%s", tag);
  arrival.turn = turn;
  arrival.camera = 1;
}
