// The skirmish set-up over the game's own data: the core army list, the years it offers, the
// army filter on the real armies, and the random-map tool's answers for every preset.
#include "content/SkirmishField.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

using contenttest::CSkirmishField;

std::int32_t ArmyIndex(const char* name) {
  const CSkirmishInfo& info = CSkirmishField::Info();
  for (std::int32_t i = 0; i < info.GetArmyCount(); ++i)
    if (std::string(info.GetArmy(i).name) == name) return i;
  return -1;
}

TEST(SkirmishArmies, TheCoreListHoldsBothSidesArmiesByYearAndOffersTheSidesCalendar) {
  CSkirmishField field;
  const CSkirmishInfo& info = CSkirmishField::Info();
  EXPECT_EQ(info.GetArmyCount(), 5);
  EXPECT_EQ(info.mCoreArmyCount, 5);
  EXPECT_EQ(info.mFirstYear, 61);
  EXPECT_EQ(info.mLastYear, 64);
  EXPECT_EQ(info.mArmyListTurnLimit, 12);
  struct TCase {
    const char* name;
    std::uint32_t side;
    std::int32_t first, last;
  } cases[] = {{"VALDORAN_FIELD_FORCE", 0, 61, 64},
               {"KESSIAN_VANGUARD", 1, 61, 64},
               {"VALDORAN_HOME_GUARD", 0, 61, 62},
               {"KESSIAN_ARMOURED_GROUP", 1, 62, 64},
               {"KESSIAN_BORDER_MILITIA", 1, 0, INT_MAX}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t index = ArmyIndex(c.name);
    ASSERT_GE(index, 0);
    EXPECT_EQ(info.GetArmy(index).side, c.side);
    EXPECT_EQ(info.GetArmy(index).firstYear, c.first);
    EXPECT_EQ(info.GetArmy(index).lastYear, c.last);
    // Every army's display text is in the string tables.
    EXPECT_NE(info.GetArmyName(index, nullptr).rfind(u"MISSING_", 0), 0u);
  }
}

TEST(SkirmishArmies, TheFilterPairsArmiesOfTheOtherSideWhoseYearsOverlap) {
  CSkirmishField field;
  CSkirmishInfo& info = CSkirmishField::Info();
  const std::int32_t guard = ArmyIndex("VALDORAN_HOME_GUARD");
  const std::int32_t field0 = ArmyIndex("VALDORAN_FIELD_FORCE");
  const std::int32_t armour = ArmyIndex("KESSIAN_ARMOURED_GROUP");
  const std::int32_t militia = ArmyIndex("KESSIAN_BORDER_MILITIA");
  const std::int32_t vanguard = ArmyIndex("KESSIAN_VANGUARD");
  info.mArmyFilter = 1;
  // From each starting army, upwards: the first that suits side 0's army. The home guard
  // (61-62) and the armoured group (62-64) share the year 62; the militia has no years and
  // suits every army; a Valdoran army never suits.
  struct TCase {
    std::int32_t army0, selection, expected;
  } cases[] = {{guard, armour, armour},    {guard, field0, vanguard}, {field0, guard, armour},
               {guard, militia, militia}, {field0, militia, militia}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(info.GetArmy(c.army0).name) + " from " + info.GetArmy(c.selection).name);
    info.mArmy[0] = c.army0;
    EXPECT_EQ(info.ValidateArmyOne(c.selection, 1), c.expected);
  }
}

TEST(SkirmishArmies, TheToolAnswersEveryPresetWithASizeTheSetUpTakes) {
  CSkirmishField field;
  CSkirmishInfo& info = CSkirmishField::Info();
  const std::int32_t sizes[] = {44, 48, 52, 56, 64};
  const std::int32_t points[] = {300, 450, 600, 800, 1000};
  for (std::int32_t preset = 0; preset <= 4; ++preset) {
    SCOPED_TRACE(preset);
    info.SetDefaults();
    info.mMapSizePreset = preset;
    ASSERT_TRUE(info.GetRandomMapSize());
    EXPECT_EQ(info.mWidth, sizes[preset]);
    EXPECT_EQ(info.mHeight, sizes[preset]);
    EXPECT_EQ(info.mTurnLimit, 10 + 2 * preset);
    // Random forces: the force size's points, split by the force selection.
    info.mForceSizePreset = preset;
    struct TSplit {
      std::uint8_t selection;
      std::int32_t fixed, bought;
    } splits[] = {{0, points[preset], 0}, {1, 0, points[preset]}, {2, points[preset] - points[preset] / 2, points[preset] / 2}};
    for (const TSplit& split : splits) {
      info.mForceSelection = split.selection;
      info.GetRandomMapForcePoints();
      EXPECT_EQ(info.mPoints[0], split.fixed) << int(split.selection);
      EXPECT_EQ(info.mExtraPoints[0], split.bought) << int(split.selection);
      // The computer buys nothing: its side's points are all fixed.
      EXPECT_EQ(info.mPoints[1], points[preset]);
      EXPECT_EQ(info.mExtraPoints[1], 0);
    }
  }
  // A custom size keeps its own width, height and turn limit, but a side shorter than the
  // builder's border leaves room for is raised to 44.
  const struct {
    std::int32_t width, height, builtWidth, builtHeight;
  } customs[] = {{50, 60, 50, 60}, {40, 60, 44, 60}, {16, 16, 44, 44}, {64, 43, 64, 44}};
  for (const auto& size : customs) {
    info.mMapSizePreset = 99;
    info.mWidth = size.width;
    info.mHeight = size.height;
    info.mTurnLimit = 9;
    ASSERT_TRUE(info.GetRandomMapSize());
    EXPECT_EQ(info.mWidth, size.builtWidth) << size.width << " x " << size.height;
    EXPECT_EQ(info.mHeight, size.builtHeight) << size.width << " x " << size.height;
    EXPECT_EQ(info.mMapSizePreset, 99);
    EXPECT_EQ(info.mTurnLimit, 9);
  }
}

TEST(SkirmishArmies, ChosenArmiesSetThePointsByArmyAndYear) {
  CSkirmishField field;
  CSkirmishInfo& info = CSkirmishField::Info();
  info.mForceSizePreset = 2;
  info.mForceSelection = 0;
  // The date is the earlier of the armies' first years: the home guard gets 115 % and the
  // armoured group 90 %, the militia (no years: the year 0) 120 %.
  struct TCase {
    const char* army0;
    const char* army1;
    std::int32_t points0, points1;
  } cases[] = {{"VALDORAN_FIELD_FORCE", "KESSIAN_VANGUARD", 600, 600},
               {"VALDORAN_HOME_GUARD", "KESSIAN_ARMOURED_GROUP", 690, 540},
               {"VALDORAN_FIELD_FORCE", "KESSIAN_BORDER_MILITIA", 600, 720}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.army0 + std::string(" ") + c.army1);
    info.mArmy[0] = ArmyIndex(c.army0);
    info.mArmy[1] = ArmyIndex(c.army1);
    info.GetRandomMapForcePoints();
    EXPECT_EQ(info.mPoints[0], c.points0);
    EXPECT_EQ(info.mPoints[1], c.points1);
  }
}

}  // namespace
