/*
 * Keeps buffers, textures, cube textures and surfaces as plain memory and answers lock, describe
 * and release calls on them, reporting each object's creation and end to the backend. A resource
 * attaches itself to its device when built and detaches when destroyed, unless the device went
 * first and orphaned it. Lock calls pass from the interface object, which logs them and checks
 * that the resource is still usable, to a byte store that checks ranges and lock state. Killing or
 * orphaning frees the bytes but leaves the object in place, so late calls fail and are counted
 * instead of touching freed memory.
 */
#include "platform/gfx/GfxRecordingResources.h"

#include "platform/gfx/GfxFormats.h"
#include "platform/gfx/GfxRecordingBackend.h"
#include "platform/gfx/GfxRecordingDevice.h"

#include <algorithm>

// The backend is held by reference and used again in the destructor, so it must outlive every
// object made with it.
GfxRecordingObject::GfxRecordingObject(GfxRecordingBackend& backend) : mBackend(backend), mId(backend.NextObjectId()) {
  mBackend.ResourceCreated();
}

GfxRecordingObject::~GfxRecordingObject() {
  if (mBackend.Logging()) mBackend.Record(GfxFormatLine("Destroy(#%u)", mId));
  mBackend.ResourceDestroyed();
}

// ---------------------------------------------------------------------------------------------

GfxRecordingResource::GfxRecordingResource(GfxRecordingDevice& device, D3DPOOL pool, std::uint32_t usage)
    : GfxRecordingObject(device.Backend()), mDevice(&device), mPool(pool), mUsage(usage) {
  // This runs before the derived class is built, so the device must only store the pointer here:
  // FreeContents is still pure virtual at this point.
  mDevice->Attach(this);
}

GfxRecordingResource::~GfxRecordingResource() {
  // An orphaned resource has a null device, and the device it came from may already be gone. A
  // killed one keeps its device and still has to leave its list.
  if (mDevice) mDevice->Detach(this);
}

// The object stays alive for whoever holds references to it; only its contents go. A second call
// does nothing, so each resource is reported as killed at most once.
void GfxRecordingResource::Kill() {
  if (mDead) return;
  mDead = true;
  // The device hears of it before the bytes are freed, so an override of ResourceFreed can still
  // look at the contents.
  if (mDevice) mDevice->ResourceFreed(*this);
  FreeContents();
  mBackend.ResourceKilled();
  if (mBackend.Logging()) mBackend.Record(GfxFormatLine("Kill(#%u)", mId));
}

// Unlike Kill, this neither calls back into the device nor counts or logs a kill. Clearing the
// pointer keeps the destructor from detaching from a device that no longer exists.
void GfxRecordingResource::Orphan() {
  mDevice = nullptr;
  mDead = true;
  FreeContents();
}

bool GfxRecordingResource::Usable() {
  if (!mDead && mDevice) return true;
  mBackend.DeadResourceUsed(mId);
  return false;
}

// ---------------------------------------------------------------------------------------------

HRESULT GfxRecordingBufferStore::Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags) {
  // Logged ahead of the checks, so refused locks appear in the call log too. The flags are only
  // logged and do not change the result.
  if (mOwner.Backend().Logging())
    mOwner.Backend().Record(GfxFormatLine("Lock(#%u, %u, %u, %u)", mOwner.Id(), offset, size, flags));
  if (!data) return D3DERR_INVALIDCALL;
  *data = nullptr;
  if (!mOwner.Usable() || mLocked) return D3DERR_INVALIDCALL;
  std::uint64_t length = mData.size();
  if (offset > length) return D3DERR_INVALIDCALL;
  // Size 0 means the rest of the buffer: with 64 bytes and offset 16 it becomes 48. An offset
  // equal to the length passes and locks zero bytes.
  if (size == 0) size = static_cast<std::uint32_t>(length - offset);
  // The sum is taken in 64 bits because 32 would wrap: offset 16 with size 0xFFFFFFF8 would come
  // out as 8 and seem to fit.
  if (std::uint64_t{offset} + size > length) return D3DERR_INVALIDCALL;
  mLocked = true;
  *data = mData.data() + offset;
  return D3D_OK;
}

