#pragma once
// The textures seam: a texture by folder and name as a handle with its size. A request
// never fails: a texture that cannot be loaded comes back as a placeholder.
//
// Widgets that compose their own picture (the region map) also read an image's pixels and
// fill a square texture of their own from memory.
#include <cstdint>
#include <vector>

struct TUITexture {
  uint32_t handle = 0;  // 0 = no texture
  int32_t width = 0;
  int32_t height = 0;
};

// An image as 0xAARRGGBB pixels, top row first, rows packed.
struct TUIImagePixels {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

class CUITextures {
 public:
  virtual ~CUITextures() = default;
  virtual TUITexture FindTexture(const char* folder, const char* name) = 0;
  // The textures that own the handles: a filter in front of them hands them on.
  virtual CUITextures& HandleOwner() { return *this; }

  // The pixels of the image file of that name in the folder; false (and `out` empty) when
  // there is no such file or it does not decode.
  virtual bool LoadImagePixels(const char* /*folder*/, const char* /*name*/, TUIImagePixels& /*out*/) { return false; }
  // A texture of side x side pixels that its maker fills; 0 when none can be made. The maker
  // releases it.
  virtual uint32_t CreateSquareTexture(int32_t /*side*/) { return 0; }
  // Writes `height` rows of `width` pixels (0xAARRGGBB) into the texture's top-left corner.
  virtual void FillSquareTexture(uint32_t /*handle*/, const uint32_t* /*pixels*/, int32_t /*width*/, int32_t /*height*/) {}
  virtual void ReleaseSquareTexture(uint32_t /*handle*/) {}
  // Whether every texel of the handle's texture is opaque, so that it hides what lies under
  // it; false when that is not known.
  virtual bool IsOpaque(uint32_t /*handle*/) { return false; }
};
