#include "engine/models/Frame.h"
#include "engine/models/FrameIterator.h"
#include "engine/maths/Matrix.h"
#include "engine/maths/Quaternion.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/SceneGlobals.h"
#include "support/Fatal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// A mesh that records what the tree asks of it.
class FakeMesh : public CMFrameMesh {
 public:
  FakeMesh(std::vector<std::string>& log, std::string name, CMTexture* texture = nullptr, std::uint32_t faces = 1)
      : mLog(log), mName(std::move(name)), mTexture(texture), mFaces(faces) {}
  void GetVertexData(const CMTransform& world, float frame, std::uint8_t** cursor, std::uint32_t flags) override {
    mLog.push_back("pose " + mName + " " + std::to_string(int(frame)) + " " + std::to_string(flags) + " x" +
                   std::to_string(int(world.m[3][0])));
    if (cursor && *cursor) *(*cursor)++ = 1;
  }
  void Draw(const CMTransform& world, CMTexture* overrideTexture) override {
    mLog.push_back("draw " + mName + (overrideTexture ? " override" : "") + " x" + std::to_string(int(world.m[3][0])));
  }
  void DrawBatches(bool setTextures) override { mLog.push_back("batches " + mName + (setTextures ? " own" : "")); }
  void BuildBuffers() override { mLog.push_back("build " + mName); }
  std::uint32_t GetFaceCount() const override { return mFaces; }
  CMTexture* GetFaceTexture(std::uint32_t) const override { return mTexture; }

 private:
  std::vector<std::string>& mLog;
  std::string mName;
  CMTexture* mTexture;
  std::uint32_t mFaces;
};

CMTransform Moved(float x, float y, float z) {
  CMTransform t;
  t.m[3][0] = x, t.m[3][1] = y, t.m[3][2] = z;
  return t;
}

// root -> a (named "body") -> c; root -> b ("#hidden"). Children were added b then a, so a
// comes first (a new child goes to the head).
class FrameTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root = new CMFrame();
    root->SetName("ROOT");
    b = new CMFrame(root);
    b->SetName("#hidden");
    a = new CMFrame(root);
    a->SetName("body");
    c = new CMFrame(a);
    c->SetName("GUN!3_barrel");
    root->mLocal = Moved(100, 0, 0);
    a->mLocal = Moved(10, 0, 0);
    c->mLocal = Moved(1, 0, 0);
    b->mLocal = Moved(5, 0, 0);
    a->mMesh = new FakeMesh(log, "a");
    b->mMesh = new FakeMesh(log, "b");
    c->mMesh = new FakeMesh(log, "c");
  }
  void TearDown() override { DeleteFrameTree(&root); }

  std::vector<std::string> log;
  CMFrame* root = nullptr;
  CMFrame *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(FrameTree, LinksNamesAndSearches) {
  EXPECT_EQ(root->mFirstChild, a);
  EXPECT_EQ(a->mNextSibling, b);
  EXPECT_EQ(root->FindByName("BODY"), a);
  EXPECT_EQ(root->FindByName("gun!3_BARREL"), c);
  EXPECT_EQ(root->FindByName("missing"), nullptr);
  EXPECT_FALSE(b->IsVisible());
  EXPECT_TRUE(a->IsVisible());
  CMFrame unnamed;
  EXPECT_TRUE(unnamed.IsVisible());

  // Moving a child takes it out of its old list.
  b->AddChild(c);
  EXPECT_EQ(a->mFirstChild, nullptr);
  EXPECT_EQ(c->mParent, b);
  // A child its parent does not know of is fatal on unlinking.
  CMFrame* stray = new CMFrame();
  stray->mParent = a;
  EXPECT_FATAL(stray->Unlink(), "Failed to find child in parent list....");
  stray->mParent = nullptr;
  delete stray;
}

