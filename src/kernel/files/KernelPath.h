#pragma once
// Path texts. Paths use "/" as separator; every function here that produces a path turns
// "\" into "/". Path buffers hold KERNEL_MAX_PATH bytes with the terminator: longer results
// are refused (or, for the parts of KernelSplitPath, cut) rather than written past the end.
#include <cstddef>

inline constexpr std::size_t KERNEL_MAX_PATH = 260;

// Turns every "\" into "/" in place and returns the path.
char* KernelFixSlashes(char* path);

// The absolute form of a path against the working folder, "." and ".." folded away. Missing
// arguments or a size of 0 give the warning "Invalid input params for KernelFullPath" and
// write nothing; a result that does not fit leaves `out` empty. True when written.
bool KernelFullPath(const char* relativePath, char* out, std::size_t size);

// Splits a path into folder, name and extension (without its dot). Each output is optional
// (null when not wanted), holds KERNEL_MAX_PATH bytes and is emptied first.
//   "DATA/MAPS/Town.RKM" -> folder "DATA/MAPS", name "Town", extension "RKM"
//   "C:Town"             -> folder "C:", name "Town"
//   "a.b/c"              -> folder "a.b", name "c" (the separator comes before the dot)
// When the path has no extension and no name is asked for, no folder is produced either.
void KernelSplitPath(const char* path, char* name, char* extension, char* folder);

// Whether a name that came with data (a map, a save, a squad file) may become one component
// of a path: no "/", "\" or ":" and no "..", so it can never leave the folder it is put in.
bool KernelIsPlainFileName(const char* name);
