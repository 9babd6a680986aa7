#pragma once
// The device of the recording backend. Every state Direct3D 9 keeps is kept here with
// Direct3D's defaults (a reset puts them back), calls are checked as Direct3D checks them
// and logged, and draws are validated against the bound buffers but draw nothing.
//
// A drawing backend may derive from it to reuse the state keeping and the checks,
// overriding the calls that produce pixels and calling the base first.

#include "platform/gfx/GfxInterfaces.h"
#include "platform/gfx/GfxRecordingBackend.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class GfxRecordingResource;
class GfxRecordingSurface;
class GfxRecordingVertexBuffer;
class GfxRecordingIndexBuffer;

// What the device was asked to do since it was made; a benchmark reads the difference across
// the part of a frame it measures. Only calls that passed the checks count.
struct GfxDeviceCounters {
  std::uint64_t draws = 0;
  std::uint64_t primitives = 0;
  std::uint64_t vertices = 0;      // vertices (or indices) sent
  std::uint64_t stateChanges = 0;  // render, sampler and stage states, transforms, material, lights
  std::uint64_t textureSets = 0;
  std::uint64_t textureBytes = 0;  // the first level's bytes of each texture set (a cube's six faces)
  std::uint64_t targetSwitches = 0;
  std::uint64_t clears = 0;
  std::uint64_t uploads = 0;  // textures (re)filled from memory by a drawing backend
  std::uint64_t uploadBytes = 0;
  // Draws into a render-target texture that a drawing backend left undone (frames nobody
  // looks at): what such a texture holds is no longer what was drawn into it.
  std::uint64_t targetDrawsLeftOut = 0;
};

class GfxRecordingDevice : public GfxRefCounted<IDirect3DDevice9> {
 public:
  GfxRecordingDevice(GfxRecordingBackend& backend, const D3DPRESENT_PARAMETERS& params, std::uint32_t behaviourFlags);
  ~GfxRecordingDevice() override;

  HRESULT TestCooperativeLevel() override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
  HRESULT Present(const void* sourceRect, const void* destRect, void* destWindow, const void* dirtyRegion) override;
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override;

  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(std::uint32_t rectCount, const D3DRECT* rects, std::uint32_t flags, D3DCOLOR colour, float z,
                std::uint32_t stencil) override;

