// Still frames on the OpenGL device: a frame that asks for what the frame on the screen asked
// for is held (nothing drawn into the back buffer, nothing shown), and anything that makes a
// frame differ, or a wake, brings the drawing back without ever leaving a changed picture
// undrawn for more than the one frame that found the change.
#include "platform/gfx/GfxRecordingDevice.h"
#include "platform/gfx/gl/GfxGlFramePrint.h"
#include "platform/gfx/gl/GfxGlStillScreen.h"
#include "support/GlScene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using testsupport::GlScene;

namespace stillframes {

constexpr std::uint32_t kSize = 8;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

TEST(GfxGlStillScreen, HoldsAfterTwoFramesDrawnAlikeUntilAFrameDiffersOrAWake) {
  struct TStep {
    const char* what;
    std::uint64_t print;  // 0: a wake instead of a frame
    bool drawn;
    bool holdingAfter;
  };
  const TStep steps[] = {
      {"a first frame tells nothing", 7, true, false},
      {"the second alike makes the screen still", 7, true, true},
      {"a held frame alike keeps it still", 7, false, true},
      {"a held frame that differs ends the holding", 9, false, false},
      {"the frame after it is drawn; one drawn frame is not enough", 9, true, false},
      {"two drawn alike again", 9, true, true},
      {"a wake ends the holding", 0, false, false},
      {"after a wake the frame on the screen is not trusted", 9, true, false},
      {"two drawn alike after the wake", 9, true, true},
  };
  GfxGlStillScreen still;
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.print == 0) {
      still.Wake();
    } else {
      still.FrameEnded(step.print, step.drawn);
    }
    EXPECT_EQ(still.Holding(), step.holdingAfter);
  }
}

// A frame printed in three parts (a call, a vertex block, a call): each part prints alike
// whatever came before it, and the frame's print changes with any one of them.
TEST(GfxGlFramePrint, APartPrintsAloneAndTheFramePrintFollowsEveryPart) {
  struct TFrame {
    std::uint64_t parts[3];
    std::uint64_t whole;
  };
  const auto print = [](std::uint64_t first, std::uint8_t vertexByte, std::uint64_t last) {
    GfxGlFramePrint frame;
    TFrame out{};
    frame.Mix(first);
    out.parts[0] = frame.Cut();
    std::uint8_t vertices[40];
    std::memset(vertices, 0x5A, sizeof vertices);
    vertices[37] = vertexByte;
    frame.MixBytes(vertices, sizeof vertices);
    out.parts[1] = frame.Cut();
    frame.Mix(last);
    out.parts[2] = frame.Cut();
    out.whole = frame.Take();
    return out;
  };
  const TFrame before = print(1, 2, 3);
  struct TCase {
    const char* what;
    TFrame frame;
    int changedPart;  // -1: none
  };
  const TCase cases[] = {
      {"the same calls", print(1, 2, 3), -1},
      {"the first call differs", print(4, 2, 3), 0},
      {"a vertex byte differs", print(1, 9, 3), 1},
      {"the last call differs", print(1, 2, 8), 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (int part = 0; part < 3; ++part) EXPECT_EQ(c.frame.parts[part] == before.parts[part], part != c.changedPart);
    EXPECT_EQ(c.frame.whole == before.whole, c.changedPart == -1);
  }
}

// A pre-transformed quad over the left half of the screen, textured.
struct TVertex {
  float x, y, z, rhw;
  float u, v;
};
constexpr std::uint32_t kFVF = D3DFVF_XYZRHW | D3DFVF_TEX1;

class GlStillFrames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sScene = new GlScene(kSize, kSize); }
  static void TearDownTestSuite() {
    delete sScene;
    sScene = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(sScene->Ok()) << sScene->Error();
    d = sScene->Device();
    ASSERT_EQ(sScene->Reset(), D3D_OK);
    ASSERT_EQ(d->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &mTexture), D3D_OK);
    Fill(kWhite);
    sScene->Backend().HoldStillFrames(true);
  }
  void TearDown() override {
    sScene->Backend().HoldStillFrames(false);
    sScene->Backend().SeeFrames(true);
    for (GfxUnknown* made : {static_cast<GfxUnknown*>(mBack), static_cast<GfxUnknown*>(mTargetSurface),
                            static_cast<GfxUnknown*>(mTarget), static_cast<GfxUnknown*>(mTexture)}) {
      if (made) made->Release();
    }
  }

  // A 4 x 4 render target (mTarget, its surface) and the back buffer (mBack) to go back to.
  void MakeTarget() {
    ASSERT_EQ(d->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &mTarget), D3D_OK);
    ASSERT_EQ(mTarget->GetSurfaceLevel(0, &mTargetSurface), D3D_OK);
    ASSERT_EQ(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &mBack), D3D_OK);
  }

  void Fill(std::uint32_t colour) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(mTexture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    std::memcpy(locked.pBits, &colour, sizeof colour);
    mTexture->UnlockRect(0);
  }
  // One frame: the whole back buffer cleared to `clear`, the left half covered by the texture.
  void Frame(std::uint32_t clear) {
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
    const float half = kSize / 2.0f;
    const TVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1.0f, 0.0f, 0.0f},
                             {half - 0.5f, -0.5f, 0.5f, 1.0f, 1.0f, 0.0f},
                             {-0.5f, kSize - 0.5f, 0.5f, 1.0f, 0.0f, 1.0f},
                             {half - 0.5f, kSize - 0.5f, 0.5f, 1.0f, 1.0f, 1.0f}};
    d->SetTexture(0, mTexture);
    d->SetFVF(kFVF);
    ASSERT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TVertex)), D3D_OK);
    d->SetTexture(0, nullptr);
    ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }
  // The back buffer as "left right" colours.
  std::string Shown() {
    char text[32];
    std::snprintf(text, sizeof text, "%08X %08X", sScene->Pixel(0, 0), sScene->Pixel(kSize - 1, 0));
    return text;
  }
  static std::string Colours(std::uint32_t left, std::uint32_t right) {
    char text[32];
    std::snprintf(text, sizeof text, "%08X %08X", left, right);
    return text;
  }

  static inline GlScene* sScene = nullptr;
  IDirect3DDevice9* d = nullptr;
  IDirect3DTexture9* mTexture = nullptr;
  IDirect3DTexture9* mTarget = nullptr;
  IDirect3DSurface9* mTargetSurface = nullptr;
  IDirect3DSurface9* mBack = nullptr;
};

