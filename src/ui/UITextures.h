#pragma once
// The textures seam: a texture by folder and name as a handle with its size. A request
// never fails: a texture that cannot be loaded comes back as a placeholder.
#include <cstdint>

struct TUITexture {
  uint32_t handle = 0;  // 0 = no texture
  int32_t width = 0;
  int32_t height = 0;
};

class CUITextures {
 public:
  virtual ~CUITextures() = default;
  virtual TUITexture FindTexture(const char* folder, const char* name) = 0;
  // The textures that own the handles: a filter in front of them hands them on.
  virtual CUITextures& HandleOwner() { return *this; }
};
