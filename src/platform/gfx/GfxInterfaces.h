#pragma once
// The graphics facade: Direct3D 9's interfaces, as far as the game uses them, with their
// names, argument order and numbers. Game code holds these abstract classes only; a
// backend (the recording backend for tests, OpenGL for the screen) implements them and is
// chosen once through GfxSetBackend (GfxBackend.h).
//
// Objects are reference counted as in Direct3D: a Create call hands out one reference and
// Release drops it. A device keeps its own references to what is bound to it.

#include "platform/gfx/GfxTypes.h"

#include <atomic>
#include <cstdint>

class GfxUnknown {
 public:
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  virtual ~GfxUnknown() = default;
};

// The one implementation of the reference count, shared by every backend.
template <class Interface>
class GfxRefCounted : public Interface {
 public:
  std::uint32_t AddRef() override { return ++mRefs; }
  std::uint32_t Release() override {
    std::uint32_t left = --mRefs;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<std::uint32_t> mRefs{1};
};

class IDirect3DResource9 : public GfxUnknown {
 public:
  virtual D3DRESOURCETYPE GetType() = 0;
};

class IDirect3DBaseTexture9 : public IDirect3DResource9 {
 public:
  virtual std::uint32_t GetLevelCount() = 0;
};

class IDirect3DSurface9;

class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
 public:
  virtual HRESULT GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc) = 0;
  // A surface standing for one level, holding a reference to the texture.
  virtual HRESULT GetSurfaceLevel(std::uint32_t level, IDirect3DSurface9** surface) = 0;
  // `rect` null locks the whole level.
  virtual HRESULT LockRect(std::uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, std::uint32_t flags) = 0;
  virtual HRESULT UnlockRect(std::uint32_t level) = 0;
};

class IDirect3DCubeTexture9 : public IDirect3DBaseTexture9 {
 public:
  virtual HRESULT GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc) = 0;
  // Render-target cubes cannot be locked.
  virtual HRESULT LockRect(D3DCUBEMAP_FACES face, std::uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect,
                           std::uint32_t flags) = 0;
  virtual HRESULT UnlockRect(D3DCUBEMAP_FACES face, std::uint32_t level) = 0;
};

class IDirect3DSurface9 : public IDirect3DResource9 {
 public:
  virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
  virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const D3DRECT* rect, std::uint32_t flags) = 0;
  virtual HRESULT UnlockRect() = 0;
};

class IDirect3DVertexBuffer9 : public IDirect3DResource9 {
 public:
  // A size of 0 locks from the offset to the end.
  virtual HRESULT Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};

class IDirect3DIndexBuffer9 : public IDirect3DResource9 {
 public:
  virtual HRESULT Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;
};

class IDirect3DVertexDeclaration9 : public GfxUnknown {
 public:
  // With `elements` null, `count` receives the number of elements including the end marker.
  virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, std::uint32_t* count) = 0;
};

// Shaders are never created (the caps report none); the types exist so that they can be
// unbound.
class IDirect3DVertexShader9 : public GfxUnknown {};
class IDirect3DPixelShader9 : public GfxUnknown {};

class IDirect3DDevice9 : public GfxUnknown {
 public:
  virtual HRESULT TestCooperativeLevel() = 0;
  virtual HRESULT Reset(D3DPRESENT_PARAMETERS* params) = 0;
  // The game always presents the whole back buffer: every argument is null.
  virtual HRESULT Present(const void* sourceRect, const void* destRect, void* destWindow, const void* dirtyRegion) = 0;
  virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;

  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  virtual HRESULT Clear(std::uint32_t rectCount, const D3DRECT* rects, std::uint32_t flags, D3DCOLOR colour, float z,
                        std::uint32_t stencil) = 0;

