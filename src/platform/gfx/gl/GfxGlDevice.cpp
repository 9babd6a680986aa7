#include "platform/gfx/gl/GfxGlDevice.h"

#include "platform/gfx/GfxFormats.h"
#include "platform/gfx/GfxRecordingResources.h"
#include "platform/gfx/gl/GfxGlBackend.h"
#include "platform/gfx/gl/GfxGlContext.h"
#include "platform/gfx/gl/GfxGlVertexLayout.h"
#include "platform/os/OsDriverAllocations.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <string>

namespace {

// Mesa's shader compiler keeps a few bytes from the first draws, clears and blits for good;
// what the driver allocates while it draws is not ours to free.
using DriverAllocations = OsDriverAllocations;

// The calls a frame's print tells apart.
enum PrintedCall : std::uint64_t {
  kPrintClear = 1,
  kPrintTarget,
  kPrintFill,
  kPrintViewport,
  kPrintTransform,
  kPrintRenderState,
  kPrintSamplerState,
  kPrintStageState,
  kPrintMaterial,
  kPrintLight,
  kPrintLightEnable,
  kPrintDraw,
  kPrintScissor,
};

// What a texture's first level holds, for the counters: the texture size a pass samples from.
std::uint64_t FirstLevelBytes(IDirect3DBaseTexture9* texture) {
  if (!texture) return 0;
  D3DSURFACE_DESC desc{};
  std::uint64_t faces = 1;
  switch (texture->GetType()) {
    case D3DRTYPE_TEXTURE:
      if (GfxFailed(static_cast<IDirect3DTexture9*>(texture)->GetLevelDesc(0, &desc))) return 0;
      break;
    case D3DRTYPE_CUBETEXTURE:
      if (GfxFailed(static_cast<IDirect3DCubeTexture9*>(texture)->GetLevelDesc(0, &desc))) return 0;
      faces = 6;
      break;
    default:
      return 0;
  }
  return faces * desc.Width * desc.Height * GfxFormatBitsPerPixel(desc.Format) / 8;
}

// The GL primitive and the number of vertices (or indices) `count` primitives use.
bool Primitive(D3DPRIMITIVETYPE type, std::uint32_t count, GLenum& mode, std::uint32_t& vertices) {
  switch (type) {
    case D3DPT_POINTLIST:
      mode = GL_POINTS;
      vertices = count;
      return true;
    case D3DPT_LINELIST:
      mode = GL_LINES;
      vertices = count * 2;
      return true;
    case D3DPT_LINESTRIP:
      mode = GL_LINE_STRIP;
      vertices = count + 1;
      return true;
    case D3DPT_TRIANGLELIST:
      mode = GL_TRIANGLES;
      vertices = count * 3;
      return true;
    case D3DPT_TRIANGLESTRIP:
      mode = GL_TRIANGLE_STRIP;
      vertices = count + 2;
      return true;
    case D3DPT_TRIANGLEFAN:
      mode = GL_TRIANGLE_FAN;
      vertices = count + 2;
      return true;
    default:
      return false;
  }
}

}  // namespace

GfxGlDevice::GfxGlDevice(GfxGlBackend& backend, const D3DPRESENT_PARAMETERS& params, std::uint32_t behaviourFlags)
    : GfxRecordingDevice(backend, params, behaviourFlags), mGl(backend), mTextures(ChangeCounters()) {
  mGl.Context().MakeCurrent();
  mPipeline.Create();
  mClearTexture = epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_clear_texture");
  mReady = MakeTargets();
}

GfxGlDevice::~GfxGlDevice() {
  mGl.Context().MakeCurrent();
  mTextures.ForgetAll();
  mPipeline.Destroy();
  mTargets.Destroy();
}

bool GfxGlDevice::MakeTargets() {
  std::string error;
  const D3DPRESENT_PARAMETERS& params = PresentParameters();
  return mTargets.Create(BackBufferFormat(), BackBufferWidth(), BackBufferHeight(), params.EnableAutoDepthStencil != 0,
                         params.AutoDepthStencilFormat, error);
}

void GfxGlDevice::ResourceFreed(GfxRecordingResource& resource) { mTextures.Forget(resource.Id()); }

