/*
 * Compares two maps in step and reports the differences through gtest. Sizes, tiles, corners and
 * counts use ASSERT, which leaves the function at the first mismatch, because later loops index
 * both maps by the first one's size and counts. The other values use EXPECT, so one run can show
 * several differences. A failed ASSERT returns to the caller, which goes on with its own code.
 */
#pragma once
// Comparing two maps field by field, for the tests of the map file.
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace worldtest {

// Everything the map file keeps must come back as it was.
inline void ExpectSameMaps(const CBattleMap& a, const CBattleMap& b) {
  ASSERT_EQ(a.GetWidth(), b.GetWidth());
  ASSERT_EQ(a.GetHeight(), b.GetHeight());
  for (std::int32_t y = 0; y < a.GetHeight(); ++y) {
    for (std::int32_t x = 0; x < a.GetWidth(); ++x) {
      const MapTile& ta = a.GetTile(x, y);
      const MapTile& tb = b.GetTile(x, y);
      for (int l = 0; l < 3; ++l) {
        ASSERT_EQ(ta.layers[l], tb.layers[l]) << x << "," << y << " layer " << l;
        ASSERT_EQ(ta.rotation[l], tb.rotation[l]) << x << "," << y << " layer " << l;
      }
      for (std::uint32_t slot = 0; slot < 4; ++slot)
        ASSERT_EQ(a.GetTileDataByte(x, y, slot), b.GetTileDataByte(x, y, slot));
    }
  }
  // Corners lie between tiles, so both loops include the far edge: a 2 x 3 map has 3 x 4 corners
  // in each of the two grids.
  for (std::int32_t cy = 0; cy <= a.GetHeight(); ++cy)
    for (std::int32_t cx = 0; cx <= a.GetWidth(); ++cx)
      for (bool gridB : {false, true}) ASSERT_EQ(a.GetCorner(gridB, cx, cy), b.GetCorner(gridB, cx, cy));
  ASSERT_EQ(a.GetObjectCount(), b.GetObjectCount());
  for (std::uint32_t i = 0; i < a.GetObjectCount(); ++i) {
    const MapObject& oa = const_cast<CBattleMap&>(a).GetObject(i);
    const MapObject& ob = const_cast<CBattleMap&>(b).GetObject(i);
    EXPECT_EQ(oa.def, ob.def);
    // Ids in the second map must equal the object's index; the first map's ids are not compared.
    EXPECT_EQ(ob.id, i);
    EXPECT_NEAR(oa.X(), ob.X(), 1e-4f);
    EXPECT_NEAR(oa.Z(), ob.Z(), 1e-4f);
    EXPECT_NEAR(oa.Height(), ob.Height(), 1e-4f);
    EXPECT_NEAR(oa.scale, ob.scale, 1e-6f);
    EXPECT_NEAR(oa.rotation, ob.rotation, 1e-6f);
    EXPECT_EQ(oa.drawFlag, ob.drawFlag);
  }
  for (int s = 0; s < 2; ++s) {
    ASSERT_EQ(a.mPlacementCount[s], b.mPlacementCount[s]);
    // Just the placements in use are compared, byte for byte; the counts were asserted equal
    // above, so the length holds for both maps.
    EXPECT_EQ(std::memcmp(a.mPlacements[s], b.mPlacements[s], sizeof(MapUnitPlacement) * a.mPlacementCount[s]), 0);
    EXPECT_EQ(a.mBonusCount[s], b.mBonusCount[s]);
  }
  // The whole array is compared, so slots past the bonus count must match too.
  EXPECT_EQ(std::memcmp(a.mBonusNames, b.mBonusNames, sizeof(a.mBonusNames)), 0);
  EXPECT_EQ(std::memcmp(a.mAIPoints, b.mAIPoints, sizeof(a.mAIPoints)), 0);
  for (int s = 0; s < 2; ++s)
    for (std::uint32_t t = 0; t < MAX_AI_TEAMS; ++t) {
      EXPECT_EQ(a.mAITeams[s][t].a, b.mAITeams[s][t].a);
      EXPECT_EQ(std::memcmp(a.mAITeams[s][t].d, b.mAITeams[s][t].d, sizeof(a.mAITeams[s][t].d)), 0);
    }
  EXPECT_EQ(std::memcmp(a.mReinforcements, b.mReinforcements, sizeof(a.mReinforcements)), 0);
  EXPECT_EQ(std::memcmp(a.mScenarioMarks, b.mScenarioMarks, sizeof(a.mScenarioMarks)), 0);
  EXPECT_EQ(std::memcmp(a.mLighting, b.mLighting, sizeof(a.mLighting)), 0);
  EXPECT_STREQ(a.mStyle, b.mStyle);
  EXPECT_EQ(a.mPoints[0], b.mPoints[0]);
  EXPECT_EQ(a.mPoints[1], b.mPoints[1]);
  EXPECT_EQ(a.mPointsCoop, b.mPointsCoop);
  EXPECT_EQ(a.mDeployment, b.mDeployment);
  EXPECT_EQ(a.mSideId[0], b.mSideId[0]);
  EXPECT_EQ(a.mSideId[1], b.mSideId[1]);
  EXPECT_EQ(a.mStartTime, b.mStartTime);
  EXPECT_EQ(a.mMinPerTurn, b.mMinPerTurn);
  EXPECT_EQ(a.mGoalCount, b.mGoalCount);
  EXPECT_EQ(a.mGoalChecksum, b.mGoalChecksum);
}

}  // namespace worldtest
