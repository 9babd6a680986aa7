#pragma once
// CFogTexture: the battle's fog mask (CFogMask) as a texture of the same cells, black with the
// mask as its alpha, filled again whenever the battle builds the mask anew or the device was
// rebuilt. No texture while the battle has no mask (a map past the mask's size limit).
#include <cstdint>

class CFogMask;
class CMDevice;
class CMTexture;

class CFogTexture {
 public:
  CFogTexture() = default;
  ~CFogTexture();
  CFogTexture(const CFogTexture&) = delete;
  CFogTexture& operator=(const CFogTexture&) = delete;

  // Fills the texture from the mask unless it already holds this revision on this device;
  // `force` fills it whatever it holds (its device lost its textures).
  void Refresh(CMDevice& device, const CFogMask& mask, bool force);
  CMTexture* Texture() const { return mTexture; }

 private:
  void Release();

  CMTexture* mTexture = nullptr;
  CMDevice* mDevice = nullptr;
  std::int32_t mWidth = 0;
  std::int32_t mHeight = 0;
  std::uint32_t mRevision = 0;
};
