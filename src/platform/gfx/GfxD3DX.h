#pragma once
// The D3DX helpers the engine calls, as far as this layer provides them. The game draws on
// the fixed-function pipeline: no effect or shader is ever built, so effect creation always
// answers "invalid call" and the engine takes its simple paths.

#include "platform/gfx/GfxInterfaces.h"

#include <cstdint>

class ID3DXBuffer : public GfxUnknown {
 public:
  virtual void* GetBufferPointer() = 0;
  virtual std::uint32_t GetBufferSize() = 0;
};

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

// Writes a surface (all of it, or `rect`) to an image file: TGA, JPEG or PNG, any other
// file format is refused. The surface must be lockable (an off-screen plain surface in
// system memory) and hold an uncompressed colour format; formats with alpha keep it in TGA
// and PNG. The file is written whole or not at all. `palette` is never used.
HRESULT D3DXSaveSurfaceToFileA(const char* path, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                               const void* palette, const D3DRECT* rect);
