// Tiny scenes drawn by the OpenGL backend and read back, one per Direct3D rule the engine
// relies on. 2D probes compare exactly; 3D probes within 2 per channel.
#include "support/ColourNear.h"
#include "support/GlScene.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using testsupport::ColourNear;
using testsupport::FloatBits;
using testsupport::GlScene;

namespace {

constexpr std::uint32_t kSize = 8;
constexpr std::uint32_t kTolerance3D = 2;

// A pre-transformed vertex with a colour and one coordinate set.
struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
constexpr std::uint32_t kScreenFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A world-space vertex with a colour and one coordinate set.
struct WorldVertex {
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};
constexpr std::uint32_t kWorldFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct LitVertex {
  float x, y, z;
  float nx, ny, nz;
};
constexpr std::uint32_t kLitFVF = D3DFVF_XYZ | D3DFVF_NORMAL;

D3DMATRIX Identity() {
  D3DMATRIX m{};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

// Direct3D's left-handed orthographic projection of a w x h view, depth zn..zf onto 0..1.
D3DMATRIX Ortho(float w, float h, float zn, float zf) {
  D3DMATRIX m{};
  m.m[0][0] = 2.0f / w;
  m.m[1][1] = 2.0f / h;
  m.m[2][2] = 1.0f / (zf - zn);
  m.m[3][2] = zn / (zn - zf);
  m.m[3][3] = 1.0f;
  return m;
}

// A screen-space rectangle [x1, x2) x [y1, y2) as Direct3D fills it: pixel centres on
// integers, so the corners sit half a pixel up and left of the first pixel.
void ScreenQuad(IDirect3DDevice9* d, float x1, float y1, float x2, float y2, D3DCOLOR colour, float z = 0.5f,
                float u1 = 0.0f, float v1 = 0.0f, float u2 = 1.0f, float v2 = 1.0f) {
  const ScreenVertex quad[4] = {{x1 - 0.5f, y1 - 0.5f, z, 1.0f, colour, u1, v1},
                                {x2 - 0.5f, y1 - 0.5f, z, 1.0f, colour, u2, v1},
                                {x1 - 0.5f, y2 - 0.5f, z, 1.0f, colour, u1, v2},
                                {x2 - 0.5f, y2 - 0.5f, z, 1.0f, colour, u2, v2}};
  d->SetFVF(kScreenFVF);
  ASSERT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), D3D_OK);
}

// A world quad in the z plane, x and y from -1 to 1 times `half`, as a strip.
void WorldQuad(IDirect3DDevice9* d, float z, D3DCOLOR colour, float half = 1.0f, float cx = 0.0f) {
  const WorldVertex quad[4] = {{cx - half, half, z, colour, 0.0f, 0.0f},
                               {cx + half, half, z, colour, 1.0f, 0.0f},
                               {cx - half, -half, z, colour, 0.0f, 1.0f},
                               {cx + half, -half, z, colour, 1.0f, 1.0f}};
  d->SetFVF(kWorldFVF);
  ASSERT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(WorldVertex)), D3D_OK);
}

// A texture filled from 32-bit colours through the format's own packing, or from raw bytes.
IDirect3DTexture9* MakeTexture(IDirect3DDevice9* d, std::uint32_t w, std::uint32_t h, D3DFORMAT format,
                               const std::vector<std::uint8_t>& bytes, std::uint32_t levels = 1) {
  IDirect3DTexture9* texture = nullptr;
  if (d->CreateTexture(w, h, levels, 0, format, D3DPOOL_MANAGED, &texture) != D3D_OK) return nullptr;
  D3DLOCKED_RECT locked{};
  if (texture->LockRect(0, &locked, nullptr, 0) != D3D_OK) return texture;
  std::memcpy(locked.pBits, bytes.data(), bytes.size());
  texture->UnlockRect(0);
  return texture;
}

std::vector<std::uint8_t> Argb(const std::vector<std::uint32_t>& colours) {
  std::vector<std::uint8_t> bytes(colours.size() * 4);
  std::memcpy(bytes.data(), colours.data(), bytes.size());
  return bytes;
}

// Stage 0 shows one argument, colour and alpha; later stages off.
void ShowOnly(IDirect3DDevice9* d, std::uint32_t arg) {
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, arg);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, arg);
}

void FlatScene(IDirect3DDevice9* d) {
  d->SetRenderState(D3DRS_LIGHTING, 0);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
}

struct RenderTarget {
  IDirect3DTexture9* texture = nullptr;
  IDirect3DSurface9* surface = nullptr;
  ~RenderTarget() {
    if (surface) surface->Release();
    if (texture) texture->Release();
  }
};

void MakeRenderTarget(IDirect3DDevice9* d, std::uint32_t size, D3DFORMAT format, RenderTarget& rt) {
  ASSERT_EQ(d->CreateTexture(size, size, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &rt.texture), D3D_OK);
  ASSERT_EQ(rt.texture->GetSurfaceLevel(0, &rt.surface), D3D_OK);
}

void SetBackBuffer(IDirect3DDevice9* d) {
  IDirect3DSurface9* back = nullptr;
  d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  d->SetRenderTarget(0, back);
  back->Release();
}