HRESULT GfxRecordingBufferStore::Unlock() {
  if (mOwner.Backend().Logging()) mOwner.Backend().Record(GfxFormatLine("Unlock(#%u)", mOwner.Id()));
  if (!mOwner.Usable() || !mLocked) return D3DERR_INVALIDCALL;
  mLocked = false;
  return D3D_OK;
}

GfxRecordingVertexBuffer::GfxRecordingVertexBuffer(GfxRecordingDevice& device, std::uint32_t length,
                                                   std::uint32_t usage, std::uint32_t fvf, D3DPOOL pool)
    : GfxRecordingResource(device, pool, usage), mStore(*this, length), mLength(length), mFVF(fvf) {}

HRESULT GfxRecordingVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, mUsage, mPool, mLength, mFVF};
  return D3D_OK;
}

GfxRecordingIndexBuffer::GfxRecordingIndexBuffer(GfxRecordingDevice& device, std::uint32_t length,
                                                 std::uint32_t usage, D3DFORMAT format, D3DPOOL pool)
    : GfxRecordingResource(device, pool, usage), mStore(*this, length), mLength(length), mFormat(format) {}

HRESULT GfxRecordingIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {mFormat, D3DRTYPE_INDEXBUFFER, mUsage, mPool, mLength};
  return D3D_OK;
}

// The bytes are joined low byte first, whatever the alignment. Any format other than
// D3DFMT_INDEX32 is read as 16-bit. In a 6-byte 16-bit buffer, index 2 ends at byte 6 and is read,
// while index 3 would end at 8 and gives 0xFFFFFFFF. A freed buffer has no bytes, so every index
// gives that value.
std::uint32_t GfxRecordingIndexBuffer::Index(std::uint32_t i) const {
  const std::vector<std::uint8_t>& bytes = mStore.Data();
  if (mFormat == D3DFMT_INDEX32) {
    if (std::uint64_t{i} * 4 + 4 > bytes.size()) return 0xFFFFFFFFu;
    const std::uint8_t* p = bytes.data() + std::size_t{i} * 4;
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
  }
  if (std::uint64_t{i} * 2 + 2 > bytes.size()) return 0xFFFFFFFFu;
  const std::uint8_t* p = bytes.data() + std::size_t{i} * 2;
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8);
}

// ---------------------------------------------------------------------------------------------

std::uint32_t GfxRecordingImageLevels::ChainLength(std::uint32_t width, std::uint32_t height, std::uint32_t levels) {
  // Halves the larger side until it reaches 1: 256 x 64 takes 8 halvings, so the full chain is 9
  // levels. Asking for 0 or 12 then gives 9, asking for 3 gives 3.
  std::uint32_t full = 1;
  for (std::uint32_t size = std::max(width, height); size > 1; size >>= 1) ++full;
  return (levels == 0 || levels > full) ? full : levels;
}

GfxRecordingImageLevels::GfxRecordingImageLevels(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                                 D3DFORMAT format, bool keepBytes)
    : mFormat(format) {
  std::uint32_t count = ChainLength(width, height, levels);
  for (std::uint32_t i = 0; i < count; ++i) {
    Level level;
    // The shorter side reaches zero first and is held at 1: level 7 of 256 x 64 is 2 x 1. A chain
    // has at most 32 levels, so the shift stays below the width of the type.
    level.width = std::max(1u, width >> i);
    level.height = std::max(1u, height >> i);
    level.pitch = GfxFormatPitch(format, level.width);
    level.size = std::size_t{level.pitch} * GfxFormatRows(format, level.height);
    // Without keepBytes the level is never marked for making, so its byte vector stays empty and
    // Lock refuses it.
    level.unmade = keepBytes;
    mLevels.push_back(std::move(level));
  }
}

