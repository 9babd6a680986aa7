// CMDevice: creation with its logged steps and fallbacks, presenting with the rebuild after
// a lost device, the registries and the shared buffers.
#include "engine/device/Device.h"

#include "engine/device/IndexBuffer.h"
#include "engine/textures/Texture.h"
#include "engine/device/VertexBuffer.h"
#include "engine/device/ZorvikFX.h"
#include "kernel/diagnostics/KernelReport.h"
#include "platform/gfx/GfxBackend.h"
#include "platform/os/OsTime.h"

#include <iterator>

// Set by MarkCreated, not by the constructor, and cleared when the device is destroyed.
bool gDeviceCreated = false;

namespace {

// The one device that may exist at a time. The constructor sets it even if creation then fails, so
// a non-null pointer does not prove that there is a Direct3D device behind it.
CMDevice* mSingleDevice = nullptr;

void DefaultSleep(std::uint32_t milliseconds) { OsSleepMs(milliseconds); }
CMSleepFunction gSleep = &DefaultSleep;

// Depth formats in order of preference, without and with the stencil request; the first
// four of the stencil list carry a stencil.
constexpr D3DFORMAT kDepthFormats[] = {D3DFMT_D32,     D3DFMT_D24X8,   D3DFMT_D16,          D3DFMT_D15S1,
                                       D3DFMT_D24S8,   D3DFMT_D24X4S4, D3DFMT_D24FS8,       D3DFMT_D16_LOCKABLE,
                                       D3DFMT_D32F_LOCKABLE};
constexpr D3DFORMAT kStencilDepthFormats[] = {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D15S1,        D3DFMT_D24FS8,
                                              D3DFMT_D16,   D3DFMT_D32,     D3DFMT_D24X8,        D3DFMT_D16_LOCKABLE,
                                              D3DFMT_D32F_LOCKABLE};
// Must match the leading stencil formats of kStencilDepthFormats: ChooseDepthFormat takes an index
// from here on as a format without stencil.
constexpr int kStencilFormatCount = 4;

// The full-screen back-buffer format to try for a colour depth; UNKNOWN past the list.
D3DFORMAT BackBufferCandidate(std::uint32_t depth, int candidate) {
  static constexpr D3DFORMAT k16[] = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
  static constexpr D3DFORMAT k32[] = {D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
  // A depth other than 16 or 32 has no candidates at all, so full-screen creation fails for it.
  if (depth == 16 && candidate < 2) return k16[candidate];
  if (depth == 32 && candidate < 3) return k32[candidate];
  return D3DFMT_UNKNOWN;
}
// The length of the longest list; at 16 bits the third candidate is UNKNOWN and is skipped.
constexpr int kBackBufferCandidates = 3;

// Takes a buffer out of its registry and destroys it; one that was not registered is
// reported and destroyed all the same.
template <class Buffer>
void DeleteRegistered(CKArray<Buffer*>& registry, Buffer* buffer, const char* notFound) {
  if (!buffer) return;
  std::uint32_t count = registry.mArrayCount;
  registry.removeValue(buffer);
  // An unchanged count after the removal shows that the buffer was not in the registry.
  if (registry.mArrayCount == count) KernelWarning("%s", notFound);
  delete buffer;
}

// Destroys every buffer still registered, last first.
template <class Buffer>
void DeleteAllRegistered(CKArray<Buffer*>& registry) {
  while (registry.mArrayCount) {
    Buffer* buffer = registry[registry.mArrayCount - 1];
    // Taken out before it is destroyed, so the registry does not hold a dead pointer while the
    // destructor runs.
    registry.remove(registry.mArrayCount - 1);
    delete buffer;
  }
}

// A texture format to ask the adapter about, with its bytes per pixel and the channel masks that
// its CMTextureFormat record is made from.
struct TextureFormatOffer {
  D3DFORMAT format;
  std::uint32_t bytes, red, green, blue, alpha;
};
constexpr TextureFormatOffer kTextureFormatOffers[] = {
    {D3DFMT_R8G8B8, 3, 0xff0000, 0xff00, 0xff, 0},
    {D3DFMT_A8R8G8B8, 4, 0xff0000, 0xff00, 0xff, 0xff000000},
    {D3DFMT_X8R8G8B8, 4, 0xff0000, 0xff00, 0xff, 0},
    {D3DFMT_R5G6B5, 2, 0xf800, 0x7e0, 0x1f, 0},
    {D3DFMT_X1R5G5B5, 2, 0x7c00, 0x3e0, 0x1f, 0},
    {D3DFMT_A1R5G5B5, 2, 0x7c00, 0x3e0, 0x1f, 0x8000},
    {D3DFMT_A4R4G4B4, 2, 0xf00, 0xf0, 0xf, 0xf000},
    {D3DFMT_X4R4G4B4, 2, 0xf00, 0xf0, 0xf, 0},
    {D3DFMT_A8, 1, 0, 0, 0, 0xff},
};

}  // namespace

// Null before the first device is constructed and after it is destroyed.
CMDevice* CMDevice::GetSystemDevice() { return mSingleDevice; }

// Replaces the wait used around a device rebuild; null brings back the default one.
void CMDevice::SetSleepFunction(CMSleepFunction sleep) { gSleep = sleep ? sleep : &DefaultSleep; }

CMDevice::CMDevice(const CMDeviceParams& params) {
  // The registries and parameters serve a single device, so a second one while the first lives is
  // a fatal error.
  if (mSingleDevice != nullptr) KernelFatalError("mSingleDevice == NULL", __FILE__, __LINE__);
  mSingleDevice = this;
  gDeviceParams = params;
  ZorvikInitStart();
}

CMDevice::~CMDevice() {
  // It was made with the Direct3D device, so it goes while that device still exists.
  delete mVertexDecs;
  mVertexDecs = nullptr;
  DeleteVertexBuffer(mQuadBuffer);
  DeleteVertexBuffer(mLargeSquadBuffer);
  DeleteVertexBuffer(mSmallSquadBuffer);
  DeleteIndexBuffer(mQuadIndices);
  mQuadBuffer = mLargeSquadBuffer = mSmallSquadBuffer = nullptr;
  mQuadIndices = nullptr;
  // Direct3D keeps a reference to whatever is bound. Unbinding lets the buffers destroyed next
  // really be freed before the device itself is released.
  if (mD3DDevice) {
    mD3DDevice->SetStreamSource(0, nullptr, 0, 0);
    mD3DDevice->SetIndices(nullptr);
    mD3DDevice->SetVertexShader(nullptr);
    mD3DDevice->SetPixelShader(nullptr);
    mD3DDevice->SetTexture(0, nullptr);
  }
  // Buffers their owners did not delete are destroyed here, while the Direct3D device is still
  // there.
  DeleteAllRegistered(mVertexBuffers);
  DeleteAllRegistered(mIndexBuffers);
  mTextureFormats.clear();
  // The device goes before the interface that created it.
  if (mD3DDevice) mD3DDevice->Release();
  mD3DDevice = nullptr;
  if (mD3D) mD3D->Release();
  mD3D = nullptr;
  // Release returns once the device and its context are gone: nothing is left to wait for.
  gDeviceParams.Reset();
  gDeviceCreated = false;
  mSingleDevice = nullptr;
  // The resource list, destroyed after this, logs whatever is still registered.
}

// ---------------------------------------------------------------------------------------------
// Creation

void CMDevice::ZorvikInitStart() {
  // Only the threading flag is chosen here; CreateWithFallback adds the kind of vertex processing.
  std::uint32_t behaviour = gDeviceParams.mMultithreaded ? D3DCREATE_MULTITHREADED : 0;
  KernelDebugPrint("ZorvikInitStart");
  mD3D = Direct3DCreate9(D3D_SDK_VERSION);
  if (gDeviceParams.mWindowed) KernelDebugPrint("ZorvikInitStart Is Windowed");
  if (!mD3D) {
    // Without an interface there is nothing to read the capabilities from: a failure.
    KernelDebugPrint("Failed to set display mode\n");
    FailCreation();
    return;
  }
  KernelDebugPrint("MIS: Found DD");
  KernelDebugPrint("MIS: IsHW");
  KernelDebugPrint("MIS: SetCoop");
  // Both ways call FailCreation themselves, so a failure needs only a return here.
  bool created = gDeviceParams.mWindowed ? CreateWindowed(behaviour) : CreateFullScreen(behaviour);
  if (!created) return;
  KernelDebugPrint("MIS: Done Init 3D Device");
  // Relies on mAdapterFormat, which the creation above has just set.
  EnumTextureFormats();
  KernelDebugPrint("MIS: Tex Enum");
  SetDefaultStates();
  KernelDebugPrint("MIS: SDRS");
  CreateSharedBuffers();
  KernelDebugPrint("MIS: Init Decal Render");
  ReadCaps();
  mVertexDecs = new CZorvikFX(mD3DDevice);
}

// Only the parameters are reset. The object stays alive without a Direct3D device: Present then
// returns at once and CreateRawVertexBuffer reports an invalid call. The destructor still releases
// the interface if there is one.
void CMDevice::FailCreation() { gDeviceParams.Reset(); }

// Must be called after ChooseDepthFormat, which may withdraw the stencil request that is read
// here.
std::uint32_t CMDevice::PresentFlags() const {
  std::uint32_t flags = 0;
  if (gDeviceParams.mLockableBackBuffer) flags |= D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  if (gDeviceParams.mStencil) flags |= D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
  return flags;
}

D3DFORMAT CMDevice::ChooseDepthFormat(D3DFORMAT adapterFormat) {
  bool stencil = gDeviceParams.mStencil != 0;
  // Both lists have the same number of entries, so one loop bound serves either.
  const D3DFORMAT* list = stencil ? kStencilDepthFormats : kDepthFormats;
  for (int i = 0; i < static_cast<int>(std::size(kDepthFormats)); ++i) {
    D3DFORMAT format = list[i];
    // A format must exist as a depth surface for this adapter format and also work together with a
    // render target of that format. The first one to pass both tests wins.
    if (GfxSucceeded(mD3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, adapterFormat, D3DUSAGE_DEPTHSTENCIL,
                                             D3DRTYPE_SURFACE, format)) &&
        GfxSucceeded(
            mD3D->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, adapterFormat, adapterFormat, format))) {
      // The stencil request is dropped when only a plain format fits: D16, at index 4, clears it.
      // Later calls then search the list without stencil, and PresentFlags leaves out the discard
      // flag.
      if (stencil && i >= kStencilFormatCount) gDeviceParams.mStencil = 0;
      return format;
    }
  }
  return D3DFMT_UNKNOWN;
}

