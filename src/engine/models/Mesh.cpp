// The mesh's streams and its vertex animation.
#include "engine/models/Mesh.h"

#include "engine/maths/Transform.h"
#include "engine/maths/Vector3.h"
#include "kernel/files/KernelEndian.h"
#include "kernel/diagnostics/KernelReport.h"

#include <cstring>

namespace {

// Truncation toward zero, clamped first so that no value outside the type's range (or a
// value that is not a number) is ever converted.
std::int16_t ClampToInt16(float value) {
  // Written as a negated test so that a value that is not a number lands here as well; it is not
  // below zero and gives 0.
  if (!(value > -32767.0f)) return value < 0.0f ? -32767 : 0;
  if (value >= 32767.0f) return 32767;
  return static_cast<std::int16_t>(value);
}

// The range is symmetric, -127 to 127, so dividing by 127 in WriteVertices brings a component back
// within -1 to 1.
std::int8_t ClampToInt8(float value) {
  if (!(value > -127.0f)) return value < 0.0f ? -127 : 0;
  if (value >= 127.0f) return 127;
  return static_cast<std::int8_t>(value);
}

}  // namespace

CMMesh::~CMMesh() {
  SetVertexCount(0);
  SetFaceCount(0);
  ReleaseBuffers();
  FreeMeshAnim();
}

// FLAG_ANIM_QUANTISED is left set on purpose of SetMeshAnim, which reads it as the wish to
// compress plain data. Borrowed data is only forgotten, since mAnimOwned is empty then.
void CMMesh::FreeMeshAnim() {
  mAnimOwned.reset();
  mAnimData = nullptr;
  mAnimFrames = 0;
  mFlags &= ~FLAG_ANIM_BORROWED;
}

// A non-zero `wanted` goes on even when the count is unchanged, which is how a stream is added to
// a mesh that already has its vertices. Animation data is laid out by mVertexCount and is not
// touched here, so after a change of count it has to be set again.
void CMMesh::SetVertexCount(std::uint32_t count, std::uint32_t wanted) {
  if (mFlags & FLAG_FIXED_STREAMS) return;
  if (count == mVertexCount && wanted == 0) return;
  ReleaseBuffers();
  mVertexCount = count;
  if (count == 0) {
    mPositions.clear();
    mTexCoords.clear();
    mNormals.clear();
    mColours.clear();
    mPositions.shrink_to_fit();
    mTexCoords.shrink_to_fit();
    mNormals.shrink_to_fit();
    mColours.shrink_to_fit();
    return;
  }
  const std::size_t n = count;
  mPositions.resize(n * 3);
  // A stream that is already present is resized even if it is not asked for, to keep every stream
  // in step with the vertex count.
  if (HasTexCoords() || (wanted & WANT_TEXCOORDS)) mTexCoords.resize(n * 2);
  if (HasNormals() || (wanted & WANT_NORMALS)) mNormals.resize(n * 3);
  if (HasColours() || (wanted & WANT_COLOURS)) mColours.resize(n);
}

// Unlike the vertex streams, faces do not survive a change of count: all indices return to 0 and
// all textures to null. The batches describe the old faces and go with them.
void CMMesh::SetFaceCount(std::uint32_t count) {
  if (count == mFaceCount) return;
  mBatches.clear();
  ReleaseBuffers();
  mFaceCount = count;
  mFaces.assign(std::size_t{count} * 3, 0);
  mFaceTextures.assign(count, nullptr);
  if (count == 0) {
    mFaces.shrink_to_fit();
    mFaceTextures.shrink_to_fit();
  }
}

CMTexture* CMMesh::GetFaceTexture(std::uint32_t face) const {
  return face < mFaceTextures.size() ? mFaceTextures[face] : nullptr;
}

// Quantised data keeps every second frame at 9 bytes a vertex: three 16-bit coordinates and three
// 8-bit normal components. Plain data takes six floats. For 100 vertices and 5 frames that is 9 *
// 100 * 3 = 2700 bytes against 24 * 100 * 5 = 12000. The flag must already describe the data when
// this is called.
std::size_t CMMesh::MeshAnimBytes(std::uint32_t frames) const {
  const std::size_t v = mVertexCount;
  if (mFlags & FLAG_ANIM_QUANTISED) return 9 * v * ((std::size_t{frames} + 1) / 2);
  return 24 * v * frames;
}

