#pragma once
// A generated skirmish map travels inside the save that plays it: the map file cut into
// 2048-byte pieces, each compressed into a blob (kernel/files/ZlibRes.h) and written as the binary
// key "M_%d" of the [SKIRMISH] section, then "USZ" (the piece size) and "CSZ" (the largest
// blob) once every piece went in whole.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CParserChunk;
class CParserFile;

inline constexpr std::uint32_t SKIRMISH_BLOCK_SIZE = 2048;
inline constexpr std::uint32_t SKIRMISH_BLOB_MAX = 2560;
// The temporary of the user folder that a skirmish map goes through on its way into and out
// of a save.
inline constexpr const char* SKIRMISH_MAP_FILE = "SAVES/SKIRMISH.RKM";
// A map file read back from a save is refused beyond this size.
inline constexpr std::uint32_t SKIRMISH_MAP_MAX = 16u << 20;

class CBattleMap;

// Writes the section line and the blocks of the map file `map` (open for reading, `size`
// bytes) onto `out`; true when every block was written whole and there was at least one.
bool WriteSkirmishBlocks(std::FILE* out, std::FILE* map, std::uint32_t size);
// The map file's bytes from a [SKIRMISH] section. A section from another player may hold
// anything: false, with a warning, for a missing or oversized piece, a blob that does not
// inflate to its size or a section without its sizes.
bool ReadSkirmishBlocks(CParserChunk& chunk, std::vector<std::uint8_t>& map);

// Whether a save or turn file plays a skirmish: its [BATTLE] flags say so, or it carries a
// [SKIRMISH] section.
bool IsSkirmishFile(CParserFile& file);
// The skirmish map of a file written to SKIRMISH_MAP_FILE in the user folder (through a
// temporary beside it), for the battle to be set up from; `path` receives where. The map is
// read once through the refusing map reader first: false, with a warning in `reason` and
// nothing written, for a missing or damaged section or a map the reader refuses.
bool SaveSkirmishMap(CParserFile& file, std::string& path, std::string& reason);
// The battle's map as a map file at SKIRMISH_MAP_FILE in the user folder, for the blocks of a
// save to be cut from; `path` receives where. Written through a temporary beside it and renamed
// over it, so a link planted under that name is replaced, never written through. False, with a
// warning, when it could not be written (nothing is left at the name then).
bool WriteSkirmishMapFile(const CBattleMap& map, std::string& path);
