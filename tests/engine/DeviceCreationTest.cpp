/*
 * Starts a CMDevice on the recording backend under varied settings and checks what it asked of
 * Direct3D, what it logged and what it left in gDeviceParams. A test sets backend.Config() or the
 * parameter record before calling Create(), because the constructor does the start-up. Results are
 * then read from the device, the backend's call log and the captured lines. Two devices may not
 * exist together, so a test that makes several resets the fixture's pointer in between. TearDown
 * adds a last check that no backend object outlives the device.
 */
#include "DeviceFixture.h"

#include "engine/device/IndexBuffer.h"
#include "engine/textures/Texture.h"
#include "engine/device/VertexBuffer.h"
#include "platform/gfx/GfxRecordingResources.h"
#include "support/Fatal.h"

#include <gmock/gmock.h>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Not;

using DeviceCreation = DeviceFixture;

TEST_F(DeviceCreation, WindowedLogsItsStepsInOrderAndKeepsTheParameters) {
  CMDeviceParams params = Windowed();
  params.mLockableBackBuffer = 1;
  CMDevice& d = Create(params);
  ASSERT_TRUE(d.HasDevice());
  EXPECT_EQ(CMDevice::GetSystemDevice(), &d);
  // ElementsAre fixes the whole list and its order, so an extra, missing or moved log line fails
  // the test.
  EXPECT_THAT(lines, ElementsAre("ZorvikInitStart", "ZorvikInitStart Is Windowed", "MIS: Found DD", "MIS: IsHW",
                                 "MIS: SetCoop", "MIS: Done Init 3D Device", "MIS: Tex Enum", "MIS: SDRS",
                                 "MIS: Init Decal Render"));
  const D3DPRESENT_PARAMETERS& pp = Recording().PresentParameters();
  EXPECT_EQ(pp.Windowed, 1);
  EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_DISCARD);
  // In windowed mode an unknown format and a zero width are requests to Direct3D: use the current
  // display format and the width of the window's client area.
  EXPECT_EQ(pp.BackBufferFormat, D3DFMT_UNKNOWN);
  EXPECT_EQ(pp.BackBufferWidth, 0u);
  EXPECT_EQ(pp.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
  EXPECT_EQ(pp.EnableAutoDepthStencil, 1);
  EXPECT_EQ(pp.AutoDepthStencilFormat, D3DFMT_D24X8);  // D32 is not offered
  // Comes from mLockableBackBuffer being set above. Equality, not a bit test, also shows that no
  // other present flag is set, such as the depth discard flag that goes with a stencil format.
  EXPECT_EQ(pp.Flags, D3DPRESENTFLAG_LOCKABLE_BACKBUFFER);
  // As a number this is 4 + 64 = 68, the form in which the call log shows it in the vertex
  // processing tests below.
  EXPECT_EQ(Recording().BehaviourFlags(), D3DCREATE_MULTITHREADED | D3DCREATE_HARDWARE_VERTEXPROCESSING);
  EXPECT_EQ(d.GetAdapterFormat(), D3DFMT_X8R8G8B8);
  EXPECT_EQ(gDeviceParams.mDepth, 32);
  EXPECT_EQ(gDeviceParams.mLockableBackBuffer, 1);
}

TEST_F(DeviceCreation, FullScreenTakesTheFirstUsableBackBufferFormat) {
  CMDevice& d = Create(FullScreen(32));
  ASSERT_TRUE(d.HasDevice());
  // Differs from the windowed list in two places: the "Is Windowed" line is absent, and "Setting
  // Disp Mode" follows SetCoop.
  EXPECT_THAT(lines, ElementsAre("ZorvikInitStart", "MIS: Found DD", "MIS: IsHW", "MIS: SetCoop",
                                 "MIS: Setting Disp Mode", "MIS: Done Init 3D Device", "MIS: Tex Enum", "MIS: SDRS",
                                 "MIS: Init Decal Render"));
  const D3DPRESENT_PARAMETERS& pp = Recording().PresentParameters();
  EXPECT_EQ(pp.Windowed, 0);
  EXPECT_EQ(pp.BackBufferWidth, 1024u);
  EXPECT_EQ(pp.BackBufferHeight, 768u);
  EXPECT_EQ(pp.BackBufferCount, 2u);
  EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_FLIP);
  EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8);  // R8G8B8, the first candidate, is not offered
  // Zero is Direct3D's default interval, unlike the windowed case, which asks for immediate
  // presentation.
  EXPECT_EQ(pp.PresentationInterval, 0u);
  EXPECT_EQ(d.GetAdapterFormat(), D3DFMT_X8R8G8B8);
}

