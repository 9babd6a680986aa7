/*
 * Keeps the one installed graphics backend in an atomic pointer, without owning it, and creates
 * Direct3D interface objects through it.
 */
#include "platform/gfx/GfxBackend.h"

#include <atomic>

namespace {
std::atomic<GfxBackend*> gBackend{nullptr};
}

void GfxSetBackend(GfxBackend* backend) { gBackend = backend; }

GfxBackend* GfxGetBackend() { return gBackend.load(); }

IDirect3D9* Direct3DCreate9(std::uint32_t sdkVersion) {
  GfxBackend* backend = gBackend.load();
  if (!backend || sdkVersion != D3D_SDK_VERSION) return nullptr;
  return backend->CreateDirect3D9();
}