// Tries hardware vertex processing first and software second, or software alone when the
// parameters force it. The result is that of the last attempt.
HRESULT CMDevice::CreateWithFallback(std::uint32_t behaviour, D3DPRESENT_PARAMETERS* params) {
  bool forceSoftware = gDeviceParams.mSoftwareVertexProcessing != 0;
  HRESULT hr = D3DERR_NOTAVAILABLE;
  if (!forceSoftware) {
    hr = mD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, gDeviceParams.mWindow,
                            behaviour | D3DCREATE_HARDWARE_VERTEXPROCESSING, params, &mD3DDevice);
  }
  if (forceSoftware || GfxFailed(hr)) {
    KernelDebugPrint("Failed HW VP - trying SW");
    hr = mD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, gDeviceParams.mWindow,
                            behaviour | D3DCREATE_SOFTWARE_VERTEXPROCESSING, params, &mD3DDevice);
  }
  // Callers test this pointer to learn whether there is a device, so it must be null after a
  // failure.
  if (GfxFailed(hr)) mD3DDevice = nullptr;
  return hr;
}

bool CMDevice::CreateWindowed(std::uint32_t behaviour) {
  D3DDISPLAYMODE mode{};
  mD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
  mAdapterFormat = mode.Format;
  D3DPRESENT_PARAMETERS params{};
  // The back-buffer size stays 0, which makes Direct3D take it from the window's client area.
  params.Windowed = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.BackBufferFormat = D3DFMT_UNKNOWN;  // the display's
  params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  params.hDeviceWindow = gDeviceParams.mWindow;
  params.EnableAutoDepthStencil = 1;
  // Chosen before the flags are read, since the choice can clear the stencil request.
  params.AutoDepthStencilFormat = ChooseDepthFormat(mAdapterFormat);
  params.Flags = PresentFlags();
  HRESULT hr = CreateWithFallback(behaviour, &params);
  if (GfxFailed(hr)) {
    KernelDebugPrint("Failed to set display mode\n");
    D3DErrorText(hr);
    FailCreation();
    return false;
  }
  // Kept for Rebuild, which passes the same parameters to Reset after a lost device.
  mPresentParams = params;
  return true;
}

