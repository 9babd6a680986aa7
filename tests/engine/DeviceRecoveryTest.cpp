/*
 * Drives CMDevice through the loss of its Direct3D device, with a recording backend in place of
 * the driver. The pattern is the same throughout: simulate a loss, call Present once to notice it,
 * then call Present again until the device can be reset and rebuilt. The tests then compare what
 * the device reports (IsReady, WasRebuilt, its messages) with what the backend counted: resets,
 * killed resources and uses of dead resources. The last two tests need no loss; they cover marking
 * buffers lost and the frame lock.
 */
#include "DeviceFixture.h"

#include "engine/textures/Texture.h"
#include "engine/device/VertexBuffer.h"
#include "platform/gfx/GfxRecordingResources.h"

#include <gmock/gmock.h>

#include <thread>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

using DeviceRecovery = DeviceFixture;

// Counts the two notifications an effect gets around a reset. It is reference counted, so it is
// made with new and given up through ReleaseEffect rather than deleted.
class CountingEffect final : public GfxRefCounted<ID3DXEffect> {
 public:
  HRESULT OnLostDevice() override {
    ++lost;
    return D3D_OK;
  }
  HRESULT OnResetDevice() override {
    ++reset;
    return D3D_OK;
  }
  int lost = 0;
  int reset = 0;
};

// A changed id shows that a new Direct3D buffer was made, which comparing addresses could not,
// since an address can be reused. The buffer must come from the recording backend, because the
// result of the cast is used unchecked.
std::uint32_t IdOf(IDirect3DVertexBuffer9* buffer) {
  return dynamic_cast<GfxRecordingVertexBuffer*>(buffer)->Id();
}

TEST_F(DeviceRecovery, LostDeviceIsRebuiltOnTheFirstFrameThatCanReset) {
  CMDevice& d = Create();
  CMVertexBuffer* quads = nullptr;
  d.GetQuadBatch(&quads, nullptr, nullptr);
  std::uint32_t quadId = IdOf(quads->GetD3DBuffer());
  d.Present();
  EXPECT_TRUE(d.IsReady());
  EXPECT_EQ(Recording().PresentCount(), 1u);

  lines.clear();
  // The next Present finds the loss, the two after it get the two refusals, and the fourth does
  // the rebuild.
  backend.SimulateDeviceLoss(2);  // the driver says "not yet" twice
  d.Present();
  EXPECT_FALSE(d.IsReady());
  d.Present();
  d.Present();
  EXPECT_FALSE(d.IsReady());
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(backend.CallCount("Reset"), 0u);

  backend.ClearLog();
  d.Present();  // DEVICENOTRESET: the rebuild
  EXPECT_TRUE(d.IsReady());
  EXPECT_TRUE(d.WasRebuilt());
  // This test registers nothing of its own, so the 3 buffers are the ones the device made for
  // itself.
  EXPECT_THAT(lines, ElementsAre("Rebuilding the Device....", "Clearing 3 VB\nClearing 0 Textures",
                                 "SUCCESS!!!! Rebuilding the Device...."));
  // Two waits of 100 in the whole recovery, one for each "not yet".
  EXPECT_THAT(sleeps, ElementsAre(100u, 100u));
  EXPECT_EQ(Recording().ResetCount(), 1u);

  // Nothing was left for the reset to destroy, and the shared buffers were made again.
  EXPECT_EQ(backend.KilledResourceCount(), 0u);
  EXPECT_NE(IdOf(quads->GetD3DBuffer()), quadId);
  // The CMVertexBuffer pointer outlives the rebuild while the Direct3D buffer inside it is
  // replaced. It still reports lost because the new buffer has none of the old contents, so its
  // user has to fill it again.
  EXPECT_TRUE(quads->IsLost());
  void* data = nullptr;
  ASSERT_EQ(quads->Lock(&data, D3DLOCK_DISCARD), D3D_OK);
  quads->Unlock();
  EXPECT_EQ(backend.DeadResourceUses(), 0u);

  // The defaults were set again after the reset.
  GfxRecordingDevice& r = Recording();
  EXPECT_EQ(r.RenderState(D3DRS_NORMALIZENORMALS), 1u);
  EXPECT_EQ(r.RenderState(D3DRS_CULLMODE), D3DCULL_CW);
  EXPECT_EQ(r.TextureStageState(0, D3DTSS_ALPHAOP), D3DTOP_MODULATE);
  EXPECT_EQ(r.Material().Diffuse.r, 1.0f);

  // The rebuilt flag lasts exactly one frame.
  d.Present();
  EXPECT_FALSE(d.WasRebuilt());
  EXPECT_TRUE(d.IsReady());
  // Six calls to Present were made but only the first and the last are counted; the frames spent
  // lost or rebuilding show nothing.
  EXPECT_EQ(Recording().PresentCount(), 2u);
}

