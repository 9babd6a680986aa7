#pragma once
// CMResourceList: the resources that live in the default pool and must be released before
// a device reset and made again after it. Buffers, cube targets and surfaces are recorded
// with the address of their owner's pointer, so that the one made after the reset lands
// where the owner reads it; their owners refill the contents.

#include "engine/textures/Texture.h"
#include "kernel/containers/KernelArray.h"
#include "platform/gfx/GfxD3DX.h"
#include "platform/gfx/GfxInterfaces.h"

#include <cstdint>

class CMResourceList {
 public:
  struct VertexBufferRecord {
    IDirect3DVertexBuffer9** slot = nullptr;
    D3DVERTEXBUFFER_DESC desc{};
  };
  struct TextureRecord {
    CMTexture* texture = nullptr;
    // What the texture's Direct3D texture was, kept while it is released.
    std::uint32_t width = 0, height = 0, levels = 0, usage = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    bool released = false;
    bool operator==(const TextureRecord& other) const { return texture == other.texture; }
  };
  struct CubeTargetRecord {
    IDirect3DCubeTexture9** slot = nullptr;
    D3DFORMAT format = D3DFMT_UNKNOWN;
  };
  struct SurfaceRecord {
    IDirect3DSurface9** slot = nullptr;
    D3DSURFACE_DESC desc{};
  };

  CMResourceList();
  // Logs what is still registered, and releases it.
  ~CMResourceList();
  CMResourceList(const CMResourceList&) = delete;
  CMResourceList& operator=(const CMResourceList&) = delete;

  void AddTexture(CMTexture* texture);
  void RemoveTexture(CMTexture* texture);
  void AddVertexBuffer(IDirect3DVertexBuffer9** slot, const D3DVERTEXBUFFER_DESC& desc);
  // Finds the record by its buffer; false when there is none.
  bool RemoveVertexBuffer(IDirect3DVertexBuffer9* buffer);
  void AddCubeTarget(IDirect3DCubeTexture9** slot, D3DFORMAT format);
  void RemoveCubeTarget(IDirect3DCubeTexture9* texture);
  void AddSurface(IDirect3DSurface9** slot, const D3DSURFACE_DESC& desc);
  void RemoveSurface(IDirect3DSurface9* surface);
  void AddEffect(ID3DXEffect* effect);
  // False when the effect is not registered.
  bool RemoveEffect(ID3DXEffect* effect);

  // Before a reset: releases everything registered, once.
  void OnLostDevice();
  // After a reset: makes everything again on the device.
  void OnResetDevice(IDirect3DDevice9* device);

  std::uint32_t TextureCount() const { return mTextures.mArrayCount; }
  std::uint32_t VertexBufferCount() const { return mVertexBuffers.mArrayCount; }
  std::uint32_t EffectCount() const { return mEffects.mArrayCount; }

 private:
  std::uint8_t mReleased = 0;
  CKArray<TextureRecord> mTextures{0, 32};
  CKArray<CubeTargetRecord> mCubeTargets{0, 32};
  CKArray<VertexBufferRecord> mVertexBuffers{0, 32};
  CKArray<SurfaceRecord> mSurfaces{0, 32};
  CKArray<ID3DXEffect*> mEffects{0, 32};
};