// Reached from const readers as well, which is why the bytes and the flag are mutable. The list of
// levels does not change after construction, so the returned reference, and a pointer handed out
// by Lock, hold until Free.
std::vector<std::uint8_t>& GfxRecordingImageLevels::Made(std::uint32_t level) const {
  const Level& l = mLevels[level];
  if (l.unmade) {
    l.bytes.assign(l.size, 0);
    l.unmade = false;
  }
  return l.bytes;
}

HRESULT GfxRecordingImageLevels::Describe(std::uint32_t level, std::uint32_t usage, D3DPOOL pool,
                                          D3DSURFACE_DESC* desc) const {
  if (!desc || level >= mLevels.size()) return D3DERR_INVALIDCALL;
  desc->Format = mFormat;
  desc->Usage = usage;
  desc->Pool = pool;
  desc->Type = D3DRTYPE_SURFACE;
  desc->MultiSampleType = D3DMULTISAMPLE_NONE;
  desc->MultiSampleQuality = 0;
  desc->Width = mLevels[level].width;
  desc->Height = mLevels[level].height;
  return D3D_OK;
}

HRESULT GfxRecordingImageLevels::Lock(std::uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect,
                                      std::uint32_t flags) {
  if (!locked || level >= mLevels.size()) return D3DERR_INVALIDCALL;
  locked->pBits = nullptr;
  locked->Pitch = 0;
  Level& l = mLevels[level];
  // An empty level is one that keeps no bytes or has been freed. Made also allocates the bytes on
  // the first lock, so the pointer taken below is valid.
  if (l.locked || Made(level).empty()) return D3DERR_INVALIDCALL;
  std::size_t offset = 0;
  if (rect) {
    // The right and bottom edges are exclusive, so x2 may equal the width, and empty or inverted
    // rectangles are refused. Negative starts are ruled out first, which also makes x2 and y2
    // positive before their casts.
    if (rect->x1 < 0 || rect->y1 < 0 || rect->x1 >= rect->x2 || rect->y1 >= rect->y2 ||
        static_cast<std::uint32_t>(rect->x2) > l.width || static_cast<std::uint32_t>(rect->y2) > l.height) {
      return D3DERR_INVALIDCALL;
    }
    std::uint32_t x = static_cast<std::uint32_t>(rect->x1);
    std::uint32_t y = static_cast<std::uint32_t>(rect->y1);
    if (GfxFormatBlockBytes(mFormat)) {
      // Compressed formats store 4 x 4 blocks, so the position is rounded down to its block. With
      // 16-byte blocks and a pitch of 64, x 8 and y 4 give 1 * 64 + 2 * 16 = 96.
      offset = std::size_t{y / 4} * l.pitch + std::size_t{x / 4} * GfxFormatBlockBytes(mFormat);
    } else {
      offset = std::size_t{y} * l.pitch + std::size_t{x} * (GfxFormatBitsPerPixel(mFormat) / 8);
    }
  }
  l.locked = true;
  // Remembered here because Unlock gets no flags. It is set only after every check, so a refused
  // second lock cannot alter the mode of the one in progress.
  l.readOnly = (flags & D3DLOCK_READONLY) != 0;
  locked->pBits = l.bytes.data() + offset;
  // The pitch is that of the whole level even for a partial lock, so the caller steps from row to
  // row across the full width.
  locked->Pitch = static_cast<std::int32_t>(l.pitch);
  return D3D_OK;
}

HRESULT GfxRecordingImageLevels::Unlock(std::uint32_t level) {
  if (level >= mLevels.size() || !mLevels[level].locked) return D3DERR_INVALIDCALL;
  mLevels[level].locked = false;
  // Counts every writable lock, whether or not the caller wrote anything.
  if (!mLevels[level].readOnly) ++mGeneration;
  return D3D_OK;
}

