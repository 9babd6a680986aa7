/*
 * Gives the UI 32-bit handles for textures and turns them back into textures when they are needed.
 * Entries are added to one list and never erased, so a handle keeps its meaning for the table's
 * life. A named entry is fetched from the texture cache on demand and forgotten when the cache's
 * callback reports the texture removed; an owned entry is filled and released through the
 * square-texture calls. The rest decodes TGA pixels for widgets, tests whether a texture is opaque
 * and makes the patterned texture for a missing one.
 */
#include "engine/uidraw/UITextureTable.h"

#include "data/FileBytes.h"
#include "data/Tweak.h"
#include "engine/textures/DecodeTGA.h"
#include "engine/device/Device.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureCache.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "platform/gfx/GfxInterfaces.h"

#include <cstring>

namespace {

// The removal callback is a plain function without an object, so it reaches the table through this
// pointer. The table constructed last is the one that hears of removals.
CMUITextureTable* gInstalledTable = nullptr;

}  // namespace

CMUITextureTable::CMUITextureTable() {
  gInstalledTable = this;
  TexCacheSetRemovedCallback(&OnTextureRemoved);
}

CMUITextureTable::~CMUITextureTable() {
  // A table that a newer one has replaced must leave the newer one's callback in place.
  if (gInstalledTable == this) {
    gInstalledTable = nullptr;
    TexCacheSetRemovedCallback(nullptr);
  }
}

void CMUITextureTable::OnTextureRemoved(const CMTexture* texture) {
  if (!gInstalledTable) return;
  for (TEntry& entry : gInstalledTable->mEntries) {
    if (entry.texture == texture && !entry.owned) entry.texture = nullptr;
    // The remembered answer is matched by address alone. Without this, a new texture allocated at
    // the same address would inherit the old one's opacity.
    if (entry.opaqueChecked == texture) entry.opaqueChecked = nullptr;
  }
}

TUITexture CMUITextureTable::FindTexture(const char* folder, const char* name) {
  // The bar keeps the two parts apart: folder "AB" with name "C" and folder "A" with name "BC"
  // give different keys.
  std::string key = std::string(folder ? folder : "") + "|" + (name ? name : "");
  KernelStrUpr(key.data());
  uint32_t handle = 0;
  auto found = mByKey.find(key);
  if (found != mByKey.end()) {
    handle = found->second;
  } else {
    // The entry is made before the texture is looked for, so a name that resolves to nothing still
    // gets a nonzero handle, with a size of 0 by 0.
    mEntries.push_back(TEntry{folder ? folder : "", name ? name : "", nullptr, false});
    handle = static_cast<uint32_t>(mEntries.size());
    mByKey.emplace(key, handle);
  }
  CMTexture* texture = Resolve(handle);
  return TUITexture{handle, texture ? static_cast<int32_t>(texture->mWidth) : 0,
                    texture ? static_cast<int32_t>(texture->mHeight) : 0};
}

CMTexture* CMUITextureTable::Resolve(uint32_t handle) {
  if (handle == 0 || handle > mEntries.size()) return nullptr;
  TEntry& entry = mEntries[handle - 1];
  // Owned entries are left out because they have no name to ask the cache for; one whose texture
  // was released stays null.
  if (!entry.texture && !entry.owned && gZorvikTexCache) {
    TexCachePushPath(entry.folder.c_str());
    entry.texture = TexCacheGetTexture(entry.name.c_str());
    TexCachePopPath();
  }
  return entry.texture;
}

uint32_t CMUITextureTable::AddOwned(CMTexture* texture) {
  // Not entered in mByKey, so no folder and name can lead FindTexture to an owned texture.
  mEntries.push_back(TEntry{"", "", texture, true});
  return static_cast<uint32_t>(mEntries.size());
}

bool CMUITextureTable::LoadImagePixels(const char* folder, const char* name, TUIImagePixels& out) {
  out = TUIImagePixels{};
  if (!name || !*name) return false;
  const std::string path = folder && *folder ? std::string(folder) + "/" + name : std::string(name);
  std::vector<char> bytes;
  if (!ReadWholeFile(path.c_str(), bytes)) return false;
  CMTexture image;
  if (!DecodeTGA(image, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) || !image.GetImage()) {
    return false;
  }
  const std::uint32_t bytesPerPixel = BytesPerPixel(image.mPixelFormat);
  if (bytesPerPixel == 0) return false;
  out.width = static_cast<int32_t>(image.mWidth);
  out.height = static_cast<int32_t>(image.mHeight);
  // One factor is widened first, so the product is not computed in 32 bits where size_t is wider.
  out.pixels.resize(std::size_t{image.mWidth} * image.mHeight);
  const std::uint8_t* p = image.GetImage();
  for (uint32_t& pixel : out.pixels) {
    if (image.mPixelFormat == 0x5550) {
      // Five bits a channel, widened so that 31 becomes 255; the sixteenth bit is not alpha.
      const uint32_t word = uint32_t{p[0]} | uint32_t{p[1]} << 8;
      // The top bits are repeated in the low ones, so the range is filled at both ends: 0 stays 0,
      // 16 becomes 132 and 31 becomes 255.
      auto widen = [](uint32_t v) { return (v << 3) | (v >> 2); };
      pixel = 0xFF000000u | widen((word >> 10) & 31u) << 16 | widen((word >> 5) & 31u) << 8 | widen(word & 31u);
    } else {
      // The bytes lie blue, green, red, alpha: 10 20 30 FF in hex becomes 0xFF302010. Only format
      // 0x8888 supplies its own alpha.
      const uint32_t alpha = image.mPixelFormat == 0x8888 ? p[3] : 255u;
      pixel = alpha << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    }
    p += bytesPerPixel;
  }
  return true;
}