bool CMDevice::CreateFullScreen(std::uint32_t behaviour) {
  KernelDebugPrint("MIS: Setting Disp Mode");
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = gDeviceParams.mWidth;
  params.BackBufferHeight = gDeviceParams.mHeight;
  params.BackBufferCount = 2;
  params.SwapEffect = D3DSWAPEFFECT_FLIP;
  params.hDeviceWindow = gDeviceParams.mWindow;
  params.EnableAutoDepthStencil = 1;
  // Each candidate format is tried once; when none gives a device, creation has failed.
  for (int candidate = 0; candidate < kBackBufferCandidates; ++candidate) {
    D3DFORMAT backBuffer = BackBufferCandidate(gDeviceParams.mDepth, candidate);
    if (backBuffer == D3DFMT_UNKNOWN) continue;
    D3DFORMAT depth = ChooseDepthFormat(backBuffer);
    // A back-buffer format with no matching depth format is passed over without a creation
    // attempt.
    if (depth == D3DFMT_UNKNOWN) continue;
    // Follows the candidate being tried, so after a success it names the format that the texture
    // formats are checked against.
    mAdapterFormat = backBuffer;
    params.BackBufferFormat = backBuffer;
    params.AutoDepthStencilFormat = depth;
    params.Flags = PresentFlags();
    HRESULT hr = CreateWithFallback(behaviour, &params);
    if (GfxSucceeded(hr)) {
      mPresentParams = params;
      return true;
    }
    D3DErrorText(hr);
  }
  // No candidate succeeded, so the format of the last attempt must not remain.
  mAdapterFormat = D3DFMT_UNKNOWN;
  KernelDebugPrint("Failed to set display mode\n");
  FailCreation();
  return false;
}

