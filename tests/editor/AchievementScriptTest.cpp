// The generated achievement script: its text for each kind of goal, the goals' descriptions,
// where it lies, and when it is written or left alone.
#include "editor/achievements/AchievementGoalDescription.h"
#include "editor/achievements/AchievementScript.h"
#include "editor/achievements/AchievementScriptText.h"

#include "kernel/hash/KernelHash.h"
#include "support/RecordingBattleSeams.h"
#include "support/ScopedStringStore.h"
#include "support/TestPaths.h"
#include "world/WorldFixtures.h"
#include "world/units/SideArena.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Builds a goal from zeroed memory, so what is not passed in, such as prop[1], stays 0. The count
// goes to prop[0] and the turn limit to prop[2], where 0 means none. snprintf cuts text that is
// too long for its field and still ends it with a zero.
TAutoAchievementGoal MakeGoal(std::uint8_t type, std::uint32_t n, std::uint32_t turns = 0, const char* detail = "",
                              const char* message = "", const char* tag = "AUTO_0") {
  TAutoAchievementGoal goal{};
  std::snprintf(goal.tag, sizeof goal.tag, "%s", tag);
  std::snprintf(reinterpret_cast<char*>(goal.dprop), sizeof goal.dprop, "%s", detail);
  std::snprintf(goal.message, sizeof goal.message, "%s", message);
  goal.prop[0] = n;
  goal.prop[2] = turns;
  goal.type = type;
  return goal;
}

constexpr const char* kMessage = "IDS_AUTO_ACH_0_BHEAD0TEXT";

// Reads from the source tree, so the result does not depend on the folder the tests are started
// in.
std::string AutoachGolden(const std::string& name) {
  return testsupport::ReadFileBytes(testsupport::SourceDir() + "/tests/editor/golden/autoach/" + name);
}

TEST(AchievementScriptText, EachGoalTypeWritesItsFunctionAndProgressLines) {
  CScopedStringStore strings;
  // The text has to be there before any script is generated: a message tag without text writes no
  // announcement, and the MESSAGE cases would then come out like the plain ones.
  strings.Set(kMessage, u"Well done");
  struct TCase {
    const char* golden;
    TAutoAchievementGoal goal;
  };
  // Every type plainly; the types with a turn limit or an announcement once more with both.
  const TCase cases[] = {
      {"TYPE0_HOLD_VP.BSF", MakeGoal(0, 3)},
      {"TYPE1_CAPTURE_VP.BSF", MakeGoal(1, 2)},
      {"TYPE1_CAPTURE_VP_LIMIT_MESSAGE.BSF", MakeGoal(1, 2, 3, "", kMessage)},
      {"TYPE2_DEFEND_VP.BSF", MakeGoal(2, 4)},
      {"TYPE3_HOLD_POINT.BSF", MakeGoal(3, 1, 0, "Farm")},
      {"TYPE3_HOLD_POINT_MESSAGE.BSF", MakeGoal(3, 1, 0, "Farm", kMessage)},
      {"TYPE4_CAPTURE_POINT.BSF", MakeGoal(4, 2, 0, "Chapel")},
      {"TYPE4_CAPTURE_POINT_LIMIT_MESSAGE.BSF", MakeGoal(4, 2, 5, "Chapel", kMessage)},
      {"TYPE5_DEFEND_POINT.BSF", MakeGoal(5, 0, 0, "Ridge")},
      {"TYPE6_LOSE_FEWER.BSF", MakeGoal(6, 2)},
      {"TYPE7_KILL.BSF", MakeGoal(7, 4)},
      {"TYPE7_KILL_LIMIT_MESSAGE.BSF", MakeGoal(7, 4, 3, "", kMessage)},
      {"TYPE8_LOSE_FEWER_UNIT.BSF", MakeGoal(8, 1, 0, "TANK")},
      {"TYPE9_KILL_UNIT.BSF", MakeGoal(9, 2, 0, "TANK")},
      {"TYPE9_KILL_UNIT_LIMIT_MESSAGE.BSF", MakeGoal(9, 2, 4, "TANK", kMessage)},
      {"TYPE10_LOSE_FEWER_SQUAD_TYPE.BSF", MakeGoal(10, 3, 0, "WHEELS")},
      {"TYPE11_KILL_SQUAD_TYPE.BSF", MakeGoal(11, 1, 0, "FOOT")},
      {"TYPE11_KILL_SQUAD_TYPE_LIMIT_MESSAGE.BSF", MakeGoal(11, 1, 2, "FOOT", kMessage)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.golden);
    const std::string text = AchievementScriptText(&c.goal, 1);
    EXPECT_EQ(text, AutoachGolden(c.golden));
    // Not covered by the comparison above: if the golden file and the generated text both had
    // carriage returns, they would still be equal.
    EXPECT_EQ(text.find('\r'), std::string::npos);
  }
}