TEST_F(FrameTree, FirstTextureSkipsHiddenFramesWhenAsked) {
  CMTexture* bTexture = reinterpret_cast<CMTexture*>(0xB);
  CMTexture* cTexture = reinterpret_cast<CMTexture*>(0xC);
  delete a->mMesh;
  a->mMesh = new FakeMesh(log, "a", nullptr, 0);  // no faces
  delete b->mMesh;
  b->mMesh = new FakeMesh(log, "b", bTexture);
  delete c->mMesh;
  c->mMesh = new FakeMesh(log, "c", cTexture);
  EXPECT_EQ(root->FindFirstTexture(true), cTexture);
  a->AddChild(b);  // b now comes before c under a
  EXPECT_EQ(root->FindFirstTexture(false), bTexture);
  EXPECT_EQ(root->FindFirstTexture(true), cTexture);
}

TEST_F(FrameTree, WorldTransformsFollowTheParents) {
  root->AnimateTree(0.0f, nullptr, 7);
  EXPECT_FLOAT_EQ(c->mWorld.m[3][0], 111.0f);
  EXPECT_FLOAT_EQ(b->mWorld.m[3][0], 105.0f);
  // Posing skips the hidden frame.
  EXPECT_THAT(log, ElementsAre("pose a 0 7 x110", "pose c 0 7 x111"));

  // An attached transform applies after the frame's own, or before it.
  CMTransform turn;  // a quarter turn about y: x goes to -z
  turn.m[0][0] = 0, turn.m[0][2] = -1, turn.m[2][0] = 1, turn.m[2][2] = 0;
  c->mAttached = &turn;
  c->UpdateFromRoot();
  EXPECT_FLOAT_EQ(c->mWorld.m[3][0], 110.0f);   // (1, 0, 0) turned to (0, 0, -1), then a and root
  EXPECT_FLOAT_EQ(c->mWorld.m[3][2], -1.0f);
  c->mAttachMode = CMFrame::ATTACH_BEFORE;
  c->UpdateFromRoot();
  EXPECT_FLOAT_EQ(c->mWorld.m[3][0], 111.0f);  // the turn at the origin leaves the move alone
  c->mAttached = nullptr;
}

TEST_F(FrameTree, DrawingSkipsHiddenAndFlaggedFramesQueueingTakesHidden) {
  CMTexture* special = reinterpret_cast<CMTexture*>(0x5);
  root->mMesh = new FakeMesh(log, "root");
  c->mFlags = CMFrame::FLAG_NOT_DRAWN;
  root->UpdateTree(special);
  EXPECT_THAT(log, ElementsAre("draw root override x100", "draw a x110"));

  CMRenderer renderer({});
  gCurrentRenderer = &renderer;
  root->QueueVisible();
  gCurrentRenderer = nullptr;
  EXPECT_EQ(renderer.QueuedCount(), 3u);  // root, a and the hidden b; not the flagged c
  log.clear();
  renderer.DrawQueued();
  EXPECT_THAT(log, ElementsAre("draw root x100", "draw a x110", "draw b x105"));
  EXPECT_EQ(renderer.QueuedCount(), 0u);

  log.clear();
  root->BuildMeshes();
  EXPECT_THAT(log, ElementsAre("build root", "build a", "build c", "build b"));
}

