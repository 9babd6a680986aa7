#pragma once
// CMVertexBuffer: an engine vertex buffer, made and deleted only through the device, which
// keeps it registered. A dynamic buffer lives in the default pool and is made again after a
// device reset; its lost flag tells its owner to fill it again before the next draw.

#include "platform/gfx/GfxInterfaces.h"

#include <cstdint>

class CMDevice;

class CMVertexBuffer {
 public:
  static constexpr std::uint32_t FLAG_DYNAMIC = 1;

  CMVertexBuffer(CMDevice& device, std::uint32_t bytes, std::uint32_t flags);
  ~CMVertexBuffer();
  CMVertexBuffer(const CMVertexBuffer&) = delete;
  CMVertexBuffer& operator=(const CMVertexBuffer&) = delete;

  // Locks the whole buffer (tried twice, as every lock of the device is).
  HRESULT Lock(void** data, std::uint32_t lockFlags);
  HRESULT Unlock();

  IDirect3DVertexBuffer9* GetD3DBuffer() const { return mBuffer; }
  std::uint32_t GetSize() const { return mSize; }
  std::uint32_t GetFlags() const { return mFlags; }
  bool IsLocked() const { return mLocked; }
  bool IsLost() const { return mLost; }
  void SetLost(bool lost) { mLost = lost; }

 private:
  CMDevice& mDevice;
  std::uint32_t mFlags;
  std::uint32_t mSize;
  IDirect3DVertexBuffer9* mBuffer = nullptr;
  bool mLocked = false;
  bool mLost = false;
};