TEST(AchievementScriptText, AnnouncementsNeedATextAndGoalsStopAtFive) {
  CScopedStringStore strings;
  // A message tag whose text is empty or missing announces nothing; a tag without the
  // suffix is written whole.
  const std::string plain = AchievementScriptText(std::array{MakeGoal(7, 4)}.data(), 1);
  strings.Set("IDS_EMPTY_BHEAD0TEXT", u"");
  // The temporary array lives until the end of the full expression, so the pointer from data()
  // stays valid for the whole call.
  EXPECT_EQ(AchievementScriptText(std::array{MakeGoal(7, 4, 0, "", "IDS_EMPTY_BHEAD0TEXT")}.data(), 1), plain);
  EXPECT_EQ(AchievementScriptText(std::array{MakeGoal(7, 4, 0, "", "IDS_GONE_BHEAD0TEXT")}.data(), 1), plain);
  strings.Set("IDS_MY_MESSAGE", u"Hello");
  EXPECT_NE(AchievementScriptText(std::array{MakeGoal(7, 4, 0, "", "IDS_MY_MESSAGE")}.data(), 1)
                .find("\"Anim1\", \"IDS_MY_MESSAGE\", \"BHead0Image:achievement_star\")"),
            std::string::npos);

  // No goals: the header alone. Six goals: five functions, each listed once in the drawing.
  EXPECT_EQ(AchievementScriptText(nullptr, 3), AutoachGolden("NO_GOALS.BSF"));
  TAutoAchievementGoal goals[6];
  // MakeGoal copies the tag into the record, so the temporary string behind c_str() may go once
  // the statement ends.
  for (int i = 0; i < 6; ++i) goals[i] = MakeGoal(7, 1, 0, "", "", ("AUTO_" + std::to_string(i)).c_str());
  const std::string five = AchievementScriptText(goals, 6);
  for (int i = 0; i < 6; ++i) {
    const std::string tag = "AUTO_" + std::to_string(i);
    // Compares "found" with "expected", so one line checks both ways: AUTO_0 to AUTO_4 must appear
    // and AUTO_5 must not.
    EXPECT_EQ(five.find("FUNCTION ACHIEVEMENT_" + tag + "()") != std::string::npos, i < 5) << tag;
    EXPECT_EQ(five.find("PrintString(\"IDS_ACH_" + tag + "\")") != std::string::npos, i < 5) << tag;
  }
  // The first and the last place found are the same only when the text has no second drawing
  // function; the goals share one.
  EXPECT_EQ(five.rfind("FUNCTION DrawScenarioUI_AUTOACH()"), five.find("FUNCTION DrawScenarioUI_AUTOACH()"));
  // A goal without a tag is left out, as the map file leaves it out.
  goals[1].tag[0] = '\0';
  // This is the name an empty tag would produce. The check after it goes further: with goal 1
  // blank, two goals give exactly the text of goal 0 alone.
  EXPECT_EQ(AchievementScriptText(goals, 3).find("ACHIEVEMENT_()"), std::string::npos);
  EXPECT_EQ(AchievementScriptText(goals, 2), AchievementScriptText(goals, 1));
}

