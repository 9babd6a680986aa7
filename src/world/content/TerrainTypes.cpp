/*
 * Loads the terrain table from a text file into the global gTerrain and answers lookups in it. The
 * default chunk names the squad types, and each further chunk becomes a row with one movement cost
 * per squad type, so the names must be read first. Links between rows are resolved by name once
 * all rows exist, and only then is a wreck variant of each row derived from the finished table.
 * Bad data stops the program with a message naming the culprit.
 */
#include "world/content/TerrainTypes.h"

#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

// Row i is a terrain type as read, and row MAX_TERRAIN_TYPES + i is the same type with a wreck on
// it. rowCount counts only the first kind.
TTerrainTable gTerrain;
std::uint32_t gDataFileChecksums[2] = {};

namespace {

// Taking the array by reference keeps its size of 32 known to sizeof; a plain pointer would lose
// it. Longer text is cut, so callers check the length first where that matters.
void CopyUpper(char (&out)[32], const char* text) {
  std::snprintf(out, sizeof(out), "%s", text);
  KernelStrUpr(out);
}

// Relies on each GetString call moving on to the next TYPE line until none is left. The order of
// the lines fixes the moveCost column of each squad type.
void ReadSquadTypes(CParserChunk& chunk) {
  const char* name = nullptr;
  while (chunk.GetString("TYPE", name)) {
    if (std::strlen(name) > TERRAIN_NAME_MAX)
      KernelFatalErrorF("Terrain type %s name is too long (must be %d or less)", name, TERRAIN_NAME_MAX);
    if (gTerrain.squadTypeCount >= MAX_TERRAIN_SQUAD_TYPES)
      KernelFatalErrorF("Too many squad types in terrain file (must be %d or less)", MAX_TERRAIN_SQUAD_TYPES);
    CopyUpper(gTerrain.squadTypes[gTerrain.squadTypeCount++], name);
  }
}

// Reads one chunk into row i; remembers the DAMAGEDTYPE name for the pass after all rows.
void ReadRow(CParserFile& file, CParserChunk& chunk, std::uint32_t i, char (&damagedName)[32]) {
  // Row i was zeroed by LoadTerrainTypes, so an optional tag that is missing leaves 0.
  TTerrainType& row = gTerrain.rows[i];
  if (std::strlen(chunk.GetName()) > TERRAIN_NAME_MAX)
    KernelFatalErrorF("Chunk %s name is too long (must be %d or less)", chunk.GetName(), TERRAIN_NAME_MAX);
  CopyUpper(row.name, chunk.GetName());

  chunk.GetHex("COVERFLAGS", row.coverFlags);
  chunk.GetHex("WATERCOLOUR", row.waterColour);
  for (std::uint32_t c = 0; c < TERRAIN_COVER_VALUES; ++c) {
    char tag[16];
    std::snprintf(tag, sizeof(tag), "COVERVALUE%u", c);
    chunk.GetValue(tag, row.cover[c]);
  }

  // Each squad type's name is itself a required tag of the chunk, so a new TYPE line needs a cost
  // in all the terrain chunks.
  for (std::uint32_t t = 0; t < gTerrain.squadTypeCount; ++t) {
    std::int32_t cost = 0;
    if (!chunk.GetValue(gTerrain.squadTypes[t], cost))
      KernelFatalErrorF("Missing tag %s in chunk %s", gTerrain.squadTypes[t], chunk.GetName());
    // A cost of 10 passes; 11 has its lowest bit set and is refused.
    if (cost & 1)
      KernelFatalErrorF(
          "Found an odd number terrain cost.  This is invalid, due to the way we cost diagonal movement.\n%s, %s",
          gTerrain.squadTypes[t], chunk.GetName());
    row.moveCost[t] = static_cast<std::uint16_t>(cost);
  }

  // Read into 32 bits and checked before narrowing; otherwise 256 would become 0, which means the
  // terrain has no damaged form.
  std::uint32_t threshold = 0;
  chunk.GetUnsigned("DAMAGETHRESHOLD", threshold);
  if (threshold > 255) KernelFatalErrorF("Terrain type %s has DAMAGETHRESHOLD greater than 255", row.name);
  row.damageThreshold = static_cast<std::uint8_t>(threshold);

  const char* damaged = nullptr;
  // Only the name is kept, since it may refer to a chunk further down the file.
  if (chunk.GetString("DAMAGEDTYPE", damaged)) {
    std::snprintf(damagedName, sizeof(damagedName), "%s", damaged);
  } else if (threshold != 0) {
    KernelFatalErrorF("Terrain type %s has DAMAGETHRESHOLD but no DAGAMEDTYPE", row.name);
  }

  bool seasonal = false;
  if (chunk.GetBool("SEASONAL", seasonal)) row.seasonal = seasonal ? 1 : 0;
  chunk.GetByte("ANIMSET", row.animSet);
  if (row.animSet > 3) KernelFatalErrorF("ANIMSET must be [0,3]: %d (%s) %s", row.animSet, row.name, file.GetName());

  std::unique_ptr<char[]> unread;
  std::uint32_t unreadCount = 0;
  // Has to stay after all the reads above: whatever tag is still unread counts as misspelled or
  // unknown, so a new tag must be read before this point.
  chunk.GetUnreadTags(unread, unreadCount);
  if (unreadCount > 0) KernelFatalErrorF("Found unused/bad strings in terrain chunk %s", chunk.GetName());
}

void LinkDamagedTypes(const char (*damagedNames)[32]) {
  for (std::uint32_t i = 0; i < gTerrain.rowCount; ++i) {
    TTerrainType& row = gTerrain.rows[i];
    // A threshold of 0 ends a damage chain, so the damagedType of such a row is not followed and a
    // name given for it is ignored.
    if (row.damageThreshold == 0 || damagedNames[i][0] == 0) continue;
    std::int32_t target = FindTerrainType(damagedNames[i]);
    if (target < 0) KernelFatalErrorF("DAMAGEDTYPE %s invalid in terrain type %s", damagedNames[i], row.name);
    row.damagedType = static_cast<std::uint8_t>(target);
    const TTerrainType& damagedRow = gTerrain.rows[target];
    // If a row with threshold 50 turns into one with 30, it is refused; 50 or more is accepted,
    // and so is 0, where the chain ends.
    if (damagedRow.damageThreshold != 0 && damagedRow.damageThreshold < row.damageThreshold)
      KernelFatalErrorF("Terrain type %s has a lower DAMAGETHRESHOLD than parent type %s", damagedRow.name, row.name);
  }
  // A chain that comes back to a row would never end when a tile is damaged.
  for (std::uint32_t i = 0; i < gTerrain.rowCount; ++i) {
    std::uint32_t t = i;
    // A chain without a loop meets each row at most once. With 3 rows, A to B to C must reach a
    // threshold of 0 by step 2; if step 3 still finds one to follow, some row was visited twice.
    for (std::uint32_t step = 0; step <= gTerrain.rowCount; ++step) {
      if (gTerrain.rows[t].damageThreshold == 0) break;
      t = gTerrain.rows[t].damagedType;
      if (step == gTerrain.rowCount)
        KernelFatalErrorF("DAMAGEDTYPE chain of terrain type %s loops", gTerrain.rows[i].name);
    }
  }
}

// Reads the lower half of the table and writes the upper, so the WRECK row stays unchanged while
// the others are combined with it.
void BuildWreckRows() {
  std::int32_t wreck = -1;
  for (std::uint32_t i = 0; i < gTerrain.rowCount; ++i)
    if (std::strcmp(gTerrain.rows[i].name, "WRECK") == 0) wreck = static_cast<std::int32_t>(i);
  if (wreck < 0) KernelFatalErrorF("Cannot find a Wreck terrain type");
  const TTerrainType& w = gTerrain.rows[wreck];
  for (std::uint32_t i = 0; i < gTerrain.rowCount; ++i) {
    TTerrainType& row = gTerrain.rows[MAX_TERRAIN_TYPES + i];
    // Copies the whole row, including the damagedType set by LinkDamagedTypes, which is why this
    // pass runs last.
    row = gTerrain.rows[i];
    // Only cover flags present in both the terrain and the wreck remain.
    row.coverFlags &= w.coverFlags;
    // The first two cover values take the smaller of both and the other two the larger: 80 and 60
    // give 60 in cover[0], but 80 in cover[2].
    row.cover[0] = std::min(row.cover[0], w.cover[0]);
    row.cover[1] = std::min(row.cover[1], w.cover[1]);
    row.cover[2] = std::max(row.cover[2], w.cover[2]);
    row.cover[3] = std::max(row.cover[3], w.cover[3]);
    // The dearer cost wins, so 4 on the terrain and 8 on the wreck give 8. The result is one of
    // two even costs and therefore even as well.
    for (std::uint32_t t = 0; t < MAX_TERRAIN_SQUAD_TYPES; ++t) row.moveCost[t] = std::max(row.moveCost[t], w.moveCost[t]);
  }
}

}  // namespace