TEST_F(DeviceCreation, FullScreenWithoutAUsable16BitFormatFails) {
  // Both offered formats are 32-bit, so a request for 16 finds no candidate and the search ends
  // before CreateDevice is ever called.
  backend.Config().adapterFormats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
  CMDevice& d = Create(FullScreen(16));
  EXPECT_FALSE(d.HasDevice());
  EXPECT_EQ(lines.back(), "Failed to set display mode\n");
  EXPECT_EQ(backend.CallCount("CreateDevice"), 0u);
  // The global record is back to its default.
  EXPECT_EQ(gDeviceParams.mDepth, 0);
  // The default record is not all zeros: mReserved is 1, which tells a restored default from a
  // record that was merely cleared.
  EXPECT_EQ(gDeviceParams.mReserved, 1);
  d.Present();  // nothing to present, and no harm done
}

TEST_F(DeviceCreation, FullScreenSearchTriesEachFormatOnceAndEnds) {
  // R5G6B5 is still offered here but device creation with it fails, so the search has to move on
  // to X1R5G5B5 after a failed CreateDevice, not just after a failed format check.
  backend.Config().failingBackBufferFormats = {D3DFMT_R5G6B5};
  {
    CMDevice& d = Create(FullScreen(16));
    ASSERT_TRUE(d.HasDevice());
    EXPECT_EQ(Recording().PresentParameters().BackBufferFormat, D3DFMT_X1R5G5B5);
    // The error text of the failed first format stays in the log even though the device was
    // created in the end.
    EXPECT_THAT(lines, Contains("This device does not support the queried technique. "));
  }
  // The old device must go before Create() runs again. Create() builds the new object before the
  // assignment destroys the old one, so without this reset two devices would exist at once, which
  // is fatal.
  device.reset();
  lines.clear();
  // Drops the calls of the first search, so that the count of 4 below covers the second search
  // alone.
  backend.ClearLog();
  backend.Config().failingBackBufferFormats = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
  CMDevice& d = Create(FullScreen(16));
  EXPECT_FALSE(d.HasDevice());
  EXPECT_EQ(backend.CallCount("CreateDevice"), 4u);  // two formats, hardware then software each
  EXPECT_EQ(lines.back(), "Failed to set display mode\n");
  EXPECT_EQ(gDeviceParams.mDepth, 0);
}

// One row of the depth format table: the stencil request, the formats the adapter offers, the
// format that must be chosen, and whether the stencil flag is still set in gDeviceParams
// afterwards.
struct DepthCase {
  bool stencil;
  std::vector<D3DFORMAT> offered;
  D3DFORMAT expected;
  bool stencilAfter;
};

TEST_F(DeviceCreation, DepthFormatChoiceFollowsTheStencilRequest) {
  // The order of the offered list does not decide. With stencil, D24X4S4 wins over D15S1 though it
  // is listed second. Without stencil, D16 wins over D24S8, yet D24S8 is taken when only stencil
  // formats are offered, and the flag then stays clear.
  const DepthCase cases[] = {
      {true, {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16}, D3DFMT_D24S8, true},
      {true, {D3DFMT_D15S1, D3DFMT_D24X4S4}, D3DFMT_D24X4S4, true},
      {true, {D3DFMT_D24X8, D3DFMT_D16}, D3DFMT_D16, false},  // no stencil format: the flag is cleared
      {false, {D3DFMT_D24S8, D3DFMT_D16}, D3DFMT_D16, false},
      {false, {D3DFMT_D24S8, D3DFMT_D24FS8}, D3DFMT_D24S8, false},
  };
  for (const DepthCase& c : cases) {
    backend.Config().depthFormats = c.offered;
    CMDeviceParams params = Windowed();
    params.mStencil = c.stencil ? 1 : 0;
    Create(params);
    // Recording() dereferences this pointer, so a failed creation has to stop the test here.
    ASSERT_NE(backend.Device(), nullptr);
    const D3DPRESENT_PARAMETERS& pp = Recording().PresentParameters();
    EXPECT_EQ(pp.AutoDepthStencilFormat, c.expected) << c.expected;
    EXPECT_EQ(gDeviceParams.mStencil != 0, c.stencilAfter) << c.expected;
    // The discard flag follows the final stencil state, not the request: in the third row stencil
    // was asked for but D16 was chosen, so the flag must be absent.
    EXPECT_EQ((pp.Flags & D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL) != 0, c.stencilAfter) << c.expected;
    device.reset();
  }
}