TEST_F(DeviceRecovery, AFailedResetIsTriedAgainNextFrame) {
  CMDevice& d = Create();
  backend.SimulateDeviceLoss();
  // The first Present finds the loss, the second runs into the failing reset, and the third
  // succeeds.
  backend.FailNextResets(1);
  d.Present();
  lines.clear();
  d.Present();
  EXPECT_FALSE(d.IsReady());
  EXPECT_FALSE(d.WasRebuilt());
  EXPECT_THAT(lines, Not(Contains("SUCCESS!!!! Rebuilding the Device....")));
  d.Present();
  EXPECT_TRUE(d.IsReady());
  EXPECT_TRUE(d.WasRebuilt());
  // The resources were released once, before the first attempt.
  int clearing = 0;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // buffer and texture counts share one message, so one release adds 1.
  for (const std::string& line : lines) clearing += line.rfind("Clearing", 0) == 0;
  EXPECT_EQ(clearing, 1);
  EXPECT_EQ(backend.KilledResourceCount(), 0u);
}

TEST_F(DeviceRecovery, RegisteredResourcesAreReleasedAndMadeAgain) {
  CMDevice& d = Create();
  IDirect3DDevice9* d3d = d.GetD3DDevice();

  CMTexture texture;
  texture.mWidth = texture.mHeight = 128;
  texture.mFlags = CMTexture::FLAG_DYNAMIC;
  ASSERT_EQ(d3d->CreateTexture(128, 128, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture.mD3DTexture),
            D3D_OK);
  d.AddTexture(&texture);

  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(d3d->CreateCubeTexture(512, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &cube), D3D_OK);
  // The address of the variable is registered, not the texture: the rebuild releases the old
  // texture and stores the new one in the same variable. The variable must therefore stay alive
  // until it is removed from the list.
  d.GetResources().AddCubeTarget(&cube, D3DFMT_X8R8G8B8);

  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(d3d->CreateOffscreenPlainSurface(256, 64, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &surface), D3D_OK);
  D3DSURFACE_DESC surfaceDesc{};
  surface->GetDesc(&surfaceDesc);
  d.GetResources().AddSurface(&surface, surfaceDesc);

  auto* effect = new CountingEffect;
  d.AddEffect(effect);

  lines.clear();
  backend.SimulateDeviceLoss();
  d.Present();
  d.Present();
  ASSERT_TRUE(d.WasRebuilt());
  // The cube target and the surface are not part of this count; the 1 is the texture given to
  // AddTexture.
  EXPECT_THAT(lines, Contains("Clearing 3 VB\nClearing 1 Textures"));
  EXPECT_EQ(backend.KilledResourceCount(), 0u);

  ASSERT_NE(texture.mD3DTexture, nullptr);
  D3DSURFACE_DESC desc{};
  texture.mD3DTexture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 128u);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(desc.Usage, D3DUSAGE_DYNAMIC);
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  ASSERT_NE(cube, nullptr);
  cube->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 512u);
  EXPECT_EQ(desc.Usage, D3DUSAGE_RENDERTARGET);
  ASSERT_NE(surface, nullptr);
  surface->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 256u);
  EXPECT_EQ(desc.Height, 64u);
  EXPECT_EQ(effect->lost, 1);
  EXPECT_EQ(effect->reset, 1);

  texture.Release();  // leaves the device's list and releases the Direct3D texture
  // Removal looks for the current pointer value, so it has to use the rebuilt cube and come before
  // the Release.
  d.GetResources().RemoveCubeTarget(cube);
  cube->Release();
  d.GetResources().RemoveSurface(surface);
  surface->Release();
  d.ReleaseEffect(effect);
}

