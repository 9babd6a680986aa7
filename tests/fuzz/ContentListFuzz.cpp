// A content list as the game receives one and keeps it: the input is taken as an extra list
// from the network (kept in SAVES under the name it asks for when it reads), then as the maker's
// list, which reads every kept list again as each start does. A list above the cap is refused
// and never kept, and whatever the list, its entries stay within their limits.
#include "FuzzSupport.h"

#include "data/UserFile.h"
#include "game/downloads/ContentCatalogue.h"
#include "kernel/files/KernelFileSystem.h"

#include <filesystem>
#include <string>

namespace {

// The lists kept in SAVES, by their bytes in all.
std::uintmax_t KeptListBytes() {
  char saves[KERNEL_MAX_PATH];
  if (!UserFilePath("SAVES", saves)) return 0;
  std::error_code error;
  std::uintmax_t bytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KernelResolvePath(saves), error)) {
    if (entry.path().extension() == ".LST") bytes += entry.file_size(error);
  }
  return bytes;
}

void ClearKeptLists() {
  char saves[KERNEL_MAX_PATH];
  if (!UserFilePath("SAVES", saves)) return;
  std::error_code error;
  std::filesystem::remove_all(KernelResolvePath(saves), error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ClearKeptLists();
  CContentCatalogue catalogue;
  const bool read = catalogue.ReadExtra(bytes, false);
  if (read && size > CONTENT_LIST_MAX_BYTES) fuzzsupport::Fault("a list above the cap was read");
  if (KeptListBytes() > CONTENT_LIST_MAX_BYTES) fuzzsupport::Fault("a list above the cap was kept");
  bool hasNew = false;
  if (catalogue.ReadMain(bytes, false, hasNew) && size > CONTENT_LIST_MAX_BYTES)
    fuzzsupport::Fault("a maker's list above the cap was read");
  for (const TContentEntry& entry : catalogue.Entries()) {
    if (entry.name.empty() || entry.name.size() >= 64 || entry.description.size() >= 200 || entry.link.size() >= 128)
      fuzzsupport::Fault("an entry out of its limits");
  }
  return 0;
}
