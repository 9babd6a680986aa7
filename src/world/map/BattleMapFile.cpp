// The scenario map file (".RKM"): reading every generation of it into the map, and writing
// the current one.
#include "world/map/BattleMap.h"

#include "data/CampaignAccess.h"
#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "data/ParserNumber.h"
#include "data/ParserWrite.h"
#include "kernel/files/KernelEndian.h"
#include "kernel/diagnostics/KernelRefusal.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "world/map/BattleTextManager.h"
#include "world/map/MapHost.h"
#include "world/content/ObjectManager.h"
#include "world/units/SideArena.h"
#include "world/content/TileSets.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Side of the square map made when the file was not found, and the width or height taken when the
// TILES chunk gives none.
constexpr std::int32_t kMissingMapSize = 64;
constexpr std::size_t kEntryMax = 255;   // dictionary entries, in characters

// The data of every line of a chunk with the tag, in file order (what repeated lookups of
// the tag would return), at most `max` of them.
std::vector<const char*> CollectLines(CParserChunk& chunk, const char* tag, std::size_t max) {
  std::vector<const char*> lines;
  // A line's place in the result is the number that later lines use to refer to it, so file order
  // must be kept. Lines already marked as read are passed over. The pointers lead to the chunk's
  // own data and must not be used once the chunk is gone.
  for (std::uint32_t i = 0; i < chunk.GetLineCount() && lines.size() < max; ++i) {
    const TParserLine* line = chunk.FindLineByKey(i);
    if (line && !line->mRead && KernelStricmp(line->mTag, tag) == 0) lines.push_back(line->mData);
  }
  return lines;
}

// "a:b:c:d" cut at its first `count` colons into count + 1 fields.
bool SplitEntry(const char* text, std::size_t count, std::vector<std::string>& fields) {
  // The fields are assigned in place: a caller that keeps its list reuses their storage.
  fields.resize(count + 1);
  // The last field takes whatever follows the last cut, further colons included: "a:b:c" with a
  // count of 1 gives "a" and "b:c". With too few colons the answer is false and the remaining
  // fields may still hold text from an earlier call, so they must not be used then.
  for (std::size_t i = 0; i < count; ++i) {
    const char* colon = std::strchr(text, ':');
    if (!colon) return false;
    fields[i].assign(text, static_cast<std::size_t>(colon - text));
    text = colon + 1;
  }
  fields[count].assign(text);
  return true;
}

// Accepts 0 to 3, the cell numbers along one side of a tile. "3" passes, while "4" or text that is
// no number clears ok. The returned number means something only while ok is true.
std::int32_t ParseCell(const std::string& text, bool& ok) {
  std::uint32_t value = 0;
  ok = ParserReadUnsigned(text.c_str(), value) && value <= 3;
  return static_cast<std::int32_t>(value);
}

// At most size - 1 characters, always terminated; `text` need not be.
void CopyName(char* out, std::size_t size, const char* text) {
  // The whole buffer is zeroed before the copy, which gives the terminator and leaves an empty
  // name for a null text. For the same reason text must not point into out. A size of 0 is not
  // allowed, because size - 1 would wrap.
  std::memset(out, 0, size);
  if (text) std::memcpy(out, text, strnlen(text, size - 1));
}

// The index is the distance from definition 0, which holds only for a pointer into the tile sets'
// own array. A null definition counts as definition 0.
std::uint32_t TileDefIndex(const TTileDef* def) {
  return gTileSets && def ? static_cast<std::uint32_t>(def - &gTileSets->GetDef(0)) : 0;
}

// The layer word of a tile entry "name:set:x:y"; fatal for a malformed entry, a cell out
// of range or a cell whose terrain the terrain table does not know.
std::uint32_t TileWordFromEntry(const char* entry, std::uint32_t layer, const char* path) {
  // One list for every tile of every read on this thread.
  thread_local std::vector<std::string> fields;
  // Three cuts give name, set, x and y. The lines below use the fields without a further test, so
  // they count on KernelFatalErrorF not returning.
  if (!SplitEntry(entry, 3, fields)) KernelFatalErrorF("Malformed line: %s\nin file %s", entry, path);
  // The set name is passed first although it stands second in the entry. A tile that is not found
  // is no error: the terrain test is skipped and the word is packed with definition 0 and the cell
  // from the entry.
  const TTileDef* def = gTileSets ? gTileSets->FindTileDef(fields[1].c_str(), fields[0].c_str(), false) : nullptr;
  bool okX = false, okY = false;
  std::int32_t cx = ParseCell(fields[2], okX), cy = ParseCell(fields[3], okY);
  if (!okX || !okY) KernelFatalErrorF("Tile coords out of range in %s\nin %s", entry, path);
  if (def && def->Cell(static_cast<std::uint32_t>(cx), static_cast<std::uint32_t>(cy)).terrain == TILE_TERRAIN_UNKNOWN)
    KernelFatalErrorF("Using a tile without a valid terrain definition: tile is %s\n%s", def->name, path);
  std::uint32_t word = TilePackId(TileDefIndex(def), static_cast<std::uint32_t>(cx), static_cast<std::uint32_t>(cy));
  // Layers 1 and 2 carry the top bit, so a word made for them is nonzero even for definition 0,
  // cell 0, 0. Save relies on this when it takes a 0 in these layers for an empty one.
  return layer > 0 ? word | 0x80000000u : word;
}

// The entry text of a layer word: tile name, set name, cell x, cell y.
std::string TileEntry(std::uint32_t word) {
  // The reverse of TileWordFromEntry. An unknown definition or set leaves its name empty but keeps
  // the three colons, so the text can still be split on reading.
  const TTileDef* def = gTileSets ? gTileSets->GetTileDef(word) : nullptr;
  const TTileSet* set = gTileSets ? gTileSets->GetGroupForTile(word) : nullptr;
  char text[kEntryMax + 1];
  std::snprintf(text, sizeof(text), "%s:%s:%u:%u", def ? def->name : "", set ? set->name : "", TileIdCellX(word),
                TileIdCellY(word));
  return text;
}

// A null definition gives ":", which SplitEntry cuts into two empty fields instead of refusing it.
std::string ObjectEntry(const CObjectDef* def) {
  const char* set = gObjectManager && def ? gObjectManager->GetObjectSet(def).name : "";
  char text[kEntryMax + 1];
  std::snprintf(text, sizeof(text), "%s:%s", def ? def->name : "", set);
  return text;
}