// Scale 256 with bound 128 first; every failure doubles the bound and halves the scale, and
// after five failures the data stay plain.
bool CMMesh::Quantise(const float* plain, std::uint32_t frames) {
  const std::size_t v = mVertexCount;
  const std::uint32_t stored = (frames + 1) / 2;
  std::int32_t scale = 256;
  float bound = 128.0f;
  std::uint32_t tries = 0;
  for (;;) {
    // Bound times scale stays 32768, so a coordinate below bound - 1 fits 16 bits once scaled. A
    // coordinate of 300 fails at limits 127 and 255 and passes at 511 with scale 64: it is stored
    // as 19200 and read back as 300.
    const float limit = (bound - 1.0f) * (bound - 1.0f);
    bool fits = true;
    // Only even frames are tested, because only those are stored.
    for (std::uint32_t f = 0; f < frames && fits; f += 2) {
      const float* p = plain + std::size_t{f} * v * 3;
      for (std::size_t i = 0; i < v * 3; ++i) {
        // A coordinate that is not a number fails this test at every scale, so such data stays
        // plain.
        if (!(p[i] * p[i] < limit)) {
          fits = false;
          break;
        }
      }
    }
    if (fits) break;
    bound *= 2.0f;
    scale /= 2;
    if (++tries >= 5) {
      KernelDebugPrint("Failed...");
      return false;
    }
  }
  KernelDebugPrint("Compressing @ %d", static_cast<int>(scale));
  const std::size_t size = 9 * v * stored;
  mAnimOwned = std::make_unique<std::uint8_t[]>(size);
  std::uint8_t* out = mAnimOwned.get();
  // Plain data holds the positions of all frames first, then the normals of all frames.
  const float* normals = plain + std::size_t{frames} * v * 3;
  for (std::uint32_t f = 0; f < frames; f += 2) {
    const float* p = plain + std::size_t{f} * v * 3;
    for (std::size_t i = 0; i < v * 3; ++i, out += 2) {
      KernelWriteLE16(out, static_cast<std::uint16_t>(ClampToInt16(p[i] * static_cast<float>(scale))));
    }
  }
  // Normals follow in a pass of their own, because WriteVertices expects them after the positions
  // of all stored frames.
  for (std::uint32_t f = 0; f < frames; f += 2) {
    const float* n = normals + std::size_t{f} * v * 3;
    for (std::size_t i = 0; i < v; ++i) {
      CMVector3 unit(n[i * 3], n[i * 3 + 1], n[i * 3 + 2]);
      // Unit length keeps each component within -1 to 1, so 127 uses the whole 8-bit range.
      unit.Normalize();
      const float c[3] = {unit.x, unit.y, unit.z};
      for (float value : c) *out++ = static_cast<std::uint8_t>(ClampToInt8(value * 127.0f));
    }
  }
  KASSERT(out == mAnimOwned.get() + size && "(u1*)ndest == ((u1*)mMeshAnimData)+size");
  mAnimData = mAnimOwned.get();
  mDequantScale = 1.0f / static_cast<float>(scale);
  return true;
}

// Replaces any earlier animation; with no data, frames or vertices the mesh falls back to its
// static streams. Data used in place is not copied and must outlive its use here. Data that
// arrives quantised leaves mDequantScale as it was, so that has to match the data's scale.
void CMMesh::SetMeshAnim(const void* data, std::uint32_t frames, std::uint32_t mode) {
  FreeMeshAnim();
  if ((mode & ANIM_IN_PLACE) && !(mode & ANIM_QUANTISED)) {
    KernelFatalError("flags & ZORVIK_MESH_SET_MESH_ANIM_PRECOMP", __FILE__, __LINE__);
  }
  if (!data || frames == 0 || mVertexCount == 0) return;
  if (mode & ANIM_QUANTISED) {
    mFlags |= FLAG_ANIM_QUANTISED;
    if (mode & ANIM_IN_PLACE) {
      mAnimData = static_cast<const std::uint8_t*>(data);
      mFlags |= FLAG_ANIM_BORROWED;
    } else {
      const std::size_t size = MeshAnimBytes(frames);
      mAnimOwned = std::make_unique<std::uint8_t[]>(size);
      std::memcpy(mAnimOwned.get(), data, size);
      mAnimData = mAnimOwned.get();
    }
  } else if (!(mFlags & FLAG_ANIM_QUANTISED) || !Quantise(static_cast<const float*>(data), frames)) {
    // Cleared before the size is worked out, since MeshAnimBytes and WriteVertices both choose the
    // layout by this flag.
    mFlags &= ~FLAG_ANIM_QUANTISED;
    const std::size_t size = MeshAnimBytes(frames);
    mAnimOwned = std::make_unique<std::uint8_t[]>(size);
    std::memcpy(mAnimOwned.get(), data, size);
    mAnimData = mAnimOwned.get();
  }
  // The full frame count is kept even when half the frames are stored; WriteVertices derives the
  // stored number from it.
  mAnimFrames = frames;
}

