// The battle's animations by name: the campaign's folder hiding the core's, "$" names, the
// limit of 128, effect slots in sorted listing order with their effects, and lengths.
#include "battle/effects/BattleAnimRegistry.h"

#include "support/Fatal.h"
#include "support/TestPaths.h"
#include "support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Writes small model and effect files into a temporary folder, loads them with CBattleAnimRegistry
// and checks the resulting entries. The fixture makes that folder the working folder, because the
// registry looks for CAMP/ANIM and CORE/ANIM relative to it. The campaign's files are listed
// first, then those of the core whose names the campaign does not have. A further Load on the same
// registry replaces the earlier entries, so a test may change the files and load again.
constexpr const char* kCampaign = "CAMP";

class BattleAnimRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is made before it is entered, and root also serves the helpers, which write by
    // full path.
    root = testsupport::MakeTempDir("battle_anim_registry");
    folder = std::make_unique<testsupport::ScopedWorkingFolder>(root);
  }
  void TearDown() override { folder.reset(); }

  // Writes the smallest text model the tests need. Its FRAMES line is what the registry reports as
  // the length.
  void Model(const std::string& path, std::uint32_t frames) {
    testsupport::WriteFileBytes(root + "/" + path, "VERSION 1\nFRAMES " + std::to_string(frames) + "\nMATS 0\n");
  }
  // The names depend only on the index, so the same call for the campaign and the core gives files
  // that hide one another.
  void Models(const char* anim, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "M%03u.S3F", i);
      Model(std::string(anim) + "/" + name, 1);
    }
  }

  std::string root;
  std::unique_ptr<testsupport::ScopedWorkingFolder> folder;
  CBattleAnimRegistry anims;
};

TEST_F(BattleAnimRegistryTest, TheCampaignsFileOfANameHidesTheCores) {
  Model("CAMP/ANIM/SMOKE.S3F", 12);
  Model("CORE/ANIM/SMOKE.S3F", 40);
  Model("CAMP/ANIM/$FLASH.S3F", 5);
  Model("CORE/ANIM/FLASH.S3F", 50);
  Model("CORE/ANIM/$Spark.s3f", 7);
  Model("CORE/ANIM/FIRE.S3F", 9);
  anims.Load(kCampaign);

  struct Expected {
    const char* name;
    std::uint8_t dollar;
    std::uint8_t campaign;
    std::uint32_t frames;
  } expected[] = {
      {"FLASH", 1, 1, 5}, {"SMOKE", 0, 1, 12}, {"SPARK", 1, 0, 7}, {"FIRE", 0, 0, 9},
  };
  // Six files give four entries, since SMOKE and FLASH of the core are hidden. "$" is dropped
  // before names are compared, so the campaign's $FLASH hides the core's FLASH. It still counts in
  // the sorting, which is why SPARK comes before FIRE.
  ASSERT_EQ(anims.GetCount(), 4u);
  for (std::uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].name);
    const TBattleAnimEntry& entry = anims.GetEntry(i);
    EXPECT_STREQ(entry.name, expected[i].name);
    EXPECT_EQ(entry.dollar, expected[i].dollar);
    EXPECT_EQ(entry.fromCampaign, expected[i].campaign);
    EXPECT_EQ(entry.frames, expected[i].frames);
    // None of these models has an effect file beside it, so no slot is given.
    EXPECT_EQ(entry.effect, -1);
  }
  EXPECT_EQ(anims.GetModelPath(0), "CAMP/ANIM/$FLASH.S3F");
  EXPECT_EQ(anims.GetModelPath(3), "CORE/ANIM/FIRE.S3F");

  // Without a campaign the core's files stand alone.
  anims.Load(nullptr);
  ASSERT_EQ(anims.GetCount(), 4u);
  EXPECT_STREQ(anims.GetEntry(0).name, "SPARK");
  // With the campaign gone, the core's own FLASH and its 50 frames come through.
  EXPECT_EQ(anims.GetAnimTicks("flash"), 50);
  EXPECT_EQ(anims.GetEntry(anims.Find("FLASH")).dollar, 0);
}

