#pragma once
// The battle's map: tiles in three graphic layers, two height grids, tile edges, up to 8192
// placed objects, the scenario's unit placements and header values. One per battle,
// reached through the battle context (world/BattleContext.h).
//
// Tile (x, y) is stored at y * W + x. A band of 16 tiles along every edge lies outside
// play. Tile (x, y) covers world x 32x .. 32x + 32 and world z -32y .. -32y - 32; heights
// are in levels of 256 units, and a world height is a level times the HeightStep setting.

#include "data/LightingSettings.h"
#include "world/map/TerrainMesh.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CUnit;
struct CObjectDef;

inline constexpr std::uint32_t MAX_MAP_OBJECTS = 8192;
inline constexpr std::int32_t MAP_FILE_VERSION = 2;
inline constexpr std::uint32_t MAX_MAP_TILES = 65536;
inline constexpr std::int32_t MAX_MAP_SIDE = 256;   // routes keep 8-bit tile coordinates
inline constexpr std::int32_t MAP_BORDER = 16;
inline constexpr std::uint32_t MAX_MAP_PLACEMENTS = 64;
inline constexpr std::uint32_t MAX_AI_TEAMS = 8;
inline constexpr std::uint32_t MAX_AI_POINTS = 24;
inline constexpr std::uint32_t MAX_BONUS_NAMES = 16;
inline constexpr std::uint32_t MAX_REINFORCEMENTS = 8;
inline constexpr std::uint16_t NO_MAP_OBJECT = 0xFFFF;
inline constexpr std::uint32_t TILE_KEY_OUTSIDE = 0xFFFFFFFF;

// Bits of a tile's mark byte.
inline constexpr std::uint8_t TILE_MARK_KEPT = 1;     // survives ClearTileMarks
inline constexpr std::uint8_t TILE_MARK_BITS = 0x0F;

// The terrain, sight and occupancy of one tile (its whole record is also the tile's part of
// the battle state; the state writer stores the two unit links as unit references).
// Aligned to 32 bytes so that, 96 bytes a tile, every tile starts at 0 or 32 within a cache line.
struct alignas(32) MapTile {
  std::uint32_t layers[3];        // layer word: cell x, cell y, tile definition; bit 31 used
  std::uint32_t light[4];         // 0x00RRGGBB per triangle: top, right, left, bottom
  std::uint32_t vertexColour[5];  // 0xFFRRGGBB: corners 0..3, centre
  float height;                   // tallest object HEIGHT and UIHEIGHT
  float uiHeight;
  CUnit* wreck;                   // a destroyed unit left here; the terrain is then its wreck row
  // From here to the mark byte, all that a route cost reads: 25 bytes that lie in one cache
  // line of every tile, where they took two lines of every other tile.
  CUnit* unit;                    // the occupant
  std::uint32_t sight;            // byte s: sight of side s (0 not seen, 1 seen, 2 terrain only)
  std::uint8_t rotation[3];       // quarter turns of each layer
  std::uint8_t threat[3];         // the three threat maps of the computer opponent
  std::uint8_t damage;
  std::uint8_t cluster;           // CLUSTER x 255 of the last object stamped here
  std::uint8_t blocking;
  std::uint8_t objectFlags;       // 1 HIDEDAMAGE, 2 wall, 4 smoke
  std::uint8_t terrain;           // in force, after damage
  std::uint8_t shownTerrain;      // without objects the viewing side has not seen
  std::uint8_t mark;              // bits 0-3 engine marks, bits 4-7 the sight-blocking edges
  std::uint8_t undamagedTerrain;
  std::uint8_t textTimer;         // ticks before the next floating text may show here
  std::uint8_t reserved;
};
static_assert(sizeof(MapTile) == 96 && offsetof(MapTile, unit) % 32 == 0 &&
                  offsetof(MapTile, mark) - offsetof(MapTile, unit) < 32,
              "a route cost's fields of a tile lie in one cache line");

// Per-tile data scripts read and write, and the head of the tile's object list.
struct MapTileSide {
  std::uint8_t data[4];
  std::uint16_t firstObject;      // NO_MAP_OBJECT: none
};

struct MapObject {
  float transform[4][3];          // rotation-and-scale rows, then the position (x, height, z)
  const CObjectDef* def;
  std::uint32_t animCursor;       // the drawing side's animation iterator, 0 none
  std::int32_t recordIndex;
  float scale;
  float rotation;                 // about the vertical axis, radians
  std::uint32_t edgeKey;
  std::uint32_t id;
  std::uint32_t tileKey;          // y << 16 | x, TILE_KEY_OUTSIDE
  std::int32_t data[2];           // script values
  std::uint16_t animFrame;
  std::uint16_t nextOnTile;
  std::uint8_t drawFlag;
  std::uint8_t seenMask;
  std::uint8_t animMode;          // 255 none, else ANIM with bit 6 for a loop
  std::uint8_t reserved;

  float X() const { return transform[3][0]; }
  float Height() const { return transform[3][1]; }
  float Z() const { return transform[3][2]; }
};

