/*
 * Keeps a battle map's tiles, corner heights, objects and unit placements in step while the map is
 * resized, edited and played on. GetTile hands a tile out for writing and notes it for every
 * reader; TakeNotedTiles then gives a reader its list, or tells it to read the whole map, so that
 * a pass need not sweep every tile. Code that writes mTiles directly has to see to those notes
 * itself. Objects lie packed in one array, so a removal shifts the later records and the effects'
 * links with them. Changes of units and objects ask for a new sight pass through RequestSightPass.
 */
#include "world/map/BattleMap.h"

#include "kernel/files/KernelEndian.h"
#include "world/BattleContext.h"

#include "data/Tweak.h"
#include "kernel/maths/KernelFastMath.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "world/map/BattleTextManager.h"
#include "world/combat/Combat.h"
#include "world/map/MapHost.h"
#include "world/content/ObjectManager.h"
#include "world/units/Side.h"
#include "world/units/SideArena.h"
#include "world/content/TerrainTypes.h"
#include "world/units/Unit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

// While this is null, RequestSightPass takes it that no deployment turn is running.
DeploymentTurnQuery gDeploymentTurnQuery = nullptr;

// World units per tile.
constexpr float kTileWorld = 32.0f;

// The tile under a world point: floor(wx / 32), floor(-wz / 32).
void WorldToTile(float wx, float wz, std::int32_t& x, std::int32_t& y) {
  // World z falls as tile rows rise, hence the minus: the point (70, -40) lies in tile (2, 1).
  // Rounding down matters left of the map, where x -5 gives column -1; cutting off the fraction
  // would give column 0, which is on it.
  float fx = std::floor(wx / kTileWorld);
  float fy = std::floor(-wz / kTileWorld);
  // Objects far off the map only need to land outside it.
  x = fx < -1.0e6f ? -1000000 : fx > 1.0e6f ? 1000000 : static_cast<std::int32_t>(fx);
  y = fy < -1.0e6f ? -1000000 : fy > 1.0e6f ? 1000000 : static_cast<std::int32_t>(fy);
}

void ClearAITeam(MapAITeam& team) {
  std::memset(&team, 0, sizeof(team));
  team.d[0] = -1;
}

}  // namespace

void SetDeploymentTurnQuery(DeploymentTurnQuery query) { gDeploymentTurnQuery = query; }

// The offset counts bytes, so the second value is at 4. Values are kept low byte first, which
// makes the block the same on every machine.
std::int32_t MapAITeam::GetStateValue(std::uint32_t offset) const {
  KASSERT(offset + 4 <= sizeof state);
  return static_cast<std::int32_t>(KernelReadLE32(state + offset));
}

void MapAITeam::SetStateValue(std::uint32_t offset, std::int32_t value) {
  KASSERT(offset + 4 <= sizeof state);
  KernelWriteLE32(state + offset, static_cast<std::uint32_t>(value));
}

// The value sits in bits 1 and 2, and the other bits are kept: value 2 over a selection of 0x01
// gives 0x05.
void MapUnitPlacement::SetSelectionValue(std::int32_t value) {
  if (!(value >= 0 && value <= 3)) KernelFatalError("value>=0 && value<=3 && \"SetSelectionValue\"", __FILE__, __LINE__);
  selection = static_cast<std::uint8_t>((selection & ~0x06) | (value << 1));
}

// Slots that are all zero bytes are empty slots.
static_assert(std::is_trivially_default_constructible_v<MapObject> && std::is_trivially_destructible_v<MapObject>);

namespace {

// One emptied slot array kept for the next map. A map made only to check a file and dropped
// right after then costs a clear of memory that is mapped already, not a fresh mapping of
// the whole array (and its first touch, page by page).
std::atomic<MapObject*> gSpareObjects{nullptr};

// The exchange empties the spare slot in one step, so two maps made at the same time cannot get
// the same array. Either way the array comes back all zero: calloc clears a new one, TFreeObjects
// a used one.
MapObject* TakeObjects() {
  if (MapObject* spare = gSpareObjects.exchange(nullptr)) return spare;
  auto* made = static_cast<MapObject*>(std::calloc(MAX_MAP_OBJECTS, sizeof(MapObject)));
  if (!made) throw std::bad_alloc();
  return made;
}

}  // namespace

// The clear comes before the offer, because another thread may take the array the moment it is in
// the spare slot.
void CBattleMap::TFreeObjects::operator()(MapObject* objects) const {
  std::memset(objects, 0, MAX_MAP_OBJECTS * sizeof(MapObject));
  MapObject* none = nullptr;
  // Succeeds only while the slot is empty; with a spare already waiting, this array is freed.
  if (!gSpareObjects.compare_exchange_strong(none, objects)) std::free(objects);
}

CBattleMap::CBattleMap() : mObjects(TakeObjects()) {
  ClearAITeams();
  // The first two sides of the side arena are sides 0 and 1.
  mSideId[0] = 0;
  mSideId[1] = 1;
}

CBattleMap::~CBattleMap() {
  Allocate(0, 0, false, 0, 0, 0);
}

void CBattleMap::ClearAITeams() {
  for (auto& side : mAITeams)
    for (auto& team : side) ClearAITeam(team);
}

// Both ends are inclusive. A rectangle wholly off the map comes out with its ends crossed: on a
// map 10 wide, columns 12..15 become 12..9, and a loop over them does nothing.
void CBattleMap::ClampRectToMap(std::int32_t& left, std::int32_t& top, std::int32_t& right,
                                std::int32_t& bottom) const {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, mWidth - 1);
  bottom = std::min(bottom, mHeight - 1);
}

