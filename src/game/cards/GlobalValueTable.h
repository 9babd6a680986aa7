#pragma once
// CGlobalValueTable: the bonus values of a campaign's cards, a named integer per side, read
// from "CARDS/CARDS.TXT" (the campaign's, else the core one). Scripts read and change them
// through the bonus built-ins, so that cards raise or lower rule values for one side.
//
//   // CARDS.TXT: the default chunk only, one value a line, given to both sides
//   ARTILLERY_RANGE 12
//   MORALE_BONUS 0
#include <cstddef>
#include <cstdint>

class CParserFile;

inline constexpr uint32_t GLOBAL_VALUE_MAX = 640;
inline constexpr uint32_t GLOBAL_VALUE_NAME_SIZE = 32;  // with its terminator

class CGlobalValueTable {
 public:
  // Empties the table, then reads the file. More than GLOBAL_VALUE_MAX lines stop the program
  // for the game's own data; a file from the user's folder (`untrusted`) is refused with the
  // same text as a warning, as is one that does not parse, and the table stays empty. A
  // missing file leaves it empty.
  void Load(const char* path, bool untrusted);
  // A card file from the user's folder, as its bytes (Load reads it so).
  void LoadUserBytes(const char* data, size_t size, const char* path);
  void Clear();

  // The first row of that name, without regard to case; -1 when none.
  int32_t Find(const char* name) const;
  void SetGlobalBaseValue(const char* name, int32_t side, int32_t value);
  // 0 with a warning for a name the table does not hold.
  int32_t GetGlobalBaseValue(const char* name, int32_t side) const;
  // The value named prefix + name (name alone without a prefix); 0 when there is none, or
  // with a warning when the two together would not fit a row's name.
  int32_t GetGlobalValue(const char* name, int32_t side, const char* prefix) const;

  uint32_t GetCount() const { return mCount; }
  uint32_t GetChecksum() const { return mChecksum; }
  const char* GetName(uint32_t row) const { return mRows[row].name; }

 private:
  void ReadRows(CParserFile& file, const char* path, bool untrusted);
  struct TRow {
    char name[GLOBAL_VALUE_NAME_SIZE];
    int32_t value[2];
  };
  uint32_t mChecksum = 0;
  TRow mRows[GLOBAL_VALUE_MAX] = {};
  uint32_t mCount = 0;
};

// The game's one table, made before the program starts (empty).
extern CGlobalValueTable gGlobalValueTable;

// "%s/CARDS/CARDS.TXT" of the campaign folder when that file exists, else the core file.
void LoadBonusValues(const char* campaignFolder);
