/*
 * Creates a vertex buffer through the device, which also handles locking and unregistering. Each
 * Lock that succeeds sets mLocked, and the destructor uses it to unlock before the buffer is given
 * up.
 */
#include "engine/device/VertexBuffer.h"

#include "engine/device/Device.h"
#include "kernel/diagnostics/KernelReport.h"

CMVertexBuffer::CMVertexBuffer(CMDevice& device, std::uint32_t bytes, std::uint32_t flags)
    : mDevice(device), mFlags(flags), mSize(bytes) {
  bool dynamic = (flags & FLAG_DYNAMIC) != 0;
  std::uint32_t usage = D3DUSAGE_WRITEONLY | (dynamic ? D3DUSAGE_DYNAMIC : 0);
  // Direct3D 9 does not allow dynamic usage in the managed pool, so usage and pool are chosen
  // together.
  HRESULT hr = mDevice.CreateRawVertexBuffer(bytes, usage, 0, dynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &mBuffer);
  if (GfxFailed(hr)) KernelDebugPrint("Failed D3D call: %X", static_cast<unsigned>(hr));
}

CMVertexBuffer::~CMVertexBuffer() {
  if (mLocked) Unlock();
  if (mBuffer) mDevice.UnregisterVertexBuffer(mBuffer);
}

HRESULT CMVertexBuffer::Lock(void** data, std::uint32_t lockFlags) {
  HRESULT hr = mDevice.LockVertexBuffer(mBuffer, data, lockFlags);
  mLocked = GfxSucceeded(hr);
  return hr;
}

HRESULT CMVertexBuffer::Unlock() {
  if (!mBuffer) return D3DERR_INVALIDCALL;
  mLocked = false;
  return mBuffer->Unlock();
}
