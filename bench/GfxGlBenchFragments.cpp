// What a fragment costs the OpenGL backend in each of the states the battle frame draws with:
// two layers of a grid of quads (32 x 24, about the size of the ground's cells on screen)
// over the whole 1024 x 768 screen, drawn through the facade and finished, a frame an
// iteration. On the software rasteriser the figures say where a pass's time goes (its
// fragments, the overdraw column of bench_passes_*, times the cost of its state):
//   LP_NUM_THREADS=0 build/bench/bench_gfx_gl --benchmark_filter=Fragments
// The counter is fragments a second; the cases step from a bare colour to the ground's, the
// shadow receiver's and the interface's states.
#include "GfxGlBenchScene.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <vector>

namespace {

constexpr std::uint32_t kWidth = 1024;
constexpr std::uint32_t kHeight = 768;
constexpr std::uint32_t kColumns = 32;
constexpr std::uint32_t kRows = 24;
constexpr std::uint32_t kLayers = 2;

struct WorldVertex {
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};
constexpr std::uint32_t kWorldFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The projected shadow texture's coordinates: four, divided by the last.
struct ProjectedVertex {
  float x, y, z;
  D3DCOLOR colour;
  float s, t, r, q;
};
constexpr std::uint32_t kProjectedFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE4(0);

struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
constexpr std::uint32_t kScreenFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The grid's corners, column by column and row by row, as clip-space x and y (the projection
// is the identity) and texture coordinates repeating each cell.
template <typename Vertex, typename Make>
std::vector<Vertex> Grid(Make make) {
  std::vector<Vertex> vertices;
  for (std::uint32_t row = 0; row < kRows; ++row) {
    for (std::uint32_t column = 0; column < kColumns; ++column) {
      const float x0 = -1.0f + 2.0f * static_cast<float>(column) / kColumns;
      const float x1 = -1.0f + 2.0f * static_cast<float>(column + 1) / kColumns;
      const float y0 = 1.0f - 2.0f * static_cast<float>(row) / kRows;
      const float y1 = 1.0f - 2.0f * static_cast<float>(row + 1) / kRows;
      for (const auto& [x, y, u, v] : {std::tuple{x0, y0, 0.0f, 0.0f}, std::tuple{x1, y0, 1.0f, 0.0f},
                                       std::tuple{x0, y1, 0.0f, 1.0f}, std::tuple{x0, y1, 0.0f, 1.0f},
                                       std::tuple{x1, y0, 1.0f, 0.0f}, std::tuple{x1, y1, 1.0f, 1.0f}}) {
        vertices.push_back(make(x, y, u, v));
      }
    }
  }
  return vertices;
}

IDirect3DTexture9* MakeTexture(IDirect3DDevice9* d, std::uint32_t size, D3DFORMAT format) {
  IDirect3DTexture9* texture = nullptr;
  if (d->CreateTexture(size, size, 1, 0, format, D3DPOOL_MANAGED, &texture) != D3D_OK) return nullptr;
  D3DLOCKED_RECT locked{};
  if (texture->LockRect(0, &locked, nullptr, 0) != D3D_OK) return texture;
  const std::uint32_t bytes = format == D3DFMT_R5G6B5 ? 2 : 4;
  for (std::uint32_t y = 0; y < size; ++y) {
    auto* row = static_cast<std::uint8_t*>(locked.pBits) + std::size_t{y} * static_cast<std::uint32_t>(locked.Pitch);
    for (std::uint32_t i = 0; i < size * bytes; ++i) row[i] = static_cast<std::uint8_t>((i * 7 + y * 13) | 0x80);
  }
  texture->UnlockRect(0);
  return texture;
}

void Stage(IDirect3DDevice9* d, std::uint32_t stage, std::uint32_t op, std::uint32_t arg1, std::uint32_t arg2,
           std::uint32_t alphaOp, std::uint32_t alphaArg1, std::uint32_t alphaArg2) {
  d->SetTextureStageState(stage, D3DTSS_COLOROP, op);
  d->SetTextureStageState(stage, D3DTSS_COLORARG1, arg1);
  d->SetTextureStageState(stage, D3DTSS_COLORARG2, arg2);
  d->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
  d->SetTextureStageState(stage, D3DTSS_ALPHAARG1, alphaArg1);
  d->SetTextureStageState(stage, D3DTSS_ALPHAARG2, alphaArg2);
}

enum class TState {
  kColour,         // the vertex colour alone
  kTexture,        // a 256 x 256 picture, filtered, times the vertex colour (the ground's base)
  kNearest,        // the same picture, nearest texel
  kDepth,          // the ground's base with the depth test and writes
  kMasked,         // a mask's alpha over the picture, blended, depth tested (the ground's layers)
  kFog,            // the ground's base in linear fog
  kProjected,      // a 2048 x 2048 R5G6B5 texture projected, multiplying the target (the shadows)
  kScreenBlended,  // pre-transformed, a texture times the texture factor, blended (the interface)
};

void BM_Fragments(benchmark::State& state) {
  std::unique_ptr<testsupport::GlScene> scene;
  IDirect3DDevice9* d = GfxGlBenchDevice(state, scene, kWidth, kHeight);
  if (!d) return;
  const auto kind = static_cast<TState>(state.range(0));
  IDirect3DTexture9* picture = MakeTexture(d, 256, D3DFMT_X8R8G8B8);
  IDirect3DTexture9* mask = MakeTexture(d, 256, D3DFMT_A8R8G8B8);
  IDirect3DTexture9* shadow = kind == TState::kProjected ? MakeTexture(d, 2048, D3DFMT_R5G6B5) : nullptr;

  const std::vector<WorldVertex> world = Grid<WorldVertex>([](float x, float y, float u, float v) {
    return WorldVertex{x, y, 0.5f, 0xFFC0A080u, u, v};
  });
  const std::vector<ProjectedVertex> projected = Grid<ProjectedVertex>([](float x, float y, float u, float v) {
    return ProjectedVertex{x, y, 0.5f, 0xFFFFFFFFu, u * 0.25f, v * 0.25f, 0.0f, 1.0f};
  });
  const std::vector<ScreenVertex> screen = Grid<ScreenVertex>([](float x, float y, float u, float v) {
    return ScreenVertex{(x + 1.0f) * kWidth / 2 - 0.5f, (1.0f - y) * kHeight / 2 - 0.5f, 0.1f, 1.0f, 0xFFFFFFFFu, u, v};
  });

  d->SetRenderState(D3DRS_LIGHTING, 0);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  for (std::uint32_t sampler = 0; sampler < 2; ++sampler) {
    const std::uint32_t filter = kind == TState::kNearest ? D3DTEXF_POINT : D3DTEXF_LINEAR;
    d->SetSamplerState(sampler, D3DSAMP_MINFILTER, filter);
    d->SetSamplerState(sampler, D3DSAMP_MAGFILTER, filter);
  }
  Stage(d, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
  d->SetTexture(0, picture);
  switch (kind) {
    case TState::kColour:
      Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
      d->SetTexture(0, nullptr);
      break;
    case TState::kTexture:
    case TState::kNearest:
      break;
    case TState::kFog:
      d->SetRenderState(D3DRS_FOGENABLE, 1);
      d->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
      d->SetRenderState(D3DRS_FOGSTART, testsupport::FloatBits(0.1f));
      d->SetRenderState(D3DRS_FOGEND, testsupport::FloatBits(2.0f));
      d->SetRenderState(D3DRS_FOGCOLOR, 0xFF808080u);
      [[fallthrough]];
    case TState::kDepth:
      d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
      d->SetRenderState(D3DRS_ZWRITEENABLE, 1);
      d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
      break;
    case TState::kMasked:
      d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
      d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
      d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
      d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      d->SetTexture(0, mask);
      Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
      d->SetTexture(1, picture);
      Stage(d, 1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE);
      d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
      break;
    case TState::kProjected:
      d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
      d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
      d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
      d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
      d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
      d->SetTexture(0, shadow);
      d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
      d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
      d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT4 | D3DTTFF_PROJECTED);
      break;
    case TState::kScreenBlended:
      d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
      d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xE0FFFFFFu);
      d->SetTexture(0, mask);
      Stage(d, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR);
      break;
  }