void CMDevice::EnumTextureFormats() {
  mTextureFormats.clear();
  for (const TextureFormatOffer& offer : kTextureFormatOffers) {
    // Usage 0 asks for plain textures, neither render targets nor dynamic ones. Since accepted
    // formats go to the head, the list ends up in reverse order: if all are accepted, A8 comes
    // first and R8G8B8 last.
    if (GfxSucceeded(mD3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mAdapterFormat, 0, D3DRTYPE_TEXTURE,
                                             offer.format))) {
      // Each new record goes to the head of the list.
      mTextureFormats.insert(mTextureFormats.begin(),
                             CMTextureFormat::FromMasks(offer.format, offer.bytes, offer.red, offer.green, offer.blue,
                                                        offer.alpha));
    }
  }
}

void CMDevice::ReadCaps() {
  D3DCAPS9 caps{};
  // On failure the members keep the values they had.
  if (GfxFailed(mD3DDevice->GetDeviceCaps(&caps))) return;
  mMaxTextureWidth = caps.MaxTextureWidth;
  mMaxTextureHeight = caps.MaxTextureHeight;
  mPixelShaderVersion = caps.PixelShaderVersion;
  mVertexShaderVersion = caps.VertexShaderVersion;
  mSquareTexturesOnly = (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0;
  // Either kind of bump mapping, with or without luminance, is enough.
  mBumpMapping = (caps.TextureOpCaps & (D3DTEXOPCAPS_BUMPENVMAP | D3DTEXOPCAPS_BUMPENVMAPLUMINANCE)) != 0;
}

void CMDevice::CreateSharedBuffers() {
  // Made through the registry like any other buffer, so the destructor's delete calls find them
  // there.
  mQuadBuffer = CreateVertexBuffer(QUAD_VERTEX_BYTES, CMVertexBuffer::FLAG_DYNAMIC);
  mQuadIndices = CreateIndexBuffer(QUAD_INDEX_COUNT, CMIndexBuffer::FLAG_16BIT);
  if (GfxSucceeded(mQuadIndices->Lock())) {
    // Quad q is the triangles (4q, 4q+2, 4q+1) and (4q, 4q+3, 4q+2).
    for (std::uint32_t q = 0; q < QUAD_INDEX_COUNT / 6; ++q) {
      // Six indices and four vertices to a quad: quad 1 fills indices 6 to 11 with 4, 6, 5, 4, 7,
      // 6. Both triangles share the diagonal from the first to the third vertex.
      std::uint32_t i = q * 6;
      std::uint32_t v = q * 4;
      mQuadIndices->SetIndex(i + 0, v);
      mQuadIndices->SetIndex(i + 1, v + 2);
      mQuadIndices->SetIndex(i + 2, v + 1);
      mQuadIndices->SetIndex(i + 3, v);
      mQuadIndices->SetIndex(i + 4, v + 3);
      mQuadIndices->SetIndex(i + 5, v + 2);
    }
    mQuadIndices->Unlock();
  }
  mLargeSquadBuffer = CreateVertexBuffer(LARGE_SQUAD_BUFFER_BYTES, CMVertexBuffer::FLAG_DYNAMIC);
  mSmallSquadBuffer = CreateVertexBuffer(SMALL_SQUAD_BUFFER_BYTES, CMVertexBuffer::FLAG_DYNAMIC);
}

// Each output may be null if the caller does not need it. The buffers still belong to the device
// and must not be deleted by the caller.
void CMDevice::GetQuadBatch(CMVertexBuffer** vertices, CMIndexBuffer** indices, std::uint32_t* vertexCapacity) const {
  if (vertices) *vertices = mQuadBuffer;
  if (indices) *indices = mQuadIndices;
  if (vertexCapacity) *vertexCapacity = QUAD_VERTEX_CAPACITY;
}

// ---------------------------------------------------------------------------------------------
// Frames

void CMDevice::MarkCreated() {
  // From here on CreateEffect refuses new effects, so effects must be loaded before this call.
  mCreated = 1;
  gDeviceCreated = true;
}

// Must be paired with Unlock by the caller; Present and Rebuild do not take this lock themselves.
void CMDevice::Lock() { mFrameLock.lock(); }

void CMDevice::Unlock() { mFrameLock.unlock(); }

CMSceneCallback& CMDevice::SceneStartCallback(std::uint32_t index) {
  KASSERT(index < SCENE_CALLBACKS);
  // Returned by reference, so the caller can install or replace the callback in place.
  return mSceneStart[index];
}

CMSceneCallback& CMDevice::SceneEndCallback(std::uint32_t index) {
  KASSERT(index < SCENE_CALLBACKS);
  return mSceneEnd[index];
}

// Works in two states. Normally it shows the frame and notes a lost device; once lost, each call
// only asks whether a reset is possible yet and rebuilds when it is.
void CMDevice::Present() {
  if (!mD3DDevice) return;
  if (!mLost) {
    // The rebuilt mark therefore lasts from a successful Rebuild until the next call of Present.
    mRebuilt = 0;
    if (mD3DDevice->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST) mLost = 1;
    return;
  }
  // While the device cannot be reset yet, the test gives another result and nothing happens until
  // the next frame.
  if (mD3DDevice->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) Rebuild();
}

void CMDevice::Rebuild() {
  KernelDebugPrint("Rebuilding the Device....");
  gSleep(100);
  // Reset fails while resources of the default pool still exist, so they have to be let go first.
  mResources.OnLostDevice();
  if (GfxFailed(mD3DDevice->Reset(&mPresentParams))) return;  // still lost: the next frame tries again
  // Comes before the buffers are marked, as the marks tell owners to fill the buffers that exist
  // after the reset.
  mResources.OnResetDevice(mD3DDevice);
  // The buffers made again are empty: their owners must fill them before they draw.
  InvalidateVertexBuffers();
  // The reset put every Direct3D state back to its default and unbound every texture; the
  // caches must say so, or a cached state or texture would never be set again.
  mLighting = 1;
  // Lighting is on and the alpha test off in a freshly reset device; these values mirror that.
  mAlphaTest = 0;
  mLastTexture = nullptr;
  mLost = 0;
  mRebuilt = 1;
  KernelDebugPrint("SUCCESS!!!! Rebuilding the Device....");
  gSleep(100);
  // Runs last, once the caches agree with the reset device, to put the engine's own defaults over
  // Direct3D's.
  SetDefaultStates();
}

// ---------------------------------------------------------------------------------------------
// Registries

CMVertexBuffer* CMDevice::CreateVertexBuffer(std::uint32_t bytes, std::uint32_t flags) {
  // The device keeps the pointer in its registry. DeleteVertexBuffer takes it out and destroys the
  // buffer; whatever is left goes with the device.
  auto* buffer = new CMVertexBuffer(*this, bytes, flags);
  mVertexBuffers.add(buffer);
  return buffer;
}

void CMDevice::DeleteVertexBuffer(CMVertexBuffer* buffer) {
  DeleteRegistered(mVertexBuffers, buffer, "Failed to find VB when deleting.");
}

void CMDevice::InvalidateVertexBuffers() {
  // Marks every registered buffer, whether or not its contents were affected, so each owner has to
  // fill its buffer again.
  for (CMVertexBuffer* buffer : mVertexBuffers) buffer->SetLost(true);
}

CMIndexBuffer* CMDevice::CreateIndexBuffer(std::uint32_t count, std::uint32_t flags) {
  auto* buffer = new CMIndexBuffer(*this, count, flags);
  mIndexBuffers.add(buffer);
  return buffer;
}

void CMDevice::DeleteIndexBuffer(CMIndexBuffer* buffer) {
  DeleteRegistered(mIndexBuffers, buffer, "Failed to find IB when deleting.");
}

HRESULT CMDevice::CreateRawVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, D3DPOOL pool,
                                        IDirect3DVertexBuffer9** slot) {
  *slot = nullptr;
  // The slot is already null here, so the caller does not see an old pointer after a failure.
  if (!mD3DDevice) return D3DERR_INVALIDCALL;
  HRESULT hr = mD3DDevice->CreateVertexBuffer(length, usage, fvf, pool, slot);
  // The slot's address is passed on, not just the buffer, so that the resource list is given the
  // place where the pointer is kept.
  if (GfxSucceeded(hr)) RegisterVertexBuffer(slot);
  return hr;
}

