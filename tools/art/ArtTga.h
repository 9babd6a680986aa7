#pragma once
// TGA files as the art tools write them: true colour, first row at the top, raw (type 2) or
// run-length encoded (type 10), which the game's TGA reader takes.

#include <cstdint>
#include <vector>

// `channels` 1 (a grey level, written as 24-bit B = G = R), 3 (R, G, B, written 24-bit) or 4
// (R, G, B, A, written 32-bit with 8 bits of alpha); pixels packed, rows top first. Run-length
// packets never cross a row: a run of up to 128 equal pixels, or up to 128 raw pixels.
std::vector<std::uint8_t> ArtEncodeTga(int width, int height, int channels, const std::uint8_t* pixels, bool rle);
