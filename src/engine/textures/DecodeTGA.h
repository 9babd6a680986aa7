#pragma once
// DecodeTGA: a TGA file, read whole into memory, into the image of a texture: true-colour
// images (type 2 raw, type 10 run-length encoded) of 15, 16, 24 or 32 bits, always stored
// top row first, pixel bytes as in the file (blue, green, red, alpha). 15 and 16 bits give
// format 0x5550 (the sixteenth bit is not alpha), 24 gives 0x8880, 32 gives 0x8888.
//
// Files come with campaigns and downloads: the image ID field is skipped, colour-mapped
// files are refused, sizes above 8192 are refused before anything is allocated, and no read
// goes past the file's bytes or a packet past its row. A refused file leaves the texture as
// it was and gives false (the caller then makes a placeholder).

#include <cstddef>
#include <cstdint>

class CMTexture;

bool DecodeTGA(CMTexture& texture, const std::uint8_t* data, std::size_t size);
