// What a squad template looks like without a device: the unit texture folder table, the
// template texture names and their variants, the model path chosen and the model's turrets.
#include "world/units/SquadAppearance.h"

#include "support/Fatal.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Each test gets its own data folder and appearance object. Folder makes bare directories under
// the data root, while files come from data.Write, so a test can set up a variant folder that
// holds no texture.
class SquadAppearanceTest : public ::testing::Test {
 protected:
  void Folder(const std::string& path) { std::filesystem::create_directories(data.Root() + "/" + path); }

  testsupport::CTempDataFolder data;
  CSquadAppearance looks;
};

// Variant numbers start at 1, and 0 stands for no such folder. The core's folders are sorted among
// themselves and the campaign's new ones follow, so AUTUMN gets 4 although it would sort first.
// Names compare without regard to case: the campaign's WINTER and desert match folders already
// listed and add nothing.
TEST_F(SquadAppearanceTest, FoldersAreSortedUpperCasedAndACampaignFolderIsNotAddedTwice) {
  for (const char* name : {"winter", "Desert", "ZEBRA"}) Folder(std::string(UNIT_TEXTURE_FOLDER) + "/" + name);
  // A file beside the folders is no variant.
  data.Write(std::string(UNIT_TEXTURE_FOLDER) + "/TANK.DDS", "x");
  for (const char* name : {"WINTER", "desert", "Autumn"}) Folder(std::string("CAMP/") + UNIT_TEXTURE_FOLDER + "/" + name);

  looks.ScanUnitTextures("CAMP");
  ASSERT_EQ(looks.GetFolderCount(), 4u);
  const char* expected[] = {"DESERT", "WINTER", "ZEBRA", "AUTUMN"};
  for (std::uint32_t v = 1; v <= 4; ++v) EXPECT_STREQ(looks.GetTextureName(v), expected[v - 1]) << v;
  EXPECT_EQ(looks.GetTextureName(0), nullptr);
  EXPECT_EQ(looks.GetTextureName(5), nullptr);
  EXPECT_EQ(looks.FindFolder("autumn"), 4);
  EXPECT_EQ(looks.FindFolder("Winter"), 2);
  EXPECT_EQ(looks.FindFolder("SPRING"), 0);
  EXPECT_EQ(looks.FindFolder(nullptr), 0);

  // Without the campaign its folders go.
  looks.ScanUnitTextures("");
  EXPECT_EQ(looks.GetFolderCount(), 3u);
  EXPECT_EQ(looks.FindFolder("AUTUMN"), 0);
}

// Thirty core folders take numbers 1 to 30, then C1 and C2 fill 31 and 32. C3 finds the table full
// and is dropped without an error, so looking it up gives 0 like an unknown name.
TEST_F(SquadAppearanceTest, ThirtyTwoFoldersAreKept) {
  for (int i = 0; i < 30; ++i) Folder(std::string(UNIT_TEXTURE_FOLDER) + "/V" + std::to_string(10 + i));
  for (const char* name : {"C1", "C2", "C3"}) Folder(std::string("CAMP/") + UNIT_TEXTURE_FOLDER + "/" + name);
  looks.ScanUnitTextures("CAMP");
  EXPECT_EQ(looks.GetFolderCount(), MAX_SQUAD_TEXTURE_FOLDERS);
  EXPECT_STREQ(looks.GetTextureName(32), "C2");
  EXPECT_EQ(looks.FindFolder("C3"), 0);
}