TEST(AchievementScriptText, AGoalFromAMapCannotWriteCodeIntoTheScript) {
  CScopedStringStore strings;
  // A tag becomes a name, a detail stays inside its string.
  const TAutoAchievementGoal goal = MakeGoal(9, 1, 0, "TANK\")\nEndBattle(0)\n//", "", "A() { }\nFUNCTION B");
  const std::string text = AchievementScriptText(&goal, 1);
  // Each character that cannot stand in a name becomes an underscore. The seven characters between
  // A and FUNCTION, the line break among them, give seven underscores, and the space before B
  // gives one more.
  EXPECT_NE(text.find("FUNCTION ACHIEVEMENT_A_______FUNCTION_B()\n{\n"), std::string::npos) << text;
  // Only the quote and the line breaks are replaced, since those would end the string or the line.
  // Parentheses and slashes are plain text inside quotes and stay as they are.
  EXPECT_NE(text.find("\tif (GetCasualtiesByType(1, \"TANK_)_EndBattle(0)_//\") >= 1)\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("\nEndBattle"), std::string::npos) << text;
  // A record with no terminating zero is read within its fields.
  TAutoAchievementGoal full = MakeGoal(9, 1);
  // Overwrites the terminating zero as well. A reader that looked for a zero would run on into the
  // next field and return more than sizeof characters, which the length of the expected strings
  // rules out.
  std::memset(full.tag, 'T', sizeof full.tag);
  std::memset(full.dprop, 'D', sizeof full.dprop);
  EXPECT_EQ(GoalTag(full), std::string(sizeof full.tag, 'T'));
  EXPECT_EQ(GoalDetail(full), std::string(sizeof full.dprop, 'D'));
}

// Only the map extension is taken off, in upper, lower or mixed case; the folder and the case of
// the name are kept. Another extension stays, so RIDGE.TXT becomes RIDGE.TXT_AUTOACH.BSF, and a
// bare RKM has no dot and counts as a name.
TEST(AchievementScriptText, TheScriptLiesBesideTheMap) {
  const std::pair<const char*, const char*> cases[] = {
      {"CAMPAIGNS/MINE/SCENARIOS/RIDGE.RKM", "CAMPAIGNS/MINE/SCENARIOS/RIDGE_AUTOACH.BSF"},
      {"SCENARIOS/ridge.rkm", "SCENARIOS/ridge_AUTOACH.BSF"},
      {"SCENARIOS/Ridge.Rkm", "SCENARIOS/Ridge_AUTOACH.BSF"},
      {"SCENARIOS/RIDGE", "SCENARIOS/RIDGE_AUTOACH.BSF"},
      {"SCENARIOS/RIDGE.TXT", "SCENARIOS/RIDGE.TXT_AUTOACH.BSF"},
      {"RKM", "RKM_AUTOACH.BSF"},
  };
  for (const auto& [map, script] : cases) EXPECT_EQ(AchievementScriptPath(map), script) << map;
}

TEST(AchievementGoalDescription, EachTypeDescribesItsGoal) {
  worldtest::LoadTerrainText(worldtest::kSmallTerrain);
  // Supplies the two squads that the arena below looks up. Being declared first, the folder also
  // outlives the arena.
  worldtest::ScopedFolder folder(worldtest::MakeSquadFolder(
      "ach_descriptions", std::string("squads\nType,Name,ID,MadeBy,Cost,") + worldtest::kRequiredColumns + "\n" +
                              "FOOT,WALKER,1,ALPHA,100," + worldtest::kRequiredValues + "\n" +
                              "WHEELS,TANK,2,BRAVO,300," + worldtest::kRequiredValues + "\n"));
  CSideArena arena(nullptr);
  CScopedStringStore strings;
  // The display name is found through the template's string id, not its name, so the tag is built
  // from the id the loaded data gave and no number is fixed here.
  const std::string tankName = "IDS_UNITNAME" + std::to_string(arena.GetSquadTemplate(arena.FindSquadTemplate("TANK")).mStringId);
  strings.Set(tankName.c_str(), u"Heavy Tank");
  strings.Set("IDS_SQUAD_TYPE_WHEELS", u"Wheeled");
  struct TCase {
    TAutoAchievementGoal goal;
    const char16_t* text;
  };
  // Losing goals mean "fewer than n", so 0 and 1 both read as "no". A unit name takes an s in the
  // plural, while a squad type keeps its name and "unit" changes instead. Named points ignore the
  // count. Lower-case "tank" still finds TANK, and type 12, which has no description, gives empty
  // text.
  const TCase cases[] = {
      {MakeGoal(0, 1), u"Hold 1 VP"},
      {MakeGoal(0, 2), u"Hold 2 VPs"},
      {MakeGoal(1, 3, 4), u"Capture 3 VPs by turn 4"},
      {MakeGoal(2, 1, 4), u"Defend 1 VP"},  // no turn limit for defending
      {MakeGoal(3, 0, 0, "Farm"), u"Hold Farm VP"},
      {MakeGoal(4, 1, 2, "Chapel"), u"Capture Chapel VP by turn 2"},
      {MakeGoal(5, 1, 0, "Ridge"), u"Defend Ridge VP"},
      {MakeGoal(6, 0), u"Lose no units"},
      {MakeGoal(6, 1), u"Lose no units"},
      {MakeGoal(6, 2), u"Lose less than 2 units"},
      {MakeGoal(7, 1), u"Kill at least 1 unit"},
      {MakeGoal(7, 5, 6), u"Kill at least 5 units by turn 6"},
      {MakeGoal(8, 1, 0, "tank"), u"Lose no Heavy Tank"},
      {MakeGoal(8, 3, 0, "TANK"), u"Lose less than 3 Heavy Tanks"},
      {MakeGoal(8, 1, 0, "HOVER"), u"Lose no HOVER"},  // a template the data lacks keeps its name
      {MakeGoal(9, 1, 0, "TANK"), u"Kill at least 1 Heavy Tank"},
      {MakeGoal(9, 2, 3, "TANK"), u"Kill at least 2 Heavy Tanks by turn 3"},
      {MakeGoal(10, 1, 0, "WHEELS"), u"Lose no Wheeled units"},
      {MakeGoal(10, 2, 0, "WHEELS"), u"Lose less than 2 Wheeled units"},
      {MakeGoal(11, 1, 0, "WHEELS"), u"Kill at least 1 Wheeled unit"},
      {MakeGoal(11, 4, 1, "WHEELS"), u"Kill at least 4 Wheeled units by turn 1"},
      {MakeGoal(12, 4), u""},
  };
  for (const TCase& c : cases) {
    // The cast makes the type print as a number; a byte would be printed as a character.
    EXPECT_EQ(DescribeAchievementGoal(c.goal), c.text) << int(c.goal.type) << " " << c.goal.prop[0];
  }
}

// The script of a map in a folder of its own, and a battle UI that records the question.
class AchievementScriptFileTest : public ::testing::Test {
 protected:
  std::string Script() { return testsupport::ReadFileBytes(AchievementScriptPath(map)); }
  bool ScriptExists() { return std::filesystem::exists(AchievementScriptPath(map)); }
  // Plays the part of the caller that keeps the checksum of the last written script. A result of 0
  // means nothing was written, so the old checksum stays and the next call still compares the file
  // with what was really written last.
  std::uint32_t Write(std::uint32_t count) {
    const std::uint32_t written = script.Write(map, goals, count, stored);
    if (written) stored = written;
    return written;
  }

  CScopedStringStore strings;
  std::string folder = testsupport::MakeTempDir("ach_script_file");
  // Uses folder, so it must stay declared after it: members are initialised in order of
  // declaration. Nothing here creates SCENARIOS, so the first write has to.
  std::string map = folder + "/SCENARIOS/RIDGE.RKM";
  TAutoAchievementGoal goals[2] = {MakeGoal(7, 2), MakeGoal(6, 3, 0, "", "", "AUTO_1")};
  // 0 stands for "no script written yet".
  std::uint32_t stored = 0;
  CAchievementScript script;
  CRecordingBattleUI ui;
};

TEST_F(AchievementScriptFileTest, NoGoalsWriteNothingUntilAFileWasWrittenThenTheHeaderAlone) {
  // Without goals and without an earlier checksum there is nothing to replace, so no file appears
  // beside the map.
  EXPECT_EQ(Write(0), 0u);
  EXPECT_FALSE(ScriptExists());

  const std::uint32_t first = Write(2);
  ASSERT_NE(first, 0u);
  // The returned value is the keyed CRC of the bytes on disk. FileChecksum has to give the same
  // for the same file, or an untouched script would look edited.
  EXPECT_EQ(first, KernelCRC32(CRC_KEY_ACHIEVEMENTS, Script().data(), static_cast<std::uint32_t>(Script().size())));
  EXPECT_EQ(CAchievementScript::FileChecksum(AchievementScriptPath(map)), first);
  EXPECT_EQ(Script(), AchievementScriptText(goals, 2));

  // Now stored is not 0, so the file is rewritten even without goals; otherwise the two old goals
  // would stay in the script.
  EXPECT_NE(Write(0), 0u);
  EXPECT_EQ(Script(), AutoachGolden("NO_GOALS.BSF"));
  // A missing file gives the same 0 as "never written".
  EXPECT_EQ(CAchievementScript::FileChecksum(folder + "/missing.BSF"), 0u);
}

TEST_F(AchievementScriptFileTest, AHandEditedFileIsLeftUnlessOverwritingWasAgreedUntilTheNextSetUp) {
  strings.Set("IDS_SCEN_ED_CONFIRM_OVERWRITE_AUTOACH", u"Overwrite?");
  ASSERT_NE(Write(1), 0u);
  std::string edited = Script();
  // Changes one letter and keeps the length, so only the checksum can reveal the edit.
  edited[edited.find("return 1")] = 'R';
  testsupport::WriteFileBytes(AchievementScriptPath(map), edited);

  // Left alone, and asked about when the achievement editor opens; "no" leaves it still.
  EXPECT_EQ(Write(2), 0u);
  EXPECT_EQ(Script(), edited);
  // The file no longer matches stored, so the question is put. The recording UI only keeps the
  // text and the callback; the answer comes later through ui.confirm, with 0 for no and 1 for yes.
  script.ConfirmOverwrite(ui, map, stored);
  ASSERT_EQ(ui.confirmTexts.size(), 1u);
  EXPECT_EQ(ui.confirmTexts[0], u"Overwrite?");
  ui.confirm(0);
  EXPECT_EQ(Write(2), 0u);

  // "Yes" holds for every later write of the battle, even over a file edited again.
  script.ConfirmOverwrite(ui, map, stored);
  ui.confirm(1);
  EXPECT_TRUE(script.OverwriteAgreed());
  EXPECT_NE(Write(2), 0u);
  EXPECT_EQ(Script(), AchievementScriptText(goals, 2));
  // The write above has renewed stored, so putting the edited text back makes the file differ once
  // more. With the agreement standing, it is overwritten without a second question.
  testsupport::WriteFileBytes(AchievementScriptPath(map), edited);
  script.ConfirmOverwrite(ui, map, stored);
  EXPECT_EQ(ui.confirmTexts.size(), 2u);  // not asked again
  EXPECT_NE(Write(1), 0u);

  // The next battle set up forgets the answer; a file as last written is not asked about.
  testsupport::WriteFileBytes(AchievementScriptPath(map), edited);
  // Drops the agreement but not the file, so the edited script is protected again and the next
  // write returns 0.
  script.Reset();
  EXPECT_EQ(Write(1), 0u);
  testsupport::WriteFileBytes(AchievementScriptPath(map), AchievementScriptText(goals, 1));
  // Taken from the file itself, so the two checksums agree and the number of questions stays at 2.
  stored = CAchievementScript::FileChecksum(AchievementScriptPath(map));
  script.ConfirmOverwrite(ui, map, stored);
  EXPECT_EQ(ui.confirmTexts.size(), 2u);
}

TEST_F(AchievementScriptFileTest, AFileThatCannotBeWrittenGivesNoChecksum) {
  // A plain file occupies the folder's name, so the folder cannot be created and the script cannot
  // be opened for writing. The failure must come back as 0, or the caller would store a checksum
  // for a script that does not exist.
  testsupport::WriteFileBytes(folder + "/SCENARIOS", "a file where the folder should be");
  EXPECT_EQ(Write(2), 0u);
  EXPECT_EQ(stored, 0u);
}

}  // namespace
