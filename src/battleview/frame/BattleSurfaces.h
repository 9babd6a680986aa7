#pragma once
// CBattleSurfaces: what a battle's ground gets beyond its tiles, made with the device at each
// battle's set-up: the ground shadows (by the ShadowType option as it stands then: 0 draws
// none) and the water's surface (unless the NoWater setting turns it off), with the black
// tile light texture that the pass after the shadows adds, so that only the fog comes back
// over the shadowed ground.
//
// All of it is drawing only: nothing here is read by the battle's logic, and the water's
// ripple steps with the interface's ticks.
#include <cstdint>
#include <memory>

class CMCamera;
class CMDevice;
class CMGroundShadows;
class CMTexture;
class CMWater;
struct CLightingSettings;

class CBattleSurfaces {
 public:
  CBattleSurfaces();
  ~CBattleSurfaces();
  CBattleSurfaces(const CBattleSurfaces&) = delete;
  CBattleSurfaces& operator=(const CBattleSurfaces&) = delete;

  // A battle is set up: shadows and water made again on `device` (null: none of either).
  void Prepare(CMDevice* device, std::int32_t shadowType);
  // Once a frame before any caster: the light set's direction and shadow colour, then the
  // shadow projection through the camera. Nothing without shadows.
  void BeginFrame(const CLightingSettings& lighting, const CMCamera& camera);
  // The units are drawn: what they cast goes into the shadow texture now, in one pass, and
  // squads drawn after this (elsewhere on screen) cast nothing.
  void EndCasters();
  // The water's ripple for the interface's tick count, once a battle tick.
  void UpdateWater(std::uint32_t uiTick);

  // The shadows while they are drawn, else null; the option they were made with, else 0.
  CMGroundShadows* Shadows() const { return mShadows.get(); }
  std::int32_t ShadowType() const;
  CMWater* Water() const { return mWater.get(); }
  CMTexture* TileLight() const { return mTileLight; }

 private:
  void Release();

  CMDevice* mDevice = nullptr;
  std::unique_ptr<CMGroundShadows> mShadows;
  std::unique_ptr<CMWater> mWater;
  CMTexture* mTileLight = nullptr;  // owned
  std::int32_t mShadowType = 0;
  std::uint32_t mShadowColour = 0;
  bool mSolidMade = false;
};