struct MapUnitPlacement {
  std::uint32_t squadTemplate;
  std::int32_t x;
  std::int32_t y;
  std::int32_t heading;
  std::int32_t team;
  std::int32_t loadedTemplate;    // -1 none
  std::int8_t startState;
  std::uint8_t selection;         // bits 1-2: force-purchase selection value
  std::uint8_t flags;             // bit 0 fixed, bits 1-7 reinforcement group
  std::uint8_t carryOver;

  void SetSelectionValue(std::int32_t value);
};
static_assert(sizeof(MapUnitPlacement) == 28);

// A computer-opponent team of one side. Its state belongs to the opponent's scripts, except
// the members' average tile, which the battle fills when a script asks for it. Offsets in the
// state of the values the built-ins keep, each 32-bit LE: done, destination, target, average
// tile and six orders.
inline constexpr std::uint32_t AI_TEAM_DONE = 0;
inline constexpr std::uint32_t AI_TEAM_DEST_X = 4;
inline constexpr std::uint32_t AI_TEAM_DEST_Y = 8;
inline constexpr std::uint32_t AI_TEAM_TARGET = 12;
inline constexpr std::uint32_t AI_TEAM_AVERAGE_X = 16;
inline constexpr std::uint32_t AI_TEAM_AVERAGE_Y = 20;
inline constexpr std::uint32_t AI_TEAM_ORDERS = 24;
inline constexpr std::uint32_t MAX_TEAM_DATA = 4;
inline constexpr std::uint32_t MAX_TEAM_ORDERS = 6;

struct MapAITeam {
  std::int32_t a;          // aggression
  std::int32_t d[4];       // team data
  std::uint8_t state[152];

  std::int32_t GetStateValue(std::uint32_t offset) const;
  void SetStateValue(std::uint32_t offset, std::int32_t value);
};
static_assert(sizeof(MapAITeam) == 172);

struct ReinforcementEntry {
  char tag[64];
  std::int32_t turn;
  std::uint8_t camera;
  std::uint8_t reserved[3];
};
static_assert(sizeof(ReinforcementEntry) == 72);

// A scenario achievement goal of the editor (kept in the map file's "[AUTOACH]" chunk).
struct TAutoAchievementGoal {
  char tag[52];
  std::uint8_t dprop[64];
  char message[64];
  std::uint32_t prop[3];
  std::uint8_t type;
  std::uint8_t reserved[3];
};
static_assert(sizeof(TAutoAchievementGoal) == 196);
inline constexpr std::uint32_t MAX_MAP_GOALS = 5;

struct MapAIPoint {
  std::int32_t x;
  std::int32_t y;
};

// The battle's running particle effects as the map sees them: effects may be linked to an
// object record by its index, and must follow when records move.
class CMapEffectLinks {
 public:
  virtual ~CMapEffectLinks() = default;
  virtual std::uint32_t GetEffectCount() const = 0;
  virtual std::int32_t GetObjectLink(std::uint32_t effect) const = 0;   // -1: none
  virtual void SetObjectLink(std::uint32_t effect, std::int32_t record) = 0;
  virtual void StopEffect(std::uint32_t effect) = 0;
};

// The state of one line-of-sight trace, kept between the tests of the tiles it passes.
struct TSightTrace {
  std::int32_t sx, sy, tx, ty;          // source and target tiles
  std::int32_t ax, ay, bx, by;          // their centres in 1/128 tile
  std::int32_t sourceHeight;
  std::int32_t horizon;
  std::int32_t lowest;                  // -999999: the trace has not started
  std::int32_t highest;
  std::int32_t sideHeight;
  std::int32_t sideSign;                // on which side of the line the last grazed wall lies
  std::uint8_t cornerMode;              // 0 normal, 2 the side tile of a corner, 1 the tile after it
  std::uint8_t edgeMask;                // 1 or 3
  std::uint8_t nearTarget;              // source and target at most one tile apart
  std::uint8_t lastBlockingEdge;
};

class CBattleMap {
 public:
  // An empty map (0 x 0) with the scenario defaults; the side ids come from the side arena.
  CBattleMap();
  // The map of a scenario's map file, read through the campaign archive when one is given.
  CBattleMap(const char* path, class CCampaignAccess* archive);
  ~CBattleMap();
  CBattleMap(const CBattleMap&) = delete;
  CBattleMap& operator=(const CBattleMap&) = delete;

  static bool IsValidSize(std::int32_t w, std::int32_t h);

  // The map file: LoadMapFile, then the lighting of the scenario and the terrain mesh.
  void LoadScenario(const char* path, class CCampaignAccess* archive);
  // Reads a ".RKM" map file (any generation); a missing file gives a 64 x 64 map of the
  // default tile. Errors in the file are fatal.
  void LoadMapFile(const char* path, class CCampaignAccess* archive);
  // The same for a map from outside (a save, a turn file, a download): a file whose reading
  // would be a fatal report is refused, with the reason, and this map stays as it was.
  bool LoadUntrustedMapFile(const char* path, class CCampaignAccess* archive, std::string& reason);
  // Whether the bytes of a map file read without a fault (a content package is checked so
  // before it is installed); nothing of the game changes.
  static bool CheckUntrustedMap(const void* bytes, std::size_t length, std::string& reason,
                                const class CSideArena* squads = nullptr);
  // Writes the map file in the current generation; terrain-less for the skirmish map packed
  // into a save (no tiles, objects or AI teams).
  void Save(std::FILE* file, bool terrainLess) const;