bool CBattleMap::IsValidSize(std::int32_t w, std::int32_t h) {
  return w >= 1 && h >= 1 && w <= MAX_MAP_SIDE && h <= MAX_MAP_SIDE;
}

// The new arrays are filled beside the old ones and swapped in at the end, so the old contents can
// be read throughout. The offset names the old tile that becomes (0, 0): with offsetX 2, old
// column 5 lands in column 3, and a negative offset adds columns on the left.
void CBattleMap::Allocate(std::int32_t w, std::int32_t h, bool keep, std::uint32_t fillWord, std::int32_t offsetX,
                          std::int32_t offsetY) {
  // 0 x 0 is the one size below 1 that is accepted; it drops all tiles, as the destructor does.
  bool empty = w == 0 && h == 0;
  if (!empty && !IsValidSize(w, h)) KernelFatalErrorF("Map size %d x %d is invalid (must be 1 to %d on each side)", w, h, MAX_MAP_SIDE);

  std::vector<MapTile> tiles;
  std::vector<MapTileSide> sides;
  std::vector<std::int16_t> heights;
  if (!empty) {
    std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    MapTile blank{};
    blank.layers[0] = fillWord;
    tiles.assign(count, blank);
    MapTileSide blankSide{};
    blankSide.firstObject = NO_MAP_OBJECT;
    sides.assign(count, blankSide);
    // A map has one corner more than tiles each way, and two height grids stored one behind the
    // other. At 10 x 10 that is 121 corners, with the second grid starting at 121.
    std::size_t grid = static_cast<std::size_t>(w + 1) * static_cast<std::size_t>(h + 1);
    heights.assign(grid * 2, 0);

    if (keep) {
      for (std::int32_t y = 0; y < mHeight; ++y) {
        for (std::int32_t x = 0; x < mWidth; ++x) {
          // Worked out in 64 bits so that a large offset cannot overflow.
          std::int64_t nx = std::int64_t{x} - offsetX, ny = std::int64_t{y} - offsetY;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          std::size_t from = static_cast<std::size_t>(y) * mWidth + x;
          std::size_t to = static_cast<std::size_t>(ny) * w + static_cast<std::size_t>(nx);
          tiles[to] = mTiles[from];
          sides[to] = mTileSides[from];
        }
      }
      // The second grid starts elsewhere in the old array than in the new one: from 4 x 4 to 5 x 5
      // tiles its start moves from 25 to 36.
      std::size_t oldGrid = GridSize();
      // Corners run up to and including mHeight and mWidth. The test of mWidth keeps an empty map,
      // whose loops would still run once, from reading heights it does not have.
      for (std::int32_t cy = 0; cy <= mHeight && mWidth > 0; ++cy) {
        for (std::int32_t cx = 0; cx <= mWidth; ++cx) {
          std::int64_t nx = std::int64_t{cx} - offsetX, ny = std::int64_t{cy} - offsetY;
          if (nx < 0 || ny < 0 || nx > w || ny > h) continue;
          std::size_t from = static_cast<std::size_t>(cy) * (mWidth + 1) + cx;
          std::size_t to = static_cast<std::size_t>(ny) * (w + 1) + static_cast<std::size_t>(nx);
          heights[to] = mHeights[from];
          heights[grid + to] = mHeights[oldGrid + from];
        }
      }
    }
  }

  mTiles.swap(tiles);
  // Tile numbers noted before the swap belong to the old layout, so every reader has to start from
  // the whole map.
  NoteAllTiles();
  mTileSides.swap(sides);
  mHeights.swap(heights);
  mWidth = w;
  mHeight = h;
  // Edges start at zero even when the tiles are kept. There is one more row of horizontal edges
  // than of tiles, and one more column of vertical ones.
  mHorizontalEdges.assign(empty ? 0 : static_cast<std::size_t>(w) * (h + 1), 0);
  mVerticalEdges.assign(empty ? 0 : static_cast<std::size_t>(w + 1) * h, 0);
  mGroundMayDiffer = true;
}

// Objects go from the last to the first, so no record has to be shifted, while effects linked to
// them are still unlinked and stopped. Tiles, heights and the style are not touched.
void CBattleMap::ClearScenarioTables() {
  while (mObjectCount > 0) RemoveObjectRecord(mObjectCount - 1);
  std::memset(mPlacements, 0, sizeof(mPlacements));
  mPlacementCount[0] = mPlacementCount[1] = 0;
  ClearAITeams();
  std::memset(mAIPoints, 0, sizeof(mAIPoints));
  std::memset(mBonusNames, 0, sizeof(mBonusNames));
  mBonusCount[0] = mBonusCount[1] = 0;
  std::memset(mLighting, 0, sizeof(mLighting));
  std::memset(mSquadTextures, 0, sizeof(mSquadTextures));
  mGoalCount = 0;
  mGoalChecksum = 0;
  // The editor's new scenario starts with no goals, and keeps the block it edits them in.
  if (mGoalBlock) std::fill_n(mGoalBlock.get(), MAX_MAP_GOALS, TAutoAchievementGoal{});
  mStartTime = 540;
  mMinPerTurn = 15;
}

