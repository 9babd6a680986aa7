#include "shell/UserFolders.h"

#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/files/KernelUserFolder.h"

namespace {

bool MakeFolder(const char* name, const char* parent) {
  char path[KERNEL_MAX_PATH];
  if (!KernelUserPath(name, path, parent)) return false;
  return KernelFileExists(path) || KernelCreateUserFolder(name, parent);
}

}  // namespace

bool PrepareUserFolders(const char* systemName, const char* userFolder) {
  if (!MakeFolder("My Games", nullptr) || !MakeFolder(systemName, "My Games")) return false;
  for (const char* folder : {"AUTODOCS", "SAVES", "CAMPAIGNS", "MULTIPLAYER", "SCREENS"}) {
    if (!MakeFolder(folder, userFolder)) return false;
  }
  return true;
}

bool SetUserLogPath(const char* userFolder) {
  char logPath[KERNEL_MAX_PATH];
  if (!KernelUserPath("error.log", logPath, userFolder)) return false;
  KernelSetLogPath(logPath);
  return true;
}
