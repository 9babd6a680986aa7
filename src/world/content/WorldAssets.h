#pragma once
// The pictures and models that the world's data names, as the 3D engine loads them. The
// world keeps only 32-bit handles; the engine installs its loader at start-up. Without one
// (headless battles, tools, most tests) every handle is 0 and a model has no textures.
#include <cstdint>
#include <string>
#include <vector>

class CWorldAssets {
 public:
  virtual ~CWorldAssets() = default;
  // A texture by its file path, loaded once; 0 when it cannot be had. A kept texture stays
  // loaded when the engine flushes its texture cache (object pictures are used all battle).
  virtual std::uint32_t FindTexture(const char* path, bool keep) = 0;
  // A model file with its textures; 0 when it cannot be loaded.
  virtual std::uint32_t LoadModel(const char* path) = 0;
  // The texture file paths of a loaded model, in the model's order.
  virtual std::vector<std::string> GetModelTextures(std::uint32_t model) = 0;
  virtual void FreeModel(std::uint32_t model) = 0;
};

// The installed loader, or null. The caller keeps ownership.
void SetWorldAssets(CWorldAssets* assets);
CWorldAssets* GetWorldAssets();

// FindTexture through the installed loader; 0 without one.
std::uint32_t WorldFindTexture(const char* path, bool keep);
