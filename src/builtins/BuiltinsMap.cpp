// Map, tile and threat-map built-ins: the map's size, the three threat maps the computer
// opponent's scripts fill, terrain cover, water and smoke, each side's sight of a tile, tile
// damage and height, and effects played on a unit's men.
#include "builtins/BattleScriptHandler.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/BattlePresenter.h"
#include "kernel/maths/KernelRandom.h"
#include "world/BattleContext.h"
#include "world/combat/Combat.h"
#include "world/content/TerrainTypes.h"
#include "world/map/BattleMap.h"
#include "world/units/Unit.h"

#include <algorithm>

namespace {

constexpr uint8_t kTileSmoke = 4;          // bit of a tile's object flags
constexpr int32_t kNoEdgeCover = 100;
constexpr int32_t kCraterDamage = 31;      // damage above this may leave smoke
constexpr const char* kCraterEffect = "crater_smoke";
constexpr int32_t kThreatMaps = 3;
static_assert(sizeof(MapTile::threat) == kThreatMaps);

// The map, when the tile lies on it; null after the warning otherwise.
CBattleMap* MapAt(TBuiltinCall& call, int32_t x, int32_t y, const char* format) {
  CBattleMap* map = CBattleScriptHandler::Map();
  if (map && map->IsOnMap(x, y)) return map;
  call.handler.Warning(format, x, y);
  return nullptr;
}

// The same for a built-in that only reads the tile: it goes through the map's reading access,
// which leaves the tile out of the tiles written since the sight pass and the others last looked.
const CBattleMap* ReadMapAt(TBuiltinCall& call, int32_t x, int32_t y, const char* format) {
  return MapAt(call, x, y, format);
}

const TTerrainType* Terrain(uint32_t index) { return index < MAX_TERRAIN_ROWS ? &gTerrain.rows[index] : nullptr; }

uint32_t SightOf(const MapTile& tile, int32_t side) { return (tile.sight >> (8 * side)) & 0xFF; }

int32_t GetMapWidth(TBuiltinCall&) {
  const CBattleMap* map = CBattleScriptHandler::Map();
  return map ? map->GetWidth() : 0;
}

int32_t GetMapHeight(TBuiltinCall&) {
  const CBattleMap* map = CBattleScriptHandler::Map();
  return map ? map->GetHeight() : 0;
}

// Threat maps ------------------------------------------------------------------------------

// Whether `index` names one of the three threat maps. The route built-ins read a bad index
// as no map at all; these name the map they work on, and -1 is no map to work on.
bool IsThreatMap(int32_t index) { return index >= 0 && index < kThreatMaps; }

int32_t ClearThreatMap(TBuiltinCall& call) {
  const int32_t threat = call[0];
  if (!IsThreatMap(threat)) {
    call.handler.Warning("Invalid threatIndex: %d", threat);
    return 0;
  }
  CBattleMap* map = CBattleScriptHandler::Map();
  if (!map) return 0;
  auto value = static_cast<uint8_t>(call[1]);
  for (int32_t y = 0; y < map->GetHeight(); ++y)
    for (int32_t x = 0; x < map->GetWidth(); ++x) map->ThreatAt(x, y, static_cast<uint32_t>(threat)) = value;
  return 0;
}

// The map when the threat map index and then the tile are good, or null after a warning.
CBattleMap* ThreatMapAt(TBuiltinCall& call, int32_t x, int32_t y, int32_t index) {
  if (!IsThreatMap(index)) {
    call.handler.Warning("Invalid threatIndex: %d, %d (%d)", x, y, index);
    return nullptr;
  }
  CBattleMap* map = CBattleScriptHandler::Map();
  if (!map || !map->IsOnMap(x, y)) {
    call.handler.Warning("Tile outside map: %d, %d (%d)", x, y, index);
    return nullptr;
  }
  return map;
}

int32_t GetThreatMapValue(TBuiltinCall& call) {
  const CBattleMap* map = ThreatMapAt(call, call[0], call[1], call[2]);
  return map ? map->GetTile(call[0], call[1]).threat[call[2]] : 0;
}

int32_t SetThreatMapValue(TBuiltinCall& call) {
  if (CBattleMap* map = ThreatMapAt(call, call[0], call[1], call[2])) {
    map->ThreatAt(call[0], call[1], static_cast<uint32_t>(call[2])) = static_cast<uint8_t>(std::clamp(call[3], 0, 255));
  }
  return 0;
}

// Terrain --------------------------------------------------------------------------------

bool CoverIndex(TBuiltinCall& call, int32_t index) {
  if (index >= 0 && index < static_cast<int32_t>(TERRAIN_COVER_VALUES)) return true;
  call.handler.Warning("Invalid index: %d", index);
  return false;
}

int32_t GetTerrainCoverValue(TBuiltinCall& call) {
  if (!CoverIndex(call, call[2])) return 0;
  const CBattleMap* map = ReadMapAt(call, call[0], call[1], "tile is off map: %d, %d");
  if (!map) return 0;
  const TTerrainType* terrain = Terrain(map->GetTile(call[0], call[1]).terrain);
  return terrain ? terrain->cover[call[2]] : 0;
}

int32_t GetTerrainCoverValueFromLOS(TBuiltinCall& call) {
  if (!CoverIndex(call, call[2])) return 0;
  int32_t x = call[0], y = call[1], side = call[3];
  const CBattleMap* map = CBattleScriptHandler::Map();
  if (!map || !map->IsOnMap(x, y) || side < 0 || side > 1) {
    call.handler.Warning("tile is off map, or side invalid: %d, %d for %d", x, y, side);
    return 0;
  }
  const MapTile& tile = map->GetTile(x, y);
  // What the side sees now, or the ground as it last saw it.
  const TTerrainType* terrain = Terrain(SightOf(tile, side) == 1 ? tile.terrain : tile.shownTerrain);
  return terrain ? terrain->cover[call[2]] : 0;
}

int32_t GetEdgeCoverModifier(TBuiltinCall& call) {
  const CUnit* shooter = CBattleScriptHandler::Unit(call[0]);
  const CUnit* target = CBattleScriptHandler::Unit(call[1]);
  CBattleMap* map = CBattleScriptHandler::Map();
  if (!shooter || !target || !map) {
    call.handler.Warning("Invalid unit");
    return kNoEdgeCover;
  }
  return map->GetCoverBetween(*shooter, *target);
}

int32_t IsTileWater(TBuiltinCall& call) {
  const CBattleMap* map = ReadMapAt(call, call[0], call[1], "tile is off map: %d, %d");
  return map && IsTerrainWater(map->GetTile(call[0], call[1]).terrain) ? 1 : 0;
}

int32_t IsTileSmoke(TBuiltinCall& call) {
  const CBattleMap* map = ReadMapAt(call, call[0], call[1], "tile is off map: %d, %d");
  return map && (map->GetTile(call[0], call[1]).objectFlags & kTileSmoke) ? 1 : 0;
}

int32_t GetTileCoverFlag(TBuiltinCall& call) {
  const CBattleMap* map = ReadMapAt(call, call[0], call[1], "Off map:  %d, %d");
  if (!map) return 0;
  const TTerrainType* terrain = Terrain(map->GetTile(call[0], call[1]).terrain);
  return terrain ? static_cast<int32_t>(terrain->coverFlags) : 0;
}

int32_t GetTileEdgeCover(TBuiltinCall& call) {
  CBattleMap* map = MapAt(call, call[0], call[1], "tile is off map: %d, %d");
  return map ? map->GetTileEdgeCover(call[0], call[1], true) : kNoEdgeCover;
}

// Sight ----------------------------------------------------------------------------------

int32_t SetTileLOS(TBuiltinCall& call) {
  int32_t x = call[0], y = call[1], side = call[2];
  CBattleMap* map = CBattleScriptHandler::Map();
  if (!map || !map->IsOnMap(x, y) || side < 0 || side > 1) return 0;
  MapTile& tile = map->GetTile(x, y);
  const uint32_t shift = 8 * static_cast<uint32_t>(side);
  const bool shown = call[3] != 0;
  tile.sight = (tile.sight & ~(0xFFu << shift)) | (static_cast<uint32_t>(shown ? 1 : 0) << shift);
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  CCombat* combat = CombatOrNull();
  if (shown) {
    if (battle) {
      map->UpdateObjectsSeen(static_cast<uint32_t>(battle->State().mSideToMove), static_cast<uint32_t>(battle->StateViewingSide()));
    }
    if (combat) combat->mLosRequest = 1;
  } else if (combat && battle && battle->State().mPhase == BATTLE_PHASE_TURNS) {
    combat->mLosRequest = 1;
  }
  return 0;
}

int32_t GetTileLOS(TBuiltinCall& call) {
  int32_t side = call[2];
  const CBattleMap* map = CBattleScriptHandler::Map();
  if (!map || !map->IsOnMap(call[0], call[1]) || side < 0 || side > 1) return 0;
  return static_cast<int32_t>(SightOf(map->GetTile(call[0], call[1]), side));
}

// Damage and height ----------------------------------------------------------------------

// Smoke rising from a fresh crater now and then, placed and chosen by the shared generator:
// looks only, the battle's seed never moves.
void MaybeCraterSmoke(int32_t x, int32_t y) {
  float px = static_cast<float>(x) + static_cast<float>(RandomNumber() & 63) / 128.0f + 0.25f;
  float py = static_cast<float>(y) + static_cast<float>(RandomNumber() & 63) / 128.0f + 0.25f;
  if ((RandomNumber() & 15) != 11) return;
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  if (!battle) return;
  TSpotAnimation smoke;
  smoke.x = px;
  smoke.y = py;
  smoke.name = kCraterEffect;
  battle->Presenter().StartSpotAnimation(smoke);
}

int32_t DamageTile(TBuiltinCall& call) {
  int32_t x = call[0], y = call[1], amount = call[2];
  CBattleMap* map = MapAt(call, x, y, "Off map:  %d, %d");
  if (!map) return 0;
  MapTile& tile = map->GetTile(x, y);
  tile.damage = static_cast<uint8_t>(std::clamp<int64_t>(int64_t{tile.damage} + amount, 0, 255));
  if (amount > kCraterDamage && !IsTerrainWater(tile.terrain)) MaybeCraterSmoke(x, y);
  map->ResolveTerrainAt(x, y);
  return 0;
}

int32_t GetTileDamage(TBuiltinCall& call) {
  const CBattleMap* map = ReadMapAt(call, call[0], call[1], "Tile out of range: %d, %d");
  return map ? map->GetTile(call[0], call[1]).damage : 0;
}

int32_t GetTileHeight(TBuiltinCall& call) {
  CBattleMap* map = MapAt(call, call[0], call[1], "Tile out of range: %d, %d");
  if (!map) return 0;
  // The centre's height in 256ths of a level, as 100ths; the shift rounds below ground down.
  int32_t height = map->GetSightHeight(call[0] * 256 + 128, call[1] * 256 + 128);
  return static_cast<int32_t>(static_cast<uint32_t>(height) * 100u) >> 8;
}

int32_t SetTileHeight(TBuiltinCall& call) {
  CBattleMap* map = MapAt(call, call[0], call[1], "Tile out of range: %d, %d");
  if (!map) return 0;
  map->AdjustTileHeight(call[0], call[1], call[2], true);
  if (call.Has(3) && call[3] == 1) map->RecomputeTilesAround(call[0], call[1], map->GetStyleIndex());
  return 0;
}

int32_t PlayEffect(TBuiltinCall& call) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  CUnit* unit = CBattleScriptHandler::Unit(call[0]);
  if (!battle || !unit) return 0;
  const char* effect = call.Text(2);
  // Only men the unit has.
  for (uint32_t man = 0; man < unit->mManCount && man < MAX_UNIT_MEN; ++man) {
    if (call[1] & (1 << man)) battle->SetUnitAnimation(*unit, man, effect);
  }
  return 0;
}

const TBuiltinBinding kBindings[] = {
    {"GetMapWidth", GetMapWidth},
    {"GetMapHeight", GetMapHeight},
    {"ClearThreatMap", ClearThreatMap},
    {"GetThreatMapValue", GetThreatMapValue},
    {"SetThreatMapValue", SetThreatMapValue},
    {"GetTerrainCoverValue", GetTerrainCoverValue},
    {"GetTerrainCoverValueFromLOS", GetTerrainCoverValueFromLOS},
    {"GetEdgeCoverModifier", GetEdgeCoverModifier},
    {"IsTileWater", IsTileWater},
    {"IsTileSmoke", IsTileSmoke},
    {"SetTileLOS", SetTileLOS},
    {"GetTileLOS", GetTileLOS},
    {"GetTileCoverFlag", GetTileCoverFlag},
    {"GetTileEdgeCover", GetTileEdgeCover},
    {"DamageTile", DamageTile},
    {"GetTileDamage", GetTileDamage},
    {"GetTileHeight", GetTileHeight},
    {"SetTileHeight", SetTileHeight},
    {"PlayEffect", PlayEffect},
};
const CBuiltinFamily kFamily(kBindings);

}  // namespace