// ---------------------------------------------------------------------------------------------
// Still frames

void GfxGlDevice::HoldStillFrames(bool on) {
  mStillFrames = on;
  WakeStillFrames();
  mPrint.Take();
}

void GfxGlDevice::WakeStillFrames() {
  mStill.Wake();
  if (!mSkipped) mHeld = false;
}

void GfxGlDevice::SetUnseen(bool unseen) {
  if (unseen == mUnseen) return;
  mUnseen = unseen;
  // The window kept its last seen frame, which no print stands for any more: the first frame
  // seen again is drawn whole.
  mPrint.Take();
  mStill.Wake();
  mHeld = mSkipped = false;
}

bool GfxGlDevice::SkipsTarget(bool draw) {
  const bool backBuffer = !RenderTarget() || IsBackBuffer(RenderTarget());
  // The shadows are the one render target, cleared each frame where its last casters lay:
  // with those clears kept, a texture whose draws were skipped is only whiter than it was,
  // and the first frame seen again draws it whole.
  if (mUnseen) {
    if (draw && !backBuffer) ++ChangeCounters().targetDrawsLeftOut;
    return draw || backBuffer;
  }
  if (!mHeld || !backBuffer) return false;
  mSkipped = true;
  return true;
}

void GfxGlDevice::PrintTarget(IDirect3DSurface9* surface) {
  if (!surface || IsBackBuffer(surface)) {
    mPrint.Mix(0);
  } else if (auto* level = dynamic_cast<GfxRecordingTextureLevel*>(surface)) {
    mPrint.Mix((std::uint64_t{level->Texture().Id()} << 8) | level->Level());
  } else if (auto* object = dynamic_cast<GfxRecordingObject*>(surface)) {
    mPrint.Mix(std::uint64_t{object->Id()} << 8);
  }
}

void GfxGlDevice::PrintDraw(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, std::uint32_t stride,
                            const std::uint8_t* vertices, std::uint32_t firstVertex, const std::uint8_t* indices,
                            bool indices32, std::uint32_t minIndex, std::uint32_t maxIndex) {
  GfxGlFramePrint& print = mPrint;
  print.Mix(kPrintDraw);
  print.Mix((std::uint64_t{static_cast<std::uint32_t>(type)} << 32) | primitiveCount);
  print.Mix((std::uint64_t{FVF()} << 32) | stride);
  print.Mix(AutoDepthStencil() ? 1 : 0);
  PrintTarget(RenderTarget());
  GLenum mode;
  std::uint32_t count = 0;
  Primitive(type, primitiveCount, mode, count);
  if (indices) {
    print.MixBytes(indices, std::size_t{count} * (indices32 ? 4 : 2));
    print.MixBytes(vertices + std::size_t{minIndex} * stride, (std::size_t{maxIndex} - minIndex + 1) * stride);
  } else {
    print.MixBytes(vertices + std::size_t{firstVertex} * stride, std::size_t{count} * stride);
  }
  // A texture is told by its creation number and the count of changes to its bytes; what a
  // render target holds follows from the calls that drew it, which are printed too.
  for (std::uint32_t stage = 0; stage < GFX_MAX_SAMPLERS; ++stage) {
    IDirect3DBaseTexture9* texture = Texture(stage);
    if (!texture) continue;
    std::uint64_t id = 0, generation = 0;
    if (auto* flat = dynamic_cast<GfxRecordingTexture*>(texture)) {
      id = flat->Id();
      generation = flat->Levels().Generation();
    } else if (auto* cube = dynamic_cast<GfxRecordingCubeTexture*>(texture)) {
      id = cube->Id();
      generation = cube->Generation();
    }
    print.Mix((std::uint64_t{stage} << 32) | id);
    print.Mix(generation);
  }
}

