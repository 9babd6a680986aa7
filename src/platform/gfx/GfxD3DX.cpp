/*
 * Refuses effect creation and saves surfaces as image files. A save settles the file format first,
 * locks the surface for reading, converts its pixels to four bytes each, unlocks it and only then
 * writes the file.
 */
#include "platform/gfx/GfxD3DX.h"

#include "platform/gfx/GfxFormats.h"
#include "platform/gfx/GfxImageFile.h"

#include <vector>

HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* /*device*/, const char* /*sourceFile*/,
                                  const D3DXMACRO* /*defines*/, ID3DXInclude* /*include*/, std::uint32_t /*flags*/,
                                  ID3DXEffectPool* /*pool*/, ID3DXEffect** effect, ID3DXBuffer** compilationErrors) {
  if (effect) *effect = nullptr;
  if (compilationErrors) *compilationErrors = nullptr;
  return D3DERR_INVALIDCALL;
}

HRESULT D3DXSaveSurfaceToFileA(const char* path, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                               const void* /*palette*/, const D3DRECT* rect) {
  if (!path || !surface) return D3DERR_INVALIDCALL;
  GfxImageFileFormat file;
  switch (format) {
    case D3DXIFF_TGA:
      file = GfxImageFileFormat::Tga;
      break;
    case D3DXIFF_JPG:
      file = GfxImageFileFormat::Jpeg;
      break;
    case D3DXIFF_PNG:
      file = GfxImageFileFormat::Png;
      break;
    default:
      return D3DERR_INVALIDCALL;
  }
  D3DSURFACE_DESC desc{};
  if (GfxFailed(surface->GetDesc(&desc))) return D3DERR_INVALIDCALL;
  D3DLOCKED_RECT locked{};
  if (GfxFailed(surface->LockRect(&locked, rect, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
  // The right and bottom edges are exclusive: x1 = 10 and x2 = 74 give a width of 64. The locked
  // pointer already stands at the rectangle's corner, so both loops count from 0.
  const std::uint32_t width = rect ? static_cast<std::uint32_t>(rect->x2 - rect->x1) : desc.Width;
  const std::uint32_t height = rect ? static_cast<std::uint32_t>(rect->y2 - rect->y1) : desc.Height;
  const std::uint32_t size = GfxFormatBitsPerPixel(desc.Format) / 8;
  std::vector<std::uint8_t> bgra(std::size_t{width} * height * 4);
  bool ok = true;
  for (std::uint32_t y = 0; y < height && ok; ++y) {
    // Rows are stepped by the pitch, which may be larger than the width times the pixel size.
    const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + std::size_t{y} * locked.Pitch;
    for (std::uint32_t x = 0; x < width && ok; ++x) {
      D3DCOLOR colour = 0;
      // A format that cannot be unpacked ends both loops, yet control still reaches the unlock
      // below.
      ok = GfxUnpackColour(desc.Format, row + std::size_t{x} * size, colour);
      std::uint8_t* out = bgra.data() + (std::size_t{y} * width + x) * 4;
      // Blue goes first: 0x80FF4020 is stored as 20, 40, FF, 80.
      out[0] = static_cast<std::uint8_t>(colour);
      out[1] = static_cast<std::uint8_t>(colour >> 8);
      out[2] = static_cast<std::uint8_t>(colour >> 16);
      out[3] = static_cast<std::uint8_t>(colour >> 24);
    }
  }
  surface->UnlockRect();
  if (!ok) return D3DERR_INVALIDCALL;
  // For any other format the fourth byte carries no stored alpha, so the writer is told to leave
  // it out.
  const bool alpha = desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_A1R5G5B5 || desc.Format == D3DFMT_A4R4G4B4;
  return GfxWriteImageFile(path, file, bgra.data(), width, height, width * 4, alpha) ? D3D_OK : E_FAIL;
}
