// A content list from the server read against the list seen at the previous start (the
// input is the list, a zero byte, then LAST.TXT; its first byte picks local, all-new and debug
// mode): every kept entry stays within its limits, and the file name an extra list asks for
// always stays a plain list name in SAVES.
#include "FuzzSupport.h"

#include "data/ParserFile.h"
#include "game/downloads/ContentCatalogue.h"

#include <cstring>
#include <string>

namespace {

void CheckListName(const char* requested) {
  const std::string kept = CContentCatalogue::ExtraListFileName(requested);
  if (kept.empty()) return;
  if (kept.compare(0, 6, "SAVES/") != 0 || kept.size() < 11 || kept.compare(kept.size() - 4, 4, ".LST") != 0)
    fuzzsupport::Fault("an extra list is not kept as SAVES/*.LST");
  for (size_t i = 6; i < kept.size() - 4; ++i) {
    const char c = kept[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      fuzzsupport::Fault("an extra list's name holds a character outside A-Z a-z 0-9 _ -");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const bool local = (flags & 1) != 0;
  const bool markAllNew = (flags & 2) != 0;
  const bool debugMode = (flags & 4) != 0;
  const char* text = reinterpret_cast<const char*>(data + 1);
  const std::size_t length = size - 1;
  const char* split = static_cast<const char*>(std::memchr(text, 0, length));
  const std::size_t listLength = split ? static_cast<std::size_t>(split - text) : length;

  auto list = CContentCatalogue::ParseList(text, listLength, "list");
  if (!list) return 0;
  std::unique_ptr<CParserFile> seen;
  if (split) seen = CContentCatalogue::ParseList(split + 1, length - listLength - 1, CONTENT_LAST_FILE);

  if (list->GetChunkCount() > 0) {
    const char* requested = nullptr;
    if (list->GetChunk(0)->GetString("FILENAME", requested)) CheckListName(requested);
  }
  CContentCatalogue catalogue;
  const bool announces = catalogue.Read(*list, local, markAllNew, debugMode, seen.get());
  for (const TContentEntry& entry : catalogue.Entries()) {
    if (entry.name.empty() || entry.name.size() >= 64 || entry.maker.size() >= 64)
      fuzzsupport::Fault("a name or maker out of its limit");
    if (entry.description.size() >= 200 || entry.link.size() >= 128 || entry.shownName.size() > 63)
      fuzzsupport::Fault("a description, link or shown name out of its limit");
    if (entry.debug && !debugMode) fuzzsupport::Fault("a debug entry outside debug mode");
    if (local && entry.link.empty()) fuzzsupport::Fault("a local entry without a link");
    if (entry.local != local) fuzzsupport::Fault("an entry's origin is wrong");
    if (!announces && !local && entry.isNew && !markAllNew) fuzzsupport::Fault("a new entry went unannounced");
  }
  return 0;
}
