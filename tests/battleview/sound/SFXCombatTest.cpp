#include "battleview/sound/SFXCombat.h"

#include "data/Tweak.h"
#include "support/Fatal.h"
#include "support/SfxFakes.h"

#include <gtest/gtest.h>

namespace {

// The listener at the map's origin, looking along +tile y (world -z), so that a tile y of
// 62.5 lies exactly 2000 world units ahead. Its right hand is world -x.
class SFXCombatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gTweak.Set(TWEAK_MAX_HEAR_DISTANCE, 2000);
    sfx.SetListener({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f});
  }
  void TearDown() override { gTweak.Set(TWEAK_MAX_HEAR_DISTANCE, 0); }

  void AddUnit(int32_t id, int32_t x, int32_t y, std::vector<int32_t> loops = {}) {
    world.units[id].x = x;
    world.units[id].y = y;
    world.units[id].loops = std::move(loops);
  }

  testsupport::RecordingSfxChannels channels;
  testsupport::FakeSfxWorld world;
  CSFXCombat sfx{channels, world};
};

TEST_F(SFXCombatTest, VolumeFallsWithDistanceAndAtTheHearingLimitNothingStarts) {
  struct Case {
    float x, y;
    bool played;
    int32_t volume, pan;
  } cases[] = {
      {0.0f, 0.0f, true, 127, 0},       // at the listener: full volume, centred
      {0.0f, 31.25f, true, 63, 0},      // 1000 ahead: half
      {0.0f, 62.5f, false, 0, 0},       // exactly MaxHearDistance: not played
      {0.0f, 62.4f, true, 0, 0},        // just inside: starts, almost silent
      {10.0f, 0.0f, true, 106, -63},    // at 90 degrees: the distance volume, to one side
      {-10.0f, 0.0f, true, 106, 63},
      {0.0f, -10.0f, true, 0, 0},       // straight behind: silent
  };
  for (const Case& c : cases) {
    channels = {};
    sfx.PlayAt(c.x, c.y, 3, 7, 15, 127, 0);
    const auto& ch = channels.channels[7];
    EXPECT_EQ(ch.playing, c.played) << c.x << "," << c.y;
    if (!c.played) {
      EXPECT_EQ(sfx.GetRecord(7).sample, -1);
      continue;
    }
    EXPECT_EQ(ch.volume, c.volume) << c.x << "," << c.y;
    EXPECT_EQ(ch.pan, c.pan) << c.x << "," << c.y;
    EXPECT_EQ(sfx.GetRecord(7).sample, 3);
    channels.channels[7].playing = false;
    sfx.Update(7);  // played out: the record lets go
    EXPECT_EQ(sfx.GetRecord(7).sample, -1);
  }
}

TEST_F(SFXCombatTest, UnitSoundsFollowTheUnitAsItMoves) {
  AddUnit(1005, 0, 10);
  world.units[1005].sfx[1] = {42};
  sfx.PlayUnitSFX(1005, 1, 2);
  ASSERT_TRUE(channels.channels[7].playing);
  EXPECT_EQ(channels.channels[7].bank, 2);
  EXPECT_EQ(channels.channels[7].volume, 106);
  world.units[1005].y = 31;  // 992 away: the frame's update follows it
  sfx.UpdateAll();
  EXPECT_EQ(channels.channels[7].volume, 64);

  sfx.PlayUnitUISFX(1005, 1, 3);
  EXPECT_EQ(channels.log.back(), "sound 42 3");
  world.units[1005].sfx[2].clear();
  sfx.PlayUnitSFX(1005, 2, 0);  // no variation of that type: nothing
  EXPECT_FALSE(channels.channels[8].playing);

  EXPECT_FATAL(sfx.PlayUnitSFX(1005, 8, 0), "type < MAX_SFX_TYPES");
  EXPECT_FATAL(sfx.PlayUnitSFX(1005, -1, 0), "type < MAX_SFX_TYPES");
  EXPECT_FATAL(sfx.PlayFSound(-1, 1, 1, 0), "squad && \"PlayFSound\"");
  EXPECT_FATAL(sfx.PlayManSound(77, 1, 7, 15, 127, 0), "man && \"PlayFSound\"");
  world.units.erase(1005);
  EXPECT_FATAL(sfx.Update(7), "man && \"CSFXCombat::Update\"");
}