TEST_F(DeviceCreation, DepthFormatMustMatchTheAdapterFormat) {
  backend.Config().depthFormats = {D3DFMT_D24X8, D3DFMT_D16};
  // The pair reads adapter format, then depth format. D24X8 is offered and would be preferred, but
  // it does not go with the X8R8G8B8 adapter format, so the choice falls to D16.
  backend.Config().depthMismatches = {{D3DFMT_X8R8G8B8, D3DFMT_D24X8}};
  Create();
  EXPECT_EQ(Recording().PresentParameters().AutoDepthStencilFormat, D3DFMT_D16);
}

TEST_F(DeviceCreation, HardwareVertexProcessingFailureRetriesInSoftware) {
  backend.Config().hardwareVertexProcessing = false;
  CMDevice& d = Create();
  ASSERT_TRUE(d.HasDevice());
  EXPECT_THAT(lines, Contains("Failed HW VP - trying SW"));
  // The last argument holds the behaviour flags: 68 is multithreaded (4) plus hardware processing
  // (64), and 36 is multithreaded plus software processing (32). The other arguments must not
  // change between the attempts.
  EXPECT_THAT(backend.Calls("CreateDevice"), ElementsAre("CreateDevice(0, 1, 0, 68)", "CreateDevice(0, 1, 0, 36)"));
  EXPECT_EQ(Recording().BehaviourFlags(), D3DCREATE_MULTITHREADED | D3DCREATE_SOFTWARE_VERTEXPROCESSING);
}

TEST_F(DeviceCreation, ForcedSoftwareProcessingSkipsTheHardwareAttempt) {
  CMDeviceParams params = Windowed();
  params.mSoftwareVertexProcessing = 1;
  params.mMultithreaded = 0;
  Create(params);
  // The message is logged on this path too, so it does not show that hardware was tried. The call
  // list below does: a single call with 32, software processing without the multithreaded bit.
  EXPECT_THAT(lines, Contains("Failed HW VP - trying SW"));
  EXPECT_THAT(backend.Calls("CreateDevice"), ElementsAre("CreateDevice(0, 1, 0, 32)"));
}

TEST_F(DeviceCreation, WindowedFailureIsReportedAndLeavesNoDevice) {
  backend.Config().hardwareVertexProcessing = false;
  backend.Config().softwareVertexProcessing = false;
  CMDevice& d = Create();
  EXPECT_FALSE(d.HasDevice());
  // The text for the Direct3D error comes after the general failure line, so in this case the last
  // line is not "Failed to set display mode".
  EXPECT_THAT(lines, ElementsAre("ZorvikInitStart", "ZorvikInitStart Is Windowed", "MIS: Found DD", "MIS: IsHW",
                                 "MIS: SetCoop", "Failed HW VP - trying SW", "Failed to set display mode\n",
                                 "This device does not support the queried technique. "));
  EXPECT_EQ(gDeviceParams.mDepth, 0);
  EXPECT_EQ(gDeviceParams.mWindowed, 0);
  // A device that was never made is safe to use and to destroy.
  d.SetDefaultStates();
  d.LightingOff();
  d.Present();
}

TEST_F(DeviceCreation, NoDirect3DIsAFailureNotASuccess) {
  backend.Config().direct3DAvailable = false;
  CMDevice& d = Create();
  EXPECT_FALSE(d.HasDevice());
  EXPECT_EQ(d.GetVertexDeclarations(), nullptr);
  // Start-up stops before "MIS: Found DD", and no Direct3D error text follows, unlike a failed
  // CreateDevice.
  EXPECT_THAT(lines, ElementsAre("ZorvikInitStart", "ZorvikInitStart Is Windowed", "Failed to set display mode\n"));
  EXPECT_EQ(gDeviceParams.mDepth, 0);
}

TEST_F(DeviceCreation, ASecondDeviceIsFatal) {
  Create();
  // The check fires inside the constructor and must leave the registered device alone, which the
  // next line confirms.
  EXPECT_FATAL(CMDevice second(Windowed()), "mSingleDevice == NULL");
  EXPECT_EQ(CMDevice::GetSystemDevice(), device.get());
  device.reset();
  EXPECT_EQ(CMDevice::GetSystemDevice(), nullptr);
  Create();  // once the first is gone, a new one may be made
  EXPECT_TRUE(device->HasDevice());
}