// Every scene starts from a device reset: Direct3D's default states, the whole back buffer.
class GlRules : public ::testing::Test {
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
  }
  std::uint32_t At(std::uint32_t x, std::uint32_t y, IDirect3DSurface9* target = nullptr) {
    return sScene->Pixel(x, y, target);
  }
  // The picture as letters, one per pixel, for exact comparison of coverage.
  std::string Map(std::uint32_t colour, IDirect3DSurface9* target = nullptr) {
    std::vector<std::uint32_t> pixels = sScene->Read(target);
    std::string map;
    std::uint32_t width = target ? 4 : kSize;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      map += pixels[i] == colour ? '#' : '.';
      if ((i + 1) % width == 0) map += '\n';
    }
    return map;
  }

  static inline GlScene* sScene = nullptr;
  IDirect3DDevice9* d = nullptr;
};

TEST_F(GlRules, PretransformedQuadIsPixelExactAtPixelCentres) {
  FlatScene(d);
  // A 4 x 4 texture of distinct texels lands texel for pixel on a 4 x 4 quad.
  std::vector<std::uint32_t> texels(16);
  for (std::uint32_t i = 0; i < 16; ++i) texels[i] = 0xFF000000u | (i * 0x0F0B07u);
  IDirect3DTexture9* texture = MakeTexture(d, 4, 4, D3DFMT_A8R8G8B8, Argb(texels));
  ASSERT_NE(texture, nullptr);
  d->SetTexture(0, texture);
  ShowOnly(d, D3DTA_TEXTURE);
  ScreenQuad(d, 2, 3, 6, 7, 0xFFFFFFFFu);
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) EXPECT_EQ(At(2 + x, 3 + y), texels[y * 4 + x]) << x << "," << y;
  }
  // Untextured, the same quad covers exactly those 16 pixels.
  d->SetTexture(0, nullptr);
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  ShowOnly(d, D3DTA_DIFFUSE);
  ScreenQuad(d, 2, 3, 6, 7, 0xFF00FF00u);
  EXPECT_EQ(Map(0xFF00FF00u),
            "........\n"
            "........\n"
            "........\n"
            "..####..\n"
            "..####..\n"
            "..####..\n"
            "..####..\n"
            "........\n");
  // World geometry lands on the same pixel centres: edges a quarter pixel inside pixel
  // boundaries (screen 0.25 to 4.25 both ways) cover pixels 1 to 4.
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  const float lo = 0.25f / 4.0f - 1.0f, hi = 4.25f / 4.0f - 1.0f;
  const WorldVertex quad[4] = {{lo, -lo, 0.5f, 0xFF0000FFu, 0, 0},
                               {hi, -lo, 0.5f, 0xFF0000FFu, 0, 0},
                               {lo, -hi, 0.5f, 0xFF0000FFu, 0, 0},
                               {hi, -hi, 0.5f, 0xFF0000FFu, 0, 0}};
  d->SetFVF(kWorldFVF);
  ASSERT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(WorldVertex)), D3D_OK);
  EXPECT_EQ(Map(0xFF0000FFu),
            "........\n"
            ".####...\n"
            ".####...\n"
            ".####...\n"
            ".####...\n"
            "........\n"
            "........\n"
            "........\n");
  texture->Release();
}

// One texel of each texture format, drawn into an A8R8G8B8 render target so that alpha
// shows too.
TEST_F(GlRules, EveryTextureFormatReadsAsItsColour) {
  struct Probe {
    D3DFORMAT format;
    std::vector<std::uint8_t> texel;  // bytes of one texel (one 4 x 4 block for DXT)
    std::uint32_t expected;
  };
  const std::vector<Probe> probes = {
      {D3DFMT_A8R8G8B8, {0x30, 0x60, 0x90, 0x80}, 0x80906030u},
      {D3DFMT_X8R8G8B8, {0x30, 0x60, 0x90, 0x00}, 0xFF906030u},
      {D3DFMT_R8G8B8, {0x30, 0x60, 0x90}, 0xFF906030u},
      {D3DFMT_R5G6B5, {0x1F, 0xF8}, 0xFFFF00FFu},        // red and blue full, green 0
      {D3DFMT_X1R5G5B5, {0xE0, 0x03}, 0xFF00FF00u},      // green full, top bit clear
      {D3DFMT_A1R5G5B5, {0x1F, 0x7C}, 0x00FF00FFu},      // red and blue, alpha 0
      {D3DFMT_A4R4G4B4, {0xF0, 0x8F}, 0x88FFFF00u},      // alpha 8, red F, green F, blue 0
      {D3DFMT_X4R4G4B4, {0x0F, 0x0F}, 0xFFFF00FFu},
      // DXT1: both end colours pure blue, every index 0.
      {D3DFMT_DXT1, {0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0}, 0xFF0000FFu},
      // DXT3: explicit alpha 0x8 (0x88), colours pure red.
      {D3DFMT_DXT3, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}, 0x88FF0000u},
      // DXT5: alpha end points 0x40 and 0x40, colours pure green.
      {D3DFMT_DXT5, {0x40, 0x40, 0, 0, 0, 0, 0, 0, 0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0}, 0x4000FF00u},
  };
  RenderTarget rt;
  MakeRenderTarget(d, 4, D3DFMT_A8R8G8B8, rt);
  ASSERT_EQ(d->SetRenderTarget(0, rt.surface), D3D_OK);
  FlatScene(d);
  ShowOnly(d, D3DTA_TEXTURE);
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.format);
    const bool block = probe.texel.size() >= 8 && probe.format >= D3DFMT_DXT1;
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < (block ? 1 : 16); ++i) bytes.insert(bytes.end(), probe.texel.begin(), probe.texel.end());
    IDirect3DTexture9* texture = MakeTexture(d, 4, 4, probe.format, bytes);
    ASSERT_NE(texture, nullptr);
    d->SetTexture(0, texture);
    ScreenQuad(d, 0, 0, 4, 4, 0xFFFFFFFFu);
    EXPECT_EQ(At(1, 2, rt.surface), probe.expected);
    d->SetTexture(0, nullptr);
    texture->Release();
  }
}