  // New blocks for a map of w x h (both 0 frees everything). With keep, every old tile,
  // side record and grid corner whose position shifted by (-offsetX, -offsetY) lies inside
  // the new map is copied. Sizes other than 0 x 0 or 1..256 on each side are fatal.
  void Allocate(std::int32_t w, std::int32_t h, bool keep, std::uint32_t fillWord, std::int32_t offsetX,
                std::int32_t offsetY);
  // The editor's new-map operation. Without keep the scenario tables are cleared and STYLE
  // takes the style name (empty for none); with keep the content moves by the offset.
  // A size other than 1..256 on each side is refused with a warning (false).
  bool ResizeMap(std::int32_t w, std::int32_t h, std::int32_t offsetX, std::int32_t offsetY, const char* styleName,
                 bool keep, std::uint32_t fillWord);

  // The map's section of the battle state. Unit links of tiles travel as 0 and the battle
  // links them again; tile and object definitions travel by name.
  void WriteState(class BattleState& store) const;
  void ReadState(class BattleState& store);
  // The same for a state from outside (a save or turn file from another player): one whose
  // reading would be a fatal report is refused with the reason, and the map is put back as
  // it was (the store's read position is not).
  bool ReadUntrustedState(class BattleState& store, std::string& reason);

  std::int32_t GetWidth() const { return mWidth; }
  std::int32_t GetHeight() const { return mHeight; }
  bool IsOnMap(std::int32_t x, std::int32_t y) const { return x >= 0 && y >= 0 && x < mWidth && y < mHeight; }
  bool IsPlayable(std::int32_t x, std::int32_t y) const {
    return x >= MAP_BORDER && y >= MAP_BORDER && x < mWidth - MAP_BORDER && y < mHeight - MAP_BORDER;
  }

  // Tiles: outside the map these give tile (0, 0), which lies in the border band.
  MapTile& GetTile(std::int32_t x, std::int32_t y);
  const MapTile& GetTile(std::int32_t x, std::int32_t y) const {
    if (mTiles.empty()) return mNoTile;
    if (!IsOnMap(x, y)) return mTiles[0];
    return mTiles[static_cast<std::size_t>(y) * mWidth + x];
  }
  // A tile's byte of threat map `index` (0..2) for writing, the tile on the map: the threat maps
  // are the computer's scratch, which none of the readers of the tiles written (the sight pass,
  // the marks, the reach of walls) looks at, so the tile is not listed for them.
  std::uint8_t& ThreatAt(std::int32_t x, std::int32_t y, std::uint32_t index) {
    return mTiles[static_cast<std::size_t>(y) * mWidth + x].threat[index];
  }
  MapTileSide& GetTileSide(std::int32_t x, std::int32_t y);
  std::uint32_t GetTileData(std::uint32_t id, std::int32_t x, std::int32_t y) const;   // vertex colour id
  std::uint8_t GetTileDataByte(std::int32_t x, std::int32_t y, std::uint32_t slot) const;
  void SetTileDataByte(std::int32_t x, std::int32_t y, std::uint32_t slot, std::uint8_t value);
  void ClearTileMarks();
  void ClearTileFlags();
  void SetAllTilesVisibility(std::uint32_t value);
  // For code that writes tiles other than through GetTile: every tile may have changed.
  void NoteAllTiles();
  // How many times, on any map of the program, a tile was handed out for writing or every tile
  // noted: a value read back unchanged means no tile of any map can have changed in between
  // (what the map's own code writes otherwise, it writes while it is made, resized or read,
  // noting every tile with it).
  static std::uint64_t TileWrites() { return sTileWrites; }
  // The tiles handed out for writing since the route finder last asked, with true; false when
  // any tile may have changed.
  bool TakeRouteNotedTiles(std::vector<std::uint32_t>& tiles) { return TakeNotedTiles(kRouteReader, tiles); }

  // The terrain in force on a tile from its undamaged terrain, its damage and its wreck.
  void ResolveTerrain(MapTile& tile);
  void ResolveTerrainAt(std::int32_t x, std::int32_t y);

  // Derived tile data (BattleMapFlags.cpp): edges, edge masks, blocking bytes, wall and smoke
  // flags, object heights and lists, terrain and the map checksums, all from the layers and
  // the objects. Nothing happens while mRebuildSuspended is set.
  void RebuildTileFlags();
  // Applies one object to its tile and the edges it stands on or walls.
  void StampObject(std::uint32_t index);
  // Terrain and shown terrain from the layers: of one tile, or of all in row order.
  void ResetTileTerrain(std::int32_t x, std::int32_t y);
  void ResetAllTerrain();
  // Resets a tile's terrain, then puts every object's terrain back on its tile, shown to the
  // viewing side only for objects it has seen.
  void RefreshObjectTerrain(std::int32_t x, std::int32_t y, std::uint32_t viewingSide);
  void ComputeChecksums();

