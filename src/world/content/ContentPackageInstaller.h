#pragma once
// Installing a content package that came from another player or the network. Everything in
// it is checked before anything is written: the entries are inflated into temporary files
// beside the target (data/CampPackageManager.h), and every map (".RKM"), string table ("TEXT<n>.TXT", "TEXT<n>_<language>.TXT"), other text data
// file (".TXT"), squad file ("SQUADS.CSV") and script (".BSF", compiled, its INCLUDEs found only
// inside the package) is read as untrusted content; maps against the squads the package will be
// played with, the game's and its own. One broken file refuses the whole package, with a message that
// names it; installed content is then as trusted as the game's own data.
#include "data/CampPackageManager.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CPackageProgress;
class CScriptFunctionHandler;

// A file of the package did not read: the status bit of the refusal.
inline constexpr uint32_t PACKAGE_BAD_CONTENT = 1024;
// The largest map, string table, text data file or script a package may hold: what is
// checked is read whole into memory.
inline constexpr uint64_t CONTENT_MAX_CHECKED_FILE = 8u << 20;
// What all the scripts of a package may read while they are checked: each one's own text and
// the text of every INCLUDE, counted each time it is pulled in.
inline constexpr uint64_t CONTENT_MAX_SCRIPT_TEXT = 32u << 20;

// The install in three steps, so that the writing can go on another thread while the
// checks, which compile scripts, stay on the one that runs them: Stage inflates the package
// beside the target (any thread), CheckNext reads one staged file after another (the scripts'
// thread), Place moves them into the target (any thread). A step after a failed one does
// nothing and returns the status of the failure; the staged files go with the installer.
class CContentPackageInstaller {
 public:
  // The staged files by name, as the checks look them up (in the source file).
  class CFiles;

  // Scripts are compiled against `builtins`, the built-in functions they may call.
  CContentPackageInstaller(std::string targetFolder, CScriptFunctionHandler* builtins);
  ~CContentPackageInstaller();
  CContentPackageInstaller(const CContentPackageInstaller&) = delete;
  CContentPackageInstaller& operator=(const CContentPackageInstaller&) = delete;

  // `progress` (may be null) is told of every window inflated, and may stop the staging.
  uint32_t Stage(const void* image, uint64_t length, CPackageProgress* progress);
  // Checks the next staged file: false once none is left, or one was refused.
  bool CheckNext();
  size_t CheckedCount() const { return mChecked; }
  size_t FileCount() const { return mManager.GetStagedFiles().size(); }
  uint32_t Place();

  // The package status word so far (data/CampPackageManager.h, and PACKAGE_BAD_CONTENT), and
  // why it is not 0.
  uint32_t Status() const { return mStatus; }
  const std::string& Refusal() const { return mRefusal; }

 private:
  uint32_t Refuse(uint32_t status, const std::string& why);

  std::string mTarget;
  CScriptFunctionHandler* mBuiltins;
  CCampPackageManager mManager;
  std::unique_ptr<CFiles> mFiles;
  size_t mChecked = 0;
  uint32_t mStatus = 0;
  std::string mRefusal;
};