// A bad size is refused here with a warning and nothing changed, before Allocate would treat it as
// fatal. Without `keep` the scenario starts empty and the offset is ignored; with it, everything
// that has a position is moved before the tiles are.
bool CBattleMap::ResizeMap(std::int32_t w, std::int32_t h, std::int32_t offsetX, std::int32_t offsetY,
                           const char* styleName, bool keep, std::uint32_t fillWord) {
  if (!IsValidSize(w, h)) {
    KernelWarning("WARNING: Map size %d x %d refused (must be 1 to %d on each side)", w, h, MAX_MAP_SIDE);
    return false;
  }
  if (!keep) {
    offsetX = offsetY = 0;
    ClearScenarioTables();
    std::snprintf(mStyle, sizeof(mStyle), "%s", styleName ? styleName : "");
  } else {
    // Objects move against the offset: an offset of 2 columns and 2 rows takes 64 from x and adds
    // 64 to z, as z falls with rising rows.
    float dx = -kTileWorld * static_cast<float>(offsetX);
    float dz = kTileWorld * static_cast<float>(offsetY);
    for (std::uint32_t i = 0; i < mObjectCount; ++i) {
      mObjects[i].transform[3][0] += dx;
      mObjects[i].transform[3][2] += dz;
    }
    // Removal goes through DeleteObject so that effects linked to later records follow them.
    for (std::uint32_t i = mObjectCount; i-- > 0;) {
      // The loop runs from the last record down, so the records that a removal shifts have been
      // looked at already.
      std::int32_t x, y;
      WorldToTile(mObjects[i].X(), mObjects[i].Z(), x, y);
      if (x < 0 || y < 0 || x >= w || y >= h) DeleteObject(mObjects[i].id);
    }
    for (std::uint32_t s = 0; s < 2; ++s) {
      for (std::uint32_t i = 0; i < mPlacementCount[s]; ++i) {
        mPlacements[s][i].x -= offsetX;
        mPlacements[s][i].y -= offsetY;
      }
      // A placement now off the map gives its place to the last one.
      for (std::uint32_t i = 0; i < mPlacementCount[s];) {
        const MapUnitPlacement& p = mPlacements[s][i];
        if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) {
          // i stays where it is, so the placement moved in is tested as well. The order of the
          // placements is not kept.
          mPlacements[s][i] = mPlacements[s][--mPlacementCount[s]];
        } else {
          ++i;
        }
      }
    }
    // Points are held to the new range instead of dropped, so each keeps its slot: with offset 3,
    // an x of 1 becomes 0.
    for (MapAIPoint& point : mAIPoints) {
      point.x = std::clamp(point.x - offsetX, 0, w);
      point.y = std::clamp(point.y - offsetY, 0, h);
    }
    if (CBattleTextManager* texts = GetMapHost().GetTextManager()) texts->ShiftEntries(dx, dz, w, h);
  }
  Allocate(w, h, keep, fillWord, offsetX, offsetY);
  BuildTerrainMesh();
  // Written without noting the tiles, which is enough because Allocate has just told every reader
  // to take the whole map.
  for (MapTile& tile : mTiles) tile.sight = 0;
  return true;
}

// Every call counts as a write, whether or not the caller changes anything. Off the map the answer
// is tile 0 and on an empty map a stand-alone tile, so a caller that must not touch tile 0 checks
// IsOnMap first.
MapTile& CBattleMap::GetTile(std::int32_t x, std::int32_t y) {
  ++sTileWrites;
  if (mTiles.empty()) return mNoTile;
  const std::size_t i = IsOnMap(x, y) ? static_cast<std::size_t>(y) * mWidth + x : 0;
  // Skips the call for a tile that every reader has been told of. The size test comes first,
  // because mTileNoted takes the map's size only in TakeNotedTiles.
  if (i >= mTileNoted.size() || mTileNoted[i] != kNotedByAll) NoteTile(i);
  return mTiles[i];
}

void CBattleMap::NoteTile(std::size_t i) {
  // The map has changed size since the notes were last taken, so the bits do not match the tiles;
  // readers are sent to the whole map instead.
  if (mTileNoted.size() != mTiles.size()) {
    NoteAllTiles();
    return;
  }
  // Beyond this many tiles, reading the whole map is as quick as going through the list.
  constexpr std::size_t kMostNoted = 4096;
  for (std::uint32_t reader = 0; reader < kTileReaders; ++reader) {
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << reader);
    // A reader that has the tile listed, or will read everything anyway, gets no second entry.
    if ((mTileNoted[i] & bit) || mAllTilesNoted[reader]) continue;
    if (mNotedTiles[reader].size() >= kMostNoted) mAllTilesNoted[reader] = true;
    else mNotedTiles[reader].push_back(static_cast<std::uint32_t>(i));
  }
  // Set for all readers, even those whose tile was not listed because they read the whole map. A
  // set bit thus means that the tile is in the reader's list or that its whole-map flag is up.
  mTileNoted[i] = kNotedByAll;
}

// Leaves the lists and bits as they are; TakeNotedTiles clears them when the reader next asks.
void CBattleMap::NoteAllTiles() {
  ++sTileWrites;
  for (std::uint32_t reader = 0; reader < kTileReaders; ++reader) mAllTilesNoted[reader] = true;
}

