#pragma once
// Animation files: one chunk per animation with its frames (FRM), the situations it is used
// in and its triggers (FX, DIETEX, SFX, CALL, AMBIENT). Unit files and the animation files
// beside object models share the format.
#include "world/units/SquadTemplate.h"

#include <cstdint>

class CParserFile;

// Fills `anims` from the chunks of a parsed animation file and returns their count. More
// chunks than `maxAnims` is the fatal report "Too many animations defined for <path>\nMax is
// <maxAnims>"; nothing is written past the table.
std::uint32_t ReadAnimFile(CParserFile& file, const char* path, TAnimRecord* anims, std::uint32_t maxAnims);
// The same from a file; 0 when the file cannot be read.
std::uint32_t LoadAnimFile(const char* path, TAnimRecord* anims, std::uint32_t maxAnims);