TEST_F(BattleAnimRegistryTest, LengthsInTicksAreFoundByNameInAnyCase) {
  Model("CORE/ANIM/SMOKE_SCREEN.S3F", 45);
  Model("CORE/ANIM/$FLASH.S3F", 6);
  // A cached model alone tells its length by its header.
  std::string cache(64, '\0');
  cache[0] = 1;
  // The length is read from offset 12 of the header, so DUST lasts 20 ticks without a text model.
  cache[12] = 20;
  testsupport::WriteFileBytes(root + "/CORE/ANIM/DUST.S4F", cache);
  anims.Load(kCampaign);

  struct Case {
    const char* name;
    std::int32_t ticks;
  } cases[] = {{"SMOKE_SCREEN", 45}, {"smoke_screen", 45}, {"Smoke_Screen", 45}, {"flash", 6},
               {"$FLASH", -1},       {"dust", 20},         {"SMOKE", -1},        {"", -1}};
  // Names match whole and without "$": "$FLASH" and "SMOKE" are not found, though FLASH and
  // SMOKE_SCREEN are loaded. An unknown, empty or null name gives -1.
  for (const Case& c : cases) EXPECT_EQ(anims.GetAnimTicks(c.name), c.ticks) << c.name;
  EXPECT_EQ(anims.GetAnimTicks(nullptr), -1);
}

TEST_F(BattleAnimRegistryTest, ExactlyOneHundredAndTwentyEightLoad) {
  const std::string tooMany = "Too many battle meshes (campaign and core ANIM).  Max is 128";
  // The limit holds for the campaign and the core together: 100 + 28 loads, while 100 + 29 is
  // fatal.
  struct Case {
    std::uint32_t campaign;
    std::uint32_t core;
    bool fatal;
  } cases[] = {{128, 0, false}, {0, 128, false}, {100, 28, false}, {129, 0, true}, {0, 129, true}, {100, 29, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.campaign) + " + " + std::to_string(c.core));
    // Both folders are emptied, or the files of the case before would be counted too.
    std::filesystem::remove_all(root + "/CAMP");
    std::filesystem::remove_all(root + "/CORE");
    Models("CAMP/ANIM", c.campaign);
    // The core's names differ from the campaign's.
    for (std::uint32_t i = 0; i < c.core; ++i) Model("CORE/ANIM/C" + std::to_string(1000 + i) + ".S3F", 1);
    if (c.fatal) {
      EXPECT_FATAL(anims.Load(kCampaign), tooMany);
    } else {
      anims.Load(kCampaign);
      EXPECT_EQ(anims.GetCount(), 128u);
    }
  }
  // A core file hidden by the campaign's counts nothing.
  std::filesystem::remove_all(root + "/CORE");
  Models("CAMP/ANIM", 128);
  // Both folders now hold M000 to M127, so 256 files give 128 entries and stay within the limit.
  Models("CORE/ANIM", 128);
  anims.Load(kCampaign);
  EXPECT_EQ(anims.GetCount(), 128u);
  for (std::uint32_t i = 0; i < 128; ++i) EXPECT_EQ(anims.GetEntry(i).fromCampaign, 1);
}

TEST_F(BattleAnimRegistryTest, ANameOfMoreThanThirtyOneCharactersIsFatal) {
  // The 26 letters and 5 digits make 31 characters, and "$" is not counted.
  Model("CORE/ANIM/$ABCDEFGHIJKLMNOPQRSTUVWXYZ01234.S3F", 1);  // 31 without "$"
  anims.Load(kCampaign);
  EXPECT_EQ(anims.Find("abcdefghijklmnopqrstuvwxyz01234"), 0);
  // One digit more makes 32. The message names the file with its folder, so the campaign's file
  // can be told from the core's.
  Model("CAMP/ANIM/ABCDEFGHIJKLMNOPQRSTUVWXYZ012345.S3F", 1);
  EXPECT_FATAL(anims.Load(kCampaign),
               "Filename for animation is too long, max is 31:\nCAMP/ANIM/ABCDEFGHIJKLMNOPQRSTUVWXYZ012345.S3F");
}