bool GfxGlDevice::ColourSurfaceOf(IDirect3DSurface9* surface, GfxGlColourSurface& out) {
  if (IsBackBuffer(surface)) {
    out = mTargets.BackBuffer();
    return true;
  }
  auto* level = dynamic_cast<GfxRecordingTextureLevel*>(surface);
  if (!level || !(level->Texture().Usage() & D3DUSAGE_RENDERTARGET) || level->Texture().IsDead()) return false;
  GfxGlTextureBinding binding = mTextures.For(level->Texture());
  if (binding.name == 0) return false;
  D3DSURFACE_DESC desc{};
  level->GetDesc(&desc);
  out = {binding.name, GL_TEXTURE_2D, level->Level(), desc.Width, desc.Height};
  return true;
}

void GfxGlDevice::BindTarget() {
  GfxGlColourSurface colour = mTargets.BackBuffer();
  if (RenderTarget()) ColourSurfaceOf(RenderTarget(), colour);
  mTargets.SetColour(colour);
  mTargets.SetDepth(AutoDepthStencil());
  mTargets.Bind();
}

// ---------------------------------------------------------------------------------------------
// Frames

HRESULT GfxGlDevice::Reset(D3DPRESENT_PARAMETERS* params) {
  HRESULT hr = GfxRecordingDevice::Reset(params);
  if (GfxFailed(hr)) return hr;
  mGl.Context().MakeCurrent();
  mTargets.Destroy();
  mHeldDepthClear.held = false;
  mPipeline.ForgetLights();
  // The back buffer is new: the screen is drawn again.
  mStill.Wake();
  mHeld = mSkipped = false;
  mPrint.Take();
  // A back buffer OpenGL refuses leaves the device lost, as a failed reset does.
  if (!MakeTargets()) {
    SimulateLoss(0);
    return D3DERR_DEVICELOST;
  }
  return D3D_OK;
}

HRESULT GfxGlDevice::Present(const void* sourceRect, const void* destRect, void* destWindow, const void* dirtyRegion) {
  HRESULT hr = GfxRecordingDevice::Present(sourceRect, destRect, destWindow, dirtyRegion);
  if (mUnseen) {
    mSkipped = false;
    return hr;
  }
  const bool held = mHeld;
  if (mStillFrames) mStill.FrameEnded(mPrint.Take(), !held);
  mHeld = mStillFrames && mStill.Holding();
  mSkipped = false;
  if (GfxFailed(hr) || held) return hr;
  [[maybe_unused]] DriverAllocations driver;
  mTargets.Present(mGl.Context());
  return D3D_OK;
}

