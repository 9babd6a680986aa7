// Reading the squad-template files "SQUADS.CSV": the master file and a campaign's own.

#include "world/units/SideArena.h"

#include "kernel/files/KernelCsv.h"
#include "kernel/files/KernelFile.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/hash/KernelHash.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Sizes the token array in ReadTemplateLine. The fatal message in SplitCell spells the number out,
// so change both together.
constexpr std::uint32_t kMaxCellTokens = 40;
constexpr std::size_t kMaxCsvLine = 8192;

// Clamps to the 32-bit range instead of wrapping: "3000000000" gives 2147483647. Text that does
// not start with a number gives 0, and anything after the digits is ignored.
std::int32_t ParseInt(const char* text) {
  long long v = std::strtoll(text, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// A cell's tokens: split at commas, blanks and newlines.
std::uint32_t SplitCell(char* cell, char** tokens) {
  std::uint32_t count = 0;
  char* save = nullptr;
  for (char* p = strtok_r(cell, ", \t\r\n", &save); p; p = strtok_r(nullptr, ", \t\r\n", &save)) {
    // Tested before the store, so a 41st token is reported rather than written past the array.
    if (!(count < kMaxCellTokens)) KernelFatalError("maxParams <= 40", __FILE__, __LINE__);
    tokens[count++] = p;
  }
  return count;
}

// Months of a date cell, by their first three letters.
std::int32_t ParseDate(const char* cell) {
  if (!cell[0]) return -1;
  const char* sep = std::strchr(cell, '-');
  if (!sep) sep = std::strchr(cell, '/');
  if (!sep) return -1;
  static const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  std::int32_t month = 0;
  char head[4] = {};
  std::snprintf(head, sizeof(head), "%s", cell);
  for (std::int32_t m = 0; m < 12; ++m)
    if (KernelStricmp(head, kMonths[m]) == 0) month = m;
  // The sum is done unsigned because a clamped, very large year would overflow signed arithmetic.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ParseInt(sep + 1)) * 12u + static_cast<std::uint32_t>(month));
}

// Needs at least one character before "DATE", so a column called just "DATE" holds a plain number.
// The match is case-sensitive and relies on the header having been upper-cased.
bool IsDateColumn(const char* name) {
  std::size_t n = std::strlen(name);
  return n >= 5 && std::strcmp(name + n - 4, "DATE") == 0;
}

// NAME[n]: the array name is cut off at "[" and n returned; fatal for any other form.
std::uint32_t SplitArrayColumn(const char* column, char (&name)[ATTRIB_NAME_SIZE]) {
  std::size_t n = std::strlen(column);
  if (n < 4)
    KernelFatalErrorF(
        "Found an invalid use of ] at the end of a tag %s.  Can only be used as <tag>[<n>], so must be at least A[0] for "
        "example",
        column);
  // Starts on the closing bracket; the loop steps back before it reads, so that bracket is not
  // tested itself.
  std::size_t open = n - 1;
  while (open > 0) {
    char c = column[--open];
    if (c == '[') break;
    if (c == ']') KernelFatalErrorF("Bad tag %s found.  Can only have a single [ ] pair in a tag", column);
    if (!std::isdigit(static_cast<unsigned char>(c)))
      KernelFatalErrorF("Found a non-numeric character inside a [ ] pair in tag %s", column);
  }
  if (column[open] != '[') KernelFatalErrorF("Failed to find a closing ] in tag %s.  This is an unexpected error.", column);
  // The bracket sits right before the closing one, as in "ARMOUR[]", so there are no digits to
  // read.
  if (open + 2 == n) KernelFatalErrorF("Found a non-numeric character inside a [ ] pair in tag %s", column);
  // The walk back stopped at the nearest "[", so an earlier pair, as in "A[1][2]", has to be
  // looked for here.
  for (std::size_t i = 0; i < open; ++i)
    if (column[i] == '[' || column[i] == ']')
      KernelFatalErrorF("Bad tag %s found.  Can only have a single [ ] pair in a tag", column);
  // strtol saturates on too many digits, so an overlong number still fails the range check below.
  long element = std::strtol(column + open + 1, nullptr, 10);
  if (element < 0 || element >= static_cast<long>(ARRAY_ATTRIB_SIZE))
    KernelFatalErrorF("Array element %s is out of range (max is %u)", column, ARRAY_ATTRIB_SIZE - 1);
  std::snprintf(name, sizeof(name), "%.*s", static_cast<int>(open), column);
  return static_cast<std::uint32_t>(element);
}

// The first word of a file (" %s " over its first 15 bytes) begins with "#REPLACE".
bool StartsWithReplace(const char* path) {
  CKernelFile file(path);
  // One byte more than is read, and zeroed, so the text stays terminated even for a short file.
  char head[16] = {};
  file.Read(head, 15);
  char word[16] = {};
  if (std::sscanf(head, " %15s ", word) != 1) return false;
  // Cut to the eight characters of "#REPLACE", so a first cell followed by commas, as in
  // "#REPLACE,,,", still matches.
  word[8] = 0;
  return KernelStricmp(word, "#REPLACE") == 0;
}

}  // namespace

// Leaves the campaign path empty when there is no campaign folder or it has no squads file, which
// makes ReadSquadFilesAt load the master alone.
void CSideArena::ReadSquadFiles(const char* campaignFolder) {
  std::string campaignPath;
  if (campaignFolder && campaignFolder[0]) {
    campaignPath = std::string(campaignFolder) + "/SQUADS.CSV";
    if (!KernelFileExists(campaignPath.c_str())) campaignPath.clear();
  }
  ReadSquadFilesAt(campaignPath);
}

// A campaign file marked "#REPLACE" is read instead of the master. Otherwise the master comes
// first, because reading it clears the templates, and the campaign's rows are added after it.
void CSideArena::ReadSquadFilesAt(const std::string& campaignPath) {
  if (!campaignPath.empty() && StartsWithReplace(campaignPath.c_str())) {
    ReadSquadFile(campaignPath.c_str(), false, true);
    return;
  }
  ReadSquadFile("DATA/SQUADS.CSV", true, false);
  if (!campaignPath.empty()) ReadSquadFile(campaignPath.c_str(), false, false);
}

// The first line only has to be non-empty, the second names the columns, and each later non-blank
// line is one template.
void CSideArena::ReadSquadFile(const char* path, bool master, bool replace) {
  CKernelFile file(path);
  if (!file.IsOpen()) KernelFatalError("Missing Squads.csv file", __FILE__, __LINE__);
  // The extra byte holds the terminator that the line reader needs after the last line.
  std::vector<char> text(static_cast<std::size_t>(file.GetSize()) + 1, 0);
  std::uint32_t length = file.Read(text.data(), file.GetSize());
  text[length] = 0;

  std::vector<char> line(kMaxCsvLine);
  const char* next = length ? KernelReadLine(text.data(), line.data(), line.size()) : nullptr;
  if (length == 0 || line[0] == 0) KernelFatalError("Bad first line in Squads file", __FILE__, __LINE__);
  // A campaign file read on top of the master must not clear, or the master's templates would be
  // lost.
  if (master || replace) ClearTemplates();
  // Added rather than assigned, so the master and an added campaign file both count towards the
  // checksum. It is taken over the text as read, before lines are upper-cased.
  mChecksum += KernelCRC32(SQUADS_CSV_KEY, text.data(), length);

  if (!next) KernelFatalError("Bad Tag line in Squads file", __FILE__, __LINE__);
  // The header has its own buffer because `line` is overwritten by each row while the column names
  // are still in use.
  std::vector<char> headerLine(kMaxCsvLine);
  next = KernelReadLine(next, headerLine.data(), headerLine.size());
  // Column names are compared with upper-case literals by strcmp, so this has to come before any
  // row is read.
  KernelStrUpr(headerLine.data());
  KernelCSVFieldList header;
  KernelReadCSVField(header, headerLine.data());

  while (next) {
    next = KernelReadLine(next, line.data(), line.size());
    if (line[0] == 0) continue;
    // The last argument affects nothing but the wording of the duplicate-name error.
    ReadTemplateLine(line.data(), header.fields, header.count, master || replace);
  }
  FinishSquadFile();
}

// Builds one template from a row, matching cells to columns by position. The template is held
// locally and stored in the arena after all checks, so the count does not cover a half-read one.
// NAME should come early in the header, since errors in later columns quote it.
void CSideArena::ReadTemplateLine(char* line, char** header, std::uint32_t headerCount, bool master) {
  if (mNumSquadTemplates >= MAX_SQUAD_TEMPLATES) KernelFatalErrorF("Too many squad templates defined in squads files.");
  KernelStrUpr(line);
  KernelCSVFieldList cells;
  KernelReadCSVField(cells, line);

  const std::uint32_t index = mNumSquadTemplates;
  auto owned = std::make_unique<CSquadTemplate>();
  CSquadTemplate& t = *owned;
  char name[SQUAD_NAME_SIZE] = {};
  // Cells beyond the header are ignored, and columns the row does not reach keep the template's
  // defaults.
  const std::uint32_t columns = headerCount < cells.count ? headerCount : cells.count;

  for (std::uint32_t c = 0; c < columns; ++c) {
    const char* column = header[c];
    char* tokens[kMaxCellTokens];
    std::uint32_t tokenCount = SplitCell(cells.fields[c], tokens);
    // Columns with a single value use the first token, so a NAME cell of "HEAVY TANK" is read as
    // "HEAVY".
    const char* value = tokenCount ? tokens[0] : "";

    if (std::strcmp(column, "TYPE") == 0) {
      std::int32_t type = -1;
      for (std::uint32_t i = 0; i < mNumSquadTypes; ++i)
        if (std::strcmp(mSquadTypeNames[i], value) == 0) type = static_cast<std::int32_t>(i);
      if (type < 0) KernelFatalErrorF("Could not find type %s in the proxytypes.txt", value);
      t.mSquadType = static_cast<std::uint8_t>(type);
    } else if (std::strcmp(column, "NAME") == 0) {
      if (!value[0]) KernelFatalErrorF("Missing Name entry.  Could be an empty line in the SQUADS CSV file.");
      if (std::strlen(value) >= SQUAD_NAME_SIZE)
        KernelFatalErrorF("Unit name is too long: %s (max is %d)", value, SQUAD_NAME_SIZE - 1);
      // Templates already loaded count too, so an added campaign file cannot redefine a unit of
      // the master.
      if (FindSquadTemplateExact(value) >= 0)
        KernelFatalErrorF("Duplicate unit name in %s squads file: %s", master ? "master" : "custom campaign", value);
      std::snprintf(name, sizeof(name), "%s", value);
    } else if (std::strcmp(column, "ID") == 0) {
      if (!value[0]) KernelFatalErrorF("Missing string ID in squad %s", name);
      t.mStringId = ParseInt(value);
    } else if (std::strcmp(column, "ICONID") == 0) {
      if (!(std::strlen(value) < MAX_SQUAD_TEMPLATE_FILE_NAME))
        KernelFatalError("strlen(iconName) < MAX_SQUAD_TEMPLATE_FILE_NAME && \"Icon name too long...\"", __FILE__, __LINE__);
      // The name is joined to a folder and an extension to make a path, so it may not carry a path
      // of its own.
      if (!KernelIsPlainFileName(value)) KernelFatalErrorF("Icon name %s in squad %s must be a plain file name", value, name);
      std::snprintf(t.mIconName, sizeof(t.mIconName), "%s", value);
    } else if (std::strcmp(column, "SFX") == 0) {
      // The first token is the sound type and the rest are samples: "2 14 15" adds samples 14 and
      // 15 to type 2. Several SFX columns add up, up to MAX_SFX_VARIATIONS per type.
      if (!tokenCount) continue;
      std::int32_t type = ParseInt(value);
      if (type < 0 || type >= static_cast<std::int32_t>(MAX_SFX_TYPES))
        KernelFatalErrorF("SFX Type %s is out of range, max is %d", value, MAX_SFX_TYPES);
      for (std::uint32_t s = 1; s < tokenCount; ++s) {
        std::int32_t sample = ParseInt(tokens[s]);
        // Samples are checked against the loaded count, which must therefore be set before the
        // squads file is read. They are stored in a byte, hence the limit of 255.
        if (sample < 0 || static_cast<std::uint32_t>(sample) >= sLoadedSampleCount || sample > 255)
          KernelFatalErrorF("Sample %s ID %s is too high (samples don't go that high...) in squad %d", value, tokens[s], index);
        if (t.mSfxCount[type] >= MAX_SFX_VARIATIONS) KernelFatalErrorF("Too Many Variations for %s in squad %d", value, index);
        t.mSfx[type][t.mSfxCount[type]++] = static_cast<std::uint8_t>(sample);
      }
    } else if (std::strcmp(column, "ASSETFILENAME") == 0) {
      if (std::strlen(value) >= MAX_SQUAD_TEMPLATE_FILE_NAME) KernelFatalErrorF("Asset filename (%s) name too long...", value);
      if (!KernelIsPlainFileName(value)) KernelFatalErrorF("Asset filename %s in squad %s must be a plain file name", value, name);
      std::snprintf(t.mAssetName, sizeof(t.mAssetName), "%s", value);
    } else if (std::strcmp(column, "MADEBY") == 0) {
      if (!value[0]) continue;
      std::int32_t side = FindSide(value);
      if (side < 0) KernelFatalErrorF("String %s Not Recognised in MadeBy", value);
      // Each MADEBY column adds one side, so several columns combine: side 3 sets bit value 8. The
      // test keeps the shift within the 32-bit mask.
      if (side < 32) t.mMadeBy |= 1u << side;
    } else if (std::strcmp(column, "COST") == 0) {
      t.mCost = ParseInt(value);
    } else if (std::strcmp(column, "DEATHANGLE") == 0) {
      t.mDeathAngle = ParseInt(value);
      if (t.mDeathAngle < 0) KernelFatalErrorF("DeathAngle cannot be negative. Squad %d", index);
    } else {
      // Any column not named above is an attribute, and a new name gets its slot the first time a
      // row reaches it.
      if (tokenCount > 1) KernelFatalErrorF("Too many entries in an attrib: %s, only one per entry is allowed", column);
      std::size_t n = std::strlen(column);
      if (n > 0 && column[n - 1] == ']') {
        char arrayName[ATTRIB_NAME_SIZE];
        std::uint32_t element = SplitArrayColumn(column, arrayName);
        std::int32_t a = FindAttribArray(arrayName);
        if (a < 0 && (a = AddAttribArray(arrayName)) < 0)
          KernelFatalErrorF("Too many array ATTRIBs defined in the squads file.  Max is %d", MAX_ARRAY_ATTRIBS);
        t.mArrays[a][element] = value[0] ? ParseInt(value) : 0;
      } else {
        std::int32_t a = FindAttrib(column);
        if (a < 0 && (a = AddAttrib(column)) < 0)
          KernelFatalErrorF("Too many value ATTRIBs defined in the squads file.  Max is %d", MAX_VALUE_ATTRIBS);
        // An empty date cell becomes -1 through ParseDate, while an empty number becomes 0.
        t.mAttribs[a] = IsDateColumn(column) ? ParseDate(value) : value[0] ? ParseInt(value) : 0;
      }
    }
  }
  // Every rule that moves or prices a unit reads its squad type.
  if (t.mSquadType == NO_SQUAD_TYPE) KernelFatalErrorF("Squad %s has no squad Type", name[0] ? name : "(unnamed)");
  if (!name[0]) KernelFatalErrorF("Missing Name entry.  Could be an empty line in the SQUADS CSV file.");
  // The name buffer was zeroed, so the whole array is copied without stray bytes.
  std::memcpy(mTemplateNames[index], name, SQUAD_NAME_SIZE);
  mTemplates[index] = std::move(owned);
  ++mNumSquadTemplates;
}

// Ties each required attribute to the slot its column was given, which GetSquadDef then reads
// through mSlots. It runs after each file; an added campaign file may leave out a required column
// that the master already defined.
void CSideArena::FinishSquadFile() {
  for (std::int32_t a = esaREQUIRED + 1; a < esaNumberOfSquadAttributes; ++a) {
    char upper[ATTRIB_NAME_SIZE];
    std::snprintf(upper, sizeof(upper), "%s", GetSquadAttribName(a));
    // The attribute table spells names in mixed case, but columns were registered in upper case.
    KernelStrUpr(upper);
    std::int32_t index = FindAttrib(upper);
    if (index < 0) KernelFatalErrorF("Failed to find required attrib %s in the squads file", GetSquadAttribName(a));
    mSlots[a] = index;
  }
  // Gives this attribute a slot even when the squads files have no column for it.
  if (FindAttrib("System_Carryover") < 0) AddAttrib("System_Carryover");
}