TEST_F(BattleAnimRegistryTest, EffectFilesTakeSlotsFromTwoInSortedListingOrder) {
  // Upper-cased, "A" sorts before "_B"; as they are written, "_b" would come first.
  Model("CAMP/ANIM/_b.S3F", 1);
  Model("CAMP/ANIM/a.S3F", 1);
  Model("CAMP/ANIM/NONE.S3F", 1);
  Model("CORE/ANIM/A.S3F", 1);  // hidden: its effects are never read
  Model("CORE/ANIM/BLAST.S3F", 1);
  const std::string blast =
      "[SPARK]\nLifeBase 3\n[SMOKE]\nLifeBase 9\n"
      "[$SPARKS]\nPARTICLE SPARK\n[$ALL]\nPARTICLE SPARK\nPARTICLE SMOKE\n"
      "[%BANG]\nEMITTER SPARKS\nEMITTER ALL\nLOOPS false\nMAXTIME 1.5\n"
      "[%GLOW]\nEMITTER ALL\n";
  testsupport::WriteFileBytes(root + "/CORE/ANIM/BLAST.FXF", blast);
  // An effect file belongs to the model of the same name whatever the case: a.fxf to a.S3F, _B.FXF
  // to _b.S3F.
  testsupport::WriteFileBytes(root + "/CAMP/ANIM/a.fxf", "[P]\n[$E]\nPARTICLE P\n[%ONE]\nEMITTER E\n");
  testsupport::WriteFileBytes(root + "/CAMP/ANIM/_B.FXF", "[P]\n[$E]\nPARTICLE P\n[%ONE]\nEMITTER E\n");
  // Reading this file would be fatal, for its emitter does not exist. That the load goes through
  // shows that a hidden model's effects are skipped.
  testsupport::WriteFileBytes(root + "/CORE/ANIM/A.FXF", "[%BROKEN]\nEMITTER MISSING\n");
  anims.Load(kCampaign);

  ASSERT_EQ(anims.GetCount(), 4u);
  struct Expected {
    const char* name;
    std::int32_t slot;
  } expected[] = {{"A", 2}, {"NONE", -1}, {"_B", 3}, {"BLAST", 4}};
  for (std::uint32_t i = 0; i < 4; ++i) {
    EXPECT_STREQ(anims.GetEntry(i).name, expected[i].name);
    // Only models with an effect file use up a slot: A takes 2, NONE takes nothing, _B takes 3 and
    // BLAST, from the core, takes 4.
    EXPECT_EQ(anims.GetEntry(i).effect, expected[i].slot) << expected[i].name;
  }
  EXPECT_EQ(anims.GetNextEffectSlot(), 5);

  // Slot 4 is BLAST, whose two "%" sections become two effects in the order of the file.
  const std::vector<TBattleEffectDef>& effects = anims.GetEffectDefs(4);
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_FALSE(effects[0].loops);
  EXPECT_FLOAT_EQ(effects[0].maxTime, 1.5f);
  ASSERT_EQ(effects[0].emitterCount, 2u);
  // An emitter refers to particles by their place in the file: SPARK is 0 and SMOKE is 1. SPARKS
  // holds only the first, ALL holds both.
  EXPECT_EQ(effects[0].emitters[0].particleCount, 1u);
  EXPECT_EQ(effects[0].emitters[0].particles[0], 0);
  EXPECT_EQ(effects[0].emitters[1].particleCount, 2u);
  EXPECT_EQ(effects[0].emitters[1].particles[1], 1);
  // GLOW has no LOOPS line, and an effect loops unless its file says otherwise.
  EXPECT_TRUE(effects[1].loops);
  // Slots below 2 and the next free slot, 5, give an empty list, not an error.
  for (std::int32_t slot : {-1, 0, 1, 5}) EXPECT_TRUE(anims.GetEffectDefs(slot).empty()) << slot;

  // Effect files are developer data: a broken one stops the program.
  testsupport::WriteFileBytes(root + "/CORE/ANIM/BLAST.FXF", "[%BANG]\nEMITTER NOWHERE\n");
  EXPECT_FATAL(anims.Load(kCampaign), "Failed to find emitter NOWHERE in the effect BANG");
}

}  // namespace