void GfxRecordingImageLevels::Free() {
  for (Level& level : mLevels) {
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(level.bytes);
    // Without this, the next Made would allocate the level again, and a dead resource would seem
    // to hold zeroed contents.
    level.unmade = false;
    level.locked = false;
  }
}

GfxRecordingTexture::GfxRecordingTexture(GfxRecordingDevice& device, std::uint32_t width, std::uint32_t height,
                                         std::uint32_t levels, std::uint32_t usage, D3DFORMAT format, D3DPOOL pool)
    : GfxRecordingResource(device, pool, usage), mLevels(width, height, levels, format, true) {}

HRESULT GfxRecordingTexture::GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc) {
  return mLevels.Describe(level, mUsage, mPool, desc);
}

HRESULT GfxRecordingTexture::LockRect(std::uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect,
                                      std::uint32_t flags) {
  if (mBackend.Logging()) mBackend.Record(GfxFormatLine("LockRect(#%u, %u, %u)", mId, level, flags));
  if (!Usable()) {
    if (locked) *locked = {0, nullptr};
    return D3DERR_INVALIDCALL;
  }
  // Direct3D cannot lock a default-pool texture unless it was made dynamic.
  if (mPool == D3DPOOL_DEFAULT && !(mUsage & D3DUSAGE_DYNAMIC)) {
    if (locked) *locked = {0, nullptr};
    return D3DERR_INVALIDCALL;
  }
  return mLevels.Lock(level, locked, rect, flags);
}

HRESULT GfxRecordingTexture::UnlockRect(std::uint32_t level) {
  if (mBackend.Logging()) mBackend.Record(GfxFormatLine("UnlockRect(#%u, %u)", mId, level));
  if (!Usable()) return D3DERR_INVALIDCALL;
  return mLevels.Unlock(level);
}

// Each call makes a new object with its own number, so two requests for one level return different
// pointers. Compare Texture() and Level() to tell whether they mean the same image.
HRESULT GfxRecordingTexture::GetSurfaceLevel(std::uint32_t level, IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (!Usable() || level >= mLevels.Count()) return D3DERR_INVALIDCALL;
  *surface = new GfxRecordingTextureLevel(*this, level);
  return D3D_OK;
}

GfxRecordingTextureLevel::GfxRecordingTextureLevel(GfxRecordingTexture& texture, std::uint32_t level)
    : GfxRecordingObject(texture.Backend()), mTexture(texture), mLevel(level) {
  // Keeps the texture alive while the surface is held, even after the caller has released the
  // texture itself.
  mTexture.AddRef();
}

// Runs before the base destructor, so if this was the last reference the texture's Destroy line is
// logged before the surface's own.
GfxRecordingTextureLevel::~GfxRecordingTextureLevel() { mTexture.Release(); }

HRESULT GfxRecordingTextureLevel::GetDesc(D3DSURFACE_DESC* desc) { return mTexture.GetLevelDesc(mLevel, desc); }

// The lock is logged under the texture's number and shares its state: a level locked through the
// texture cannot be locked again through this surface.
HRESULT GfxRecordingTextureLevel::LockRect(D3DLOCKED_RECT* locked, const D3DRECT* rect, std::uint32_t flags) {
  return mTexture.LockRect(mLevel, locked, rect, flags);
}

HRESULT GfxRecordingTextureLevel::UnlockRect() { return mTexture.UnlockRect(mLevel); }

GfxRecordingCubeTexture::GfxRecordingCubeTexture(GfxRecordingDevice& device, std::uint32_t edge, std::uint32_t levels,
                                                 std::uint32_t usage, D3DFORMAT format, D3DPOOL pool)
    : GfxRecordingResource(device, pool, usage) {
  for (std::uint32_t face = 0; face < FACES; ++face) {
    // A render-target cube keeps no bytes, so its locks fail in the level store even if it was
    // made dynamic.
    mFaces.emplace_back(edge, edge, levels, format, !(usage & D3DUSAGE_RENDERTARGET));
  }
}

