// Whole scenes on the OpenGL backend against pictures kept in tests/platform/gfx/gl/golden,
// compared with a tolerance: a lit, textured, fogged and partly transparent scene, drawn
// once into the back buffer and once through a render-target texture. After a deliberate
// change of the drawing, scripts/regen-golden writes the pictures again.
#include "platform/gfx/GfxImageFile.h"
#include "support/GlScene.h"
#include "support/ImageFile.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using testsupport::FloatBits;
using testsupport::GlScene;

namespace {

constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 48;

// The field order and the stride must match the FVF given to SetFVF: position, normal, then one
// pair of texture coordinates.
struct Vertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};

// Matches XYZRHW with DIFFUSE: positions are already in pixels, so the matrices, lighting and fog
// do not touch them.
struct PlainVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
};

// Direct3D's left-handed perspective projection.
D3DMATRIX Perspective(float width, float height, float zn, float zf) {
  D3DMATRIX m{};
  m.m[0][0] = 2.0f * zn / width;
  m.m[1][1] = 2.0f * zn / height;
  // Maps zn to depth 0 and zf to 1 after the division by w, which is the view z. With 0.5 and 50
  // the terms are 1.0101 and -0.50505: z = 0.5 gives 0, and z = 50 gives 50 / 50 = 1.
  m.m[2][2] = zf / (zf - zn);
  m.m[2][3] = 1.0f;
  m.m[3][2] = zn * zf / (zn - zf);
  return m;
}

// A checkered floor running into fog under a slanting light, a lit wall across it, and a
// translucent pre-transformed band over the top.
void DrawScene(IDirect3DDevice9* d, IDirect3DTexture9* checker) {
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF405060u, 1.0f, 0);
  D3DMATRIX view{};
  view.m[0][0] = 1.0f;
  view.m[1][1] = 1.0f;
  view.m[2][2] = 1.0f;
  view.m[3][3] = 1.0f;
  view.m[3][1] = -1.0f;  // the eye one unit above the floor
  d->SetTransform(D3DTS_VIEW, &view);
  // 1 to 0.75 is the same ratio as 64 to 48, so the picture is not stretched.
  D3DMATRIX projection = Perspective(1.0f, 0.75f, 0.5f, 50.0f);
  d->SetTransform(D3DTS_PROJECTION, &projection);

  testsupport::SunAndMaterial(d, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.9f, 0.7f, 1.0f}, {0.4f, -0.8f, 0.45f});
  d->SetRenderState(D3DRS_AMBIENT, 0x00303040u);
  d->SetRenderState(D3DRS_FOGENABLE, 1);
  d->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  // The same colour as the clear, so the far floor fades into the background without a visible
  // edge.
  d->SetRenderState(D3DRS_FOGCOLOR, 0xFF405060u);
  // Render states are 32-bit integers, so a float travels as its bit pattern. By Direct3D's linear
  // rule the share of own colour at a vertex is (20 - z) / 17: 1 at the near floor edge (clamped),
  // about 0.82 at the wall and 0 at the far edge.
  d->SetRenderState(D3DRS_FOGSTART, FloatBits(3.0f));
  d->SetRenderState(D3DRS_FOGEND, FloatBits(20.0f));
  d->SetTexture(0, checker);
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);

  // The texture coordinates run past 1 so that the checker repeats, here once every two units
  // across the floor.
  const Vertex floor[4] = {{-10, 0, 1, 0, 1, 0, 0, 0},
                           {10, 0, 1, 0, 1, 0, 10, 0},
                           {-10, 0, 30, 0, 1, 0, 0, 15},
                           {10, 0, 30, 0, 1, 0, 10, 15}};
  const Vertex wall[4] = {{-1.5f, 1.6f, 6, 0, 0, -1, 0, 0},
                          {0.5f, 1.6f, 6, 0, 0, -1, 1, 0},
                          {-1.5f, 0, 6, 0, 0, -1, 0, 1},
                          {0.5f, 0, 6, 0, 0, -1, 1, 1}};
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
  d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, floor, sizeof(Vertex));
  d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, wall, sizeof(Vertex));

  d->SetTexture(0, nullptr);
  // From here on the vertex colour alone is drawn. These stage, blend and depth settings stay on
  // the device after the function returns, so a caller has to reset or undo them.
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  // Direct3D 9 has pixel centres on whole numbers, so edges at -0.5 and 63.5 cover columns 0 to
  // 63, and 3.5 to 9.5 covers rows 4 to 9. Alpha falls from about a half to an eighth.
  const PlainVertex band[4] = {{-0.5f, 3.5f, 0, 1, 0x80FFFFFFu},
                                {63.5f, 3.5f, 0, 1, 0x80FFFFFFu},
                                {-0.5f, 9.5f, 0, 1, 0x20FF0000u},
                                {63.5f, 9.5f, 0, 1, 0x20FF0000u}};
  d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, band, sizeof(PlainVertex));
}