TEST_F(DeviceCreation, SharedQuadBuffersHoldTheQuadPattern) {
  CMDevice& d = Create();
  CMVertexBuffer* vertices = nullptr;
  CMIndexBuffer* indices = nullptr;
  std::uint32_t capacity = 0;
  d.GetQuadBatch(&vertices, &indices, &capacity);
  ASSERT_NE(vertices, nullptr);
  ASSERT_NE(indices, nullptr);
  // 8192 vertices make 2048 quads of four. The buffer size of 0x30000 (196608) bytes then gives 24
  // bytes for each vertex.
  EXPECT_EQ(capacity, 8192u);
  EXPECT_EQ(vertices->GetSize(), 0x30000u);
  EXPECT_EQ(vertices->GetFlags(), CMVertexBuffer::FLAG_DYNAMIC);
  D3DVERTEXBUFFER_DESC desc{};
  vertices->GetD3DBuffer()->GetDesc(&desc);
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  EXPECT_EQ(desc.Usage & D3DUSAGE_DYNAMIC, D3DUSAGE_DYNAMIC);
  EXPECT_EQ(d.GetLargeSquadBuffer()->GetSize(), 0xE0000u);
  EXPECT_EQ(d.GetSmallSquadBuffer()->GetSize(), 0x30000u);
  EXPECT_EQ(d.VertexBufferCount(), 3u);
  EXPECT_EQ(d.GetResources().VertexBufferCount(), 3u);

  auto* ib = dynamic_cast<GfxRecordingIndexBuffer*>(indices->GetD3DBuffer());
  ASSERT_NE(ib, nullptr);
  EXPECT_EQ(ib->Format(), D3DFMT_INDEX16);
  EXPECT_EQ(ib->Pool(), D3DPOOL_MANAGED);
  // Six indices for each of the 2048 quads give 12288, at two bytes each. The highest index is 4 *
  // 2047 + 3 = 8191, well within 16 bits.
  ASSERT_EQ(ib->Length(), 12288u * 2);
  std::vector<std::uint32_t> expected;
  for (std::uint32_t q = 0; q < 2048; ++q) {
    // Each quad is two triangles that share the edge between corners 0 and 2. Quad 1, for example,
    // gives 4, 6, 5, 4, 7, 6.
    for (std::uint32_t k : {0u, 2u, 1u, 0u, 3u, 2u}) expected.push_back(4 * q + k);
  }
  std::vector<std::uint32_t> actual;
  for (std::uint32_t i = 0; i < 12288; ++i) actual.push_back(ib->Index(i));
  EXPECT_EQ(actual, expected);
}

TEST_F(DeviceCreation, ReadsTheCapabilitiesTheEngineNeeds) {
  {
    CMDevice& d = Create();
    EXPECT_FALSE(d.SupportsBumpMapping());
    EXPECT_FALSE(d.SquareTexturesOnly());
    EXPECT_EQ(d.GetPixelShaderVersion(), 0u);
    EXPECT_EQ(d.GetMaxTextureWidth(), 4096u);
  }
  device.reset();
  // Each bit is set alone, so either kind of bump mapping has to be enough by itself. The caps are
  // changed before Create() because the device reads them as it starts.
  for (std::uint32_t bit : {D3DTEXOPCAPS_BUMPENVMAP, D3DTEXOPCAPS_BUMPENVMAPLUMINANCE}) {
    backend.Config().caps.TextureOpCaps = bit;
    backend.Config().caps.TextureCaps = D3DPTEXTURECAPS_SQUAREONLY;
    CMDevice& d = Create();
    EXPECT_TRUE(d.SupportsBumpMapping());
    EXPECT_TRUE(d.SquareTexturesOnly());
    device.reset();
  }
}

TEST_F(DeviceCreation, ListsTheOfferedTextureFormatsLastFirst) {
  backend.Config().textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A4R4G4B4, D3DFMT_DXT1};
  CMDevice& d = Create();
  std::vector<D3DFORMAT> formats;
  for (const CMTextureFormat& f : d.GetTextureFormats()) formats.push_back(f.mFormat);
  // DXT1 was offered but is left out of the list, and the other three come back in reverse order.
  EXPECT_THAT(formats, ElementsAre(D3DFMT_A4R4G4B4, D3DFMT_R5G6B5, D3DFMT_A8R8G8B8));
  const CMTextureFormat& f565 = d.GetTextureFormats()[1];
  EXPECT_EQ(f565.mBytesPerPixel, 2u);
  // Mask 0xf800 covers bits 11 to 15, hence the shift of 11. A channel the format lacks, like
  // alpha here, reports a mask and shift of zero.
  EXPECT_EQ(f565.mRedMask, 0xf800u);
  EXPECT_EQ(f565.mRedShift, 11u);
  EXPECT_EQ(f565.mGreenBits, 6u);
  EXPECT_EQ(f565.mAlphaMask, 0u);
  EXPECT_EQ(f565.mAlphaShift, 0u);
  const CMTextureFormat& f4444 = d.GetTextureFormats()[0];
  EXPECT_EQ(f4444.mAlphaMask, 0xf000u);
  EXPECT_EQ(f4444.mAlphaShift, 12u);
  EXPECT_EQ(f4444.mAlphaBits, 4u);
}

