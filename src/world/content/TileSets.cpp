/*
 * Builds the store of tile definitions from folders of tile sets and answers lookups by name or
 * packed id. LoadAll scans the base folder and then the campaign's; ScanSetFolder makes one set of
 * each subfolder, ReadSet opens its "TILES.TXT", and ReadDefinition checks one chunk and appends
 * it. Sets are read one after another, so the definitions of a set lie side by side in mDefs, and
 * the set needs only a start and a count. Terrain names become row numbers while reading, so the
 * terrain table has to be loaded first. The lookups fall back to definition 0 or cell (0, 0) for
 * an id they do not know.
 */
#include "world/content/TileSets.h"

#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "world/content/TerrainTypes.h"
#include "world/content/WorldAssets.h"

#include <cstdio>
#include <cstring>
#include <string>

CTileSets* gTileSets = nullptr;

// The position is the stored number less one: "TAKES_EDGE" is 1, "WATER" 3 and "EDGE" 7. A name
// put in the middle renumbers all that follow it.
const char* const kTileEdgeKinds[TILE_EDGE_KIND_COUNT] = {
    "TAKES_EDGE",    "TAKES_BLEND",       "WATER",          "HILL",           "HILL_CORNER",   "HILL_CORNER_2",
    "EDGE",          "EDGE_CORNER_1",     "EDGE_CORNER_2",  "BLEND",          "BLEND_CORNER_1", "BLEND_CORNER_2",
    "EDGING",        "BLENDING",          "INDENTED_EDGE",  "INDENTED_EDGE_TIP", "STREAM",     "STREAM_BEND",
    "STREAM_END",    "RIVER_EDGE",        "RIVER_BEND_1",   "RIVER_BEND_2",   "RIVER_T",
};

// Numbered like the edge kinds: "TRACK" is 1, "ROAD" 8 and "STREET" 15.
const char* const kTileRoadKinds[TILE_ROAD_KIND_COUNT] = {
    "TRACK",        "TRACK_CORNER", "TRACK_CROSSROAD", "TRACK_END",        "TRACK_T",    "TRACK_ROAD", "TRACK_ROAD_T",
    "ROAD",         "ROAD_CORNER",  "ROAD_CROSSROAD",  "ROAD_END",         "ROAD_T",     "ROAD_STREET", "ROAD_STREET_T",
    "STREET",       "STREET_CORNER", "STREET_CROSSROAD", "STREET_END",     "STREET_T",
};

namespace {

// The first two edge kinds mark tiles that take edges; the others are pieces, and a piece
// is also grouped under its kind so that a restyle finds the same piece in another style.
constexpr std::uint32_t kFirstEdgePiece = 2;

// 1 + the position of `value` in the list (without case), 0 when it is not there.
std::uint8_t KindNumber(const char* value, const char* const* kinds, std::uint32_t count) {
  // Both lists are far shorter than 255, so i + 1 fits the byte and 0 stays free for "not found".
  for (std::uint32_t i = 0; i < count; ++i)
    if (KernelStricmp(value, kinds[i]) == 0) return static_cast<std::uint8_t>(i + 1);
  return 0;
}

// The data of a tag's first line without marking it read; null when the chunk lacks it.
const char* PeekTagData(const CParserChunk& chunk, const char* tag) {
  // The pointer given back is the line's own data, not a copy, so it is good only while the chunk
  // lives.
  for (std::uint32_t i = 0; i < chunk.GetLineCount(); ++i) {
    const TParserLine* line = chunk.FindLineByKey(i);
    if (KernelStricmp(line->mTag, tag) == 0) return line->mData;
  }
  return nullptr;
}

// Whether two names are equal without case on their first `n` characters.
bool EqualPrefixNoCase(const char* a, const char* b, std::size_t n) {
  // Names of different length part at the terminator of the shorter one, because its zero differs
  // from the other's character.
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char ca = KernelFoldCase(static_cast<unsigned char>(a[i]));
    unsigned char cb = KernelFoldCase(static_cast<unsigned char>(b[i]));
    if (ca != cb) return false;
    // Both names end here, so they are equal; going on would read past their terminators.
    if (!ca) return true;
  }
  return true;
}