uint32_t CMUITextureTable::CreateSquareTexture(int32_t side) {
  CMDevice* device = CMDevice::GetSystemDevice();
  IDirect3DDevice9* d3d = device ? device->GetD3DDevice() : nullptr;
  IDirect3DTexture9* made = nullptr;
  if (side <= 0 || !d3d ||
      GfxFailed(d3d->CreateTexture(static_cast<uint32_t>(side), static_cast<uint32_t>(side), 1, 0, D3DFMT_A8R8G8B8,
                                   D3DPOOL_MANAGED, &made))) {
    return 0;
  }
  return AddOwned(new CMTexture(static_cast<uint32_t>(side), static_cast<uint32_t>(side), made));
}

void CMUITextureTable::FillSquareTexture(uint32_t handle, const uint32_t* pixels, int32_t width, int32_t height) {
  // Only owned textures can be painted; the handle of a cache texture gives null here and the call
  // does nothing.
  CMTexture* texture = handle && handle <= mEntries.size() && mEntries[handle - 1].owned ? mEntries[handle - 1].texture
                                                                                         : nullptr;
  CMDevice* device = CMDevice::GetSystemDevice();
  if (!texture || !device || !pixels || width <= 0 || height <= 0) return;
  // The copy is clipped to the smaller of picture and texture. Parts of the texture beyond the
  // picture are not written.
  const auto rows = static_cast<uint32_t>(height) < texture->mHeight ? static_cast<uint32_t>(height) : texture->mHeight;
  const auto columns = static_cast<uint32_t>(width) < texture->mWidth ? static_cast<uint32_t>(width) : texture->mWidth;
  D3DLOCKED_RECT locked{};
  if (!device->LockTexture(texture, &locked, false)) return;
  mEntries[handle - 1].opaqueChecked = nullptr;
  // A8R8G8B8 holds 0xAARRGGBB words as they are.
  for (uint32_t row = 0; row < rows; ++row) {
    // The two sides step differently: the texture by its pitch, which may be wider than its
    // pixels, and the source by the full picture width even when fewer columns are copied.
    auto* out = static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(locked.Pitch) * row;
    std::memcpy(out, pixels + std::size_t{row} * static_cast<uint32_t>(width), columns * sizeof(uint32_t));
  }
  device->UnlockTexture(texture);
}

void CMUITextureTable::ReleaseSquareTexture(uint32_t handle) {
  if (handle == 0 || handle > mEntries.size() || !mEntries[handle - 1].owned) return;
  TEntry& entry = mEntries[handle - 1];
  if (!entry.texture) return;
  // Done before the texture is deleted, so that the device is not left drawing with it.
  if (CMDevice* device = CMDevice::GetSystemDevice()) device->ClearStageTexture();
  entry.texture->Release();
  delete entry.texture;
  // The entry stays owned with no texture: the handle is not given out again, Resolve returns null
  // for it, and a second release stops at the check above.
  entry.texture = nullptr;
  entry.opaqueChecked = nullptr;
}

bool CMUITextureTable::IsOpaque(uint32_t handle) {
  CMTexture* texture = Resolve(handle);
  if (!texture || !texture->mD3DTexture) return false;
  TEntry& entry = mEntries[handle - 1];
  // Reading every pixel is slow, so the answer is kept for as long as the handle resolves to the
  // same texture.
  if (entry.opaqueChecked == texture) return entry.opaque;
  D3DSURFACE_DESC desc{};
  bool opaque = false;
  if (GfxSucceeded(texture->mD3DTexture->GetLevelDesc(0, &desc))) {
    switch (desc.Format) {
      case D3DFMT_X8R8G8B8:
      case D3DFMT_R8G8B8:
      case D3DFMT_R5G6B5:
      case D3DFMT_X1R5G5B5:
        opaque = true;
        break;
      case D3DFMT_A8R8G8B8: {
        D3DLOCKED_RECT locked{};
        if (GfxFailed(texture->mD3DTexture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) break;
        opaque = true;
        // The inner break leaves only its row; the test of opaque here ends the whole scan at the
        // first pixel that is not fully opaque.
        for (uint32_t row = 0; row < desc.Height && opaque; ++row) {
          const auto* pixel = static_cast<const std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(locked.Pitch) * row;
          for (uint32_t column = 0; column < desc.Width; ++column, pixel += 4) {
            if (pixel[3] != 0xFF) {
              opaque = false;
              break;
            }
          }
        }
        texture->mD3DTexture->UnlockRect(0);
        break;
      }
      default:
        break;
    }
  }
  entry.opaqueChecked = texture;
  entry.opaque = opaque;
  return opaque;
}

CMTexture* CreateMissingTexture(const char* path) {
  constexpr uint32_t kSide = 256;
  auto* texture = new CMTexture(kSide, kSide, 0x8888);
  uint8_t* pixel = texture->GetImage();
  for (uint32_t i = 0; i < kSide * kSide; ++i, pixel += 4) {
    // Pixel 300 gives 33300, or 0x8214, stored as the bytes 14, 82 and 00. The largest value,
    // 65535 x 111, still fits in the three colour bytes.
    const uint32_t value = i * 111u;
    pixel[0] = static_cast<uint8_t>(value);
    pixel[1] = static_cast<uint8_t>(value >> 8);
    pixel[2] = static_cast<uint8_t>(value >> 16);
    pixel[3] = 0xFF;
  }
  if (CMDevice* device = CMDevice::GetSystemDevice()) device->CreateTexture(texture, true);
  if (gTweak[TWEAK_DEBUG_MODE] != 0) KernelWarning("MISSING TEXTURE: %s", path ? path : "");
  return texture;
}
