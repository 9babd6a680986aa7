/*
 * Installs a content package in three steps that must run in order: Stage unpacks it to temporary
 * files, CheckNext checks one of them per call, and Place puts them in the target once all have
 * passed. A nonzero mStatus ends the run, and later calls then do no work. The checks share one
 * CFiles, which finds staged files by name, limits how much script text is read and keeps the
 * squads that maps are checked against.
 */
#include "world/content/ContentPackageInstaller.h"

#include "data/CampPackageManager.h"
#include "data/FileBytes.h"
#include "data/ParserFile.h"
#include "data/StringStore.h"
#include "kernel/diagnostics/KernelRefusal.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "script/CScript.h"
#include "script/ScriptFile.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

bool EndsWith(const std::string& name, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
}

std::string BaseName(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// "TEXT<digits>.TXT" or "TEXT<digits>_<language>.TXT" (names are upper-cased already).
bool IsStringTable(const std::string& name) {
  const std::string base = BaseName(name);
  if (base.compare(0, 4, "TEXT") != 0 || !EndsWith(base, ".TXT")) return false;
  std::size_t i = 4;
  while (i < base.size() && base[i] >= '0' && base[i] <= '9') ++i;
  // The digits must run up to ".TXT" or a "_": "TEXT12.TXT" and "TEXT12_DE.TXT" are tables, while
  // "TEXT.TXT" has no digits and is checked as plain text.
  return i > 4 && (i == base.size() - 4 || base[i] == '_');
}

// The path of `path`'s folder joined to `name`, with "." and ".." worked out; "" when it
// would leave the package.
std::string Resolve(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == "..") {
      // Nothing is left to step out of, so "A/../../B" fails as a whole, while "A/../B" becomes
      // "B".
      if (parts.empty()) return "";
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : "/") + part;
  return joined;
}

}  // namespace

// The staged files by name, and what their scripts have read so far.
class CContentPackageInstaller::CFiles {
 public:
  // Holds a reference to the list, not a copy, so the list must outlive this object.
  explicit CFiles(const std::vector<TStagedFile>& files) : mFiles(files) {}

  // The file an INCLUDE names, as a path relative to the package; null when it has none.
  const TStagedFile* Find(const char* path) const {
    std::string wanted = path ? path : "";
    for (char& c : wanted) {
      // Comes before Resolve, which splits at "/" only and would otherwise miss a ".." between
      // backslashes.
      if (c == '\\') c = '/';
    }
    KernelStrUpr(wanted.data());
    wanted = Resolve(wanted);
    if (wanted.empty()) return nullptr;
    for (const TStagedFile& file : mFiles) {
      if (file.name == wanted) return &file;
    }
    return nullptr;
  }