TEST(AnimTrack, InterpolatedKeysBlendAndHold) {
  CMAnimTrack track;
  track.mLastFrame = 20;
  track.mPositionCount = track.mScaleCount = track.mRotationCount = 2;
  track.mPositions = new float[6]{0, 0, 0, 10, 20, -30};
  track.mPositionTimes = new std::uint32_t[2]{0, 10};
  track.mScales = new float[6]{1, 1, 1, 3, 1, 1};
  track.mScaleTimes = new std::uint32_t[2]{0, 10};
  // Rotations about z: none, and a quarter turn stored with the sign that is the long way round.
  const float h = 0.70710678f;
  track.mRotations = new float[8]{0, 0, 0, 1, 0, 0, -h, -h};
  track.mRotationTimes = new std::uint32_t[2]{0, 10};

  CMTransform out;
  track.mCurrentFrame = 5;
  track.Evaluate(out);
  EXPECT_FLOAT_EQ(out.m[3][0], 5.0f);
  EXPECT_FLOAT_EQ(out.m[3][1], 10.0f);
  EXPECT_FLOAT_EQ(out.m[3][2], -15.0f);
  // Half of a quarter turn by the shorter arc: 45 degrees, x scaled by 2 (to the precision of
  // the engine's sine and arc tangent tables; the long way round would give 135 degrees).
  EXPECT_NEAR(out.m[0][0], 2.0f * h, 1.5e-2f);
  EXPECT_NEAR(out.m[0][1], 2.0f * h, 1.5e-2f);
  EXPECT_NEAR(out.m[1][0], -h, 1e-2f);
  EXPECT_NEAR(out.m[1][1], h, 1e-2f);

  track.mCurrentFrame = 12;  // past the last key: key 10 held
  track.Evaluate(out);
  EXPECT_FLOAT_EQ(out.m[3][0], 10.0f);
  EXPECT_NEAR(out.m[0][0], 0.0f, 1e-5f);
  EXPECT_NEAR(out.m[0][1], 3.0f, 1e-5f);

  // A frame before every key of a channel keeps it neutral.
  track.mPositionTimes[0] = 4;
  track.mCurrentFrame = 2;
  track.Evaluate(out);
  EXPECT_FLOAT_EQ(out.m[3][0], 0.0f);
}

TEST(AnimTrack, StepKeysWithAndWithoutTheBakedTable) {
  CMAnimTrack track;
  track.mMode = CMAnimTrack::MODE_STEP;
  track.mLastFrame = 6;
  track.mStepCount = 2;
  track.mStepKeys = new CMTransform[2]{Moved(1, 0, 0), Moved(2, 0, 0)};
  track.mStepTimes = new std::uint32_t[2]{2, 4};
  auto at = [&](std::uint32_t frame) {
    CMTransform out = Moved(-1, 0, 0);  // what no key leaves alone
    track.mCurrentFrame = frame;
    track.Evaluate(out);
    return out.m[3][0];
  };
  const std::vector<float> expected = {-1, -1, 1, 1, 2, 2, 2, 2};
  for (std::uint32_t f = 0; f < 8; ++f) EXPECT_FLOAT_EQ(at(f), expected[f]) << f;
  track.mCurrentFrame = 3;
  track.BakeKeys();
  EXPECT_EQ(track.mCurrentFrame, 0u);
  for (std::uint32_t f = 0; f < 8; ++f) EXPECT_FLOAT_EQ(at(f), expected[f]) << "baked " << f;
}

TEST(AnimTrack, BorrowedArraysAreNotFreed) {
  static float positions[3] = {1, 2, 3};
  static std::uint32_t times[1] = {0};
  auto* track = new CMAnimTrack;
  track->mMode = CMAnimTrack::MODE_BORROWED_VALUES | CMAnimTrack::MODE_BORROWED_TIMES;
  track->mPositions = positions;
  track->mPositionTimes = times;
  track->mPositionCount = 1;
  track->mScales = new float[3]{1, 1, 1};
  track->mScaleTimes = new std::uint32_t[1]{0};
  track->mScaleCount = 1;
  delete track;  // frees the scales only (the sanitizers would see a wrong free)
  EXPECT_FLOAT_EQ(positions[0], 1.0f);
}

TEST(AnimFrame, TimesAreClampedToTheTrack) {
  CMFrame root;
  CMFrame* child = new CMFrame(&root);
  root.mTrack = new CMAnimTrack;
  root.mTrack->mLastFrame = 40;
  child->mTrack = new CMAnimTrack;
  child->mTrack->mLastFrame = 10;
  struct Case {
    float time;
    std::uint32_t root, child;
  };
  for (const Case& c : {Case{-3.5f, 0, 0}, Case{1e9f, 40, 10}, Case{7.9f, 7, 7}, Case{25.0f, 25, 10}}) {
    root.SetAnimFrame(c.time, true);
    EXPECT_EQ(root.mTrack->mCurrentFrame, c.root) << c.time;
    EXPECT_EQ(child->mTrack->mCurrentFrame, c.child) << c.time;
  }
  root.SetAnimFrame(3.0f, false);
  EXPECT_EQ(root.mTrack->mCurrentFrame, 3u);
  EXPECT_EQ(child->mTrack->mCurrentFrame, 10u);
}