  const std::uint32_t triangles = kColumns * kRows * 2;
  auto frame = [&] {
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    d->BeginScene();
    for (std::uint32_t layer = 0; layer < kLayers; ++layer) {
      if (kind == TState::kProjected) {
        d->SetFVF(kProjectedFVF);
        d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, projected.data(), sizeof(ProjectedVertex));
      } else if (kind == TState::kScreenBlended) {
        d->SetFVF(kScreenFVF);
        d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, screen.data(), sizeof(ScreenVertex));
      } else {
        d->SetFVF(kWorldFVF);
        d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, world.data(), sizeof(WorldVertex));
      }
    }
    d->EndScene();
    glFinish();
  };

  // The answer: every layer covers every pixel once (the depth test, where on, lets the
  // second layer's equal depth through).
  GLuint query = 0;
  glGenQueries(1, &query);
  glBeginQuery(GL_SAMPLES_PASSED, query);
  frame();
  glEndQuery(GL_SAMPLES_PASSED);
  GLuint64 samples = 0;
  glGetQueryObjectui64v(query, GL_QUERY_RESULT, &samples);
  glDeleteQueries(1, &query);
  const double fragments = static_cast<double>(kLayers) * kWidth * kHeight;
  if (BenchCheck(state, static_cast<double>(samples) == fragments, "every layer covers the screen once")) {
    for (auto _ : state) frame();
    state.counters["fragments_per_s"] = benchmark::Counter(fragments, benchmark::Counter::kIsIterationInvariantRate);
  }

  for (std::uint32_t stage = 0; stage < 2; ++stage) d->SetTexture(stage, nullptr);
  for (IDirect3DTexture9* texture : {picture, mask, shadow})
    if (texture) texture->Release();
}
BENCHMARK(BM_Fragments)
    ->ArgName("state")
    ->DenseRange(0, static_cast<int>(TState::kScreenBlended))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
