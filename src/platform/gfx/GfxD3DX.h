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