HRESULT GfxGlDevice::Clear(std::uint32_t rectCount, const D3DRECT* rects, std::uint32_t flags, D3DCOLOR colour, float z,
                           std::uint32_t stencil) {
  HRESULT hr = GfxRecordingDevice::Clear(rectCount, rects, flags, colour, z, stencil);
  if (GfxFailed(hr) || IsLost()) return hr;
  if (Printing()) {
    mPrint.Mix(kPrintClear);
    mPrint.Mix((std::uint64_t{flags} << 32) | colour);
    mPrint.MixValue(z);
    mPrint.Mix(stencil);
    PrintTarget(RenderTarget());
    mPrint.MixValue(Viewport());
    if (RenderState(D3DRS_SCISSORTESTENABLE)) mPrint.MixValue(ScissorRect());
    if (rectCount) mPrint.MixBytes(rects, sizeof(D3DRECT) * rectCount);
  }
  if (SkipsTarget(false)) return hr;
  BindTarget();
  [[maybe_unused]] DriverAllocations driver;
  if (HoldsDepthClear(rectCount, flags)) {
    const std::uint32_t depthMask =
        ((flags & D3DCLEAR_ZBUFFER) ? GL_DEPTH_BUFFER_BIT : 0u) | ((flags & D3DCLEAR_STENCIL) ? GL_STENCIL_BUFFER_BIT : 0u);
    // A held clear the new one does not wholly cover is made first.
    if (mHeldDepthClear.held && (mHeldDepthClear.mask & ~depthMask) != 0) ApplyHeldDepthClear();
    if (!(flags & D3DCLEAR_TARGET)) {
      ++ChangeCounters().clears;
      mHeldDepthClear = {true, depthMask, std::clamp(z, 0.0f, 1.0f), stencil};
      return hr;
    }
    mHeldDepthClear.held = false;
  } else {
    ApplyHeldDepthClear();
  }
  mPipeline.PrepareClear(*this);
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    mask |= GL_COLOR_BUFFER_BIT;
    glClearColor(static_cast<float>((colour >> 16) & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                 static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>(colour >> 24) / 255.0f);
  }
  if ((flags & D3DCLEAR_ZBUFFER) && mTargets.DepthOn()) {
    mask |= GL_DEPTH_BUFFER_BIT;
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
  }
  if ((flags & D3DCLEAR_STENCIL) && mTargets.DepthOn()) {
    mask |= GL_STENCIL_BUFFER_BIT;
    glClearStencil(static_cast<GLint>(stencil));
  }
  if (mask == 0) return hr;
  ++ChangeCounters().clears;
  if (rectCount == 0) {
    glClear(mask);
    return hr;
  }
  // Each rectangle, as far as it lies inside the drawn area. A scissored clear is a drawn quad
  // to Mesa's software rasteriser, with its states set up and put back each time; the colour of
  // a texture target is instead filled in place, rectangle by rectangle, at the same texels
  // (rows run top down in every target).
  const GfxGlColourSurface& target = mTargets.Colour();
  const bool fillTexture = mask == GL_COLOR_BUFFER_BIT && target.texture != 0 && target.face == GL_TEXTURE_2D &&
                           mClearTexture;
  const D3DRECT area = DrawnArea();
  for (std::uint32_t i = 0; i < rectCount; ++i) {
    const std::int32_t x1 = std::max(rects[i].x1, area.x1);
    const std::int32_t y1 = std::max(rects[i].y1, area.y1);
    const std::int32_t x2 = std::min(rects[i].x2, area.x2);
    const std::int32_t y2 = std::min(rects[i].y2, area.y2);
    if (x1 >= x2 || y1 >= y2) continue;
    if (fillTexture) {
      glClearTexSubImage(target.texture, static_cast<GLint>(target.level), static_cast<GLint>(x1),
                         static_cast<GLint>(y1), 0, static_cast<GLsizei>(x2 - x1), static_cast<GLsizei>(y2 - y1), 1,
                         GL_BGRA, GL_UNSIGNED_BYTE, &colour);
      continue;
    }
    glScissor(static_cast<GLint>(x1), static_cast<GLint>(y1), static_cast<GLsizei>(x2 - x1),
              static_cast<GLsizei>(y2 - y1));
    glClear(mask);
  }
  return hr;
}

bool GfxGlDevice::HoldsDepthClear(std::uint32_t rectCount, std::uint32_t flags) const {
  // The depth buffer is the back buffer's size; only a clear of all of it, through a target
  // with it attached, is held or takes a held one's place.
  if (rectCount != 0 || !(flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) || !mTargets.DepthOn()) return false;
  const D3DRECT area = DrawnArea();
  const GfxGlColourSurface back = mTargets.BackBuffer();
  const GfxGlColourSurface& colour = mTargets.Colour();
  // The drawn area never has a negative corner.
  return area.x1 == 0 && area.y1 == 0 && static_cast<std::uint32_t>(area.x2) == back.width &&
         static_cast<std::uint32_t>(area.y2) == back.height && colour.width == back.width && colour.height == back.height;
}

void GfxGlDevice::ApplyHeldDepthClear() {
  if (!mHeldDepthClear.held) return;
  mHeldDepthClear.held = false;
  // Made through the back buffer, whose size the depth buffer has, whatever target is bound.
  const GfxGlColourSurface colour = mTargets.Colour();
  const bool depth = mTargets.DepthOn();
  mTargets.SetColour(mTargets.BackBuffer());
  mTargets.SetDepth(true);
  mTargets.Bind();
  const GfxGlColourSurface back = mTargets.BackBuffer();
  glScissor(0, 0, static_cast<GLsizei>(back.width), static_cast<GLsizei>(back.height));
  glDepthMask(GL_TRUE);
  glStencilMask(0xFFFFFFFFu);
  glClearDepth(mHeldDepthClear.z);
  glClearStencil(static_cast<GLint>(mHeldDepthClear.stencil));
  glClear(mHeldDepthClear.mask);
  mTargets.SetColour(colour);
  mTargets.SetDepth(depth);
  mTargets.Bind();
  mPipeline.MarkDirty(GfxGlPipeline::kDepth | GfxGlPipeline::kStencil | GfxGlPipeline::kViewport);
}