TEST_F(DeviceCreation, DestructionReleasesEverythingAndLogsLeftovers) {
  CMDevice& d = Create();
  // The texture is a local that the device does not own. It must stay alive until device.reset()
  // below, where its size and pixel format are logged as a leftover.
  CMTexture texture;
  texture.mWidth = 64;
  texture.mHeight = 32;
  texture.mPixelFormat = 0x8888;
  d.AddTexture(&texture);
  IDirect3DVertexBuffer9* stray = nullptr;
  // The device remembers the address of this pointer and sets it to null when it releases the
  // buffer, so the variable has to outlive the device.
  ASSERT_EQ(d.CreateRawVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &stray), D3D_OK);
  d.CreateVertexBuffer(128, 0);  // never deleted by its owner
  d.CreateIndexBuffer(6, 0);
  // Removes the start-up lines, so that only those from destruction are compared.
  lines.clear();
  device.reset();
  EXPECT_THAT(lines, ElementsAre("Still elements in VB", "DR: Tex 64 32 8888"));
  EXPECT_THAT(sleeps, IsEmpty());  // the release itself waits for the device to go
  EXPECT_EQ(stray, nullptr);  // released with the list, not leaked
  EXPECT_EQ(backend.CallCount("ReleaseDevice"), 1u);
  // Stream 0 is unbound during destruction, so that the device lets go of the vertex buffer last
  // set on it.
  EXPECT_THAT(backend.Log(), Contains("SetStreamSource(0, null, 0, 0)"));
}

TEST_F(DeviceCreation, EffectsCanOnlyBeMadeBeforeStartUpEnds) {
  CMDevice& d = Create();
  // Starts as a made-up non-null address, so that the null found after the call proves
  // CreateEffect() wrote to it even on failure. It must not be dereferenced.
  ID3DXEffect* effect = reinterpret_cast<ID3DXEffect*>(0x1);
  EXPECT_EQ(d.CreateEffect("DATA/WATER.FX", nullptr, nullptr, 0, nullptr, &effect, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect, nullptr);
  EXPECT_FALSE(gDeviceCreated);
  d.MarkCreated();
  EXPECT_TRUE(d.IsCreated());
  EXPECT_TRUE(gDeviceCreated);
  EXPECT_EQ(d.CreateEffect("DATA/WATER.FX", nullptr, nullptr, 0, nullptr, &effect, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(d.GetResources().EffectCount(), 0u);
  // An effect that was never registered gives a warning in the log file, not a fatal error. The
  // address is invented, so it may only be compared.
  d.RemoveEffect(reinterpret_cast<ID3DXEffect*>(0x2));
  EXPECT_TRUE(Warned("*** Failed to find Effect to remove..."));
  device.reset();
  // MarkCreated() set this global, and destroying the device has to clear it again for the next
  // one.
  EXPECT_FALSE(gDeviceCreated);
}

TEST_F(DeviceCreation, ErrorTexts) {
  const std::pair<HRESULT, const char*> texts[] = {
      {D3DERR_OUTOFVIDEOMEMORY, "Direct3D does not have enough display memory to perform the operation. "},
      {D3DERR_DEVICELOST,
       "The device has been lost but cannot be reset at this time. Therefore, rendering is not possible. "},
      {D3DERR_NOTAVAILABLE, "This device does not support the queried technique. "},
      {D3DERR_INVALIDCALL, "The method call is invalid. For example, a method's parameter may have an invalid value. "},
      {E_FAIL, "Unknown Error 80004005"},
  };
  // A code without its own text falls back to "Unknown Error" and the value in hexadecimal, as
  // E_FAIL shows. Clearing the lines on each pass makes ElementsAre prove that one call logs
  // exactly one line.
  for (const auto& [code, text] : texts) {
    lines.clear();
    D3DErrorText(code);
    EXPECT_THAT(lines, ElementsAre(text));
  }
}

}  // namespace
