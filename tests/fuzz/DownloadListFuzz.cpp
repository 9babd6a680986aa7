// A content list from the server read into the catalogue and the downloads list made from it
// (the first byte picks the two toggles and local): every row is an entry of type 0 or 1 that
// names a plain folder, and every package address asked is an http or https address on one
// line.
#include "FuzzSupport.h"

#include "data/ParserFile.h"
#include "game/downloads/ContentCatalogue.h"
#include "game/downloads/DownloadInstall.h"
#include "game/downloads/DownloadList.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  auto list = CContentCatalogue::ParseList(reinterpret_cast<const char*>(data + 1), size - 1, "list");
  if (!list) return 0;
  CContentCatalogue catalogue;
  catalogue.Read(*list, (flags & 4) != 0, false, false, nullptr);
  const auto& entries = catalogue.Entries();
  auto installed = [](const std::string& folder) { return folder.size() % 3 == 0; };
  for (const TDownloadRow& row : DownloadRows(entries, (flags & 1) != 0, (flags & 2) != 0, installed, "MB")) {
    if (row.entry < 0 || static_cast<std::size_t>(row.entry) >= entries.size()) fuzzsupport::Fault("a row names no entry");
    const TContentEntry& entry = entries[static_cast<std::size_t>(row.entry)];
    if (entry.type > 1) fuzzsupport::Fault("a row of another type");
    const std::string folder = DownloadFolderName(entry.name);
    if (folder.empty() || folder.find_first_of("/\\:") != std::string::npos || folder[0] == '.')
      fuzzsupport::Fault("a row whose folder is not plain");
  }
  for (const TContentEntry& entry : entries) {
    const std::string url = DownloadPackageUrl(entry, "https://content.example", "Salient_pc");
    if (url.empty()) continue;
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) fuzzsupport::Fault("an address not http(s)");
    for (char c : url) {
      if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F)
        fuzzsupport::Fault("an address with a blank or control character");
    }
  }
  return 0;
}