// Lines written after this header belong to the new chunk, so the order of the calls in Save
// decides where a tag ends up.
void Chunk(std::FILE* file, const char* name) { std::fprintf(file, "\n[%s]\n", name); }

// Tag helpers: "NAME%d_%d" with one or two numbers.
struct Tag {
  // The text lives inside the object. A Tag built within a call lasts until that statement ends,
  // which is long enough for the lookup or write; a pointer kept longer would dangle.
  char text[PARSER_FILE_MAX_NAME];
  Tag(const char* format, std::int32_t a) { std::snprintf(text, sizeof(text), format, a); }
  Tag(const char* format, std::int32_t a, std::int32_t b) { std::snprintf(text, sizeof(text), format, a, b); }
  Tag(const char* format, std::int32_t a, std::int32_t b, std::int32_t c) {
    std::snprintf(text, sizeof(text), format, a, b, c);
  }
  operator const char*() const { return text; }
};

// "<prefix><a>_<b>" for two numbers that are never negative, put together without the
// formatter: every tile of a map asks for three of these as it is read.
struct TileTag {
  char text[PARSER_FILE_MAX_NAME];
  TileTag(const char* prefix, std::uint32_t a, std::uint32_t b) {
    const std::size_t length = std::strlen(prefix);
    std::memcpy(text, prefix, length);
    // One byte is held back from the number conversion so the closing zero has room. The prefix
    // "T" with 70 and 2 gives "T70_2".
    char* const end = text + sizeof text - 1;
    char* at = std::to_chars(text + length, end, a).ptr;
    *at++ = '_';
    *std::to_chars(at, end, b).ptr = 0;
  }
  operator const char*() const { return text; }
};

}  // namespace

// The default constructor finishes first, so loading works on a complete object, and its
// destructor runs if the load throws.
CBattleMap::CBattleMap(const char* path, CCampaignAccess* archive) : CBattleMap() { LoadScenario(path, archive); }

void CBattleMap::LoadScenario(const char* path, CCampaignAccess* archive) {
  // The file comes first because it supplies the three lighting names, the tiles and the heights.
  // Slot 0 is then made current, and the mesh is built last, when ground and lighting are in
  // place.
  LoadMapFile(path, archive);
  for (std::uint32_t i = 0; i < 3; ++i) LoadLightingSlot(mLightingSlots[i], mLighting[i], i);
  mCurrentLighting = mLightingSlots[0];
  ApplyCurrentLighting();
  BuildTerrainMesh();
}

void CBattleMap::LoadMapFile(const char* path, CCampaignAccess* archive) {
  CMapHost& host = GetMapHost();
  // 1. What the file fills starts empty; points for co-op, side ids, reinforcements and
  // squad textures keep what they were.
  while (mObjectCount > 0) RemoveObjectRecord(mObjectCount - 1);
  std::memset(mBonusNames, 0, sizeof(mBonusNames));
  // ReadMapExtras appends names at this count, so it has to go back to 0 together with the array.
  mBonusCount[0] = mBonusCount[1] = 0;
  ClearAITeams();
  std::memset(mPlacements, 0, sizeof(mPlacements));
  mPlacementCount[0] = mPlacementCount[1] = 0;
  std::memset(mAIPoints, 0, sizeof(mAIPoints));
  mPoints[0] = mPoints[1] = 0;
  mFlags = 0;
  // Names are copied only when their tag is present, so one from the previous map would otherwise
  // stay. An empty style also tells ReadMapFile to take the style of the first tile.
  std::memset(mStyle, 0, sizeof(mStyle));
  std::memset(mLighting, 0, sizeof(mLighting));
  std::memset(mScenarioMarks, 0, sizeof(mScenarioMarks));
  mGoalCount = 0;
  // Goals are held only for a preview or the editor. Elsewhere the block stays null, which makes
  // ReadMapExtras skip the AUTOACH chunk and Save leave it out.
  mGoalBlock.reset();
  if (host.IsPreviewOrEditor()) mGoalBlock = std::make_unique<TAutoAchievementGoal[]>(MAX_MAP_GOALS);

  // 2. The file and its checksum.
  std::unique_ptr<CParserFile> file =
      archive ? archive->OpenParserFile(path, false, true) : std::make_unique<CParserFile>(path, false, true);
  ReadMapFile(*file);
}

bool CBattleMap::LoadUntrustedMapFile(const char* path, CCampaignAccess* archive, std::string& reason) {
  // Read once into a map of its own, so a refused file leaves this one as it was.
  if (!KernelReadRefusing([&] { CBattleMap().LoadMapFile(path, archive); }, reason)) return false;
  // The second read opens the file again and fills this map, and it can be refused as well. Rain,
  // text markers and plugin chunks go to the host rather than into the map, so the trial read
  // passes them on too.
  return KernelReadRefusing([&] { LoadMapFile(path, archive); }, reason);
}

bool CBattleMap::CheckUntrustedMap(const void* bytes, std::size_t length, std::string& reason,
                                   const CSideArena* squads) {
  return KernelReadRefusing(
      [&] {
        // The parser works from the bytes in memory and the map is a temporary, so the caller gets
        // just the answer and the reason. With null squads, unit names are looked up in
        // gSideArena.
        CParserFile file(bytes, length, true, nullptr);
        CBattleMap().ReadMapFile(file, squads);
      },
      reason);
}