TEST_F(GlRules, ClearAndDrawingStayInsideTheViewport) {
  FlatScene(d);
  D3DVIEWPORT9 vp{2, 1, 3, 4, 0.0f, 1.0f};
  d->SetViewport(&vp);
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
  const std::string inside =
      "........\n"
      "..###...\n"
      "..###...\n"
      "..###...\n"
      "..###...\n"
      "........\n"
      "........\n"
      "........\n";
  EXPECT_EQ(Map(0xFFFF0000u), inside);
  // A screen quad over the whole target, and a world quad far larger than the view.
  ShowOnly(d, D3DTA_DIFFUSE);
  ScreenQuad(d, 0, 0, 8, 8, 0xFF00FF00u);
  EXPECT_EQ(Map(0xFF00FF00u), inside);
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
  WorldQuad(d, 0.5f, 0xFF0000FFu, 10.0f);
  EXPECT_EQ(Map(0xFF0000FFu), inside);
  // Rectangles are cut to the viewport too.
  const D3DRECT rects[1] = {{0, 0, 3, 2}};
  d->Clear(1, rects, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
  EXPECT_EQ(Map(0xFFFFFFFFu),
            "........\n"
            "..#.....\n"
            "........\n"
            "........\n"
            "........\n"
            "........\n"
            "........\n"
            "........\n");
}

// The scissor rectangle cuts draws and clears, whole or by rectangle, further than the viewport
// while it is on; a new render target resets it to the whole of that target, whose draws are
// then not cut, and switching the test off lifts it.
TEST_F(GlRules, TheScissorCutsDrawsAndClearsUntilATargetSwitchOrItIsOff) {
  FlatScene(d);
  ShowOnly(d, D3DTA_DIFFUSE);
  D3DVIEWPORT9 vp{1, 0, 7, 8, 0.0f, 1.0f};
  d->SetViewport(&vp);
  const D3DRECT scissor{0, 2, 5, 6};
  ASSERT_EQ(d->SetScissorRect(&scissor), D3D_OK);
  // Set but switched off: nothing is cut beyond the viewport.
  ScreenQuad(d, 0, 0, 8, 8, 0xFF00FF00u);
  EXPECT_EQ(Map(0xFF00FF00u),
            ".#######\n"
            ".#######\n"
            ".#######\n"
            ".#######\n"
            ".#######\n"
            ".#######\n"
            ".#######\n"
            ".#######\n");
  d->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
  const std::string cut =
      "........\n"
      "........\n"
      ".####...\n"
      ".####...\n"
      ".####...\n"
      ".####...\n"
      "........\n"
      "........\n";
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
  EXPECT_EQ(Map(0xFFFF0000u), cut);
  ScreenQuad(d, 0, 0, 8, 8, 0xFF0000FFu);
  EXPECT_EQ(Map(0xFF0000FFu), cut);
  WorldQuad(d, 0.5f, 0xFFFFFFFFu, 10.0f);
  EXPECT_EQ(Map(0xFFFFFFFFu), cut);
  const D3DRECT corner[1] = {{3, 0, 8, 3}};
  d->Clear(1, corner, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  EXPECT_EQ(Map(0xFF000000u),
            "#.......\n"
            "#.......\n"
            "#..##...\n"
            "#.......\n"
            "#.......\n"
            "#.......\n"
            "#.......\n"
            "#.......\n");
  EXPECT_EQ(d->SetScissorRect(nullptr), D3DERR_INVALIDCALL);
  const D3DRECT inverted{4, 0, 2, 8};
  EXPECT_EQ(d->SetScissorRect(&inverted), D3DERR_INVALIDCALL);

  // A texture target is drawn whole, with the test still on.
  RenderTarget rt;
  MakeRenderTarget(d, 4, D3DFMT_A8R8G8B8, rt);
  ASSERT_EQ(d->SetRenderTarget(0, rt.surface), D3D_OK);
  FlatScene(d);
  ShowOnly(d, D3DTA_DIFFUSE);
  ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
  ScreenQuad(d, 0, 0, 4, 4, 0xFF00FF00u);
  EXPECT_EQ(Map(0xFF00FF00u, rt.surface),
            "####\n"
            "####\n"
            "####\n"
            "####\n");
  // Back on the back buffer the rectangle is its whole again until set anew; off, nothing cuts.
  SetBackBuffer(d);
  FlatScene(d);
  ShowOnly(d, D3DTA_DIFFUSE);
  ScreenQuad(d, 0, 0, 8, 8, 0xFF00FF00u);
  EXPECT_EQ(At(7, 7), 0xFF00FF00u);
  ASSERT_EQ(d->SetScissorRect(&scissor), D3D_OK);
  ScreenQuad(d, 0, 0, 8, 8, 0xFF0000FFu);
  EXPECT_EQ(At(7, 7), 0xFF00FF00u);
  EXPECT_EQ(At(0, 2), 0xFF0000FFu);
  d->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
  ScreenQuad(d, 0, 0, 8, 8, 0xFFFFFFFFu);
  EXPECT_EQ(At(7, 7), 0xFFFFFFFFu);
}

TEST_F(GlRules, DepthIsZeroToOneAsDirect3DWritesIt) {
  FlatScene(d);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0);
  ShowOnly(d, D3DTA_DIFFUSE);
  // Identity matrices: clip z is the depth Direct3D writes, 0.25 in front of 0.5 and 0.75
  // behind it. Left half near, right half far.
  WorldQuad(d, 0.25f, 0xFF00FF00u, 0.5f, -0.5f);
  WorldQuad(d, 0.75f, 0xFFFF0000u, 0.5f, 0.5f);
  EXPECT_EQ(At(2, 4), 0xFF00FF00u);
  EXPECT_EQ(At(5, 4), 0xFF000000u);
  // The viewport's depth range maps into the buffer the same way: 0.75 within 0.5..0.6 is 0.575.
  D3DVIEWPORT9 vp{0, 0, kSize, kSize, 0.5f, 0.6f};
  d->SetViewport(&vp);
  d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.57f, 0);
  WorldQuad(d, 0.75f, 0xFF0000FFu, 1.0f);
  EXPECT_EQ(At(5, 4), 0xFF000000u);
  d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.58f, 0);
  WorldQuad(d, 0.75f, 0xFF0000FFu, 1.0f);
  EXPECT_EQ(At(5, 4), 0xFF0000FFu);
  // Screen vertices take their z as the depth itself.
  d->SetViewport(nullptr);
  D3DVIEWPORT9 whole{0, 0, kSize, kSize, 0.0f, 1.0f};
  d->SetViewport(&whole);
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 0.5f, 0);
  ScreenQuad(d, 0, 0, 4, 8, 0xFFFFFF00u, 0.4f);
  ScreenQuad(d, 4, 0, 8, 8, 0xFFFFFF00u, 0.6f);
  EXPECT_EQ(At(1, 1), 0xFFFFFF00u);
  EXPECT_EQ(At(6, 1), 0xFF000000u);
}

