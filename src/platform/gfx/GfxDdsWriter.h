#pragma once
// Our writer of DDS files, the counterpart of the reader in GfxDds.h: the art tools write the
// game's textures with it, and the developer asset pass converts pictures into DDS through
// it. It writes what the reader takes: uncompressed 24-bit (R8G8B8) and 32-bit (A8R8G8B8,
// X8R8G8B8) pixels, or DXT1, DXT3 and DXT5 blocks encoded by libsquish; one face or a whole
// cube of six; one level or a mip chain.
//
// Each level below the first is made from the one above: every pixel the rounded mean of the
// 2 x 2 pixels it covers (a side of 1 takes the pixels of its one column or row), in integer
// arithmetic, so uncompressed files come out the same on every machine. libsquish's blocks
// may round differently between builds: never compare DXT files byte for byte.

#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <vector>

// The top level of every face, as B, G, R, A bytes, rows top first, packed: face f's pixel
// (x, y) starts at ((f x height + y) x width + x) x 4. Faces of a cube come in the order
// +X, -X, +Y, -Y, +Z, -Z.
struct GfxDdsImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t faces = 1;  // 1, or 6 for a cube map (square)
  std::vector<std::uint8_t> pixels;
};

// The levels of a chain from a top level of width x height B, G, R, A pixels: level 0 is the
// top itself; `levels` of 0 asks for the whole chain down to 1 x 1.
std::vector<std::vector<std::uint8_t>> GfxDdsMipChain(const std::uint8_t* top, std::uint32_t width,
                                                      std::uint32_t height, std::uint32_t levels);

// A whole DDS file of `image` in `format` (D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8,
// D3DFMT_DXT1, D3DFMT_DXT3 or D3DFMT_DXT5) with `levels` levels (0: the whole chain). False,
// with `out` empty, for another format, an empty or oversized image (above
// GFX_DDS_MAX_SIZE), pixels that do not match the size, a cube that is not square or not of
// six faces, or more levels than the size has.
bool GfxWriteDds(const GfxDdsImage& image, D3DFORMAT format, std::uint32_t levels, std::vector<std::uint8_t>& out);