// True gives the tiles written since this reader's last call. False, with an empty list, means
// that the whole map has to be read. Either way the reader's notes are used up, so it must act on
// the answer.
bool CBattleMap::TakeNotedTiles(std::uint32_t reader, std::vector<std::uint32_t>& tiles) {
  const std::uint8_t bit = static_cast<std::uint8_t>(1u << reader);
  tiles.clear();
  if (mTileNoted.size() != mTiles.size()) {
    // The map was made anew: every reader starts again from the whole of it.
    mTileNoted.assign(mTiles.size(), 0);
    for (std::vector<std::uint32_t>& noted : mNotedTiles) noted.clear();
    NoteAllTiles();
  }
  if (mAllTilesNoted[reader]) {
    // NoteTile may have set this bit on tiles it did not list, so it is cleared on every tile; one
    // left set would hide later writes to that tile.
    for (std::uint8_t& noted : mTileNoted) noted = static_cast<std::uint8_t>(noted & ~bit);
    mNotedTiles[reader].clear();
    mAllTilesNoted[reader] = false;
    return false;
  }
  // The swap hands over the list without copying and leaves the caller's emptied vector, with its
  // memory, to collect the next notes.
  tiles.swap(mNotedTiles[reader]);
  // Clears only this reader's bit, so that the next write is noted for it again while the other
  // readers keep theirs.
  for (std::uint32_t i : tiles) mTileNoted[i] = static_cast<std::uint8_t>(mTileNoted[i] & ~bit);
  return true;
}

// Unlike GetTile this notes nothing, so readers of the notes do not learn of changes made through
// it.
MapTileSide& CBattleMap::GetTileSide(std::int32_t x, std::int32_t y) {
  if (mTileSides.empty()) return mNoTileSide;
  if (!IsOnMap(x, y)) return mTileSides[0];
  return mTileSides[static_cast<std::size_t>(y) * mWidth + x];
}

// The id is checked before the position, so a bad id is fatal even off the map.
std::uint32_t CBattleMap::GetTileData(std::uint32_t id, std::int32_t x, std::int32_t y) const {
  if (!(id < 5)) KernelFatalError("id<5", __FILE__, __LINE__);
  if (!IsOnMap(x, y)) return 0;
  return GetTile(x, y).vertexColour[id];
}

std::uint8_t CBattleMap::GetTileDataByte(std::int32_t x, std::int32_t y, std::uint32_t slot) const {
  if (!IsOnMap(x, y) || slot >= 4) return 0;
  return mTileSides[static_cast<std::size_t>(y) * mWidth + x].data[slot];
}

void CBattleMap::SetTileDataByte(std::int32_t x, std::int32_t y, std::uint32_t slot, std::uint8_t value) {
  if (!IsOnMap(x, y) || slot >= 4) return;
  mTileSides[static_cast<std::size_t>(y) * mWidth + x].data[slot] = value;
}

// Spares TILE_MARK_KEPT and whatever lies outside TILE_MARK_BITS; ClearTileFlags takes the kept
// mark away as well.
void CBattleMap::ClearTileMarks() {
  for (MapTile& tile : mTiles) tile.mark &= static_cast<std::uint8_t>(~(TILE_MARK_BITS & ~TILE_MARK_KEPT));
}

void CBattleMap::ClearTileFlags() {
  // Marks are set only through GetTile or with whole maps: the tiles noted since the last
  // clear hold every mark there is.
  constexpr std::uint8_t kKeep = static_cast<std::uint8_t>(~TILE_MARK_BITS);
  // Taking the notes also restarts them, so marks set from here on build the list for the next
  // clear. A false answer means that the list does not cover the map, and every tile is swept.
  if (!TakeNotedTiles(kMarkReader, mMarkedTiles)) {
    for (MapTile& tile : mTiles) tile.mark &= kKeep;
    return;
  }
  for (std::uint32_t i : mMarkedTiles) mTiles[i].mark &= kKeep;
}

void CBattleMap::SetAllTilesVisibility(std::uint32_t value) {
  // Marks are set only through GetTile or with whole maps, so the tiles noted hold them all.
  ClearTileFlags();
  // Sight words are written below without going through GetTile, so the route reader is told to
  // take the whole map.
  mAllTilesNoted[kRouteReader] = true;
  const std::uint8_t noted = 1u << kSightReader;
  // Without a matching copy and usable notes there is no telling which words differ. A map made
  // anew ends here too, because ClearTileFlags has just resized its notes and raised every
  // reader's whole-map flag.
  if (mLastSight.size() != mTiles.size() || mTileNoted.size() != mTiles.size() || mAllTilesNoted[kSightReader]) {
    for (MapTile& tile : mTiles) tile.sight = value;
    mAllTilesNoted[kSightReader] = true;
    return;
  }
  // The sight pass's copy holds the word of every tile not handed out for writing since the
  // last pass: only tiles whose word may differ are written, and the copy follows, so that the
  // next pass need not look at every tile for what it knows. It sweeps every viewer again.
  for (std::size_t i = 0; i < mTiles.size(); ++i) {
    // A noted tile is written even when the copy agrees, since its word may have been changed
    // after the copy was made.
    if (mLastSight[i] == value && !(mTileNoted[i] & noted)) continue;
    mTiles[i].sight = value;
    mLastSight[i] = value;
  }
  mSightCleared = true;
}

