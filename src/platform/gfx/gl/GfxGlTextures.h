#pragma once
// The OpenGL textures behind the facade's textures. The facade's texture keeps its bytes
// (locks write into them); its GL texture is made on first use and filled again whenever
// the bytes changed since. Render targets are drawn into on the GL side only. One-level
// textures set their last mip level, so that a mip-mapped filter never finds them
// incomplete (black).

#include "platform/gfx/gl/GfxGlPipeline.h"

#include <cstdint>
#include <map>

struct GfxDeviceCounters;
class GfxRecordingCubeTexture;
class GfxRecordingTexture;

class GfxGlTextures final : public GfxGlTextureResolver {
 public:
  // Uploads are counted into `counters`.
  explicit GfxGlTextures(GfxDeviceCounters& counters) : mCounters(counters) {}

  GfxGlTextureBinding Resolve(IDirect3DBaseTexture9* texture) override;
  bool TakeTouched() override;
  GfxGlTextureBinding For(GfxRecordingTexture& texture);
  GfxGlTextureBinding For(GfxRecordingCubeTexture& texture);
  // Deletes the GL texture of a facade object that is gone or lost its contents.
  void Forget(std::uint32_t id);
  void ForgetAll();

 private:
  struct Entry {
    std::uint32_t name = 0;
    std::uint32_t target = 0;
    std::uint64_t generation = 0;
  };
  std::map<std::uint32_t, Entry> mEntries;  // by the facade object's creation number
  bool mTouched = false;
  GfxDeviceCounters& mCounters;
};