TEST_F(DeviceRecovery, ADefaultPoolResourceNobodyRebuildsIsCaught) {
  CMDevice& d = Create();
  IDirect3DVertexBuffer9* forgotten = nullptr;
  // Made directly on the Direct3D device, so CMDevice has no record of it and cannot release it
  // before the reset. This shows that the zero counts in the other tests can really fail.
  ASSERT_EQ(d.GetD3DDevice()->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &forgotten), D3D_OK);
  backend.SimulateDeviceLoss();
  d.Present();
  d.Present();
  EXPECT_EQ(backend.KilledResourceCount(), 1u);
  void* data = nullptr;
  EXPECT_EQ(forgotten->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(backend.DeadResourceUses(), 1u);
  forgotten->Release();
}

TEST_F(DeviceRecovery, CachedStatesAreSetAgainAfterAReset) {
  CMDevice& d = Create();
  CMTexture texture;
  texture.mFlags = CMTexture::FLAG_UNLIT;
  // A managed texture survives the reset, so the same pointer can be bound again afterwards.
  ASSERT_EQ(d.GetD3DDevice()->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture.mD3DTexture),
            D3D_OK);
  d.SetTexture(&texture);
  EXPECT_EQ(Recording().RenderState(D3DRS_LIGHTING), 0u);
  backend.SimulateDeviceLoss();
  d.Present();
  d.Present();
  ASSERT_TRUE(d.WasRebuilt());
  EXPECT_EQ(Recording().Texture(0), nullptr);  // the reset unbound it

  backend.ClearLog();
  d.SetTexture(&texture);
  EXPECT_EQ(Recording().Texture(0), texture.mD3DTexture);
  EXPECT_EQ(Recording().RenderState(D3DRS_LIGHTING), 0u);
  std::uint32_t id = dynamic_cast<GfxRecordingTexture*>(texture.mD3DTexture)->Id();
  // This texture was already the last one set and lighting was already off. Both calls still
  // appear, so the rebuild must have dropped the cached values; a stale cache would have skipped
  // them.
  EXPECT_THAT(backend.Log(), ElementsAre("SetRenderState(137, 0)", "SetTexture(0, #" + std::to_string(id) + ")"));
  texture.Release();
}

TEST_F(DeviceRecovery, InvalidateMarksEveryVertexBufferLost) {
  CMDevice& d = Create();
  CMVertexBuffer* mine = d.CreateVertexBuffer(256, 0);
  EXPECT_FALSE(mine->IsLost());
  d.InvalidateVertexBuffers();
  EXPECT_TRUE(mine->IsLost());
  // The device's own shared buffers are marked as well as the caller's.
  EXPECT_TRUE(d.GetLargeSquadBuffer()->IsLost());
  d.DeleteVertexBuffer(mine);
}

TEST_F(DeviceRecovery, TheFrameLockIsReentrant) {
  CMDevice& d = Create();
  d.Lock();
  // With a lock that is not recursive, this second call on the same thread would hang.
  d.Lock();
  d.Unlock();
  d.Unlock();
  bool entered = false;
  std::thread other([&] {
    d.Lock();
    entered = true;
    d.Unlock();
  });
  // Returns only if the two Unlock calls really freed the lock for another thread. It also makes
  // reading the flag afterwards free of a race.
  other.join();
  EXPECT_TRUE(entered);
}

}  // namespace
