/*
 * Turns downloaded list files into catalogue entries and keeps copies of them for later starts.
 * ReadMain and ReadExtra parse the received bytes through ParseList, pass the result to Read,
 * which filters chunks and appends to mEntries, and then write the raw bytes to the user folder.
 * ReadMain rebuilds the catalogue from the new list and the saved extra ones, while ReadExtra only
 * appends to it. What counts as new depends on comparing names with the previously saved main
 * list.
 */
#include "game/downloads/ContentCatalogue.h"

#include "data/ParserFile.h"
#include "data/UserFile.h"
#include "game/files/GameUserFile.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kNameMax = 64;  // names and makers are shorter
constexpr size_t kShownNameMax = 63;
constexpr size_t kDescriptionMax = 200;
constexpr size_t kLinkMax = 128;
constexpr size_t kListNameMax = 64;

// Only a-z change, by 32 each; other bytes, such as those of accented letters, stay as they are,
// whatever the locale.
std::string UpperAscii(const char* text) {
  std::string upper = text;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
  return upper;
}

// The NAMEs of a list, upper-cased and sorted for lookup.
std::vector<std::string> ListedNames(CParserFile& list) {
  std::vector<std::string> names;
  for (uint32_t i = 0; i < list.GetChunkCount(); ++i) {
    CParserChunk* chunk = list.GetChunk(static_cast<int32_t>(i));
    const char* name = nullptr;
    if (chunk->GetString("NAME", name)) names.push_back(UpperAscii(name));
    chunk->ClearReadFlags();
  }
  // Read looks names up with binary_search, which needs this order and the same upper-casing on
  // both sides.
  std::sort(names.begin(), names.end());
  return names;
}

bool IsListNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Eight hexadecimal digits at most, nothing else.
bool ReadCrc(const char* text, uint32_t& crc) {
  const size_t length = std::strlen(text);
  // The strspn test rejects what strtoul would let through, such as a sign, leading spaces or
  // "0x". Eight digits are at most FFFFFFFF, so the value fits 32 bits; "1F" gives 31.
  if (length == 0 || length > 8 || std::strspn(text, "0123456789abcdefABCDEF") != length) return false;
  crc = static_cast<uint32_t>(std::strtoul(text, nullptr, 16));
  return true;
}

}  // namespace

bool CContentCatalogue::Read(CParserFile& list, bool local, bool markAllNew, bool debugMode, CParserFile* seen) {
  // Without a previous list the names are empty, so each entry of a main list counts as new.
  const std::vector<std::string> seenNames = !local && seen ? ListedNames(*seen) : std::vector<std::string>();
  bool anyNew = false;
  for (uint32_t i = 0; i < list.GetChunkCount(); ++i) {
    CParserChunk* chunk = list.GetChunk(static_cast<int32_t>(i));
    const char* name = nullptr;
    const char* maker = nullptr;
    // A chunk that fails a required field is skipped alone; the rest of the list is still read.
    if (!chunk->GetString("NAME", name) || !chunk->GetString("MAKER", maker)) continue;
    if (std::strlen(name) >= kNameMax || std::strlen(maker) >= kNameMax) continue;
    const bool wasSeen = !local && std::binary_search(seenNames.begin(), seenNames.end(), UpperAscii(name));

    TContentEntry entry;
    // Entries of a local list are new only through markAllNew: ReadExtra sets it for a list that
    // has just arrived, ReadMain does not for the ones it reads back from SAVES.
    entry.isNew = (!wasSeen && !local) || markAllNew;
    entry.local = local;
    entry.name = name;
    entry.shownName = name;
    entry.maker = maker;
    const char* link = nullptr;
    // An overlong link is treated as missing rather than cut, since a shortened address would
    // point elsewhere. A main-list entry stays listed with an empty link; a local one is dropped
    // below.
    if (chunk->GetString("URL", link) && std::strlen(link) < kLinkMax) entry.link = link;
    const char* description = nullptr;
    if (!chunk->GetString("DESC", description)) continue;
    if (std::strlen(description) >= kDescriptionMax) {
      KernelWarning("Desc too long for %s", name);
      continue;
    }
    entry.description = description;
    chunk->GetUnsigned("TYPE", entry.type);
    chunk->GetBool("DEBUG", entry.debug);
    chunk->GetFloat("SIZE", entry.size);
    const char* shownName = nullptr;
    // A long shown name is cut to 63 bytes instead of costing the entry its place; without
    // SHOWNAME, the NAME set above remains.
    if (chunk->GetString("SHOWNAME", shownName)) entry.shownName.assign(shownName, strnlen(shownName, kShownNameMax));

    const char* crc = nullptr;
    if (chunk->GetString("CRC32", crc)) {
      // A malformed CRC32 drops the entry, because listing it with hasCrc false would let its
      // package skip the checksum comparison.
      if (!ReadCrc(crc, entry.crc)) continue;
      entry.hasCrc = true;
    }

    // Comes before anyNew is set, so a hidden debug entry does not announce new content.
    if (entry.debug && !debugMode) continue;
    if (!wasSeen) anyNew = true;
    // A list of the user folder only adds what can be fetched.
    if (local && entry.link.empty()) continue;
    mEntries.push_back(std::move(entry));
  }
  return anyNew;
}