  // Reads a file a script pulls in, its own or an INCLUDE, counting it against what all the
  // package's scripts may read; false once that is spent.
  bool ReadScriptText(const TStagedFile& file, std::string& text) {
    // Subtracting avoids a sum that could overflow, and mScriptText never passes the limit, so the
    // difference cannot wrap. With a limit of 100 and 90 used, a file of 20 is refused.
    if (file.size > CONTENT_MAX_SCRIPT_TEXT - mScriptText) {
      mScriptTextSpent = true;
      return false;
    }
    // Counted on each read, so a file included twice counts twice.
    mScriptText += file.size;
    std::vector<char> bytes;
    if (!ReadWholeFile(file.tempPath.c_str(), bytes)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
  }
  bool ScriptTextSpent() const { return mScriptTextSpent; }

  // The squads the package's maps will be played with: the game's own and the package's
  // "SQUADS.CSV", read once, whatever campaign the game has open. Null, with the reason, when
  // they do not read.
  const CSideArena* Squads(std::string& reason) {
    if (!mSquadsRead) {
      // Set before the read, so a failure is remembered too and later calls repeat its reason
      // without reading again.
      mSquadsRead = true;
      const TStagedFile* own = Find("SQUADS.CSV");
      if (!KernelReadRefusing([&] { mSquads = CSideArena::ReadApart(own ? own->tempPath : ""); }, mSquadsRefusal)) {
        mSquads.reset();
      }
    }
    if (!mSquads) reason = "the squads do not read: " + mSquadsRefusal;
    return mSquads.get();
  }

 private:
  const std::vector<TStagedFile>& mFiles;
  uint64_t mScriptText = 0;
  bool mScriptTextSpent = false;
  std::unique_ptr<CSideArena> mSquads;
  std::string mSquadsRefusal;
  bool mSquadsRead = false;
};

namespace {

using CPackageFiles = CContentPackageInstaller::CFiles;

// Compiles the script only to learn whether it compiles, then drops the result.
bool CheckScript(const TStagedFile& file, CPackageFiles& files, CScriptFunctionHandler* builtins, std::string& reason) {
  const TScriptIncludeReader reader = [&files](const char* path, std::string& text) {
    // An INCLUDE is looked up among the staged files alone, from the package's root and not from
    // the including script's folder.
    const TStagedFile* found = files.Find(path);
    return found && files.ReadScriptText(*found, text);
  };
  CScriptIncludeScope includes(reader);
  std::string text;
  // The script's own text is fetched like an INCLUDE, so it counts against the same limit.
  bool compiled = ReadScriptInclude(file.name.c_str(), text) &&
                  KernelReadRefusing([&] { CCScript script(file.name.c_str(), text, builtins, nullptr); }, reason);
  // Tested before the compile result, so the limit is given as the reason in place of an error
  // that merely followed from it.
  if (files.ScriptTextSpent()) {
    reason = "the package's scripts read more than " + std::to_string(CONTENT_MAX_SCRIPT_TEXT) +
             " bytes with their INCLUDEs";
    return false;
  }
  if (!compiled && reason.empty()) reason = "cannot be read";
  return compiled;
}

bool CheckFile(const TStagedFile& file, CPackageFiles& files, CScriptFunctionHandler* builtins, std::string& reason) {
  const bool map = EndsWith(file.name, ".RKM"), table = IsStringTable(file.name);
  const bool text = EndsWith(file.name, ".TXT"), script = EndsWith(file.name, ".BSF");
  // The whole name is compared, so a SQUADS.CSV in a subfolder is not treated as the package's
  // squads.
  const bool squads = file.name == "SQUADS.CSV";
  // Other kinds of file pass without being opened.
  if (!map && !table && !text && !script && !squads) return true;
  // Comes before any reading, so an oversized file is never loaded into memory here.
  if (file.size > CONTENT_MAX_CHECKED_FILE) {
    reason = "larger than " + std::to_string(CONTENT_MAX_CHECKED_FILE) +
             " bytes, the most a map, squad file, text or script may be";
    return false;
  }
  if (squads) return files.Squads(reason) != nullptr;
  if (script) return CheckScript(file, files, builtins, reason);
  std::vector<char> bytes;
  if (!ReadWholeFile(file.tempPath.c_str(), bytes)) {
    reason = "cannot be read";
    return false;
  }
  if (map) {
    // The squads are read on first need, so a map may come before SQUADS.CSV in the package; if
    // they do not read, the map is refused with their reason.
    const CSideArena* squads = files.Squads(reason);
    return squads && CBattleMap::CheckUntrustedMap(bytes.data(), bytes.size(), reason, squads);
  }
  // Table names end in ".TXT" as well, so they must be picked out before the general parser below.
  if (table) return CStringStore::CheckUntrustedTable(bytes.data(), bytes.size(), file.name.c_str(), reason);
  CParserFile parsed(bytes.data(), bytes.size(), false, nullptr, PARSER_ERRORS_RETURN);
  if (parsed.HasError()) reason = parsed.GetError();
  return !parsed.HasError();
}

}  // namespace

CContentPackageInstaller::CContentPackageInstaller(std::string targetFolder, CScriptFunctionHandler* builtins)
    : mTarget(std::move(targetFolder)), mBuiltins(builtins) {}

CContentPackageInstaller::~CContentPackageInstaller() = default;

// Records the reason and status together and hands the status back, so a caller can refuse and
// return in one statement.
uint32_t CContentPackageInstaller::Refuse(uint32_t status, const std::string& why) {
  mRefusal = why;
  mStatus = status;
  KernelWarning("Refused the content package for %s: %s", mTarget.c_str(), mRefusal.c_str());
  return status;
}

uint32_t CContentPackageInstaller::Stage(const void* image, uint64_t length, CPackageProgress* progress) {
  if (mStatus != 0) return mStatus;
  mManager.SetProgress(progress);
  const uint32_t status = mManager.StagePackage(mTarget.c_str(), image, length);
  // The progress object is lent for this call only, so the manager must not keep the pointer.
  mManager.SetProgress(nullptr);
  // The status is a set of bits, and the first test that matches picks the message; whatever
  // remains is reported as damage.
  if (status & PACKAGE_STOPPED) return Refuse(status, "the install was stopped");
  if (status & PACKAGE_TOO_MANY_ENTRIES) {
    return Refuse(status, "the package holds more than " + std::to_string(RK_CONTENT_MAX_ENTRIES) + " files");
  }
  if (status & (PACKAGE_WRITE_FAILED | PACKAGE_SHORT_WRITE)) return Refuse(status, "the package could not be written");
  if (status != 0) return Refuse(status, "the package is damaged");
  mFiles = std::make_unique<CFiles>(mManager.GetStagedFiles());
  return 0;
}

bool CContentPackageInstaller::CheckNext() {
  if (mStatus != 0 || !mFiles || mChecked >= FileCount()) return false;
  // The staged files are removed with the manager when one of them is refused.
  const TStagedFile& file = mManager.GetStagedFiles()[mChecked];
  std::string reason;
  if (!CheckFile(file, *mFiles, mBuiltins, reason)) {
    Refuse(PACKAGE_BAD_CONTENT, file.name + ": " + reason);
    return false;
  }
  // Advances only past a file that passed, which lets Place take a full count as proof that all
  // were checked.
  ++mChecked;
  // False means finished as well as refused, and mStatus tells them apart: three good files give
  // true, true, false.
  return mChecked < FileCount();
}

uint32_t CContentPackageInstaller::Place() {
  if (mStatus != 0) return mStatus;
  // Placing before every file is checked would install what nobody read.
  if (mChecked < FileCount()) return Refuse(PACKAGE_BAD_CONTENT, "the package was not checked whole");
  mStatus = mManager.PlaceStagedFiles();
  if (mStatus != 0) mRefusal = "the package could not be written";
  return mStatus;
}