  HRESULT GetBackBuffer(std::uint32_t swapChain, std::uint32_t index, D3DBACKBUFFER_TYPE type,
                        IDirect3DSurface9** surface) override;
  HRESULT SetRenderTarget(std::uint32_t index, IDirect3DSurface9* surface) override;
  HRESULT GetRenderTarget(std::uint32_t index, IDirect3DSurface9** surface) override;
  HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
  HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) override;
  HRESULT ColorFill(IDirect3DSurface9* surface, const D3DRECT* rect, D3DCOLOR colour) override;

  HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
  HRESULT SetScissorRect(const D3DRECT* rect) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE kind, const D3DMATRIX* matrix) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value) override;
  HRESULT SetSamplerState(std::uint32_t sampler, D3DSAMPLERSTATETYPE type, std::uint32_t value) override;
  HRESULT SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t value) override;
  HRESULT SetTexture(std::uint32_t stage, IDirect3DBaseTexture9* texture) override;
  HRESULT SetMaterial(const D3DMATERIAL9* material) override;
  HRESULT SetLight(std::uint32_t index, const D3DLIGHT9* light) override;
  HRESULT LightEnable(std::uint32_t index, std::int32_t enable) override;

  HRESULT SetStreamSource(std::uint32_t stream, IDirect3DVertexBuffer9* buffer, std::uint32_t offset,
                          std::uint32_t stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
  HRESULT SetFVF(std::uint32_t fvf) override;
  HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
  HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;

  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, std::uint32_t startVertex, std::uint32_t primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, std::int32_t baseVertex, std::uint32_t minIndex,
                               std::uint32_t vertexCount, std::uint32_t startIndex,
                               std::uint32_t primitiveCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, const void* vertices,
                          std::uint32_t stride) override;

  HRESULT CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer9** buffer) override;
  HRESULT CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer9** buffer) override;
  HRESULT CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                        D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) override;
  HRESULT CreateCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage, D3DFORMAT format,
                            D3DPOOL pool, IDirect3DCubeTexture9** texture) override;
  HRESULT CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DSurface9** surface) override;
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                  IDirect3DVertexDeclaration9** declaration) override;

  // ----- What a test reads back -----
  std::uint32_t RenderState(D3DRENDERSTATETYPE state) const;
  std::uint32_t SamplerState(std::uint32_t sampler, D3DSAMPLERSTATETYPE type) const;
  std::uint32_t TextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type) const;
  IDirect3DBaseTexture9* Texture(std::uint32_t stage) const;
  D3DMATRIX Transform(D3DTRANSFORMSTATETYPE kind) const;  // identity until set
  const D3DVIEWPORT9& Viewport() const { return mViewport; }
  const D3DRECT& ScissorRect() const { return mScissor; }
  // Where draws and clears land: the viewport, cut to the scissor rectangle while it is on.
  D3DRECT DrawnArea() const;
  const D3DMATERIAL9& Material() const { return mMaterial; }
  D3DLIGHT9 Light(std::uint32_t index) const;
  bool LightEnabled(std::uint32_t index) const;
  IDirect3DVertexBuffer9* StreamSource(std::uint32_t* offset = nullptr, std::uint32_t* stride = nullptr) const;
  IDirect3DIndexBuffer9* Indices() const;
  std::uint32_t FVF() const { return mFVF; }
  std::uint32_t BehaviourFlags() const { return mBehaviourFlags; }
  const D3DPRESENT_PARAMETERS& PresentParameters() const { return mParams; }
  bool IsLost() const { return mLost; }
  std::uint32_t PresentCount() const { return mPresents; }
  std::uint32_t ResetCount() const { return mResets; }
  std::uint64_t PrimitivesDrawn() const { return mPrimitivesDrawn; }
  const GfxDeviceCounters& Counters() const { return mCounters; }

  // ----- Driver behaviour a test switches on (through the backend) -----
  void SimulateLoss(std::uint32_t testsBeforeReset);
  void FailNextResets(std::uint32_t count) { mFailResets = count; }

  // The render target drawn into, null for the back buffer; whether depth is the automatic
  // buffer (false: no depth buffer).
  IDirect3DSurface9* RenderTarget() const { return mRenderTarget; }
  bool AutoDepthStencil() const { return mDepthAuto; }
  // The back buffer's size and format.
  std::uint32_t BackBufferWidth() const { return mBackWidth; }
  std::uint32_t BackBufferHeight() const { return mBackHeight; }
  D3DFORMAT BackBufferFormat() const { return mBackFormat; }
  // True for the surface GetBackBuffer hands out.
  bool IsBackBuffer(IDirect3DSurface9* surface) const;

  // ----- Bookkeeping of the device's resources -----
  void Attach(GfxRecordingResource* resource);
  void Detach(GfxRecordingResource* resource);
  // Called when a resource's contents go, destroyed or killed by a reset; a drawing backend
  // releases what it holds for it.
  virtual void ResourceFreed(GfxRecordingResource& resource);
  GfxRecordingBackend& Backend() const { return mBackend; }
  const GfxRecordingConfig& Config() const;

 protected:
  void Log(std::string line);
  GfxDeviceCounters& ChangeCounters() { return mCounters; }
  // Checks presentation parameters as CreateDevice and Reset do.
  static HRESULT CheckParameters(const GfxRecordingConfig& config, const D3DPRESENT_PARAMETERS& params);

 private:
  void SetDefaultState();
  void UnbindAll();
  void ReleaseOwnSurfaces();
  GfxRecordingSurface* OwnBackBuffer();
  bool ValidTransform(std::uint32_t kind) const;
  // The bound buffer as a recording buffer, or null (with a dead use counted) when unusable.
  GfxRecordingVertexBuffer* UsableStream();
  GfxRecordingIndexBuffer* UsableIndices();
  template <class T>
  void Rebind(T*& slot, T* object);
  // Logs a creation and, when it is valid, makes the object into *out.
  template <class Made, class Interface, class... Args>
  HRESULT Make(std::string line, bool valid, Interface** out, Args&&... args);

  GfxRecordingBackend& mBackend;
  D3DPRESENT_PARAMETERS mParams;
  std::uint32_t mBehaviourFlags;

  std::uint32_t mRenderStates[GFX_RENDERSTATE_COUNT];
  std::uint32_t mSamplerStates[GFX_MAX_SAMPLERS][GFX_SAMPLERSTATE_COUNT];
  std::uint32_t mStageStates[GFX_MAX_TEXTURE_STAGES][GFX_STAGESTATE_COUNT];
  IDirect3DBaseTexture9* mTextures[GFX_MAX_SAMPLERS] = {};
  std::map<std::uint32_t, D3DMATRIX> mTransforms;
  D3DVIEWPORT9 mViewport{};
  D3DRECT mScissor{};
  D3DMATERIAL9 mMaterial{};
  std::map<std::uint32_t, D3DLIGHT9> mLights;
  std::map<std::uint32_t, bool> mLightEnabled;
  IDirect3DVertexBuffer9* mStream = nullptr;
  std::uint32_t mStreamOffset = 0;
  std::uint32_t mStreamStride = 0;
  IDirect3DIndexBuffer9* mIndices = nullptr;
  std::uint32_t mFVF = 0;
  bool mInScene = false;
  IDirect3DSurface9* mRenderTarget = nullptr;  // null: the back buffer
  bool mDepthAuto = false;
  std::uint32_t mBackWidth = 0;
  std::uint32_t mBackHeight = 0;
  D3DFORMAT mBackFormat = D3DFMT_UNKNOWN;
  // Made when first asked for; the device holds one reference until a reset or its end.
  GfxRecordingSurface* mBackBuffer = nullptr;
  GfxRecordingSurface* mAutoDepth = nullptr;

  bool mLost = false;
  std::uint32_t mLostTestsLeft = 0;
  std::uint32_t mFailResets = 0;
  std::uint32_t mPresents = 0;
  std::uint32_t mResets = 0;
  std::uint64_t mPrimitivesDrawn = 0;
  GfxDeviceCounters mCounters;

  std::vector<GfxRecordingResource*> mResources;  // in creation order
};