// Expects a map whose contents LoadMapFile has cleared or that has just been constructed, since
// most tags change a member only when they are present. A file that was not found is no error
// here; it gives a plain map.
void CBattleMap::ReadMapFile(CParserFile& source, const CSideArena* squads) {
  CMapHost& host = GetMapHost();
  CParserFile* file = &source;
  bool skirmish = host.IsSkirmishMap();
  mFileChecksum = skirmish ? 0 : file->GetCRC();

  if (!file->WasFound()) {
    // 3. A map of the default tile.
    std::uint32_t fill = gTileSets ? gTileSets->GetDefaultTile() : 0;
    Allocate(kMissingMapSize, kMissingMapSize, false, fill, 0, 0);
  } else {
    // 4. Header.
    CParserChunk& top = *file->GetDefaultChunk();
    // These starting values stand for missing keys. A file without VERSION counts as version 0 and
    // is read with the older tile and object tags.
    std::int32_t version = 0, points = 0, rain = 0;
    bool deploy = false;
    top.GetValue("POINTS0", mPoints[0]);
    top.GetValue("POINTS1", mPoints[1]);
    top.GetValue("POINTSCOOP", mPointsCoop);
    top.GetValue("VERSION", version);
    top.GetBool("DEPLOY", deploy);
    top.GetUnsigned("FLAGS", mFlags);
    top.GetValue("SIDEID0", mSideId[0]);
    top.GetValue("SIDEID1", mSideId[1]);
    const char* text = nullptr;
    if (top.GetString("STYLE", text)) CopyName(mStyle, sizeof(mStyle), text);
    const char* const lightingTags[3] = {"LIGHTING", "LIGHTING_TWILIGHT", "LIGHTING_NIGHT"};
    for (std::uint32_t i = 0; i < 3; ++i)
      if (top.GetString(lightingTags[i], text)) CopyName(mLighting[i], sizeof(mLighting[i]), text);
    // A map without the key has none, whatever the battle's last map had.
    top.GetValue("RAIN", rain);
    host.SetRain(rain);
    std::uint32_t minutes = 0;
    // A missing time keeps the earlier value. The number is cut to 16 bits, so 70000 would be
    // stored as 4464.
    if (top.GetUnsigned("STARTTIME", minutes)) mStartTime = static_cast<std::uint16_t>(minutes);
    if (top.GetUnsigned("MINPERTURN", minutes)) mMinPerTurn = static_cast<std::uint16_t>(minutes);
    // A nonzero POINTS replaces both POINTS0 and POINTS1, so it has to be handled after them.
    if (top.GetValue("POINTS", points) && points != 0) mPoints[0] = mPoints[1] = points;
    // The co-op points may not exceed those of side 0, which must be final by now: POINTS 500 with
    // POINTSCOOP 800 gives 500.
    mPointsCoop = std::min(mPointsCoop, mPoints[0]);
    // 0 means no deployment, 1 plain deployment, and 2 deployment with bit 1 of the flags set.
    // That bit has no effect here without DEPLOY. Save writes FLAGS as 3 or 1 to bring the same
    // value back.
    mDeployment = deploy ? ((mFlags & 2) ? 2 : 1) : 0;

    // 5. The computer opponent's points and teams.
    if (CParserChunk* chunk = file->FindChunk("AIPOINTS")) {
      for (std::int32_t i = 0; i < static_cast<std::int32_t>(MAX_AI_POINTS); ++i) {
        // Made anew for each point, so a missing line gives 0, 0 and not the point before it.
        std::int32_t xy[2] = {0, 0};
        chunk->GetValueArray(Tag("P%d", i), xy, 2);
        mAIPoints[i].x = xy[0];
        mAIPoints[i].y = xy[1];
      }
    }
    if (CParserChunk* chunk = file->FindChunk("TEAM")) {
      for (std::int32_t s = 0; s < 2; ++s) {
        for (std::int32_t t = 0; t < static_cast<std::int32_t>(MAX_AI_TEAMS); ++t) {
          MapAITeam& team = mAITeams[s][t];
          // A number that the file leaves out keeps what ClearAITeams put there.
          chunk->GetValue(Tag("A%d_%d", s, t), team.a);
          for (std::int32_t k = 0; k < 4; ++k) chunk->GetValue(Tag("D%d_%d_%d", s, t, k), team.d[k]);
        }
      }
    }

    // The tiles must come first, because ReadMapTiles allocates the map. The heights count their
    // corners from its width and height, and units and tile data are tested against its edges.
    ReadMapTiles(*file, version, skirmish);
    ReadMapHeights(*file);
    ReadMapObjects(*file, version);
    ReadMapUnits(*file, squads ? squads : gSideArena);
    ReadMapExtras(*file);
  }

  // 13. Objects stand on the ground; a map without a style takes its first tile's.
  UpdateObjectHeights();
  // This has to wait until the tiles are read or filled in. The ground layer of the first tile
  // decides.
  if (!mStyle[0] && gTileSets && !mTiles.empty()) {
    const TTileDef* def = gTileSets->GetTileDef(mTiles[0].layers[0]);
    if (def) CopyName(mStyle, sizeof(mStyle), gTileSets->GetStyleName(def->style));
  }
}

// From version 2 on, a dictionary of DE lines names the tiles and a line such as "T5_1 3 2" puts
// entry 3 with rotation 2 on layer 1 of tile 5. Older files spell the tile out in TILE5_1 and its
// rotation in ROT5_1. Both ways end in TileWordFromEntry.
void CBattleMap::ReadMapTiles(CParserFile& file, std::int32_t version, bool skirmish) {
  CParserChunk* chunk = file.FindChunk("TILES");
  // The chunk is used straight after this test, which is sound only because the fatal error does
  // not return.
  if (!chunk) KernelFatalErrorF("Missing TILES chunk in map file: %s", file.GetName());
  std::int32_t w = kMissingMapSize, h = kMissingMapSize;
  chunk->GetValue("WIDTH", w);
  chunk->GetValue("HEIGHT", h);
  // Maps come with downloads and saves: a size the map cannot hold is refused.
  if (!IsValidSize(w, h))
    KernelFatalErrorF("Map size %d x %d in %s is invalid (must be 1 to %d on each side)", w, h, file.GetName(),
                      MAX_MAP_SIDE);
  Allocate(w, h, false, 0, 0, 0);

  std::vector<const char*> dictionary;
  if (version >= 2) {
    std::int32_t count = 0;
    chunk->GetValue("DIC", count);
    // DIC is just an upper limit. With fewer DE lines the dictionary is shorter, so indexes are
    // tested against its real size.
    if (count > 0) dictionary = CollectLines(*chunk, "DE", static_cast<std::size_t>(count));
  }
  // A skirmish map may come without tiles, as Save writes it when terrainLess is set. It keeps the
  // fill from Allocate. Leaving here, before sequential lookup is switched on, means there is
  // nothing to switch back.
  if (dictionary.empty() && skirmish) return;

  // The loop asks for its tags in the order Save writes them, tile by tile and layer by layer. The
  // mode is switched off again after the loop.
  chunk->SetSequential(true);
  for (std::int32_t i = 0; i < w * h; ++i) {
    MapTile& tile = mTiles[static_cast<std::size_t>(i)];
    for (std::int32_t layer = 0; layer < 3; ++layer) {
      std::int32_t rotation = 0;
      const char* entry = nullptr;
      const auto cell = static_cast<std::uint32_t>(i), level = static_cast<std::uint32_t>(layer);
      const TileTag rotationKey(version >= 2 ? "T" : "ROT", cell, level);
      if (version >= 2) {
        // -1 stands for no entry and 0 for no rotation, in case the line holds fewer than two
        // numbers.
        std::int32_t values[2] = {-1, 0};
        if (chunk->GetValueArray(rotationKey, values, 2) > 0) {
          rotation = values[1];
          // A negative index or one past the dictionary is passed over without an error: the layer
          // keeps its word from Allocate, but the rotation still applies.
          if (values[0] >= 0 && static_cast<std::size_t>(values[0]) < dictionary.size()) entry = dictionary[values[0]];
        }
      } else {
        chunk->GetValue(rotationKey, rotation);
        chunk->GetString(TileTag("TILE", cell, level), entry);
      }
      // Tested before the value is narrowed to a byte, where 256 would turn into 0 and pass for a
      // good rotation.
      if (rotation < 0 || rotation > 3) KernelFatalErrorF("Bad ROT value %s = %d", rotationKey.text, rotation);
      tile.rotation[layer] = static_cast<std::uint8_t>(rotation);
      if (entry) tile.layers[layer] = TileWordFromEntry(entry, static_cast<std::uint32_t>(layer), file.GetName());
    }
  }
  chunk->SetSequential(false);
}