// Adds or finds a name in a table of upper-cased names of `width` bytes.
std::uint32_t FindName(char* table, std::uint32_t width, std::uint32_t capacity, std::uint32_t& count,
                       const char* name, bool add, const char* fullWarning) {
  // Only as many characters as a slot can hold are compared, so a long name finds its own
  // shortened entry again. A style slot of 16 bytes holds 15, so two style names that differ only
  // from the 16th character on share one entry.
  std::size_t keep = width - 1;
  for (std::uint32_t i = 0; i < count; ++i)
    if (EqualPrefixNoCase(table + i * width, name, keep)) return i;
  // 0 is also the index of the first entry ("NOSTYLE" or "NONE"), so a caller cannot tell an
  // absent name from that one.
  if (!add) return 0;
  if (count >= capacity) {
    KernelWarning("%s", fullWarning);
    return 0;
  }
  char* slot = table + count * width;
  std::snprintf(slot, width, "%s", name);
  KernelStrUpr(slot);
  // Gives the new entry's index, which is the count before it grows.
  return count++;
}

}  // namespace

// The order of the adds matters: "NOSTYLE" must land on 0 and "GENERIC" on 1 to agree with
// TILE_STYLE_NOSTYLE and TILE_STYLE_GENERIC, and "NONE" must be group 0, which a definition
// without a group holds.
CTileSets::CTileSets() {
  std::memset(mStyles, 0, sizeof(mStyles));
  std::memset(mGroups, 0, sizeof(mGroups));
  ClearDefinitions();
  FindStyle("NOSTYLE", true);
  mGenericStyle = FindStyle("GENERIC", true);
  AddGroupName("NONE", true);
  mBaseLoading = true;
}

// Styles and groups are left alone, so their indices stay valid across loads and names from
// earlier loads remain in the tables. The two base counts are not reset here either; LoadAll sets
// them after the base scan.
void CTileSets::ClearDefinitions() {
  std::memset(mDefs, 0, sizeof(mDefs));
  std::memset(mSets, 0, sizeof(mSets));
  mDefCount = 0;
  mSetCount = 0;
  mHasDefault = false;
  mDefaultTile = mDefaultSet = mDefaultOrdinal = mDefaultGroup = 0;
}

std::uint32_t CTileSets::FindStyle(const char* name, bool add) {
  return FindName(&mStyles[0][0], sizeof(mStyles[0]), MAX_TILE_STYLES, mStyleCount, name, add,
                  "All style indices used");
}

// With at most 255 groups the highest index is 254, so an index fits the byte that a definition
// keeps it in.
std::uint32_t CTileSets::AddGroupName(const char* name, bool add) {
  return FindName(&mGroups[0][0], sizeof(mGroups[0]), MAX_TILE_GROUPS, mGroupCount, name, add,
                  "All group indices used");
}

// The base sets come first, so their set and definition numbers do not depend on which campaign is
// loaded.
void CTileSets::LoadAll(const char* campaignTilesFolder) {
  ClearDefinitions();
  mBaseLoading = true;
  ScanSetFolder("DATA/TILES");
  // These counts mark where the base part ends; a campaign scan cuts both arrays back to them
  // before it adds its own sets.
  mBaseDefCount = mDefCount;
  mBaseSetCount = mSetCount;
  // Must be cleared before the campaign scan, since ScanSetFolder decides by it whether to cut
  // back to the base part.
  mBaseLoading = false;
  if (campaignTilesFolder && *campaignTilesFolder) ScanSetFolder(campaignTilesFolder);
}