void CMDevice::RegisterVertexBuffer(IDirect3DVertexBuffer9** slot) {
  D3DVERTEXBUFFER_DESC desc{};
  // The description is needed for the list entry; a buffer that cannot give one is reported and
  // left out of the list.
  if (!*slot || GfxFailed((*slot)->GetDesc(&desc))) {
    KernelWarning("*** Failed to get VB Desc ***");
    return;
  }
  mResources.AddVertexBuffer(slot, desc);
}

void CMDevice::UnregisterVertexBuffer(IDirect3DVertexBuffer9* buffer) {
  if (!buffer) return;
  // Taken off the list before the release, so the list does not refer to a buffer that may be
  // gone.
  mResources.RemoveVertexBuffer(buffer);
  buffer->Release();
}

HRESULT CMDevice::LockVertexBuffer(IDirect3DVertexBuffer9* buffer, void** data, std::uint32_t flags) {
  if (!buffer) {
    *data = nullptr;
    return D3DERR_INVALIDCALL;
  }
  // Offset and size 0 lock the whole buffer.
  HRESULT hr = buffer->Lock(0, 0, data, flags);
  if (GfxFailed(hr)) {
    KernelDebugPrint("FAILED LOCK....");
    // A failed lock is tried once more with the same flags, and the second result is what the
    // caller gets.
    hr = buffer->Lock(0, 0, data, flags);
  }
  return hr;
}

