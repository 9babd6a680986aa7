#pragma once
// The offscreen device an OpenGL benchmark draws into, or the benchmark skipped with the
// reason where OpenGL does not come up.
#include "support/GlScene.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

inline IDirect3DDevice9* GfxGlBenchDevice(benchmark::State& state, std::unique_ptr<testsupport::GlScene>& scene,
                                          std::uint32_t width, std::uint32_t height) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  scene = std::make_unique<testsupport::GlScene>(width, height);
  if (scene->Ok()) return scene->Device();
  state.SkipWithError(scene->Error().c_str());
  return nullptr;
}