// Each frame clears and draws its quad; what the back buffer shows after it tells whether it
// was drawn.
TEST_F(GlStillFrames, AFrameLikeTheOneShownIsHeldAndAChangeIsDrawnOneFrameLater) {
  struct TStep {
    const char* what;
    std::uint32_t clear;
    std::uint32_t texel;  // the texture's bytes, changed under the same calls
    bool held;
    std::uint32_t left, right;  // the back buffer after the frame
  };
  const TStep steps[] = {
      {"first frame", kRed, kWhite, false, kWhite, kRed},
      {"the same again", kRed, kWhite, false, kWhite, kRed},
      {"still: held", kRed, kWhite, true, kWhite, kRed},
      {"a new clear colour is found in a held frame", kGreen, kWhite, true, kWhite, kRed},
      {"and drawn in the next", kGreen, kWhite, false, kWhite, kGreen},
      {"the same again", kGreen, kWhite, false, kWhite, kGreen},
      {"still again", kGreen, kWhite, true, kWhite, kGreen},
      {"new texture bytes under the same calls", kGreen, kBlue, true, kWhite, kGreen},
      {"are drawn in the next frame", kGreen, kBlue, false, kBlue, kGreen},
  };
  std::uint32_t texel = kWhite;
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.texel != texel) Fill(texel = step.texel);
    EXPECT_EQ(sScene->Backend().FrameHeld(), step.held);
    Frame(step.clear);
    EXPECT_EQ(Shown(), Colours(step.left, step.right));
  }
}

TEST_F(GlStillFrames, AWakeOrAResetDrawsTheNextFrame) {
  for (int i = 0; i < 2; ++i) Frame(kRed);
  ASSERT_TRUE(sScene->Backend().FrameHeld());
  sScene->Backend().WakeStillFrames();
  EXPECT_FALSE(sScene->Backend().FrameHeld());
  Frame(kRed);
  Frame(kRed);
  ASSERT_TRUE(sScene->Backend().FrameHeld());
  // A reset makes a new back buffer: nothing of the old frame is left to show.
  ASSERT_EQ(sScene->Reset(), D3D_OK);
  EXPECT_FALSE(sScene->Backend().FrameHeld());
  Frame(kGreen);
  EXPECT_EQ(Shown(), Colours(kWhite, kGreen));
}

