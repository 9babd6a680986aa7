// The texture paths that run while a battle or a screen loads:
//   DDS loading with DXT5 decoding, for a device that does not take DXT textures: MB of
//   file read per second (a 512 x 512 image with its mip chain);
//   a texture cache lookup that hits, with 1,000 textures cached.
// Run by hand: build/bench/bench_engine --benchmark_min_time=1
#include "engine/device/Device.h"
#include "engine/device/DeviceParams.h"
#include "engine/textures/TextureCache.h"
#include "platform/gfx/GfxD3DX.h"
#include "platform/gfx/GfxDxt.h"
#include "platform/gfx/GfxRecordingBackend.h"
#include "platform/gfx/GfxRecordingResources.h"
#include "support/ImageFiles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> Dxt5Chain(std::uint32_t size, std::uint32_t& levels) {
  std::vector<std::uint8_t> blocks;
  levels = 0;
  std::uint32_t seed = 12345;
  for (std::uint32_t s = size; s >= 1; s /= 2) {
    const std::uint32_t bytes = ((s + 3) / 4) * ((s + 3) / 4) * 16;
    for (std::uint32_t i = 0; i < bytes; ++i) {
      seed = seed * 1664525u + 1013904223u;
      blocks.push_back(static_cast<std::uint8_t>(seed >> 24));
    }
    ++levels;
  }
  testsupport::DdsLayout layout;
  layout.width = layout.height = size;
  layout.mipCount = levels;
  layout.fourCC = testsupport::kFourCCDxt5;
  return testsupport::DdsFile(layout, blocks);
}

void BM_DdsLoadDxt5Decoded(benchmark::State& state) {
  GfxRecordingConfig config;
  config.keepLog = false;
  config.textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8};  // no DXT: every block is decoded
  GfxRecordingBackend backend(config);
  GfxBackendScope scope(&backend);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS params{};
  params.Windowed = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  IDirect3DDevice9* device = nullptr;
  d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device);
  std::uint32_t levels = 0;
  const std::vector<std::uint8_t> file = Dxt5Chain(512, levels);
  const auto size = static_cast<std::uint32_t>(file.size());
  auto load = [&] {
    IDirect3DTexture9* texture = nullptr;
    D3DXCreateTextureFromFileInMemoryEx(device, file.data(), size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                        nullptr, &texture);
    return texture;
  };
  // Checked once: every level decoded, the first block's first pixel as GfxDecodeDxt gives it.
  IDirect3DTexture9* check = load();
  std::uint8_t first[16 * 4];
  GfxDecodeDxt(D3DFMT_DXT5, file.data() + 128, 4, 4, first, 16);
  const auto* made = dynamic_cast<GfxRecordingTexture*>(check);
  if (!made || check->GetLevelCount() != levels || made->Levels().Bytes(0).size() != 512u * 512 * 4 ||
      std::memcmp(made->Levels().Bytes(0).data(), first, 4) != 0) {
    state.SkipWithError("the DDS file did not decode");
  } else {
    for (auto _ : state) {
      IDirect3DTexture9* texture = load();
      benchmark::DoNotOptimize(texture);
      texture->Release();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
  }
  if (check) check->Release();
  device->Release();
  d3d->Release();
}
BENCHMARK(BM_DdsLoadDxt5Decoded)->Unit(benchmark::kMillisecond);

void BM_TexCacheHit(benchmark::State& state) {
  // No device and no files: every name is a placeholder, which is all a lookup needs.
  TexCacheInit();
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "DATA/UNITS/TEXTURES/UNIT_%04d.TGA", i);
    names.emplace_back(name);
    TexCacheGetTexture(name, 0, 0, true);
  }
  // Checked once: a hit hands back the cached texture and adds no record.
  CMTexture* expected = TexCacheGetTexture(names[777].c_str());
  if (gZorvikTexCache->mArrayCount != 1000 || TexCacheGetTexture("data/units/textures/unit_0777.dds") != expected) {
    state.SkipWithError("the cache did not hit");
  } else {
    std::size_t i = 0;
    for (auto _ : state) {
      benchmark::DoNotOptimize(TexCacheGetTexture(names[i].c_str()));
      i = (i + 337) % names.size();
    }
  }
  TexCacheShutdown();
}
BENCHMARK(BM_TexCacheHit);

}  // namespace