// One loop per source, each with its pointers set up once: this runs for every figure of
// every squad each frame.
template <bool kTexCoords>
std::uint8_t* CMMesh::WriteVertices(const CMTransform& world, std::uint32_t index, std::uint8_t* out) const {
  const std::size_t v = mVertexCount;
  const float* uv = HasTexCoords() ? mTexCoords.data() : nullptr;
  const float(&m)[4][3] = world.m;
  auto emit = [&](std::size_t i, const float* p, const float* n) {
    float vertex[8];
    for (int c = 0; c < 3; ++c) {
      vertex[c] = p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + m[3][c];
      // A normal is a direction, so it takes no translation; it is not made unit length again, so
      // a scale in `world` shows in it.
      vertex[3 + c] = n[0] * m[0][c] + n[1] * m[1][c] + n[2] * m[2][c];
    }
    if constexpr (kTexCoords) {
      // Zeros are written when the mesh has no texture coordinates, so that the 32-byte stride
      // holds.
      vertex[6] = uv ? uv[i * 2] : 0.0f;
      vertex[7] = uv ? uv[i * 2 + 1] : 0.0f;
    }
    constexpr std::size_t kBytes = kTexCoords ? 32 : 24;
    std::memcpy(out, vertex, kBytes);
    out += kBytes;
  };
  float p[3], n[3];
  if (!mAnimData) {
    for (std::size_t i = 0; i < v; ++i) emit(i, &mPositions[i * 3], &mNormals[i * 3]);
  } else if (mFlags & FLAG_ANIM_QUANTISED) {
    const std::size_t stored = (std::size_t{mAnimFrames} + 1) / 2;
    // Frames 2 and 3 share stored set 1. With 100 vertices and 5 frames, its positions start at
    // byte 600 and its normals at 3 * 600 + 300 = 2100.
    const std::size_t set = index / 2;
    const std::uint8_t* pos = mAnimData + set * v * 6;
    const std::uint8_t* nrm = mAnimData + stored * v * 6 + set * v * 3;
    const float scale = mDequantScale;
    for (std::size_t i = 0; i < v; ++i, pos += 6, nrm += 3) {
      for (int c = 0; c < 3; ++c) {
        p[c] = static_cast<float>(static_cast<std::int16_t>(KernelReadLE16(pos + c * 2))) * scale;
        n[c] = static_cast<float>(static_cast<std::int8_t>(nrm[c])) * (1.0f / 127.0f);
      }
      emit(i, p, n);
    }
  } else {
    // Each frame takes 12 bytes a vertex in either half. With 100 vertices and 5 frames, frame 3
    // has its positions at byte 3600 and its normals at (5 + 3) * 1200 = 9600.
    const std::uint8_t* pos = mAnimData + std::size_t{index} * v * 12;
    const std::uint8_t* nrm = mAnimData + (std::size_t{mAnimFrames} + index) * v * 12;
    for (std::size_t i = 0; i < v; ++i, pos += 12, nrm += 12) {
      // Copied rather than read through a float pointer, as the data is held as plain bytes.
      std::memcpy(p, pos, sizeof(p));
      std::memcpy(n, nrm, sizeof(n));
      emit(i, p, n);
    }
  }
  return out;
}

void CMMesh::GetVertexData(const CMTransform& world, float frame, std::uint8_t** cursor, std::uint32_t flags) {
  // Normals are required even when the animation supplies its own.
  if (!mNormals.size() && mVertexCount) KernelFatalError("mNormalStream && \"GetVertexData\"", __FILE__, __LINE__);
  std::uint8_t* out = *cursor;
  const bool texCoords = (flags & (VERTEX_TEXCOORDS | VERTEX_SQUAD)) != 0;

  // The animation frame: negative is 0, the fraction is dropped, modulo the frame count.
  std::uint32_t index = 0;
  if (mAnimData && mAnimFrames) {
    if (frame > 0.0f) {
      // A frame past 32 bits is taken modulo the count from the largest whole number below it.
      index = frame >= 4294967040.0f ? 4294967040u : static_cast<std::uint32_t>(frame);
    }
    // The mesh wraps where a frame's track is capped: with 20 frames, time 45.5 shows frame 5.
    index %= mAnimFrames;
  }

  // The choice is made once per mesh, so the vertex loops carry no test for it.
  if (texCoords) {
    out = WriteVertices<true>(world, index, out);
  } else {
    out = WriteVertices<false>(world, index, out);
  }
  *cursor = out;
}
