/*
 * Keeps a model's frames as a linked tree and runs passes over whole subtrees: posing, drawing,
 * queueing and handing transforms to an iterator. Walk reaches a parent before its children
 * because UpdateWorldMatrix multiplies by the parent's mWorld as it stands. A pass started below
 * the root therefore relies on the frames above being current, which UpdateFromRoot can see to. A
 * track's frame has to be set before the matrix is computed, as the matrix is where the track is
 * evaluated.
 */
#include "engine/models/Frame.h"

#include "engine/models/FrameIterator.h"
#include "engine/maths/Matrix.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/SceneGlobals.h"
#include "kernel/diagnostics/KernelReport.h"

#include <cstring>

namespace {

// Folds only the ASCII letters a to z; other bytes must match exactly. When one name is shorter,
// its terminator differs from the other's character and ends the loop, so neither string is read
// past its end.
bool SameName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (ca >= 'a' && ca <= 'z') ca = static_cast<unsigned char>(ca - 32);
    if (cb >= 'a' && cb <= 'z') cb = static_cast<unsigned char>(cb - 32);
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

// Calls `visit` on the frame and its descendants, depth first, the frame before its children.
template <class Visit>
void Walk(CMFrame* frame, Visit&& visit) {
  visit(frame);
  for (CMFrame* child = frame->mFirstChild; child; child = child->mNextSibling) Walk(child, visit);
}

}  // namespace

CMFrame::CMFrame(CMFrame* parent) {
  Init();
  if (parent) parent->AddChild(this);
}

void CMFrame::Init() {
  mFirstChild = mParent = mNextSibling = nullptr;
  mName = nullptr;
  mMesh = nullptr;
  mTrack = nullptr;
  mFlags = 0;
  mAttached = nullptr;
  mAttachMode = 0;
  mGlobalData = nullptr;
  mRotation = CMVector3(0.0f, 0.0f, 0.0f);
  mPosition = CMVector3(0.0f, 0.0f, 0.0f);
  mScale = CMVector3(1.0f, 1.0f, 1.0f);
}

// The frame unlinks itself while its parent pointer is still valid. Deleting a child runs this
// same destructor, whose Unlink moves mFirstChild on, and that is what ends the loop below.
CMFrame::~CMFrame() {
  delete[] mName;
  mName = nullptr;
  delete mTrack;
  mTrack = nullptr;
  Unlink();
  // Each child leaves this list as it goes, so the head is taken until none is left.
  while (mFirstChild) delete mFirstChild;
  // Comes after the track and the children, whose tracks may borrow key arrays from data of this
  // kind.
  delete mGlobalData;
  mGlobalData = nullptr;
}

// Copies the text, so the caller keeps its own. Null leaves the frame unnamed: IsVisible counts it
// as visible and VisitTransforms passes it over.
void CMFrame::SetName(const char* name) {
  delete[] mName;
  mName = nullptr;
  if (!name) return;
  const std::size_t length = std::strlen(name);
  mName = new char[length + 1];
  std::memcpy(mName, name, length + 1);
}

void CMFrame::Unlink() {
  if (!mParent) return;
  // `link` holds the address of the pointer that leads to a frame, so taking out the head and
  // taking out a later child are the same write.
  CMFrame** link = &mParent->mFirstChild;
  while (*link && *link != this) link = &(*link)->mNextSibling;
  if (!*link) KernelFatalError("Failed to find child in parent list....", __FILE__, __LINE__);
  *link = mNextSibling;
  mNextSibling = nullptr;
  mParent = nullptr;
}

// Unlinking first keeps the child out of two lists, as it has only one sibling pointer. Adding A
// and then B gives the order B, A, which is also the order of searches and passes. The child must
// not be an ancestor of this frame, or the tree would become a loop.
void CMFrame::AddChild(CMFrame* child) {
  if (!child) return;
  child->Unlink();
  child->mParent = this;
  child->mNextSibling = mFirstChild;
  mFirstChild = child;
}

bool CMFrame::IsVisible() const { return !mName || mName[0] != '#'; }

CMFrame* CMFrame::FindByName(const char* name) {
  if (!name) return nullptr;
  if (mName && SameName(mName, name)) return this;
  for (CMFrame* child = mFirstChild; child; child = child->mNextSibling) {
    if (CMFrame* found = child->FindByName(name)) return found;
  }
  return nullptr;
}

// A frame skipped as hidden still has its children searched. A frame whose mesh has faces answers
// for its whole subtree; if that first face has no texture, the null sends the caller's loop on to
// the next sibling.
CMTexture* CMFrame::FindFirstTexture(bool skipHidden) {
  if ((IsVisible() || !skipHidden) && mMesh && mMesh->GetFaceCount() > 0) return mMesh->GetFaceTexture(0);
  for (CMFrame* child = mFirstChild; child; child = child->mNextSibling) {
    if (CMTexture* texture = child->FindFirstTexture(skipHidden)) return texture;
  }
  return nullptr;
}

namespace {

// With last frame 30, a time of 12.7 gives 12, 45 gives 30 and -1 gives 0. A time that is not a
// number fails the first comparison and gives 0 too.
void SetTrackFrame(CMAnimTrack* track, float time) {
  if (!track) return;
  std::uint32_t frame = 0;
  if (time >= 0.0f) {
    // Compared as a float first: a time past the last frame (or past 32 bits) is capped.
    frame = time >= static_cast<float>(track->mLastFrame) ? track->mLastFrame : static_cast<std::uint32_t>(time);
  }
  track->mCurrentFrame = frame;
}

}  // namespace

