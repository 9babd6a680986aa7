#pragma once
// CMIndexBuffer: an engine index buffer of 16-bit or 32-bit indices in the managed pool,
// made and deleted only through the device.

#include "platform/gfx/GfxInterfaces.h"

#include <cstdint>

class CMDevice;

class CMIndexBuffer {
 public:
  static constexpr std::uint32_t FLAG_16BIT = 1;
  static constexpr std::uint32_t FLAG_32BIT = 2;

  // Flags with neither format mean 16-bit; both is a fatal report.
  CMIndexBuffer(CMDevice& device, std::uint32_t count, std::uint32_t flags);
  ~CMIndexBuffer();
  CMIndexBuffer(const CMIndexBuffer&) = delete;
  CMIndexBuffer& operator=(const CMIndexBuffer&) = delete;

  HRESULT Lock();
  HRESULT Unlock();
  // Makes this the device's index buffer.
  HRESULT Select();
  // Stores an index while the buffer is locked; does nothing otherwise.
  void SetIndex(std::uint32_t position, std::uint32_t value);

  IDirect3DIndexBuffer9* GetD3DBuffer() const { return mBuffer; }
  std::uint32_t GetFlags() const { return mFlags; }
  std::uint32_t GetCount() const { return mCount; }
  bool IsLocked() const { return mLocked; }

 private:
  CMDevice& mDevice;
  IDirect3DIndexBuffer9* mBuffer = nullptr;
  std::uint32_t mFlags;
  std::uint32_t mCount;
  bool mLocked = false;
  void* mLockedBase = nullptr;
};
