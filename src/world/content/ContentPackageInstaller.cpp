#include "world/content/ContentPackageInstaller.h"

#include "data/CampPackageManager.h"
#include "data/ParserFile.h"
#include "data/StringStore.h"
#include "kernel/KernelRefusal.h"
#include "kernel/KernelReport.h"
#include "kernel/KernelText.h"
#include "script/CScript.h"
#include "script/ScriptFile.h"
#include "world/map/BattleMap.h"

#include <cstring>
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

const TPackageFile* Find(const std::vector<TPackageFile>& files, const char* path) {
  std::string wanted = path ? path : "";
  for (char& c : wanted) {
    if (c == '\\') c = '/';
  }
  KernelStrUpr(wanted.data());
  wanted = Resolve(wanted);
  if (wanted.empty()) return nullptr;
  for (const TPackageFile& file : files) {
    if (file.name == wanted) return &file;
  }
  return nullptr;
}

bool CheckFile(const TPackageFile& file, const std::vector<TPackageFile>& files, CScriptFunctionHandler* builtins,
               std::string& reason) {
  const void* bytes = file.bytes.data();
  const std::size_t size = file.bytes.size();
  if (EndsWith(file.name, ".RKM")) return CBattleMap::CheckUntrustedMap(bytes, size, reason);
  if (IsStringTable(file.name)) return CStringStore::CheckUntrustedTable(bytes, size, file.name.c_str(), reason);
  if (EndsWith(file.name, ".TXT")) {
    CParserFile parsed(bytes, size, false, nullptr, PARSER_ERRORS_RETURN);
    if (parsed.HasError()) reason = parsed.GetError();
    return !parsed.HasError();
  }
  if (EndsWith(file.name, ".BSF")) {
    const TScriptIncludeReader reader = [&files](const char* path, std::string& text) {
      const TPackageFile* found = Find(files, path);
      if (found) text.assign(found->bytes.begin(), found->bytes.end());
      return found != nullptr;
    };
    CScriptIncludeScope includes(reader);
    std::string text;
    ReadScriptInclude(file.name.c_str(), text);
    return KernelReadRefusing([&] { CCScript script(file.name.c_str(), text, builtins, nullptr); }, reason);
  }
  return true;
}

}  // namespace

uint32_t InstallContentPackage(const char* targetFolder, const void* image, uint64_t length,
                               CScriptFunctionHandler* builtins, std::string& refusal) {
  refusal.clear();
  CCampPackageManager manager;
  std::vector<TPackageFile> files;
  uint32_t status = manager.ReadPackage(image, length, files);
  if (status != 0) {
    refusal = "the package is damaged";
    KernelWarning("Refused the content package for %s: %s", targetFolder ? targetFolder : "", refusal.c_str());
    return status;
  }
  for (const TPackageFile& file : files) {
    std::string reason;
    if (CheckFile(file, files, builtins, reason)) continue;
    refusal = file.name + ": " + reason;
    KernelWarning("Refused the content package for %s: %s", targetFolder ? targetFolder : "", refusal.c_str());
    return PACKAGE_BAD_CONTENT;
  }
  status = manager.WritePackage(targetFolder, files);
  if (status != 0) refusal = "the package could not be written";
  return status;
}