// A clear of the depth buffer alone lands before the next draw that tests depth, whatever
// target that draw goes to and whatever drew without depth in between; a later clear of the
// whole buffer wins over it.
TEST_F(GlRules, ADepthClearHoldsForTheNextDrawThatTestsDepthInAnyTarget) {
  FlatScene(d);
  ShowOnly(d, D3DTA_DIFFUSE);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  D3DVIEWPORT9 whole{0, 0, kSize, kSize, 0.0f, 1.0f};
  d->SetViewport(&whole);
  // Depth 1 everywhere, then 0.5 asked for; a draw without depth passes wherever it lies.
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  ScreenQuad(d, 0, 0, 2, 2, 0xFFFFFFFFu, 0.9f);
  EXPECT_EQ(At(1, 1), 0xFFFFFFFFu);
  // The first draw that tests depth is one into a smaller texture target: the clear still
  // covers the whole depth buffer, so a far quad back on the screen stays hidden everywhere.
  RenderTarget rt;
  MakeRenderTarget(d, 4, D3DFMT_A8R8G8B8, rt);
  ASSERT_EQ(d->SetRenderTarget(0, rt.surface), D3D_OK);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  ScreenQuad(d, 0, 0, 4, 4, 0xFF00FF00u, 0.25f);
  ScreenQuad(d, 0, 0, 4, 4, 0xFFFF0000u, 0.75f);
  EXPECT_EQ(Map(0xFF00FF00u, rt.surface),
            "####\n"
            "####\n"
            "####\n"
            "####\n");
  SetBackBuffer(d);
  d->SetViewport(&whole);
  ScreenQuad(d, 0, 0, 8, 8, 0xFFFF0000u, 0.75f);
  EXPECT_EQ(At(6, 6), 0xFF000000u);
  EXPECT_EQ(At(1, 1), 0xFFFFFFFFu);
  // A held clear that a whole clear of colour and depth follows gives way to it.
  d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.1f, 0);
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 0.9f, 0);
  ScreenQuad(d, 0, 0, 8, 8, 0xFF0000FFu, 0.75f);
  EXPECT_EQ(At(6, 6), 0xFF0000FFu);
  // One that only part of the buffer is cleared after is made first, under that part.
  d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.1f, 0);
  const D3DRECT left = {0, 0, 4, 8};
  d->Clear(1, &left, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  ScreenQuad(d, 0, 0, 8, 8, 0xFFFFFF00u, 0.5f);
  EXPECT_EQ(At(1, 6), 0xFFFFFF00u);
  EXPECT_EQ(At(6, 6), 0xFF0000FFu);
}

