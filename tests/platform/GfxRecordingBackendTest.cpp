/*
 * Drives the recording Direct3D 9 backend through the ordinary interfaces and checks that it
 * answers, logs and fails as its configuration and Direct3D's rules say. The backend in scope
 * supplies Direct3DCreate9, that interface creates the device, and calls on the device change
 * recorded state that the tests read back through the backend. Configuration has to be set before
 * the call it is meant to affect. References are counted, so a test releases what it creates and
 * the fixture then expects no live resource.
 */
#include "platform/gfx/GfxBackend.h"
#include "platform/gfx/GfxD3DX.h"
#include "platform/gfx/GfxRecordingBackend.h"
#include "platform/gfx/GfxRecordingDevice.h"
#include "platform/gfx/GfxRecordingResources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using ::testing::ElementsAre;

// The back buffer size is left at 0; a device made from the default settings has a 1024 x 768
// viewport, as a later test checks. With the automatic depth buffer on, depth must name a real
// format: D3DFMT_UNKNOWN makes device creation fail.
D3DPRESENT_PARAMETERS WindowedParams(D3DFORMAT depth = D3DFMT_D24S8) {
  D3DPRESENT_PARAMETERS params{};
  params.Windowed = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.EnableAutoDepthStencil = 1;
  params.AutoDepthStencilFormat = depth;
  return params;
}

// Makes only the Direct3D interface up front. The device is left to each test, so that it can
// change the configuration first.
class RecordingBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
  }
  // A test that releases the device itself must also set the pointer to null, or it is released
  // twice here.
  void TearDown() override {
    if (device) device->Release();
    if (d3d) d3d->Release();
    EXPECT_EQ(backend.LiveResourceCount(), 0u);
  }
  // Takes the settings by value, so a caller can adjust one struct and pass it again whatever the
  // call writes into it. The result goes into the device member and replaces the pointer there, so
  // release an earlier device first.
  HRESULT CreateDevice(D3DPRESENT_PARAMETERS params = WindowedParams(),
                       std::uint32_t flags = D3DCREATE_HARDWARE_VERTEXPROCESSING) {
    return d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, flags, &params, &device);
  }
  // backend.Device() is null once the device is gone, so call this only while one is alive.
  GfxRecordingDevice& Recording() { return *backend.Device(); }

  GfxRecordingBackend backend;
  GfxBackendScope scope{&backend};
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
};

// Scopes nest: the inner one puts the backend in force over the null one. Availability is read at
// each Direct3DCreate9 call, so switching it off after an earlier success is enough.
TEST(GfxBackendChoice, NoBackendOrWrongVersionGivesNoInterface) {
  GfxBackendScope none(nullptr);
  EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
  GfxRecordingBackend backend;
  GfxBackendScope use(&backend);
  EXPECT_EQ(Direct3DCreate9(31), nullptr);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  d3d->Release();
  backend.Config().direct3DAvailable = false;
  EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
}