// Sorting numbers the folders AUTUMN 1, DESERT 2 and WINTER 3, whatever order they were made in. A
// variant needs the template's texture file inside its folder, in either the core's or the
// campaign's tree; the folder alone is not enough, as AUTUMN shows.
TEST_F(SquadAppearanceTest, VariantsArePresentWhenTheirTextureLiesInTheFolder) {
  Folder(std::string(UNIT_TEXTURE_FOLDER) + "/WINTER");
  data.Write(std::string(UNIT_TEXTURE_FOLDER) + "/WINTER/TANK.DDS", "x");
  Folder(std::string(UNIT_TEXTURE_FOLDER) + "/DESERT");
  data.Write(std::string("CAMP/") + UNIT_TEXTURE_FOLDER + "/DESERT/TANK.DDS", "x");
  Folder(std::string(UNIT_TEXTURE_FOLDER) + "/AUTUMN");
  looks.ScanUnitTextures("CAMP");
  looks.SetTemplateTextureName(7, "TANK.DDS");
  EXPECT_STREQ(looks.GetTemplateTextureName(7), "TANK");

  struct Case {
    std::uint32_t squad, variant;
    bool present;
  } cases[] = {
      {7, 0, true},    // the template's own
      {7, 1, false},   // AUTUMN has no TANK.DDS
      {7, 2, true},    // DESERT: the campaign's copy
      {7, 3, true},    // WINTER: the core's
      {7, 4, false},   // one beyond the count
      {8, 0, true},    // a template whose model is not loaded still has its own
      {8, 3, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(looks.HasTextureVariant(c.squad, c.variant), c.present) << c.squad << "/" << c.variant;
}

// The limit applies to the name with its extension, before that is cut off. 27 characters plus
// .DDS make 31 and pass, leaving 27 stored; one more makes 32, which fails the strict comparison
// even though the stored part would be only 28.
TEST_F(SquadAppearanceTest, ATextureNameOfThirtyTwoCharactersIsFatal) {
  looks.SetTemplateTextureName(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0.DDS");  // 31
  EXPECT_STREQ(looks.GetTemplateTextureName(1), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0");
  EXPECT_FATAL(looks.SetTemplateTextureName(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01.DDS"),
               "strlen(mSquads[index][0]->mTextureName)<SQUAD_ZORVIK_MAX_TEXTURE_NAME");
}

// The order of choice is campaign cache, core cache, campaign source, core source. The path
// returned ends in .S3F even when only the .S4F cache exists, so fromCache is the only sign of
// which one was found.
TEST_F(SquadAppearanceTest, TheCacheIsPreferredAndTheCampaignComesFirst) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::string path;
    bool fromCache;
  } cases[] = {
      {"nothing", {}, "", false},
      {"core source", {"DATA/BATTLE/UNITS/TANK_0.S3F"}, "DATA/BATTLE/UNITS/TANK_0.S3F", false},
      {"campaign source",
       {"DATA/BATTLE/UNITS/TANK_0.S3F", "CAMP/DATA/BATTLE/UNITS/TANK_0.S3F"},
       "CAMP/DATA/BATTLE/UNITS/TANK_0.S3F",
       false},
      // A cache alone still names its source: the loader reads the cache for it.
      {"core cache", {"DATA/BATTLE/UNITS/TANK_0.S4F"}, "DATA/BATTLE/UNITS/TANK_0.S3F", true},
      {"core cache over campaign source",
       {"DATA/BATTLE/UNITS/TANK_0.S4F", "CAMP/DATA/BATTLE/UNITS/TANK_0.S3F"},
       "DATA/BATTLE/UNITS/TANK_0.S3F",
       true},
      {"campaign cache",
       {"DATA/BATTLE/UNITS/TANK_0.S4F", "CAMP/DATA/BATTLE/UNITS/TANK_0.S4F"},
       "CAMP/DATA/BATTLE/UNITS/TANK_0.S3F",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Files left by an earlier case would take part in the next choice.
    std::filesystem::remove_all(data.Root() + "/DATA");
    std::filesystem::remove_all(data.Root() + "/CAMP");
    for (const std::string& file : c.files) data.Write(file, "x");
    // Starting from the opposite of the expected value proves that the flag is written in every
    // case, including when no model is found.
    bool fromCache = !c.fromCache;
    EXPECT_EQ(FindSquadModelPath("CAMP", "TANK", 0, &fromCache), c.path);
    EXPECT_EQ(fromCache, c.fromCache);
  }
}

// Frame names are compared whole and without regard to case. A single turret cannot settle the
// answer at once, since a numbered one may still follow it, and a model file that does not exist
// counts as having no turrets.
TEST_F(SquadAppearanceTest, TurretsComeFromTheModelsFrameNames) {
  struct Case {
    const char* frames;
    ESquadTurrets turrets;
  } cases[] = {
      {"[HULL]\n[#Camera]\n", ESquadTurrets::None},
      {"[HULL]\n[_1turret]\n[_1turret__FRM1]\n", ESquadTurrets::One},
      {"[HULL]\n[_1TURRET]\n", ESquadTurrets::One},
      // Numbered turrets win even beside a single one, whichever comes first.
      {"[_1turret]\n[_1Turret00_XX]\n[_1Turret01_XX]\n", ESquadTurrets::Numbered},
      {"[_1Turret00_XX]\n[_1turret]\n", ESquadTurrets::Numbered},
      // Only the whole name counts.
      {"[_1turret_gun]\n[_1Turret00_XXL]\n", ESquadTurrets::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    data.Write("DATA/BATTLE/UNITS/TANK_0.S3F", std::string("VERSION 1\nFRAMES 1\n") + c.frames);
    EXPECT_EQ(ReadSquadModelTurrets("DATA/BATTLE/UNITS/TANK_0.S3F"), c.turrets);
  }
  EXPECT_EQ(ReadSquadModelTurrets("DATA/BATTLE/UNITS/NONE_0.S3F"), ESquadTurrets::None);

  // Read once per template until the listing starts again.
  data.Write("DATA/BATTLE/UNITS/TANK_0.S3F", "[_1Turret00_XX]\n");
  looks.Prepare("");
  EXPECT_EQ(looks.GetTurrets(3, "TANK"), ESquadTurrets::Numbered);
  data.Write("DATA/BATTLE/UNITS/TANK_0.S3F", "[HULL]\n");
  // The file no longer has a turret, yet the answer kept for template 3 stands. Only after Forget
  // and a new Prepare is the model read again.
  EXPECT_EQ(looks.GetTurrets(3, "TANK"), ESquadTurrets::Numbered);
  looks.Forget();
  looks.Prepare("");
  EXPECT_EQ(looks.GetTurrets(3, "TANK"), ESquadTurrets::None);
}

}  // namespace
