#pragma once
// The D3DX helpers the engine calls, as far as this layer provides them. The game draws on
// the fixed-function pipeline: no effect or shader is ever built, so effect creation always
// answers "invalid call" and the engine takes its simple paths.

#include "platform/gfx/GfxInterfaces.h"

#include <cstdint>

class ID3DXBuffer : public GfxUnknown {};

// What the device's resource list needs of an effect around a device reset.
class ID3DXEffect : public GfxUnknown {
 public:
  virtual HRESULT OnLostDevice() = 0;
  virtual HRESULT OnResetDevice() = 0;
};

struct D3DXMACRO {
  const char* Name;
  const char* Definition;
};
class ID3DXInclude;
class ID3DXEffectPool;

// Clears both outputs and returns D3DERR_INVALIDCALL.
HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* device, const char* sourceFile, const D3DXMACRO* defines,
                                  ID3DXInclude* include, std::uint32_t flags, ID3DXEffectPool* pool,
                                  ID3DXEffect** effect, ID3DXBuffer** compilationErrors);

enum D3DXIMAGE_FILEFORMAT : std::uint32_t {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
};

inline constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59u);

// Sizes, level counts and filters: "as the file says" or "the default".
inline constexpr std::uint32_t D3DX_DEFAULT = 0xFFFFFFFFu;
inline constexpr std::uint32_t D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;
inline constexpr std::uint32_t D3DX_FROM_FILE = 0xFFFFFFFDu;
inline constexpr std::uint32_t D3DX_FILTER_NONE = 1;
inline constexpr std::uint32_t D3DX_FILTER_POINT = 2;
inline constexpr std::uint32_t D3DX_FILTER_LINEAR = 3;
inline constexpr std::uint32_t D3DX_FILTER_BOX = 5;
// A mip filter may ask for the first `levels` stored levels of a DDS file to be skipped.
inline constexpr std::uint32_t D3DX_SKIP_DDS_MIP_LEVELS_SHIFT = 26;
inline constexpr std::uint32_t D3DX_SKIP_DDS_MIP_LEVELS_MASK = 0x1F;
inline constexpr std::uint32_t D3DX_SKIP_DDS_MIP_LEVELS(std::uint32_t levels, std::uint32_t filter) {
  return ((levels & D3DX_SKIP_DDS_MIP_LEVELS_MASK) << D3DX_SKIP_DDS_MIP_LEVELS_SHIFT) | filter;
}

// What an image file holds, as stored.
struct D3DXIMAGE_INFO {
  std::uint32_t Width;
  std::uint32_t Height;
  std::uint32_t Depth;
  std::uint32_t MipLevels;
  D3DFORMAT Format;  // A8R8G8B8 for pixels that only masks describe
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

// Images are read from DDS files only (see GfxDds.h for what is accepted); anything else
// is D3DXERR_INVALIDDATA.
HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, std::uint32_t size, D3DXIMAGE_INFO* info);

// A texture from a DDS file in memory, in the file's own format when the device takes it and
// decoded into A8R8G8B8 otherwise (DXT blocks through libsquish). Nothing is resampled: the
// width and height are D3DX_DEFAULT (or 0, or the size the skipped levels leave), the levels
// are the stored ones after the skipped ones (at most `mipLevels` when that is a count),
// and the format is D3DFMT_UNKNOWN (the file's) or A8R8G8B8. The mip filter may skip stored
// levels (D3DX_SKIP_DDS_MIP_LEVELS); skipping every level is refused. Filters, colour key
// and palette are otherwise not used. `info`, when given, describes the file.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, std::uint32_t size,
                                            std::uint32_t width, std::uint32_t height, std::uint32_t mipLevels,
                                            std::uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                            std::uint32_t filter, std::uint32_t mipFilter, D3DCOLOR colourKey,
                                            D3DXIMAGE_INFO* info, void* palette, IDirect3DTexture9** texture);
// The same for a cube map stored with all six faces.
HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, std::uint32_t size,
                                                std::uint32_t edge, std::uint32_t mipLevels, std::uint32_t usage,
                                                D3DFORMAT format, D3DPOOL pool, std::uint32_t filter,
                                                std::uint32_t mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* info,
                                                void* palette, IDirect3DCubeTexture9** texture);

// Writes a surface (all of it, or `rect`) to an image file: TGA, JPEG or PNG, any other
// file format is refused. The surface must be lockable (an off-screen plain surface in
// system memory) and hold an uncompressed colour format; formats with alpha keep it in TGA
// and PNG. The file is written whole or not at all. `palette` is never used.
HRESULT D3DXSaveSurfaceToFileA(const char* path, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                               const void* palette, const D3DRECT* rect);
