/*
 * Loads, owns and releases a texture's two forms: pixels in memory and a Direct3D texture. An
 * image file goes through D3DX straight to a Direct3D texture and leaves no pixels here, while a
 * TGA is decoded into memory and falls back to a placeholder. The flags for dynamic textures and
 * render targets tie an object to the device's list by its address, so moving or releasing such a
 * texture has to update that list.
 */
#include "engine/textures/Texture.h"

#include "engine/textures/DecodeTGA.h"
#include "engine/device/Device.h"
#include "engine/textures/TextureCache.h"
#include "engine/textures/TextureFormat.h"
#include "kernel/files/KernelFile.h"
#include "kernel/diagnostics/KernelReport.h"
#include "platform/gfx/GfxD3DX.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kLargestTexture = 8192;
constexpr std::uint32_t kTgaHeaderBytes = 18;

// The whole file, or nothing when it does not open or is empty.
std::vector<std::uint8_t> ReadFile(const char* path) {
  std::vector<std::uint8_t> bytes;
  CKernelFile file(path);
  if (!file.IsOpen()) return bytes;
  bytes.resize(file.GetSize());
  // A short read counts as a failure: the bytes are dropped, so callers get the whole file or an
  // empty vector.
  if (!bytes.empty() && file.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())) != bytes.size()) {
    bytes.clear();
  }
  return bytes;
}

}  // namespace

std::uint32_t BytesPerPixel(std::uint32_t pixelFormat) {
  switch (pixelFormat) {
    case ENGINE_ALPHA_ONLY:
      return 1;
    case 0x5650:
    case 0x4444:
    case 0x5550:
    case 0x5551:
      return 2;
    case 0x8880:
      return 3;
    case 0x8888:
      return 4;
    default:
      KernelWarning("BytesPerPixel::Invalid Pixel Format %X", pixelFormat);
      return 0;
  }
}

bool IsTextureSizeAccepted(std::uint32_t width, std::uint32_t height) {
  return width >= 1 && height >= 1 && width <= kLargestTexture && height <= kLargestTexture;
}

void ParseTextureNameFlags(CMTexture* texture, const char* name) {
  if (!texture || !name) return;
  // The whole string is searched, so a mark in a folder name counts too. Flags are added to those
  // already set and none is cleared.
  if (std::strchr(name, '@')) texture->mFlags |= CMTexture::FLAG_ALPHATEST;
  if (std::strchr(name, '&')) texture->mFlags |= CMTexture::FLAG_UNLIT;
  if (std::strchr(name, '#')) texture->mFlags |= CMTexture::FLAG_HASH;
}

CMTexture::CMTexture() = default;

CMTexture::CMTexture(std::uint32_t width, std::uint32_t height, std::uint32_t pixelFormat) {
  AllocateImage(width, height, pixelFormat);
}

// mFlags stays 0, so a default-pool texture wrapped here needs its flag set before Release will
// take it off the device's list.
CMTexture::CMTexture(std::uint32_t width, std::uint32_t height, IDirect3DTexture9* texture)
    : mWidth(width), mHeight(height), mD3DTexture(texture) {}

CMTexture::CMTexture(const char* path, int mode) {
  if (mode == MODE_IMAGE_FILE) {
    LoadImageFile(path);
  } else if (mode != MODE_EMPTY) {
    LoadTGA(path);
  }
}

CMTexture::~CMTexture() { Release(); }

std::uint8_t* CMTexture::AllocateImage(std::uint32_t width, std::uint32_t height, std::uint32_t pixelFormat) {
  mWidth = width;
  mHeight = height;
  mPixelFormat = pixelFormat;
  // A 256 x 256 image of 0x8880 takes 196608 bytes. An unknown format has 0 bytes per pixel, so
  // the old image is freed and null returned.
  const std::size_t bytes = std::size_t{width} * height * BytesPerPixel(pixelFormat);
  mImage.reset(bytes ? new std::uint8_t[bytes] : nullptr);
  return mImage.get();
}

void CMTexture::TakeFrom(CMTexture& other) {
  // Has to run before the fields are copied: it uses this texture's own flags and Direct3D pointer
  // to unregister and release them. `other` must be a different object, or its contents would be
  // gone before the move.
  Release();
  mWidth = other.mWidth;
  mHeight = other.mHeight;
  mFlags = other.mFlags;
  mPixelFormat = other.mPixelFormat;
  mImage = std::move(other.mImage);
  mD3DTexture = other.mD3DTexture;
  // The reference now belongs here; left in place, it would be released a second time by the
  // destructor of `other`.
  other.mD3DTexture = nullptr;
  // A default-pool texture is known to the device by its address: the record moves along.
  if (CMDevice* device = CMDevice::GetSystemDevice(); device && (mFlags & (FLAG_DYNAMIC | FLAG_RENDERTARGET))) {
    device->RemoveTexture(&other);
    device->AddTexture(this);
  }
  // Stops a later Release of `other` from asking the device to remove it again.
  other.mFlags &= ~(FLAG_DYNAMIC | FLAG_RENDERTARGET);
}