// Two screen triangles, the left wound clockwise on screen, the right counter-clockwise.
void WindingPair(IDirect3DDevice9* d) {
  const ScreenVertex left[3] = {{0, 0, 0.5f, 1, 0xFFFF0000u, 0, 0},
                                {4, 0, 0.5f, 1, 0xFFFF0000u, 0, 0},
                                {0, 8, 0.5f, 1, 0xFFFF0000u, 0, 0}};
  const ScreenVertex right[3] = {{4, 0, 0.5f, 1, 0xFF00FF00u, 0, 0},
                                 {4, 8, 0.5f, 1, 0xFF00FF00u, 0, 0},
                                 {8, 0, 0.5f, 1, 0xFF00FF00u, 0, 0}};
  d->SetFVF(kScreenFVF);
  d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, left, sizeof(ScreenVertex));
  d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, right, sizeof(ScreenVertex));
}

TEST_F(GlRules, CullingFollowsOnScreenWindingInEveryTarget) {
  RenderTarget rt;
  MakeRenderTarget(d, kSize, D3DFMT_X8R8G8B8, rt);
  struct Case {
    D3DCULL cull;
    bool left, right;  // which triangle stays
  };
  const Case cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CW, false, true}, {D3DCULL_CCW, true, false}};
  for (bool intoTexture : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(intoTexture ? "render target, cull " : "back buffer, cull ") + std::to_string(c.cull));
      if (intoTexture) {
        d->SetRenderTarget(0, rt.surface);
      } else {
        SetBackBuffer(d);
      }
      FlatScene(d);
      ShowOnly(d, D3DTA_DIFFUSE);
      d->SetRenderState(D3DRS_CULLMODE, c.cull);
      WindingPair(d);
      IDirect3DSurface9* target = intoTexture ? rt.surface : nullptr;
      EXPECT_EQ(At(1, 1, target), c.left ? 0xFFFF0000u : 0xFF000000u);
      EXPECT_EQ(At(6, 1, target), c.right ? 0xFF00FF00u : 0xFF000000u);
    }
  }
  SetBackBuffer(d);
  // The same holds for world geometry under a projection: a clockwise quad strip survives
  // the default CCW culling.
  FlatScene(d);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  ShowOnly(d, D3DTA_DIFFUSE);
  WorldQuad(d, 0.5f, 0xFF0000FFu);  // top-left, top-right, bottom-left: clockwise on screen
  EXPECT_EQ(At(4, 4), 0xFF0000FFu);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  WorldQuad(d, 0.5f, 0xFF0000FFu);
  EXPECT_EQ(At(4, 4), 0xFF000000u);
}

TEST_F(GlRules, DirectionalLightAndAmbient) {
  FlatScene(d);
  d->SetRenderState(D3DRS_LIGHTING, 1);
  d->SetRenderState(D3DRS_AMBIENT, 0x00202020u);
  // The light travels into the screen at 60 degrees from the normal: N.L = 0.5.
  testsupport::SunAndMaterial(d, {0.5f, 0.5f, 0.5f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, -0.8660254f, 0.5f});
  // A view that looks along +z from behind the quad, so lights stay in world space.
  D3DMATRIX view = Identity();
  view.m[3][2] = 1.0f;
  d->SetTransform(D3DTS_VIEW, &view);
  D3DMATRIX projection = Ortho(2.0f, 2.0f, 0.0f, 10.0f);
  d->SetTransform(D3DTS_PROJECTION, &projection);
  const LitVertex quad[4] = {{-1, 1, 0, 0, 0, -1}, {1, 1, 0, 0, 0, -1}, {-1, -1, 0, 0, 0, -1}, {1, -1, 0, 0, 0, -1}};
  d->SetFVF(kLitFVF);
  ShowOnly(d, D3DTA_DIFFUSE);
  ASSERT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex)), D3D_OK);
  // 0.5 x 0.5 x 255 diffuse plus 0x20 ambient.
  EXPECT_TRUE(ColourNear(At(4, 4), 0xFF000000u | 0x606060u, kTolerance3D));

  // Without normals a vertex gets the ambient light alone.
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  WorldQuad(d, 0.5f, 0xFFFFFFFFu);
  EXPECT_TRUE(ColourNear(At(4, 4), 0xFF202020u, kTolerance3D));
}

TEST_F(GlRules, SpecularLightIsAddedAfterTheStagesWhereItFalls) {
  FlatScene(d);
  d->SetRenderState(D3DRS_LIGHTING, 1);
  d->SetRenderState(D3DRS_AMBIENT, 0);
  D3DMATERIAL9 material{};
  material.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
  material.Power = 1.0f;
  d->SetMaterial(&material);
  // A white highlight back at the viewer, who looks along +z from just behind the quad.
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
  light.Direction = {0.0f, 0.0f, 1.0f};
  d->SetLight(0, &light);
  d->LightEnable(0, 1);
  D3DMATRIX view = Identity();
  view.m[3][2] = 1.0f;
  d->SetTransform(D3DTS_VIEW, &view);
  D3DMATRIX projection = Ortho(2.0f, 2.0f, 0.0f, 10.0f);
  d->SetTransform(D3DTS_PROJECTION, &projection);
  // The stage gives black whatever the vertex colour: only light added after it shows.
  d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000u);
  ShowOnly(d, D3DTA_TFACTOR);
  const LitVertex quad[4] = {{-1, 1, 0, 0, 0, -1}, {1, 1, 0, 0, 0, -1}, {-1, -1, 0, 0, 0, -1}, {1, -1, 0, 0, 0, -1}};
  for (const bool specular : {true, false}) {
    SCOPED_TRACE(specular);
    d->SetRenderState(D3DRS_SPECULARENABLE, specular ? 1 : 0);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    d->SetFVF(kLitFVF);
    ASSERT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex)), D3D_OK);
    const std::uint32_t pixel = At(4, 4);
    if (specular) {
      // Grey near white: the pixel lies a little off the line back to the viewer.
      EXPECT_TRUE((pixel & 0xFFu) > 0xC0u && ColourNear(pixel, 0xFF000000u | (pixel & 0xFFu) * 0x010101u, 1))
          << std::hex << pixel;
    } else {
      EXPECT_EQ(pixel, 0xFF000000u);
    }
  }
  // A vertex without a normal catches no highlight.
  d->SetRenderState(D3DRS_SPECULARENABLE, 1);
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
  WorldQuad(d, 0.5f, 0xFFFFFFFFu);
  EXPECT_EQ(At(4, 4), 0xFF000000u);
}

