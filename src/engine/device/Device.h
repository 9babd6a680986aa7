#pragma once
// CMDevice: the engine's one Direct3D 9 device. It is made once at start-up by the
// application's device owner and reached everywhere through CMDevice::GetSystemDevice().
// It owns the interface and device, the presentation parameters kept for resets, the
// capabilities the engine reads, the usable texture formats, the registries of buffers and
// default-pool resources, the shared quad and squad buffers, the vertex declarations, the
// cached render states, and the frame lock the frame renderer holds while it draws.
//
// Every drawing caller changes device state through the operations below, never directly,
// so that the cached states (lighting, alpha test, the stage-0 texture) stay true.

#include "engine/device/DeviceParams.h"
#include "engine/device/ResourceList.h"
#include "engine/textures/TextureFormat.h"
#include "kernel/containers/KernelArray.h"
#include "platform/gfx/GfxD3DX.h"
#include "platform/gfx/GfxInterfaces.h"

#include <cstdint>
#include <mutex>
#include <vector>

class CMDevice;
class CMIndexBuffer;
class CMMatrix;
class CMRenderer;
struct CMRendererSettings;
class CMTexture;
class CMVertexBuffer;
class CZorvikFX;

using CMSceneCallback = void (*)(CMDevice* device);

// Drawn by the frame renderer after its render objects, with the camera's view matrix
// (water, lights and the like register themselves).
class CMSceneRenderable {
 public:
  virtual ~CMSceneRenderable() = default;
  virtual void Render(CMDevice* device, const CMMatrix& view) = 0;
};

// A batch of textured lines (XYZ | TEX1 vertices) queued for the current frame.
struct CMLineBatch {
  CMTexture* texture = nullptr;
  CMVertexBuffer* buffer = nullptr;
  std::uint32_t count = 0;  // lines
};

// A batch of squad figures queued for the current frame; it draws itself into the device's
// two shared squad buffers.
class CMSquadBatch {
 public:
  virtual ~CMSquadBatch() = default;
  virtual void Draw(CMDevice* device, CMVertexBuffer* vertices, CMVertexBuffer* positions) = 0;
};
using CMSleepFunction = void (*)(std::uint32_t milliseconds);

// Set with the device's created flag once start-up has finished.
extern bool gDeviceCreated;

class CMDevice {
 public:
  static constexpr std::uint32_t SCENE_CALLBACKS = 4;
  static constexpr std::uint32_t QUAD_VERTEX_CAPACITY = 8192;  // 2048 quads of 4 vertices
  static constexpr std::uint32_t QUAD_VERTEX_BYTES = 0x30000;  // 8192 vertices of 24 bytes
  static constexpr std::uint32_t QUAD_INDEX_COUNT = 12288;     // 6 per quad
  static constexpr std::uint32_t LARGE_SQUAD_BUFFER_BYTES = 0xE0000;
  static constexpr std::uint32_t SMALL_SQUAD_BUFFER_BYTES = 0x30000;

  // Creates the device from the record. A failure is logged, leaves the device without a
  // Direct3D device (HasDevice false) and resets the global creation record. A second
  // device while one exists is a fatal report.
  explicit CMDevice(const CMDeviceParams& params);
  ~CMDevice();
  CMDevice(const CMDevice&) = delete;
  CMDevice& operator=(const CMDevice&) = delete;

  static CMDevice* GetSystemDevice();
  // The waits the driver needs around a rebuild and after release (tests skip them).
  static void SetSleepFunction(CMSleepFunction sleep);

  // ----- Lifetime and frames -----
  bool HasDevice() const { return mD3DDevice != nullptr; }
  void MarkCreated();
  bool IsCreated() const { return mCreated != 0; }
  void Lock();
  void Unlock();
  bool IsReady() const { return mLost == 0; }
  // Set for the one frame after the device was rebuilt.
  bool WasRebuilt() const { return mRebuilt != 0; }
  bool SupportsBumpMapping() const { return mBumpMapping; }
  // Presents the frame, and brings the device back after a loss.
  void Present();