// ---------------------------------------------------------------------------------------------
// Render targets

HRESULT GfxGlDevice::SetRenderTarget(std::uint32_t index, IDirect3DSurface9* surface) {
  HRESULT hr = GfxRecordingDevice::SetRenderTarget(index, surface);
  if (GfxSucceeded(hr)) {
    if (Printing()) {
      mPrint.Mix(kPrintTarget);
      PrintTarget(surface);
    }
    ++ChangeCounters().targetSwitches;
    mPipeline.MarkDirty(GfxGlPipeline::kViewport | GfxGlPipeline::kTransforms);
  }
  return hr;
}

HRESULT GfxGlDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) {
  HRESULT hr = GfxRecordingDevice::GetRenderTargetData(renderTarget, destination);
  if (GfxFailed(hr) || IsLost()) return hr;
  GfxGlColourSurface source;
  if (!ColourSurfaceOf(renderTarget, source)) return D3DERR_INVALIDCALL;
  [[maybe_unused]] DriverAllocations driver;
  auto* target = static_cast<GfxRecordingSurface*>(destination);
  D3DSURFACE_DESC desc{};
  target->GetDesc(&desc);
  std::vector<std::uint8_t>& bytes = target->Levels().ChangeBytes(0);
  if (!mTargets.Read(source, desc.Format, bytes.data(), target->Levels().Pitch(0), desc.Width, desc.Height)) {
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

HRESULT GfxGlDevice::ColorFill(IDirect3DSurface9* surface, const D3DRECT* rect, D3DCOLOR colour) {
  HRESULT hr = GfxRecordingDevice::ColorFill(surface, rect, colour);
  if (GfxFailed(hr) || IsLost()) return hr;
  if (Printing()) {
    mPrint.Mix(kPrintFill);
    mPrint.Mix(colour);
    PrintTarget(surface);
    if (rect) mPrint.MixValue(*rect);
  }
  if ((mHeld || mUnseen) && IsBackBuffer(surface)) {
    mSkipped = true;
    return hr;
  }
  GfxGlColourSurface target;
  if (ColourSurfaceOf(surface, target)) {
    [[maybe_unused]] DriverAllocations driver;
    mTargets.Fill(target, rect, colour);
    mPipeline.MarkDirty(GfxGlPipeline::kViewport | GfxGlPipeline::kBlend);
  }
  return hr;
}

// ---------------------------------------------------------------------------------------------
// States: kept by the recording device, turned into GL state at the next draw

HRESULT GfxGlDevice::SetViewport(const D3DVIEWPORT9* viewport) {
  HRESULT hr = GfxRecordingDevice::SetViewport(viewport);
  if (GfxSucceeded(hr)) {
    if (Printing()) {
      mPrint.Mix(kPrintViewport);
      mPrint.MixValue(*viewport);
    }
    ++ChangeCounters().stateChanges;
    mPipeline.MarkDirty(GfxGlPipeline::kViewport | GfxGlPipeline::kTransforms);
  }
  return hr;
}

HRESULT GfxGlDevice::SetScissorRect(const D3DRECT* rect) {
  HRESULT hr = GfxRecordingDevice::SetScissorRect(rect);
  if (GfxSucceeded(hr)) {
    if (Printing()) {
      mPrint.Mix(kPrintScissor);
      mPrint.MixValue(*rect);
    }
    ++ChangeCounters().stateChanges;
    mPipeline.MarkDirty(GfxGlPipeline::kViewport);
  }
  return hr;
}

HRESULT GfxGlDevice::SetTransform(D3DTRANSFORMSTATETYPE kind, const D3DMATRIX* matrix) {
  HRESULT hr = GfxRecordingDevice::SetTransform(kind, matrix);
  if (GfxSucceeded(hr)) {
    if (Printing()) {
      mPrint.Mix(kPrintTransform);
      mPrint.Mix(static_cast<std::uint32_t>(kind));
      mPrint.MixValue(*matrix);
    }
    ++ChangeCounters().stateChanges;
    mPipeline.TransformChanged(kind);
  }
  return hr;
}

HRESULT GfxGlDevice::SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value) {
  HRESULT hr = GfxRecordingDevice::SetRenderState(state, value);
  if (GfxSucceeded(hr)) {
    if (Printing()) {
      mPrint.Mix(kPrintRenderState);
      mPrint.Mix((std::uint64_t{static_cast<std::uint32_t>(state)} << 32) | value);
    }
    ++ChangeCounters().stateChanges;
    mPipeline.RenderStateChanged(state);
  }
  return hr;
}

HRESULT GfxGlDevice::SetSamplerState(std::uint32_t sampler, D3DSAMPLERSTATETYPE type, std::uint32_t value) {
  HRESULT hr = GfxRecordingDevice::SetSamplerState(sampler, type, value);
  if (GfxSucceeded(hr)) {
    if (Printing()) {
      mPrint.Mix(kPrintSamplerState);
      mPrint.Mix((std::uint64_t{sampler} << 48) | (std::uint64_t{static_cast<std::uint32_t>(type)} << 32) | value);
    }
    ++ChangeCounters().stateChanges;
    mPipeline.MarkDirty(GfxGlPipeline::kSamplers);
  }
  return hr;
}

HRESULT GfxGlDevice::SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t value) {
  HRESULT hr = GfxRecordingDevice::SetTextureStageState(stage, type, value);
  if (GfxSucceeded(hr)) {
    if (Printing()) {
      mPrint.Mix(kPrintStageState);
      mPrint.Mix((std::uint64_t{stage} << 48) | (std::uint64_t{static_cast<std::uint32_t>(type)} << 32) | value);
    }
    ++ChangeCounters().stateChanges;
    mPipeline.MarkDirty(GfxGlPipeline::kStages);
  }
  return hr;
}

