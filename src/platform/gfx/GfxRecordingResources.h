#pragma once
// The objects of the recording backend: buffers, textures and surfaces keep their bytes in
// memory so that tests can read what was written; every object carries a creation number
// that names it in the call log.

#include "platform/gfx/GfxInterfaces.h"

#include <cstdint>
#include <vector>

class GfxRecordingBackend;
class GfxRecordingDevice;

class GfxRecordingObject {
 public:
  explicit GfxRecordingObject(GfxRecordingBackend& backend);
  virtual ~GfxRecordingObject();
  GfxRecordingObject(const GfxRecordingObject&) = delete;
  GfxRecordingObject& operator=(const GfxRecordingObject&) = delete;

  std::uint32_t Id() const { return mId; }
  GfxRecordingBackend& Backend() const { return mBackend; }

 protected:
  GfxRecordingBackend& mBackend;
  std::uint32_t mId;
};

// A resource created by a device in a memory pool. A device reset destroys the contents of
// every default-pool resource still alive ("killed"); when the device itself goes, its
// resources are orphaned. Either way later calls fail with D3DERR_INVALIDCALL and are
// counted as dead uses.
class GfxRecordingResource : public GfxRecordingObject {
 public:
  GfxRecordingResource(GfxRecordingDevice& device, D3DPOOL pool, std::uint32_t usage);
  ~GfxRecordingResource() override;

  D3DPOOL Pool() const { return mPool; }
  std::uint32_t Usage() const { return mUsage; }
  bool IsDead() const { return mDead; }
  GfxRecordingDevice* Device() const { return mDevice; }

  void Kill();
  void Orphan();
  // False, with the use counted, once the resource is killed or orphaned.
  bool Usable();

 protected:
  virtual void FreeContents() = 0;

  GfxRecordingDevice* mDevice;
  D3DPOOL mPool;
  std::uint32_t mUsage;
  bool mDead = false;
};

// The bytes and lock state of a vertex or index buffer, and its logged lock calls.
class GfxRecordingBufferStore {
 public:
  GfxRecordingBufferStore(GfxRecordingResource& owner, std::uint32_t length) : mOwner(owner), mData(length) {}
  HRESULT Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags);
  HRESULT Unlock();
  void Free() { std::vector<std::uint8_t>().swap(mData); }

  const std::vector<std::uint8_t>& Data() const { return mData; }
  bool IsLocked() const { return mLocked; }

 private:
  GfxRecordingResource& mOwner;
  std::vector<std::uint8_t> mData;
  bool mLocked = false;
};

class GfxRecordingVertexBuffer final : public GfxRefCounted<IDirect3DVertexBuffer9>, public GfxRecordingResource {
 public:
  GfxRecordingVertexBuffer(GfxRecordingDevice& device, std::uint32_t length, std::uint32_t usage, std::uint32_t fvf,
                           D3DPOOL pool);
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags) override {
    return mStore.Lock(offset, size, data, flags);
  }
  HRESULT Unlock() override { return mStore.Unlock(); }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

  const std::vector<std::uint8_t>& Data() const { return mStore.Data(); }
  std::uint32_t Length() const { return mLength; }
  bool IsLocked() const { return mStore.IsLocked(); }

 private:
  void FreeContents() override { mStore.Free(); }

  GfxRecordingBufferStore mStore;
  std::uint32_t mLength;
  std::uint32_t mFVF;
};

class GfxRecordingIndexBuffer final : public GfxRefCounted<IDirect3DIndexBuffer9>, public GfxRecordingResource {
 public:
  GfxRecordingIndexBuffer(GfxRecordingDevice& device, std::uint32_t length, std::uint32_t usage, D3DFORMAT format,
                          D3DPOOL pool);
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  HRESULT Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags) override {
    return mStore.Lock(offset, size, data, flags);
  }
  HRESULT Unlock() override { return mStore.Unlock(); }
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

  const std::vector<std::uint8_t>& Data() const { return mStore.Data(); }
  std::uint32_t Length() const { return mLength; }
  D3DFORMAT Format() const { return mFormat; }
  bool IsLocked() const { return mStore.IsLocked(); }
  // Index `i`, or 0xFFFFFFFF when it lies outside the buffer.
  std::uint32_t Index(std::uint32_t i) const;

 private:
  void FreeContents() override { mStore.Free(); }

  GfxRecordingBufferStore mStore;
  std::uint32_t mLength;
  D3DFORMAT mFormat;
};

// The levels of a texture or surface: sizes, pitch and bytes.
class GfxRecordingImageLevels {
 public:
  GfxRecordingImageLevels(std::uint32_t width, std::uint32_t height, std::uint32_t levels, D3DFORMAT format,
                          bool keepBytes);
  std::uint32_t Count() const { return static_cast<std::uint32_t>(mLevels.size()); }
  // The description of a level of a resource with that usage and pool.
  HRESULT Describe(std::uint32_t level, std::uint32_t usage, D3DPOOL pool, D3DSURFACE_DESC* desc) const;
  // A lock with D3DLOCK_READONLY changes nothing: its unlock is no new generation.
  HRESULT Lock(std::uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, std::uint32_t flags);
  HRESULT Unlock(std::uint32_t level);
  void Free();

