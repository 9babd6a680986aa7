// Content packages from other players: the header check, then unpacking into a scratch folder.
// Whatever the package says, nothing may appear beside the target folder, and the tree that
// was written must be removable again.
#include "FuzzSupport.h"

#include "data/CampPackageManager.h"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string outer = fuzzsupport::FreshDir("PACKAGE");
  const std::string target = outer + "/TARGET";
  fs::create_directories(target);

  CCampPackageManager::ValidateHeader(data, size);
  CCampPackageManager manager;
  manager.UnpackPackage(target.c_str(), data, size);

  for (const fs::directory_entry& entry : fs::directory_iterator(outer)) {
    if (entry.path().filename() != "TARGET") fuzzsupport::Fault("unpacking wrote outside the target folder");
  }
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(target, ec))) fuzzsupport::Fault("the target folder was replaced");
  CCampPackageManager remover;
  if (remover.RemoveFolder(target.c_str()) != 0 || fs::exists(fs::symlink_status(target, ec)))
    fuzzsupport::Fault("the unpacked tree could not be removed");
  return 0;
}
