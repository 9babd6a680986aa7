#pragma once
// The content the player can download: the maker's list as the server sends it, merged with
// the extra lists kept in the user folder's SAVES folder, and compared with the list seen at
// the previous start ("LAST.TXT" of the user folder) so that the main menu can announce what
// is new. Every list is a text data file with one chunk per entry:
//
//   [ANY]
//   NAME Winter War         required, shorter than 64 characters
//   MAKER Someone           required, shorter than 64 characters
//   DESC Three battles...   required, shorter than 200 characters
//   #URL http://...         optional ("#" keeps the "//" from opening a comment); an entry
//                           of an extra list without one is not listed
//   SHOWNAME, TYPE, SIZE, DEBUG (listed only in debug mode)
//   CRC32 1c291ca3          optional: the package's CRC-32 in hexadecimal; a download
//                           that differs is refused. An entry whose CRC32 is no such
//                           number is not listed.
//
// An extra list sent by the server names the file it is kept as with FILENAME in its first
// chunk. Lists come from the network: a list that does not parse, or is longer than
// CONTENT_LIST_MAX_BYTES, is refused whole, and a refused list is never kept.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CParserFile;

struct TContentEntry {
  std::string name;
  std::string shownName;
  std::string description;
  std::string maker;
  std::string link;
  uint32_t type = 0;
  float size = 0.0f;
  bool debug = false;
  bool local = false;  // from a list of the user folder
  bool isNew = false;
  bool hasCrc = false;
  uint32_t crc = 0;
};

inline constexpr const char* CONTENT_LAST_FILE = "LAST.TXT";
// The longest list read: some two thousand entries, where a real list holds tens. A list is
// parsed whole, at a few times its size, so the cap is what bounds its cost.
inline constexpr size_t CONTENT_LIST_MAX_BYTES = 1u << 20;

class CContentCatalogue {
 public:
  const std::vector<TContentEntry>& Entries() const { return mEntries; }
  void Clear() { mEntries.clear(); }

  // Appends the usable entries of a list. `seen` is the list of the previous start (null:
  // none); it is consulted only for a list that is not local. True when a listed entry was
  // not seen before.
  bool Read(CParserFile& list, bool local, bool markAllNew, bool debugMode, CParserFile* seen);

  // The maker's list has arrived: the catalogue becomes that list and the extra lists of the
  // user folder, and the list is kept as LAST.TXT for the next start. False when the bytes
  // do not parse (nothing changes); `hasNew` says whether it holds something new.
  bool ReadMain(const std::string& bytes, bool debugMode, bool& hasNew);
  // An extra list has arrived: its entries are appended, all new, and it is kept in SAVES
  // when it names a file. False when the bytes do not parse (nothing changes).
  bool ReadExtra(const std::string& bytes, bool debugMode);

  // The user-folder name an extra list is kept under: "SAVES/" + the requested name's last
  // component up to its first ".", every character but A-Z a-z 0-9 _ - made "_", + ".LST".
  // "" when no name is left.
  static std::string ExtraListFileName(const char* requested);
  // A list received from the network, parsed without stopping on damage; null (and a log
  // line naming `what`) when it does not parse or is longer than the cap.
  static std::unique_ptr<CParserFile> ParseList(const char* bytes, size_t size, const char* what);

 private:
  std::vector<TContentEntry> mEntries;
};
