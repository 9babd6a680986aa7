#pragma once
// CMAnimTrack: the key-frame animation of one frame of a model. A step track (mode bit 0)
// holds whole transforms and shows the last key not after the current frame; an
// interpolated track holds position, scale and rotation keys and blends between the keys
// around the current frame. Key times are whole frame numbers in ascending order.
//
// The model loader may hand the track key arrays it does not own (the bytes of a model file
// read in place): mode bits 1 and 2 mark the first value array (positions, or the step
// transforms) and the first time array as borrowed, and Free leaves them alone.

#include "engine/maths/Transform.h"

#include <cstdint>
#include <vector>

class CMAnimTrack {
 public:
  static constexpr std::uint32_t MODE_STEP = 1;
  static constexpr std::uint32_t MODE_BORROWED_VALUES = 2;
  static constexpr std::uint32_t MODE_BORROWED_TIMES = 4;

  CMAnimTrack() = default;
  ~CMAnimTrack() { Free(); }
  CMAnimTrack(const CMAnimTrack&) = delete;
  CMAnimTrack& operator=(const CMAnimTrack&) = delete;

  // The transform at the current frame. A step track copies its key (and leaves `out` as it
  // was when no key applies); an interpolated track writes scale x rotation with the position
  // as translation, each channel that has no key at or before the frame being neutral.
  void Evaluate(CMTransform& out) const;
  void EvaluateStep(CMTransform& out) const;
  void EvaluateInterpolated(CMTransform& out) const;
  // Builds the table of one key per frame (0 .. last frame) of a step track.
  void BakeKeys();
  // Frees every key array that is not borrowed, and the baked table.
  void Free();

  std::uint32_t mMode = 0;
  // Interpolated keys: positions and scales 3 floats each, rotations quaternions (x, y, z, w).
  float* mPositions = nullptr;
  std::uint32_t* mPositionTimes = nullptr;
  std::uint32_t mPositionCount = 0;
  float* mScales = nullptr;
  std::uint32_t* mScaleTimes = nullptr;
  std::uint32_t mScaleCount = 0;
  float* mRotations = nullptr;
  std::uint32_t* mRotationTimes = nullptr;
  std::uint32_t mRotationCount = 0;
  // Step keys: whole transforms with their times (the first value and time arrays).
  CMTransform* mStepKeys = nullptr;
  std::uint32_t* mStepTimes = nullptr;
  std::uint32_t mStepCount = 0;
  // After BakeKeys: the key of each frame, null where none applies.
  std::vector<const CMTransform*> mBaked;

  std::uint32_t mLastFrame = 0;
  std::uint32_t mCurrentFrame = 0;
};
