#pragma once
// CMFrame: a node of a model's frame tree, with a name, an optional mesh and animation track,
// a local transform and the world transform computed from it. Children form a singly linked
// list; a new child goes to the head. A name beginning with "#" marks a hidden frame: it is
// neither posed nor drawn at once, though the draw queue still takes it (only flag bit 0
// keeps a frame out of the queue). Points are row vectors: a product a x b applies a first.

#include "engine/models/AnimTrack.h"
#include "engine/models/FrameMesh.h"
#include "engine/maths/Transform.h"
#include "engine/maths/Vector3.h"

#include <cstdint>

class CMIterator;
class CMMatrix;
class CMTexture;

class CMFrame {
 public:
  static constexpr std::uint32_t FLAG_NOT_DRAWN = 1;    // kept out of the queued and immediate draws
  static constexpr std::uint32_t ATTACH_BEFORE = 1;     // the attached transform applies before the frame's own

  // Links the frame under `parent` when one is given.
  explicit CMFrame(CMFrame* parent = nullptr);
  // Frees the name and track, leaves the parent, deletes every child and the owned data. The
  // mesh is not deleted here: DeleteMeshes or DeleteFrameTree does that.
  ~CMFrame();
  CMFrame(const CMFrame&) = delete;
  CMFrame& operator=(const CMFrame&) = delete;

  void SetName(const char* name);
  const char* GetName() const { return mName; }
  // Removes the frame from its parent's children; a frame missing from that list is fatal.
  void Unlink();
  // Moves `child` from its old parent to the head of this frame's children.
  void AddChild(CMFrame* child);
  // False only for a name beginning with "#".
  bool IsVisible() const;
  // Depth first, this frame first; names compared without regard to case.
  CMFrame* FindByName(const char* name);
  // The texture of the first face of the first mesh with faces, depth first; hidden frames
  // count unless `skipHidden`.
  CMTexture* FindFirstTexture(bool skipHidden);

  // Sets the track's current frame from a time (negative gives 0, otherwise the whole part
  // capped at the last frame), and the descendants' when `recurse`.
  void SetAnimFrame(float time, bool recurse);
  // The world transform from the parent's current one.
  void UpdateWorldMatrix();
  // The world transforms of the root down to this frame, parents first.
  void UpdateFromRoot();
  // Every frame of the subtree: its time, its world transform, and each visible mesh posed.
  void AnimateTree(float time, std::uint8_t** cursor, std::uint32_t flags);
  // Every frame of the subtree: its world transform, and each drawn, visible mesh drawn at once;
  // `overrideTexture` reaches the top frame's mesh only.
  void UpdateTree(CMTexture* overrideTexture);
  // Every frame of the subtree: its world transform, and each mesh not flagged 1 queued on the
  // current renderer.
  void QueueVisible();
  // Every named frame of the subtree, its world transform updated, handed to the iterator with
  // its rotation (times `extra` when given) and its origin placed by that same matrix.
  void VisitTransforms(CMIterator& iterator, const CMMatrix* extra);
  void BuildMeshes();
  void DeleteMeshes();

  CMFrame* GetParent() const { return mParent; }
  CMFrame* GetFirstChild() const { return mFirstChild; }
  CMFrame* GetNextSibling() const { return mNextSibling; }

  CMFrame* mFirstChild = nullptr;
  CMFrame* mParent = nullptr;
  CMFrame* mNextSibling = nullptr;
  char* mName = nullptr;
  CMFrameMesh* mMesh = nullptr;     // owned, deleted by DeleteMeshes
  CMAnimTrack* mTrack = nullptr;    // owned
  std::uint32_t mFlags = 0;
  CMTransform mLocal;
  CMTransform mWorld;
  CMTransform mThird;
  CMVector3 mRotation{0.0f, 0.0f, 0.0f};
  CMVector3 mPosition{0.0f, 0.0f, 0.0f};
  CMVector3 mScale{1.0f, 1.0f, 1.0f};
  const CMTransform* mAttached = nullptr;  // owned elsewhere
  std::uint32_t mAttachMode = 0;
  CMGlobalData* mGlobalData = nullptr;     // owned

 private:
  void Init();
};

// Deletes the meshes of the tree, then the root, and clears the holder.
void DeleteFrameTree(CMFrame** holder);

// An animation list entry poses a model at the start frame of its sequence plus its offset.
struct CMAnimListEntry {
  std::uint32_t sequence;  // numbered from 1
  std::uint32_t offset;
};

class CMAnimList {
 public:
  // The frame time of entry `index`; 0 when the index is not below the entry count or its
  // sequence is not in the list.
  float GetFrameTime(std::uint32_t index) const;

  std::uint32_t* mSequenceStarts = nullptr;  // start frame of sequence n at index n - 1
  std::uint32_t mSequenceCount = 0;
  CMAnimListEntry* mEntries = nullptr;
  std::uint32_t mEntryCount = 0;
};
