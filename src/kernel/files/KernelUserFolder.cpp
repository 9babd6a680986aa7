/*
 * Builds paths under the player's documents folder and creates folders or opens files there. Each
 * call joins the path as a string first; the calls that fill a buffer then pass one length check,
 * so a path too long ends them before the disk is touched. The documents folder is asked for anew
 * each time, and nothing is kept between calls.
 */
#include "kernel/files/KernelUserFolder.h"

#include "kernel/files/KernelFileSystem.h"
#include "platform/os/OsFolders.h"

#include <cstring>
#include <string>

namespace {

// Already "/" separated and without a trailing separator.
std::string UserFolder() { return OsDocumentsFolder(); }

bool WritePath(const std::string& path, char* out) {
  // The terminating null needs a byte too, so the longest path that fits has KERNEL_MAX_PATH - 1
  // characters.
  if (path.size() >= KERNEL_MAX_PATH) {
    out[0] = '\0';
    return false;
  }
  std::memcpy(out, path.c_str(), path.size() + 1);
  return true;
}

std::string UserPath(const char* name, const char* subfolder) {
  std::string path = UserFolder() + "/";
  if (subfolder) path += std::string(subfolder) + "/";
  path += name ? name : "";
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// Creates each missing folder of an absolute path, parents first.
void CreateFolders(const std::string& folder) {
  // Searching from 1 skips the root slash, which would give an empty part. "/home/a" gives
  // "/home", then "/home/a": the last search finds nothing, substr takes the whole string and the
  // loop ends after it.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    std::string part = folder.substr(0, slash);
    if (!KernelFileExists(part.c_str())) KernelCreateFolder(part.c_str());
    if (slash == std::string::npos) break;
  }
}

}  // namespace

bool KernelGetUserFolder(char* out) { return WritePath(UserFolder(), out); }

bool KernelUserPath(const char* name, char* out, const char* subfolder) {
  return WritePath(UserPath(name, subfolder), out);
}

std::string KernelUserPathProblem(const char* name, const char* subfolder) {
  const std::string path = UserPath(name, subfolder);
  if (path.size() < KERNEL_MAX_PATH) return {};
  return path + " is " + std::to_string(path.size()) + " characters long, and a path may hold at most " +
         std::to_string(KERNEL_MAX_PATH - 1) + ": choose a shorter user folder (SALIENT_DOCUMENTS or XDG_DATA_HOME)";
}

bool KernelCreateUserFolder(const char* name, const char* subfolder) {
  char path[KERNEL_MAX_PATH];
  if (!KernelUserPath(name, path, subfolder)) return false;
  std::string documents = UserFolder();
  if (!KernelFileExists(documents.c_str())) CreateFolders(documents);
  return KernelCreateFolder(path);
}

FILE* KernelOpenUserFile(const char* name, const char* mode, const char* subfolder) {
  char path[KERNEL_MAX_PATH];
  if (!KernelUserPath(name, path, subfolder)) return nullptr;
  return OpenFile(path, mode);
}