// Starts from the undamaged terrain each time, so the result depends only on the present damage
// and wreck. If row 3 turns into row 5 at damage 2, and row 5 changes only at 4, damage 3 ends on
// row 5. A value of 64 or more lies outside the table and passes through unchanged.
void CBattleMap::ResolveTerrain(MapTile& tile) {
  std::uint32_t terrain = tile.undamagedTerrain;
  // The terrain loader refuses looping chains; the bound only guards a table built by hand.
  for (std::uint32_t step = 0; step < MAX_TERRAIN_ROWS && terrain < MAX_TERRAIN_ROWS; ++step) {
    const TTerrainType& row = gTerrain.rows[terrain];
    // A threshold of 0 ends the chain at once; otherwise the step is taken when the damage reaches
    // the threshold.
    if (row.damageThreshold < 1 || row.damageThreshold > tile.damage) break;
    terrain = row.damagedType;
  }
  // Moves to the row for the same ground under a wreck, as from 5 to 37. A row from 32 on is one
  // already and stays.
  if (tile.wreck && terrain < MAX_TERRAIN_TYPES) terrain += MAX_TERRAIN_TYPES;
  tile.terrain = static_cast<std::uint8_t>(terrain);
}

void CBattleMap::ResolveTerrainAt(std::int32_t x, std::int32_t y) { ResolveTerrain(GetTile(x, y)); }

// Only raises a flag for the combat, so several requests before it is looked at count as one.
// Nothing is asked for in a deployment turn or without a combat.
void CBattleMap::RequestSightPass() const {
  if (gDeploymentTurnQuery && gDeploymentTurnQuery()) return;
  if (CCombat* combat = CombatOrNull()) combat->mLosRequest = 1;
}

// The unit's tile coordinates have to be set before the call. An occupied tile is fatal, so a unit
// that moves has to be cleared from its old tile before that one is given to another.
void CBattleMap::PlaceUnit(CUnit* unit) {
  MapTile& tile = GetTile(unit->mTileX, unit->mTileY);
  if (tile.unit) KernelFatalError("Trying to enter an occupied tile", __FILE__, __LINE__);
  tile.unit = unit;
  if (unit->GetSquadDef(esaBlocking) != 0 && tile.wreck) tile.wreck->Remove(2);
  RequestSightPass();
}

// Call this while the unit still holds its old coordinates, as they say which tile to clear.
void CBattleMap::ClearUnitFromTile(CUnit* unit) {
  MapTile& tile = GetTile(unit->mTileX, unit->mTileY);
  // A tile that holds another unit is left as it is.
  if (tile.unit == unit) tile.unit = nullptr;
  RequestSightPass();
}

// Corners run from 0 to mWidth and 0 to mHeight inclusive; anywhere else the height is 0. `gridB`
// picks the second grid, which GetHeightAt reads, while GetSightHeight reads the first.
std::int16_t CBattleMap::GetCorner(bool gridB, std::int32_t cx, std::int32_t cy) const {
  if (mHeights.empty() || cx < 0 || cy < 0 || cx > mWidth || cy > mHeight) return 0;
  std::size_t i = static_cast<std::size_t>(cy) * (mWidth + 1) + cx;
  return mHeights[gridB ? GridSize() + i : i];
}

// Writes both grids, so that they agree at this corner.
void CBattleMap::SetCorner(std::int32_t cx, std::int32_t cy, std::int16_t value) {
  if (mHeights.empty() || cx < 0 || cy < 0 || cx > mWidth || cy > mHeight) return;
  std::size_t i = static_cast<std::size_t>(cy) * (mWidth + 1) + cx;
  mHeights[i] = value;
  mHeights[GridSize() + i] = value;
  mGroundMayDiffer = true;
}

// Takes positions in 1/256 of a tile and blends the four corners around them. It uses whole
// numbers throughout, so every machine gets the same height.
std::int32_t CBattleMap::GetSightHeight(std::int32_t x, std::int32_t y) const {
  if (mHeights.empty()) return 0;
  // The corner is wrapped into the grid (sight heights off the map read a corner on it, the
  // same one on every machine); its neighbour is clamped to the last corner so that points on
  // the far edge never read past the grid.
  std::int32_t cx = static_cast<std::int32_t>(static_cast<std::uint32_t>(x >> 8) & 0x7FFFFFFFu) % (mWidth + 1);
  // The mask makes the number non-negative before the remainder, which would otherwise be negative
  // too. On a map 10 tiles high, row -1 reads corner 1.
  std::int32_t cy = static_cast<std::int32_t>(static_cast<std::uint32_t>(y >> 8) & 0x7FFFFFFFu) % (mHeight + 1);
  std::int32_t cx1 = std::min(cx + 1, mWidth), cy1 = std::min(cy + 1, mHeight);
  std::int32_t fx = x & 255, fy = y & 255;
  std::int32_t h00 = GetCorner(false, cx, cy), h10 = GetCorner(false, cx1, cy);
  std::int32_t h01 = GetCorner(false, cx, cy1), h11 = GetCorner(false, cx1, cy1);
  // Blends along x on both sides of the tile, then along y. With corners 0 and 256 above and 256
  // twice below, fx 128 and fy 64, top is 128, bottom 256 and the result 160.
  std::int32_t top = h00 + (((h10 - h00) * fx) >> 8);
  std::int32_t bottom = h01 + (((h11 - h01) * fx) >> 8);
  return top + (((bottom - top) * fy) >> 8);
}