  // Edge bytes: bit 0 blocks sight, bit 1 gives cover only, bits 3-7 the cover level (value =
  // level x 5, 100 none, lower better). Horizontal edge (x, y) is the top of tile (x, y),
  // vertical edge (x, y) its left side. Callers keep within 0..W, 0..H.
  // The writable forms hand out the byte: the sight pass then compares the edges with its copy.
  std::uint8_t& HorizontalEdge(std::int32_t x, std::int32_t y) {
    mGroundMayDiffer = true;
    return mHorizontalEdges[HorizontalEdgeIndex(x, y)];
  }
  std::uint8_t& VerticalEdge(std::int32_t x, std::int32_t y) {
    mGroundMayDiffer = true;
    return mVerticalEdges[VerticalEdgeIndex(x, y)];
  }
  std::uint8_t HorizontalEdge(std::int32_t x, std::int32_t y) const { return mHorizontalEdges[HorizontalEdgeIndex(x, y)]; }
  std::uint8_t VerticalEdge(std::int32_t x, std::int32_t y) const { return mVerticalEdges[VerticalEdgeIndex(x, y)]; }

  // Line of sight (BattleMapSight.cpp), traced from tile centre to tile centre over edges,
  // blocking objects and grid A. Mode 1 counts only sight-blocking edges, mode 0 every edge.
  // True when the line is blocked.
  bool TraceSight(std::int32_t sx, std::int32_t sy, std::int32_t tx, std::int32_t ty, std::uint8_t mode);
  // True when the line is clear. Bit 0 of openFlags opens the source tile's own edges for the
  // trace, so that a unit sees out of its walled tile.
  bool HasLineOfSight(std::int32_t sx, std::int32_t sy, std::int32_t tx, std::int32_t ty, std::uint32_t openFlags,
                      std::uint8_t mode);
  // Writes side s's sight byte of every tile within `range` of (x, y) that a line reaches
  // (ranges in 1/10 tile): 1 seen, 2 seen as terrain only beyond `coverRange`. Bit 0 of
  // viewFlags opens the source tile's edges.
  void UpdateSightFrom(std::uint32_t side, std::int32_t x, std::int32_t y, std::int32_t range,
                       std::int32_t coverRange, std::uint32_t viewFlags);
  // A sight pass: the sweeps between these two calls share what they read of the map (heights,
  // blocking objects, where sight-blocking edges are, the sight bytes), read once at the start.
  // The map may change freely between passes, its tiles through GetTile (or NoteAllTiles
  // after); it must not change during one, and only the sweeps write sight bytes. The tiles
  // take the bytes the sweeps found when the pass ends (or the next begins). Sight bytes only
  // grow from sweep to sweep, so a viewer swept by the last pass, unchanged and with nothing
  // changed around it since, would find nothing new: such a viewer is not swept again, unless
  // the sight bytes were lowered (or a force-visible occupant left its tile) in between, when
  // every viewer is.
  void BeginSightPass();
  // Whether the fan of lines this process keeps for a sight range (built once, shared by every
  // map) is, field for field, the fan a fresh build gives.
  static bool SightFanMatchesFreshBuild(std::int32_t range);
  void EndSightPass();
  bool IsSightPassOpen() const { return mSightPassOpen; }
  // Marks the objects side s sees for the first time and shows their terrain to the viewing
  // side; true when any was marked.
  bool UpdateObjectsSeen(std::uint32_t side, std::uint32_t viewingSide);
  // The cover b has against a (100 none, lower better), and the best cover a tile's edges give.
  std::int32_t GetCoverBetween(const CUnit& a, const CUnit& b);
  std::int32_t GetTileEdgeCover(std::int32_t x, std::int32_t y, bool recurse);
  // Fills the battle's route list with the tiles a trace between the two tiles walks.
  void TraceLineTiles(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
  // The edge byte that last blocked or squeezed a trace (0 none).
  std::uint8_t GetLastBlockingEdge() const { return mSight.lastBlockingEdge; }
  void ClearLastBlockingEdge() { mSight.lastBlockingEdge = 0; }

  void PlaceUnit(CUnit* unit);
  void ClearUnitFromTile(CUnit* unit);

  // Heights: corner (cx, cy) of a grid is at cy * (W + 1) + cx.
  std::int16_t* GridA() {
    mGroundMayDiffer = true;
    return mHeights.data();
  }
  std::int16_t* GridB() {
    mGroundMayDiffer = true;
    return mHeights.data() + GridSize();
  }
  std::int16_t GetCorner(bool gridB, std::int32_t cx, std::int32_t cy) const;
  void SetCorner(std::int32_t cx, std::int32_t cy, std::int16_t value);   // both grids
  std::int32_t GetSightHeight(std::int32_t x, std::int32_t y) const;      // 1/256 tile in, 1/256 level out
  float GetHeightAt(float x, float y) const;                                // tiles in, levels out
  void AdjustTileHeight(std::int32_t x, std::int32_t y, std::int32_t delta, bool absolute);

  // Objects.
  MapObject* AddObject(float x, float y, const CObjectDef* def);
  void InitObject(std::uint32_t index);
  MapObject* FindObjectById(std::uint32_t id);
  std::int32_t FindObjectByName(const char* setName, const char* defName, std::int32_t n) const;
  std::int32_t FindObjectAtTile(std::int32_t x, std::int32_t y, std::int32_t n) const;
  void DeleteObject(std::uint32_t id);
  void FixEffectObjectLinks(std::uint32_t removedIndex);
  void UpdateObjectHeights();
  std::int32_t SnapObjectPosition(const CObjectDef* def, float position[3]) const;
  void ListObjectsAt(std::int32_t x, std::int32_t y, std::string& text) const;
  // The world height an object of the definition stands at on tile point (x, y).
  float ObjectHeightAt(const CObjectDef* def, float tileX, float tileY) const;
  // The rotation-and-scale rows of an object from its rotation and scale.
  static void BuildObjectTransform(MapObject& object);
  std::uint32_t GetObjectCount() const { return mObjectCount; }
  MapObject& GetObject(std::uint32_t index) { return mObjects[index]; }

  // Lighting (day, twilight and night slots and the current set). A slot loads from the
  // first lighting file found: the name under the campaign and the data folder, the
  // scenario's own lighting file, then the default of its time of day.
  void LoadLightingSlot(CLightingSettings& slot, const char* name, std::uint32_t slotIndex);
  void SetLightingNames(const char* day, const char* twilight, const char* night);
  // SetLightingNames, then the lighting of the battle's turn (turn 0 in preview and editor).
  void SetLighting(const char* day, const char* twilight, const char* night);
  // SetLighting for a battle read back: names the map has loaded already are not read again
  // (lighting files are data that no battle writes), only the set of the turn is chosen.
  void RestoreLighting(const char* day, const char* twilight, const char* night);
  // Picks the slot for the time of day of the turn into the current set and relights.
  void UpdateTimeOfDayLighting(std::int32_t turn);
  // Makes the current set count: full-light colour, every tile relit, the scene told.
  void ApplyCurrentLighting();
  // The four triangle colours of a tile from its slopes and the current set.
  void LightTile(std::int32_t x, std::int32_t y);
  // Vertex colour id (corners 0..3, centre 4) as the average of the triangles around it.
  void SmoothTileColour(std::uint32_t id, std::int32_t x, std::int32_t y);
  void RelightAll();
  // Cuts an inclusive tile rectangle to the map; it comes out empty (left > right or
  // top > bottom) when it lies wholly off the map.
  void ClampRectToMap(std::int32_t& left, std::int32_t& top, std::int32_t& right, std::int32_t& bottom) const;
  // Light then smooth the tiles of a rectangle (clamped to the map).
  void RelightRegion(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
  // The terrain mesh from grid B; then tile flags and lighting again.
  void BuildTerrainMesh();
  const CTerrainMesh* GetTerrainMesh() const { return mTerrainMesh.get(); }
  // The first terrain triangle that a ray meets among the tiles left..right, top..bottom
  // (the visible ones), tiles taken row by row.
  bool PickTerrain(const float (&origin)[3], const float (&direction)[3], std::int32_t left, std::int32_t top,
                   std::int32_t right, std::int32_t bottom, float (&hit)[3]) const;

  // Tile placement, the editor's and the scripts': a definition index places every
  // textured cell of the definition from (x, y), turned with the editor; an id at or above
  // the definition count is a packed id placing that one cell at (x, y). A cell whose
  // terrain the terrain table does not know is refused (fatal when strict). With auto-edge
  // (and refresh) roads and edges around each changed cell are derived again. The result is
  // the number of cells that fell off the map and were dropped.
  std::uint32_t PlaceTile(std::int32_t tileId, std::int32_t x, std::int32_t y, std::int32_t rotation, bool autoEdge, bool strict,
                 bool noRefresh);
  // One cell by packed id, refused like PlaceTile's cells when its terrain is unknown.
  void PlaceTileValue(std::uint32_t packed, std::int32_t x, std::int32_t y, std::int32_t rotation, bool autoEdge,
                      bool strict, bool noRefresh);
  // One cell by packed id on the layer of its definition; cells off the map are dropped.
  void PlaceTileCell(std::uint32_t packed, std::int32_t x, std::int32_t y, std::int32_t rotation, bool autoEdge,
                     bool noRefresh);
  // Another cell of the group, style and layer of the definition a layer value holds,
  // chosen for (x, y); false when none fits.
  bool AutoSelectTileVariant(std::uint32_t& value, std::int32_t& rotation, std::int32_t x, std::int32_t y) const;
  // The index of the map's STYLE among the tile sets' styles (0 when unknown).
  std::uint32_t GetStyleIndex() const;
  // Regions around a cell: roads over x - 1 .. x + 2, edges and hills over x - 2 .. x + 3
  // (and likewise in y), clamped to the map.
  void RecomputeTileRegion(std::int32_t x, std::int32_t y, std::uint32_t style);
  void RecomputeEdgeRegion(std::int32_t x, std::int32_t y, std::uint32_t style);
  void RecomputeTilesAround(std::int32_t x, std::int32_t y, std::uint32_t style);
  // Whole-map passes, each ending with a rebuild of the tile flags.
  void RecomputeAllRoads(std::uint32_t style);
  void RecomputeAllHillsAndEdges(std::uint32_t style);
  // With `water` only water tiles lose their edge pieces; otherwise edge and blend pieces go
  // and hill pieces become ground of the default group.
  void StripEdges(bool water);
  // The map in another style: every grouped tile and object becomes a variant of the style;
  // with auto-edge hills, edges and roads are derived again.
  void RecomputeAllTiles(std::uint32_t style, bool autoEdge);

  // Rebuilds both placement tables from the units standing on the map (sides[0], sides[1]).
  void StoreUnitPlacements(const class CSide* sides);

  void SetEffectLinks(CMapEffectLinks* links) { mEffectLinks = links; }

  // Gives the object slots back emptied, for the next map to take.
  struct TFreeObjects {
    void operator()(MapObject* objects) const;
  };
  // Map content, in the order of the scenario's data.
  std::unique_ptr<MapObject[], TFreeObjects> mObjects;
  std::uint32_t mObjectCount = 0;
  std::uint32_t mChecksums[7] = {};
  CLightingSettings mLightingSlots[3] = {};    // day, twilight, night
  CLightingSettings mCurrentLighting = {};
  std::uint32_t mFullLight = 0;                 // the current world light colour, 0x00RRGGBB
  std::int32_t mSideId[2] = {0, 1};
  MapUnitPlacement mPlacements[2][MAX_MAP_PLACEMENTS] = {};
  std::uint32_t mPlacementCount[2] = {};
  std::int32_t mPoints[2] = {};
  std::int32_t mPointsCoop = 0;
  std::int32_t mDeployment = 0;
  MapAITeam mAITeams[2][MAX_AI_TEAMS] = {};
  char mBonusNames[2][MAX_BONUS_NAMES][64] = {};
  std::uint32_t mBonusCount[2] = {};
  MapAIPoint mAIPoints[MAX_AI_POINTS] = {};
  ReinforcementEntry mReinforcements[2][MAX_REINFORCEMENTS] = {};
  std::uint32_t mFileChecksum = 0;
  std::uint32_t mFlags = 0;
  char mStyle[16] = {};
  std::uint8_t mSquadTextures[1024] = {};
  std::uint8_t mScenarioMarks[32] = {};
  std::uint32_t mGoalCount = 0;
  std::uint32_t mGoalChecksum = 0;
  std::unique_ptr<TAutoAchievementGoal[]> mGoalBlock;   // MAX_MAP_GOALS, only in preview and editor mode
  std::int32_t mRebuildSuspended = 0;
  std::unique_ptr<CTerrainMesh> mTerrainMesh;
  char mLighting[3][260] = {};                  // LIGHTING, LIGHTING_TWILIGHT, LIGHTING_NIGHT
  std::uint16_t mStartTime = 540;
  std::uint16_t mMinPerTurn = 15;

  // Edge bytes: horizontal W x (H + 1) by rows, vertical (W + 1) x H by columns.
  std::vector<std::uint8_t> mHorizontalEdges;
  std::vector<std::uint8_t> mVerticalEdges;

 private:
  std::size_t GridSize() const {
    return static_cast<std::size_t>(mWidth + 1) * static_cast<std::size_t>(mHeight + 1);
  }
  // The content of an opened map file, after the tables it fills were emptied.
  // `squads` names the units' squad templates; null: the game's arena.
  void ReadMapFile(class CParserFile& file, const class CSideArena* squads = nullptr);
  // Parts of the auto-tiling.
  bool PlaceEdgeTile(std::uint32_t kind, std::uint32_t style, std::int32_t x, std::int32_t y, std::int32_t rotation,
                     bool road);
  bool TileHasRoadClass(std::uint32_t roadClass, std::int32_t x, std::int32_t y) const;
  bool IsSameEdge(const struct TTileDef& def, std::int32_t x, std::int32_t y) const;
  std::uint32_t EdgeMask(const struct TTileDef& def, std::int32_t x, std::int32_t y) const;
  void ClearTileKinds(std::int32_t x, std::int32_t y, bool roads);
  void AutoTileRoad(std::uint32_t style, std::int32_t x, std::int32_t y, std::uint32_t roadKind);
  void AutoTileEdge(const struct TTileDef& def, std::uint32_t style, std::int32_t x, std::int32_t y);
  void AutoTileWater(const struct TTileDef& def, std::uint32_t style, std::int32_t x, std::int32_t y);
  void RefreshRoads(std::uint32_t style, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
  void RefreshEdges(std::uint32_t style, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
  void RefreshHills(std::uint32_t style, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
  // Parts of the map file reader.
  void ReadMapTiles(class CParserFile& file, std::int32_t version, bool skirmish);
  void ReadMapHeights(class CParserFile& file);
  void ReadMapObjects(class CParserFile& file, std::int32_t version);
  void ReadMapUnits(class CParserFile& file, const class CSideArena* squads);
  void ReadMapExtras(class CParserFile& file);
  void ClearScenarioTables();
  void ClearAITeams();
  void RemoveObjectRecord(std::uint32_t index);
  void RenumberObjects();
  void RequestSightPass() const;
  void MarkEdge(std::uint8_t& edge, std::uint32_t level, bool blocking);
  std::int32_t EdgeCoverOf(std::int32_t x, std::int32_t y);

  std::int32_t mWidth = 0;
  std::int32_t mHeight = 0;
  std::vector<MapTile> mTiles;
  std::vector<MapTileSide> mTileSides;
  std::vector<std::int16_t> mHeights;     // grid A then grid B
  // What the last whole relight read and wrote: the tiles' light colours are a function of the
  // map's size, its heights and the light alone, so a relight with all of them as they were
  // writes the same colours again (a battle read back relights its whole map).
  struct TLitGround {
    std::int32_t width = -1;
    std::int32_t height = -1;
    float step = 0.0f;
    std::uint32_t fullLight = 0;
    TLightSettings light{};
    std::vector<std::int16_t> heights;
    std::vector<std::uint32_t> colours;   // per tile: light[4], then vertexColour[5]
  };
  TLitGround mLitGround;
  // The state of the trace in progress: each map keeps its own, so two battles' maps may be
  // traced in one process (one map is traced by one thread at a time). The window holds what
  // a sweep's traces read of each tile around the viewer.
  TSightTrace mSight{};
  std::vector<std::int32_t> mSightWindow;
  // Every line of a sweep of one range, as a tree of the tiles the lines walk from the viewer
  // outward (one node a tile, in depth-first order), so that lines sharing their first tiles
  // share their work on them. Lines are numbered so that those through a node are a run.
  struct TSightFanNode {
    std::int16_t dx, dy;            // from the viewer
    std::uint8_t side;              // the tile beside a corner the line passes through
    std::uint8_t afterSide;         // the parent is such a tile
    std::uint16_t depth;            // the viewer's own tile is at 0
    std::uint32_t end;              // the node after this one's subtree
    std::uint32_t lineLo, lineHi;   // the lines through it
    std::int32_t targetLine;        // the line ending here, -1 none
    std::uint32_t at;               // in the fan's window: (dy + radius + 1) * (2 radius + 3) + dx + radius + 1
    std::uint32_t crossAt;          // its lines' crossings
  };
  struct TSightFan {
    std::int32_t range = -1;
    std::int32_t radius = 0;
    std::uint32_t depth = 0;        // the deepest node's
    std::vector<TSightFanNode> nodes;
    std::vector<std::uint32_t> lineAt;   // line to offset (dx, dy): (dy + radius) * (2 radius + 1) + dx + radius
    std::vector<std::int16_t> lineTarget;   // dx, dy of each line's target
    // How each line meets the four edges of each tile it walks (four bits an edge, as the
    // sweep's EdgeCrossingCode), line l of a node at crossAt + l - lineLo, so that the lines
    // tested at a node read theirs in a row (worked out when the fan is built; a fan
    // made otherwise may leave them kCrossingsUnknown for sweeps to fill).
    mutable std::vector<std::uint16_t> crossings;
    // Each line's nodes in order, for a walk down one line: line l's from pathAt[l] on. Of each,
    // its place in the fan's window (bits 0-23), whether it is a corner's side tile (bit 24),
    // the tile after one (25) or the line's target (26), which of its four edges the line meets
    // (bits 32-35) and crosses cleanly (36-39), filled with the crossings (all met until then),
    // and the node (40-63): eight bytes a node.
    std::vector<std::uint32_t> pathAt;
    mutable std::vector<std::uint64_t> pathSteps;
  };
  // A sweep's window words of the fan's square, a tile wider than its radius each way.
  std::vector<std::int32_t> mFanWindow;
  // The fans this map has used, shared by every map of the process (SharedSightFan).
  std::vector<const TSightFan*> mSightFans;
  const TSightFan& SightFan(std::int32_t range);
  static const TSightFan& SharedSightFan(std::int32_t range);
  static TSightFan BuildSightFan(std::int32_t range);
  // Through one sweep: the lines still open and asked for (a bit each), and the side of the
  // line of a grazed corner of each, carried from a corner's side tile to the tile after it.
  // The trace's height state at each depth of the walk.
  // (No byte-wide fields: a store to one would have the walk read everything again.)
  struct TSightFanState {
    std::int32_t horizon, lowest, highest, sideHeight;
    std::int32_t cornerMode;   // as in TSightTrace
    std::int32_t sideTested;   // a side tile that tested lines, for the tile after it
  };
  // The same for a sweep whose lines stay on the map, which starts at the viewer: the lowest
  // and highest ground seen are wanted only as whether they have left the viewer's height, and
  // the side tile's height comes with the bits of its window word.
  struct TSightRayState {
    std::int32_t horizon, dipped, rose, sideWord, sideTested;
  };
  std::vector<TSightRayState> mFanRayState;
  std::vector<std::uint64_t> mFanOpen;
  std::vector<std::int32_t> mFanSideSign;
  std::vector<TSightFanState> mFanState;
  // The whole map's window, its rows read as the sweeps of a pass first reach them and kept
  // from pass to pass until a tile of the row (its heights, blocking object, edges, walls or
  // terrain) changes.
  std::vector<std::int32_t> mPassWindow;
  // Through a pass, each side's sight byte of every tile as a sweep finds it (1 for a
  // force-visible occupant), one plane of bytes a side: kept with the tiles by the sweeps.
  std::vector<std::uint8_t> mPassSeen;
  // Through a pass, whether each tile is behind walls and is cover terrain, read with the
  // window's rows.
  std::vector<std::uint8_t> mPassKinds;
  // Which runs of 64 tiles of each row of each side's plane the pass has read.
  std::vector<std::uint8_t> mPassRowsRead;
  // Which rows of mPassWindow and mPassKinds hold the map as it is.
  std::vector<std::uint8_t> mPassRowsKept;
  // Reads what the pass has not of tiles x0..x1, y0..y1 for a sweep of `side`.
  void ReadPassRows(std::uint32_t side, std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1);
  // The sweeps of a pass keep what they find in the planes; the tiles take it when the pass
  // ends, row by row, rather than each sweep reaching into the tiles scattered over the map.
  // Bit s of a tile: side s's byte was written; and the rows holding such tiles.
  std::vector<std::uint8_t> mPassWritten;
  std::vector<std::uint8_t> mPassRowsWritten;
  bool mSightPassOpen = false;
  // What the last pass left, for the next to sweep only the viewers that changed or whose
  // surroundings did: its viewers, each tile's sight word and what the sweeps read of it
  // (blocking 1, wall 2, cover terrain 4, a force-visible occupant 8, an occupant 16), the
  // edges and heights. Through a pass and after it, mLastSight holds every tile's word.
  struct TSightViewer {
    std::uint32_t side;
    std::int32_t x, y, range, coverRange;
    std::uint32_t viewFlags;
    auto operator<=>(const TSightViewer&) const = default;
  };
  std::vector<TSightViewer> mPassViewers;
  std::vector<TSightViewer> mLastViewers;   // in order
  std::vector<std::uint8_t> mLastViewerKept;
  std::vector<std::uint32_t> mLastSight;
  std::vector<std::uint8_t> mLastTileFlags;
  std::vector<std::uint8_t> mLastHorizontalEdges, mLastVerticalEdges;
  std::vector<std::int16_t> mLastHeights;
  std::vector<std::int32_t> mPassChangedTiles;   // x, y of each tile changed since the last pass
  bool mSightCleared = false;   // every tile's word set at once since the last pass
  // The heights or edges may differ from the last pass's copies: set by whatever may write
  // them, cleared when a pass has compared them. Most passes follow nothing but moves and
  // orders, and comparing the whole of both with their copies would be most of the pass's
  // own reading.
  bool mGroundMayDiffer = true;
  // A viewer's own walled tile, its edges opened for a trace or a sweep and then put back.
  class COpenedTileEdges;
  std::size_t HorizontalEdgeIndex(std::int32_t x, std::int32_t y) const {
    return static_cast<std::size_t>(y) * mWidth + x;
  }
  std::size_t VerticalEdgeIndex(std::int32_t x, std::int32_t y) const {
    return static_cast<std::size_t>(x) * mHeight + y;
  }
  bool mPassKeepsSweeps = false;
  // Whether mPassChangedTiles holds every tile changed since the last pass (false when the
  // copies it was found from were taken afresh).
  bool mPassChangesComplete = false;
  bool CompareWithLastPass();
  // Compares the edges and heights with their copies, brings the copies up to date and calls
  // changedTile(x, y) for each tile beside a changed edge or corner; false when a copy was
  // taken afresh.
  template <class Changed>
  bool CompareGroundWithLastPass(Changed&& changedTile);
  bool KeepsLastSweep(const TSightViewer& viewer);
  // Fills `words` with the window words of the tiles x0..x1, y0..y1 (a row `span` long).
  void FillSightWindow(std::int32_t* words, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) const;
  // The tiles handed out for writing by GetTile, or written by the map's own code, since each
  // of three readers last asked: the sight pass comparing with the last one, the clearing
  // of the marks, and the route finder's map of what walls join. Noting a whole-map change
  // notes every tile; so does a long list.
  static inline std::uint64_t sTileWrites = 0;
  static constexpr std::uint32_t kTileReaders = 3, kSightReader = 0, kMarkReader = 1, kRouteReader = 2;
  static constexpr std::uint8_t kNotedByAll = 7;
  std::vector<std::uint8_t> mTileNoted;   // bit r: listed for reader r (or all are)
  std::vector<std::uint32_t> mNotedTiles[kTileReaders];
  bool mAllTilesNoted[kTileReaders] = {true, true, true};
  std::vector<std::uint32_t> mMarkedTiles, mComparedTiles;
  void NoteTile(std::size_t i);
  // True with the tiles noted for `reader` since it last asked, false when every tile is.
  bool TakeNotedTiles(std::uint32_t reader, std::vector<std::uint32_t>& tiles);
  // Tiles whose occupant was force-visible when the last pass looked: that status changes on
  // the unit, not the tile, so they are looked at again by every pass.
  std::vector<std::uint32_t> mForceVisibleTiles;
  MapTile mNoTile{};                      // stands in for tile (0, 0) while the map is empty
  MapTileSide mNoTileSide{};
  CMapEffectLinks* mEffectLinks = nullptr;
};

// World units of one height level (the HeightStep setting).
float MapHeightStep();

// The lighting files there are to choose from: the names (upper case, without ".TXT") of
// "<campaign>/DATA/LIGHTING/*.TXT" and then of "DATA/LIGHTING/*.TXT", each once, in that
// order; `campaign` may be null or empty.
std::vector<std::string> ListLightingNames(const char* campaign);

// Whether the battle is placing units in deployment, when the map must not ask for sight
// passes; the battle installs the answer.
using DeploymentTurnQuery = bool (*)();
void SetDeploymentTurnQuery(DeploymentTurnQuery query);
