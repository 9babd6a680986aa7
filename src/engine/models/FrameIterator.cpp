/*
 * Fills tables of bone positions and transforms from the frames that CMFrame::VisitTransforms
 * hands over, choosing the bone by the frame's name. The base class does the parsing and storing,
 * and the derived classes say where the tables are. The skinny variant writes global tables, so
 * its instances share one set and constructing another resets it.
 */
#include "engine/models/FrameIterator.h"

#include <cstring>

CMVector3 gSkinBonePositions[FX_BONES];
CMTransform gSkinBoneTransforms[FX_BONES];
CMSkinningUpload gSkinningUpload = nullptr;

// Reads from the first "!" and stops at any character that is not a digit: "hand!7_l" gives 7 and
// "arm!16" gives -1.
int CFXIteratorBase::BoneOfName(const char* name) {
  if (!name) return -1;
  const char* bang = std::strchr(name, '!');
  if (!bang) return -1;
  int bone = 0;
  // Leading zeros count as digits: "!007" gives 7, but "!0007" gives -1.
  int digits = 0;
  for (const char* p = bang + 1; *p && *p != '_' && p - bang <= 31; ++p) {
    if (*p < '0' || *p > '9') break;
    bone = bone * 10 + (*p - '0');
    if (++digits > 3) return -1;  // far past the last bone
  }
  if (digits == 0 || bone >= static_cast<int>(FX_BONES)) return -1;
  return bone;
}

// Reaches the tables through virtual calls, so the derived constructors call it; in a base
// constructor those functions would still be pure.
void CFXIteratorBase::Reset() {
  CMVector3* positions = BonePositions();
  CMTransform* transforms = BoneTransforms();
  for (std::uint32_t b = 0; b < FX_BONES; ++b) {
    positions[b] = CMVector3(-999999.0f, -999999.0f, -999999.0f);
    transforms[b] = CMTransform();
  }
}

void CFXIteratorBase::Visit(const CMFrameRecord& record) {
  const int bone = BoneOfName(record.name);
  if (bone < 0) return;
  // When two frames name the same bone, the one visited last wins.
  BonePositions()[bone] = record.position;
  BoneTransforms()[bone].Copy(record.transform);
}

CMVector3* CFXIteratorSkinny::BonePositions() { return gSkinBonePositions; }
CMTransform* CFXIteratorSkinny::BoneTransforms() { return gSkinBoneTransforms; }

void CFXIteratorSkinny::Finish() {
  if (gSkinningUpload) gSkinningUpload(gSkinBonePositions, gSkinBoneTransforms);
}