void CMTexture::Release() {
  mImage.reset();
  if (mFlags & (FLAG_DYNAMIC | FLAG_RENDERTARGET)) {
    if (CMDevice* device = CMDevice::GetSystemDevice()) device->RemoveTexture(this);
  }
  ReleaseDeviceTexture();
}

void CMTexture::ReleaseDeviceTexture() {
  if (!mD3DTexture) return;
  CMDevice* device = CMDevice::GetSystemDevice();
  // Direct3D holds its own reference to a bound texture, so without the unbinding the Release
  // below might not free it.
  if (device) device->ClearStageTexture();
  mD3DTexture->Release();
  mD3DTexture = nullptr;
}

bool CMTexture::LoadImageFile(const char* path) {
  // Width 0 is the sign of failure that LoadTextureFile tests, so the size is set again only once
  // the texture exists.
  mWidth = mHeight = 0;
  std::vector<std::uint8_t> bytes = ReadFile(path);
  CMDevice* device = CMDevice::GetSystemDevice();
  if (bytes.empty() || !device || !device->GetD3DDevice()) return false;
  const auto size = static_cast<std::uint32_t>(bytes.size());
  D3DXIMAGE_INFO info{};
  if (GfxFailed(D3DXGetImageInfoFromFileInMemory(bytes.data(), size, &info))) return false;
  // Larger than the device takes: stored mip levels are skipped rather than the image resampled.
  std::uint32_t width = info.Width;
  std::uint32_t height = info.Height;
  std::uint32_t skip = 0;
  // Each step halves both sides, as one mip level does: 4096 x 1024 on a device limited to 2048
  // becomes 2048 x 512 with skip 1. The last condition ends the loop at 1 x 1 whatever limits the
  // device reports.
  while ((width > device->GetMaxTextureWidth() || height > device->GetMaxTextureHeight()) && (width | height) > 1) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    ++skip;
  }
  IDirect3DTexture9* texture = nullptr;
  // Managed textures are restored by Direct3D after a device reset, so this one needs no entry in
  // the device's list.
  HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
      device->GetD3DDevice(), bytes.data(), size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
      D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_SKIP_DDS_MIP_LEVELS(skip, D3DX_FILTER_NONE), 0, &info, nullptr, &texture);
  if (GfxFailed(hr) || !texture) return false;
  mWidth = width;
  mHeight = height;
  mD3DTexture = texture;
  // Marks the two compressed formats as carrying alpha. For other formats mPixelFormat keeps its
  // earlier value, 0 in a new texture.
  if (info.Format == D3DFMT_DXT3 || info.Format == D3DFMT_DXT5) mPixelFormat = 0x8888;
  return true;
}

void CMTexture::LoadTGA(const char* path) {
  std::vector<std::uint8_t> bytes = ReadFile(path);
  // A missing file arrives as an empty vector and fails the size test, so it ends in a placeholder
  // just as a refused image does.
  if (bytes.size() < kTgaHeaderBytes || !DecodeTGA(*this, bytes.data(), bytes.size())) MakePlaceholder(path);
}

void CMTexture::MakePlaceholder(const char* path) {
  mFlags |= FLAG_PLACEHOLDER;
  mWidth = 0;
  if (CMPlaceholderProvider provider = TexCacheGetPlaceholderProvider()) {
    // The provider must return a texture made with new that nobody else keeps: its contents are
    // moved here and the shell deleted.
    if (CMTexture* made = provider(path)) {
      TakeFrom(*made);
      delete made;
      // TakeFrom copied the provider's flags over the one set above, so it is set again.
      mFlags |= FLAG_PLACEHOLDER;
      return;
    }
  }
  auto* pixel = AllocateImage(32, 32, 0x8888);
  for (std::uint32_t n = 0; n < 32 * 32; ++n, pixel += 4) {
    // Spreads a growing number over blue, green and red: pixel 100 gives 7200, or 0x1C20, so blue
    // 0x20, green 0x1C, red 0. The last pixel gives 73656, which puts 1 in red.
    const std::uint32_t value = n * 72;
    pixel[0] = static_cast<std::uint8_t>(value);
    pixel[1] = static_cast<std::uint8_t>(value >> 8);
    pixel[2] = static_cast<std::uint8_t>(value >> 16);
    pixel[3] = 0xFF;
  }
}

IDirect3DCubeTexture9* CMTexture::LoadCubeTexture(const char* path) {
  std::vector<std::uint8_t> bytes = ReadFile(path);
  CMDevice* device = CMDevice::GetSystemDevice();
  if (bytes.empty() || !device || !device->GetD3DDevice()) return nullptr;
  IDirect3DCubeTexture9* cube = nullptr;
  HRESULT hr = D3DXCreateCubeTextureFromFileInMemoryEx(device->GetD3DDevice(), bytes.data(),
                                                       static_cast<std::uint32_t>(bytes.size()), D3DX_DEFAULT,
                                                       D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                       D3DX_DEFAULT, 0, nullptr, nullptr, &cube);
  // The caller receives the reference and has to release it; no CMTexture keeps track of it.
  return GfxSucceeded(hr) ? cube : nullptr;
}
