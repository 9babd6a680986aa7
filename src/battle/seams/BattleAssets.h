#pragma once
// The assets seam: the textures, fonts and animations the battle names. The battle keeps
// handles only; 0 is "none". Animation lengths come from the animations' data, so they are
// the same headless and in a window.
#include <cstdint>

class CBattleAnimRegistry;

class CBattleAssets {
 public:
  virtual ~CBattleAssets() = default;
  // A texture file, loaded once; 0 when it cannot be had.
  virtual std::uint32_t LoadTexture(const char* path) = 0;
  // A texture of one colour (0xAARRGGBB).
  virtual std::uint32_t CreateSolidTexture(std::uint32_t colour, std::int32_t width, std::int32_t height) = 0;
  virtual void ReleaseTexture(std::uint32_t texture) = 0;
  // The size in texels of a loaded texture; false (and 0 x 0) for 0 or an unknown handle.
  virtual bool GetTextureSize(std::uint32_t texture, std::int32_t& width, std::int32_t& height) = 0;
  // A font by name; 0 when there is none of that name.
  virtual std::int32_t FindFont(const char* name) = 0;
  // The length in battle ticks of a battle animation found by name without regard to case,
  // or -1 when no loaded battle animation has the name.
  virtual std::int32_t GetBattleAnimTicks(const char* name) = 0;
  // The battle animations of the campaign's (null or "" for none) and the core's ANIM folders,
  // built again at every battle set-up; null when these assets have none. Valid until the
  // next call.
  virtual const CBattleAnimRegistry* LoadBattleAnims(const char* campaignFolder) = 0;
  // The folders textures are searched in while UI files load: a folder pushed is searched
  // first until it is popped; the fallback (null for none) is searched last.
  virtual void PushTextureFolder(const char* folder) = 0;
  virtual void PopTextureFolder() = 0;
  virtual void SetTextureFallbackFolder(const char* folder) = 0;
};
