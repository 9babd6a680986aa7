/*
 * Checks the built-ins for distances, sounds, screen shake, lighting, markers and unit flags on a
 * battle map. Each test places units or sets options, calls the built-ins by name and then looks
 * where the effect lands: in the returned value, in battle or map state, or in the seams that
 * record what sound and presenter were asked to do. Units are addressed by side * 1000 + index, so
 * 1000 is the first unit of side 1. Reading the warnings also empties them, so each check covers
 * only the calls since the previous one.
 */
#include "BuiltinsOnMapFixture.h"
#include "battle/state/BattleStateAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using builtinstest::BattleBuiltinsTest;
using builtinstest::Lines;

class SoundsBuiltinsTest : public BattleBuiltinsTest {};

// Distances are straight lines with the fraction dropped: (0,0) to (1,1) is 1.41 and gives 1, and
// 39 tiles both ways is 55.15 and gives 55. The units at (10,10) and (13,14) are 3 and 4 tiles
// apart, so 5.
TEST_F(SoundsBuiltinsTest, DistancesAreWholeTiles) {
  Unit(0, 0, 0, 10, 10);
  Unit(1, 0, 1, 13, 14);
  struct {
    const char* name;
    std::vector<int32_t> args;
    int32_t distance;
    std::string warning;
  } cases[] = {
      {"GetDistanceBetweenTiles", {0, 0, 3, 4}, 5, ""},
      {"GetDistanceBetweenTiles", {0, 0, 1, 1}, 1, ""},
      {"GetDistanceBetweenTiles", {39, 39, 0, 0}, 55, ""},
      {"GetDistanceBetweenTiles", {0, 0, 40, 1}, 0, "GetDistanceBetweenTiles Tiles outside of map: 0, 0, 40, 1"},
      {"GetDistanceBetween", {0, 1000}, 5, ""},
      {"GetDistanceBetween", {0, 1001}, 0, ""},
      {"GetDistanceFromUnit", {1000, 13, 10}, 4, ""},
      {"GetDistanceFromUnit", {7, 13, 10}, 0, "GetDistanceFromUnit Tile outside map or invalid unit: 7, 13, 10"},
      {"GetDistanceFromUnit", {0, -1, 10}, 0, "GetDistanceFromUnit Tile outside map or invalid unit: 0, -1, 10"},
  };
  for (const auto& c : cases) {
    int32_t min, max;
    int32_t index = handler_->FindFunction(c.name, min, max);
    EXPECT_EQ(handler_->CallFunction(index, c.args.data(), static_cast<int32_t>(c.args.size()), nullptr), c.distance)
        << c.name << " " << c.args[0];
    // A missing unit makes GetDistanceBetween return 0 silently, while GetDistanceFromUnit returns
    // 0 with a warning.
    EXPECT_EQ(Warnings(), c.warning.empty() ? Lines{} : Lines{c.warning}) << c.name;
  }
}

TEST_F(SoundsBuiltinsTest, SoundsGoThroughTheSoundSeamWithTheirChecks) {
  Unit(0, 3);
  // Bank 0 gets ten samples and bank 2 three, so sample 5 exists in the first and is out of range
  // in the second.
  seams.sound.sampleCounts[0] = 10;
  seams.sound.sampleCounts[2] = 3;
  Call("PlayUISFX", {-1});
  EXPECT_EQ(Warnings(), Lines{});
  // The bad bank warns but the sound still plays from bank 0, which is where "ui sfx 5 0" in the
  // final list comes from.
  Call("PlayUISFX", {5, 9});
  EXPECT_EQ(Warnings(), Lines{"PlayUISFX Invalid bank: 9"});
  Call("PlayUISFX", {5, 2});
  EXPECT_EQ(Warnings(), Lines{"PlayUISFX Invalid sample value (out of range) 5"});
  Call("PlayUISFX", {2, 2});
  Call("PlayUnitSFX", {3, 7});
  Call("PlayUnitUISFX", {3, 0, 2});
  // Type 7 is accepted above, 8 warns, and -1 below is passed over without a word.
  Call("PlayUnitSFX", {3, 8});
  Call("PlayUnitSFX", {3, -1});
  Call("PlayUnitSFX", {44, 1});   // no such unit: nothing, silently
  EXPECT_EQ(Warnings(), Lines{"PlayUnitSFX Invalid SFX type 8"});
  // Positions are clamped and not refused: -50 becomes 0 and 4500 becomes 4000, while 3999 stays
  // as it is. The negative sample in the third call plays nothing.
  Call("PlaySFX", {-50, 100, 4});
  Call("PlaySFX", {4500, 3999, 4, 0});
  Call("PlaySFX", {100, 100, -1});
  EXPECT_EQ(seams.sound.calls, (Lines{"ui sfx 5 0", "ui sfx 2 2", "unit sfx 3 7 0", "unit ui sfx 3 0 2", "sfx 0 100 4 0",
                                      "sfx 4000 3999 4 0"}));
}

