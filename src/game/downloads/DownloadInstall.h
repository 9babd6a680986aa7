#pragma once
// Installing a downloaded content package into the user folder. The package comes from the
// network and is trusted in nothing:
// - its CRC-32, when the catalogue gives one, must match before anything else is looked at;
// - its header must check (data/CampPackageManager.h);
// - the folder comes from the catalogue entry's file name alone ("Winter War.CPF" installs
//   as "CAMPAIGNS/WINTER WAR", or "MULTIPLAYER/..." when the header's type word is 2): a
//   name that is not [A-Za-z0-9_-] then up to 58 of [A-Za-z0-9 _.-], a "." and three letters
//   or digits is refused;
// - every file is checked and written into a temporary folder of the user folder
//   (DOWNLOAD_INSTALL_FOLDER, outside CAMPAIGNS and MULTIPLAYER), which is renamed into place;
//   an installed copy of the same name is moved aside first and removed only once the new one
//   stands, so a failure leaves it as it was, and a kill in between is undone at the next start
//   (RecoverDownloadInstall). Files of the installed copy that the package lacks (the player's
//   own: scenarios and strings the editor saved there) are carried into the new copy. Links
//   are removed, never followed.
#include "world/content/ContentPackageInstaller.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CPackageProgress;
class CScriptFunctionHandler;

// The staging folder of the user folder; what a killed install leaves there is put back or
// cleared at the next start and by the next install.
inline constexpr const char* DOWNLOAD_INSTALL_FOLDER = "DOWNLOADING";
// The file naming the package's maker, written when the package brings none.
inline constexpr const char* DOWNLOAD_MAKER_FILE = "MAKER.TXT";
inline constexpr uint32_t DOWNLOAD_MAKER_SIZE = 64;
// The codes shown with IDS_DOWNLOAD_ERROR beyond the header check's own (1 to 6).
inline constexpr int32_t DOWNLOAD_ERROR_NAME = 16;  // the entry's file name is refused
inline constexpr int32_t DOWNLOAD_ERROR_CRC = 32;   // the package is not the one listed
inline constexpr int32_t DOWNLOAD_ERROR_PLACE = 64; // the folder could not be put in place

// The folder a catalogue file name installs as (the name without its extension, upper-cased);
// "" when the name is refused.
std::string DownloadFolderName(const std::string& fileName);

struct TDownloadPackage {
  const void* image = nullptr;
  uint64_t length = 0;
  std::string fileName;  // the catalogue entry's
  std::string maker;     // the catalogue entry's, written to MAKER.TXT (cut to 63 bytes)
  bool hasCrc = false;
  uint32_t crc = 0;
};

struct TDownloadOutcome {
  enum EKind { Installed, Refused, UnpackFailed } kind = Refused;
  int32_t code = 0;      // Refused: the number shown with IDS_DOWNLOAD_ERROR
  std::string refusal;   // UnpackFailed: why, for the log
  std::string folder;    // Installed: "CAMPAIGNS/<folder>" or "MULTIPLAYER/<folder>"
};

// One install in three steps, as CContentPackageInstaller takes it: Prepare checks the package
// and inflates it into the staging folder, and Finish puts it in place, on any thread (they
// only read and write files); CheckNext reads the staged files on the thread that compiles
// scripts. Each step after the outcome is known does nothing. The image must outlive Prepare.
class CDownloadInstall {
 public:
  CDownloadInstall(std::string root, const TDownloadPackage& package, CScriptFunctionHandler* builtins);
  ~CDownloadInstall();
  CDownloadInstall(const CDownloadInstall&) = delete;
  CDownloadInstall& operator=(const CDownloadInstall&) = delete;

  // False once the outcome is known (refused, or not unpacked). `progress` may be null.
  bool Prepare(CPackageProgress* progress);
  // Checks the next staged file: false once none is left or the outcome is known.
  bool CheckNext();
  size_t CheckedCount() const;
  size_t FileCount() const;
  void Finish();

  bool HasOutcome() const { return mDone; }
  const TDownloadOutcome& Outcome() const { return mOutcome; }

 private:
  void Conclude(TDownloadOutcome outcome);
  // The staged files go (with the installer that holds them) and the outcome is known.
  void Abandon(TDownloadOutcome outcome);
  // "CAMPAIGNS" or "MULTIPLAYER", by the header's type: the folder the package goes into.
  const char* KindFolder() const;

  std::string mRoot;
  TDownloadPackage mPackage;
  std::string mFolder;   // the target's name, upper-cased
  uint32_t mType = 0;    // the header's type word
  std::string mStaging;
  std::unique_ptr<CContentPackageInstaller> mInstaller;
  TDownloadOutcome mOutcome;
  bool mStaged = false;  // the staging folder is this install's
  bool mDone = false;
};

// Puts back an installed copy that an install killed halfway had moved aside, and clears the
// staging folder: in the user folder, or under another root (tests).
void RecoverDownloadInstall();
void RecoverDownloadInstall(const std::string& root);

// The user folder without its last "/", where downloads install; "" when its path does not fit.
std::string DownloadUserRoot();

// Installs the package into a root folder at once, the install job's steps in one go (tests and
// benchmarks); scripts are compiled against `builtins`.
TDownloadOutcome InstallDownloadedPackageAt(const std::string& root, const TDownloadPackage& package,
                                            CScriptFunctionHandler* builtins);
