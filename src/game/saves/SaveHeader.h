#pragma once
// TSaveHeader: the header of the current game, which every save and turn body carries: the
// campaign run's number, whether the save is an autosave, the save's display name and the
// folder of the campaign the game belongs to. A zeroed header has no campaign and no name.
#include <cstdint>
#include <cstdio>

class CParserFile;

inline constexpr uint32_t SAVE_NAME_CHARS = 64;
// Only this many characters of a name reach the file (62 bytes of UTF-16LE).
inline constexpr uint32_t SAVE_NAME_STORED = 31;
inline constexpr uint32_t SAVE_NAME_BYTES = SAVE_NAME_STORED * 2;
inline constexpr uint32_t SAVE_CAMPAIGN_SIZE = 258;

struct TSaveHeader {
  int32_t autoNumber = 0;  // AUTO: the campaign run's number, 0 for none
  uint8_t isAuto = 0;      // ISAUTO: set only while an autosave is written
  char16_t saveName[SAVE_NAME_CHARS] = {};
  char campaign[SAVE_CAMPAIGN_SIZE] = {};

  void Clear() { *this = TSaveHeader{}; }
  // The display name, cut to SAVE_NAME_STORED characters.
  void SetSaveName(const char16_t* name);
  void SetCampaign(const char* folder);
  // SAVENAME, AUTO, ISAUTO and CAMPAIGN; a campaign under the Documents folder is written with
  // "::" in its place, so the save moves to another machine.
  void Write(std::FILE* file) const;
  // The header of a parsed save or turn body; ISAUTO is not read. False (the header zeroed)
  // when the file has no CAMPAIGN line.
  bool Read(CParserFile& file);
  // SAVENAME's 62 bytes (UTF-16LE) as 31 characters, zero-filled after the name's end.
  static void DecodeName(const uint8_t (&bytes)[SAVE_NAME_BYTES], char16_t (&name)[SAVE_NAME_CHARS]);
};