TEST_F(SoundsBuiltinsTest, ShakeAndCoverMarksFollowTheOptions) {
  seams.game.options["DisableShake"] = 1;
  Call("Shake", {20, 150});
  EXPECT_EQ(ScreenState(battle).mShakeTicks, 0);
  seams.game.options["DisableShake"] = 0;
  // The strength is a percentage, so 150 is stored as a scale of 1.5; 20 is the length in ticks.
  Call("Shake", {20, 150});
  EXPECT_EQ(ScreenState(battle).mShakeTicks, 20);
  EXPECT_FLOAT_EQ(ScreenState(battle).mShakeScale, 1.5f);

  // The stored option is the opposite of the argument, and the value returned here equals what the
  // option then holds.
  EXPECT_EQ(Call("ShowCoverMarkers", {1}), 0);
  EXPECT_EQ(seams.game.options["HideCoverMarks"], 0);
  EXPECT_EQ(Call("ShowCoverMarkers", {0}), 1);
  EXPECT_EQ(seams.game.options["HideCoverMarks"], 1);
}

TEST_F(SoundsBuiltinsTest, LightingFilesReplaceOnlyTheSlotsPassed) {
  std::strcpy(Map().mLighting[1], "OLDDUSK");
  std::strcpy(Map().mLighting[2], "OLDNIGHT");
  // With one argument only slot 0 changes, and the name is stored in upper case.
  Call("SetLightingFile", {Str("storm")});
  EXPECT_STREQ(Map().mLighting[0], "STORM");
  EXPECT_STREQ(Map().mLighting[1], "OLDDUSK");
  EXPECT_STREQ(Map().mLighting[2], "OLDNIGHT");
  Call("SetLightingFile", {Str("a"), Str("b"), Str("c")});
  EXPECT_STREQ(Map().mLighting[2], "C");
}

TEST_F(SoundsBuiltinsTest, MarkersStandOverTheTileCentre) {
  Call("ShowTextMarker", {7, 3, 4, Str("IDS_FLAG"), 2, Str("ff112233")});
  CBattleTextManager& texts = *battle->GetTextManager();
  ASSERT_EQ(texts.GetCount(), 1u);
  // This reference is read only while the entry exists; HideTextMarker below removes it, so
  // nothing may use it after that.
  const TBattleText& marker = texts.GetEntry(0);
  // Tile (3, 4) has its centre at 3.5 and 4.5 tiles of 32 units each, giving 112 along x and -144
  // along z, since z runs negative.
  EXPECT_FLOAT_EQ(marker.position[0], 3.5f * 32.0f);
  EXPECT_FLOAT_EQ(marker.position[1], 10.0f);   // flat ground
  EXPECT_FLOAT_EQ(marker.position[2], -4.5f * 32.0f);
  EXPECT_EQ(marker.id, 7);
  EXPECT_EQ(marker.life, -1);
  EXPECT_EQ(marker.colour, 0xFF112233u);
  // Hiding sets a flag and keeps the entry; HideTextMarker is what takes it out of the list.
  Call("SetVisibilityTextMarker", {7, 0});
  EXPECT_TRUE(texts.GetEntry(0).flags & BATTLE_TEXT_HIDDEN);
  Call("HideTextMarker", {7});
  EXPECT_EQ(texts.GetCount(), 0u);

  Call("ShowEffectMarker", {-3, 5, 6, Str("fire_big"), 2});
  Call("ShowEffectMarker", {4, 5, 6, Str("fire_big"), 2, 1, Str("ff00ff00")});
  Call("HideEffectMarker", {4});
  ASSERT_EQ(seams.presenter.spots.size(), 2u);
  // Effect markers are handed over in tiles, so the centre is 5.5 and not a scaled position.
  // Without the optional arguments the side is -1 and the minimap colour 0.
  const auto& looped = seams.presenter.spots[0];
  EXPECT_FLOAT_EQ(looped.x, 5.5f);
  EXPECT_FLOAT_EQ(looped.y, 6.5f);
  EXPECT_EQ(looped.name, "fire_big");
  EXPECT_EQ(looped.markerId, -3);
  EXPECT_EQ(looped.showSide, -1);
  EXPECT_EQ(looped.minimapColour, 0u);
  EXPECT_EQ(seams.presenter.spots[1].showSide, 1);
  EXPECT_EQ(seams.presenter.spots[1].minimapColour, 0xFF00FF00u);
  EXPECT_EQ(seams.presenter.hiddenMarkers, std::vector<int32_t>{4});
}

TEST_F(SoundsBuiltinsTest, UnitFlagsAskForASightPass) {
  CUnit& unit = Unit(1, 0, 1);
  // Set to 0 before each setter, so that a 1 afterwards can only come from that call.
  battle->GetCombat()->mLosRequest = 0;
  Call("SetForceVisible", {1000, 5});
  // The argument was 5, but the flag is stored as 1.
  EXPECT_EQ(unit.mForceVisible, 1);
  EXPECT_EQ(battle->GetCombat()->mLosRequest, 1);
  battle->GetCombat()->mLosRequest = 0;
  Call("SetCannotControl", {1000, 1});
  EXPECT_EQ(Call("GetCannotControl", {1000}), 1);
  EXPECT_EQ(battle->GetCombat()->mLosRequest, 1);
  Call("SetCannotControl", {1000, 0});
  EXPECT_EQ(Call("GetCannotControl", {1000}), 0);
  EXPECT_EQ(Call("GetCannotControl", {1001}), 0);
}

}  // namespace