TEST(AnimList, FrameTimesOfEntries) {
  std::uint32_t starts[2] = {0, 30};
  CMAnimListEntry entries[3] = {{1, 4}, {2, 5}, {3, 0}};
  CMAnimList list;
  list.mSequenceStarts = starts;
  list.mSequenceCount = 2;
  list.mEntries = entries;
  list.mEntryCount = 3;
  EXPECT_FLOAT_EQ(list.GetFrameTime(0), 4.0f);
  EXPECT_FLOAT_EQ(list.GetFrameTime(1), 35.0f);
  EXPECT_FLOAT_EQ(list.GetFrameTime(2), 0.0f);  // no sequence 3
  EXPECT_FLOAT_EQ(list.GetFrameTime(3), 0.0f);
}

TEST_F(FrameTree, BoneIteratorsTakeNumberedFrames) {
  CFXIterator iterator;
  iterator.Reset();
  CMFrame* fed = new CMFrame(root);
  fed->SetName("ARM!17");  // past the last bone
  CMFrame* plain = new CMFrame(root);
  plain->SetName("HEAD!");  // no number
  CMMatrix extra;
  extra.m[3][1] = 50.0f;
  root->VisitTransforms(iterator, &extra);
  EXPECT_FLOAT_EQ(iterator.BonePositions()[3].x, 111.0f);
  EXPECT_FLOAT_EQ(iterator.BonePositions()[3].y, 50.0f);
  EXPECT_FLOAT_EQ(iterator.BoneTransforms()[3].m[3][0], 0.0f);  // rotation only
  EXPECT_FLOAT_EQ(iterator.BoneTransforms()[3].m[0][0], 1.0f);
  for (std::uint32_t bone : {0u, 1u, 15u}) EXPECT_FLOAT_EQ(iterator.BonePositions()[bone].x, -999999.0f) << bone;

  struct Case {
    const char* name;
    int bone;
  };
  for (const Case& c : {Case{"!3_", 3}, Case{"LEG!12", 12}, Case{"!15_X", 15}, Case{"!17", -1}, Case{"NONE", -1},
                        Case{"!_3", -1}, Case{"!0", 0}, Case{"A!2B", 2}}) {
    EXPECT_EQ(CFXIteratorBase::BoneOfName(c.name), c.bone) << c.name;
  }

  // The skinned iterator writes the shared tables and hands them on when finished.
  static int uploads = 0;
  gSkinningUpload = [](const CMVector3*, const CMTransform*) { ++uploads; };
  CFXIteratorSkinny skinny;
  root->VisitTransforms(skinny, nullptr);
  skinny.Finish();
  gSkinningUpload = nullptr;
  EXPECT_EQ(uploads, 1);
  EXPECT_FLOAT_EQ(gSkinBonePositions[3].x, 111.0f);
}

TEST(Quaternion, SlerpTakesTheShorterArcAndEndsOnTheKeys) {
  const CMQuaternion a(0, 0, 0, 1);
  const CMQuaternion b(0, 0.70710678f, 0, 0.70710678f);
  const CMQuaternion start = CMQuaternion::Slerp(a, b, 0.0f);
  const CMQuaternion end = CMQuaternion::Slerp(a, b, 1.0f);
  EXPECT_NEAR(start.w, 1.0f, 2e-3f);
  EXPECT_NEAR(end.y, b.y, 2e-3f);
  EXPECT_NEAR(end.w, b.w, 2e-3f);
  // Equal quaternions blend to themselves.
  const CMQuaternion same = CMQuaternion::Slerp(b, b, 0.3f);
  EXPECT_NEAR(same.y, b.y, 1e-5f);
}

}  // namespace
