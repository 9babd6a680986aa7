#include "engine/uidraw/UITextureTable.h"

#include "data/Tweak.h"
#include "engine/Device.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"
#include "kernel/KernelReport.h"
#include "kernel/KernelText.h"

namespace {

CMUITextureTable* gInstalledTable = nullptr;

}  // namespace

CMUITextureTable::CMUITextureTable() {
  gInstalledTable = this;
  TexCacheSetRemovedCallback(&OnTextureRemoved);
}

CMUITextureTable::~CMUITextureTable() {
  if (gInstalledTable == this) {
    gInstalledTable = nullptr;
    TexCacheSetRemovedCallback(nullptr);
  }
}

void CMUITextureTable::OnTextureRemoved(const CMTexture* texture) {
  if (!gInstalledTable) return;
  for (TEntry& entry : gInstalledTable->mEntries) {
    if (entry.texture == texture && !entry.owned) entry.texture = nullptr;
  }
}

TUITexture CMUITextureTable::FindTexture(const char* folder, const char* name) {
  std::string key = std::string(folder ? folder : "") + "|" + (name ? name : "");
  KernelStrUpr(key.data());
  uint32_t handle = 0;
  auto found = mByKey.find(key);
  if (found != mByKey.end()) {
    handle = found->second;
  } else {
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
  if (!entry.texture && !entry.owned && gZorvikTexCache) {
    TexCachePushPath(entry.folder.c_str());
    entry.texture = TexCacheGetTexture(entry.name.c_str());
    TexCachePopPath();
  }
  return entry.texture;
}

uint32_t CMUITextureTable::AddOwned(CMTexture* texture) {
  mEntries.push_back(TEntry{"", "", texture, true});
  return static_cast<uint32_t>(mEntries.size());
}

CMTexture* CreateMissingTexture(const char* path) {
  constexpr uint32_t kSide = 256;
  auto* texture = new CMTexture(kSide, kSide, 0x8888);
  uint8_t* pixel = texture->GetImage();
  for (uint32_t i = 0; i < kSide * kSide; ++i, pixel += 4) {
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
