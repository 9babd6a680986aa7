#pragma once
// CMTexture: the engine's texture, an optional image in memory (width x height pixels of an
// engine pixel format, top row first, rows packed; channel bytes in the file's order: blue,
// green, red, alpha) and the Direct3D texture made from it. The texture cache
// (TextureCache.h) hands textures out by name; textures it holds are never deleted by callers.
//
// Engine pixel formats name the bits of red, green, blue and alpha, a nibble each from the
// top: 0x5550, 0x5551, 0x5650, 0x4444, 0x8880 and 0x8888.

#include "platform/gfx/GfxInterfaces.h"

#include <cstdint>
#include <memory>

class CMTexture {
 public:
  static constexpr std::uint32_t FLAG_ALPHATEST = 1;        // drawn with the alpha test on ("@" in a name)
  static constexpr std::uint32_t FLAG_DYNAMIC = 2;          // default pool, rebuilt after a reset
  static constexpr std::uint32_t FLAG_UNLIT = 4;            // drawn with lighting off ("&" in a name)
  static constexpr std::uint32_t FLAG_HASH = 8;             // "#" in a name; the drawing code decides its use
  static constexpr std::uint32_t FLAG_RENDERTARGET = 32;    // default pool, rebuilt after a reset
  static constexpr std::uint32_t FLAG_PLACEHOLDER = 0x1000;  // the image could not be loaded

  // How the path constructor reads its file.
  static constexpr int MODE_TGA = 0;
  static constexpr int MODE_IMAGE_FILE = 1;  // a DDS file, through the D3DX loader
  static constexpr int MODE_EMPTY = 4;

  // An empty texture: no image, no Direct3D texture.
  CMTexture();
  // A blank image of that size and format (contents undefined until written).
  CMTexture(std::uint32_t width, std::uint32_t height, std::uint32_t pixelFormat);
  // Wraps a Direct3D texture, taking over the reference; no image.
  CMTexture(std::uint32_t width, std::uint32_t height, IDirect3DTexture9* texture);
  // Loads a file: MODE_IMAGE_FILE through D3DX (width 0 when it does not load), MODE_EMPTY
  // makes nothing, anything else reads a TGA image (a placeholder when it does not load).
  CMTexture(const char* path, int mode);
  // Releases what Release releases.
  ~CMTexture();
  CMTexture(const CMTexture&) = delete;
  CMTexture& operator=(const CMTexture&) = delete;

  // Frees the image, leaves the device's list of default-pool textures (flags 2 and 32) and
  // releases the Direct3D texture. Safe to call again.
  void Release();
  // Unbinds stage 0 (through the device's texture cache), then releases and forgets the
  // Direct3D texture.
  void ReleaseDeviceTexture();
  void ReleaseImage() { mImage.reset(); }

  bool LoadImageFile(const char* path);
  void LoadTGA(const char* path);
  // Marks the texture a placeholder for `path`: the registered provider's texture, else a
  // 32 x 32 pattern of format 0x8888.
  void MakePlaceholder(const char* path);
  // A cube map from a DDS file with all six faces; null when the file does not open or load.
  static IDirect3DCubeTexture9* LoadCubeTexture(const char* path);

  std::uint8_t* GetImage() const { return mImage.get(); }
  // Replaces the image by a new block of width x height pixels of the texture's format.
  std::uint8_t* AllocateImage(std::uint32_t width, std::uint32_t height, std::uint32_t pixelFormat);
  // Takes over every field of `other` (image and Direct3D texture included), leaving it empty.
  void TakeFrom(CMTexture& other);

  std::uint32_t mWidth = 0;
  std::uint32_t mHeight = 0;
  std::uint32_t mFlags = 0;
  std::uint32_t mPixelFormat = 0;  // the engine's code, such as 0x8888
  IDirect3DTexture9* mD3DTexture = nullptr;

 private:
  std::unique_ptr<std::uint8_t[]> mImage;
};

// Bytes of one pixel of an engine pixel format; any other code warns
// "BytesPerPixel::Invalid Pixel Format %X" and gives 0.
std::uint32_t BytesPerPixel(std::uint32_t pixelFormat);

// Flags 1, 4 and 8 for the characters "@", "&" and "#" anywhere in the name.
void ParseTextureNameFlags(CMTexture* texture, const char* name);

// Whether an image of that size is one the engine accepts from a file: both sides 1..8192.
bool IsTextureSizeAccepted(std::uint32_t width, std::uint32_t height);
