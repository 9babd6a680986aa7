/*
 * Checks that a side's unit records stay consistent as units are stored and removed by slot
 * number. SetUnit writes one slot and raises the count to cover it; RemoveUnit closes the gap it
 * leaves. A unit's index and its carrier link are both slot numbers, so a removal has to shift
 * them together.
 */
#include "support/Fatal.h"

#include "world/units/Side.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(SideTest, RemovingAUnitRenumbersTheLaterUnitsAndTheirCarrierLinks) {
  auto side = std::make_unique<CSide>();
  for (std::uint32_t i = 0; i < 4; ++i) {
    CUnit unit;
    // Templates 10 to 13 tag the records, so 11 + i later proves which record moved into each
    // slot.
    unit.mSquadTemplate = 10 + i;
    side->SetUnit(unit, i);
  }
  side->mUnits[1].mCarrier = 3;   // carried by the last unit

  side->RemoveUnit(0);
  ASSERT_EQ(side->mUnitCount, 3u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(side->mUnits[i].mIndex, static_cast<std::int32_t>(i));
    EXPECT_EQ(side->mUnits[i].mSquadTemplate, 11 + i);
  }
  EXPECT_EQ(side->mUnits[0].mCarrier, 2);   // its carrier moved down with it
  EXPECT_EQ(side->mUnits[0].GetId(), 0);

  // Index 3 was filled before the removal but now equals the count.
  EXPECT_FATAL(side->RemoveUnit(3), "index < mUnitCount");
}

TEST(SideTest, ACarrierWithPassengersCannotBeRemoved) {
  auto side = std::make_unique<CSide>();
  CUnit unit;
  side->SetUnit(unit, 0);
  unit.mCarrier = 0;
  side->SetUnit(unit, 1);
  EXPECT_FATAL(side->RemoveUnit(0), "Trying to remove a unit which has loaded units still in it.");
  EXPECT_EQ(side->mUnitCount, 2u);
}

TEST(SideTest, SetUnitGrowsTheCountAndIgnoresSlotsBeyondTheBlock) {
  auto side = std::make_unique<CSide>();
  side->mUnits[2].mTeam = 7;
  CUnit unit;
  unit.mTeam = 3;
  side->SetUnit(unit, 5);
  EXPECT_EQ(side->mUnitCount, 6u);
  EXPECT_EQ(side->mUnits[5].mIndex, 5);
  EXPECT_EQ(side->mUnits[2].mTeam, 7);   // records 0..4 keep what they held
  side->SetUnit(unit, 64);
  EXPECT_EQ(side->mUnitCount, 6u);
  side->SetUnit(unit, 1);
  EXPECT_EQ(side->mUnitCount, 6u);
}

}  // namespace