std::unique_ptr<CParserFile> CContentCatalogue::ParseList(const char* bytes, size_t size, const char* what) {
  // Tested before parsing, so an oversized list costs no parse; exactly CONTENT_LIST_MAX_BYTES is
  // still accepted.
  if (size > CONTENT_LIST_MAX_BYTES) {
    KernelDebugPrint("%s refused: %zu bytes, more than the %zu a list may hold", what, size, CONTENT_LIST_MAX_BYTES);
    return nullptr;
  }
  auto list = std::make_unique<CParserFile>(bytes, size, false, nullptr, PARSER_ERRORS_RETURN);
  if (!list->HasError()) return list;
  KernelDebugPrint("%s refused: %s", what, list->GetError());
  return nullptr;
}

bool CContentCatalogue::ReadMain(const std::string& bytes, bool debugMode, bool& hasNew) {
  hasNew = false;
  std::unique_ptr<CParserFile> list = ParseList(bytes.data(), bytes.size(), "The content list");
  if (!list) return false;
  std::vector<char> lastBytes;
  std::unique_ptr<CParserFile> last;
  // Must come before the write below replaces the file, or the new list would be compared with
  // itself and nothing would be new. A missing or damaged previous list leaves `last` null.
  if (GameReadUserFile(CONTENT_LAST_FILE, lastBytes, CONTENT_LIST_MAX_BYTES)) last = ParseList(lastBytes.data(), lastBytes.size(), CONTENT_LAST_FILE);

  // Cleared only after the new list has parsed, so a refused one leaves the current entries
  // standing. Entries added by ReadExtra go too, but those whose list was kept in SAVES return
  // through the loop below.
  Clear();
  hasNew = Read(*list, false, false, debugMode, last.get());
  GameWriteUserFile(CONTENT_LAST_FILE, bytes);

  char pattern[KERNEL_MAX_PATH];
  // The main list is already in the catalogue, so failing to build the SAVES path still counts as
  // success.
  if (!UserFilePath("SAVES/*.LST", pattern)) return true;
  const auto found = FindFilesInDir(pattern, true);
  for (uint32_t i = 0; found && i < found->mArrayCount; ++i) {
    const std::string name = std::string("SAVES/") + (*found)[i].fileName;
    std::vector<char> extra;
    if (!GameReadUserFile(name.c_str(), extra, CONTENT_LIST_MAX_BYTES)) {
      KernelDebugPrint("%s not read: it cannot be opened or holds more than a list may", name.c_str());
      continue;
    }
    if (std::unique_ptr<CParserFile> local = ParseList(extra.data(), extra.size(), name.c_str())) {
      // The result is ignored: extra lists do not affect hasNew.
      Read(*local, true, false, debugMode, nullptr);
    }
  }
  return true;
}

bool CContentCatalogue::ReadExtra(const std::string& bytes, bool debugMode) {
  std::unique_ptr<CParserFile> list = ParseList(bytes.data(), bytes.size(), "A content list");
  if (!list) return false;
  const char* requested = nullptr;
  // Only the first chunk is asked for FILENAME; without it the entries last until the next Clear.
  if (list->GetChunkCount() > 0) list->GetChunk(0)->GetString("FILENAME", requested);
  Read(*list, true, true, debugMode, nullptr);
  if (!requested) return true;
  const std::string keep = ExtraListFileName(requested);
  if (keep.empty()) {
    KernelDebugPrint("A content list not kept: no file name in \"%s\"", requested);
    return true;
  }
  GameWriteUserFile(keep.c_str(), bytes);
  return true;
}

std::string CContentCatalogue::ExtraListFileName(const char* requested) {
  // Only a plain name of its own: whatever the server says, the list lands in SAVES as a list.
  const char* base = requested;
  for (const char* c = requested; *c; ++c) {
    if (*c == '/' || *c == '\\') base = c + 1;
  }
  // Cutting at the first "." also disposes of "..", which leaves an empty stem. For example,
  // "../My List.v2.txt" has the base "My List.v2.txt", the stem "My List" and the result
  // "SAVES/My_List.LST".
  std::string stem(base, std::min(std::strcspn(base, "."), kListNameMax));
  if (stem.empty()) return "";
  for (char& c : stem) {
    if (!IsListNameCharacter(c)) c = '_';
  }
  return "SAVES/" + stem + ".LST";
}