// Set numbers follow the order in which the folder is listed, and definition numbers follow from
// them. A packed tile id holds a definition number, so it means the same tile only with the same
// sets loaded in the same order.
void CTileSets::ScanSetFolder(const char* folder) {
  if (!mBaseLoading) {
    // A campaign's sets replace the previous campaign's; the base sets stay.
    for (std::uint32_t d = mBaseDefCount; d < mDefCount; ++d) std::memset(&mDefs[d], 0, sizeof(TTileDef));
    for (std::uint32_t s = mBaseSetCount; s < mSetCount; ++s) std::memset(&mSets[s], 0, sizeof(TTileSet));
    mDefCount = mBaseDefCount;
    mSetCount = mBaseSetCount;
    // A default tile from a removed set would point at a cleared definition. One from a base set
    // is kept, and ReadDefinition then passes over a campaign's own DEFAULT.
    if (mHasDefault && mDefaultSet >= mBaseSetCount) {
      mHasDefault = false;
      mDefaultTile = mDefaultSet = mDefaultOrdinal = mDefaultGroup = 0;
    }
  }
  std::string pattern = std::string(folder) + "/*.*";
  auto entries = FindFilesInDir(pattern.c_str(), false);
  for (std::uint32_t i = 0; i < entries->mArrayCount; ++i) {
    const KernelFindData& entry = entries->mArray[i];
    // Takes folders only, and skips "." and ".." along with any folder whose name starts with a
    // dot.
    if (!(entry.attributes & OS_FILE_ATTRIBUTE_DIRECTORY) || entry.fileName[0] == '.') continue;
    if (std::strlen(entry.fileName) > TILE_NAME_MAX)
      KernelFatalErrorF("Dir name is too long for tile directory:\n%s", entry.fileName);
    if (mSetCount >= MAX_TILE_SETS) KernelFatalErrorF("Too many tile sets, max is %u", MAX_TILE_SETS);
    // The slot is counted before its file is read, because ReadDefinition adds to
    // mSets[setIndex].defCount as it goes.
    std::uint32_t setIndex = mSetCount++;
    TTileSet& set = mSets[setIndex];
    std::memset(&set, 0, sizeof(set));
    // The set owns the run from firstDef to firstDef + defCount - 1. If the sets before it hold 10
    // definitions, its first is number 10.
    set.firstDef = mDefCount;
    std::memcpy(set.name, entry.fileName, std::strlen(entry.fileName));   // at most 31, checked above
    std::string setFolder = std::string(folder) + "/" + entry.fileName;
    ReadSet(setFolder.c_str(), set, setIndex);
  }
}

// Fills the set's crater pictures and reads its definitions in file order. The crater handles may
// be 0, which is not an error here.
void CTileSets::ReadSet(const char* setFolder, TTileSet& set, std::uint32_t setIndex) {
  char path[KERNEL_MAX_PATH];
  std::snprintf(path, sizeof(path), "%s/CRATERS.TGA", setFolder);
  set.craterTexture = WorldFindTexture(path, false);
  std::snprintf(path, sizeof(path), "%s/CRATERS_M.TGA", setFolder);
  set.craterMask = WorldFindTexture(path, false);

  std::snprintf(path, sizeof(path), "%s/TILES.TXT", setFolder);
  CParserFile file(path, true, false);
  std::uint32_t fileStyle = 0;
  const char* style = nullptr;
  // A STYLE in the file's default chunk holds for the whole file, so it is looked up before any
  // definition is read. Without it the style is 0, "NOSTYLE".
  if (file.GetDefaultChunk() && file.GetDefaultChunk()->GetString("STYLE", style)) fileStyle = FindStyle(style, true);
  for (std::uint32_t c = 0; c < file.GetChunkCount(); ++c)
    ReadDefinition(file, c, path, fileStyle, setFolder, setIndex, c);
}