TEST(GfxBackendChoice, EffectCreationIsAnInvalidCall) {
  // Junk, non-null starting values that are never dereferenced: finding null afterwards proves
  // that the failing call wrote both outputs.
  ID3DXEffect* effect = reinterpret_cast<ID3DXEffect*>(0x1);
  ID3DXBuffer* errors = reinterpret_cast<ID3DXBuffer*>(0x1);
  EXPECT_EQ(D3DXCreateEffectFromFileA(nullptr, "WATER.FX", nullptr, nullptr, 0, nullptr, &effect, &errors),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(effect, nullptr);
  EXPECT_EQ(errors, nullptr);
}

TEST_F(RecordingBackend, FormatChecksAndCapsComeFromTheConfiguration) {
  GfxRecordingConfig& config = backend.Config();
  // Replaces the list, so D16 is the one depth format left and D24S8 is refused below. The
  // mismatch pairs D16 with R5G6B5 only, which is why it still matches X8R8G8B8.
  config.depthFormats = {D3DFMT_D16};
  config.depthMismatches = {{D3DFMT_R5G6B5, D3DFMT_D16}};
  config.caps.TextureCaps = D3DPTEXTURECAPS_SQUAREONLY;
  config.caps.MaxTextureWidth = 512;

  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                   D3DFMT_D16),
            D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                   D3DFMT_D24S8),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_P8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
            D3DERR_NOTAVAILABLE);  // not an adapter format
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4), D3D_OK);
  EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, D3DFMT_D16),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D16), D3D_OK);

  ASSERT_EQ(CreateDevice(WindowedParams(D3DFMT_D16)), D3D_OK);
  D3DCAPS9 caps{};
  ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.MaxTextureWidth, 512u);
  EXPECT_EQ(caps.PixelShaderVersion, 0u);
  EXPECT_EQ(caps.VertexShaderVersion, 0u);
  EXPECT_EQ(caps.TextureOpCaps & 0x600000u, 0u);  // no bump mapping
  IDirect3DTexture9* texture = nullptr;
  // Each call breaks one rule: 64 x 32 is not square, 1024 x 1024 is square but above the limit of
  // 512, and 64 x 64 fits but V8U8 is not a format this configuration takes.
  EXPECT_EQ(device->CreateTexture(64, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->CreateTexture(1024, 1024, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture, nullptr);
}

TEST_F(RecordingBackend, DeviceCreationFollowsTheVertexProcessingAndFormatSwitches) {
  backend.Config().hardwareVertexProcessing = false;
  EXPECT_EQ(CreateDevice(), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(CreateDevice(WindowedParams(), D3DCREATE_SOFTWARE_VERTEXPROCESSING), D3D_OK);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(Recording().BehaviourFlags(), D3DCREATE_SOFTWARE_VERTEXPROCESSING);
  device->Release();
  device = nullptr;

  EXPECT_EQ(CreateDevice(WindowedParams(D3DFMT_UNKNOWN), D3DCREATE_SOFTWARE_VERTEXPROCESSING), D3DERR_INVALIDCALL);

  D3DPRESENT_PARAMETERS full = WindowedParams();
  full.Windowed = 0;
  full.BackBufferWidth = 800;
  full.BackBufferHeight = 600;
  full.BackBufferFormat = D3DFMT_R5G6B5;
  backend.Config().failingBackBufferFormats = {D3DFMT_R5G6B5};
  EXPECT_EQ(CreateDevice(full, D3DCREATE_SOFTWARE_VERTEXPROCESSING), D3DERR_NOTAVAILABLE);
  full.BackBufferFormat = D3DFMT_R8G8B8;  // not offered by the adapter
  EXPECT_EQ(CreateDevice(full, D3DCREATE_SOFTWARE_VERTEXPROCESSING), D3DERR_NOTAVAILABLE);
  full.BackBufferFormat = D3DFMT_X8R8G8B8;
  EXPECT_EQ(CreateDevice(full, D3DCREATE_SOFTWARE_VERTEXPROCESSING), D3D_OK);
  EXPECT_EQ(Recording().Viewport().Width, 800u);
}

TEST_F(RecordingBackend, LogsCallsInOrder) {
  ASSERT_EQ(CreateDevice(), D3D_OK);
  backend.ClearLog();
  IDirect3DVertexBuffer9* vb = nullptr;
  // Three vertices of 32 bytes (position 12, normal 12, one pair of texture coordinates 8), enough
  // for one triangle.
  ASSERT_EQ(device->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  device->SetStreamSource(0, vb, 0, 32);
  device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
  vb->Release();
  // Arguments are logged as decimal numbers: usage 8 is D3DUSAGE_WRITEONLY, pool 1 is managed, the
  // vertex format is 2 + 16 + 256 = 274, the clear flags are 1 + 2 = 3 and 0xFF000000 is
  // 4278190080. Resources appear by number, and the Release above leaves no entry.
  EXPECT_THAT(backend.Log(), ElementsAre("CreateVertexBuffer(96, 8, 0, 1) -> #1", "SetRenderState(9, 1)",
                                         "SetStreamSource(0, #1, 0, 32)", "SetFVF(274)", "Clear(0, 3, 4278190080, 1, 0)",
                                         "DrawPrimitive(4, 0, 1)"));
  EXPECT_THAT(backend.Calls("SetFVF"), ElementsAre("SetFVF(274)"));
  EXPECT_EQ(Recording().PrimitivesDrawn(), 1u);
  // The device still holds the buffer it draws from.
  EXPECT_EQ(Recording().StreamSource(), vb);
}

TEST_F(RecordingBackend, KeepsDirect3DDefaultsAndRefusesUnknownStates) {
  ASSERT_EQ(CreateDevice(), D3D_OK);
  GfxRecordingDevice& r = Recording();
  EXPECT_EQ(r.RenderState(D3DRS_LIGHTING), 1u);
  EXPECT_EQ(r.RenderState(D3DRS_ZENABLE), D3DZB_TRUE);
  EXPECT_EQ(r.RenderState(D3DRS_CULLMODE), D3DCULL_CCW);
  EXPECT_EQ(r.RenderState(D3DRS_SHADEMODE), D3DSHADE_GOURAUD);
  EXPECT_EQ(r.RenderState(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);
  EXPECT_EQ(r.TextureStageState(0, D3DTSS_COLOROP), D3DTOP_MODULATE);
  EXPECT_EQ(r.TextureStageState(1, D3DTSS_COLOROP), D3DTOP_DISABLE);
  EXPECT_EQ(r.TextureStageState(3, D3DTSS_TEXCOORDINDEX), 3u);
  EXPECT_EQ(r.SamplerState(2, D3DSAMP_MAGFILTER), D3DTEXF_POINT);
  EXPECT_EQ(r.Viewport().Width, 1024u);
  EXPECT_EQ(r.Viewport().Height, 768u);

  // Render state numbers have gaps: 10 names none, and 400 lies past the last. Stage 8 is one past
  // the last of eight, and transform 5 falls between projection, 3, and the first texture matrix,
  // 16.
  EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(10), 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(400), 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_DISABLE), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(5), nullptr), D3DERR_INVALIDCALL);
  D3DMATRIX m{};
  m.m[3][0] = 7.0f;
  EXPECT_EQ(device->SetTransform(D3DTS_WORLD, &m), D3D_OK);
  EXPECT_EQ(r.Transform(D3DTS_WORLD).m[3][0], 7.0f);
  EXPECT_EQ(r.Transform(D3DTS_VIEW).m[0][0], 1.0f);  // identity until set
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3D_OK);  // D24S8 has a stencil
}