TEST_F(GlRules, LinearFogAtStartMiddleAndEnd) {
  FlatScene(d);
  d->SetRenderState(D3DRS_FOGENABLE, 1);
  d->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  d->SetRenderState(D3DRS_FOGCOLOR, 0xFFFFFFFFu);
  d->SetRenderState(D3DRS_FOGSTART, FloatBits(10.0f));
  d->SetRenderState(D3DRS_FOGEND, FloatBits(20.0f));
  D3DMATRIX projection = Ortho(2.0f, 2.0f, 0.0f, 100.0f);
  d->SetTransform(D3DTS_PROJECTION, &projection);
  ShowOnly(d, D3DTA_DIFFUSE);
  struct Case {
    float z;
    std::uint32_t expected;
  };
  // Nearer than the start the fog is left out of the draw; the next draw behind the start,
  // with nothing else changed, must have it back.
  for (const Case& c : {Case{5.0f, 0xFF000000u}, Case{15.0f, 0xFF808080u}, Case{20.0f, 0xFFFFFFFFu},
                        Case{5.0f, 0xFF000000u}, Case{10.0f, 0xFF000000u}}) {
    SCOPED_TRACE(c.z);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    WorldQuad(d, c.z, 0xFF000000u);
    EXPECT_TRUE(ColourNear(At(4, 4), c.expected, kTolerance3D));
  }
  // Pre-transformed vertices are never fogged.
  ScreenQuad(d, 0, 0, 8, 8, 0xFF000000u, 0.5f);
  EXPECT_EQ(At(4, 4), 0xFF000000u);
}

TEST_F(GlRules, FlatShadingTakesTheFirstVertex) {
  FlatScene(d);
  d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  ShowOnly(d, D3DTA_DIFFUSE);
  // A strip of two triangles: the first takes vertex 0's colour, the second vertex 1's.
  const ScreenVertex strip[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFF0000u, 0, 0},
                                 {7.5f, -0.5f, 0.5f, 1, 0xFF00FF00u, 0, 0},
                                 {-0.5f, 7.5f, 0.5f, 1, 0xFF0000FFu, 0, 0},
                                 {7.5f, 7.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 0}};
  d->SetFVF(kScreenFVF);
  ASSERT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(ScreenVertex)), D3D_OK);
  EXPECT_EQ(At(1, 1), 0xFFFF0000u);
  EXPECT_EQ(At(6, 6), 0xFF00FF00u);
}

TEST_F(GlRules, StageCombinersAndTheirCascade) {
  // Texel: alpha 0x80, colour (0x40, 0x80, 0xC0); diffuse: alpha 0x40, colour (0xFF, 0x80, 0x00).
  const std::uint32_t texel = 0x804080C0u;
  const D3DCOLOR diffuse = 0x40FF8000u;
  IDirect3DTexture9* texture = MakeTexture(d, 1, 1, D3DFMT_A8R8G8B8, Argb({texel}));
  ASSERT_NE(texture, nullptr);
  auto mix = [](std::uint32_t a, std::uint32_t b, std::uint32_t alpha) {
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      std::uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
      out |= ((ca * alpha + cb * (255 - alpha) + 127) / 255) << shift;
    }
    return out;
  };
  struct Case {
    const char* name;
    std::function<void()> stages;
    std::uint32_t expected;
  };
  const std::vector<Case> cases = {
      {"SELECTARG1 texture", [&] { ShowOnly(d, D3DTA_TEXTURE); }, 0xFF4080C0u},
      {"MODULATE texture and diffuse",
       [&] {
         d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
         d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
         d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
       },
       0xFF404000u},
      {"BLENDCURRENTALPHA",
       [&] {
         ShowOnly(d, D3DTA_DIFFUSE);
         d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDCURRENTALPHA);
         d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
         d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
         d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
         d->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
         d->SetTexture(1, texture);
       },
       mix(texel, diffuse, 0x40)},
      {"BLENDTEXTUREALPHA",
       [&] {
         d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BLENDTEXTUREALPHA);
         d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
         d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
       },
       mix(texel, diffuse, 0x80)},
      {"TFACTOR",
       [&] {
         d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF123456u);
         ShowOnly(d, D3DTA_TFACTOR);
       },
       0xFF123456u},
      {"a disabled stage disables every later stage",
       [&] {
         ShowOnly(d, D3DTA_DIFFUSE);
         d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
         d->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         d->SetTextureStageState(2, D3DTSS_COLORARG1, D3DTA_TFACTOR);
         d->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
         d->SetTextureStageState(2, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
       },
       0xFFFF8000u},
      {"a stage without a texture reads opaque white",
       [&] {
         d->SetTexture(0, nullptr);
         d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
         d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
         d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
       },
       0xFFFF8000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    FlatScene(d);
    d->SetTexture(0, texture);
    c.stages();
    ScreenQuad(d, 0, 0, 8, 8, diffuse);
    EXPECT_TRUE(ColourNear(At(3, 3), c.expected, 1));
  }
  texture->Release();
}

