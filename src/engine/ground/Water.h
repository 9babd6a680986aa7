#pragma once
// CMWater: the water of the battle map, drawn as a bump-mapped reflection when the device
// offers bump environment mapping: a two-channel bump texture perturbs the lookup into a
// reflection texture, and a slowly turning bump matrix makes the surface ripple. The tile
// batches call it around the draws of water tiles. When bump water is off (no device
// support, or the bump texture could not be made) every bump operation here does nothing;
// the surface is then drawn flat: the reflection laid over the water tiles along their own
// texture coordinates, still with its mask over it. The flat surface moves instead of
// rippling: the reflection drifts slowly downstream and sways back and forth with the
// ripple's phase, its mask drifts across it the other way, so that the two shimmer against
// each other. The NoWater setting turns the surface off altogether, and the water tiles are
// drawn as terrain.
//
// "DATA/BATTLE/TEXTURES/WATER.TXT" tunes it: one line of up to five numbers, tuning 1,
// tuning 2, speed, tuning 4 and texture scale (the scale of water tiles' texture
// coordinates); a missing file or a missing number keeps its default, and a number that is
// not finite is not taken. "DATA/BATTLE/TEXTURES/BUMP.RAW" holds the bump map (256 rows of
// 256 du, dv signed byte pairs); without it a ripple pattern is generated.

#include "engine/maths/Matrix.h"

#include <cstdint>

class CMDevice;
class CMTexture;

inline constexpr const char* WATER_TUNING_FILE = "DATA/BATTLE/TEXTURES/WATER.TXT";
inline constexpr const char* WATER_BUMP_FILE = "DATA/BATTLE/TEXTURES/BUMP.RAW";
inline constexpr std::uint32_t WATER_BUMP_SIZE = 256;

// The five tuning values, with their defaults.
struct CMWaterTuning {
  float tuning1 = 6.1f;
  float tuning2 = 1.0f;
  float speed = 0.01f;
  float tuning4 = 0.0002f;
  float textureScale = 0.3f;
};

// The ripple phase of an animation time: (trunc(time x 128) AND 127) / 128, 0 when the time
// is too large to mean anything.
float WaterPhase(float time);

// Reads the numbers of a tuning file's text over `tuning`, in order, up to the first that
// is missing; returns how many were read.
std::uint32_t ReadWaterTuning(const char* text, CMWaterTuning& tuning);

class CMWater {
 public:
  // The scenario path is accepted and not used.
  CMWater(CMDevice* device, const char* scenarioPath);
  ~CMWater();
  CMWater(const CMWater&) = delete;
  CMWater& operator=(const CMWater&) = delete;

  // Makes the 256 x 256 bump texture from the file, or generated; a texture that cannot be
  // made turns bump water off.
  void LoadBumpMap(const char* path);
  // Turns the bump matrix for the UI tick count: the phase repeats every 1 / speed ticks.
  // Without bump water, moves the flat surface's two layers for that tick count instead.
  void Update(std::uint32_t uiTick);
  // States for a water draw with the reflection (0) or the reflection mask (1).
  void BeginBumpPass(std::int32_t reflection);
  void EndBumpPass();
  void ReleaseBumpMap();

  // The flat surface of a device without bump water: the reflection (0) or its mask (1) on
  // stage 0, along the water tiles' texture coordinates moved by that layer's drift, times
  // the vertex colour; nothing while the bump passes draw the water, or without a surface.
  void BeginFlatPass(std::int32_t reflection);
  void EndFlatPass();

  bool IsBumpEnabled() const { return mBumpEnabled != 0; }
  // Whether water tiles take the water's look (bump or flat) rather than the terrain's.
  bool IsSurfaceOn() const { return mSurfaceOn != 0; }
  float GetTextureScale() const { return mTuning.textureScale; }
  const CMWaterTuning& GetTuning() const { return mTuning; }
  const CMMatrix& GetBumpMatrix() const { return mBumpMatrix; }
  // The texture transform of the flat surface's reflection (0) or mask (1).
  const CMMatrix& GetFlatDrift(std::int32_t reflection) const { return mFlatDrift[reflection == 0 ? 0 : 1]; }
  CMTexture* GetBumpMap() const { return mBumpMap; }
  float GetTime() const { return mTime; }

 private:
  CMDevice* mDevice;
  CMTexture* mReflection = nullptr;      // the texture cache's
  CMTexture* mReflectionMask = nullptr;  // the texture cache's
  CMTexture* mBumpMap = nullptr;         // owned
  CMMatrix mBumpMatrix;
  CMMatrix mFlatDrift[2];
  float mTime = 0.0f;
  CMWaterTuning mTuning;
  std::uint8_t mBumpEnabled = 0;
  std::uint8_t mSurfaceOn = 0;
};
