#include "platform/gfx/GfxD3DX.h"

HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* /*device*/, const char* /*sourceFile*/,
                                  const D3DXMACRO* /*defines*/, ID3DXInclude* /*include*/, std::uint32_t /*flags*/,
                                  ID3DXEffectPool* /*pool*/, ID3DXEffect** effect, ID3DXBuffer** compilationErrors) {
  if (effect) *effect = nullptr;
  if (compilationErrors) *compilationErrors = nullptr;
  return D3DERR_INVALIDCALL;
}