HRESULT GfxGlDevice::SetTexture(std::uint32_t stage, IDirect3DBaseTexture9* texture) {
  HRESULT hr = GfxRecordingDevice::SetTexture(stage, texture);
  if (GfxSucceeded(hr)) {
    GfxDeviceCounters& counters = ChangeCounters();
    ++counters.textureSets;
    counters.textureBytes += FirstLevelBytes(texture);
    mPipeline.MarkDirty(GfxGlPipeline::kStages);
  }
  return hr;
}

HRESULT GfxGlDevice::SetMaterial(const D3DMATERIAL9* material) {
  HRESULT hr = GfxRecordingDevice::SetMaterial(material);
  if (GfxSucceeded(hr)) {
    if (Printing()) {
      mPrint.Mix(kPrintMaterial);
      mPrint.MixValue(*material);
    }
    ++ChangeCounters().stateChanges;
    mPipeline.MarkDirty(GfxGlPipeline::kLighting);
  }
  return hr;
}

HRESULT GfxGlDevice::SetLight(std::uint32_t index, const D3DLIGHT9* light) {
  HRESULT hr = GfxRecordingDevice::SetLight(index, light);
  if (GfxSucceeded(hr)) {
    if (Printing()) {
      mPrint.Mix(kPrintLight);
      mPrint.Mix(index);
      mPrint.MixValue(*light);
    }
    ++ChangeCounters().stateChanges;
    mPipeline.MarkDirty(GfxGlPipeline::kLights);
  }
  return hr;
}

HRESULT GfxGlDevice::LightEnable(std::uint32_t index, std::int32_t enable) {
  HRESULT hr = GfxRecordingDevice::LightEnable(index, enable);
  if (GfxSucceeded(hr)) {
    if (Printing()) {
      mPrint.Mix(kPrintLightEnable);
      mPrint.Mix((std::uint64_t{index} << 32) | static_cast<std::uint32_t>(enable != 0));
    }
    ++ChangeCounters().stateChanges;
    mPipeline.SetLightEnabled(index, enable != 0);
  }
  return hr;
}

// ---------------------------------------------------------------------------------------------
// Draws

