/*
 * Turns a track's key arrays into one transform for mCurrentFrame, which is set from outside
 * before Evaluate. A step track picks one whole key, through the baked table once that is built;
 * any other track blends each channel on its own through Around and Blend3, then joins the results
 * into a matrix. The baked table points into the step keys, so it has to be built after they are
 * set and is of no use once they are gone.
 */
#include "engine/models/AnimTrack.h"

#include "engine/maths/Quaternion.h"

namespace {

// The key pair around `frame`: i the last key not after it (-1 for none), j the first after
// it (-1 for none), and the blend factor from i to j.
struct Span {
  int i = -1;
  int j = -1;
  float factor = 0.0f;
};

// Times must ascend, since the scan stops at the first later key. With times 0, 10, 20 and frame
// 14 it gives i = 1, j = 2 and factor (14 - 10) / (20 - 10) = 0.4.
Span Around(const std::uint32_t* times, std::uint32_t count, std::uint32_t frame) {
  Span span;
  for (std::uint32_t k = 0; k < count; ++k) {
    if (times[k] <= frame) {
      span.i = static_cast<int>(k);
    } else {
      span.j = static_cast<int>(k);
      break;
    }
  }
  if (span.i >= 0 && span.j >= 0) {
    const float from = static_cast<float>(times[span.i]);
    const float to = static_cast<float>(times[span.j]);
    span.factor = (static_cast<float>(frame) - from) / (to - from);
  } else {
    span.j = -1;  // no key before: neutral; no key after: key i held
  }
  return span;
}

// Needs span.i >= 0, which both callers test first. Without a later key b equals a, so the
// difference is zero and key i comes out unchanged.
void Blend3(const float* keys, const Span& span, float (&out)[3]) {
  const float* a = keys + span.i * 3;
  const float* b = span.j >= 0 ? keys + span.j * 3 : a;
  for (int c = 0; c < 3; ++c) out[c] = a[c] + (b[c] - a[c]) * span.factor;
}

template <class T>
void FreeArray(T*& array, bool borrowed) {
  if (!borrowed) delete[] array;
  array = nullptr;
}

}  // namespace

void CMAnimTrack::Evaluate(CMTransform& out) const {
  if (mMode & MODE_STEP) {
    EvaluateStep(out);
  } else {
    EvaluateInterpolated(out);
  }
}

void CMAnimTrack::EvaluateStep(CMTransform& out) const {
  if (!mBaked.empty()) {
    std::uint32_t frame = mCurrentFrame > mLastFrame ? mLastFrame : mCurrentFrame;
    // Covers a table baked when mLastFrame was smaller than it is now.
    if (frame >= mBaked.size()) frame = static_cast<std::uint32_t>(mBaked.size() - 1);
    // A null entry is a frame before the first key; `out` then keeps what the caller put there,
    // which in CMFrame::UpdateWorldMatrix is the local transform.
    if (const CMTransform* key = mBaked[frame]) out.Copy(*key);
    return;
  }
  const CMTransform* key = nullptr;
  for (std::uint32_t k = 0; k < mStepCount && mStepTimes[k] <= mCurrentFrame; ++k) key = &mStepKeys[k];
  if (key) out.Copy(*key);
}

void CMAnimTrack::EvaluateInterpolated(CMTransform& out) const {
  float position[3] = {0.0f, 0.0f, 0.0f};
  float scale[3] = {1.0f, 1.0f, 1.0f};
  CMQuaternion rotation;
  if (mPositions) {
    Span span = Around(mPositionTimes, mPositionCount, mCurrentFrame);
    if (span.i >= 0) Blend3(mPositions, span, position);
  }
  if (mScales) {
    Span span = Around(mScaleTimes, mScaleCount, mCurrentFrame);
    if (span.i >= 0) Blend3(mScales, span, scale);
  }
  if (mRotations) {
    Span span = Around(mRotationTimes, mRotationCount, mCurrentFrame);
    if (span.i >= 0) {
      const float* a = mRotations + span.i * 4;
      const float* b = span.j >= 0 ? mRotations + span.j * 4 : a;
      rotation = CMQuaternion::Slerp({a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}, span.factor);
    }
  }
  CMTransform turn;
  rotation.ToRotation(turn);
  // A point is scaled, then rotated, then moved.
  for (int row = 0; row < 3; ++row) {
    // With row vectors the scale multiplies whole rows: row 0 is where the x axis lands, so
    // scale[0] stretches along the model's own x before the turn.
    for (int col = 0; col < 3; ++col) out.m[row][col] = scale[row] * turn.m[row][col];
  }
  for (int col = 0; col < 3; ++col) out.m[3][col] = position[col];
}

// Makes EvaluateStep a lookup instead of a scan. With keys at 5 and 10 and last frame 12, entries
// 0 to 4 are null, 5 to 9 point to the first key and 10 to 12 to the second. Bake again after
// changing the step keys or the last frame.
void CMAnimTrack::BakeKeys() {
  std::vector<const CMTransform*> table(std::size_t{mLastFrame} + 1, nullptr);
  for (std::uint32_t frame = 0; frame <= mLastFrame; ++frame) {
    const CMTransform* key = nullptr;
    for (std::uint32_t k = 0; k < mStepCount && mStepTimes[k] <= frame; ++k) key = &mStepKeys[k];
    table[frame] = key;
  }
  mBaked = std::move(table);
  mCurrentFrame = 0;
}

// Pointers and counts are cleared together, so a second call frees nothing more. The mode bits
// stay as they are and must match the next arrays put in, or those are freed or kept wrongly.
void CMAnimTrack::Free() {
  FreeArray(mPositions, (mMode & MODE_BORROWED_VALUES) != 0);
  FreeArray(mStepKeys, (mMode & MODE_BORROWED_VALUES) != 0);
  FreeArray(mPositionTimes, (mMode & MODE_BORROWED_TIMES) != 0);
  FreeArray(mStepTimes, (mMode & MODE_BORROWED_TIMES) != 0);
  FreeArray(mScales, false);
  FreeArray(mScaleTimes, false);
  FreeArray(mRotations, false);
  FreeArray(mRotationTimes, false);
  mPositionCount = mScaleCount = mRotationCount = mStepCount = 0;
  mBaked.clear();
}