TEST_F(SFXCombatTest, PlaySFXTakesHundredthsOfATileAndChecksTheSample) {
  channels.sampleCount = 10;
  sfx.PlaySFX(-500, 1000, 4, 1);  // (0, 10) tiles: 320 ahead
  EXPECT_TRUE(channels.channels[7].playing);
  EXPECT_FLOAT_EQ(sfx.GetRecord(7).position[0], 0.0f);
  EXPECT_FLOAT_EQ(sfx.GetRecord(7).position[2], 10.0f);
  EXPECT_EQ(channels.channels[7].volume, 106);
  const int before = channels.plays;
  sfx.PlaySFX(0, 0, 10, 1);
  sfx.PlaySFX(0, 0, -1, 1);
  EXPECT_EQ(channels.plays, before);
}

TEST_F(SFXCombatTest, WhenTheEffectChannelsAreFullOnlyAnObjectsSoundGivesWay) {
  for (int32_t c = 7; c < 15; ++c) sfx.PlayAt(0.0f, 1.0f, 1, 7, 15, 127, 0);  // fixed points fill 7..14
  ASSERT_TRUE(channels.channels[14].playing);
  sfx.PlaySFX(0, 100, 2, 0);
  EXPECT_TRUE(channels.log.empty());  // dropped: nothing was stopped
  for (int32_t c = 7; c < 15; ++c) EXPECT_EQ(channels.channels[c].sample, 1);

  // Two channels follow objects: the one first in order is stopped and taken.
  TSfxObjectSource late{0, 2, 5}, early{0, 3, 3};
  sfx.Record(9) = {SFX_FOLLOW_OBJECT, -1, &late, 1, {}};
  sfx.Record(12) = {SFX_FOLLOW_OBJECT, -1, &early, 1, {}};
  sfx.PlaySFX(0, 100, 2, 0);
  EXPECT_EQ(channels.log, std::vector<std::string>{"stop 12"});
  EXPECT_EQ(channels.channels[12].sample, 2);
  EXPECT_EQ(sfx.GetRecord(12).flags, 0u);

  // A single object's channel is kept.
  sfx.Record(12) = {};
  channels.log.clear();
  sfx.PlaySFX(0, 100, 3, 0);
  EXPECT_TRUE(channels.log.empty());
}

TEST_F(SFXCombatTest, TheThreeNearestUnitsKeepTheirLoopingSounds) {
  // Units 1..5 tiles away, all with loop sounds; D and E play from the last tick.
  AddUnit(0, 0, 5, {50});  // E
  AddUnit(1, 0, 1, {51});  // A
  AddUnit(2, 0, 4, {52});  // D
  AddUnit(1000, 0, 2, {53, 54});  // B: plays its second loop already
  AddUnit(1001, 0, 3, {55});  // C
  AddUnit(1002, 0, 6);         // no loop sounds: never a candidate
  sfx.PlayFSound(0, 50, 1, 0);
  sfx.PlayFSound(2, 52, 2, 0);
  sfx.PlayFSound(1000, 54, 5, 0);
  channels.log.clear();

  sfx.UpdateUnitLoops();
  // B keeps sample 54 on channel 5; A and C take the first idle loop channels (1 and 2, let go
  // of by E and D, whose sounds are not stopped).
  EXPECT_TRUE(channels.log.empty());
  EXPECT_EQ(sfx.GetRecord(5).unit, 1000);
  EXPECT_EQ(sfx.GetRecord(5).sample, 54);
  EXPECT_EQ(sfx.GetRecord(1).unit, 1);
  EXPECT_EQ(sfx.GetRecord(1).sample, 51);
  EXPECT_EQ(sfx.GetRecord(2).unit, 1001);
  EXPECT_EQ(sfx.GetRecord(2).sample, 55);
  for (int32_t c : {3, 4, 6}) EXPECT_EQ(sfx.GetRecord(c).sample, -1) << c;
  EXPECT_EQ(sfx.GetRecord(1).flags, SFX_FOLLOW_UNIT);

  // A second tick changes nothing.
  const int plays = channels.plays;
  sfx.UpdateUnitLoops();
  EXPECT_EQ(channels.plays, plays);
}

}  // namespace
