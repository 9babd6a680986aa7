#pragma once
// Installing a content package that came from another player or the network. Everything in
// it is checked before anything is written: the entries are inflated into temporary files
// beside the target (data/CampPackageManager.h), and every map (".RKM"), string table ("TEXT<n>.TXT", "TEXT<n>_<language>.TXT"), other text data
// file (".TXT") and script (".BSF", compiled, its INCLUDEs found only inside the package) is
// read as untrusted content. One broken file refuses the whole package, with a message that
// names it; installed content is then as trusted as the game's own data.
#include <cstdint>
#include <string>

class CScriptFunctionHandler;

// A file of the package did not read: the status bit of the refusal.
inline constexpr uint32_t PACKAGE_BAD_CONTENT = 1024;
// The largest map, string table, text data file or script a package may hold: what is
// checked is read whole into memory.
inline constexpr uint64_t CONTENT_MAX_CHECKED_FILE = 8u << 20;
// What all the scripts of a package may read while they are checked: each one's own text and
// the text of every INCLUDE, counted each time it is pulled in.
inline constexpr uint64_t CONTENT_MAX_SCRIPT_TEXT = 32u << 20;

// Installs the package image under `targetFolder`. Returns the package status word
// (data/CampPackageManager.h, and PACKAGE_BAD_CONTENT); `refusal` says why when it is not 0.
// Scripts are compiled against `builtins` (the built-in functions they may call).
uint32_t InstallContentPackage(const char* targetFolder, const void* image, uint64_t length,
                               CScriptFunctionHandler* builtins, std::string& refusal);