TEST_F(RecordingBackend, LostDeviceResetDestroysDefaultPoolResourcesForReal) {
  ASSERT_EQ(CreateDevice(), D3D_OK);
  GfxRecordingDevice& r = Recording();
  IDirect3DVertexBuffer9* dynamic = nullptr;
  IDirect3DVertexBuffer9* managed = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &dynamic), D3D_OK);
  ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &managed), D3D_OK);
  void* data = nullptr;
  ASSERT_EQ(managed->Lock(0, 0, &data, 0), D3D_OK);
  std::memset(data, 0xAB, 64);
  managed->Unlock();
  device->SetRenderState(D3DRS_LIGHTING, 0);

  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // The loss shows at the next Present and stays until a Reset; D3DERR_DEVICENOTRESET tells the
  // caller that a Reset may now be tried.
  backend.SimulateDeviceLoss();
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

  D3DPRESENT_PARAMETERS params = WindowedParams();
  // Real Direct3D refuses a Reset while default-pool resources are still held. This one succeeds
  // with dynamic still referenced and kills the buffer, leaving the object itself to answer later
  // calls with an error.
  EXPECT_EQ(device->Reset(&params), D3D_OK);
  EXPECT_FALSE(r.IsLost());
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(r.RenderState(D3DRS_LIGHTING), 1u);  // states are back to their defaults
  EXPECT_EQ(backend.KilledResourceCount(), 1u);
  EXPECT_THAT(backend.Calls("Kill"), ElementsAre("Kill(#1)"));

  // The managed buffer kept its bytes; the default-pool one is gone and says so when used.
  ASSERT_EQ(managed->Lock(0, 0, &data, 0), D3D_OK);
  EXPECT_EQ(static_cast<std::uint8_t*>(data)[63], 0xAB);
  managed->Unlock();
  EXPECT_EQ(backend.DeadResourceUses(), 0u);
  // data still points where the last lock put it, so the null checked next shows that a failed
  // Lock clears it. This call and the SetStreamSource below each count as one use of a dead
  // resource.
  EXPECT_EQ(dynamic->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(device->SetStreamSource(0, dynamic, 0, 16), D3DERR_INVALIDCALL);
  EXPECT_EQ(backend.DeadResourceUses(), 2u);
  dynamic->Release();
  managed->Release();
}

TEST_F(RecordingBackend, LossCanOutlastSeveralTestsAndResets) {
  ASSERT_EQ(CreateDevice(), D3D_OK);
  // Two TestCooperativeLevel calls report the device lost before the third allows a Reset. The
  // Reset tried in between uses up neither this count nor the failure asked for on the next line:
  // the first Reset after D3DERR_DEVICENOTRESET still fails.
  backend.SimulateDeviceLoss(2);
  backend.FailNextResets(1);
  D3DPRESENT_PARAMETERS params = WindowedParams();
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Reset(&params), D3DERR_DEVICELOST);  // cannot be reset yet
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device->Reset(&params), D3DERR_DEVICELOST);  // the failure asked for
  EXPECT_TRUE(Recording().IsLost());
  EXPECT_EQ(device->Reset(&params), D3D_OK);
  // Three Resets were tried; only the successful one counts.
  EXPECT_EQ(Recording().ResetCount(), 1u);
}

