/*
 * Builds the player's folder tree from the outermost folder inward, stopping at the first that
 * fails, and separately points the log at a file inside it, a step that makes no folder itself.
 */
#include "shell/UserFolders.h"

#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/files/KernelUserFolder.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

bool MakeFolder(const char* name, const char* parent, std::string* why) {
  char path[KERNEL_MAX_PATH];
  if (!KernelUserPath(name, path, parent)) {
    if (why) *why = KernelUserPathProblem(name, parent);
    return false;
  }
  // Cleared first, so that an error left by an earlier call does not end up in the reason.
  errno = 0;
  if (KernelFileExists(path) || KernelCreateUserFolder(name, parent)) return true;
  if (why) *why = std::string("cannot make ") + path + (errno ? std::string(": ") + std::strerror(errno) : std::string());
  return false;
}

}  // namespace

bool PrepareUserFolders(const char* systemName, const char* userFolder, std::string* why) {
  // Parents come first; `userFolder` must name the folder made here, as the ones below go into it.
  if (!MakeFolder("My Games", nullptr, why) || !MakeFolder(systemName, "My Games", why)) return false;
  for (const char* folder : {"AUTODOCS", "SAVES", "CAMPAIGNS", "MULTIPLAYER", "SCREENS"}) {
    if (!MakeFolder(folder, userFolder, why)) return false;
  }
  return true;
}

bool SetUserLogPath(const char* userFolder) {
  char logPath[KERNEL_MAX_PATH];
  if (!KernelUserPath("error.log", logPath, userFolder)) return false;
  KernelSetLogPath(logPath);
  return true;
}