void CBattleMap::ReadMapHeights(CParserFile& file) {
  // Set ahead of the returns below, so it holds for every height form, also for the older ones
  // that give both heights of a corner the same value.
  mGroundMayDiffer = true;
  // Corners are one more than tiles in each direction: 64 x 64 tiles have 65 x 65 = 4225. mHeights
  // holds two heights for each, the first set at c and the second at corners + c.
  std::size_t corners = static_cast<std::size_t>(mWidth + 1) * static_cast<std::size_t>(mHeight + 1);
  std::vector<std::uint8_t> bytes;
  CParserChunk* chunk = file.FindChunk("FPHEIGHT");
  if (chunk) {
    // Four bytes a corner suit both forms in this chunk, two 16-bit heights or one 32-bit value.
    // For 4225 corners that is 16900 bytes.
    bytes.assign(corners * 4, 0);
    if (chunk->GetBinary("HEIGHTDUO", bytes.data(), static_cast<std::uint32_t>(bytes.size()))) {
      for (std::size_t c = 0; c < corners * 2; ++c)
        mHeights[c] = static_cast<std::int16_t>(KernelReadLE16(&bytes[c * 2]));
      return;
    }
    // The older form: 32-bit corners whose low half is the height.
    if (chunk->GetBinary("HEIGHT", bytes.data(), static_cast<std::uint32_t>(bytes.size()))) {
      for (std::size_t c = 0; c < corners; ++c)
        mHeights[c] = mHeights[corners + c] = static_cast<std::int16_t>(KernelReadLE16(&bytes[c * 4]));
    }
    // Once FPHEIGHT exists, the float chunk is not tried, even if neither tag could be read. The
    // heights then stay as Allocate left them.
    return;
  }
  // The oldest form: float levels.
  chunk = file.FindChunk("HEIGHT");
  if (!chunk) return;
  bytes.assign(corners * 4, 0);
  if (!chunk->GetBinary("HEIGHT", bytes.data(), static_cast<std::uint32_t>(bytes.size()))) return;
  for (std::size_t c = 0; c < corners; ++c) {
    // One level is 256 height units, so 1.5 becomes 384.
    float level = KernelReadLEFloat(&bytes[c * 4]) * 256.0f;
    // The limits come before the cast because converting a float outside the 16-bit range is
    // undefined. The first test is written as a negation so that a NaN fails it and becomes
    // -32768. A level of 200 gives 51200 and is held at 32767.
    std::int16_t value = !(level > -32768.0f) ? -32768 : level > 32767.0f ? 32767 : static_cast<std::int16_t>(level);
    mHeights[c] = mHeights[corners + c] = value;
  }
}