void CMFrame::SetAnimFrame(float time, bool recurse) {
  if (!recurse) {
    SetTrackFrame(mTrack, time);
    return;
  }
  Walk(this, [time](CMFrame* f) { SetTrackFrame(f->mTrack, time); });
}

// Builds the matrix from the inside out: local transform, track, attached transform, parent.
void CMFrame::UpdateWorldMatrix() {
  mWorld.Copy(mLocal);
  // An interpolated track replaces the local transform completely; a step track with no key yet
  // leaves it in force.
  if (mTrack) mTrack->Evaluate(mWorld);
  if (mAttached) {
    if (mAttachMode & ATTACH_BEFORE) {
      CMTransform::Product(mWorld, *mAttached, mWorld);
    } else {
      mWorld.Multiply(*mAttached);
    }
  }
  if (mParent) mWorld.Multiply(mParent->mWorld);
}

void CMFrame::UpdateFromRoot() {
  if (mParent) mParent->UpdateFromRoot();
  UpdateWorldMatrix();
}

// Each posed mesh moves the cursor on, so the vertices of successive meshes lie one after another
// in the caller's buffer, in walk order.
void CMFrame::AnimateTree(float time, std::uint8_t** cursor, std::uint32_t flags) {
  Walk(this, [&](CMFrame* f) {
    SetTrackFrame(f->mTrack, time);
    f->UpdateWorldMatrix();
    if (f->mMesh && f->IsVisible()) f->mMesh->GetVertexData(f->mWorld, time, cursor, flags);
  });
}

void CMFrame::UpdateTree(CMTexture* overrideTexture) {
  Walk(this, [&](CMFrame* f) {
    // Done for hidden and undrawn frames as well, since their children may be drawn and need this
    // matrix.
    f->UpdateWorldMatrix();
    if (!(f->mFlags & FLAG_NOT_DRAWN) && f->IsVisible() && f->mMesh) f->mMesh->Draw(f->mWorld, f == this ? overrideTexture : nullptr);
  });
}

// Without a current renderer nothing is queued, but the world transforms are still brought up to
// date.
void CMFrame::QueueVisible() {
  Walk(this, [](CMFrame* f) {
    f->UpdateWorldMatrix();
    if (f->mMesh && !(f->mFlags & FLAG_NOT_DRAWN) && gCurrentRenderer) gCurrentRenderer->Queue(f);
  });
}

void CMFrame::VisitTransforms(CMIterator& iterator, const CMMatrix* extra) {
  Walk(this, [&](CMFrame* f) {
    // An unnamed frame is left before its world transform is recomputed, so named frames below it
    // build on the one it already has.
    if (!f->mName) return;
    f->UpdateWorldMatrix();
    CMFrameRecord record;
    record.name = f->mName;
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        float sum = 0.0f;
        // Without `extra` the identity stands in for it, and the sum is simply m[row][col].
        for (int k = 0; k < 3; ++k) sum += f->mWorld.m[row][k] * (extra ? extra->m[k][col] : (k == col ? 1.0f : 0.0f));
        record.transform.m[row][col] = sum;
      }
    }
    const float* origin = f->mWorld.m[3];
    CMVector3 position(origin[0], origin[1], origin[2]);
    // The origin is a point, so it also takes the translation in row 3 of `extra`, which the 3x3
    // product above leaves out.
    if (extra) {
      position = CMVector3(
          origin[0] * extra->m[0][0] + origin[1] * extra->m[1][0] + origin[2] * extra->m[2][0] + extra->m[3][0],
          origin[0] * extra->m[0][1] + origin[1] * extra->m[1][1] + origin[2] * extra->m[2][1] + extra->m[3][1],
          origin[0] * extra->m[0][2] + origin[1] * extra->m[1][2] + origin[2] * extra->m[2][2] + extra->m[3][2]);
    }
    record.position = position;
    iterator.Visit(record);
  });
}

void CMFrame::BuildMeshes() {
  Walk(this, [](CMFrame* f) {
    if (f->mMesh) f->mMesh->BuildBuffers();
  });
}

void CMFrame::DeleteMeshes() {
  Walk(this, [](CMFrame* f) {
    delete f->mMesh;
    f->mMesh = nullptr;
  });
}

// The meshes go first because the frame destructor leaves mMesh alone; once the frames are gone,
// nothing here would still point to them.
void DeleteFrameTree(CMFrame** holder) {
  if (!holder || !*holder) return;
  (*holder)->DeleteMeshes();
  delete *holder;
  *holder = nullptr;
}

// With sequence starts 0, 20, 50, an entry of sequence 2 and offset 5 gives 20 + 5 = 25.
float CMAnimList::GetFrameTime(std::uint32_t index) const {
  if (index >= mEntryCount || !mEntries) return 0.0f;
  const CMAnimListEntry& entry = mEntries[index];
  if (entry.sequence < 1 || entry.sequence > mSequenceCount || !mSequenceStarts) return 0.0f;
  return static_cast<float>(mSequenceStarts[entry.sequence - 1] + entry.offset);
}
