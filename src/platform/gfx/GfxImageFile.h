#pragma once
// Image files written from pixels in memory: the screenshot formats TGA, JPEG and PNG,
// encoded by stb_image_write. Files are written whole through a temporary file and renamed
// into place, so a crash or a full disk never leaves a cut image under the requested name.

#include <cstdint>

enum class GfxImageFileFormat { Tga, Jpeg, Png };

// Writes `width` x `height` pixels given as B,G,R,A bytes, top row first, rows `pitch`
// bytes apart. With `keepAlpha` TGA and PNG files carry the alpha channel; JPEG never does.
// False when the file could not be written.
bool GfxWriteImageFile(const char* path, GfxImageFileFormat format, const std::uint8_t* bgra, std::uint32_t width,
                       std::uint32_t height, std::uint32_t pitch, bool keepAlpha);