// The definition is built in a local and appended only after its last check. Until then mDefCount
// is the number it is going to get, which the default tile relies on.
void CTileSets::ReadDefinition(CParserFile& file, std::uint32_t chunkIndex, const char* fileName,
                               std::uint32_t fileStyle, const char* setFolder, std::uint32_t setIndex,
                               std::uint32_t ordinal) {
  CParserChunk& chunk = *file.GetChunk(static_cast<std::int32_t>(chunkIndex));
  const char* name = chunk.GetName();
  if (std::strlen(name) > TILE_NAME_MAX)
    KernelFatalErrorF("Tile Def name is too long (%s), max is %u.\nIn %s", name, TILE_NAME_MAX, fileName);
  if (mDefCount >= MAX_TILE_DEFS) KernelFatalErrorF("Too many tile definitions, max is %u", MAX_TILE_DEFS);

  TTileDef def;
  std::memset(&def, 0, sizeof(def));
  std::snprintf(def.name, sizeof(def.name), "%s", name);
  def.style = static_cast<std::uint8_t>(fileStyle);
  // The cleared bytes would read as terrain row 0, a real row, so each cell is marked as having no
  // terrain.
  for (auto& row : def.cells)
    for (TTileCell& cell : row) cell.terrain = TILE_TERRAIN_NONE;

  bool water = false;
  chunk.GetBool("WATER", water);
  std::int32_t layer = 0;
  // Tested while still 32 bits wide: narrowed first, a LAYER of 256 would pass as 0.
  if (chunk.GetValue("LAYER", layer) && (layer < 0 || layer > 2))
    KernelFatalErrorF("LAYER value invalid in %s (%s)", name, fileName);
  def.layer = static_cast<std::uint8_t>(layer);
  const char* text = nullptr;
  // Replaces the file's style for this definition alone.
  if (chunk.GetString("STYLE", text)) def.style = static_cast<std::uint8_t>(FindStyle(text, true));
  if (chunk.GetString("GROUP", text)) def.group = static_cast<std::uint8_t>(AddGroupName(text, true));
  if (chunk.GetString("EDGE", text)) {
    def.edgeKind = KindNumber(text, kTileEdgeKinds, TILE_EDGE_KIND_COUNT);
    if (!def.edgeKind) KernelWarning("WARNING: Unknown EDGE %s in %s (%s)", text, name, fileName);
    // Kinds 1 and 2 keep the group from GROUP. From 3 on the kind's name takes its place, so EDGE
    // "WATER" puts the tile in group "WATER". An unknown kind is 0 and changes no group.
    if (def.edgeKind > kFirstEdgePiece) def.group = static_cast<std::uint8_t>(AddGroupName(text, true));
  }
  if (chunk.GetString("ROAD", text)) {
    def.roadKind = KindNumber(text, kTileRoadKinds, TILE_ROAD_KIND_COUNT);
    if (!def.roadKind) KernelWarning("WARNING: Unknown ROAD %s in %s (%s)", text, name, fileName);
    // ROAD is read last, so its value wins over a group set by GROUP or EDGE.
    def.group = static_cast<std::uint8_t>(AddGroupName(text, true));
  }
  // Any value that starts with Y turns freely and exactly "180" allows the half turn; any other
  // value leaves the tile fixed. The free turn of ground tiles applies only when the tag is
  // absent, so "N" on layer 0 does hold the tile still.
  if (chunk.GetString("AUTOROTATE", text)) {
    if (KernelFoldCase(static_cast<unsigned char>(text[0])) == 'Y') def.rotation = TILE_ROTATE_FREE;
    else if (std::strcmp(text, "180") == 0) def.rotation = TILE_ROTATE_180;
  } else if (def.layer == 0) {
    def.rotation = TILE_ROTATE_FREE;
  }
  bool isDefault = false;
  // Only the first DEFAULT counts. The block stands after GROUP, EDGE and ROAD because it copies
  // the final group.
  if (chunk.GetBool("DEFAULT", isDefault) && isDefault && !mHasDefault) {
    mHasDefault = true;
    mDefaultTile = TilePackId(mDefCount, 0, 0);
    mDefaultSet = setIndex;
    mDefaultOrdinal = ordinal;
    mDefaultGroup = def.group;
  }

  char tag[4][32];
  // Collects the missing tags of all cells, so that one fatal message lists them together.
  std::string missing;
  for (std::uint32_t y = 0; y < TILE_DEF_SIZE; ++y) {
    for (std::uint32_t x = 0; x < TILE_DEF_SIZE; ++x) {
      TTileCell& cell = def.cells[y][x];
      // Tags give x before y while the array is [y][x]: "TERRAIN_3_0" belongs to cells[0][3].
      std::snprintf(tag[0], sizeof(tag[0]), "TERRAIN_%u_%u", x, y);
      std::snprintf(tag[1], sizeof(tag[1]), "TEXX_%u_%u", x, y);
      std::snprintf(tag[2], sizeof(tag[2]), "TEXY_%u_%u", x, y);
      std::snprintf(tag[3], sizeof(tag[3]), "TEXTURE_%u_%u", x, y);
      bool has[4] = {};
      // The peek tells a tag with an empty value, which is fatal, from an absent tag, which may be
      // allowed.
      const char* terrain = PeekTagData(chunk, tag[0]);
      if (terrain && !*terrain) KernelFatalErrorF("Invalid tag %s in %s (%s) missing terrain string", tag[0], name, fileName);
      if (terrain && chunk.GetString(tag[0], terrain)) {
        has[0] = true;
        std::int32_t row = FindTerrainType(terrain);
        // An unknown name is recorded and is not fatal. Table rows stay below 64, so they cannot
        // clash with the markers 254 and 255.
        cell.terrain = row < 0 ? TILE_TERRAIN_UNKNOWN : static_cast<std::uint8_t>(row);
      }
      has[1] = chunk.GetByte(tag[1], cell.texX);
      has[2] = chunk.GetByte(tag[2], cell.texY);
      std::int32_t texture = 0;
      if (chunk.GetValue(tag[3], texture)) {
        has[3] = true;
        char path[KERNEL_MAX_PATH];
        // The number picks the files: 7 means "TEX7.tga" with the mask "TEX7_M.tga" in the set's
        // folder.
        std::snprintf(path, sizeof(path), "%s/TEX%d.tga", setFolder, texture);
        cell.texture = WorldFindTexture(path, false);
        std::snprintf(path, sizeof(path), "%s/TEX%d_M.tga", setFolder, texture);
        cell.mask = WorldFindTexture(path, false);
        // The flag follows the tag and not the handle, so a run without a texture loader, where
        // handles are 0, still passes the check of cell (0, 0).
        cell.flags |= TILE_CELL_TEXTURED;
      }
      // Water marks all 16 cells, including those that name no picture.
      if (water) cell.flags |= TILE_CELL_WATER;
      // A cell with none of the four tags is simply unused. With "TEXX_1_0" alone, a layer 0 tile
      // is reported for TERRAIN, TEXY and TEXTURE, a higher layer only for TEXY and TEXTURE.
      if (!has[0] && !has[1] && !has[2] && !has[3]) continue;
      // A cell that names any part of its picture must name all of it; ground cells also
      // need their terrain.
      for (int t = def.layer == 0 ? 0 : 1; t < 4; ++t)
        if (!has[t]) missing += std::string(tag[t]) + "\n";
    }
  }
  if (!missing.empty()) KernelFatalErrorF("Tile %s (%s) is missing some elements:\n%s", name, fileName, missing.c_str());
  // GetTileVariant falls back to cell (0, 0), so that cell has to have a picture.
  if (!(def.cells[0][0].flags & TILE_CELL_TEXTURED))
    KernelFatalErrorF("Tile %s (%s):  All tiles must have at least one tile at 0,0", name, fileName);

  def.set = static_cast<std::uint16_t>(setIndex);
  // Both counts grow together; this keeps the set's run of definitions unbroken.
  mDefs[mDefCount++] = def;
  mSets[setIndex].defCount++;
}

