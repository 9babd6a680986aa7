// The random-map tool's hooks: the set-up hands RandomMap_MapSize and RandomMap_ForcePoints
// their arguments in order and takes their answers from work array 0.
#include "game/skirmish/SkirmishFixture.h"
#include "support/FakeSkirmishLobby.h"

#include <cstdio>
#include <string>

namespace skirmishtest {
namespace {

// Answers width + 1, height + 1, the preset and the map type as the turn limit, and keeps
// what it was given.
constexpr const char* kMapSize =
    "FUNCTION RandomMap_MapSize(PRESET, WIDTH, HEIGHT, TYPE, POINTS0, POINTS1)\n{\n"
    "SetGlobal(\"PRESET\", PRESET)\nSetGlobal(\"WIDTH\", WIDTH)\nSetGlobal(\"HEIGHT\", HEIGHT)\n"
    "SetGlobal(\"TYPE\", TYPE)\nSetGlobal(\"POINTS0\", POINTS0)\nSetGlobal(\"POINTS1\", POINTS1)\n"
    "SetGlobal(\"SIZECALLS\", GetGlobal(\"SIZECALLS\") + 1)\n"
    "SetArray(0, WIDTH + 1)\nSetArray(1, HEIGHT + 1)\nSetArray(2, PRESET)\nSetArray(3, TYPE)\nRETURN 0\n}\n";

// Keeps its arguments as globals. The armies arrive as texts, so each is stored as the result of a
// comparison, 1 for the expected name and 0 otherwise. The answers are side 0's points and extra
// points, then side 1's.
constexpr const char* kForcePoints =
    "FUNCTION RandomMap_ForcePoints(SCEN, FSIZE, P0, P1, FSEL, COMPUTER, ARMY0, ARMY1, DATE)\n{\n"
    "SetGlobal(\"SCEN\", SCEN)\nSetGlobal(\"FSIZE\", FSIZE)\nSetGlobal(\"P0\", P0)\nSetGlobal(\"P1\", P1)\n"
    "SetGlobal(\"FSEL\", FSEL)\nSetGlobal(\"COMPUTER\", COMPUTER)\n"
    "SetGlobal(\"ARMY0\", StringCompareExact(ARMY0, \"NORTH\"))\nSetGlobal(\"ARMY1\", StringCompareExact(ARMY1, \"SOUTH\"))\n"
    "SetGlobal(\"DATE\", DATE)\n"
    "SetArray(0, 300)\nSetArray(1, 40)\nSetArray(2, 450)\nSetArray(3, 60)\nRETURN 0\n}\n";

class SkirmishRandomMapTest : public SkirmishFixture {
 protected:
  // NORTH is army 0 and SOUTH army 1. Their first years differ, 62 and 61, so a date shows which
  // army it came from.
  void SetUp() override { Write(SKIRMISH_CORE_ARMY_LIST, "[NORTH]\nYEARS 62 63\n[SOUTH]\nSIDE BRAVO\nYEARS 61\n"); }
};

// The first call starts from the default size, 24 by 32, and the script's answer of one more each
// way is taken as 25 by 33.
TEST_F(SkirmishRandomMapTest, MapSizeTakesTheAnswerOnlyWhenItIsAValidSize) {
  UseRandomMapScript(kMapSize);
  info.mPoints[0] = 100;
  info.mExtraPoints[0] = 5;
  info.mPoints[1] = 200;
  info.mExtraPoints[1] = 7;
  info.mMapType = 20;
  info.mMapSizePreset = 3;
  ASSERT_TRUE(info.GetRandomMapSize());
  EXPECT_EQ(ScriptGlobal("PRESET"), 3);
  EXPECT_EQ(ScriptGlobal("WIDTH"), 24);
  EXPECT_EQ(ScriptGlobal("HEIGHT"), 32);
  EXPECT_EQ(ScriptGlobal("TYPE"), 20);
  // Each side's points and extra points reach the script as one sum: 100 + 5 and 200 + 7.
  EXPECT_EQ(ScriptGlobal("POINTS0"), 105);
  EXPECT_EQ(ScriptGlobal("POINTS1"), 207);
  EXPECT_EQ(info.mWidth, 25);
  EXPECT_EQ(info.mHeight, 33);
  EXPECT_EQ(info.mTurnLimit, 20);

  struct TCase {
    const char* what;
    std::int32_t preset, width, height, type;
    bool taken;
    std::int32_t turns;
  };
  // The script adds 1 to each dimension, so 63 by 63 answers 64 by 64, which is taken, while 64
  // answers a height of 65 and 14 a width of 15, both refused. The preset comes back as given, so
  // 5 is refused as an answer. The refused cases answer 9 turns, and the limit staying at 20 shows
  // that a refusal drops the whole answer.
  const TCase cases[] = {
      {"a turn limit below 1 keeps the current", 99, 30, 30, 0, true, 20},
      {"height 65", 2, 30, 64, 9, false, 20},
      {"width 15", 2, 14, 30, 9, false, 20},
      {"preset 5", 5, 30, 30, 9, false, 20},
      {"the largest", 4, 63, 63, 9, true, 9},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    info.mMapSizePreset = c.preset;
    info.mWidth = c.width;
    info.mHeight = c.height;
    info.mMapType = c.type;
    EXPECT_EQ(info.GetRandomMapSize(), c.taken);
    EXPECT_EQ(info.mWidth, c.taken ? c.width + 1 : c.width);
    EXPECT_EQ(info.mHeight, c.taken ? c.height + 1 : c.height);
    EXPECT_EQ(info.mMapSizePreset, c.preset);
    EXPECT_EQ(info.mTurnLimit, c.turns);
    // A taken answer may have changed the limit, and every case expects to start from 20.
    info.mTurnLimit = 20;
  }
}

TEST_F(SkirmishRandomMapTest, AHookThatIsMissingOrTakesTooManyParametersDoesNothing) {
  // One parameter more than the set-up passes: seven against six, and ten against nine. The size
  // it would answer, 40 by 40 with preset 1, is a valid one, so an unchanged width means the hook
  // was not run.
  const std::string tooMany =
      "FUNCTION RandomMap_MapSize(A, B, C, D, E, F, G)\n{\nSetArray(0, 40)\nSetArray(1, 40)\nSetArray(2, 1)\n"
      "SetGlobal(\"CALLED\", 1)\nRETURN 0\n}\n"
      "FUNCTION RandomMap_ForcePoints(A, B, C, D, E, F, G, H, I, J)\n{\nSetGlobal(\"CALLED\", 1)\nRETURN 0\n}\n";
  const std::string none = "FUNCTION NOTHING()\n{\nRETURN 0\n}\n";
  for (const std::string& text : {tooMany, none}) {
    info.SetScriptHost(nullptr, nullptr);
    UseRandomMapScript(text);
    EXPECT_FALSE(info.GetRandomMapSize());
    info.GetRandomMapForcePoints();
    EXPECT_EQ(info.mWidth, 24);
    EXPECT_EQ(info.mPoints[0], -1);
    // A global that was never set reads 0, while ScriptGlobal gives -12345 without a script, so
    // this also shows that the script was loaded.
    EXPECT_EQ(ScriptGlobal("CALLED"), 0);
  }
  // No host: no script at all.
  info.SetScriptHost(nullptr, nullptr);
  EXPECT_EQ(info.GetRandomMapScript(), nullptr);
  EXPECT_FALSE(info.GetRandomMapSize());
}

TEST_F(SkirmishRandomMapTest, AShorterMapSizeHookGetsTheFirstArguments) {
  // The hook declares two of the six parameters but still fills all four answers, which are read
  // whatever the parameter count.
  UseRandomMapScript(
      "FUNCTION RandomMap_MapSize(PRESET, WIDTH)\n{\nSetGlobal(\"PRESET\", PRESET)\nSetGlobal(\"WIDTH\", WIDTH)\n"
      "SetArray(0, 50)\nSetArray(1, 51)\nSetArray(2, 99)\nSetArray(3, 0)\nRETURN 0\n}\n");
  info.mMapSizePreset = 1;
  ASSERT_TRUE(info.GetRandomMapSize());
  EXPECT_EQ(ScriptGlobal("PRESET"), 1);
  EXPECT_EQ(ScriptGlobal("WIDTH"), 24);
  EXPECT_EQ(info.mWidth, 50);
  EXPECT_EQ(info.mHeight, 51);
  // The preset went in as 1, so it too is replaced by the script's answer.
  EXPECT_EQ(info.mMapSizePreset, 99);
}

TEST_F(SkirmishRandomMapTest, ForcePointsGetTheArmiesAsTextsAndTheirDateThenTheMapSizeRuns) {
  // Both hooks are in one script, because the force points call runs the map size hook after its
  // own.
  UseRandomMapScript(std::string(kMapSize) + kForcePoints);
  info.LoadArmyList(nullptr, false);
  info.mScenarioType = 7;
  info.mForceSizePreset = 3;
  info.mPoints[0] = 500;
  info.mExtraPoints[0] = 50;
  info.mPoints[1] = 400;
  info.mExtraPoints[1] = 0;
  info.mForceSelection = 1;
  info.mArmy[0] = 0;
  info.GetRandomMapForcePoints();
  EXPECT_EQ(ScriptGlobal("SCEN"), 7);
  EXPECT_EQ(ScriptGlobal("FSIZE"), 3);
  EXPECT_EQ(ScriptGlobal("P0"), 550);
  EXPECT_EQ(ScriptGlobal("P1"), 400);
  EXPECT_EQ(ScriptGlobal("FSEL"), 1);
  EXPECT_EQ(ScriptGlobal("COMPUTER"), 1);
  EXPECT_EQ(ScriptGlobal("ARMY0"), 1);
  // Side 1 has no army chosen yet, so its text is not SOUTH.
  EXPECT_EQ(ScriptGlobal("ARMY1"), 0);
  // Side 0's army alone: its first year, mid-year.
  EXPECT_EQ(ScriptGlobal("DATE"), 62 * 12 + 6);
  EXPECT_EQ(info.mPoints[0], 300);
  EXPECT_EQ(info.mExtraPoints[0], 40);
  EXPECT_EQ(info.mPoints[1], 450);
  EXPECT_EQ(info.mExtraPoints[1], 60);
  // The map size hook ran once, and after the new points were stored: it was given 300 + 40, not
  // the 550 the set-up began with.
  EXPECT_EQ(ScriptGlobal("SIZECALLS"), 1);
  EXPECT_EQ(ScriptGlobal("POINTS0"), 340);

  // Both armies: the earlier first year. No army: the set-up's date.
  info.mArmy[1] = 1;
  info.GetRandomMapForcePoints();
  // 61 is the earlier of 62 and 61, though it belongs to side 1's army.
  EXPECT_EQ(ScriptGlobal("DATE"), 61 * 12 + 6);
  EXPECT_EQ(ScriptGlobal("ARMY1"), 1);
  // Side 1 keeps SOUTH, so it is the lack of an army for side 0 that makes the date fall back to
  // mDate.
  info.mArmy[0] = -1;
  info.mDate = 12345;
  info.GetRandomMapForcePoints();
  EXPECT_EQ(ScriptGlobal("DATE"), 12345);
  EXPECT_EQ(ScriptGlobal("ARMY0"), 0);

  // A game against another player of the lobby clears the computer flag.
  {
    // The fake lobby lasts only for this block, so the hook has to be called inside it; the
    // script's global keeps the value to be read afterwards.
    CFakeSkirmishLobby versus;
    versus.versus = true;
    info.GetRandomMapForcePoints();
  }
  EXPECT_EQ(ScriptGlobal("COMPUTER"), 0);
}

TEST_F(SkirmishRandomMapTest, TheBattleGetsTheSetUpAfterTheHooksAndTheScriptIsReleased) {
  UseRandomMapScript(std::string(kMapSize) + kForcePoints);
  info.LoadArmyList(nullptr, false);
  info.SelectArmiesByName("NORTH", "SOUTH");
  info.mMapType = 30;
  info.mFortification = 11;
  info.mOpenness = 12;
  info.mDamage = 13;
  info.mCustomOption = 4;
  info.mReinforcements = 1;
  std::snprintf(info.mStyleName, sizeof info.mStyleName, "%s", "ARID");
  const TSkirmishSettings settings = info.MakeBattleSettings();
  // Looked up by id before GetRandomMapScript is called, since that call would make the script
  // again and hide the release.
  EXPECT_EQ(scripts.FindInstanceById(SCRIPT_ID_RANDOM_MAP), nullptr);
  EXPECT_EQ(settings.skType, 30);
  // 24 + 1: the map size hook adds 1 at each run, so a second run while making the settings would
  // give 26.
  EXPECT_EQ(settings.width, 25);
  EXPECT_EQ(settings.height, 33);
  // The turn limit is the map type, 30, which the script hands back as its fourth answer.
  EXPECT_EQ(settings.skTLim, 30);
  EXPECT_EQ(settings.skSt, "ARID");
  EXPECT_EQ(settings.skFort, 11);
  EXPECT_EQ(settings.skOpen, 12);
  EXPECT_EQ(settings.skDmg, 13);
  EXPECT_EQ(settings.skCust, 4);
  EXPECT_EQ(settings.skRein, 1);
  // The first index is the side; the second is 0 for its points and 1 for its extra points, both
  // as the force points hook answered them.
  EXPECT_EQ(settings.skPoints[0][0], 300);
  EXPECT_EQ(settings.skPoints[0][1], 40);
  EXPECT_EQ(settings.skPoints[1][0], 450);
  EXPECT_EQ(settings.skPoints[1][1], 60);
  EXPECT_EQ(settings.armyNames[0], "NORTH");
  EXPECT_EQ(settings.armyNames[1], "SOUTH");
  // Made again on the next hook.
  EXPECT_NE(info.GetRandomMapScript(), nullptr);
}

}  // namespace
}  // namespace skirmishtest