// A held frame's render targets are drawn: a texture drawn in it may be sampled by later
// frames, which cannot draw it again.
TEST_F(GlStillFrames, RenderTargetsAreDrawnInHeldFrames) {
  ASSERT_NO_FATAL_FAILURE(MakeTarget());
  IDirect3DSurface9* surface = mTargetSurface;
  IDirect3DSurface9* back = mBack;
  for (int i = 0; i < 2; ++i) Frame(kRed);
  ASSERT_TRUE(sScene->Backend().FrameHeld());
  d->SetRenderTarget(0, surface);
  d->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
  d->SetRenderTarget(0, back);
  Frame(kRed);
  EXPECT_EQ(sScene->Pixel(0, 0, surface), kBlue);
}

// Frames nobody looks at (a test's program run for a digest): their draws and presentation
// leave the back buffer and the render targets as they were, a render target's clears still
// clear it (the shadows clear only where their last casters lay), the states they set are
// kept, and the first frame seen again is drawn whole though it asks for what the last seen
// frame asked for.
TEST_F(GlStillFrames, UnseenFramesDrawNothingButTheirClearsOfRenderTargets) {
  ASSERT_NO_FATAL_FAILURE(MakeTarget());
  IDirect3DSurface9* surface = mTargetSurface;
  IDirect3DSurface9* back = mBack;
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(d->GetDepthStencilSurface(&depth), D3D_OK);
  // As the shadows draw: into the target without the back buffer's depth.
  const auto intoTarget = [&](std::uint32_t clear, std::uint32_t texel) {
    d->SetDepthStencilSurface(nullptr);
    d->SetRenderTarget(0, surface);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0);
    Fill(texel);
    const TVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1.0f, 0.0f, 0.0f},
                             {1.5f, -0.5f, 0.5f, 1.0f, 1.0f, 0.0f},
                             {-0.5f, 3.5f, 0.5f, 1.0f, 0.0f, 1.0f},
                             {1.5f, 3.5f, 0.5f, 1.0f, 1.0f, 1.0f}};
    d->SetTexture(0, mTexture);
    d->SetFVF(kFVF);
    ASSERT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TVertex)), D3D_OK);
    d->SetTexture(0, nullptr);
    d->SetRenderTarget(0, back);
    d->SetDepthStencilSurface(depth);
    Fill(kWhite);
  };
  intoTarget(kRed, kGreen);
  for (int i = 0; i < 3; ++i) Frame(kRed);
  ASSERT_EQ(sScene->Pixel(0, 0, surface), kGreen);
  ASSERT_EQ(sScene->Pixel(3, 0, surface), kRed);
  ASSERT_TRUE(sScene->Backend().FrameHeld()) << "the still screen holds before the unseen frames";

  // The draws left undone into a target are counted, so that what drew it knows to draw it
  // again; those into the back buffer are not.
  const auto leftOut = [&] { return dynamic_cast<GfxRecordingDevice&>(*d).Counters().targetDrawsLeftOut; };
  EXPECT_EQ(leftOut(), 0u);
  sScene->Backend().SeeFrames(false);
  EXPECT_FALSE(sScene->Backend().FrameHeld());
  intoTarget(kBlue, kGreen);
  EXPECT_EQ(sScene->Pixel(0, 0, surface), kBlue) << "the target's draw was skipped";
  EXPECT_EQ(sScene->Pixel(3, 0, surface), kBlue) << "its clear was not";
  EXPECT_EQ(leftOut(), 1u);
  Frame(kGreen);
  EXPECT_EQ(leftOut(), 1u);
  EXPECT_EQ(Shown(), Colours(kWhite, kRed)) << "an unseen frame leaves the back buffer as it was";
  // A state set in an unseen frame holds in the next seen one: the quad is blended away.
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  Frame(kGreen);
  EXPECT_EQ(Shown(), Colours(kWhite, kRed));

  sScene->Backend().SeeFrames(true);
  EXPECT_FALSE(sScene->Backend().FrameHeld());
  Frame(kGreen);
  EXPECT_EQ(Shown(), Colours(kGreen, kGreen)) << "seen again: drawn whole, with the states the unseen frames set";
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  Frame(kRed);
  EXPECT_EQ(Shown(), Colours(kWhite, kRed));
  depth->Release();
}

TEST(GfxGlStillFramesOff, EveryFrameIsDrawnUnlessTheProgramAsks) {
  GlScene scene(kSize, kSize);
  ASSERT_TRUE(scene.Ok()) << scene.Error();
  IDirect3DDevice9* d = scene.Device();
  for (std::uint32_t colour : {kRed, kRed, kRed, kGreen}) {
    EXPECT_FALSE(scene.Backend().FrameHeld());
    d->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
    ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(scene.Pixel(0, 0), colour);
  }
}

}  // namespace stillframes