TEST_F(GlRules, CoordinatesFromTheirSetOrProjected) {
  // Left half red, right half green.
  IDirect3DTexture9* texture = MakeTexture(d, 2, 1, D3DFMT_A8R8G8B8, Argb({0xFFFF0000u, 0xFF00FF00u}));
  ASSERT_NE(texture, nullptr);
  FlatScene(d);
  d->SetTexture(0, texture);
  ShowOnly(d, D3DTA_TEXTURE);
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);

  // Two sets: set 0 reads the red texel, set 1 the green one.
  struct TwoSets {
    float x, y, z, rhw;
    float u0, v0, u1, v1;
  };
  auto quad = [](float u0, float u1) {
    std::vector<TwoSets> q;
    for (auto [x, y] : {std::pair{-0.5f, -0.5f}, {7.5f, -0.5f}, {-0.5f, 7.5f}, {7.5f, 7.5f}}) {
      q.push_back({x, y, 0.5f, 1.0f, u0, 0.5f, u1, 0.5f});
    }
    return q;
  };
  std::vector<TwoSets> vertices = quad(0.25f, 0.75f);
  d->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX2);
  d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices.data(), sizeof(TwoSets));
  EXPECT_EQ(At(4, 4), 0xFFFF0000u);
  d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1);
  d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices.data(), sizeof(TwoSets));
  EXPECT_EQ(At(4, 4), 0xFF00FF00u);

  // Four-component coordinates divided by their last: (1.5, 1, 0, 2) reads u = 0.75.
  d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT4 | D3DTTFF_PROJECTED);
  struct Projected {
    float x, y, z, rhw;
    float s, t, r, q;
  };
  const Projected projected[4] = {{-0.5f, -0.5f, 0.5f, 1, 1.5f, 1, 0, 2},
                                  {7.5f, -0.5f, 0.5f, 1, 1.5f, 1, 0, 2},
                                  {-0.5f, 7.5f, 0.5f, 1, 1.5f, 1, 0, 2},
                                  {7.5f, 7.5f, 0.5f, 1, 1.5f, 1, 0, 2}};
  d->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE4(0));
  d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, projected, sizeof(Projected));
  EXPECT_EQ(At(4, 4), 0xFF00FF00u);
  // A texture matrix acts on 2D coordinates with Direct3D's padding: the translation of a
  // 2D coordinate sits in the third row.
  d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  D3DMATRIX shift = Identity();
  shift.m[2][0] = 0.5f;
  d->SetTransform(D3DTS_TEXTURE0, &shift);
  vertices = quad(0.25f, 0.25f);
  d->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX2);
  d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices.data(), sizeof(TwoSets));
  EXPECT_EQ(At(4, 4), 0xFF00FF00u);
  d->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(GlRules, RenderTargetTexturesKeepTheirRowsTheRightWayUp) {
  RenderTarget rt;
  MakeRenderTarget(d, 4, D3DFMT_A8R8G8B8, rt);
  // Filled: all blue, then the top-left 2 x 1 red.
  ASSERT_EQ(d->ColorFill(rt.surface, nullptr, 0xFF0000FFu), D3D_OK);
  const D3DRECT corner = {0, 0, 2, 1};
  ASSERT_EQ(d->ColorFill(rt.surface, &corner, 0xFFFF0000u), D3D_OK);
  EXPECT_EQ(Map(0xFFFF0000u, rt.surface),
            "##..\n"
            "....\n"
            "....\n"
            "....\n");
  // Drawn into: a green bar along the top row.
  ASSERT_EQ(d->SetRenderTarget(0, rt.surface), D3D_OK);
  FlatScene(d);
  ShowOnly(d, D3DTA_DIFFUSE);
  ScreenQuad(d, 0, 0, 4, 1, 0xFF00FF00u);
  EXPECT_EQ(Map(0xFF00FF00u, rt.surface),
            "####\n"
            "....\n"
            "....\n"
            "....\n");
  // Sampled as a texture onto the back buffer: the bar is on top.
  SetBackBuffer(d);
  FlatScene(d);
  d->SetTexture(0, rt.texture);
  ShowOnly(d, D3DTA_TEXTURE);
  ScreenQuad(d, 0, 0, 8, 8, 0xFFFFFFFFu);
  EXPECT_EQ(At(3, 0), 0xFF00FF00u);
  EXPECT_EQ(At(3, 7), 0xFF000000u);
  d->SetTexture(0, nullptr);
  // The back buffer can be filled too, and only what the rectangle covers changes.
  IDirect3DSurface9* back = nullptr;
  d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  const D3DRECT cell = {7, 7, 8, 8};
  EXPECT_EQ(d->ColorFill(back, &cell, 0xFFFFFFFFu), D3D_OK);
  back->Release();
  EXPECT_EQ(At(7, 7), 0xFFFFFFFFu);
  EXPECT_EQ(At(6, 7), 0xFF000000u);
}