  IDirect3D9* GetD3D() const { return mD3D; }
  IDirect3DDevice9* GetD3DDevice() const { return mD3DDevice; }
  D3DFORMAT GetAdapterFormat() const { return mAdapterFormat; }
  std::uint32_t GetMaxTextureWidth() const { return mMaxTextureWidth; }
  std::uint32_t GetMaxTextureHeight() const { return mMaxTextureHeight; }
  // A smaller limit than the caps' (the DebugSlim setting keeps textures at 256 for slim runs).
  void SetMaxTextureSize(std::uint32_t width, std::uint32_t height) {
    mMaxTextureWidth = width;
    mMaxTextureHeight = height;
  }
  std::uint32_t GetPixelShaderVersion() const { return mPixelShaderVersion; }
  bool SquareTexturesOnly() const { return mSquareTexturesOnly; }
  // The accepted texture formats in search order: the last one enumerated first.
  const std::vector<CMTextureFormat>& GetTextureFormats() const { return mTextureFormats; }
  CMResourceList& GetResources() { return mResources; }
  CZorvikFX* GetVertexDeclarations() const { return mVertexDecs; }

  std::uint32_t GetDefaultVertexFormat() const { return mDefaultFVF; }
  void SetDefaultVertexFormat(std::uint32_t fvf) { mDefaultFVF = fvf; }
  D3DCOLOR GetAmbientColour() const { return mAmbientColour; }
  void SetAmbientColour(D3DCOLOR colour) { mAmbientColour = colour; }
  void SetMipBias(float bias) { mMipBias = bias; }
  CMSceneCallback& SceneStartCallback(std::uint32_t index);
  CMSceneCallback& SceneEndCallback(std::uint32_t index);

  // The frame renderer of a viewport and clear colour; the caller owns it.
  CMRenderer* CreateRenderer(const CMRendererSettings& settings);

  // ----- Buffers and draws -----
  CMVertexBuffer* CreateVertexBuffer(std::uint32_t bytes, std::uint32_t flags);
  void DeleteVertexBuffer(CMVertexBuffer* buffer);
  // Marks every vertex buffer lost, so that its owner fills it again before use.
  void InvalidateVertexBuffers();
  CMIndexBuffer* CreateIndexBuffer(std::uint32_t count, std::uint32_t flags);
  void DeleteIndexBuffer(CMIndexBuffer* buffer);
  std::uint32_t VertexBufferCount() const { return mVertexBuffers.mArrayCount; }
  std::uint32_t IndexBufferCount() const { return mIndexBuffers.mArrayCount; }

