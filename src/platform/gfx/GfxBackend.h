#pragma once
// The choice of graphics backend. The program installs the OpenGL backend once its window
// exists; tests install the recording backend. Game code never names a backend: it calls
// Direct3DCreate9 and works through the facade's interfaces.

#include "platform/gfx/GfxInterfaces.h"

#include <cstdint>

class GfxBackend {
 public:
  virtual ~GfxBackend() = default;
  // A new interface object with one reference, or null when the backend cannot serve.
  virtual IDirect3D9* CreateDirect3D9() = 0;
};

// The backend must outlive every object it created. Null removes it.
void GfxSetBackend(GfxBackend* backend);
GfxBackend* GfxGetBackend();

// Null without a backend, or for an SDK version other than D3D_SDK_VERSION.
IDirect3D9* Direct3DCreate9(std::uint32_t sdkVersion);

// Installs a backend for the life of a scope and puts the previous one back.
class GfxBackendScope {
 public:
  explicit GfxBackendScope(GfxBackend* backend) : mPrevious(GfxGetBackend()) { GfxSetBackend(backend); }
  ~GfxBackendScope() { GfxSetBackend(mPrevious); }
  GfxBackendScope(const GfxBackendScope&) = delete;
  GfxBackendScope& operator=(const GfxBackendScope&) = delete;

 private:
  GfxBackend* mPrevious;
};