// A base set and a campaign set may share a name, so the search goes on through later sets of that
// name. The first match wins, which puts base definitions ahead.
const TTileDef* CTileSets::FindTileDef(const char* setName, const char* defName, bool mustExist) const {
  for (std::uint32_t s = 0; s < mSetCount; ++s) {
    const TTileSet& set = mSets[s];
    if (KernelStricmp(set.name, setName) != 0) continue;
    for (std::uint32_t d = set.firstDef; d < set.firstDef + set.defCount; ++d)
      if (KernelStricmp(mDefs[d].name, defName) == 0) return &mDefs[d];
  }
  if (mustExist || mDefCount == 0) return nullptr;
  return &mDefs[0];
}

const TTileDef* CTileSets::GetTileDef(std::uint32_t id) const {
  if (mDefCount == 0) return nullptr;
  std::uint32_t def = TileIdDef(id);
  return &mDefs[def < mDefCount ? def : 0];
}

// Gives the tile's set, reached through its definition; the group index in TTileDef plays no part.
const TTileSet* CTileSets::GetGroupForTile(std::uint32_t id) const {
  if (mSetCount == 0) return nullptr;
  std::uint32_t def = TileIdDef(id);
  return &mSets[def < mDefCount ? mDefs[def].set : 0];
}

// The id 0x00030201 is definition 3, y 2, x 1, and so gives cells[2][1] of that definition.
const TTileCell* CTileSets::GetTileVariant(std::uint32_t id) const {
  if (mDefCount == 0) return nullptr;
  std::uint32_t def = TileIdDef(id);
  if (def >= mDefCount) return &mDefs[0].cells[0][0];
  // Each number can be as high as 255, so both are checked before they index the 4 x 4 block.
  std::uint32_t x = TileIdCellX(id), y = TileIdCellY(id);
  // Cell numbers past the 4 x 4 block read cell (0, 0) rather than another definition.
  if (x >= TILE_DEF_SIZE || y >= TILE_DEF_SIZE) return &mDefs[def].cells[0][0];
  return &mDefs[def].cells[y][x];
}