// Takes positions in tiles and answers in height levels, 256 stored units to a level.
float CBattleMap::GetHeightAt(float x, float y) const {
  if (mHeights.empty()) return 0.0f;
  auto corner = [](float v, std::int32_t size) {
    // The range is tested first because converting a float that does not fit an integer is
    // undefined. A NaN fails the test as well and becomes 0.
    std::int32_t t = v > -2.0e9f && v < 2.0e9f ? static_cast<std::int32_t>(v) : 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(t) & 0x7FFFFFFFu) % (size + 1);
  };
  std::int32_t cx = corner(x, mWidth), cy = corner(y, mHeight);
  std::int32_t cx1 = std::min(cx + 1, mWidth), cy1 = std::min(cy + 1, mHeight);
  // Inside the map the fractions are already 0..1; outside they are held to the edge.
  float fx = std::clamp(x - static_cast<float>(cx), 0.0f, 1.0f);
  float fy = std::clamp(y - static_cast<float>(cy), 0.0f, 1.0f);
  float h00 = GetCorner(true, cx, cy), h10 = GetCorner(true, cx1, cy);
  float h01 = GetCorner(true, cx, cy1), h11 = GetCorner(true, cx1, cy1);
  // Each step of the blend drops its fraction, so heights come in steps of 1/256 level.
  float top = static_cast<float>(static_cast<std::int32_t>(h00 + (h10 - h00) * fx));
  float bottom = static_cast<float>(static_cast<std::int32_t>(h01 + (h11 - h01) * fx));
  float h = static_cast<float>(static_cast<std::int32_t>(top + (bottom - top) * fy));
  return h / 256.0f;
}

// Makes the tile flat by giving its four corners one level, which also tilts the neighbours that
// share them. With `absolute`, `delta` is the level itself.
void CBattleMap::AdjustTileHeight(std::int32_t x, std::int32_t y, std::int32_t delta, bool absolute) {
  if (!IsOnMap(x, y)) return;
  std::int64_t level = delta;
  if (!absolute) {
    std::int32_t corners[4] = {GetCorner(false, x, y) >> 8, GetCorner(false, x + 1, y) >> 8,
                               GetCorner(false, x, y + 1) >> 8, GetCorner(false, x + 1, y + 1) >> 8};
    // Raising counts from the lowest corner and lowering from the highest. With corners at 0, 0, 1
    // and 1, +1 levels the tile at 1 and -1 levels it at 0, so a slope is evened out before the
    // tile goes further.
    std::int32_t base = delta >= 0 ? *std::min_element(corners, corners + 4) : *std::max_element(corners, corners + 4);
    level = std::int64_t{base} + delta;
  }
  // Levels stay within -3..3, so the stored value is at most 768 either way and fits 16 bits. The
  // sum was made in 64 bits, so a huge delta is held as well.
  level = std::clamp<std::int64_t>(level, -3, 3);
  auto value = static_cast<std::int16_t>(level * 256);
  SetCorner(x, y, value);
  SetCorner(x + 1, y, value);
  SetCorner(x, y + 1, value);
  SetCorner(x + 1, y + 1, value);
  if (mTerrainMesh) {
    float height = static_cast<float>(level) * MapHeightStep();
    // The low bit of c is the column and the next one the row, which goes through the same four
    // corners as above.
    for (std::int32_t c = 0; c < 4; ++c) mTerrainMesh->SetVertexHeight(x + (c & 1), y + (c >> 1), height);
  }
  // Every tile within two tiles of a changed corner.
  RelightRegion(x - 2, y - 2, x + 3, y + 3);
  // Objects take their height from the ground, so this has to follow the corner changes.
  UpdateObjectHeights();
  RebuildTileFlags();
}

// A definition with a terrainHeight of its own is placed at 0; the others stand on the ground,
// whose levels are turned into world units here.
float CBattleMap::ObjectHeightAt(const CObjectDef* def, float tileX, float tileY) const {
  if (def && def->terrainHeight != 0.0f) return 0.0f;
  return GetHeightAt(tileX, tileY) * MapHeightStep();
}

// The position is in tiles and may have a fraction. Null means that there is no definition or no
// room. The pointer is into the packed array, so the removal of an earlier object leaves it on a
// different record.
MapObject* CBattleMap::AddObject(float x, float y, const CObjectDef* def) {
  if (!def || mObjectCount >= MAX_MAP_OBJECTS) return nullptr;
  if (def->terrain == OBJECT_TERRAIN_UNKNOWN)
    KernelFatalErrorF("Object has no terrain definition in this campaign: %s", def->name);
  MapObject& object = mObjects[mObjectCount];
  std::memset(&object, 0, sizeof(object));
  object.def = def;
  object.transform[3][0] = kTileWorld * x;
  object.transform[3][1] = ObjectHeightAt(def, x, y);
  object.transform[3][2] = -kTileWorld * y;
  // Set before InitObject, which multiplies the transform by it; the cleared record would give a
  // transform of zero size.
  object.scale = 1.0f;
  // Runs before the count grows, so the search for a free id looks only at the objects already
  // there.
  InitObject(mObjectCount);
  ++mObjectCount;
  RequestSightPass();
  RebuildTileFlags();
  return &object;
}