void CBattleMap::ReadMapObjects(CParserFile& file, std::int32_t version) {
  CParserChunk* chunk = file.FindChunk("OBJECTS");
  if (!chunk) KernelFatalErrorF("Missing OBJECTS chunk in map file: %s", file.GetName());
  std::uint32_t count = 0;
  chunk->GetUnsigned("OBJECTCOUNT", count);
  // Tested before the loop, since each object takes the next slot of mObjects and the loop has no
  // test of its own.
  if (count > MAX_MAP_OBJECTS) KernelFatalError("index<MAX_MAP_OBJECTS", __FILE__, __LINE__);
  std::vector<const char*> dictionary;
  if (version >= 2) {
    std::int32_t entries = 0;
    chunk->GetValue("DIC", entries);
    if (entries > 0) dictionary = CollectLines(*chunk, "DE", static_cast<std::size_t>(entries));
  }
  chunk->SetSequential(true);
  for (std::uint32_t j = 0; j < count; ++j) {
    std::int32_t n = static_cast<std::int32_t>(j);
    const char* entry = nullptr;
    // From version 2 on the format is a plain "O", so the number is ignored and every object asks
    // for the same tag. Which object a line belongs to then depends on its order in the file.
    // Older files number the tag, as in OBJ7.
    Tag entryKey(version >= 2 ? "O" : "OBJ%d", n);
    if (version >= 2) {
      std::int32_t index = -1;
      if (chunk->GetValue(entryKey, index) && index >= 0 && static_cast<std::size_t>(index) < dictionary.size())
        entry = dictionary[index];
    } else {
      chunk->GetString(entryKey, entry);
    }
    // Unlike a tile layer, an object has no fill to fall back on, so a missing or out-of-range
    // entry is fatal.
    if (!entry) KernelFatalErrorF("Missing OBJ entry %s\nin %s", entryKey.text, file.GetName());
    std::vector<std::string> fields;
    if (!SplitEntry(entry, 1, fields)) KernelFatalErrorF("Malformed OBJ entry %s\nin %s", entry, file.GetName());
    // The entry is "name:set", and the set goes in first. An object that is not found stays in the
    // map with a null definition and skips the terrain test.
    CObjectDef* def = gObjectManager ? gObjectManager->FindObject(fields[1].c_str(), fields[0].c_str()) : nullptr;
    if (def && def->terrain == OBJECT_TERRAIN_UNKNOWN)
      KernelFatalErrorF("Using an object without a valid terrain definition: object is %s\n%s", def->name,
                        file.GetName());

    // The slot is zeroed because it may hold an earlier object. It is counted only after its
    // fields are filled, so a refusal halfway leaves it outside the list.
    MapObject& object = mObjects[mObjectCount];
    std::memset(&object, 0, sizeof(object));
    object.def = def;
    Tag positionKey(version >= 2 ? "OP" : "OBJPOS%d", n);
    if (!chunk->GetVector(positionKey, object.transform[3]))
      KernelFatalErrorF("Missing OBJPOS entry %s\nin %s", positionKey.text, file.GetName());
    // Zeroing left a scale of 0. The older form relies on this 1 when OBJSCALE is missing.
    object.scale = 1.0f;
    if (version >= 2) {
      // Scale, rotation and D flag; components left out keep 1, 0 and 0.
      float od[3] = {1.0f, 0.0f, 0.0f};
      const char* text = nullptr;
      if (chunk->GetString("OD", text)) {
        for (float& v : od) {
          while (*text == ' ' || *text == '\t' || *text == ',') ++text;
          // The scan reports how many characters it used, and 0 ends the list. "1.5, 90" gives
          // scale 1.5 and rotation 90 and leaves the flag at 0.
          std::size_t used = ParserScanFloat(text, v);
          if (!used) break;
          text += used;
        }
      }
      object.scale = od[0];
      object.rotation = od[1];
      object.drawFlag = od[2] != 0.0f ? 1 : 0;
    } else {
      bool drawFlag = false;
      chunk->GetFloat(Tag("OBJSCALE%d", n), object.scale);
      chunk->GetFloat(Tag("OBJROT%d", n), object.rotation);
      chunk->GetBool(Tag("OBJD%d", n), drawFlag);
      object.drawFlag = drawFlag ? 1 : 0;
    }
    ++mObjectCount;
    // Runs last because definition, position, scale and rotation must be set and the record
    // counted by then.
    InitObject(mObjectCount - 1);
  }
  chunk->SetSequential(false);
}

void CBattleMap::ReadMapUnits(CParserFile& file, const CSideArena* squads) {
  CParserChunk* chunk = file.FindChunk("UNITS");
  if (!chunk) return;
  auto findTemplate = [&](const char* name, const char* key, const char* message) {
    // Without a squad list no name can be found, so a file that names a squad is refused. The
    // message must take name, file and key in that order.
    std::int32_t index = squads ? squads->FindSquadTemplate(name) : -1;
    if (index < 0) KernelFatalErrorF(message, name, file.GetName(), key);
    return index;
  };
  for (std::int32_t s = 0; s < 2; ++s) {
    std::int32_t count = 0;
    chunk->GetValue(Tag("UNITCOUNT_%d", s), count);
    // The map holds 64 placements a side.
    if (count < 0 || count > static_cast<std::int32_t>(MAX_MAP_PLACEMENTS))
      KernelFatalErrorF("Bad UNITCOUNT_%d = %d in map file %s (at most %u)", s, count, file.GetName(),
                        MAX_MAP_PLACEMENTS);
    // The placements were zeroed beforehand, so a tag missing below leaves 0 in the fields that
    // set no default of their own.
    mPlacementCount[s] = static_cast<std::uint32_t>(count);
    for (std::int32_t u = 0; u < count; ++u) {
      MapUnitPlacement& p = mPlacements[s][u];
      const char* name = nullptr;
      Tag key("UNITTS_%d_%d", s, u);
      if (chunk->GetString(key, name)) {
        p.squadTemplate = static_cast<std::uint32_t>(
            findTemplate(name, key, "Failed to find squad type %s in map file %s for %s"));
      } else {
        // Older files give the squad as a number. It is tested against the squad list only if the
        // tag is there; with neither tag the placement gets template 0.
        std::int32_t index = 0;
        Tag oldKey("UNITT_%d_%d", s, u);
        if (chunk->GetValue(oldKey, index) &&
            (index < 0 || !squads || static_cast<std::uint32_t>(index) >= squads->mNumSquadTemplates)) {
          char number[16];
          std::snprintf(number, sizeof(number), "%d", index);
          KernelFatalErrorF("Failed to find squad type %s in map file %s for %s", number, file.GetName(), oldKey.text);
        }
        p.squadTemplate = static_cast<std::uint32_t>(index);
      }
      chunk->GetValue(Tag("UNITX_%d_%d", s, u), p.x);
      chunk->GetValue(Tag("UNITY_%d_%d", s, u), p.y);
      // Units are made where their placement stands: one off the map has no tile to stand on.
      if (!IsOnMap(p.x, p.y))
        KernelFatalErrorF("Unit %d of side %d at %d, %d is off the %d x %d map in %s", u, s, p.x, p.y, mWidth, mHeight,
                          file.GetName());
      std::int32_t face = 0;
      // UNITFACE is asked for only when UNITROT is missing. A face of 5 gives 1 x 90 = 90 degrees.
      if (!chunk->GetValue(Tag("UNITROT_%d_%d", s, u), p.heading) && chunk->GetValue(Tag("UNITFACE_%d_%d", s, u), face))
        p.heading = (face % 4) * 90;  // a quarter turn each; any count past a whole turn is the same facing
      chunk->GetValue(Tag("UNITTEAM_%d_%d", s, u), p.team);
      // A unit counts as fixed unless the file says otherwise, and as not carried over unless it
      // says so.
      bool fixed = true, carry = false;
      chunk->GetBool(Tag("UNITFIX_%d_%d", s, u), fixed);
      std::int32_t state = 0, reinforcement = 0;
      chunk->GetValue(Tag("UNITST_%d_%d", s, u), state);
      // Limited before narrowing: 300 becomes 2, where a bare cast to 8 bits would give 44.
      p.startState = static_cast<std::int8_t>(std::clamp(state, -128, 2));
      chunk->GetBool(Tag("UNITCAR_%d_%d", s, u), carry);
      p.carryOver = carry ? 1 : 0;
      // 0 is a real template, so the zeroed record needs -1 to say that nothing is loaded. Save
      // tests for this.
      p.loadedTemplate = -1;
      Tag loadedKey("UNITL_%d_%d", s, u);
      if (chunk->GetString(loadedKey, name))
        p.loadedTemplate = findTemplate(name, loadedKey, "Failed to find loaded squad type %s in map file %s for %s");
      chunk->GetValue(Tag("UNITREINF_%d_%d", s, u), reinforcement);
      // Bit 0 is the fixed mark and bits 1 to 7 hold the reinforcement number. Fixed with number 5
      // gives 1 + 10 = 11, and Save gets 5 back by shifting right. Numbers above 127 lose their
      // upper bits, so 200 is kept as 72.
      p.flags = static_cast<std::uint8_t>((fixed ? 1 : 0) | ((static_cast<std::uint32_t>(reinforcement) & 127) << 1));
    }
  }
}