  // A Direct3D vertex buffer made into *slot and registered with its description, so that
  // it is made again into *slot after a reset. The slot must stay where it is until
  // UnregisterVertexBuffer.
  HRESULT CreateRawVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, D3DPOOL pool,
                                IDirect3DVertexBuffer9** slot);
  void RegisterVertexBuffer(IDirect3DVertexBuffer9** slot);
  // Removes the record and releases the buffer.
  void UnregisterVertexBuffer(IDirect3DVertexBuffer9* buffer);
  // Locks the whole buffer; a failed lock is tried once more.
  HRESULT LockVertexBuffer(IDirect3DVertexBuffer9* buffer, void** data, std::uint32_t flags);

  void GetQuadBatch(CMVertexBuffer** vertices, CMIndexBuffer** indices, std::uint32_t* vertexCapacity) const;
  CMVertexBuffer* GetLargeSquadBuffer() const { return mLargeSquadBuffer; }
  CMVertexBuffer* GetSmallSquadBuffer() const { return mSmallSquadBuffer; }

  // Primitive types: 0 triangle list, 1 triangle strip, 2 line list; any other draws nothing.
  // A vertex format of 0 means the default vertex format, a stride of 0 the format's size.
  void DrawPrimitiveUP(const void* vertices, int type, std::uint32_t fvf, std::uint32_t primitiveCount,
                       std::uint32_t stride);
  void DrawVertexBuffer(CMVertexBuffer* buffer, int type, std::uint32_t fvf, std::uint32_t firstVertex,
                        std::uint32_t primitiveCount, std::uint32_t stride);
  // A triangle list through the index buffer currently selected.
  void DrawIndexed(CMVertexBuffer* buffer, std::uint32_t fvf, std::int32_t baseVertex, std::uint32_t vertexCount,
                   std::uint32_t firstIndex, std::uint32_t triangleCount, std::uint32_t stride);

  // ----- What the frame renderer draws besides the frame tree -----
  // Scene renderables stay registered until removed; line and squad batches are queued for
  // one frame and the queue is emptied when drawn.
  void AddSceneObject(CMSceneRenderable* object) { mSceneObjects.add(object); }
  void RemoveSceneObject(CMSceneRenderable* object) { mSceneObjects.removeValue(object); }
  void QueueLineBatch(CMLineBatch* batch) { mLineBatches.add(batch); }
  void QueueSquadBatch(CMSquadBatch* batch) { mSquadBatches.add(batch); }
  std::uint32_t QueuedLineBatches() const { return mLineBatches.mArrayCount; }
  std::uint32_t QueuedSquadBatches() const { return mSquadBatches.mArrayCount; }
  // The scene states, each queued squad batch with the shared squad buffers, then the
  // fixed-function states.
  void RenderSquadBatches();
  void RenderSquads(CMSquadBatch* batch);
  // Each scene renderable with the view matrix; then alpha blend off, z write on, Gouraud.
  void RenderSceneObjects(const CMMatrix& view);
  // Each queued line batch with lines in it, with ambient white; the ambient colour after.
  void DrawLineBatches();

  // ----- Textures -----
  // Makes the Direct3D texture of a texture's image (one level, the best-matching format;
  // flag 2 dynamic and flag 32 render target in the default pool and registered for resets,
  // else managed) and copies the image in (not for a render target). Nothing happens when the
  // texture already has a Direct3D texture or has no image. With `releaseImage` the image is
  // freed afterwards. A failed creation is logged "Failed D3D call: %X".
  void CreateTexture(CMTexture* texture, bool releaseImage);
  // The same from pixels kept elsewhere: `image` is the texture's size and format (set, with
  // or without an image of its own), read only while the texture is made.
  void CreateTexture(CMTexture* texture, const std::uint8_t* image);
  // Whether a texture of this engine pixel format is held byte for byte, without widening.
  bool OffersExactly(std::uint32_t pixelFormat) const;

  // ----- Registered textures and effects -----
  void AddTexture(CMTexture* texture) { mResources.AddTexture(texture); }
  void RemoveTexture(CMTexture* texture) { mResources.RemoveTexture(texture); }
  void AddEffect(ID3DXEffect* effect) { mResources.AddEffect(effect); }
  void RemoveEffect(ID3DXEffect* effect);
  // Effects can only be made before start-up marks the device created.
  HRESULT CreateEffect(const char* sourceFile, const D3DXMACRO* defines, ID3DXInclude* include, std::uint32_t flags,
                       ID3DXEffectPool* pool, ID3DXEffect** effect, ID3DXBuffer** compilationErrors);
  void ReleaseEffect(ID3DXEffect* effect);

  // ----- Render states -----
  void EnableZ(bool on);
  void EnableZWrite(bool on);
  void EnableAlphaBlend(bool on);
  void EnableFog(bool on);
  void SetSpecular(bool on);
  void LightingOn(bool force = false);
  void LightingOff(bool force = false);
  void EnableAlphaTest(bool on, bool force = false);
  // Function index 0..7: NEVER, ALWAYS, GREATER, LESS, GREATEREQUAL, LESSEQUAL, EQUAL, NOTEQUAL.
  void SetAlphaTest(int function, float reference);
  // Factor index 0..7: ZERO, ONE, SRCCOLOR, INVSRCCOLOR, DESTCOLOR, INVDESTCOLOR, SRCALPHA, INVSRCALPHA.
  void SetBlendFunc(int source, int destination);
  // 0 none, 1 clockwise, 2 counter-clockwise.
  void SetCullMode(int mode);
  void SetTextureFactor(D3DCOLOR colour);
  void SetFogColour(D3DCOLOR colour);
  // Linear vertex fog from `start` to `end` (fog itself is switched by EnableFog).
  void SetLinearFogRange(float start, float end);
  void SetZFunction(D3DCMPFUNC function);
  void SetShadeMode(D3DSHADEMODE mode);
  // The AMBIENT render state (SetAmbientColour keeps the colour that is restored).
  void SetAmbientState(D3DCOLOR colour);
  HRESULT BeginScene();
  HRESULT EndScene();
  void SetLinearFilter(std::uint32_t stage);
  void SetPointFilter(std::uint32_t stage);
  void SetWrap(std::uint32_t stage);
  void SetClamp(std::uint32_t stage);
  void SetStageTextureOnly();
  void SetStageModulateColour(std::uint32_t stage);
  void SetStageModulate(std::uint32_t stage);
  // Texture times the texture factor, colour and alpha: flat-coloured 2D drawing.
  void SetStageModulateFactor(std::uint32_t stage);
  void DisableStage(std::uint32_t stage);
  void SetStageTexture(std::uint32_t stage, CMTexture* texture);
  void SetViewport(const D3DVIEWPORT9& viewport);
  const D3DVIEWPORT9& GetViewport() const { return mViewport; }
  // Draws and clears keep to `rect` (null: no limit) until the next call. A new render target
  // takes the whole of itself; a pass that puts the old target back calls RestoreScissor.
  void SetScissor(const D3DRECT* rect);
  void RestoreScissor();
  void SetTransform(D3DTRANSFORMSTATETYPE kind, const CMMatrix& matrix);
  void Clear(std::uint32_t flags, D3DCOLOR colour, float z, std::uint32_t stencil);
  void LightEnable(std::uint32_t index, bool on);
  void SetLight(std::uint32_t index, const D3DLIGHT9& light);
  // Locks level 0 of the texture; false when it has no Direct3D texture or the lock failed.
  bool LockTexture(CMTexture* texture, D3DLOCKED_RECT* locked, bool discard);
  void UnlockTexture(CMTexture* texture);
  // Binds a texture on stage 0 with its alpha-test and lighting flags.
  void SetTexture(CMTexture* texture, bool keepLighting = false);
  CMTexture* GetLastTexture() const { return mLastTexture; }
  // Unbinds stage 0 and forgets the cached texture, so the next SetTexture binds again
  // (a texture about to be released must not stay bound or cached).
  void ClearStageTexture();
  bool GetCachedLighting() const { return mLighting != 0; }
  // Goes up with each state wrapper and each draw: a user whose count moved since its own last
  // draw must set its states again before the next one.
  std::uint32_t GetChangeCount() const { return mChanges; }

  // The presets: defaults (at creation and after every reset), the states before the squad
  // figures and the fixed-function states after them.
  void SetDefaultStates();
  void SetSceneStates();
  void SetFixedFunctionStates();

 private:
  void ZorvikInitStart();
  bool CreateWindowed(std::uint32_t behaviour);
  bool CreateFullScreen(std::uint32_t behaviour);
  HRESULT CreateWithFallback(std::uint32_t behaviour, D3DPRESENT_PARAMETERS* params);
  D3DFORMAT ChooseDepthFormat(D3DFORMAT adapterFormat);
  std::uint32_t PresentFlags() const;
  void FailCreation();
  void EnumTextureFormats();
  void ReadCaps();
  void CreateSharedBuffers();
  void Rebuild();
  void SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value);
  void SetStageCombine(std::uint32_t stage, std::uint32_t colourOp, std::uint32_t alphaOp);

  std::uint8_t mCreated = 0;
  CMSceneCallback mSceneEnd[SCENE_CALLBACKS] = {};
  CMSceneCallback mSceneStart[SCENE_CALLBACKS] = {};
  D3DCOLOR mAmbientColour = 0;
  float mMipBias = 0.0f;
  IDirect3DDevice9* mD3DDevice = nullptr;
  IDirect3D9* mD3D = nullptr;
  D3DFORMAT mAdapterFormat = D3DFMT_UNKNOWN;
  std::uint32_t mDefaultFVF = 0;
  std::vector<CMTextureFormat> mTextureFormats;
  CKArray<CMVertexBuffer*> mVertexBuffers{0, 32};
  CKArray<CMIndexBuffer*> mIndexBuffers{0, 32};
  CMVertexBuffer* mQuadBuffer = nullptr;
  CMIndexBuffer* mQuadIndices = nullptr;
  CMVertexBuffer* mLargeSquadBuffer = nullptr;
  CMVertexBuffer* mSmallSquadBuffer = nullptr;
  D3DPRESENT_PARAMETERS mPresentParams{};
  std::uint8_t mAlphaTest = 0;
  std::uint8_t mLost = 0;
  std::uint8_t mRebuilt = 0;
  std::uint8_t mLighting = 1;
  CMTexture* mLastTexture = nullptr;
  std::uint32_t mChanges = 0;  // wraps; only compared for equality
  D3DVIEWPORT9 mViewport{};
  D3DRECT mScissor{};
  bool mScissorOn = false;
  std::uint32_t mMaxTextureWidth = 0;
  std::uint32_t mMaxTextureHeight = 0;
  std::uint32_t mPixelShaderVersion = 0;
  std::uint32_t mVertexShaderVersion = 0;
  bool mSquareTexturesOnly = false;
  bool mBumpMapping = false;
  CMResourceList mResources;
  std::recursive_mutex mFrameLock;  // re-entrant, like the critical section it stands for
  CZorvikFX* mVertexDecs = nullptr;
  CKArray<CMSceneRenderable*> mSceneObjects{0, 32};
  CKArray<CMLineBatch*> mLineBatches{0, 32};
  CKArray<CMSquadBatch*> mSquadBatches{0, 32};
};

// Logs a readable line for a Direct3D result code.
void D3DErrorText(HRESULT result);