// Gives the record the lowest id that no other object holds: with 0, 1 and 3 in use it gets 2. An
// id is thus no array index, and that of a removed object is used again.
void CBattleMap::InitObject(std::uint32_t index) {
  if (!(index < MAX_MAP_OBJECTS)) KernelFatalError("index<MAX_MAP_OBJECTS", __FILE__, __LINE__);
  MapObject& object = mObjects[index];
  BuildObjectTransform(object);

  static_assert(MAX_MAP_OBJECTS % 8 == 0);
  std::uint8_t used[MAX_MAP_OBJECTS] = {};
  for (std::uint32_t i = 0; i < mObjectCount; ++i) {
    // The record's own old id does not count as used, so a record initialised again may get the
    // same one.
    if (i == index) continue;
    std::uint32_t id = mObjects[i].id;
    if (!(id < MAX_MAP_OBJECTS)) KernelFatalError("mObjects[i].id < MAX_MAP_OBJECTS", __FILE__, __LINE__);
    // Two objects with one id would make FindObjectById and DeleteObject act on the wrong one, so
    // this is fatal.
    if (!(used[id] == 0)) KernelFatalError("used[mObjects[i].id] == 0", __FILE__, __LINE__);
    used[id] = 1;
  }
  std::uint32_t id = 0;
  while (id < MAX_MAP_OBJECTS && used[id]) ++id;
  if (id == MAX_MAP_OBJECTS) KernelFatalErrorF("Failed to get an object ID.");
  object.id = id;
  object.animCursor = 0;
  object.recordIndex = -1;
  object.animFrame = 0;
  if (gObjectManager) gObjectManager->LoadObjectAssets(object.def);
  // The low seven bits hold 1 + the mode, 0 for none, and the top bit moves to 64. So 3 becomes 2,
  // 131 becomes 66, and both 0 and 128 become 255.
  std::uint8_t anim = object.def ? object.def->anim : 0;
  if ((anim & 127) == 0) {
    object.animMode = 255;
  } else {
    object.animMode = static_cast<std::uint8_t>(((anim & 127) - 1) | ((anim & 128) ? 64 : 0));
  }
}

MapObject* CBattleMap::FindObjectById(std::uint32_t id) {
  for (std::uint32_t i = 0; i < mObjectCount; ++i)
    if (mObjects[i].id == id) return &mObjects[i];
  return nullptr;
}

// `n` counts matches from 0 in array order, and the answer is an id, not an index. A null or empty
// set name accepts objects of any set.
std::int32_t CBattleMap::FindObjectByName(const char* setName, const char* defName, std::int32_t n) const {
  if (n < 0) return -1;
  for (std::uint32_t i = 0; i < mObjectCount; ++i) {
    const CObjectDef* def = mObjects[i].def;
    if (!def || KernelStricmp(def->name, defName) != 0) continue;
    if (setName && setName[0]) {
      if (!gObjectManager || KernelStricmp(gObjectManager->GetObjectSet(def).name, setName) != 0) continue;
    }
    if (n-- == 0) return static_cast<std::int32_t>(mObjects[i].id);
  }
  return -1;
}

std::int32_t CBattleMap::FindObjectAtTile(std::int32_t x, std::int32_t y, std::int32_t n) const {
  if (n < 0) return -1;
  // The row is in the upper half and the column in the lower: x 5, y 3 makes 0x00030005.
  std::uint32_t key = (static_cast<std::uint32_t>(y) << 16) | static_cast<std::uint32_t>(x);
  for (std::uint32_t i = 0; i < mObjectCount; ++i) {
    // n goes down only on a match, because the second test is not reached otherwise.
    if (mObjects[i].tileKey == key && n-- == 0) return static_cast<std::int32_t>(mObjects[i].id);
  }
  return -1;
}

// Keeps the order of the remaining records and clears the freed last slot, as empty slots must be
// all zero. Tile flags, sight and recordIndex are left to the caller; DeleteObject sees to all
// three.
void CBattleMap::RemoveObjectRecord(std::uint32_t index) {
  // Comes before the shift and the lower count, while the links still match the array.
  FixEffectObjectLinks(index);
  for (std::uint32_t i = index; i + 1 < mObjectCount; ++i) mObjects[i] = mObjects[i + 1];
  --mObjectCount;
  std::memset(&mObjects[mObjectCount], 0, sizeof(MapObject));
}

// A new object holds -1 here until this has run, and a removal makes the later numbers stale.
void CBattleMap::RenumberObjects() {
  for (std::uint32_t i = 0; i < mObjectCount; ++i) mObjects[i].recordIndex = static_cast<std::int32_t>(i);
}

void CBattleMap::DeleteObject(std::uint32_t id) {
  for (std::uint32_t i = 0; i < mObjectCount; ++i) {
    if (mObjects[i].id != id) continue;
    RemoveObjectRecord(i);
    RequestSightPass();
    RebuildTileFlags();
    break;
  }
  RenumberObjects();
}

void CBattleMap::FixEffectObjectLinks(std::uint32_t removedIndex) {
  if (!mEffectLinks) return;
  auto removed = static_cast<std::int32_t>(removedIndex);
  for (std::uint32_t e = 0; e < mEffectLinks->GetEffectCount(); ++e) {
    std::int32_t link = mEffectLinks->GetObjectLink(e);
    // Links are array indices. When record 4 goes, an effect on 4 is unlinked and stopped, one on
    // 7 now points to 6, and those on 2 or -1 stay.
    if (link == removed) {
      mEffectLinks->SetObjectLink(e, -1);
      mEffectLinks->StopEffect(e);
    } else if (link > removed) {
      mEffectLinks->SetObjectLink(e, link - 1);
    }
  }
}

void CBattleMap::UpdateObjectHeights() {
  for (std::uint32_t i = 0; i < mObjectCount; ++i) {
    MapObject& object = mObjects[i];
    object.transform[3][1] = ObjectHeightAt(object.def, object.X() / kTileWorld, -object.Z() / kTileWorld);
  }
}