void GfxGlDevice::Draw(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, std::uint32_t stride,
                       const std::uint8_t* vertices, std::uint32_t firstVertex, const std::uint8_t* indices,
                       bool indices32, std::uint32_t minIndex, std::uint32_t maxIndex) {
  GLenum mode;
  std::uint32_t count;
  if (IsLost() || !Primitive(type, primitiveCount, mode, count)) return;
  GfxGlVertexLayout layout = GfxGlLayoutFromFVF(FVF());
  // The stream's stride rules, as long as it covers the vertex format.
  if (!layout.valid || stride < layout.stride) return;
  layout.stride = stride;
  GfxDeviceCounters& counters = ChangeCounters();
  ++counters.draws;
  counters.primitives += primitiveCount;
  counters.vertices += count;
  if (Printing())
    PrintDraw(type, primitiveCount, stride, vertices, firstVertex, indices, indices32, minIndex, maxIndex);
  if (SkipsTarget(true)) return;
  BindTarget();
  if (mHeldDepthClear.held && (RenderState(D3DRS_ZENABLE) != D3DZB_FALSE || RenderState(D3DRS_STENCILENABLE)))
    ApplyHeldDepthClear();
  const GfxGlColourSurface& target = mTargets.Colour();
  mPipeline.Prepare(*this, layout, target.width, target.height, mTargets.DepthOn(), mTargets.AlphaIgnored(), mTextures);
  mPipeline.BindArrays(layout, vertices);
  if (indices) {
    mPipeline.FitFog(*this, vertices, stride, minIndex, maxIndex - minIndex + 1);
  } else {
    mPipeline.FitFog(*this, vertices, stride, firstVertex, count);
  }
  [[maybe_unused]] DriverAllocations driver;
  if (indices) {
    glDrawRangeElements(mode, minIndex, maxIndex, static_cast<GLsizei>(count),
                        indices32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, indices);
  } else {
    glDrawArrays(mode, static_cast<GLint>(firstVertex), static_cast<GLsizei>(count));
  }
}

HRESULT GfxGlDevice::DrawPrimitive(D3DPRIMITIVETYPE type, std::uint32_t startVertex, std::uint32_t primitiveCount) {
  HRESULT hr = GfxRecordingDevice::DrawPrimitive(type, startVertex, primitiveCount);
  if (GfxFailed(hr)) return hr;
  std::uint32_t offset = 0, stride = 0;
  auto* stream = static_cast<GfxRecordingVertexBuffer*>(StreamSource(&offset, &stride));
  Draw(type, primitiveCount, stride, stream->Data().data() + offset, startVertex, nullptr, false, 0, 0);
  return hr;
}

HRESULT GfxGlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, std::int32_t baseVertex, std::uint32_t minIndex,
                                          std::uint32_t vertexCount, std::uint32_t startIndex,
                                          std::uint32_t primitiveCount) {
  HRESULT hr =
      GfxRecordingDevice::DrawIndexedPrimitive(type, baseVertex, minIndex, vertexCount, startIndex, primitiveCount);
  if (GfxFailed(hr)) return hr;
  std::uint32_t offset = 0, stride = 0;
  auto* stream = static_cast<GfxRecordingVertexBuffer*>(StreamSource(&offset, &stride));
  auto* indices = static_cast<GfxRecordingIndexBuffer*>(Indices());
  const bool wide = indices->Format() == D3DFMT_INDEX32;
  // The checks passed: base vertex plus every index lies inside the buffer.
  const std::uint8_t* base = stream->Data().data() + offset + std::int64_t{baseVertex} * stride;
  Draw(type, primitiveCount, stride, base, 0, indices->Data().data() + std::size_t{startIndex} * (wide ? 4 : 2), wide,
       minIndex, minIndex + vertexCount - 1);
  return hr;
}

HRESULT GfxGlDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, const void* vertices,
                                     std::uint32_t stride) {
  HRESULT hr = GfxRecordingDevice::DrawPrimitiveUP(type, primitiveCount, vertices, stride);
  if (GfxFailed(hr)) return hr;
  Draw(type, primitiveCount, stride, static_cast<const std::uint8_t*>(vertices), 0, nullptr, false, 0, 0);
  return hr;
}
