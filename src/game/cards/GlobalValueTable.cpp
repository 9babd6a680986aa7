/*
 * Fills one table of named integers from a text file and answers lookups by name and side. Load
 * and LoadUserBytes both empty the table, parse the file, note its CRC and hand the default chunk
 * to ReadRows. The getters and the setter then go through Find, so they share its matching.
 * LoadBonusValues picks which file fills the global table.
 */
#include "game/cards/GlobalValueTable.h"

#include "data/FileBytes.h"
#include "data/ParserFile.h"
#include "game/campaign/Campaign.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

CGlobalValueTable gGlobalValueTable;

namespace {

constexpr const char* kTooMany = "Too many global values in %s (max is %d)";

// A decimal as atoi reads it, kept within 32 bits.
int32_t ReadValue(const char* data) {
  // Text that does not start with a number gives 0. With a 64-bit long, 3000000000 is clamped to
  // 2147483647 instead of wrapping to a negative value in the cast.
  const long value = std::strtol(data, nullptr, 10);
  return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

// Guards the index into a row's two values; callers ignore or answer 0 for other sides.
bool ValidSide(int32_t side) { return side == 0 || side == 1; }

}  // namespace

void CGlobalValueTable::Clear() {
  std::memset(mRows, 0, sizeof mRows);
  mCount = 0;
  mChecksum = 0;
}

void CGlobalValueTable::Load(const char* path, bool untrusted) {
  Clear();
  if (untrusted) {
    std::vector<char> bytes;
    // A user file that cannot be read leaves the table as Clear made it: no rows and checksum 0.
    if (ReadWholeFile(path, bytes)) LoadUserBytes(bytes.data(), bytes.size(), path);
    return;
  }
  CParserFile file(path, false, true);
  mChecksum = file.GetCRC();
  if (file.WasFound()) ReadRows(file, path, false);
}

void CGlobalValueTable::LoadUserBytes(const char* data, size_t size, const char* path) {
  // Needed although Load has just cleared, because this method is public and can be called
  // directly on a filled table.
  Clear();
  CParserFile file(data, size, true, nullptr, PARSER_ERRORS_RETURN);
  if (file.HasError()) {
    KernelWarning("%s: %s", path, file.GetError());
    return;
  }
  mChecksum = file.GetCRC();
  ReadRows(file, path, true);
}

void CGlobalValueTable::ReadRows(CParserFile& file, const char* path, bool untrusted) {
  CParserChunk* chunk = file.GetDefaultChunk();
  const uint32_t lines = chunk->GetLineCount();
  // Checked before the first row is written, so a file is taken whole or not at all and mRows
  // cannot overflow. Exactly 640 lines still fit. Both callers have cleared the table, so mCount
  // starts at 0.
  if (lines > GLOBAL_VALUE_MAX) {
    // Cards downloaded with a campaign must not stop the game; the core's are its own data.
    if (!untrusted) KernelFatalErrorF(kTooMany, path, static_cast<int>(GLOBAL_VALUE_MAX));
    KernelWarning(kTooMany, path, static_cast<int>(GLOBAL_VALUE_MAX));
    return;
  }
  for (uint32_t i = 0; i < lines; ++i) {
    const TParserLine* line = chunk->FindLineByKey(i);
    TRow& row = mRows[mCount++];
    // Tags are shorter than a row's name, so the copy keeps the terminator.
    static_assert(PARSER_FILE_MAX_NAME <= sizeof row.name);
    std::memset(row.name, 0, sizeof row.name);
    std::memcpy(row.name, line->mTag, std::strlen(line->mTag) + 1);
    row.value[0] = row.value[1] = ReadValue(line->mData);
  }
}

int32_t CGlobalValueTable::Find(const char* name) const {
  if (!name) return -1;
  // A linear scan in file order: when a name occurs twice, the later row is stored but cannot be
  // reached by name.
  for (uint32_t i = 0; i < mCount; ++i) {
    if (KernelStricmp(mRows[i].name, name) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

void CGlobalValueTable::SetGlobalBaseValue(const char* name, int32_t side, int32_t value) {
  const int32_t row = Find(name);
  if (row < 0) {
    KernelWarning("SetGlobalBaseValue: Failed to find Global %s", name ? name : "");
    return;
  }
  if (ValidSide(side)) mRows[row].value[side] = value;
}

int32_t CGlobalValueTable::GetGlobalBaseValue(const char* name, int32_t side) const {
  const int32_t row = Find(name);
  if (row < 0) {
    KernelWarning("GetGlobalBaseValue: Failed to find Global %s", name ? name : "");
    return 0;
  }
  return ValidSide(side) ? mRows[row].value[side] : 0;
}

int32_t CGlobalValueTable::GetGlobalValue(const char* name, int32_t side, const char* prefix) const {
  // A null name counts as empty, so the prefix alone is looked up.
  if (!name) name = "";
  std::string joined = prefix ? prefix : "";
  joined += name;
  // The limit counts the terminator: 31 joined characters pass, 32 are refused.
  if (joined.size() >= GLOBAL_VALUE_NAME_SIZE) {
    KernelWarning("Input string to GetGlobalValue too long: %s + %s", name, prefix ? prefix : "");
    return 0;
  }
  // Unlike GetGlobalBaseValue, an unknown name gives 0 without a warning, as does a bad side.
  const int32_t row = Find(joined.c_str());
  return row >= 0 && ValidSide(side) ? mRows[row].value[side] : 0;
}

void LoadBonusValues(const char* campaignFolder) {
  if (campaignFolder && *campaignFolder) {
    const std::string path = std::string(campaignFolder) + "/CARDS/CARDS.TXT";
    if (KernelFileExists(path.c_str())) {
      // The core file is used only when the campaign has no file of its own; one that exists but
      // is refused leaves the table empty.
      gGlobalValueTable.Load(path.c_str(), IsUserFolderPath(campaignFolder));
      return;
    }
  }
  gGlobalValueTable.Load("CORE/CARDS/CARDS.TXT", false);
}