std::string GoldenPath(const char* name) {
  return testsupport::SourceDir() + "/tests/platform/gfx/gl/golden/" + name;
}

// Compares with the kept picture, or writes it when SALIENT_REGENERATE_GOLDEN is set. A few
// pixels along edges may differ between rasterisers; the rest must be close.
void CompareWithGolden(const std::vector<std::uint32_t>& pixels, const char* name) {
  ASSERT_EQ(pixels.size(), std::size_t{kWidth} * kHeight);
  const std::string path = GoldenPath(name);
  if (std::getenv("SALIENT_REGENERATE_GOLDEN")) {
    ASSERT_TRUE(GfxWriteImageFile(path.c_str(), GfxImageFileFormat::Png,
                                  reinterpret_cast<const std::uint8_t*>(pixels.data()), kWidth, kHeight, kWidth * 4,
                                  false));
    return;
  }
  int w = 0, h = 0;
  std::vector<std::uint32_t> golden = testsupport::DecodeImageFile(path, w, h);
  ASSERT_EQ(golden.size(), pixels.size()) << path;
  std::size_t far = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // Shifts 0, 8 and 16 compare blue, green and red; alpha is left out.
    for (int shift = 0; shift < 24; shift += 8) {
      int diff = static_cast<int>((pixels[i] >> shift) & 0xFF) - static_cast<int>((golden[i] >> shift) & 0xFF);
      if (diff > 6 || diff < -6) {
        ++far;
        // One channel is enough, so a pixel is counted once at most.
        break;
      }
    }
  }
  // 3072 pixels allow 30 to be off, by whole-number division.
  EXPECT_LE(far, pixels.size() / 100) << far << " pixels differ from " << path;
}

TEST(GfxGlGolden, SceneInTheBackBufferAndThroughARenderTarget) {
  GlScene scene(kWidth, kHeight);
  ASSERT_TRUE(scene.Ok()) << scene.Error();
  IDirect3DDevice9* d = scene.Device();
  IDirect3DTexture9* checker = nullptr;
  ASSERT_EQ(d->CreateTexture(8, 8, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &checker), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(checker->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 8; ++y) {
    // Pitch is in bytes and may exceed the 16 bytes of a row, so the step is made on a byte
    // pointer before the cast to 16-bit texels.
    auto* row = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
    // Squares of 4 x 4 texels: (0, 0) gives an even sum and mid grey, (4, 0) an odd sum and white.
    for (int x = 0; x < 8; ++x) row[x] = ((x / 4 + y / 4) & 1) ? 0xFFFF : 0x8410;
  }
  checker->UnlockRect(0);

  DrawScene(d, checker);
  CompareWithGolden(scene.Read(), "scene.png");

  // The same scene drawn into a texture, then laid over the whole back buffer.
  d->SetTexture(0, nullptr);
  // Clears the states the first drawing left behind. The render target in the default pool is
  // created only afterwards, since such resources must not outlive a reset; the checker is managed
  // and survives it.
  ASSERT_EQ(scene.Reset(), D3D_OK);
  IDirect3DTexture9* target = nullptr;
  IDirect3DSurface9* level = nullptr;
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(d->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target),
            D3D_OK);
  ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
  ASSERT_EQ(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  ASSERT_EQ(d->SetRenderTarget(0, level), D3D_OK);
  DrawScene(d, checker);
  // The texture must stop being the render target before it is sampled below.
  ASSERT_EQ(d->SetRenderTarget(0, back), D3D_OK);
  d->SetTexture(0, target);
  // Undoes what DrawScene left on: blending would mix the copy with the back buffer, and the stage
  // would show the vertex colour, not the texture.
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  struct Textured {
    float x, y, z, rhw;
    float u, v;
  };
  // The half-pixel shift together with point filtering puts each texel on exactly one pixel, so
  // the copy adds no blur.
  const float w = static_cast<float>(kWidth) - 0.5f, h = static_cast<float>(kHeight) - 0.5f;
  const Textured quad[4] = {{-0.5f, -0.5f, 0, 1, 0, 0}, {w, -0.5f, 0, 1, 1, 0}, {-0.5f, h, 0, 1, 0, 1}, {w, h, 0, 1, 1, 1}};
  d->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
  d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Textured));
  // Compared with the same picture as the direct drawing, so both paths must agree. When
  // regenerating, this second call overwrites the file the first one wrote.
  CompareWithGolden(scene.Read(), "scene.png");

  d->SetTexture(0, nullptr);
  // GetBackBuffer and GetSurfaceLevel each added a reference that has to be given back.
  back->Release();
  level->Release();
  target->Release();
  checker->Release();
}

}  // namespace