TEST_F(RecordingBackend, DrawsAreCheckedAgainstWhatIsBound) {
  ASSERT_EQ(CreateDevice(), D3D_OK);
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(4 * 12, 0, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
  ASSERT_EQ(device->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
  void* data = nullptr;
  ASSERT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
  const std::uint16_t quad[6] = {0, 2, 1, 0, 3, 4};  // 4 is outside a 4-vertex range
  std::memcpy(data, quad, sizeof quad);
  ib->Unlock();

  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);  // nothing bound
  device->SetFVF(D3DFVF_XYZ);
  device->SetStreamSource(0, vb, 0, 12);
  // Two strip triangles need four vertices: from 0 they use 0 to 3, while from 1 they would need
  // vertex 4.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);  // past the end
  device->SetIndices(ib);
  // The last three arguments are the vertex range, first index and triangle count. One triangle
  // reads 0, 2, 1; two also read 0, 3, 4, and 4 lies outside the range 0 to 3. Widening the range
  // to 5 covers that index but asks for 60 bytes of a 48-byte buffer.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 1), D3D_OK);
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 5, 0, 2), D3DERR_INVALIDCALL);  // vb too small

  const float vertices[9] = {};
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 12), D3D_OK);
  EXPECT_EQ(Recording().StreamSource(), nullptr);  // as Direct3D, the draw unbinds stream 0
  EXPECT_EQ(Recording().PrimitivesDrawn(), 4u);
  vb->Release();
  ib->Release();
}

TEST_F(RecordingBackend, TexturesFollowDirect3DPoolRules) {
  ASSERT_EQ(CreateDevice(), D3D_OK);
  IDirect3DTexture9* texture = nullptr;
  EXPECT_EQ(device->CreateTexture(64, 64, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
            D3DERR_INVALIDCALL);

  ASSERT_EQ(device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture), D3D_OK);
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);  // render targets cannot be locked
  texture->Release();

  ASSERT_EQ(device->CreateTexture(64, 32, 0, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture), D3D_OK);
  // Asking for 0 levels gives the whole chain: 64 x 32, 32 x 16, 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1
  // x 1. A side that reaches 1 stays there.
  EXPECT_EQ(texture->GetLevelCount(), 7u);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(texture->GetLevelDesc(6, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 1u);
  EXPECT_EQ(desc.Height, 1u);
  ASSERT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3D_OK);
  EXPECT_EQ(locked.Pitch, 64);
  EXPECT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  EXPECT_EQ(texture->UnlockRect(1), D3D_OK);

  device->SetTexture(3, texture);
  texture->Release();
  EXPECT_EQ(backend.LiveResourceCount(), 1u);  // the device's binding keeps it
  device->SetTexture(3, nullptr);
  EXPECT_EQ(backend.LiveResourceCount(), 0u);
}

TEST_F(RecordingBackend, ResourcesOutlivingTheirDeviceFailSafely) {
  ASSERT_EQ(CreateDevice(), D3D_OK);
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(16, 0, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
  // The buffer is kept past its device on purpose. It does not keep the device alive, and locking
  // it afterwards is refused and counted as a dead use. The test still has to release it for the
  // live count to reach 0.
  device->Release();
  device = nullptr;
  EXPECT_EQ(backend.Device(), nullptr);
  void* data = nullptr;
  EXPECT_EQ(vb->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(backend.DeadResourceUses(), 1u);
  vb->Release();
}

TEST_F(RecordingBackend, VertexDeclarationsKeepTheirElements) {
  ASSERT_EQ(CreateDevice(), D3D_OK);
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                        {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}, D3DDECL_END};
  IDirect3DVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
  std::uint32_t count = 0;
  // With no array the call only reports the count, 3, which includes the D3DDECL_END marker; the
  // second call then fills an array of that size.
  ASSERT_EQ(declaration->GetDeclaration(nullptr, &count), D3D_OK);
  EXPECT_EQ(count, 3u);
  D3DVERTEXELEMENT9 read[3];
  declaration->GetDeclaration(read, &count);
  EXPECT_EQ(read[1].Offset, 12);
  EXPECT_EQ(read[2].Stream, 0xFF);
  declaration->Release();
}

}  // namespace
