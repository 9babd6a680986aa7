#pragma once
// The tile definitions the ground of a battle map is drawn from. One folder per tile set
// under "DATA/TILES" (and under a campaign's tiles folder), each described by "TILES.TXT":
// every chunk is one definition of up to 4 x 4 map cells, each cell naming its texture, the
// part of the texture it shows and its terrain. Definitions carry a style (the look of a
// map, such as a season), a group (what the tile is) and the edge or road kind that the
// auto-tiling matches neighbours by. One store, created and owned by the game object.
//
// A map layer holds a packed tile id: bits 16..30 the definition, 8..15 the cell y, 0..7
// the cell x (bit 31 marks a used upper layer and is ignored here).
#include <cstdint>

class CParserFile;

inline constexpr std::uint32_t MAX_TILE_DEFS = 2048;
inline constexpr std::uint32_t MAX_TILE_SETS = 128;
inline constexpr std::uint32_t MAX_TILE_STYLES = 128;
inline constexpr std::uint32_t MAX_TILE_GROUPS = 255;
inline constexpr std::uint32_t TILE_DEF_SIZE = 4;      // cells a side
inline constexpr std::uint32_t TILE_NAME_MAX = 31;
inline constexpr std::uint32_t TILE_STYLE_NAME_MAX = 15;
inline constexpr std::uint32_t TILE_GROUP_NAME_MAX = 31;
inline constexpr std::uint32_t TILE_EDGE_KIND_COUNT = 23;
inline constexpr std::uint32_t TILE_ROAD_KIND_COUNT = 19;

// Terrain of a cell: none, or a name the terrain table does not know.
inline constexpr std::uint8_t TILE_TERRAIN_NONE = 255;
inline constexpr std::uint8_t TILE_TERRAIN_UNKNOWN = 254;

// Cell flags.
inline constexpr std::uint8_t TILE_CELL_TEXTURED = 1;
inline constexpr std::uint8_t TILE_CELL_WATER = 2;

// Rotation flags of a definition.
inline constexpr std::uint8_t TILE_ROTATE_180 = 1;
inline constexpr std::uint8_t TILE_ROTATE_FREE = 2;

// The styles every store starts with.
inline constexpr std::uint32_t TILE_STYLE_NOSTYLE = 0;
inline constexpr std::uint32_t TILE_STYLE_GENERIC = 1;

// Edge kinds and road kinds, in the order their numbers follow (a definition holds 1 + the
// position, 0 for none).
extern const char* const kTileEdgeKinds[TILE_EDGE_KIND_COUNT];
extern const char* const kTileRoadKinds[TILE_ROAD_KIND_COUNT];

inline constexpr std::uint32_t TilePackId(std::uint32_t def, std::uint32_t cellX, std::uint32_t cellY) {
  return (def << 16) | (cellY << 8) | cellX;
}
inline constexpr std::uint32_t TileIdDef(std::uint32_t id) { return (id >> 16) & 0x7FFF; }
inline constexpr std::uint32_t TileIdCellX(std::uint32_t id) { return id & 0xFF; }
inline constexpr std::uint32_t TileIdCellY(std::uint32_t id) { return (id >> 8) & 0xFF; }

struct TTileCell {
  std::uint32_t texture;   // the engine's handles, 0 none
  std::uint32_t mask;
  std::uint8_t terrain;    // a terrain row, TILE_TERRAIN_NONE or TILE_TERRAIN_UNKNOWN
  std::uint8_t texX;       // the cell of the texture it shows
  std::uint8_t texY;
  std::uint8_t flags;      // TILE_CELL_TEXTURED, TILE_CELL_WATER
};

struct TTileDef {
  char name[32];
  TTileCell cells[TILE_DEF_SIZE][TILE_DEF_SIZE];   // [y][x]
  std::uint8_t layer;      // 0..2
  std::uint8_t style;
  std::uint8_t group;
  std::uint8_t edgeKind;   // 0 none, else 1 + position in kTileEdgeKinds
  std::uint8_t roadKind;   // 0 none, else 1 + position in kTileRoadKinds
  std::uint8_t rotation;   // TILE_ROTATE_180, TILE_ROTATE_FREE
  std::uint16_t set;