HRESULT GfxRecordingCubeTexture::GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc) {
  return mFaces[0].Describe(level, mUsage, mPool, desc);
}

HRESULT GfxRecordingCubeTexture::LockRect(D3DCUBEMAP_FACES face, std::uint32_t level, D3DLOCKED_RECT* locked,
                                          const D3DRECT* rect, std::uint32_t flags) {
  if (mBackend.Logging()) mBackend.Record(GfxFormatLine("LockRect(#%u, %u, %u, %u)", mId, face, level, flags));
  // Cleared up front so that every refusal below leaves a null pointer and zero pitch.
  if (locked) *locked = {0, nullptr};
  if (!Usable() || face >= FACES) return D3DERR_INVALIDCALL;
  if (mPool == D3DPOOL_DEFAULT && !(mUsage & D3DUSAGE_DYNAMIC)) return D3DERR_INVALIDCALL;
  return mFaces[face].Lock(level, locked, rect, flags);
}

HRESULT GfxRecordingCubeTexture::UnlockRect(D3DCUBEMAP_FACES face, std::uint32_t level) {
  if (mBackend.Logging()) mBackend.Record(GfxFormatLine("UnlockRect(#%u, %u, %u)", mId, face, level));
  if (!Usable() || face >= FACES) return D3DERR_INVALIDCALL;
  return mFaces[face].Unlock(level);
}

// Each face's count only grows, so changes on different faces cannot cancel out in the sum.
std::uint64_t GfxRecordingCubeTexture::Generation() const {
  std::uint64_t sum = 0;
  for (const GfxRecordingImageLevels& face : mFaces) sum += face.Generation();
  return sum;
}

GfxRecordingSurface::GfxRecordingSurface(GfxRecordingDevice& device, std::uint32_t width, std::uint32_t height,
                                         D3DFORMAT format, D3DPOOL pool, std::uint32_t usage, bool lockable)
    : GfxRecordingResource(device, pool, usage),
      mLevels(width, height, 1, format, !(usage & D3DUSAGE_DEPTHSTENCIL)),
      mLockable(lockable) {}

HRESULT GfxRecordingSurface::GetDesc(D3DSURFACE_DESC* desc) { return mLevels.Describe(0, mUsage, mPool, desc); }

HRESULT GfxRecordingSurface::LockRect(D3DLOCKED_RECT* locked, const D3DRECT* rect, std::uint32_t flags) {
  if (mBackend.Logging()) mBackend.Record(GfxFormatLine("LockRect(#%u, 0, %u)", mId, flags));
  // Usable comes first, so a dead surface counts as a dead use even when it was never lockable.
  if (!Usable() || !mLockable) {
    if (locked) *locked = {0, nullptr};
    return D3DERR_INVALIDCALL;
  }
  return mLevels.Lock(0, locked, rect, flags);
}

HRESULT GfxRecordingSurface::UnlockRect() {
  if (mBackend.Logging()) mBackend.Record(GfxFormatLine("UnlockRect(#%u, 0)", mId));
  if (!Usable()) return D3DERR_INVALIDCALL;
  return mLevels.Unlock(0);
}

// ---------------------------------------------------------------------------------------------

GfxRecordingVertexDeclaration::GfxRecordingVertexDeclaration(GfxRecordingBackend& backend,
                                                             std::vector<D3DVERTEXELEMENT9> elements)
    : GfxRecordingObject(backend), mElements(std::move(elements)) {}

// The count is output only and is not read as a capacity: the array must have room for all
// elements, end marker included. Passing null elements first gives the size needed.
HRESULT GfxRecordingVertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, std::uint32_t* count) {
  if (!count) return D3DERR_INVALIDCALL;
  if (elements) std::copy(mElements.begin(), mElements.end(), elements);
  *count = static_cast<std::uint32_t>(mElements.size());
  return D3D_OK;
}
