/*
 * Implements the device as a state machine that checks each call, stores what it sets and draws
 * nothing. Setters write the call to the log and then validate, so a refused call leaves a line
 * but keeps the old state. Draws are compared with the bound stream, indices and vertex format,
 * then only counted. Bound objects are held by reference through Rebind, while the list of created
 * resources holds plain pointers. Reset ties these together: it unbinds everything, kills
 * default-pool resources and restores the default state from the new parameters.
 */
#include "platform/gfx/GfxRecordingDevice.h"

#include "platform/gfx/GfxFormats.h"
#include "platform/gfx/GfxRecordingBackend.h"
#include "platform/gfx/GfxRecordingResources.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Float-valued render states travel as the bits of the float in a 32-bit integer; these are the
// patterns of 1.0f and 64.0f.
constexpr std::uint32_t kFloatOne = 0x3F800000u;
constexpr std::uint32_t kFloat64 = 0x42800000u;
// Fills the array slots that belong to no known state, and is what the state getters answer for a
// number out of range.
constexpr std::uint32_t kUnset = 0xFFFFFFFFu;
constexpr std::uint32_t kLightSlots = 0x10000;  // far more than the fixed pipeline serves

// Direct3D 9's render states and their values after creation and after every reset.
struct StateDefault {
  D3DRENDERSTATETYPE state;
  std::uint32_t value;
};
// The table also decides which states SetRenderState accepts, so a state missing here is refused.
// WRAP1 to WRAP7 are the exception: KnownRenderState and SetDefaultState handle them by range.
constexpr StateDefault kRenderStateDefaults[] = {
    {D3DRS_ZENABLE, D3DZB_TRUE},  // FALSE without an automatic depth buffer, see SetDefaultState
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, 1},
    {D3DRS_ALPHATESTENABLE, 0},
    {D3DRS_LASTPIXEL, 1},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAREF, 0},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_DITHERENABLE, 0},
    {D3DRS_ALPHABLENDENABLE, 0},
    {D3DRS_FOGENABLE, 0},
    {D3DRS_SPECULARENABLE, 0},
    {D3DRS_FOGCOLOR, 0},
    {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
    {D3DRS_FOGSTART, 0},
    {D3DRS_FOGEND, kFloatOne},
    {D3DRS_FOGDENSITY, kFloatOne},
    {D3DRS_RANGEFOGENABLE, 0},
    {D3DRS_STENCILENABLE, 0},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILREF, 0},
    {D3DRS_STENCILMASK, 0xFFFFFFFFu},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu},
    {D3DRS_WRAP0, 0},
    {D3DRS_CLIPPING, 1},
    {D3DRS_LIGHTING, 1},
    {D3DRS_AMBIENT, 0},
    {D3DRS_FOGVERTEXMODE, D3DFOG_NONE},
    {D3DRS_COLORVERTEX, 1},
    {D3DRS_LOCALVIEWER, 1},
    {D3DRS_NORMALIZENORMALS, 0},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
    {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_VERTEXBLEND, 0},
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_POINTSIZE, kFloatOne},
    {D3DRS_POINTSIZE_MIN, kFloatOne},
    {D3DRS_POINTSPRITEENABLE, 0},
    {D3DRS_POINTSCALEENABLE, 0},
    {D3DRS_MULTISAMPLEANTIALIAS, 1},
    {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFFu},
    {D3DRS_POINTSIZE_MAX, kFloat64},
    {D3DRS_COLORWRITEENABLE, 0xF},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_SCISSORTESTENABLE, 0},
    {D3DRS_SLOPESCALEDEPTHBIAS, 0},
    {D3DRS_DEPTHBIAS, 0},
    {D3DRS_SEPARATEALPHABLENDENABLE, 0},
    {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
    {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO},
    {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
};

// The sampler states SetSamplerState accepts. Each starts at 0 unless SetDefaultState gives it
// another value, so a new entry with a non-zero default needs a line there too.
constexpr D3DSAMPLERSTATETYPE kSamplerStates[] = {
    D3DSAMP_ADDRESSU,      D3DSAMP_ADDRESSV,    D3DSAMP_ADDRESSW,      D3DSAMP_BORDERCOLOR, D3DSAMP_MAGFILTER,
    D3DSAMP_MINFILTER,     D3DSAMP_MIPFILTER,   D3DSAMP_MIPMAPLODBIAS, D3DSAMP_MAXMIPLEVEL, D3DSAMP_MAXANISOTROPY,
    D3DSAMP_SRGBTEXTURE,   D3DSAMP_ELEMENTINDEX, D3DSAMP_DMAPOFFSET,
};

// The stage states SetTextureStageState accepts, with the same rule: 0 at first, unless
// SetDefaultState overrides it.
constexpr D3DTEXTURESTAGESTATETYPE kStageStates[] = {
    D3DTSS_COLOROP,       D3DTSS_COLORARG1,      D3DTSS_COLORARG2,     D3DTSS_ALPHAOP,
    D3DTSS_ALPHAARG1,     D3DTSS_ALPHAARG2,      D3DTSS_BUMPENVMAT00,  D3DTSS_BUMPENVMAT01,
    D3DTSS_BUMPENVMAT10,  D3DTSS_BUMPENVMAT11,   D3DTSS_TEXCOORDINDEX, D3DTSS_BUMPENVLSCALE,
    D3DTSS_BUMPENVLOFFSET, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTSS_COLORARG0, D3DTSS_ALPHAARG0,
    D3DTSS_RESULTARG,     D3DTSS_CONSTANT,
};

D3DMATRIX Identity() {
  D3DMATRIX m{};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

std::string Name(const GfxRecordingObject* object) {
  return object ? GfxFormatLine("#%u", object->Id()) : std::string("null");
}

// Takes the pointer as the caller passed it and the result of casting it to a recording object. A
// pointer that is not null but failed the cast is logged as "foreign", which keeps it apart from
// "null".
std::string Name(const void* facadeObject, const GfxRecordingObject* object) {
  if (!facadeObject) return "null";
  return object ? Name(object) : std::string("foreign");
}

// Whether Direct3D knows a state: a state's value may be anything, 0xFFFFFFFF included (the
// texture factor's default), so being known is kept apart from the value.
bool KnownRenderState(std::uint32_t state) {
  // Only WRAP0 stands in the table, so the run of eight wrap states is recognised by its range.
  if (state >= D3DRS_WRAP0 && state < D3DRS_WRAP0 + 8) return true;
  for (const StateDefault& d : kRenderStateDefaults) {
    if (d.state == state) return true;
  }
  return false;
}

template <class Type, std::size_t N>
bool Listed(const Type (&list)[N], std::uint32_t type) {
  for (Type t : list) {
    if (t == type) return true;
  }
  return false;
}

GfxRecordingResource* AsResource(IDirect3DBaseTexture9* texture) {
  // Casts from the facade interface to the bookkeeping base class. The result is null both for a
  // null texture and for one that another backend made, so callers test the texture itself to tell
  // these apart.
  return dynamic_cast<GfxRecordingResource*>(texture);
}

// Vertices used by `count` primitives of a type; 0 for an unknown type.
std::uint64_t VerticesFor(D3DPRIMITIVETYPE type, std::uint32_t count) {
  // Counts in 64 bits, because a large primitive count would wrap in 32: 0x80000000 lines need
  // 2^32 vertices, which would come out as 0. Ten triangles take 30 vertices as a list and 12 as a
  // strip or fan.
  switch (type) {
    case D3DPT_POINTLIST:
      return count;
    case D3DPT_LINELIST:
      return std::uint64_t{count} * 2;
    case D3DPT_LINESTRIP:
      return std::uint64_t{count} + 1;
    case D3DPT_TRIANGLELIST:
      return std::uint64_t{count} * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      return std::uint64_t{count} + 2;
    default:
      return 0;
  }
}

}  // namespace

// The default state is derived from mParams, so the parameters must be stored first, as the
// initialiser list does. No surface is made here; the back buffer and depth surface appear when
// first asked for.
GfxRecordingDevice::GfxRecordingDevice(GfxRecordingBackend& backend, const D3DPRESENT_PARAMETERS& params,
                                       std::uint32_t behaviourFlags)
    : mBackend(backend), mParams(params), mBehaviourFlags(behaviourFlags) {
  SetDefaultState();
  mBackend.DeviceCreated(this);
}

GfxRecordingDevice::~GfxRecordingDevice() {
  Log("ReleaseDevice()");
  // Bindings and the device's own surfaces go first, as dropping these references may free
  // resources, and a freed resource takes itself off mResources through Detach.
  UnbindAll();
  ReleaseOwnSurfaces();
  std::vector<GfxRecordingResource*> left;
  // Emptying the member before the loop means that a Detach during Orphan finds nothing to erase
  // and cannot disturb the iteration.
  left.swap(mResources);
  for (GfxRecordingResource* resource : left) resource->Orphan();
  mBackend.DeviceDestroyed(this);
}

const GfxRecordingConfig& GfxRecordingDevice::Config() const { return mBackend.Config(); }

void GfxRecordingDevice::Log(std::string line) { mBackend.Record(std::move(line)); }

// Stores the pointer without taking a reference, so being listed does not keep a resource alive.
// Each resource must therefore be detached before its memory goes.
void GfxRecordingDevice::Attach(GfxRecordingResource* resource) { mResources.push_back(resource); }

// Accepts a resource that is no longer listed, which happens once the destructor has swapped the
// list away; ResourceFreed is still called then.
void GfxRecordingDevice::Detach(GfxRecordingResource* resource) {
  auto it = std::find(mResources.begin(), mResources.end(), resource);
  if (it != mResources.end()) mResources.erase(it);
  ResourceFreed(*resource);
}

// Detach calls this after the resource has left the list; there is nothing further to clean up
// here.
void GfxRecordingDevice::ResourceFreed(GfxRecordingResource& /*resource*/) {}

// Drops only the device's own references, so a caller that still holds one of these surfaces keeps
// the object. With the pointers null, the next request makes a new surface from the current sizes
// and formats.
void GfxRecordingDevice::ReleaseOwnSurfaces() {
  if (mBackBuffer) mBackBuffer->Release();
  if (mAutoDepth) mAutoDepth->Release();
  mBackBuffer = nullptr;
  mAutoDepth = nullptr;
}

template <class T>
void GfxRecordingDevice::Rebind(T*& slot, T* object) {
  // The new reference is taken before the old one is dropped: binding an object to the slot it
  // already occupies could otherwise free it when the slot holds the last reference. The slot is
  // also updated before the release, so it never points at an object being destroyed.
  if (object) object->AddRef();
  T* old = slot;
  slot = object;
  if (old) old->Release();
}

// Leaves the device without textures, vertex stream or indices, and drawing to the back buffer,
// which a null mRenderTarget stands for.
void GfxRecordingDevice::UnbindAll() {
  for (IDirect3DBaseTexture9*& texture : mTextures) Rebind<IDirect3DBaseTexture9>(texture, nullptr);
  Rebind<IDirect3DVertexBuffer9>(mStream, nullptr);
  Rebind<IDirect3DIndexBuffer9>(mIndices, nullptr);
  Rebind<IDirect3DSurface9>(mRenderTarget, nullptr);
  mStreamOffset = 0;
  mStreamStride = 0;
}

// Rebuilds the plain state from mParams and the configuration, so mParams must be up to date
// beforehand. References are not touched here; a caller that needs them dropped runs UnbindAll
// first.
void GfxRecordingDevice::SetDefaultState() {
  std::fill(std::begin(mRenderStates), std::end(mRenderStates), kUnset);
  for (const StateDefault& d : kRenderStateDefaults) mRenderStates[d.state] = d.value;
  // Has to follow the table loop, which writes D3DZB_TRUE whether or not there is a depth buffer.
  mRenderStates[D3DRS_ZENABLE] = mParams.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
  for (std::uint32_t wrap = 1; wrap < 8; ++wrap) mRenderStates[D3DRS_WRAP0 + wrap] = 0;  // WRAP1..WRAP7

  for (auto& sampler : mSamplerStates) {
    std::fill(std::begin(sampler), std::end(sampler), kUnset);
    // Known states get 0 before the exceptions below, which leaves kUnset only in slots that stand
    // for no sampler state.
    for (D3DSAMPLERSTATETYPE type : kSamplerStates) sampler[type] = 0;
    sampler[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    sampler[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    sampler[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    sampler[D3DSAMP_MAXANISOTROPY] = 1;
  }

  for (std::uint32_t stage = 0; stage < GFX_MAX_TEXTURE_STAGES; ++stage) {
    std::uint32_t* s = mStageStates[stage];
    std::fill(s, s + GFX_STAGESTATE_COUNT, kUnset);
    for (D3DTEXTURESTAGESTATETYPE type : kStageStates) s[type] = 0;
    // Only stage 0 is active at first; the disabled colour operation in stage 1 ends the texture
    // cascade there.
    s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage starts with the texture coordinate set of its own number, so stage 2 reads set 2.
    s[D3DTSS_TEXCOORDINDEX] = stage;
    s[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    s[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    s[D3DTSS_RESULTARG] = D3DTA_CURRENT;
  }

  mTransforms.clear();
  mMaterial = {};
  mLights.clear();
  mLightEnabled.clear();
  mFVF = 0;
  mInScene = false;
  std::uint32_t width = mParams.BackBufferWidth;
  std::uint32_t height = mParams.BackBufferHeight;
  // One missing dimension is enough to replace both: a windowed 800 x 0 becomes 1024 x 768 with
  // the default configuration.
  if (mParams.Windowed && (width == 0 || height == 0)) {
    width = Config().windowWidth;
    height = Config().windowHeight;
  }
  // Viewport and scissor start as the whole back buffer. SetRenderTarget does the same for a new
  // target.
  mViewport = {0, 0, width, height, 0.0f, 1.0f};
  mScissor = {0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
  mBackWidth = width;
  mBackHeight = height;
  // An unknown format means that of the current display mode.
  mBackFormat = mParams.BackBufferFormat != D3DFMT_UNKNOWN ? mParams.BackBufferFormat : Config().displayMode.Format;
  mDepthAuto = mParams.EnableAutoDepthStencil != 0;
}

// ---------------------------------------------------------------------------------------------
// Presentation and loss

void GfxRecordingDevice::SimulateLoss(std::uint32_t testsBeforeReset) {
  Log("SimulateLoss()");
  mLost = true;
  mLostTestsLeft = testsBeforeReset;
}

HRESULT GfxRecordingDevice::TestCooperativeLevel() {
  Log("TestCooperativeLevel()");
  if (!mLost) return D3D_OK;
  // Counts down the answers a test asked for: with 2 tests, two calls report the device as lost
  // and the third says that it can be reset.
  if (mLostTestsLeft > 0) {
    --mLostTestsLeft;
    return D3DERR_DEVICELOST;
  }
  return D3DERR_DEVICENOTRESET;
}

// Refusals come before any change to the bindings, surfaces or stored parameters, so after a
// failed reset the old set-up is still there and the caller can try again.
HRESULT GfxRecordingDevice::Reset(D3DPRESENT_PARAMETERS* params) {
  Log("Reset()");
  if (!params) return D3DERR_INVALIDCALL;
  // Comes before the count of failing resets, so an attempt made too early does not use up one of
  // those failures.
  if (mLost && mLostTestsLeft > 0) return D3DERR_DEVICELOST;
  if (mFailResets > 0) {
    --mFailResets;
    return D3DERR_DEVICELOST;
  }
  if (HRESULT hr = CheckParameters(Config(), *params); GfxFailed(hr)) return hr;
  // A real driver refuses the reset while default-pool resources live; here they are
  // destroyed for real, so that the code that kept them finds out when it uses them.
  UnbindAll();
  // The surfaces belong to the old size and format; new ones are made on request after the new
  // parameters are stored.
  ReleaseOwnSurfaces();
  // Works on a copy, so changes to mResources during Kill cannot upset the loop.
  std::vector<GfxRecordingResource*> resources = mResources;
  for (GfxRecordingResource* resource : resources) {
    if (resource->Pool() == D3DPOOL_DEFAULT) resource->Kill();
  }
  // Must come before SetDefaultState, which takes the viewport, back buffer size and depth setting
  // from it.
  mParams = *params;
  SetDefaultState();
  mLost = false;
  ++mResets;
  return D3D_OK;
}

HRESULT GfxRecordingDevice::Present(const void* sourceRect, const void* destRect, void* destWindow,
                                    const void* dirtyRegion) {
  Log("Present()");
  // Wrong arguments and an open scene are reported even on a lost device, since these tests come
  // before the one for loss. Only a successful call raises mPresents.
  if (sourceRect || destRect || destWindow || dirtyRegion) return D3DERR_INVALIDCALL;
  if (mInScene) return D3DERR_INVALIDCALL;
  if (mLost) return D3DERR_DEVICELOST;
  ++mPresents;
  return D3D_OK;
}

HRESULT GfxRecordingDevice::GetDeviceCaps(D3DCAPS9* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = Config().caps;
  return D3D_OK;
}

HRESULT GfxRecordingDevice::BeginScene() {
  Log("BeginScene()");
  // Scenes do not nest, and beginning one does not look at mLost: a lost device still accepts
  // scenes, and the loss shows in Present, TestCooperativeLevel and possibly Reset.
  if (mInScene) return D3DERR_INVALIDCALL;
  mInScene = true;
  return D3D_OK;
}

HRESULT GfxRecordingDevice::EndScene() {
  Log("EndScene()");
  if (!mInScene) return D3DERR_INVALIDCALL;
  mInScene = false;
  return D3D_OK;
}

HRESULT GfxRecordingDevice::Clear(std::uint32_t rectCount, const D3DRECT* rects, std::uint32_t flags, D3DCOLOR colour,
                                  float z, std::uint32_t stencil) {
  // Lines with arguments are formatted only when the log is kept, which spares the string work on
  // frequent calls.
  if (mBackend.Logging())
    Log(GfxFormatLine("Clear(%u, %u, %u, %g, %u)", rectCount, flags, colour, static_cast<double>(z), stencil));
  // Count and pointer must agree: either no rectangles and null, or at least one and an array.
  if ((rectCount != 0) != (rects != nullptr)) return D3DERR_INVALIDCALL;
  if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) return D3DERR_INVALIDCALL;
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !mParams.EnableAutoDepthStencil) return D3DERR_INVALIDCALL;
  // Clearing stencil needs a depth format with stencil bits: D24S8 passes, while D24X8 and D16 are
  // refused even though their depth can be cleared.
  if (flags & D3DCLEAR_STENCIL) {
    D3DFORMAT depth = mParams.AutoDepthStencilFormat;
    bool hasStencil = depth == D3DFMT_D15S1 || depth == D3DFMT_D24S8 || depth == D3DFMT_D24X4S4 || depth == D3DFMT_D24FS8;
    if (!hasStencil) return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Render targets

namespace {

// The texture level behind a surface when it is a level of a live render-target texture of
// `device`.
GfxRecordingTextureLevel* TargetLevel(IDirect3DSurface9* surface, const GfxRecordingDevice* device) {
  // The cast gives null for a null surface, for the back buffer and for surfaces of another
  // backend, so callers can pass any surface without testing it first.
  auto* level = dynamic_cast<GfxRecordingTextureLevel*>(surface);
  if (!level || !(level->Texture().Usage() & D3DUSAGE_RENDERTARGET)) return nullptr;
  if (!level->Texture().Usable() || level->Texture().Device() != device) return nullptr;
  return level;
}

}  // namespace

// Makes the back buffer on first use and keeps the reference it was created with until
// ReleaseOwnSurfaces. Callers who pass the pointer on must add a reference for the receiver.
GfxRecordingSurface* GfxRecordingDevice::OwnBackBuffer() {
  if (!mBackBuffer) {
    const bool lockable = (mParams.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
    mBackBuffer = new GfxRecordingSurface(*this, mBackWidth, mBackHeight, mBackFormat, D3DPOOL_DEFAULT,
                                          D3DUSAGE_RENDERTARGET, lockable);
  }
  return mBackBuffer;
}

bool GfxRecordingDevice::IsBackBuffer(IDirect3DSurface9* surface) const {
  // While no one has asked for the back buffer, mBackBuffer is null and no surface matches. One
  // kept from before a reset does not match either, since the pointer was cleared.
  return surface && surface == mBackBuffer && !mBackBuffer->IsDead();
}

HRESULT GfxRecordingDevice::GetBackBuffer(std::uint32_t swapChain, std::uint32_t index, D3DBACKBUFFER_TYPE type,
                                          IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // There is one swap chain with one back buffer, so index 1 is refused; the output is already
  // null by then.
  if (swapChain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
  *surface = OwnBackBuffer();
  (*surface)->AddRef();
  return D3D_OK;
}

HRESULT GfxRecordingDevice::SetRenderTarget(std::uint32_t index, IDirect3DSurface9* surface) {
  // Resolved before logging because the line names the texture level; the same result then decides
  // whether the surface is accepted.
  GfxRecordingTextureLevel* level = TargetLevel(surface, this);
  if (mBackend.Logging())
    Log(GfxFormatLine("SetRenderTarget(%u, %s)", index,
                      !surface                ? "null"
                      : IsBackBuffer(surface) ? "backbuffer"
                      : level                 ? Name(level).c_str()
                                              : "foreign"));
  // Clearing a further target is a harmless no-op, as there is never one to clear; setting one is
  // refused.
  if (index != 0) return surface ? D3DERR_INVALIDCALL : D3D_OK;  // one target at a time
  if (IsBackBuffer(surface)) {
    // The back buffer is stored as null instead of a reference, so GetRenderTarget fetches it
    // through OwnBackBuffer.
    Rebind<IDirect3DSurface9>(mRenderTarget, nullptr);
  } else if (level) {
    Rebind<IDirect3DSurface9>(mRenderTarget, surface);
  } else {
    return D3DERR_INVALIDCALL;
  }
  // As in Direct3D, a new target resets the viewport and the scissor to the whole of it.
  D3DSURFACE_DESC desc{};
  // A null surface fails both branches above and has returned by now, so the pointer can be used
  // here.
  surface->GetDesc(&desc);
  mViewport = {0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
  mScissor = {0, 0, static_cast<std::int32_t>(desc.Width), static_cast<std::int32_t>(desc.Height)};
  return D3D_OK;
}

// The surface comes with a reference of its own, which the caller must release. Asking while the
// back buffer is the target creates it if it does not exist yet.
HRESULT GfxRecordingDevice::GetRenderTarget(std::uint32_t index, IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (index != 0) return D3DERR_NOTFOUND;
  *surface = mRenderTarget ? mRenderTarget : OwnBackBuffer();
  (*surface)->AddRef();
  return D3D_OK;
}

HRESULT GfxRecordingDevice::SetDepthStencilSurface(IDirect3DSurface9* surface) {
  if (mBackend.Logging())
    Log(GfxFormatLine("SetDepthStencilSurface(%s)", !surface ? "null" : surface == mAutoDepth ? "auto" : "foreign"));
  if (!surface) {
    // Only the flag changes; the surface stays with the device and can be set again later.
    mDepthAuto = false;
    return D3D_OK;
  }
  // A surface that is not null and equals mAutoDepth proves mAutoDepth is not null, so the order
  // of the two tests protects the IsDead call. It also means the surface must first have been
  // obtained through GetDepthStencilSurface.
  if (surface != mAutoDepth || mAutoDepth->IsDead()) return D3DERR_INVALIDCALL;
  mDepthAuto = true;
  return D3D_OK;
}

HRESULT GfxRecordingDevice::GetDepthStencilSurface(IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // Follows the flag, not the existence of the surface: after SetDepthStencilSurface(null) the
  // answer is D3DERR_NOTFOUND although mAutoDepth may still be held.
  if (!mDepthAuto) return D3DERR_NOTFOUND;
  if (!mAutoDepth) {
    mAutoDepth = new GfxRecordingSurface(*this, mBackWidth, mBackHeight, mParams.AutoDepthStencilFormat,
                                         D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, false);
  }
  *surface = mAutoDepth;
  mAutoDepth->AddRef();
  return D3D_OK;
}

// Finds the pixel store behind the render target, either the back buffer's or one level of a
// texture, and copies its bytes into a system-memory surface of this device.
HRESULT GfxRecordingDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) {
  Log("GetRenderTargetData()");
  auto* target = dynamic_cast<GfxRecordingSurface*>(destination);
  if (!target || !target->Usable() || target->Device() != this || target->Pool() != D3DPOOL_SYSTEMMEM) {
    return D3DERR_INVALIDCALL;
  }
  const GfxRecordingImageLevels* source = nullptr;
  std::uint32_t sourceLevel = 0;
  if (IsBackBuffer(renderTarget)) {
    source = &mBackBuffer->Levels();
  } else if (GfxRecordingTextureLevel* level = TargetLevel(renderTarget, this)) {
    source = &level->Texture().Levels();
    sourceLevel = level->Level();
  } else {
    return D3DERR_INVALIDCALL;
  }
  D3DSURFACE_DESC from{}, to{};
  renderTarget->GetDesc(&from);
  target->GetDesc(&to);
  // Size and format must match exactly, because the bytes are copied as a block, with no scaling
  // or conversion.
  if (from.Width != to.Width || from.Height != to.Height || from.Format != to.Format) return D3DERR_INVALIDCALL;
  target->Levels().ChangeBytes(0) = source->Bytes(sourceLevel);
  return D3D_OK;
}

HRESULT GfxRecordingDevice::ColorFill(IDirect3DSurface9* surface, const D3DRECT* rect, D3DCOLOR colour) {
  if (mBackend.Logging()) Log(GfxFormatLine("ColorFill(%u)", colour));
  GfxRecordingImageLevels* levels = nullptr;
  std::uint32_t level = 0;
  // Sorts out where the pixels live. A render-target texture level is tried first; a level of any
  // other texture is not a plain surface and ends in the refusal below.
  if (GfxRecordingTextureLevel* textureLevel = TargetLevel(surface, this)) {
    levels = &textureLevel->Texture().Levels();
    level = textureLevel->Level();
  } else if (auto* plain = dynamic_cast<GfxRecordingSurface*>(surface)) {
    // Only default-pool colour surfaces: the back buffer or an off-screen plain surface.
    if (!plain->Usable() || plain->Device() != this || plain->Pool() != D3DPOOL_DEFAULT ||
        (plain->Usage() & D3DUSAGE_DEPTHSTENCIL)) {
      return D3DERR_INVALIDCALL;
    }
    levels = &plain->Levels();
  } else {
    return D3DERR_INVALIDCALL;
  }
  D3DSURFACE_DESC desc{};
  surface->GetDesc(&desc);
  D3DRECT whole = {0, 0, static_cast<std::int32_t>(desc.Width), static_cast<std::int32_t>(desc.Height)};
  if (!rect) rect = &whole;
  // The rectangle must lie wholly inside the surface and hold at least one pixel; it is refused
  // instead of clipped. This keeps the writes below within the level's bytes.
  if (rect->x1 < 0 || rect->y1 < 0 || rect->x1 >= rect->x2 || rect->y1 >= rect->y2 || rect->x2 > whole.x2 ||
      rect->y2 > whole.y2) {
    return D3DERR_INVALIDCALL;
  }
  std::uint8_t pixel[4];
  const std::uint32_t size = GfxFormatBitsPerPixel(desc.Format) / 8;
  // Fails for depth, block-compressed and other formats without a packed colour, before any byte
  // is changed.
  if (!GfxPackColour(desc.Format, colour, pixel)) return D3DERR_INVALIDCALL;
  const std::uint32_t pitch = levels->Pitch(level);
  std::vector<std::uint8_t>& bytes = levels->ChangeBytes(level);
  for (std::int32_t y = rect->y1; y < rect->y2; ++y) {
    for (std::int32_t x = rect->x1; x < rect->x2; ++x) {
      // A pixel starts at y * pitch + x * size: with 16-bit pixels and a pitch of 16, pixel (3, 2)
      // starts at byte 38.
      std::memcpy(bytes.data() + std::size_t(y) * pitch + std::size_t(x) * size, pixel, size);
    }
  }
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// States

HRESULT GfxRecordingDevice::SetViewport(const D3DVIEWPORT9* viewport) {
  if (!viewport) {
    Log("SetViewport(null)");
    return D3DERR_INVALIDCALL;
  }
  if (mBackend.Logging())
    Log(GfxFormatLine("SetViewport(%u, %u, %u, %u, %g, %g)", viewport->X, viewport->Y, viewport->Width,
                      viewport->Height, static_cast<double>(viewport->MinZ), static_cast<double>(viewport->MaxZ)));
  // Stored as given, without comparing it with the render target's size; DrawnArea later only cuts
  // it to the scissor.
  mViewport = *viewport;
  return D3D_OK;
}

// Gives the viewport, cut to the scissor rectangle while the scissor test is on. The sums are done
// in 64 bits because X + Width can exceed 32.
D3DRECT GfxRecordingDevice::DrawnArea() const {
  const std::int64_t x = mViewport.X, y = mViewport.Y;
  std::int64_t area[4] = {x, y, x + mViewport.Width, y + mViewport.Height};
  if (RenderState(D3DRS_SCISSORTESTENABLE)) {
    area[0] = std::max<std::int64_t>(area[0], mScissor.x1);
    area[1] = std::max<std::int64_t>(area[1], mScissor.y1);
    // The outer max turns a miss into an empty area instead of a negative one: viewport 0..100
    // with scissor 200..300 gives left 200 and right 200.
    area[2] = std::max(area[0], std::min<std::int64_t>(area[2], mScissor.x2));
    area[3] = std::max(area[1], std::min<std::int64_t>(area[3], mScissor.y2));
  }
  // Only the upper end needs a limit, since the viewport origin is unsigned and SetScissorRect
  // refuses negative corners.
  const auto clamp = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(v, std::numeric_limits<std::int32_t>::max()));
  };
  return {clamp(area[0]), clamp(area[1]), clamp(area[2]), clamp(area[3])};
}

HRESULT GfxRecordingDevice::SetScissorRect(const D3DRECT* rect) {
  // An empty rectangle, with x1 equal to x2, is allowed and means nothing is drawn; only reversed
  // or negative ones are refused.
  if (!rect || rect->x1 < 0 || rect->y1 < 0 || rect->x2 < rect->x1 || rect->y2 < rect->y1) {
    Log("SetScissorRect(invalid)");
    return D3DERR_INVALIDCALL;
  }
  if (mBackend.Logging()) Log(GfxFormatLine("SetScissorRect(%d, %d, %d, %d)", rect->x1, rect->y1, rect->x2, rect->y2));
  mScissor = *rect;
  return D3D_OK;
}

// Accepts view, projection, the eight texture matrices and 256 world matrices. Numbers between
// these groups are refused, so they never become keys in mTransforms.
bool GfxRecordingDevice::ValidTransform(std::uint32_t kind) const {
  return kind == D3DTS_VIEW || kind == D3DTS_PROJECTION || (kind >= D3DTS_TEXTURE0 && kind <= D3DTS_TEXTURE7) ||
         (kind >= D3DTS_WORLD && kind < D3DTS_WORLD + 256);
}

HRESULT GfxRecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE kind, const D3DMATRIX* matrix) {
  if (mBackend.Logging()) Log(GfxFormatLine("SetTransform(%u)", kind));
  if (!matrix || !ValidTransform(kind)) return D3DERR_INVALIDCALL;
  mTransforms[kind] = *matrix;
  return D3D_OK;
}

D3DMATRIX GfxRecordingDevice::Transform(D3DTRANSFORMSTATETYPE kind) const {
  auto it = mTransforms.find(kind);
  // A matrix never set since creation or the last reset reads as identity, so the map need not be
  // filled in advance.
  return it != mTransforms.end() ? it->second : Identity();
}

HRESULT GfxRecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value) {
  if (mBackend.Logging()) Log(GfxFormatLine("SetRenderState(%u, %u)", state, value));
  // Also protects the array access below, as an unknown number could lie beyond the end of
  // mRenderStates.
  if (!KnownRenderState(state)) return D3DERR_INVALIDCALL;
  mRenderStates[state] = value;
  return D3D_OK;
}

std::uint32_t GfxRecordingDevice::RenderState(D3DRENDERSTATETYPE state) const {
  // A number inside the array that belongs to no state gives kUnset as well, because
  // SetDefaultState filled its slot with it.
  return state < GFX_RENDERSTATE_COUNT ? mRenderStates[state] : kUnset;
}

HRESULT GfxRecordingDevice::SetSamplerState(std::uint32_t sampler, D3DSAMPLERSTATETYPE type, std::uint32_t value) {
  if (mBackend.Logging()) Log(GfxFormatLine("SetSamplerState(%u, %u, %u)", sampler, type, value));
  // The sampler number and the state are both checked before they index the array; a refused call
  // changes nothing.
  if (sampler >= GFX_MAX_SAMPLERS || !Listed(kSamplerStates, type)) return D3DERR_INVALIDCALL;
  mSamplerStates[sampler][type] = value;
  return D3D_OK;
}

std::uint32_t GfxRecordingDevice::SamplerState(std::uint32_t sampler, D3DSAMPLERSTATETYPE type) const {
  if (sampler >= GFX_MAX_SAMPLERS || type >= GFX_SAMPLERSTATE_COUNT) return kUnset;
  return mSamplerStates[sampler][type];
}

HRESULT GfxRecordingDevice::SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type,
                                                 std::uint32_t value) {
  if (mBackend.Logging()) Log(GfxFormatLine("SetTextureStageState(%u, %u, %u)", stage, type, value));
  if (stage >= GFX_MAX_TEXTURE_STAGES || !Listed(kStageStates, type)) return D3DERR_INVALIDCALL;
  mStageStates[stage][type] = value;
  return D3D_OK;
}

std::uint32_t GfxRecordingDevice::TextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type) const {
  if (stage >= GFX_MAX_TEXTURE_STAGES || type >= GFX_STAGESTATE_COUNT) return kUnset;
  return mStageStates[stage][type];
}

HRESULT GfxRecordingDevice::SetTexture(std::uint32_t stage, IDirect3DBaseTexture9* texture) {
  GfxRecordingResource* resource = AsResource(texture);
  if (mBackend.Logging()) Log(GfxFormatLine("SetTexture(%u, %s)", stage, Name(texture, resource).c_str()));
  if (stage >= GFX_MAX_SAMPLERS) return D3DERR_INVALIDCALL;
  // Null is fine and unbinds the stage. Otherwise the texture must come from this device and still
  // be usable; a refusal leaves the previous texture bound.
  if (texture && (!resource || !resource->Usable() || resource->Device() != this)) return D3DERR_INVALIDCALL;
  Rebind(mTextures[stage], texture);
  return D3D_OK;
}

IDirect3DBaseTexture9* GfxRecordingDevice::Texture(std::uint32_t stage) const {
  // Returns the bound pointer without adding a reference, unlike GetRenderTarget, so the caller
  // must not release it.
  return stage < GFX_MAX_SAMPLERS ? mTextures[stage] : nullptr;
}

HRESULT GfxRecordingDevice::SetMaterial(const D3DMATERIAL9* material) {
  Log("SetMaterial()");
  if (!material) return D3DERR_INVALIDCALL;
  mMaterial = *material;
  return D3D_OK;
}

HRESULT GfxRecordingDevice::SetLight(std::uint32_t index, const D3DLIGHT9* light) {
  if (mBackend.Logging()) Log(GfxFormatLine("SetLight(%u)", index));
  if (!light || index >= kLightSlots) return D3DERR_INVALIDCALL;
  // Point, spot and directional are consecutive numbers, so a range test covers the three valid
  // kinds.
  if (light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
  mLights[index] = *light;
  return D3D_OK;
}

HRESULT GfxRecordingDevice::LightEnable(std::uint32_t index, std::int32_t enable) {
  if (mBackend.Logging()) Log(GfxFormatLine("LightEnable(%u, %d)", index, enable ? 1 : 0));
  if (index >= kLightSlots) return D3DERR_INVALIDCALL;
  // Disabling a light never set also stores this default, so Light(index) afterwards returns a
  // white directional light instead of an all-zero one.
  if (!mLights.count(index)) {
    // Enabling a light never set gives Direct3D's default: white, straight along +z.
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    mLights[index] = light;
  }
  mLightEnabled[index] = enable != 0;
  return D3D_OK;
}

D3DLIGHT9 GfxRecordingDevice::Light(std::uint32_t index) const {
  auto it = mLights.find(index);
  // A light neither set nor enabled reads as all zeros, which is none of the valid light types.
  return it != mLights.end() ? it->second : D3DLIGHT9{};
}

bool GfxRecordingDevice::LightEnabled(std::uint32_t index) const {
  auto it = mLightEnabled.find(index);
  return it != mLightEnabled.end() && it->second;
}

HRESULT GfxRecordingDevice::SetStreamSource(std::uint32_t stream, IDirect3DVertexBuffer9* buffer, std::uint32_t offset,
                                            std::uint32_t stride) {
  auto* recording = dynamic_cast<GfxRecordingVertexBuffer*>(buffer);
  if (mBackend.Logging())
    Log(GfxFormatLine("SetStreamSource(%u, %s, %u, %u)", stream, Name(buffer, recording).c_str(), offset, stride));
  if (stream != 0) return D3DERR_INVALIDCALL;  // the game draws from one stream
  // Checked before Rebind, so a buffer from elsewhere or a destroyed one leaves the old stream,
  // offset and stride in place.
  if (buffer && (!recording || !recording->Usable() || recording->Device() != this)) return D3DERR_INVALIDCALL;
  Rebind(mStream, buffer);
  // Unbinding ignores the given offset and stride and stores 0 for both.
  mStreamOffset = buffer ? offset : 0;
  mStreamStride = buffer ? stride : 0;
  return D3D_OK;
}

IDirect3DVertexBuffer9* GfxRecordingDevice::StreamSource(std::uint32_t* offset, std::uint32_t* stride) const {
  if (offset) *offset = mStreamOffset;
  if (stride) *stride = mStreamStride;
  // The pointer is lent, without a reference. Either output may be null when the caller does not
  // need it.
  return mStream;
}

HRESULT GfxRecordingDevice::SetIndices(IDirect3DIndexBuffer9* buffer) {
  auto* recording = dynamic_cast<GfxRecordingIndexBuffer*>(buffer);
  if (mBackend.Logging()) Log(GfxFormatLine("SetIndices(%s)", Name(buffer, recording).c_str()));
  // Null unbinds the indices; after that DrawIndexedPrimitive is refused until a buffer is set
  // again.
  if (buffer && (!recording || !recording->Usable() || recording->Device() != this)) return D3DERR_INVALIDCALL;
  Rebind(mIndices, buffer);
  return D3D_OK;
}

IDirect3DIndexBuffer9* GfxRecordingDevice::Indices() const { return mIndices; }

HRESULT GfxRecordingDevice::SetFVF(std::uint32_t fvf) {
  if (mBackend.Logging()) Log(GfxFormatLine("SetFVF(%u)", fvf));
  // Any value is stored, but 0 counts as no vertex format, and all three draw calls refuse to work
  // with it.
  mFVF = fvf;
  return D3D_OK;
}

HRESULT GfxRecordingDevice::SetVertexShader(IDirect3DVertexShader9* shader) {
  Log(shader ? "SetVertexShader(foreign)" : "SetVertexShader(null)");
  // Null is the only value accepted, and no state changes either way.
  return shader ? D3DERR_INVALIDCALL : D3D_OK;
}

HRESULT GfxRecordingDevice::SetPixelShader(IDirect3DPixelShader9* shader) {
  Log(shader ? "SetPixelShader(foreign)" : "SetPixelShader(null)");
  return shader ? D3DERR_INVALIDCALL : D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Draws: checked against what is bound, then counted

GfxRecordingVertexBuffer* GfxRecordingDevice::UsableStream() {
  auto* stream = dynamic_cast<GfxRecordingVertexBuffer*>(mStream);
  // Usability is asked again at each draw instead of being trusted from the time of binding.
  return stream && stream->Usable() ? stream : nullptr;
}

GfxRecordingIndexBuffer* GfxRecordingDevice::UsableIndices() {
  auto* indices = dynamic_cast<GfxRecordingIndexBuffer*>(mIndices);
  return indices && indices->Usable() ? indices : nullptr;
}

HRESULT GfxRecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, std::uint32_t startVertex,
                                          std::uint32_t primitiveCount) {
  if (mBackend.Logging()) Log(GfxFormatLine("DrawPrimitive(%u, %u, %u)", type, startVertex, primitiveCount));
  std::uint64_t vertices = VerticesFor(type, primitiveCount);
  if (vertices == 0 || mFVF == 0) return D3DERR_INVALIDCALL;
  GfxRecordingVertexBuffer* stream = UsableStream();
  if (!stream || mStreamStride == 0 || stream->IsLocked()) return D3DERR_INVALIDCALL;
  // The bytes up to the end of the last vertex must fit the buffer: from vertex 4, two listed
  // triangles at stride 32 and offset 0 need (4 + 6) * 32 = 320 bytes.
  if (mStreamOffset + (startVertex + vertices) * mStreamStride > stream->Length()) return D3DERR_INVALIDCALL;
  // A lost device accepts the draw and reports success, but its primitives are not counted.
  if (!mLost) mPrimitivesDrawn += primitiveCount;
  return D3D_OK;
}

HRESULT GfxRecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, std::int32_t baseVertex,
                                                 std::uint32_t minIndex, std::uint32_t vertexCount,
                                                 std::uint32_t startIndex, std::uint32_t primitiveCount) {
  if (mBackend.Logging())
    Log(GfxFormatLine("DrawIndexedPrimitive(%u, %d, %u, %u, %u, %u)", type, baseVertex, minIndex, vertexCount,
                      startIndex, primitiveCount));
  // For an indexed draw the same rule gives the number of indices to read, not of vertices.
  std::uint64_t indexCount = VerticesFor(type, primitiveCount);
  if (indexCount == 0 || mFVF == 0 || vertexCount == 0) return D3DERR_INVALIDCALL;
  GfxRecordingVertexBuffer* stream = UsableStream();
  GfxRecordingIndexBuffer* indices = UsableIndices();
  if (!stream || !indices || mStreamStride == 0 || stream->IsLocked() || indices->IsLocked()) {
    return D3DERR_INVALIDCALL;
  }
  std::uint64_t indexSize = indices->Format() == D3DFMT_INDEX32 ? 4 : 2;
  // The index range is checked here, before the loop below reads from the buffer: 6 indices of 16
  // bits from index 12 need (12 + 6) * 2 = 36 bytes.
  if ((startIndex + indexCount) * indexSize > indices->Length()) return D3DERR_INVALIDCALL;
  // Signed, as the base may be negative so long as the sum is not: base -10 with minIndex 10
  // starts at vertex 0 and is valid, while minIndex 9 would give -1.
  std::int64_t firstVertex = std::int64_t{baseVertex} + minIndex;
  std::int64_t endVertex = firstVertex + vertexCount;
  if (firstVertex < 0 || mStreamOffset + static_cast<std::uint64_t>(endVertex) * mStreamStride > stream->Length()) {
    return D3DERR_INVALIDCALL;
  }
  // Every index must fall in the range the caller declared, as the debug runtime checks.
  for (std::uint64_t i = 0; i < indexCount; ++i) {
    // The index is compared as stored, without baseVertex, because minIndex counts before the base
    // is added. With minIndex 4 and vertexCount 8, indices 4 to 11 pass.
    std::uint32_t index = indices->Index(static_cast<std::uint32_t>(startIndex + i));
    if (index < minIndex || index >= std::uint64_t{minIndex} + vertexCount) return D3DERR_INVALIDCALL;
  }
  if (!mLost) mPrimitivesDrawn += primitiveCount;
  return D3D_OK;
}

HRESULT GfxRecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, const void* vertices,
                                            std::uint32_t stride) {
  if (mBackend.Logging()) Log(GfxFormatLine("DrawPrimitiveUP(%u, %u, %u)", type, primitiveCount, stride));
  if (VerticesFor(type, primitiveCount) == 0 || !vertices || stride == 0 || mFVF == 0) return D3DERR_INVALIDCALL;
  // Done only once the arguments are accepted: a refused call keeps the stream, a successful one
  // means SetStreamSource is needed again before the next buffered draw.
  Rebind<IDirect3DVertexBuffer9>(mStream, nullptr);
  mStreamOffset = 0;
  mStreamStride = 0;
  if (!mLost) mPrimitivesDrawn += primitiveCount;
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Creation

template <class Made, class Interface, class... Args>
HRESULT GfxRecordingDevice::Make(std::string line, bool valid, Interface** out, Args&&... args) {
  // The common end of the Create calls, which work out `valid` and the log line beforehand. The
  // output is set to null first, so a failed call never leaves an old pointer in it.
  if (out) *out = nullptr;
  if (!valid || !out) {
    Log(std::move(line));
    return D3DERR_INVALIDCALL;
  }
  auto* created = new Made(std::forward<Args>(args)...);
  // Logged after construction because the number belongs to the new object. It starts with one
  // reference, which passes to the caller.
  Log(line + " -> " + Name(created));
  *out = created;
  return D3D_OK;
}

HRESULT GfxRecordingDevice::CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf,
                                               D3DPOOL pool, IDirect3DVertexBuffer9** buffer) {
  // A dynamic buffer cannot be in the managed pool, a rule of Direct3D that the index buffers and
  // textures below share.
  bool valid = length > 0 && pool <= D3DPOOL_SCRATCH && !((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED);
  return Make<GfxRecordingVertexBuffer>(GfxFormatLine("CreateVertexBuffer(%u, %u, %u, %u)", length, usage, fvf, pool),
                                        valid, buffer, *this, length, usage, fvf, pool);
}

HRESULT GfxRecordingDevice::CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, D3DFORMAT format,
                                              D3DPOOL pool, IDirect3DIndexBuffer9** buffer) {
  bool valid = length > 0 && (format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32) && pool <= D3DPOOL_SCRATCH &&
               !((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED);
  return Make<GfxRecordingIndexBuffer>(GfxFormatLine("CreateIndexBuffer(%u, %u, %u, %u)", length, usage, format, pool),
                                       valid, buffer, *this, length, usage, format, pool);
}

namespace {

bool Offered(const std::vector<D3DFORMAT>& list, D3DFORMAT format) {
  return std::find(list.begin(), list.end(), format) != list.end();
}

// Direct3D's rules for the usage and pool of a texture.
bool ValidTextureUsage(const GfxRecordingConfig& config, std::uint32_t usage, D3DFORMAT format, D3DPOOL pool) {
  if (pool > D3DPOOL_SCRATCH) return false;
  // A render target is judged by the render-target list alone and must be in the default pool, so
  // a reset destroys it.
  if ((usage & D3DUSAGE_RENDERTARGET) && (pool != D3DPOOL_DEFAULT || !Offered(config.renderTargetFormats, format))) {
    return false;
  }
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return false;
  if (!(usage & D3DUSAGE_RENDERTARGET) && !Offered(config.textureFormats, format)) return false;
  return true;
}

}  // namespace

HRESULT GfxRecordingDevice::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                          std::uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                          IDirect3DTexture9** texture) {
  const D3DCAPS9& caps = Config().caps;
  // The limits come from the configured capabilities at the time of the call, so a test can lower
  // them between two creations.
  bool valid = width > 0 && height > 0 && width <= caps.MaxTextureWidth && height <= caps.MaxTextureHeight &&
               ValidTextureUsage(Config(), usage, format, pool) &&
               !((caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) && width != height);
  return Make<GfxRecordingTexture>(
      GfxFormatLine("CreateTexture(%u, %u, %u, %u, %u, %u)", width, height, levels, usage, format, pool), valid,
      texture, *this, width, height, levels, usage, format, pool);
}

HRESULT GfxRecordingDevice::CreateCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage,
                                              D3DFORMAT format, D3DPOOL pool, IDirect3DCubeTexture9** texture) {
  // A cube face is square, so one comparison with the maximum width covers both directions.
  bool valid = edge > 0 && edge <= Config().caps.MaxTextureWidth && ValidTextureUsage(Config(), usage, format, pool);
  return Make<GfxRecordingCubeTexture>(
      GfxFormatLine("CreateCubeTexture(%u, %u, %u, %u, %u)", edge, levels, usage, format, pool), valid, texture, *this,
      edge, levels, usage, format, pool);
}

HRESULT GfxRecordingDevice::CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                                                        D3DPOOL pool, IDirect3DSurface9** surface) {
  // A pitch of 0 for one pixel marks a format whose size is unknown, which could not be given any
  // memory. Managed surfaces and depth formats are refused as well.
  bool valid = width > 0 && height > 0 && pool != D3DPOOL_MANAGED && pool <= D3DPOOL_SCRATCH &&
               GfxFormatPitch(format, 1) > 0 && !GfxIsDepthFormat(format);
  return Make<GfxRecordingSurface>(
      GfxFormatLine("CreateOffscreenPlainSurface(%u, %u, %u, %u)", width, height, format, pool), valid, surface, *this,
      width, height, format, pool);
}

HRESULT GfxRecordingDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                    IDirect3DVertexDeclaration9** declaration) {
  std::vector<D3DVERTEXELEMENT9> list;
  bool ended = false;
  // Reads up to and including the end marker, whose stream number is 0xFF. The bound of
  // MAXD3DDECLLENGTH + 1 stops the reading when no marker comes, and null elements skip the loop.
  for (std::uint32_t i = 0; elements && i < MAXD3DDECLLENGTH + 1; ++i) {
    list.push_back(elements[i]);
    if (elements[i].Stream == 0xFF) {
      ended = true;
      break;
    }
    // Only the end marker may have the unused type; meeting it on another stream stops the search
    // with `ended` false, and creation is refused.
    if (elements[i].Type >= D3DDECLTYPE_UNUSED) break;
  }
  // The marker is left out of the logged count: three elements and the marker log as 3. A list
  // without a marker logs as 0.
  std::string line = GfxFormatLine("CreateVertexDeclaration(%u)", ended ? static_cast<unsigned>(list.size() - 1) : 0u);
  return Make<GfxRecordingVertexDeclaration>(std::move(line), ended, declaration, mBackend, std::move(list));
}