// Moves the position in place. The answer is the edge (0 top, 1 right, 2 bottom, 3 left) for edge
// objects, or -1 for the others.
std::int32_t CBattleMap::SnapObjectPosition(const CObjectDef* def, float position[3]) const {
  std::int32_t tx, ty;
  WorldToTile(position[0], position[2], tx, ty);
  float left = kTileWorld * static_cast<float>(tx), top = -kTileWorld * static_cast<float>(ty);
  float cx = left + kTileWorld / 2, cz = top - kTileWorld / 2;
  // Edge objects go to the middle of the nearest edge, the earlier one on a tie. At (62, -10) in
  // tile (1, 0) the right edge is 2 units away, so the object lands on (64, -16).
  if (def && (def->flagsB & OBJECT_EDGE)) {
    // Distances to the top, right, bottom and left edges of the tile.
    float d[4] = {top - position[2], left + kTileWorld - position[0], position[2] - (top - kTileWorld),
                  position[0] - left};
    std::int32_t edge = 0;
    for (std::int32_t e = 1; e < 4; ++e)
      if (d[e] < d[edge]) edge = e;
    switch (edge) {
      case 0: position[0] = cx; position[2] = top; break;
      case 1: position[0] = left + kTileWorld; position[2] = cz; break;
      case 2: position[0] = cx; position[2] = top - kTileWorld; break;
      default: position[0] = left; position[2] = cz; break;
    }
    return edge;
  }
  // The placement bounds how far the object may be from the tile's centre, in 1/32 of a world
  // unit: 0 forces the centre, 128 allows 4 units. With -1 the position is free.
  if (def && def->placement != -1) {
    float limit = static_cast<float>(def->placement) / kTileWorld;
    position[0] = std::clamp(position[0], cx - limit, cx + limit);
    position[2] = std::clamp(position[2], cz - limit, cz + limit);
  }
  return -1;
}

// Appends to the text and leaves it as it was when the tile has no object. Tiles are worked out
// from the positions, not from tileKey.
void CBattleMap::ListObjectsAt(std::int32_t x, std::int32_t y, std::string& text) const {
  bool first = true;
  for (std::uint32_t i = 0; i < mObjectCount; ++i) {
    std::int32_t tx, ty;
    WorldToTile(mObjects[i].X(), mObjects[i].Z(), tx, ty);
    if (tx != x || ty != y || !mObjects[i].def) continue;
    if (first) text += "\n";
    first = false;
    text += mObjects[i].def->name;
    text += "\n";
  }
}

// Goes through the tiles row by row, so placements come in map order and a unit that stands on no
// tile is left out.
void CBattleMap::StoreUnitPlacements(const CSide* sides) {
  std::memset(mPlacements, 0, sizeof(mPlacements));
  mPlacementCount[0] = mPlacementCount[1] = 0;
  std::int32_t carryOver = gSideArena ? gSideArena->FindAttrib("System_Carryover") : -1;
  for (std::int32_t y = 0; y < mHeight; ++y) {
    for (std::int32_t x = 0; x < mWidth; ++x) {
      const CUnit* unit = GetTile(x, y).unit;
      // A carried unit gets no placement of its own; it is recorded through its carrier's
      // loadedTemplate. Only sides 0 and 1 have lists.
      if (!unit || unit->mCarrier >= 0 || unit->mSide < 0 || unit->mSide > 1) continue;
      std::uint32_t s = static_cast<std::uint32_t>(unit->mSide);
      // Units beyond the full list are left out without a message.
      if (mPlacementCount[s] >= MAX_MAP_PLACEMENTS) continue;
      MapUnitPlacement& p = mPlacements[s][mPlacementCount[s]++];
      p.squadTemplate = unit->mSquadTemplate;
      p.x = unit->mTileX;
      p.y = unit->mTileY;
      p.team = unit->mTeam;
      p.startState = unit->mStartState;
      p.heading = unit->mMen[0].heading % 360;
      p.flags = unit->mReinforcement;
      // FindAttrib gave a negative index when the attribute does not exist, and then nothing is
      // marked as carried over.
      p.carryOver = carryOver >= 0 && unit->mAttribs[carryOver] != 0 ? 1 : 0;
      p.loadedTemplate = -1;
      const CSide& side = sides[s];
      for (std::uint32_t i = 0; i < side.mUnitCount; ++i) {
        // Takes the first unit of the same side that names this one as its carrier; further
        // passengers are not recorded.
        if (side.mUnits[i].mCarrier == unit->mIndex && &side.mUnits[i] != unit) {
          p.loadedTemplate = static_cast<std::int32_t>(side.mUnits[i].mSquadTemplate);
          break;
        }
      }
    }
  }
}

float MapHeightStep() { return static_cast<float>(gTweak[TWEAK_HEIGHT_STEP]); }

// Reads only rotation and scale, so a change to either shows in the transform once this has run
// again.
void CBattleMap::BuildObjectTransform(MapObject& object) {
  // A turn about the vertical axis, scaled; the position row stays.
  float s = FastSin(object.rotation) * object.scale;
  float c = FastCos(object.rotation) * object.scale;
  // s and c already contain the scale, so only the vertical entry needs it by itself, and the
  // object grows equally on all three axes.
  float rows[3][3] = {{c, 0.0f, -s}, {0.0f, object.scale, 0.0f}, {s, 0.0f, c}};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) object.transform[r][k] = rows[r][k];
}
