/*
 * Checks how a battle turns names into files: unit scripts, bonus scripts, unit textures and the
 * flat pictures with their text descriptions. The tests write small files under the fixture's
 * root, ask the battle to load by name, and compare the file chosen, the stored name, the log and
 * the script ids. A campaign's copy of a file is preferred to the shared one, and names that try
 * to reach outside the proper folders are refused. File names on disk differ in case from the
 * names asked for, so these lookups must ignore case.
 */
#include "battle/UnitsFixture.h"
#include "battle/state/BattleStateAccess.h"
#include "data/ParserFile.h"
#include "kernel/files/KernelFileSystem.h"
#include "script/CScript.h"
#include "script/ScriptManager.h"
#include "support/Fatal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace battletest {
namespace {

constexpr const char* kCampaign = "Campaigns/Alpha";

class UnitScriptsTest : public UnitsFixture {
 protected:
  // The campaign is named in upper case while the tests write it as Campaigns/Alpha, so a lookup
  // that minds case would miss its files.
  UnitScriptsTest() { seams.game.campaign = "CAMPAIGNS/ALPHA"; }
  // Without a text this writes a minimal script that compiles, for tests that care only about
  // which file is found.
  void Write(const std::string& path, const std::string& text = "FUNCTION STARTTURN(ME)\n{\nRETURN 0\n}\n") {
    testsupport::WriteFileBytes(root + "/" + path, text);
  }
  // Resolves the script's path to the file as spelled on disk and makes it relative to the root
  // with forward slashes, so the expected names can be written plainly.
  std::string ScriptFile(CScriptInstance* script) {
    return std::filesystem::path(KernelResolvePath(script->GetScript()->GetPath())).lexically_relative(root).generic_string();
  }
  // The script logs its own name with side and mode when its start-of-turn FUNCTION runs, which
  // tells both which copy was loaded and that it ran.
  std::string Bonus(const std::string& name) {
    return "FUNCTION STARTTURN_" + name + "(SIDE, MODE)\n{\nLog(\"" + name + "\", SIDE, MODE)\nRETURN 0\n}\n";
  }
};

TEST_F(UnitScriptsTest, AUnitScriptIsFoundAlongItsFallbacks) {
  // Paths as written on disk, in mixed case; the game names them in upper case.
  struct TCase {
    std::vector<std::string> files;
    std::string expected;
  };
  // The cases go down the order of choice: the campaign's own script for the unit, the shared one,
  // the campaign's default, then the shared default. The first three have a lower choice present
  // as well, and the last relies on the default that the fixture supplies.
  const std::vector<TCase> cases = {
      {{"Campaigns/Alpha/DATA/Battle/Scripts/Scout.bsf", "DATA/Battle/scripts/SCOUT.BSF"},
       "Campaigns/Alpha/DATA/Battle/Scripts/Scout.bsf"},
      {{"DATA/Battle/scripts/SCOUT.BSF", "Campaigns/Alpha/DATA/Battle/Scripts/$Default.bsf"}, "DATA/Battle/scripts/SCOUT.BSF"},
      {{"Campaigns/Alpha/DATA/Battle/Scripts/$Default.bsf"}, "Campaigns/Alpha/DATA/Battle/Scripts/$Default.bsf"},
      {{}, "DATA/Battle/scripts/$default.BSF"},
  };
  std::uint32_t id = 0x7000;
  for (const TCase& c : cases) {
    // Clears what the previous case wrote, or a better match left over would win. The shared
    // default stays, as the last choice in each case.
    std::filesystem::remove_all(root + "/Campaigns");
    std::filesystem::remove(root + "/DATA/Battle/scripts/SCOUT.BSF");
    for (const std::string& file : c.files) Write(file);
    CUnit unit;
    unit.mSquadTemplate = Template("SCOUT");
    // A fresh id for each case, starting at 0x7001; the script instance must take it over from the
    // unit.
    unit.mScriptId = ++id;
    CScriptInstance* script = battle->LoadUnitScripts(unit);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(unit.mScript, script);
    EXPECT_EQ(script->GetId(), id);
    EXPECT_EQ(ScriptFile(script), c.expected);
    // Compiled scripts are kept by path; the next case changes the files under the paths.
    ui.scripts.RemoveInstance(script);
    ui.scripts.PurgeUnusedScripts();
  }

  // Must come after the cases, since they need this last fallback. Without it a unit has no script
  // at all, which is fatal.
  std::filesystem::remove(root + "/DATA/Battle/scripts/$default.BSF");
  CUnit unit;
  unit.mSquadTemplate = Template("TANK");
  EXPECT_FATAL(battle->LoadUnitScripts(unit), "Failed to find any script files for unit TANK");
  unit.mSquadTemplate = 77;
  EXPECT_FATAL(battle->LoadUnitScripts(unit), "squadIndex < mNumSquadTemplates");
}

// Adds bonuses by name for a side, up to sixteen, each with its own script that runs as it is
// added.
TEST_F(UnitScriptsTest, AddBonusTakesTheCampaignCopyAndStopsAtSixteen) {
  Write("Campaigns/Alpha/Bonus/Smoke.bsf", Bonus("CAMPAIGN"));
  Write("CORE/Bonus/SMOKE.BSF", Bonus("CORE"));
  Write("CORE/Bonus/Flare.BSF", Bonus("FLARE"));
  seams.game.mode = GAME_MODE_COOP;

  EXPECT_TRUE(battle->AddBonus(1, "smoke"));
  // The campaign's copy was taken over the one in CORE, and it ran with side 1 and mode 3.
  EXPECT_EQ(handler->log, (std::vector<std::string>{"CAMPAIGN:1,3"}));
  ASSERT_EQ(ScreenState(battle).mBonusScriptCount[1], 1u);
  EXPECT_EQ(ScreenState(battle).mBonusScripts[1][0]->GetId(), ScriptIdBonus(1, 0));
  // The map stores the name in upper case with its extension, though it was given as "smoke".
  EXPECT_EQ(std::string(battle->GetMap()->mBonusNames[1][0]), "SMOKE.BSF");

  // FLARE exists, so the two names with a path are refused for their form and not for a missing
  // file.
  for (const char* refused : {"NONE", "../CORE/BONUS/FLARE", "BONUS/FLARE", ""}) {
    EXPECT_FALSE(battle->AddBonus(1, refused)) << refused;
  }
  EXPECT_EQ(battle->GetMap()->mBonusCount[1], 1u);
  // Starts at 1 because SMOKE has slot 0. The same bonus may be added many times, each with its
  // own slot and script id.
  for (int i = 1; i < 16; ++i) EXPECT_TRUE(battle->AddBonus(1, "FLARE")) << i;
  EXPECT_EQ(ScreenState(battle).mBonusScripts[1][15]->GetId(), ScriptIdBonus(1, 15));
  // Taken before the refused call, to show that a seventeenth bonus leaves no script instance
  // behind.
  std::uint32_t instances = ui.scripts.GetInstanceCount();
  EXPECT_FALSE(battle->AddBonus(1, "FLARE"));
  EXPECT_EQ(ScreenState(battle).mBonusScriptCount[1], 16u);
  EXPECT_EQ(battle->GetMap()->mBonusCount[1], 16u);
  EXPECT_EQ(ui.scripts.GetInstanceCount(), instances);
  // One line for SMOKE and fifteen for FLARE: the refused call ran nothing.
  EXPECT_EQ(handler->log.size(), 16u);
  // The limit counts per side, so side 0 still has room.
  EXPECT_TRUE(battle->AddBonus(0, "FLARE"));
}

// Loads scripts for the names a map already holds. Names without a usable file are dropped and the
// rest move up, keeping their order and their spelling.
TEST_F(UnitScriptsTest, LoadBonusDropsNamesNoBonusFileHas) {
  Write("Campaigns/Alpha/Bonus/Smoke.bsf", Bonus("CAMPAIGN"));
  Write("CORE/BONUS/FLARE.BSF", Bonus("FLARE"));
  CBattleMap& map = *battle->GetMap();
  const char* names[] = {"GONE.BSF", "SMOKE.BSF", "../CORE/BONUS/FLARE.BSF", "flare.bsf"};
  // Four names, of which the first and third can't be used, so a survivor has to move past each
  // gap.
  for (const char* name : names) std::snprintf(map.mBonusNames[0][map.mBonusCount[0]++], 64, "%s", name);
  // Discards earlier log lines, so that the warnings checked below come from this load.
  ui.NewLogLines();
  battle->LoadBonus();

  ASSERT_EQ(map.mBonusCount[0], 2u);
  EXPECT_EQ(std::string(map.mBonusNames[0][0]), "SMOKE.BSF");
  EXPECT_EQ(std::string(map.mBonusNames[0][1]), "flare.bsf");
  EXPECT_EQ(ScreenState(battle).mBonusScriptCount[0], 2u);
  EXPECT_EQ(ScriptFile(ScreenState(battle).mBonusScripts[0][0]), "Campaigns/Alpha/Bonus/Smoke.bsf");
  // The id follows the new position: flare.bsf was fourth in the list but is now index 1.
  EXPECT_EQ(ScreenState(battle).mBonusScripts[0][1]->GetId(), ScriptIdBonus(0, 1));
  std::string log = ui.NewLogLines();
  EXPECT_NE(log.find("**WARNING:  Could not find BONUS GONE.BSF"), std::string::npos) << log;
  EXPECT_NE(log.find("Could not find BONUS ../CORE/BONUS/FLARE.BSF"), std::string::npos) << log;
  EXPECT_EQ(log.find("Could not find BONUS SMOKE"), std::string::npos) << log;
}

TEST_F(UnitScriptsTest, SetUnitTextureTakesOnlyAFileNameInATextureFolder) {
  seams.assets.checkFiles = true;
  Write("DATA/Battle/UnitTextures/Green.tga", "x");
  Write("DATA/Battle/UnitTextures/Desert/Sand.dds", "x");
  Write("Campaigns/Alpha/DATA/BATTLE/UNITTEXTURES/GREEN.TGA", "x");
  // This file does exist, so it is the checks on name and folder that must keep it from being
  // loaded.
  Write("DATA/SECRET.TGA", "x");
  CUnit& unit = Made(0, "SCOUT", 20, 20);
  struct TCase {
    const char* name;
    const char* folder;
    const char* stored;  // "" none
  };
  // The cases share one unit, so an empty result also shows that a refused name clears the texture
  // set by the case before.
  const TCase cases[] = {
      {"green", nullptr, "GREEN.TGA"},
      {"sand.dds", "DATA/BATTLE/UNITTEXTURES/DESERT", "SAND.DDS"},
      {"sand", "DATA/BATTLE/UNITTEXTURES/DESERT", "SAND.DDS"},   // .TGA before .DDS
      {"SECRET", "DATA", ""},                           // not a texture folder: the unit folder
      {"../SECRET.TGA", nullptr, ""},
      {"green", "DATA/BATTLE/UNITTEXTURES/../..", "GREEN.TGA"},
      {"GREEN.TXT", nullptr, ""},
  };
  for (const TCase& c : cases) {
    seams.assets.textures.clear();
    battle->SetUnitTexture(unit, c.name, c.folder);
    EXPECT_EQ(std::string(unit.mTextureName), c.stored) << c.name;
    EXPECT_EQ(seams.presenter.unitTextures[unit.GetId()] != 0, c.stored[0] != 0) << c.name;
    // Looks at each path that was asked for, not just the one that loaded: a refused name must not
    // even be tried outside the texture folders.
    for (const std::string& path : seams.assets.textures) {
      EXPECT_EQ(path.find(".."), std::string::npos) << path;
      EXPECT_NE(path.find("UNITTEXTURES"), std::string::npos) << path;
    }
  }
  // The campaign's copy first.
  seams.assets.textures.clear();
  // GREEN.TGA exists in both places, so the first path asked for shows the order of search.
  battle->SetUnitTexture(unit, "green", nullptr);
  ASSERT_FALSE(seams.assets.textures.empty());
  EXPECT_EQ(seams.assets.textures[0], "CAMPAIGNS/ALPHA/DATA/BATTLE/UNITTEXTURES/GREEN.TGA");
}

// Loads a flat unit that has a base and a turret picture but no destroyed versions. The living
// pictures stand in for them, and each gap is reported in the log.
TEST_F(UnitScriptsTest, FlatPicturesFallBackToTheLivingOnesWithAWarning) {
  seams.assets.checkFiles = true;
  Write("DATA/BATTLE/UNITS_2D/tank.tga", "x");
  Write("DATA/BATTLE/UNITS_2D/tank_turret.tga", "x");
  Write("DATA/BATTLE/UNITS_2D/TANK_2D.TXT", "BASEPIVOT 0.5 0.5\nSIZE 2\nTURRETPIVOT 0.5 0.4\nTURRETONBASE 0.5 0.5\n");
  // The asset name of a template is its name in the squad file's asset column, here empty:
  // give TANK its model name.
  std::snprintf(arena->GetSquadTemplate(Template("TANK")).mAssetName, MAX_SQUAD_TEMPLATE_FILE_NAME, "TANK");
  CUnit unit;
  unit.mSquadTemplate = Template("TANK");
  TUnitPictures2D record;
  ui.NewLogLines();
  battle->LoadUnitTextures2D(unit, record);
  EXPECT_NE(record.base, 0u);
  // The same handle is used for both, so a destroyed unit still has something to draw.
  EXPECT_EQ(record.destroyed, record.base);
  EXPECT_NE(record.turret, 0u);
  EXPECT_EQ(record.turretDestroyed, record.turret);
  EXPECT_FLOAT_EQ(record.turretPivot[1], 0.4f);
  EXPECT_TRUE(arena->GetSquadTemplate(Template("TANK")).mPictures2DLoaded);
  std::string log = ui.NewLogLines();
  EXPECT_NE(log.find("Missing _D death texture TANK"), std::string::npos) << log;
  EXPECT_NE(log.find("Missing turret _D texture TANK"), std::string::npos) << log;

  // The template is already marked as loaded, yet the next call still fails without the
  // description, so the mark does not make this method skip its reading.
  std::filesystem::remove(root + "/DATA/BATTLE/UNITS_2D/TANK_2D.TXT");
  EXPECT_FATAL(battle->LoadUnitTextures2D(unit, record), "Missing _2D.TXT file for 2D unit.  DATA/BATTLE/UNITS_2D/TANK_2D.TXT");
}

// Feeds descriptions from memory to the reader and checks each rule by its message. Pivots and
// points must lie in 0 to 1, ends in -1 to 2, and the turret keys must be there exactly when a
// turret picture exists.
TEST(UnitPictures2DTest, DescriptionsAreCheckedKeyByKey) {
  struct TCase {
    const char* text;
    bool turret;
    const char* fatal;  // null: accepted
  };
  // The accepted text uses the limits themselves, such as END -1 2, while the refused ones go just
  // past them: 1.01 for a POINT and 2.01 for an END.
  const TCase cases[] = {
      {"BASEPIVOT 0 1\nSIZE 3\n[I_0]\nPOINT 0.5 0.5\nEND -1 2\n[I_15]\nPOINT 1 0\nTURRET TRUE\n", false, nullptr},
      {"SIZE 3\n", false, "Missing BASEPIVOT for 2D unit in U_2D.TXT"},
      {"BASEPIVOT 0 1\n", false, "Missing SIZE for 2D unit in U_2D.TXT"},
      {"BASEPIVOT 0 1.5\nSIZE 3\n", false, "BASEPIVOT out of bounds, must be [0,1] in U_2D.TXT"},
      {"BASEPIVOT 0 1\nSIZE 3\nTURRETPIVOT 0 0\n", false,
       "Found TURRETPIVOT but did not find turret texture for 2D unit: U_2D.TXT"},
      {"BASEPIVOT 0 1\nSIZE 3\n", true, "Missing TURRETPIVOT when turret texture exists for 2D unit in U_2D.TXT"},
      {"BASEPIVOT 0 1\nSIZE 3\nTURRETPIVOT 0 0\n", true,
       "Missing TURRETONBASE when turret texture exists for 2D unit in U_2D.TXT"},
      {"BASEPIVOT 0 1\nSIZE 3\nTURRETPIVOT 0 0\nTURRETONBASE 0 -0.1\n", true,
       "TURRETONBASE out of bounds, must be [0,1] in U_2D.TXT"},
      {"BASEPIVOT 0 1\nSIZE 3\nTURRETPIVOT 2 0\nTURRETONBASE 0 0\n", true,
       "TURRETPIVOT out of bounds, must be [0,1] in U_2D.TXT"},
      {"BASEPIVOT 0 1\nSIZE 3\n[I_3]\nEND 0 0\n", false, "Iterator missing POINT: I_3 in U_2D.TXT"},
      {"BASEPIVOT 0 1\nSIZE 3\n[I_3]\nPOINT 0 1.01\n", false, "POINT out of bounds, must be [0,1] in I_3 in U_2D.TXT"},
      {"BASEPIVOT 0 1\nSIZE 3\n[I_3]\nPOINT 0 1\nEND 2.01 0\n", false, "END out of bounds, must be [-1,2] in I_3 in U_2D.TXT"},
  };
  for (const TCase& c : cases) {
    CParserFile file(c.text, std::strlen(c.text), false, nullptr);
    TUnitPictures2D record;
    if (c.fatal) {
      EXPECT_FATAL(ReadUnitPictures2D(file, "U_2D.TXT", c.turret, record), c.fatal);
      // A refused description leaves no finished record to check.
      continue;
    }
    ReadUnitPictures2D(file, "U_2D.TXT", c.turret, record);
    EXPECT_EQ(record.iterators[0].flags, UNIT_2D_ITERATOR_PRESENT | UNIT_2D_ITERATOR_HAS_END);
    EXPECT_FLOAT_EQ(record.iterators[0].end[0], -1.0f);
    EXPECT_FLOAT_EQ(record.iterators[0].end[1], 2.0f);
    // The section number is the index, so [I_15] fills entry 15. It has TURRET TRUE but no END, so
    // just the turret flag joins the present flag.
    EXPECT_EQ(record.iterators[15].flags, UNIT_2D_ITERATOR_PRESENT | UNIT_2D_ITERATOR_ON_TURRET);
    // A section that the text leaves out keeps flags of 0, which is how a missing iterator is told
    // from one at 0,0.
    EXPECT_EQ(record.iterators[1].flags, 0);
    EXPECT_FLOAT_EQ(record.size, 3.0f);
  }
}

}  // namespace
}  // namespace battletest
