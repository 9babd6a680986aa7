/*
 * A fixed table maps each Direct3D pixel format to its OpenGL storage, client layout and pixel
 * size, and two lookups hand out pointers into it that stay valid for the life of the program.
 */
#include "platform/gfx/gl/GfxGlFormats.h"

#include <epoxy/gl.h>

namespace {

// The reversed packed types put the first component in the lowest bits, so GL_BGRA with
// 1_5_5_5_REV reads blue from bits 0 to 4 and alpha from bit 15.
const GfxGlFormat kFormats[] = {
    {D3DFMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, true},
    {D3DFMT_X8R8G8B8, GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, 4, true},
    {D3DFMT_R8G8B8, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3, false},
    {D3DFMT_R5G6B5, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, true},
    {D3DFMT_X1R5G5B5, GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, false},
    {D3DFMT_A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, false},
    {D3DFMT_A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, false},
    {D3DFMT_X4R4G4B4, GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, false},
    {D3DFMT_A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, false},
    {D3DFMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 0, false},
    {D3DFMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 0, false},
    {D3DFMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 0, false},
};

}  // namespace

const GfxGlFormat* GfxGlFindFormat(D3DFORMAT format) {
  for (const GfxGlFormat& entry : kFormats) {
    if (entry.format == format) return &entry;
  }
  return nullptr;
}

const GfxGlFormat* GfxGlFormats(std::uint32_t& count) {
  count = sizeof kFormats / sizeof kFormats[0];
  return kFormats;
}