void CMDevice::RemoveEffect(ID3DXEffect* effect) {
  // Only takes the effect off the list; ReleaseEffect is the call that also gives up the
  // reference.
  if (!mResources.RemoveEffect(effect)) KernelWarning("*** Failed to find Effect to remove...");
}

HRESULT CMDevice::CreateEffect(const char* sourceFile, const D3DXMACRO* defines, ID3DXInclude* include,
                               std::uint32_t flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                               ID3DXBuffer** compilationErrors) {
  // Both outputs are cleared first, so they are null on the early return below.
  if (effect) *effect = nullptr;
  if (compilationErrors) *compilationErrors = nullptr;
  // Effects can be made only until MarkCreated is called.
  if (mCreated) return D3DERR_INVALIDCALL;
  HRESULT hr =
      D3DXCreateEffectFromFileA(mD3DDevice, sourceFile, defines, include, flags, pool, effect, compilationErrors);
  // Listed so that the resource list knows the effect; ReleaseEffect takes it off again.
  if (GfxSucceeded(hr) && effect && *effect) mResources.AddEffect(*effect);
  return hr;
}

void CMDevice::ReleaseEffect(ID3DXEffect* effect) {
  if (!effect) return;
  // An effect that was not listed only gives a warning and is still released.
  RemoveEffect(effect);
  effect->Release();
}

// ---------------------------------------------------------------------------------------------

void D3DErrorText(HRESULT result) {
  // Only writes to the debug log. Codes without a text of their own are printed in hexadecimal.
  switch (result) {
    case D3DERR_OUTOFVIDEOMEMORY:
      KernelDebugPrint("Direct3D does not have enough display memory to perform the operation. ");
      break;
    case D3DERR_DEVICELOST:
      KernelDebugPrint(
          "The device has been lost but cannot be reset at this time. Therefore, rendering is not possible. ");
      break;
    case D3DERR_NOTAVAILABLE:
      KernelDebugPrint("This device does not support the queried technique. ");
      break;
    case D3DERR_INVALIDCALL:
      KernelDebugPrint("The method call is invalid. For example, a method's parameter may have an invalid value. ");
      break;
    default:
      KernelDebugPrint("Unknown Error %X", static_cast<unsigned>(result));
      break;
  }
}