void LoadTerrainTypes(CParserFile& file) {
  std::memset(&gTerrain, 0, sizeof(gTerrain));
  ReadSquadTypes(*file.GetDefaultChunk());

  char damagedNames[MAX_TERRAIN_TYPES][32] = {};
  for (std::uint32_t c = 0; c < file.GetChunkCount(); ++c) {
    // Checked before the row is read, because a row past the limit would overrun damagedNames and
    // land in the wreck half of the table.
    if (!(c < MAX_TERRAIN_TYPES)) KernelFatalError("i < MAX_TERRAIN_TYPES", __FILE__, __LINE__);
    ReadRow(file, *file.GetChunk(static_cast<std::int32_t>(c)), c, damagedNames[c]);
    gTerrain.rowCount = c + 1;
  }
  LinkDamagedTypes(damagedNames);
  BuildWreckRows();
  gDataFileChecksums[0] = file.GetCRC();
  // Row count in the upper 16 bits, squad types in the lower: 20 rows and 6 types give 20 * 65536
  // + 6 = 1310726.
  gDataFileChecksums[1] = gTerrain.rowCount << 16 | gTerrain.squadTypeCount;
}

// A campaign's file replaces the standard one as a whole; the two are not merged. A null or empty
// folder, or one without the file, leaves the standard path in place.
void LoadTerrainTypes(const char* campaignFolder) {
  char path[PARSER_FILE_NAME_MAX] = "DATA/TERRAIN.TXT";
  if (campaignFolder && campaignFolder[0]) {
    char campaignPath[PARSER_FILE_NAME_MAX];
    std::snprintf(campaignPath, sizeof(campaignPath), "%s/TERRAIN.TXT", campaignFolder);
    if (KernelFileExists(campaignPath)) std::snprintf(path, sizeof(path), "%s", campaignPath);
  }
  CParserFile file(path, nullptr, true, true);
  LoadTerrainTypes(file);
}

// Searches only the rows read from the file, so a wreck variant, which carries the same name, is
// not returned.
std::int32_t FindTerrainType(const char* name) {
  for (std::uint32_t i = 0; i < gTerrain.rowCount; ++i)
    if (KernelStricmp(gTerrain.rows[i].name, name) == 0) return static_cast<std::int32_t>(i);
  return -1;
}

// An index outside the rows read, such as -1 from a failed lookup or the index of a wreck variant,
// counts as not water.
bool IsTerrainWater(std::int32_t index) {
  return index >= 0 && static_cast<std::uint32_t>(index) < gTerrain.rowCount && gTerrain.rows[index].waterColour != 0;
}