// An X8 back buffer's alpha reads as one whatever a clear or a draw gives it, and the window
// shows the back buffer the right way up.
TEST_F(GlRules, TheWindowShowsTheBackBufferUprightItsX8AlphaOne) {
  FlatScene(d);
  ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00204060u, 1.0f, 0), D3D_OK);
  ShowOnly(d, D3DTA_DIFFUSE);
  // Blended by the target's alpha, a draw leaves the target as it was where that alpha is one.
  const auto keepByTargetAlpha = [&](float x1, float y1, float x2, float y2, D3DCOLOR colour) {
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_INVDESTALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_DESTALPHA);
    ScreenQuad(d, x1, y1, x2, y2, colour);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  };
  keepByTargetAlpha(0, 0, 8, 4, 0xFFFF0000u);
  EXPECT_EQ(At(0, 0), 0xFF204060u);
  ScreenQuad(d, 0, 4, 4, 8, 0x00FF0000u);
  keepByTargetAlpha(0, 4, 8, 8, 0xFF00FF00u);
  EXPECT_EQ(At(0, 7), 0xFFFF0000u);
  EXPECT_EQ(At(7, 7), 0xFF204060u);

  const std::vector<std::uint32_t> back = sScene->Read();
  ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  GLint bound = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  std::vector<std::uint32_t> window(std::size_t{kSize} * kSize);
  glReadPixels(0, 0, kSize, kSize, GL_BGRA, GL_UNSIGNED_BYTE, window.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(bound));
  // The window's rows run bottom up.
  for (std::uint32_t y = 0; y < kSize; ++y) {
    for (std::uint32_t x = 0; x < kSize; ++x) {
      SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
      EXPECT_EQ(window[std::size_t{kSize - 1 - y} * kSize + x] | 0xFF000000u, back[std::size_t{y} * kSize + x]);
    }
  }
}

// A texture target's colour is cleared rectangle by rectangle, each cut to the viewport, rows
// counted from the top as the rest of its drawing has them (the shadow texture's way).
TEST_F(GlRules, ClearRectanglesOfATextureTargetKeepToThemAndToTheViewport) {
  for (const D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_R5G6B5}) {
    SCOPED_TRACE(format);
    RenderTarget rt;
    MakeRenderTarget(d, 4, format, rt);
    ASSERT_EQ(d->SetRenderTarget(0, rt.surface), D3D_OK);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    const D3DRECT rects[3] = {{0, 0, 2, 1}, {3, 1, 4, 3}, {1, 3, 9, 9}};
    ASSERT_EQ(d->Clear(3, rects, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), D3D_OK);
    EXPECT_EQ(Map(0xFFFFFFFFu, rt.surface),
              "##..\n"
              "...#\n"
              "...#\n"
              ".###\n");
    D3DVIEWPORT9 vp{0, 1, 3, 3, 0.0f, 1.0f};
    d->SetViewport(&vp);
    const D3DRECT all = {0, 0, 4, 4};
    ASSERT_EQ(d->Clear(1, &all, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    EXPECT_EQ(Map(0xFFFFFFFFu, rt.surface),
              "##..\n"
              "...#\n"
              "...#\n"
              "...#\n");
    SetBackBuffer(d);
  }
}

TEST_F(GlRules, OneLevelTexturesAreNotBlackUnderMipFiltering) {
  IDirect3DTexture9* texture = MakeTexture(d, 4, 4, D3DFMT_A8R8G8B8, Argb(std::vector<std::uint32_t>(16, 0xFF30C050u)));
  ASSERT_NE(texture, nullptr);
  FlatScene(d);
  d->SetTexture(0, texture);
  ShowOnly(d, D3DTA_TEXTURE);
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  ScreenQuad(d, 0, 0, 2, 2, 0xFFFFFFFFu);  // minified: the mip filter applies
  EXPECT_EQ(At(1, 1), 0xFF30C050u);
  d->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(GlRules, ATextureRefilledBetweenDrawsShowsItsNewContents) {
  IDirect3DTexture9* texture = MakeTexture(d, 1, 1, D3DFMT_A8R8G8B8, Argb({0xFFFF0000u}));
  ASSERT_NE(texture, nullptr);
  FlatScene(d);
  d->SetTexture(0, texture);
  ShowOnly(d, D3DTA_TEXTURE);
  ScreenQuad(d, 0, 0, 8, 8, 0xFFFFFFFFu);
  EXPECT_EQ(At(0, 0), 0xFFFF0000u);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  const std::uint32_t blue = 0xFF0000FFu;
  std::memcpy(locked.pBits, &blue, 4);
  texture->UnlockRect(0);
  ScreenQuad(d, 0, 0, 8, 8, 0xFFFFFFFFu);
  EXPECT_EQ(At(0, 0), 0xFF0000FFu);
  d->SetTexture(0, nullptr);
  texture->Release();
}

}  // namespace
