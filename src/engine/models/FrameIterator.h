#pragma once
// Frame iterators collect per-bone transforms from named frames of a posed model for skinned
// drawing. A frame feeds bone n when its name holds "!" followed by the decimal digits of n
// (ended by the end of the name, a "_", or 31 characters); names without "!", without
// digits after it, or with a bone outside 0..15 feed nothing.

#include "engine/maths/Transform.h"
#include "engine/maths/Vector3.h"

#include <cstdint>

inline constexpr std::uint32_t FX_BONES = 16;

// A frame as CMFrame::VisitTransforms hands it over.
struct CMFrameRecord {
  const char* name = nullptr;
  CMTransform transform;  // the rotation of the world transform (times the extra matrix), no translation
  CMVector3 position;     // the frame's origin placed by the same matrix
};

class CMIterator {
 public:
  virtual ~CMIterator() = default;
  virtual void Visit(const CMFrameRecord& record) = 0;
  // Called by the owner once a whole tree has been visited.
  virtual void Finish() {}
  virtual CMVector3* BonePositions() = 0;
  virtual CMTransform* BoneTransforms() = 0;
};

class CFXIteratorBase : public CMIterator {
 public:
  // The bone a frame name feeds, or -1.
  static int BoneOfName(const char* name);
  // Every position becomes (-999999, -999999, -999999) and every transform identity.
  void Reset();
  void Visit(const CMFrameRecord& record) override;
};

// Keeps its own 16 bones.
class CFXIterator : public CFXIteratorBase {
 public:
  CFXIterator() { Reset(); }
  CMVector3* BonePositions() override { return mPositions; }
  CMTransform* BoneTransforms() override { return mTransforms; }

 private:
  CMVector3 mPositions[FX_BONES];
  CMTransform mTransforms[FX_BONES];
};

// Writes the engine's shared skinning tables; Finish hands them to the skinning upload.
class CFXIteratorSkinny : public CFXIteratorBase {
 public:
  CFXIteratorSkinny() { Reset(); }
  CMVector3* BonePositions() override;
  CMTransform* BoneTransforms() override;
  void Finish() override;
};

extern CMVector3 gSkinBonePositions[FX_BONES];
extern CMTransform gSkinBoneTransforms[FX_BONES];
// Set by the squad renderer: uploads the shared skinning tables.
using CMSkinningUpload = void (*)(const CMVector3* positions, const CMTransform* transforms);
extern CMSkinningUpload gSkinningUpload;
