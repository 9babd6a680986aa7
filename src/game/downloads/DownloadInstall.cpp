#include "game/downloads/DownloadInstall.h"

#include "data/CampPackageManager.h"
#include "data/UserFile.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/hash/KernelHash.h"
#include "kernel/diagnostics/KernelReport.h"
#include "world/content/ContentPackageInstaller.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kMaxStem = 59;

bool IsAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool IsFirstNameCharacter(char c) { return IsAlnum(c) || c == '_' || c == '-'; }
bool IsNameCharacter(char c) { return IsFirstNameCharacter(c) || c == ' ' || c == '.'; }

bool Exists(const std::string& path) {
  struct stat info{};
  return lstat(path.c_str(), &info) == 0;
}

// Whatever stands at `path` goes, a link as a link.
bool Remove(const std::string& path) {
  if (!Exists(path)) return true;
  CCampPackageManager manager;
  return manager.RemoveFolder(path.c_str()) == 0 || !Exists(path);
}

bool IsRealFolder(const std::string& path) {
  struct stat info{};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A small file of ours, whole; "" when it cannot be read.
std::string ReadFileText(const std::string& path) {
  std::string text;
  FILE* file = IsRealFolder(path) ? nullptr : std::fopen(path.c_str(), "rb");
  if (!file) return text;
  char buffer[256];
  const size_t got = std::fread(buffer, 1, sizeof buffer, file);
  std::fclose(file);
  text.assign(buffer, got);
  return text;
}

// A folder of the root, made when missing; a link in its place is refused.
bool EnsureFolder(const std::string& path) {
  if (IsRealFolder(path)) return true;
  if (Exists(path)) return false;
  return KernelCreateFolder(path.c_str()) && IsRealFolder(path);
}

bool WriteMakerFile(const std::string& folder, const std::string& maker) {
  const std::string path = folder + "/" + DOWNLOAD_MAKER_FILE;
  if (Exists(KernelResolvePath(path.c_str()))) return true;
  char bytes[DOWNLOAD_MAKER_SIZE] = {};
  std::memcpy(bytes, maker.data(), std::min<size_t>(maker.size(), DOWNLOAD_MAKER_SIZE - 1));
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
  return std::fclose(file) == 0 && written;
}

TDownloadOutcome Refused(int32_t code) {
  TDownloadOutcome outcome;
  outcome.kind = TDownloadOutcome::Refused;
  outcome.code = code;
  return outcome;
}

// The journal of a swap in progress: the installed copy's place under the root
// ("CAMPAIGNS/<folder>"), written before that copy is moved aside, so a start after a kill
// knows where to put it back.
constexpr const char* kSwapJournal = "TARGET.TXT";

bool IsSwapTarget(const std::string& target) {
  for (const char* parent : {"CAMPAIGNS/", "MULTIPLAYER/"}) {
    const std::string prefix = parent;
    if (target.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string folder = target.substr(prefix.size());
    // A folder name as a download makes it: the journal is read back, never trusted further.
    return !folder.empty() && DownloadFolderName(folder + ".CPF") == folder;
  }
  return false;
}

// The files of the installed copy that the new one lacks (the editor's scenarios and strings,
// anything the player put there) are copied into the new one before the swap, so an update
// replaces the package's files and keeps the player's. Links are neither followed nor copied.
bool KeepPlayersFiles(const std::string& installed, const std::string& fresh, uint32_t& kept) {
  namespace fs = std::filesystem;
  std::error_code failed;
  if (!IsRealFolder(installed)) return true;
  fs::recursive_directory_iterator walk(installed, fs::directory_options::none, failed);
  if (failed) return false;
  for (const fs::recursive_directory_iterator end; walk != end; walk.increment(failed)) {
    if (failed) return false;
    const fs::file_status status = walk->symlink_status(failed);
    if (failed) return false;
    if (fs::is_symlink(status)) {
      walk.disable_recursion_pending();
      continue;
    }
    if (!fs::is_regular_file(status)) continue;
    const std::string relative = fs::relative(walk->path(), installed, failed).generic_string();
    if (failed || relative.empty()) return false;
    // The package's names and the disk's may differ in case: the package's file wins.
    const std::string wanted = fresh + "/" + relative;
    if (Exists(KernelResolvePath(wanted.c_str()))) continue;
    fs::create_directories(fs::path(wanted).parent_path(), failed);
    if (failed) return false;
    fs::copy_file(walk->path(), wanted, fs::copy_options::none, failed);
    if (failed) return false;
    ++kept;
  }
  return true;
}

TDownloadOutcome UnpackFailed(std::string why) {
  TDownloadOutcome outcome;
  outcome.kind = TDownloadOutcome::UnpackFailed;
  outcome.refusal = std::move(why);
  KernelDebugPrint("A download was not installed: %s", outcome.refusal.c_str());
  return outcome;
}

}  // namespace

void RecoverDownloadInstall(const std::string& root) {
  const std::string staging = root + "/" + DOWNLOAD_INSTALL_FOLDER;
  if (!Exists(staging)) return;
  const std::string aside = staging + "/OLD";
  std::string target = ReadFileText(staging + "/" + kSwapJournal);
  while (!target.empty() && (target.back() == '\n' || target.back() == '\r')) target.pop_back();
  // Moved aside and never replaced: the old copy goes back. A new copy that stands already
  // means the swap was done, and what is left aside is the old one's leftovers.
  if (IsRealFolder(aside) && IsSwapTarget(target)) {
    const std::string place = root + "/" + target;
    if (!Exists(KernelResolvePath(place.c_str()))) {
      if (std::rename(aside.c_str(), place.c_str()) == 0) {
        KernelDebugPrint("An install stopped halfway was undone: %s is back", target.c_str());
      } else {
        // Left where it is for the next start rather than removed.
        KernelWarning("An install stopped halfway left %s in %s", target.c_str(), aside.c_str());
        return;
      }
    }
  }
  Remove(staging);
}

std::string DownloadFolderName(const std::string& fileName) {
  const size_t n = fileName.size();
  if (n < 5 || n > kMaxStem + 4 || fileName[n - 4] != '.') return "";
  if (!IsAlnum(fileName[n - 3]) || !IsAlnum(fileName[n - 2]) || !IsAlnum(fileName[n - 1])) return "";
  if (!IsFirstNameCharacter(fileName[0])) return "";
  std::string folder = fileName.substr(0, n - 4);
  for (char& c : folder) {
    if (!IsNameCharacter(c)) return "";
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
  return folder;
}

std::string DownloadUserRoot() {
  char root[KERNEL_MAX_PATH];
  if (!UserFilePath("", root)) return std::string();
  std::string folder = root;
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder;
}

void RecoverDownloadInstall() {
  const std::string root = DownloadUserRoot();
  if (!root.empty()) RecoverDownloadInstall(root);
}

CDownloadInstall::CDownloadInstall(std::string root, const TDownloadPackage& package,
                                   CScriptFunctionHandler* builtins)
    : mRoot(std::move(root)), mPackage(package), mStaging(mRoot + "/" + DOWNLOAD_INSTALL_FOLDER) {
  mFolder = DownloadFolderName(package.fileName);
  mInstaller = std::make_unique<CContentPackageInstaller>(mStaging + "/NEW", builtins);
}

CDownloadInstall::~CDownloadInstall() {
  // An install left between its steps leaves nothing behind: its staged files go with the
  // installer. Before Prepare the staging folder may hold what a killed install left, which
  // only recovery touches.
  if (mStaged && !mDone) {
    mInstaller.reset();
    Remove(mStaging);
  }
}

void CDownloadInstall::Conclude(TDownloadOutcome outcome) {
  mOutcome = std::move(outcome);
  mDone = true;
}

void CDownloadInstall::Abandon(TDownloadOutcome outcome) {
  mInstaller.reset();
  Remove(mStaging);
  Conclude(std::move(outcome));
}

const char* CDownloadInstall::KindFolder() const { return mType == 2 ? "MULTIPLAYER" : "CAMPAIGNS"; }

size_t CDownloadInstall::CheckedCount() const { return mInstaller ? mInstaller->CheckedCount() : 0; }
size_t CDownloadInstall::FileCount() const { return mInstaller ? mInstaller->FileCount() : 0; }

bool CDownloadInstall::Prepare(CPackageProgress* progress) {
  if (mDone) return false;
  const TDownloadPackage& package = mPackage;
  if (package.hasCrc && (package.length > 0xFFFFFFFFu ||
                         CRC32(package.image, static_cast<uint32_t>(package.length)) != package.crc)) {
    Conclude(Refused(DOWNLOAD_ERROR_CRC));
    return false;
  }
  const uint32_t header = CCampPackageManager::ValidateHeader(package.image, package.length);
  if (header != 0) {
    Conclude(Refused(static_cast<int32_t>(header)));
    return false;
  }
  if (mFolder.empty()) {
    Conclude(Refused(DOWNLOAD_ERROR_NAME));
    return false;
  }
  if (mRoot.empty()) {
    Conclude(Refused(DOWNLOAD_ERROR_PLACE));
    return false;
  }
  const auto* words = static_cast<const uint8_t*>(package.image);
  mType = uint32_t{words[20]} | uint32_t{words[21]} << 8 | uint32_t{words[22]} << 16 | uint32_t{words[23]} << 24;
  const std::string parent = mRoot + "/" + KindFolder();

  // A killed install may have left its folders: an installed copy it had moved aside goes
  // back first, and the rest is nobody's.
  RecoverDownloadInstall(mRoot);
  if (!Remove(mStaging) || !EnsureFolder(mStaging) || !EnsureFolder(parent) || !EnsureFolder(mStaging + "/NEW")) {
    Conclude(Refused(DOWNLOAD_ERROR_PLACE));
    return false;
  }
  mStaged = true;
  if (mInstaller->Stage(package.image, package.length, progress) != 0) {
    Abandon(UnpackFailed(mInstaller->Refusal()));
    return false;
  }
  return true;
}

bool CDownloadInstall::CheckNext() {
  if (mDone) return false;
  if (mInstaller->CheckNext()) return true;
  if (mInstaller->Status() != 0) Abandon(UnpackFailed(mInstaller->Refusal()));
  return false;
}

void CDownloadInstall::Finish() {
  if (mDone) return;
  const std::string fresh = mStaging + "/NEW";
  const std::string aside = mStaging + "/OLD";
  const uint32_t status = mInstaller->Place();
  const std::string refusal = mInstaller->Refusal();
  mInstaller.reset();
  if (status != 0 || !WriteMakerFile(fresh, mPackage.maker)) {
    Abandon(UnpackFailed(status != 0 ? refusal : "the maker file could not be written"));
    return;
  }

  // The installed copy, under whatever case it has on disk, stands aside until the new one
  // is in place.
  const std::string place = std::string(KindFolder()) + "/" + mFolder;
  std::string target = KernelResolvePath((mRoot + "/" + place).c_str());
  const bool hadCopy = Exists(target);
  uint32_t kept = 0;
  if (hadCopy && !KeepPlayersFiles(target, fresh, kept)) {
    Abandon(Refused(DOWNLOAD_ERROR_PLACE));
    return;
  }
  if (kept) KernelDebugPrint("%u of the player's files in %s are kept", kept, mFolder.c_str());
  const std::string journal = place + "\n";
  if (hadCopy && (!WriteWholeUserFile((mStaging + "/" + kSwapJournal).c_str(), journal.data(), journal.size()) ||
                  std::rename(target.c_str(), aside.c_str()) != 0)) {
    Abandon(Refused(DOWNLOAD_ERROR_PLACE));
    return;
  }
  if (!hadCopy) target = mRoot + "/" + place;
  if (std::rename(fresh.c_str(), target.c_str()) != 0) {
    if (hadCopy) std::rename(aside.c_str(), target.c_str());
    Abandon(Refused(DOWNLOAD_ERROR_PLACE));
    return;
  }
  Remove(mStaging);
  TDownloadOutcome outcome;
  outcome.kind = TDownloadOutcome::Installed;
  outcome.folder = place;
  Conclude(std::move(outcome));
}

TDownloadOutcome InstallDownloadedPackageAt(const std::string& root, const TDownloadPackage& package,
                                            CScriptFunctionHandler* builtins) {
  CDownloadInstall install(root, package, builtins);
  if (install.Prepare(nullptr)) {
    while (install.CheckNext()) {
    }
    install.Finish();
  }
  return install.Outcome();
}