  const std::vector<std::uint8_t>& Bytes(std::uint32_t level) const { return Made(level); }
  // The bytes to change in place; the change counts as one more generation.
  std::vector<std::uint8_t>& ChangeBytes(std::uint32_t level) {
    ++mGeneration;
    return Made(level);
  }
  std::uint32_t Pitch(std::uint32_t level) const { return mLevels[level].pitch; }
  bool IsLocked(std::uint32_t level) const { return mLevels[level].locked; }
  // Counts the changes of the bytes (each unlock, each ChangeBytes), so that a drawing
  // backend knows when its copy is stale.
  std::uint64_t Generation() const { return mGeneration; }

  // The level count a creation with `levels` makes (0: the whole chain down to 1 x 1).
  static std::uint32_t ChainLength(std::uint32_t width, std::uint32_t height, std::uint32_t levels);

 private:
  // A level's bytes are zeroed when first asked for, not when the level is made: the render
  // targets and surfaces a drawing backend keeps for itself are never asked, and their
  // megabytes need not be touched.
  struct Level {
    std::uint32_t width, height, pitch;
    std::size_t size = 0;
    mutable std::vector<std::uint8_t> bytes;
    mutable bool unmade = false;
    bool locked = false;
    bool readOnly = false;
  };
  std::vector<std::uint8_t>& Made(std::uint32_t level) const;

  D3DFORMAT mFormat;
  std::vector<Level> mLevels;
  std::uint64_t mGeneration = 0;
};

class GfxRecordingTexture final : public GfxRefCounted<IDirect3DTexture9>, public GfxRecordingResource {
 public:
  GfxRecordingTexture(GfxRecordingDevice& device, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                      std::uint32_t usage, D3DFORMAT format, D3DPOOL pool);
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  std::uint32_t GetLevelCount() override { return mLevels.Count(); }
  HRESULT GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(std::uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, std::uint32_t flags) override;
  HRESULT UnlockRect(std::uint32_t level) override;
  HRESULT GetSurfaceLevel(std::uint32_t level, IDirect3DSurface9** surface) override;

  const GfxRecordingImageLevels& Levels() const { return mLevels; }
  GfxRecordingImageLevels& Levels() { return mLevels; }

 private:
  void FreeContents() override { mLevels.Free(); }

  GfxRecordingImageLevels mLevels;
};

// One level of a texture seen as a surface: render targets are set through it. It holds a
// reference to its texture and does what the texture allows.
class GfxRecordingTextureLevel final : public GfxRefCounted<IDirect3DSurface9>, public GfxRecordingObject {
 public:
  GfxRecordingTextureLevel(GfxRecordingTexture& texture, std::uint32_t level);
  ~GfxRecordingTextureLevel() override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const D3DRECT* rect, std::uint32_t flags) override;
  HRESULT UnlockRect() override;

  GfxRecordingTexture& Texture() const { return mTexture; }
  std::uint32_t Level() const { return mLevel; }

 private:
  GfxRecordingTexture& mTexture;
  std::uint32_t mLevel;
};

// A cube texture: six faces of levels. A render-target cube keeps no bytes and cannot be
// locked; any other keeps each face's bytes, as a texture does.
class GfxRecordingCubeTexture final : public GfxRefCounted<IDirect3DCubeTexture9>, public GfxRecordingResource {
 public:
  static constexpr std::uint32_t FACES = 6;

  GfxRecordingCubeTexture(GfxRecordingDevice& device, std::uint32_t edge, std::uint32_t levels, std::uint32_t usage,
                          D3DFORMAT format, D3DPOOL pool);
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
  std::uint32_t GetLevelCount() override { return mFaces[0].Count(); }
  HRESULT GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DCUBEMAP_FACES face, std::uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect,
                   std::uint32_t flags) override;
  HRESULT UnlockRect(D3DCUBEMAP_FACES face, std::uint32_t level) override;

  // The levels of face 0 (every face has the same sizes) and of any face.
  const GfxRecordingImageLevels& Levels() const { return mFaces[0]; }
  const GfxRecordingImageLevels& Face(std::uint32_t face) const { return mFaces[face]; }
  // The sum of the faces' generations: it changes whenever any face's bytes change.
  std::uint64_t Generation() const;

 private:
  void FreeContents() override {
    for (GfxRecordingImageLevels& face : mFaces) face.Free();
  }

  std::vector<GfxRecordingImageLevels> mFaces;
};

// An off-screen plain surface, or one of the device's own: its back buffer (a render target,
// lockable only when the presentation parameters ask for it) and its automatic depth-stencil
// buffer (no bytes, never lockable).
class GfxRecordingSurface final : public GfxRefCounted<IDirect3DSurface9>, public GfxRecordingResource {
 public:
  GfxRecordingSurface(GfxRecordingDevice& device, std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                      D3DPOOL pool, std::uint32_t usage = 0, bool lockable = true);
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const D3DRECT* rect, std::uint32_t flags) override;
  HRESULT UnlockRect() override;

  const GfxRecordingImageLevels& Levels() const { return mLevels; }
  GfxRecordingImageLevels& Levels() { return mLevels; }

 private:
  void FreeContents() override { mLevels.Free(); }

  GfxRecordingImageLevels mLevels;
  bool mLockable;
};

class GfxRecordingVertexDeclaration final : public GfxRefCounted<IDirect3DVertexDeclaration9>,
                                            public GfxRecordingObject {
 public:
  GfxRecordingVertexDeclaration(GfxRecordingBackend& backend, std::vector<D3DVERTEXELEMENT9> elements);
  HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, std::uint32_t* count) override;

  // The elements including the end marker.
  const std::vector<D3DVERTEXELEMENT9>& Elements() const { return mElements; }

 private:
  std::vector<D3DVERTEXELEMENT9> mElements;
};