void CBattleMap::ReadMapExtras(CParserFile& file) {
  CMapHost& host = GetMapHost();
  // 10. Bonus names.
  if (CParserChunk* chunk = file.FindChunk("BONUS")) {
    for (std::uint32_t s = 0; s < 2; ++s) {
      const char* name = nullptr;
      Tag tag("BONUS%d", static_cast<std::int32_t>(s));
      // A side's names share one tag, and each successful lookup moves on to the next such line.
      // The loop ends when none is left.
      while (chunk->GetString(tag, name)) {
        if (mBonusCount[s] >= MAX_BONUS_NAMES)
          KernelFatalErrorF("Trying to load too many BONUS entries into the map, max is %d", MAX_BONUS_NAMES);
        // 63 characters and the closing zero just fill the 64 bytes of a slot.
        if (std::strlen(name) > 63) KernelFatalErrorF("Scenario bonus name too long: %s", name);
        char* out = mBonusNames[s][mBonusCount[s]++];
        CopyName(out, 64, name);
        KernelStrUpr(out);
      }
    }
  }
  // 11. Tile data "D<x>_<y>_<slot>".
  if (CParserChunk* chunk = file.FindChunk("TILEDATA")) {
    // The position is part of the tag, so the lines are walked in turn instead of being looked up
    // by name.
    for (std::uint32_t i = 0; i < chunk->GetLineCount(); ++i) {
      const TParserLine* line = chunk->FindLineByKey(i);
      if (!line) continue;
      const char* first = std::strchr(line->mTag, '_');
      const char* second = first ? std::strchr(first + 1, '_') : nullptr;
      if (!second) KernelFatalError("Invalid TILEDATA entry", __FILE__, __LINE__);
      // The number after the first letter is x: "D12_7_1" is slot 1 of the tile at 12, 7.
      std::int32_t x = ParserReadInt(line->mTag + 1), y = ParserReadInt(first + 1), slot = ParserReadInt(second + 1);
      std::int32_t value = ParserReadInt(line->mData);
      if (value < 0 || value > 255) KernelFatalError("Invalid data in TILEDATA entry", __FILE__, __LINE__);
      // A place off the map or an unknown slot is ignored, but the value was tested first, so a
      // bad value is fatal even there.
      if (!IsOnMap(x, y) || slot < 0 || slot >= 4) continue;
      SetTileDataByte(x, y, static_cast<std::uint32_t>(slot), static_cast<std::uint8_t>(value));
      if (slot == 0) {
        // The low six bits hold the mark plus one: 5 means mark 4. They must therefore lie between
        // 1 and 32, and a slot 0 line whose low bits are 0, such as 64, is refused.
        std::int32_t mark = (value & 63) - 1;
        if (mark < 0 || mark >= 32) KernelFatalError("side>=0 && side<MAX_CAMPAIGN_SCENARIOS", __FILE__, __LINE__);
        mScenarioMarks[mark] = 1;
      }
    }
  }
  if (CBattleTextManager* texts = host.GetTextManager()) texts->ReadMarkers(file);
  for (std::int32_t s = 0; s < 2; ++s) {
    for (std::int32_t r = 0; r < static_cast<std::int32_t>(MAX_REINFORCEMENTS); ++r) {
      CParserChunk* chunk = file.FindChunk(Tag("REINF_%d_%d", s, r));
      if (!chunk) continue;
      // The entries are not cleared before a read, so a missing chunk or tag keeps the earlier
      // value.
      ReinforcementEntry& entry = mReinforcements[s][r];
      const char* message = nullptr;
      if (chunk->GetString("MESSAGE", message)) CopyName(entry.tag, sizeof(entry.tag), message);
      bool camera = false;
      if (chunk->GetBool("CAMERA", camera)) entry.camera = camera ? 1 : 0;
      chunk->GetValue("TURN", entry.turn);
    }
  }
  if (CParserChunk* chunk = file.FindChunk("SQUADTEX")) {
    for (std::uint32_t i = 0; i < chunk->GetLineCount(); ++i) {
      const TParserLine* line = chunk->FindLineByKey(i);
      // The tag of the line is the squad name, and unknown names are skipped. The lookup uses
      // gSideArena even when ReadMapFile was given another squad list.
      std::int32_t index = line && gSideArena ? gSideArena->FindSquadTemplate(line->mTag) : -1;
      if (index >= 0 && static_cast<std::size_t>(index) < sizeof(mSquadTextures))
        mSquadTextures[index] = host.FindSquadTexture(line->mData);
    }
  }
  CParserChunk* goals = file.FindChunk("AUTOACH");
  if (goals && mGoalBlock) {
    goals->GetUnsigned("COUNT", mGoalCount);
    // Held to the size of the block, which both the loop below and Save index by this count.
    mGoalCount = std::min(mGoalCount, MAX_MAP_GOALS);
    goals->GetUnsigned("CRC", mGoalChecksum);
    for (std::int32_t g = 0; g < static_cast<std::int32_t>(mGoalCount); ++g) {
      TAutoAchievementGoal& goal = mGoalBlock[g];
      const char* text = nullptr;
      // A goal without a tag keeps its empty slot, so the goals after it stay at their own
      // numbers.
      if (!goals->GetString(Tag("TAG_%d", g), text)) continue;
      CopyName(goal.tag, sizeof(goal.tag), text);
      std::uint32_t type = 0;
      goals->GetUnsigned(Tag("TYPE_%d", g), type);
      goal.type = static_cast<std::uint8_t>(type);
      for (std::int32_t k = 0; k < 3; ++k) goals->GetUnsigned(Tag("PROP%d_%d", k, g), goal.prop[k]);
      goals->GetBinary(Tag("DPROP%d_%d", 0, g), goal.dprop, sizeof(goal.dprop));
      if (goals->GetString(Tag("MESSAGE_%d", g), text)) CopyName(goal.message, sizeof(goal.message), text);
    }
  }
  // There may be several PLUGIN chunks, so the whole list is walked rather than asking for one by
  // name.
  for (std::uint32_t c = 0; c < file.GetChunkCount(); ++c) {
    CParserChunk* chunk = file.GetChunk(static_cast<std::int32_t>(c));
    if (KernelStricmp(chunk->GetName(), "PLUGIN") == 0) host.ReadPluginChunk(*chunk);
  }
}