  const TTileCell& Cell(std::uint32_t x, std::uint32_t y) const { return cells[y][x]; }
};

struct TTileSet {
  char name[32];
  std::uint32_t firstDef;
  std::uint32_t defCount;
  std::uint32_t craterTexture;
  std::uint32_t craterMask;
};
static_assert(sizeof(TTileSet) == 48);

class CTileSets {
 public:
  // Empty, with the styles "NOSTYLE" and "GENERIC" and the group "NONE".
  CTileSets();
  CTileSets(const CTileSets&) = delete;
  CTileSets& operator=(const CTileSets&) = delete;

  // Reads every set of "DATA/TILES" as the base sets, then the sets of the campaign's tiles
  // folder after them (null for none). Every error in a "TILES.TXT" is fatal.
  void LoadAll(const char* campaignTilesFolder);

  // The index of a style, compared without case; when absent it is added (upper-cased, 15
  // characters kept) with `add`, else the answer is 0. A full table warns and gives 0.
  std::uint32_t FindStyle(const char* name, bool add);
  // The same for group names (31 characters).
  std::uint32_t AddGroupName(const char* name, bool add);

  // The definition of that name in the set of that name (both without case); otherwise the
  // first definition, or null when `mustExist` asks for an exact find (or nothing is loaded).
  const TTileDef* FindTileDef(const char* setName, const char* defName, bool mustExist) const;

  // By packed id; an id whose definition is not loaded gives definition 0, its set 0 and its
  // cell (0, 0). Null only while nothing is loaded.
  const TTileDef* GetTileDef(std::uint32_t id) const;
  const TTileSet* GetGroupForTile(std::uint32_t id) const;
  const TTileCell* GetTileVariant(std::uint32_t id) const;

  std::uint32_t GetDefCount() const { return mDefCount; }
  const TTileDef& GetDef(std::uint32_t index) const { return mDefs[index]; }
  std::uint32_t GetSetCount() const { return mSetCount; }
  const TTileSet& GetSet(std::uint32_t index) const { return mSets[index]; }
  std::uint32_t GetStyleCount() const { return mStyleCount; }
  const char* GetStyleName(std::uint32_t index) const { return mStyles[index]; }
  std::uint32_t GetGroupCount() const { return mGroupCount; }
  const char* GetGroupName(std::uint32_t index) const { return mGroups[index]; }
  std::uint32_t GetGenericStyle() const { return mGenericStyle; }
  std::uint32_t GetBaseDefCount() const { return mBaseDefCount; }
  std::uint32_t GetBaseSetCount() const { return mBaseSetCount; }

  // The tile a new map is filled with: the first definition marked DEFAULT.
  bool HasDefaultTile() const { return mHasDefault; }
  std::uint32_t GetDefaultTile() const { return mDefaultTile; }
  std::uint32_t GetDefaultSet() const { return mDefaultSet; }
  std::uint32_t GetDefaultGroup() const { return mDefaultGroup; }

 private:
  void ClearDefinitions();
  void ScanSetFolder(const char* folder);
  void ReadSet(const char* setFolder, TTileSet& set, std::uint32_t setIndex);
  void ReadDefinition(CParserFile& file, std::uint32_t chunkIndex, const char* fileName, std::uint32_t fileStyle,
                      const char* setFolder, std::uint32_t setIndex, std::uint32_t ordinal);

  TTileDef mDefs[MAX_TILE_DEFS];
  std::uint32_t mDefCount = 0;
  TTileSet mSets[MAX_TILE_SETS];
  std::uint32_t mSetCount = 0;
  bool mHasDefault = false;
  std::uint32_t mDefaultTile = 0;
  std::uint32_t mDefaultSet = 0;
  std::uint32_t mDefaultOrdinal = 0;
  std::uint32_t mDefaultGroup = 0;
  char mStyles[MAX_TILE_STYLES][16];
  std::uint32_t mStyleCount = 0;
  char mGroups[MAX_TILE_GROUPS][32];
  std::uint32_t mGroupCount = 0;
  std::uint32_t mGenericStyle = 0;
  std::uint32_t mBaseDefCount = 0;
  std::uint32_t mBaseSetCount = 0;
  bool mBaseLoading = true;
};

// The game's store, while the game object holds one.
extern CTileSets* gTileSets;