  // Render targets: back buffer 0 of swap chain 0 (mono), or a level of a render-target
  // texture; the depth-stencil surface is the automatic one or none.
  virtual HRESULT GetBackBuffer(std::uint32_t swapChain, std::uint32_t index, D3DBACKBUFFER_TYPE type,
                                IDirect3DSurface9** surface) = 0;
  virtual HRESULT SetRenderTarget(std::uint32_t index, IDirect3DSurface9* surface) = 0;
  virtual HRESULT GetRenderTarget(std::uint32_t index, IDirect3DSurface9** surface) = 0;
  virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) = 0;
  // D3DERR_NOTFOUND when none is set.
  virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) = 0;
  // Copies a render target into a system-memory surface of the same size and format.
  virtual HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) = 0;
  // Fills a rectangle (all of it for null) of a default-pool surface.
  virtual HRESULT ColorFill(IDirect3DSurface9* surface, const D3DRECT* rect, D3DCOLOR colour) = 0;

  virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
  // The rectangle draws and clears keep to while D3DRS_SCISSORTESTENABLE is on (right and
  // bottom excluded). A new render target resets it to the whole of that target.
  virtual HRESULT SetScissorRect(const D3DRECT* rect) = 0;
  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE kind, const D3DMATRIX* matrix) = 0;
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value) = 0;
  virtual HRESULT SetSamplerState(std::uint32_t sampler, D3DSAMPLERSTATETYPE type, std::uint32_t value) = 0;
  virtual HRESULT SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t value) = 0;
  virtual HRESULT SetTexture(std::uint32_t stage, IDirect3DBaseTexture9* texture) = 0;
  virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
  virtual HRESULT SetLight(std::uint32_t index, const D3DLIGHT9* light) = 0;
  virtual HRESULT LightEnable(std::uint32_t index, std::int32_t enable) = 0;

  virtual HRESULT SetStreamSource(std::uint32_t stream, IDirect3DVertexBuffer9* buffer, std::uint32_t offset,
                                  std::uint32_t stride) = 0;
  virtual HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) = 0;
  virtual HRESULT SetFVF(std::uint32_t fvf) = 0;
  virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;
  virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;

  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, std::uint32_t startVertex, std::uint32_t primitiveCount) = 0;
  virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, std::int32_t baseVertex, std::uint32_t minIndex,
                                       std::uint32_t vertexCount, std::uint32_t startIndex,
                                       std::uint32_t primitiveCount) = 0;
  // Leaves stream 0 unbound afterwards, as Direct3D does.
  virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, const void* vertices,
                                  std::uint32_t stride) = 0;

  virtual HRESULT CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer9** buffer) = 0;
  virtual HRESULT CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer9** buffer) = 0;
  // `levels` 0 makes the whole chain down to 1 x 1.
  virtual HRESULT CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                                D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) = 0;
  virtual HRESULT CreateCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage, D3DFORMAT format,
                                    D3DPOOL pool, IDirect3DCubeTexture9** texture) = 0;
  virtual HRESULT CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DSurface9** surface) = 0;
  virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration) = 0;
};

class IDirect3D9 : public GfxUnknown {
 public:
  virtual HRESULT GetAdapterDisplayMode(std::uint32_t adapter, D3DDISPLAYMODE* mode) = 0;
  // The full-screen modes the adapter offers in a format, by index.
  virtual std::uint32_t GetAdapterModeCount(std::uint32_t adapter, D3DFORMAT format) = 0;
  virtual HRESULT EnumAdapterModes(std::uint32_t adapter, D3DFORMAT format, std::uint32_t index,
                                   D3DDISPLAYMODE* mode) = 0;
  virtual HRESULT CheckDeviceFormat(std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, std::uint32_t usage,
                                    D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
  virtual HRESULT CheckDepthStencilMatch(std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                         D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) = 0;
  virtual HRESULT CreateDevice(std::uint32_t adapter, D3DDEVTYPE type, void* focusWindow, std::uint32_t behaviourFlags,
                               D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) = 0;
};
