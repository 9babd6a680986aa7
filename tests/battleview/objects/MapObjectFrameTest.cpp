// The map objects in a whole battle frame: the opaque ones after the ground of the scene step,
// the see-through ones after the unit tiles' markers, neither changing the battle; the
// camera-near fade stays off unless switched.
#include "battle/BattleDisplay.h"
#include "battle/state/BattleStateAccess.h"
#include "battleview/BattleViewPresenter.h"
#include "battleview/frame/BattleEnginePasses.h"
#include "battleview/objects/ObjectsFixture.h"
#include "engine/EngineDrawFixture.h"
#include "engine/models/Frame.h"
#include "support/FrameGlobals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using battleviewtest::CRecordingSceneTarget;
using battleviewtest::ObjectsFixture;

// Notes where in the device's call log the ground and the markers were flushed.
class CPlacedSceneTarget : public CRecordingSceneTarget {
 public:
  explicit CPlacedSceneTarget(const GfxRecordingBackend& backend) : mBackend(backend) {}
  void FlushTerrainBatch() override {
    CRecordingSceneTarget::FlushTerrainBatch();
    groundAt.push_back(mBackend.Log().size());
  }
  void FlushQuads() override {
    CRecordingSceneTarget::FlushQuads();
    markersAt.push_back(mBackend.Log().size());
  }
  std::vector<std::size_t> groundAt, markersAt;

 private:
  const GfxRecordingBackend& mBackend;
};

class MapObjectFrameTest : public ObjectsFixture {
 protected:
  MapObjectFrameTest() {
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    presenter.Attach(battle);
    presenter.Passes()->SetSceneTarget(&placed);
    ScreenState(battle).mCameraTarget[0] = 32.5f;
    ScreenState(battle).mCameraTarget[1] = 32.5f;
    barnFrame.mMesh = &mesh;
    presenter.Passes()->Objects().SetModelResolvers([this](const CObjectDef&) { return &barnFrame; },
                                                    [](const CObjectDef&) { return nullptr; });
  }
  ~MapObjectFrameTest() override {
    presenter.Attach(nullptr);
    barnFrame.mMesh = nullptr;
    device.reset();
    testsupport::ResetFrameGlobals();
  }
  // The log positions of the model's draws in one frame.
  std::vector<std::size_t> FrameObjectDraws() {
    placed.groundAt.clear();
    placed.markersAt.clear();
    backend.ClearLog();
    presenter.Render(0.0f);
    std::vector<std::size_t> at;
    const std::vector<std::string> log = backend.Log();
    for (std::size_t i = 0; i < log.size(); ++i)
      if (log[i] == "DrawPrimitiveUP(4, 1, 24)") at.push_back(i);
    return at;
  }

  GfxRecordingBackend backend;
  GfxBackendScope scope{&backend};
  std::unique_ptr<CMDevice> device = std::make_unique<CMDevice>(testsupport::WindowedDeviceParams());
  CPlacedSceneTarget placed{backend};
  battleviewtest::CNotingMesh mesh;
  CMFrame barnFrame;
  CBattleViewPresenter presenter;
};

TEST_F(MapObjectFrameTest, OpaqueObjectsFollowTheGroundAndSeeThroughOnesTheUnitTilesWithoutChangingTheBattle) {
  battle->CollectVisibleTiles();
  const CVisibleTiles& tiles = battle->GetVisibleTiles();
  ASSERT_GT(tiles.CountVisible(), 0u);
  std::int32_t x = tiles.mMinX, y = tiles.mMinY;
  while (!tiles.IsVisible(x, y)) (x < tiles.mMaxX) ? ++x : (x = tiles.mMinX, ++y);
  const std::uint32_t index = Put(barn, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
  map->GetTile(x, y).sight = 1;
  const MapObject before = Object(index);
  const std::uint32_t seed = battle->GetCombat()->mSeed;

  std::vector<std::size_t> draws = FrameObjectDraws();
  ASSERT_EQ(draws.size(), 1u);
  ASSERT_FALSE(placed.groundAt.empty());
  EXPECT_GT(draws[0], placed.groundAt.back()) << "drawn before the ground";

  // Switched on, the fade makes the barn see-through: drawn after the unit tiles' markers, into
  // the depth buffer, then in colour.
  CMapObjectPasses& objects = presenter.Passes()->Objects();
  EXPECT_FALSE(objects.mNearFade);
  objects.mNearFade = true;
  objects.mNearFadeDistance = 1.0e6f;
  draws = FrameObjectDraws();
  ASSERT_EQ(draws.size(), 2u);
  ASSERT_FALSE(placed.markersAt.empty());
  EXPECT_GT(draws[0], placed.markersAt.back()) << "drawn before the unit tiles";
  EXPECT_TRUE(objects.Choice().Opaque().empty());

  EXPECT_EQ(std::memcmp(&Object(index), &before, sizeof before), 0);
  EXPECT_EQ(battle->GetCombat()->mSeed, seed);
}

}  // namespace
