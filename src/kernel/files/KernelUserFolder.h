#pragma once
// The user's folder: every file the player owns (options, saves, turn files, the log) lives
// under the player's documents folder (platform/os/OsFolders.h). The game's
// product folder "My Games/Salient" is passed as the subfolder, or as the start of the name.
// Out buffers hold KERNEL_MAX_PATH bytes; a path that would not fit leaves them empty and the
// function returns false.
#include "kernel/files/KernelPath.h"

#include <cstdio>
#include <string>

// The Documents folder, "/" separated, without a trailing separator.
bool KernelGetUserFolder(char* out);
// "<Documents>/<subfolder>/<name>", or "<Documents>/<name>" when subfolder is null.
bool KernelUserPath(const char* name, char* out, const char* subfolder = nullptr);
// Why the path of `name` (as in KernelUserPath) cannot be used as a path, for the player to read:
// too long for a path, with its length and the limit; "" when it fits.
std::string KernelUserPathProblem(const char* name, const char* subfolder = nullptr);
// Creates the folder named as in KernelUserPath, one level. The Documents folder itself is
// created first when this machine has none yet.
bool KernelCreateUserFolder(const char* name, const char* subfolder = nullptr);
// Opens the file named as in KernelUserPath (see OpenFile); null on failure.
FILE* KernelOpenUserFile(const char* name, const char* mode, const char* subfolder = nullptr);
