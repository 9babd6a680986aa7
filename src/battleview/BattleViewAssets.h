#pragma once
// The battle's textures through the UI's seams: textures are the UI's texture handles (found
// through the texture cache's folders), plain textures are made on the engine device when the
// UI draws through the engine.
#include "battle/effects/BattleAnimRegistry.h"
#include "battle/seams/BattleAssets.h"
#include "battleview/units/BattleMeshes.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CMFrame;
class CMTexture;
class CUIManager;

class CBattleViewAssets final : public CBattleAssets {
 public:
  explicit CBattleViewAssets(CUIManager& ui) : mUI(ui) {}
  ~CBattleViewAssets() override;
  CBattleViewAssets(const CBattleViewAssets&) = delete;
  CBattleViewAssets& operator=(const CBattleViewAssets&) = delete;

  std::uint32_t LoadTexture(const char* path) override;
  std::uint32_t CreateSolidTexture(std::uint32_t colour, std::int32_t width, std::int32_t height) override;
  // The UI's handles outlive a battle: nothing is let go before the assets are.
  void ReleaseTexture(std::uint32_t) override {}
  bool GetTextureSize(std::uint32_t texture, std::int32_t& width, std::int32_t& height) override;
  // Always font 0 (see the source).
  std::int32_t FindFont(const char* name) override;
  // Animation lengths come from the registry, read without the device as the headless runner
  // reads it: a step lasts as long with a window as without.
  std::int32_t GetBattleAnimTicks(const char* name) override { return mAnims.GetAnimTicks(name); }
  // The registry, and a mesh record for each of its animations, loaded on first use.
  const CBattleAnimRegistry* LoadBattleAnims(const char* campaignFolder) override;
  // The model of registry entry `index` (loaded now when it is not yet); null for no entry.
  CMFrame* GetBattleMesh(std::uint32_t index);
  void PushTextureFolder(const char* folder) override { mFolders.emplace_back(folder ? folder : ""); }
  void PopTextureFolder() override;
  void SetTextureFallbackFolder(const char* folder) override { mFallback = folder ? folder : ""; }

 private:
  std::uint32_t Find(const char* folder, const char* path);

  CUIManager& mUI;
  std::vector<std::string> mFolders;
  std::string mFallback;
  std::map<std::uint32_t, std::pair<std::int32_t, std::int32_t>> mSizes;
  std::vector<CMTexture*> mOwned;
  CBattleAnimRegistry mAnims;
  CBattleMeshes mMeshes;
};
