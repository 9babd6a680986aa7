// Content packages from other players: the header check, then unpacking into a scratch folder,
// and staging then placing into a folder that does not exist yet. Whatever the package says,
// nothing may appear beside the target folder, no temporary file may stay, and the tree that
// was written must be removable again.
#include "FuzzSupport.h"

#include "data/CampPackageManager.h"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Only the target folder may be beside it, and it must be a folder that can be removed whole.
void CheckAndRemove(const std::string& outer, const std::string& target) {
  for (const fs::directory_entry& entry : fs::directory_iterator(outer)) {
    if (entry.path() != fs::path(target)) fuzzsupport::Fault("unpacking wrote outside the target folder");
  }
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(target, ec))) return;
  if (!fs::is_directory(fs::symlink_status(target, ec))) fuzzsupport::Fault("the target folder was replaced");
  CCampPackageManager remover;
  if (remover.RemoveFolder(target.c_str()) != 0 || fs::exists(fs::symlink_status(target, ec)))
    fuzzsupport::Fault("the unpacked tree could not be removed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string outer = fuzzsupport::FreshDir("PACKAGE");
  const std::string target = outer + "/TARGET";
  fs::create_directories(target);

  CCampPackageManager::ValidateHeader(data, size);
  {
    CCampPackageManager manager;
    manager.UnpackPackage(target.c_str(), data, size);
  }
  CheckAndRemove(outer, target);

  const std::string staged = outer + "/STAGED";
  {
    CCampPackageManager manager;
    if (manager.StagePackage(staged.c_str(), data, size) == 0) {
      if (manager.GetStagedFiles().size() > RK_CONTENT_MAX_ENTRIES) fuzzsupport::Fault("more files staged than a package holds");
      manager.PlaceStagedFiles();
    } else if (!manager.GetStagedFiles().empty()) {
      fuzzsupport::Fault("a refused stage kept its files");
    }
  }
  CheckAndRemove(outer, staged);
  return 0;
}
