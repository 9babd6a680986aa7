/*
 * Wraps a Direct3D index buffer whose index width is settled at construction. Callers lock it,
 * store values with SetIndex, unlock it and then select it for drawing. If creation fails the
 * object still exists with a null buffer, and Lock and Unlock return D3DERR_INVALIDCALL.
 */
#include "engine/device/IndexBuffer.h"

#include "engine/device/Device.h"
#include "kernel/diagnostics/KernelReport.h"

#include <cstring>

CMIndexBuffer::CMIndexBuffer(CMDevice& device, std::uint32_t count, std::uint32_t flags)
    : mDevice(device), mFlags(flags), mCount(count) {
  if ((mFlags & (FLAG_16BIT | FLAG_32BIT)) == 0) mFlags |= FLAG_16BIT;
  if ((mFlags & FLAG_16BIT) && (mFlags & FLAG_32BIT)) KernelFatalErrorF("Conflicting Index Buffer Formats");
  bool wide = (mFlags & FLAG_32BIT) != 0;
  // Computed in 64 bits so that a large count cannot wrap: 0x40000000 wide indices need 4294967296
  // bytes, which would become 0 in 32 bits. Such a length leaves mBuffer null.
  std::uint64_t length = std::uint64_t{count} * (wide ? 4 : 2);
  IDirect3DDevice9* d3d = mDevice.GetD3DDevice();
  if (!d3d || length > UINT32_MAX) return;
  HRESULT hr = d3d->CreateIndexBuffer(static_cast<std::uint32_t>(length), 0, wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16,
                                      D3DPOOL_MANAGED, &mBuffer);
  if (GfxFailed(hr)) KernelDebugPrint("Failed D3D call: %X", static_cast<unsigned>(hr));
}

CMIndexBuffer::~CMIndexBuffer() {
  if (mLocked) Unlock();
  if (mBuffer) mBuffer->Release();
}

HRESULT CMIndexBuffer::Lock() {
  if (!mBuffer) return D3DERR_INVALIDCALL;
  // Offset 0 and size 0 lock the whole buffer.
  HRESULT hr = mBuffer->Lock(0, 0, &mLockedBase, 0);
  mLocked = GfxSucceeded(hr);
  if (!mLocked) mLockedBase = nullptr;
  return hr;
}

HRESULT CMIndexBuffer::Unlock() {
  if (!mBuffer) return D3DERR_INVALIDCALL;
  mLocked = false;
  mLockedBase = nullptr;
  return mBuffer->Unlock();
}

HRESULT CMIndexBuffer::Select() {
  IDirect3DDevice9* d3d = mDevice.GetD3DDevice();
  return d3d ? d3d->SetIndices(mBuffer) : D3DERR_INVALIDCALL;
}

void CMIndexBuffer::SetIndex(std::uint32_t position, std::uint32_t value) {
  if (!mLocked) return;
  KASSERT(mLockedBase);
  // The buffer holds mCount indices; a store past them would write outside the lock.
  KASSERT(position < mCount);
  auto* base = static_cast<std::uint8_t*>(mLockedBase);
  if (mFlags & FLAG_16BIT) {
    // Only the low 16 bits are kept, so 65537 would be stored as 1.
    auto index = static_cast<std::uint16_t>(value);
    std::memcpy(base + std::size_t{position} * 2, &index, 2);
  } else if (mFlags & FLAG_32BIT) {
    std::memcpy(base + std::size_t{position} * 4, &value, 4);
  } else {
    KernelFatalErrorF("Invalid Index buffer format");
  }
}
