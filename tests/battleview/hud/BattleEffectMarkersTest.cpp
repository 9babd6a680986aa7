// Where the effect markers' models are drawn from the battle's slots: the side filter against
// the viewing side, the heading's turn, a billboard facing the camera (or lying flat under the
// map view), the model at the frame of the slot's time and left as it was found.
#include "battle/state/BattleStateAccess.h"
#include "battleview/BattleViewFixture.h"

#include "battle/BattleDisplay.h"
#include "battleview/hud/BattleEffectMarkers.h"
#include "engine/models/Frame.h"
#include "engine/maths/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace battleviewtest {
namespace {

TBattleAnimSlot Slot(std::uint8_t sideFilter, std::int16_t heading, std::uint8_t billboard) {
  TBattleAnimSlot slot;
  slot.id = BATTLE_ANIM_NO_EFFECT;
  slot.anim = 0;
  slot.sideFilter = sideFilter;
  slot.heading = heading;
  slot.billboard = billboard;
  slot.position[0] = 100.0f;
  slot.position[1] = 20.0f;
  slot.position[2] = -300.0f;
  return slot;
}

// Where the transform takes the model's x axis (its front) and its origin.
CMVector3 Front(const CMTransform& t) { return CMVector3(t.m[0][0], t.m[0][1], t.m[0][2]); }

TEST(BattleEffectMarkersTest, ASlotIsPlacedForTheSidesThatSeeItTurnedByItsHeadingOrToTheCamera) {
  const CMVector3 forward(0.6f, -0.6f, -0.52915f);  // the camera looks down and along +x, -z
  struct Case {
    const char* what;
    std::uint8_t sideFilter;
    std::int32_t viewingSide;
    std::int16_t heading;
    std::uint8_t billboard;
    bool mapView;
    bool placed;
    float front[3];
  } cases[] = {
      {"both sides, no heading", 0, 0, 0, 0, false, true, {1.0f, 0.0f, 0.0f}},
      {"side 1's own, seen by side 0", 2, 0, 0, 0, false, false, {}},
      {"side 1's own, seen by side 1", 2, 1, 0, 0, false, true, {1.0f, 0.0f, 0.0f}},
      {"side 0's own, seen by side 1", 1, 1, 0, 0, false, false, {}},
      // A quarter turn takes the front from +x to +z, as the map's objects turn.
      {"turned by 90 degrees", 0, 0, 90, 0, false, true, {0.0f, 0.0f, -1.0f}},
      {"turned by 180 degrees", 0, 1, 180, 0, false, true, {-1.0f, 0.0f, 0.0f}},
      // A billboard's front follows the camera's forward vector on the ground, whatever its heading.
      {"billboard", 0, 0, 45, 1, false, true, {0.6f, 0.0f, -0.52915f}},
      // Under the map view's straight-down camera it looks up at the camera.
      {"billboard in the map view", 0, 0, 0, 1, true, true, {0.0f, -1.0f, 0.0f}},
      {"no billboard in the map view", 0, 0, 0, 0, true, true, {1.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMTransform out;
    const TBattleAnimSlot slot = Slot(c.sideFilter, c.heading, c.billboard);
    ASSERT_EQ(CBattleEffectMarkers::PlaceSlot(slot, c.viewingSide, c.mapView, forward, out), c.placed);
    if (!c.placed) continue;
    const CMVector3 front = Front(out);
    EXPECT_NEAR(front.x, c.front[0], 2e-3f);
    EXPECT_NEAR(front.y, c.front[1], 2e-3f);
    EXPECT_NEAR(front.z, c.front[2], 2e-3f);
    // Upright unless it lies flat in the map view.
    if (!(c.billboard && c.mapView)) {
      EXPECT_EQ(out.m[1][1], 1.0f);
    }
    EXPECT_EQ(out.m[3][0], 100.0f);
    EXPECT_EQ(out.m[3][1], 20.0f);
    EXPECT_EQ(out.m[3][2], -300.0f);
  }
  CMTransform out;
  TBattleAnimSlot free = Slot(0, 0, 0);
  free.id = BATTLE_ANIM_FREE;
  EXPECT_FALSE(CBattleEffectMarkers::PlaceSlot(free, 0, false, forward, out));
}

class BattleEffectMarkersDrawTest : public BattleViewFixture {};

TEST_F(BattleEffectMarkersDrawTest, EachSeenSlotPosesItsAnimationsModelAtItsTimeAndLeavesItAsFound) {
  // Two animations of one frame tree each, with a track of 40 frames; anim 2 has no model.
  std::unique_ptr<CMFrame> models[2];
  for (auto& model : models) {
    model = std::make_unique<CMFrame>();
    model->mTrack = new CMAnimTrack();
    model->mTrack->mLastFrame = 39;
  }
  std::int32_t asked[3] = {};
  CBattleEffectMarkers markers;
  markers.SetMeshes([&](std::uint32_t anim) -> CMFrame* {
    ++asked[anim];
    return anim < 2 ? models[anim].get() : nullptr;
  });
  auto place = [&](std::uint32_t index, std::int32_t anim, std::uint8_t sideFilter, float x, float time) {
    TBattleAnimSlot& slot = ScreenState(battle).mAnimSlots[index];
    slot = Slot(sideFilter, 0, 0);
    slot.anim = anim;
    slot.position[0] = x;
    slot.time = time;
  };
  place(3, 0, 0, 64.0f, 0.5f);   // frame 15
  place(9, 1, 2, 96.0f, 0.1f);   // side 1's own
  place(12, 2, 0, 128.0f, 0.0f);
  ScreenState(battle).mViewingSide = 0;
  markers.Draw(*battle, CMVector3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(asked[0], 1);
  EXPECT_EQ(asked[1], 0) << "side 1's marker is not drawn for side 0";
  EXPECT_EQ(asked[2], 1);
  EXPECT_EQ(models[0]->mTrack->mCurrentFrame, 15u);
  EXPECT_EQ(models[0]->mWorld.m[3][0], 64.0f);
  EXPECT_EQ(models[0]->mAttached, nullptr);

  ScreenState(battle).mViewingSide = 1;
  markers.Draw(*battle, CMVector3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(asked[1], 1);
  EXPECT_EQ(models[1]->mTrack->mCurrentFrame, 3u);
  EXPECT_EQ(models[1]->mWorld.m[3][0], 96.0f);
  EXPECT_EQ(models[1]->mAttached, nullptr);
}

}  // namespace
}  // namespace battleviewtest