// Writes to a file the caller has opened and still has to close. With terrainLess it leaves out
// teams, tiles and objects and keeps the first tile data slot alone; heights, units and the
// remaining chunks are written in either case.
void CBattleMap::Save(std::FILE* file, bool terrainLess) const {
  CMapHost& host = GetMapHost();
  WriteTagInt(file, "POINTS0", mPoints[0]);
  WriteTagInt(file, "POINTS1", mPoints[1]);
  WriteTagInt(file, "POINTSCOOP", mPointsCoop);
  // The dictionary tags below are read back only from version 2 on, so this number must not fall
  // under that.
  WriteTagInt(file, "VERSION", MAP_FILE_VERSION);
  WriteTagBool(file, "DEPLOY", mDeployment != 0);
  // Built from mDeployment and not from mFlags. Bit 1 in the 3 is what makes reading return 2
  // instead of 1.
  WriteTagUnsigned(file, "FLAGS", mDeployment == 2 ? 3u : 1u);
  WriteTagInt(file, "SIDEID0", mSideId[0]);
  WriteTagInt(file, "SIDEID1", mSideId[1]);
  if (mStyle[0]) WriteTagString(file, "STYLE", mStyle);
  const char* const lightingTags[3] = {"LIGHTING", "LIGHTING_TWILIGHT", "LIGHTING_NIGHT"};
  for (std::uint32_t i = 0; i < 3; ++i)
    if (mLighting[i][0]) WriteTagString(file, lightingTags[i], mLighting[i]);
  WriteTagInt(file, "RAIN", host.GetRain());
  WriteTagInt(file, "STARTTIME", mStartTime);
  WriteTagInt(file, "MINPERTURN", mMinPerTurn);

  Chunk(file, "AIPOINTS");
  for (std::uint32_t i = 0; i < MAX_AI_POINTS; ++i) {
    char text[32];
    std::snprintf(text, sizeof(text), "%d %d", mAIPoints[i].x, mAIPoints[i].y);
    WriteTagString(file, Tag("P%d", static_cast<std::int32_t>(i)), text);
  }
  if (!terrainLess) {
    Chunk(file, "TEAM");
    for (std::int32_t s = 0; s < 2; ++s) {
      for (std::int32_t t = 0; t < static_cast<std::int32_t>(MAX_AI_TEAMS); ++t) {
        WriteTagInt(file, Tag("A%d_%d", s, t), mAITeams[s][t].a);
        for (std::int32_t k = 0; k < 4; ++k) WriteTagInt(file, Tag("D%d_%d_%d", s, t, k), mAITeams[s][t].d[k]);
      }
    }
  }

  // Tiles: each distinct entry once, in order of first use.
  Chunk(file, "TILES");
  WriteTagInt(file, "WIDTH", mWidth);
  WriteTagInt(file, "HEIGHT", mHeight);
  if (terrainLess) {
    WriteTagInt(file, "DIC", 0);
  } else {
    std::vector<std::string> entries;
    std::map<std::string, std::int32_t> index;
    // The dictionary is written ahead of the tile lines, so a first pass gathers it and notes an
    // index for each layer. -1 marks a layer that gets no line.
    std::vector<std::int32_t> lines(mTiles.size() * 3, -1);
    for (std::size_t i = 0; i < mTiles.size(); ++i) {
      for (std::size_t layer = 0; layer < 3; ++layer) {
        std::uint32_t word = mTiles[i].layers[layer];
        // A 0 is an empty layer above the ground but a real tile on layer 0, so the ground always
        // gets its line.
        if (layer > 0 && word == 0) continue;
        std::string entry = TileEntry(word);
        auto found = index.find(entry);
        if (found == index.end()) {
          // The new index is the size of the list before the entry is added, so this has to come
          // before the push.
          found = index.emplace(entry, static_cast<std::int32_t>(entries.size())).first;
          entries.push_back(entry);
        }
        lines[i * 3 + layer] = found->second;
      }
    }
    WriteTagInt(file, "DIC", static_cast<std::int32_t>(entries.size()));
    for (const std::string& entry : entries) WriteTagString(file, "DE", entry.c_str());
    for (std::size_t i = 0; i < mTiles.size(); ++i) {
      for (std::size_t layer = 0; layer < 3; ++layer) {
        if (lines[i * 3 + layer] < 0) continue;
        std::fprintf(file, "T%zu_%zu %d %d\n", i, layer, lines[i * 3 + layer], mTiles[i].rotation[layer]);
      }
    }
  }

  Chunk(file, "OBJECTS");
  if (terrainLess) {
    WriteTagUnsigned(file, "OBJECTCOUNT", 0);
    WriteTagInt(file, "DIC", 0);
  } else {
    WriteTagUnsigned(file, "OBJECTCOUNT", mObjectCount);
    std::vector<std::string> entries;
    std::map<std::string, std::int32_t> index;
    std::vector<std::int32_t> lines(mObjectCount);
    for (std::uint32_t j = 0; j < mObjectCount; ++j) {
      std::string entry = ObjectEntry(mObjects[j].def);
      auto found = index.find(entry);
      if (found == index.end()) {
        found = index.emplace(entry, static_cast<std::int32_t>(entries.size())).first;
        entries.push_back(entry);
      }
      lines[j] = found->second;
    }
    WriteTagInt(file, "DIC", static_cast<std::int32_t>(entries.size()));
    for (const std::string& entry : entries) WriteTagString(file, "DE", entry.c_str());
    for (std::uint32_t j = 0; j < mObjectCount; ++j) {
      const MapObject& object = mObjects[j];
      // O, OP and OD carry no number. Each object's three lines must stay together and in object
      // order, because reading pairs them by order alone.
      WriteTagInt(file, "O", lines[j]);
      const float position[3] = {object.transform[3][0], object.transform[3][1], object.transform[3][2]};
      WriteTagVector(file, "OP", position);
      const float od[3] = {object.scale, object.rotation, object.drawFlag ? 1.0f : 0.0f};
      WriteTagVector(file, "OD", od);
    }
  }

  Chunk(file, "UNITS");
  for (std::int32_t s = 0; s < 2; ++s) {
    WriteTagInt(file, Tag("UNITCOUNT_%d", s), static_cast<std::int32_t>(mPlacementCount[s]));
    for (std::int32_t u = 0; u < static_cast<std::int32_t>(mPlacementCount[s]); ++u) {
      const MapUnitPlacement& p = mPlacements[s][u];
      // Squads are saved by name, so the file does not depend on their order in the squad list.
      WriteTagString(file, Tag("UNITTS_%d_%d", s, u), SquadTemplateName(p.squadTemplate));
      WriteTagInt(file, Tag("UNITX_%d_%d", s, u), p.x);
      WriteTagInt(file, Tag("UNITY_%d_%d", s, u), p.y);
      WriteTagInt(file, Tag("UNITROT_%d_%d", s, u), p.heading);
      WriteTagInt(file, Tag("UNITTEAM_%d_%d", s, u), p.team);
      WriteTagBool(file, Tag("UNITFIX_%d_%d", s, u), (p.flags & 1) != 0);
      WriteTagInt(file, Tag("UNITST_%d_%d", s, u), p.startState);
      WriteTagBool(file, Tag("UNITCAR_%d_%d", s, u), p.carryOver != 0);
      if (p.loadedTemplate >= 0)
        WriteTagString(file, Tag("UNITL_%d_%d", s, u), SquadTemplateName(static_cast<std::uint32_t>(p.loadedTemplate)));
      WriteTagInt(file, Tag("UNITREINF_%d_%d", s, u), p.flags >> 1);
    }
  }

  Chunk(file, "BONUS");
  for (std::int32_t s = 0; s < 2; ++s)
    for (std::uint32_t b = 0; b < mBonusCount[s]; ++b) WriteTagString(file, Tag("BONUS%d", s), mBonusNames[s][b]);

  Chunk(file, "FPHEIGHT");
  // This counts heights, two for each corner, and not corners as in ReadMapHeights. A 64 x 64 map
  // gives 8450 heights in 16900 bytes, the size the reader asks for.
  std::size_t corners = mHeights.size();
  std::vector<std::uint8_t> bytes(corners * 2);
  for (std::size_t c = 0; c < corners; ++c) KernelWriteLE16(&bytes[c * 2], static_cast<std::uint16_t>(mHeights[c]));
  WriteTagBinary(file, "HEIGHTDUO", bytes.data(), static_cast<std::uint32_t>(bytes.size()));

  Chunk(file, "TILEDATA");
  for (std::int32_t y = 0; y < mHeight; ++y) {
    for (std::int32_t x = 0; x < mWidth; ++x) {
      for (std::uint32_t slot = 0; slot < (terrainLess ? 1u : 4u); ++slot) {
        std::uint8_t value = GetTileDataByte(x, y, slot);
        // Zero bytes are left out. In slot 0 a zero would also be refused on reading, as the mark
        // there starts at 1.
        if (value) WriteTagInt(file, Tag("D%d_%d_%d", x, y, static_cast<std::int32_t>(slot)), value);
      }
    }
  }

  if (CBattleTextManager* texts = host.GetTextManager()) texts->WriteMarkers(file);

  for (std::int32_t s = 0; s < 2; ++s) {
    for (std::int32_t r = 0; r < static_cast<std::int32_t>(MAX_REINFORCEMENTS); ++r) {
      const ReinforcementEntry& entry = mReinforcements[s][r];
      Chunk(file, Tag("REINF_%d_%d", s, r));
      // The copy makes sure of a closing zero before the text is written.
      char message[sizeof(entry.tag)];
      CopyName(message, sizeof(message), entry.tag);
      if (message[0]) WriteTagString(file, "MESSAGE", message);
      WriteTagBool(file, "CAMERA", entry.camera != 0);
      WriteTagInt(file, "TURN", entry.turn);
    }
  }

  Chunk(file, "SQUADTEX");
  // sizeof serves as the number of elements here, which is right only while each one is a single
  // byte. A 0 means the squad has no texture of its own.
  for (std::uint32_t t = 0; gSideArena && t < gSideArena->mNumSquadTemplates && t < sizeof(mSquadTextures); ++t) {
    if (!mSquadTextures[t]) continue;
    if (const char* name = host.GetSquadTextureName(mSquadTextures[t]))
      WriteTagString(file, gSideArena->GetSquadTemplateName(t), name);
  }

  if (mGoalBlock) {
    Chunk(file, "AUTOACH");
    WriteTagUnsigned(file, "COUNT", mGoalCount);
    WriteTagUnsigned(file, "CRC", mGoalChecksum);
    // g is used in the tags even when a goal is skipped, so the numbers in the file may have gaps
    // and still match COUNT.
    for (std::int32_t g = 0; g < static_cast<std::int32_t>(std::min(mGoalCount, MAX_MAP_GOALS)); ++g) {
      const TAutoAchievementGoal& goal = mGoalBlock[g];
      // Used first for the tag and then for the message, so a tag must not be longer than this
      // buffer.
      char text[sizeof(goal.message) + 1];
      CopyName(text, sizeof(goal.tag), goal.tag);
      // A goal without a tag reads back as no goal; an empty TAG line would not read at all.
      if (!text[0]) continue;
      WriteTagString(file, Tag("TAG_%d", g), text);
      WriteTagUnsigned(file, Tag("TYPE_%d", g), goal.type);
      for (std::int32_t k = 0; k < 3; ++k)
        if (goal.prop[k]) WriteTagUnsigned(file, Tag("PROP%d_%d", k, g), goal.prop[k]);
      WriteTagBinary(file, Tag("DPROP%d_%d", 0, g), goal.dprop, sizeof(goal.dprop));
      CopyName(text, sizeof(goal.message), goal.message);
      if (text[0]) WriteTagString(file, Tag("MESSAGE_%d", g), text);
    }
  }
}
