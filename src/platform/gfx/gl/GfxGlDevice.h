#pragma once
// The OpenGL backend's device. The recording device underneath keeps every state and
// checks every call exactly as on the recording backend; this layer draws what a call that
// passed asks for: clears, draws, colour fills, read-back of render targets and the
// presentation of the back buffer. While the device is lost nothing is drawn.
//
// With still frames on (the program's window), a frame that asks for just what the frame on
// the screen asked for is held (GfxGlStillScreen): its clears and draws into the back buffer
// do no GL work and its presentation shows nothing new. Render targets are always drawn.
//
// A frame nobody looks at (unseen: a test's program run for a digest) does no GL work but
// the clears of render targets and the read-back of one; its presentation shows nothing.

#include "platform/gfx/GfxRecordingDevice.h"
#include "platform/gfx/gl/GfxGlFramePrint.h"
#include "platform/gfx/gl/GfxGlPipeline.h"
#include "platform/gfx/gl/GfxGlStillScreen.h"
#include "platform/gfx/gl/GfxGlTargets.h"
#include "platform/gfx/gl/GfxGlTextures.h"

#include <cstdint>

class GfxGlBackend;
struct GfxGlVertexLayout;

class GfxGlDevice final : public GfxRecordingDevice {
 public:
  GfxGlDevice(GfxGlBackend& backend, const D3DPRESENT_PARAMETERS& params, std::uint32_t behaviourFlags);
  ~GfxGlDevice() override;

  // False when OpenGL refused the back buffer; such a device is never handed out.
  bool Ready() const { return mReady; }

  HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
  HRESULT Present(const void* sourceRect, const void* destRect, void* destWindow, const void* dirtyRegion) override;
  HRESULT Clear(std::uint32_t rectCount, const D3DRECT* rects, std::uint32_t flags, D3DCOLOR colour, float z,
                std::uint32_t stencil) override;

  HRESULT SetRenderTarget(std::uint32_t index, IDirect3DSurface9* surface) override;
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

  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, std::uint32_t startVertex, std::uint32_t primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, std::int32_t baseVertex, std::uint32_t minIndex,
                               std::uint32_t vertexCount, std::uint32_t startIndex,
                               std::uint32_t primitiveCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, const void* vertices,
                          std::uint32_t stride) override;

  void ResourceFreed(GfxRecordingResource& resource) override;

  // Off by default: a test that reads the back buffer after each frame wants every frame.
  void HoldStillFrames(bool on);
  // The frame now begun (or, when it already left something undrawn, the next one) is drawn.
  void WakeStillFrames();
  // Whether the frame being drawn is held.
  bool FrameHeld() const { return mHeld; }
  // The print (GfxGlFramePrint) of the calls since the last cut or the frame's start, so that
  // a part of a frame can be told alike with the same part of another; 0 while frames are not
  // printed (still frames off, or unseen).
  std::uint64_t CutPrint() { return Printing() ? mPrint.Cut() : 0; }
  // From the next call on, frames are unseen (or seen again); set between frames. Every call
  // is still checked and kept as state, and a frame seen again after unseen ones is drawn
  // whole.
  void SetUnseen(bool unseen);

 private:
  bool MakeTargets();
  // Points the frame buffer at the render target and depth buffer the device has set.
  void BindTarget();
  // True when the call about to draw (`draw`) or clear into the current target is to do no
  // GL work.
  bool SkipsTarget(bool draw);
  // Whether the frame's calls go into its print: only where a still screen may be held.
  bool Printing() const { return mStillFrames && !mUnseen; }
  // What a draw reads: primitive, layout, bytes, target and the textures it samples.
  void PrintDraw(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, std::uint32_t stride,
                 const std::uint8_t* vertices, std::uint32_t firstVertex, const std::uint8_t* indices, bool indices32,
                 std::uint32_t minIndex, std::uint32_t maxIndex);
  void PrintTarget(IDirect3DSurface9* surface);
  // The GL side of a render-target surface; false for a surface that lives in memory only.
  bool ColourSurfaceOf(IDirect3DSurface9* surface, GfxGlColourSurface& out);
  // A clear of the whole depth buffer alone is held back until a draw tests depth or stencil:
  // the screens of the interface clear it between their layers and then draw without it, so
  // the clear mostly costs the rasteriser a pass over the buffer for nothing. A later clear of
  // the whole buffer takes its place.
  bool HoldsDepthClear(std::uint32_t rectCount, std::uint32_t flags) const;
  void ApplyHeldDepthClear();
  // Draws `count` vertices (or indices) of a primitive type from client memory.
  void Draw(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, std::uint32_t stride, const std::uint8_t* vertices,
            std::uint32_t firstVertex, const std::uint8_t* indices, bool indices32, std::uint32_t minIndex,
            std::uint32_t maxIndex);

  GfxGlBackend& mGl;
  GfxGlPipeline mPipeline;
  GfxGlTextures mTextures;
  GfxGlTargets mTargets;
  bool mReady = false;
  bool mStillFrames = false;
  bool mHeld = false;
  bool mSkipped = false;  // the held frame left something undrawn
  bool mClearTexture = false;  // glClearTexSubImage is there
  bool mUnseen = false;
  struct HeldDepthClear {
    bool held = false;
    std::uint32_t mask = 0;  // GL buffer bits
    float z = 1.0f;
    std::uint32_t stencil = 0;
  } mHeldDepthClear;
  GfxGlFramePrint mPrint;
  GfxGlStillScreen mStill;
};
