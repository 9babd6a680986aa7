/*
 * Finds the battle's textures through the UI, builds plain ones, and keeps the animation registry
 * in step with the mesh records. Each lookup or creation notes the texture's size under its
 * handle, and size queries are answered from those notes alone. Path lookups depend on the folder
 * pushed last and on the fallback folder, so both must be set before a load.
 */
#include "battleview/BattleViewAssets.h"

#include "engine/device/Device.h"
#include "engine/textures/Texture.h"
#include "engine/uidraw/UITextureTable.h"
#include "ui/manager/UIManager.h"

namespace {

// The engine's 32-bit ARGB texture format.
constexpr std::uint32_t kArgbFormat = 0x8888;

}  // namespace

CBattleViewAssets::~CBattleViewAssets() {
  for (CMTexture* texture : mOwned) delete texture;
}

// A texture of no width counts as not found, which is what sends LoadTexture on to the fallback
// folder.
std::uint32_t CBattleViewAssets::Find(const char* folder, const char* path) {
  const TUITexture texture = mUI.Textures().FindTexture(folder, path);
  if (texture.handle != 0) mSizes[texture.handle] = {texture.width, texture.height};
  return texture.width > 0 ? texture.handle : 0;
}

// Only the top of the folder stack is searched, then the fallback. With A and then B pushed and C
// as the fallback, B and C are tried and A is not. With nothing pushed, the UI gets an empty
// folder name.
std::uint32_t CBattleViewAssets::LoadTexture(const char* path) {
  if (!path || !*path) return 0;
  std::uint32_t handle = Find(mFolders.empty() ? "" : mFolders.back().c_str(), path);
  if (handle == 0 && !mFallback.empty()) handle = Find(mFallback.c_str(), path);
  return handle;
}

// Gives 0 for an empty size or when the UI's textures have no engine table behind them. The colour
// is stored lowest byte first, so 0x80FF4020 becomes the bytes 20, 40, FF, 80 for each pixel.
std::uint32_t CBattleViewAssets::CreateSolidTexture(std::uint32_t colour, std::int32_t width, std::int32_t height) {
  CMUITextureTable* table = CMUITextureTable::Behind(mUI.Textures());
  if (!table || width <= 0 || height <= 0) return 0;
  auto* texture = new CMTexture(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), kArgbFormat);
  std::uint8_t* pixel = texture->GetImage();
  for (std::int32_t i = 0; i < width * height; ++i, pixel += 4) {
    pixel[0] = static_cast<std::uint8_t>(colour);
    pixel[1] = static_cast<std::uint8_t>(colour >> 8);
    pixel[2] = static_cast<std::uint8_t>(colour >> 16);
    pixel[3] = static_cast<std::uint8_t>(colour >> 24);
  }
  // The pixels are filled in before the device gets the texture. Without a device the texture is
  // still kept and still gets a handle.
  if (CMDevice* device = CMDevice::GetSystemDevice()) device->CreateTexture(texture, false);
  mOwned.push_back(texture);
  const std::uint32_t handle = table->AddOwned(texture);
  mSizes[handle] = {width, height};
  return handle;
}

bool CBattleViewAssets::GetTextureSize(std::uint32_t texture, std::int32_t& width, std::int32_t& height) {
  const auto found = mSizes.find(texture);
  if (found == mSizes.end()) {
    width = height = 0;
    return false;
  }
  width = found->second.first;
  height = found->second.second;
  return true;
}

// The font the battle names goes into the battle's state with its floating texts, and the
// headless runner, which has no fonts, answers 0: the window answers alike, so that both keep
// the same state. The texts show in the default font until the runner knows the font list.
std::int32_t CBattleViewAssets::FindFont(const char*) { return 0; }

// Records are registered in registry order because GetBattleMesh is called with a registry index.
// An entry "smoke" with its dollar flag set is registered as "$smoke". The result points at a
// member, so it lasts no longer than this object, and the next call loads into the same registry.
const CBattleAnimRegistry* CBattleViewAssets::LoadBattleAnims(const char* campaignFolder) {
  mAnims.Load(campaignFolder);
  mMeshes.Clear();
  mMeshes.SetCampaignFolder(campaignFolder);
  for (std::uint32_t i = 0; i < mAnims.GetCount(); ++i) {
    const TBattleAnimEntry& entry = mAnims.GetEntry(i);
    TBattleMeshRecord* record = mMeshes.Register((std::string(entry.dollar ? "$" : "") + entry.name).c_str(), entry.fromCampaign != 0);
    if (record) record->value = entry.effect;
  }
  return &mAnims;
}

CMFrame* CBattleViewAssets::GetBattleMesh(std::uint32_t index) {
  return index < mMeshes.GetCount() ? mMeshes.GetBattleMesh(mMeshes.GetRecord(index)) : nullptr;
}

void CBattleViewAssets::PopTextureFolder() {
  if (!mFolders.empty()) mFolders.pop_back();
}
