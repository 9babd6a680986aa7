#include "battle/view/VisibleTiles.h"

#include "ViewCameras.h"

#include <gtest/gtest.h>

namespace {

// Tile centres lie at 32x + 16 and -(32y + 16). The box below sees x 322..478 and z -798..-642;
// with the margins (left and right 48, bottom 32, top 48) tiles 9..15 by 19..25 pass, and
// tiles 8, 16, 18 and 26 miss by a few units only.
TFrustum BoxFrustum() {
  TFrustum frustum;
  BuildFrustum(viewtest::BoxCamera(322.0f, 478.0f, -798.0f, -642.0f, 0.0f, 0.0f), frustum);
  return frustum;
}

TEST(VisibleTilesTest, RingsAroundTheFocusMarkWhatTheFrustumHoldsWithItsMargins) {
  CVisibleTiles tiles;
  tiles.Allocate(40, 40);
  tiles.Collect(BoxFrustum(), 12.5f, 22.5f);
  for (int32_t y = 0; y < 40; ++y) {
    for (int32_t x = 0; x < 40; ++x) {
      bool expected = x >= 9 && x <= 15 && y >= 19 && y <= 25;
      EXPECT_EQ(tiles.IsVisible(x, y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(tiles.CountVisible(), 49u);
  EXPECT_EQ((std::vector<int32_t>{tiles.mMinX, tiles.mMinY, tiles.mMaxX, tiles.mMaxY}),
            (std::vector<int32_t>{9, 19, 15, 25}));
}

TEST(VisibleTilesTest, AFocusOutsideTheFrustumGivesThatTileAlone) {
  CVisibleTiles tiles;
  tiles.Allocate(40, 40);
  tiles.Collect(BoxFrustum(), 30.9f, 5.2f);
  EXPECT_EQ(tiles.CountVisible(), 1u);
  EXPECT_TRUE(tiles.IsVisible(30, 5));
  EXPECT_EQ((std::vector<int32_t>{tiles.mMinX, tiles.mMinY, tiles.mMaxX, tiles.mMaxY}),
            (std::vector<int32_t>{30, 5, 30, 5}));

  // A focus off the map marks nothing, and a collect clears what the last one marked.
  tiles.Collect(BoxFrustum(), -5.0f, 3.0e9f);
  EXPECT_EQ(tiles.CountVisible(), 0u);
  EXPECT_EQ((std::vector<int32_t>{tiles.mMinX, tiles.mMinY, tiles.mMaxX, tiles.mMaxY}),
            (std::vector<int32_t>{9999, 9999, 0, 0}));
}

TEST(VisibleTilesTest, AFrustumWiderThanTheMapMarksEveryTileAndNoMore) {
  // 40 x 30 tiles need 38 words; every bit of the 1200 is set and none past them.
  CVisibleTiles tiles;
  tiles.Allocate(40, 30);
  ASSERT_EQ(tiles.GetMask().size(), 38u);
  TFrustum frustum;
  BuildFrustum(viewtest::BoxCamera(-5000.0f, 5000.0f, -5000.0f, 5000.0f, 0.0f, 0.0f), frustum);
  tiles.Collect(frustum, 39.0f, 0.0f);
  EXPECT_EQ(tiles.CountVisible(), 1200u);
  EXPECT_EQ(tiles.GetMask().back(), 0xFFFFu);
  EXPECT_EQ((std::vector<int32_t>{tiles.mMinX, tiles.mMinY, tiles.mMaxX, tiles.mMaxY}),
            (std::vector<int32_t>{0, 0, 39, 29}));
}

TEST(VisibleTilesTest, PlanesComeOutNormalisedAndAPlaneWithoutNormalStays) {
  TFrustum frustum;
  BuildFrustum(viewtest::BoxCamera(0.0f, 100.0f, -100.0f, 0.0f, 0.0f, 0.0f), frustum);
  // Left: x - 0 >= 0, right: 100 - x >= 0, in world units after normalising.
  EXPECT_NEAR(frustum.planes[0][0], 1.0f, 2e-3f);
  EXPECT_NEAR(frustum.planes[0][3], 0.0f, 2e-3f);
  EXPECT_NEAR(frustum.planes[1][0], -1.0f, 2e-3f);
  EXPECT_NEAR(frustum.planes[1][3], 100.0f, 0.2f);
  EXPECT_TRUE(IsPointInFrustum(frustum, -47.0f, -50.0f));
  EXPECT_FALSE(IsPointInFrustum(frustum, -49.0f, -50.0f));

  float flat[4] = {0.0f, 0.0f, 0.0f, 3.0f};
  NormalisePlane(flat);
  EXPECT_EQ(flat[3], 3.0f);
}

}  // namespace
