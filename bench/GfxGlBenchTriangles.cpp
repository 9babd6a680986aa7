// Frames per second of the OpenGL backend drawing 40,000 textured, lit triangles at
// 1024 x 768 through the facade: one indexed draw of a static grid, a clear and a present
// per frame. Run by hand (offscreen unless a display is asked for):
//   build/bench/bench_gfx_gl --benchmark_min_time=3
#include "GfxGlBenchScene.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kWidth = 1024;
constexpr std::uint32_t kHeight = 768;
constexpr std::uint32_t kColumns = 200;  // 200 x 100 quads: 40,000 triangles
constexpr std::uint32_t kRows = 100;

// The drawn frame as the scene makes it: the grid covers the whole view (no pixel keeps the
// black of the clear), both colours of the checker texture show, and the tilted normals light
// the left and right of the view differently.
bool FrameLooksRight(const std::vector<std::uint32_t>& pixels) {
  if (pixels.size() != std::size_t{kWidth} * kHeight) return false;
  std::size_t warm = 0, cool = 0;
  double left = 0, right = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      std::uint32_t p = pixels[std::size_t{y} * kWidth + x];
      std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (r + g + b == 0) return false;
      if (r > b) ++warm;
      if (b > r) ++cool;
      if (x < kWidth / 4) left += r + g + b;
      if (x >= kWidth * 3 / 4) right += r + g + b;
    }
  }
  const std::size_t tenth = pixels.size() / 10;
  return warm > tenth && cool > tenth && (left > right * 1.1 || right > left * 1.1);
}

struct Vertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
constexpr std::uint32_t kFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

void BM_TexturedLitTriangles(benchmark::State& state) {
  std::unique_ptr<testsupport::GlScene> scene;
  IDirect3DDevice9* d = GfxGlBenchDevice(state, scene, kWidth, kHeight);
  if (!d) return;

  // A grid filling the view, its normals tilted so that the light varies across it.
  const std::uint32_t vertexCount = (kColumns + 1) * (kRows + 1);
  IDirect3DVertexBuffer9* vb = nullptr;
  d->CreateVertexBuffer(vertexCount * sizeof(Vertex), D3DUSAGE_WRITEONLY, kFVF, D3DPOOL_MANAGED, &vb);
  void* data = nullptr;
  vb->Lock(0, 0, &data, 0);
  auto* v = static_cast<Vertex*>(data);
  for (std::uint32_t y = 0; y <= kRows; ++y) {
    for (std::uint32_t x = 0; x <= kColumns; ++x) {
      const float fx = static_cast<float>(x) / kColumns, fy = static_cast<float>(y) / kRows;
      *v++ = {fx * 2.0f - 1.0f, 1.0f - fy * 2.0f, 0.5f, fx - 0.5f, 0.5f - fy, -1.0f, fx * 4.0f, fy * 4.0f};
    }
  }
  vb->Unlock();
  IDirect3DIndexBuffer9* ib = nullptr;
  const std::uint32_t indexCount = kColumns * kRows * 6;
  d->CreateIndexBuffer(indexCount * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib);
  ib->Lock(0, 0, &data, 0);
  auto* index = static_cast<std::uint16_t*>(data);
  for (std::uint32_t y = 0; y < kRows; ++y) {
    for (std::uint32_t x = 0; x < kColumns; ++x) {
      const std::uint16_t a = static_cast<std::uint16_t>(y * (kColumns + 1) + x);
      const std::uint16_t b = static_cast<std::uint16_t>(a + kColumns + 1);
      for (std::uint16_t i : {a, static_cast<std::uint16_t>(a + 1), b, b, static_cast<std::uint16_t>(a + 1),
                              static_cast<std::uint16_t>(b + 1)}) {
        *index++ = i;
      }
    }
  }
  ib->Unlock();

  IDirect3DTexture9* texture = nullptr;
  d->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
  D3DLOCKED_RECT locked{};
  texture->LockRect(0, &locked, nullptr, 0);
  for (std::uint32_t y = 0; y < 256; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
    for (std::uint32_t x = 0; x < 256; ++x) row[x] = ((x ^ y) & 32) ? 0xFFC08040u : 0xFF4080C0u;
  }
  texture->UnlockRect(0);

  testsupport::SunAndMaterial(d, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.3f, -0.4f, 0.8f});
  d->SetRenderState(D3DRS_AMBIENT, 0x00303030u);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetTexture(0, texture);
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  d->SetFVF(kFVF);
  d->SetStreamSource(0, vb, 0, sizeof(Vertex));
  d->SetIndices(ib);

  auto frame = [&] {
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    d->BeginScene();
    d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertexCount, 0, kColumns * kRows * 2);
    d->EndScene();
  };
  frame();
  if (BenchCheck(state, FrameLooksRight(scene->Read()), "drawn frame")) {
    for (auto _ : state) {
      frame();
      d->Present(nullptr, nullptr, nullptr, nullptr);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["triangles"] = kColumns * kRows * 2;
  }

  d->SetTexture(0, nullptr);
  d->SetStreamSource(0, nullptr, 0, 0);
  d->SetIndices(nullptr);
  texture->Release();
  ib->Release();
  vb->Release();
}
BENCHMARK(BM_TexturedLitTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
