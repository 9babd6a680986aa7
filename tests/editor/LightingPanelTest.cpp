// The lighting panel on the game's own UI file: the lighting sets of the campaign, weather,
// start time and minutes per turn.
#include "editor/EditorPanelFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editortest {
namespace {

// Drives the lighting panel by button presses and typed text, then compares the map's fields, the
// screen state and the text shown. The set-up writes three lighting sets into a temporary campaign
// and makes it the current one before the panel is shown, since the sets offered come from that
// campaign. The tests rely on the names and order DAWN, DUSK, STORM.
class LightingPanelTest : public EditorPanelFixture {
 protected:
  void SetUp() override {
    EditorPanelFixture::SetUp();
    // A campaign with three lighting sets of its own.
    const std::string campaign = testsupport::MakeTempDir("editor_campaign");
    // All three sets get the default's contents; the tests tell them apart by file name alone.
    const std::string light = testsupport::ReadFileBytes(testsupport::SourceDir() + "/data/DATA/LIGHTING/DEFAULT.TXT");
    for (const char* name : {"DAWN", "DUSK", "STORM"})
      testsupport::WriteFileBytes(campaign + "/DATA/LIGHTING/" + name + ".TXT", light);
    seams.game.campaign = campaign;
    ui.Show("ScenEdLighting");
  }
  CBattleMap& Map() { return *battle->GetMap(); }
};

TEST_F(LightingPanelTest, ShownItListsTheSetsAndTheMapsTimes) {
  // Minutes since midnight: 9 * 60 + 30 = 570, shown as "0930".
  Map().mStartTime = 570;
  Map().mMinPerTurn = 15;
  // The map was changed behind the panel's back, so the panel is shown afresh to take up the new
  // values.
  ui.Hide("ScenEdLighting");
  ui.Show("ScenEdLighting");
  EXPECT_EQ(battle->GetLightingList(), (std::vector<std::string>{"DAWN", "DUSK", "STORM"}));
  EXPECT_EQ(Text("ScenEdLightingLighting"), "Standard");
  EXPECT_EQ(Text("ScenEdLightingWeather"), "Clear");
  EXPECT_EQ(Text("ScenEdLightingStart"), "0930");
  EXPECT_EQ(Text("ScenEdLightingMinutes"), "15");
}

TEST_F(LightingPanelTest, EachChoiceCyclesThroughStandardAndTheSets) {
  std::vector<std::string> shown, names;
  // Starting from Standard, three presses pass the sets and the fourth comes back round. Standard
  // is stored as an empty name.
  for (int i = 0; i < 4; ++i) {
    ui.Press("ScenEdLightingLightingUp");
    shown.push_back(Text("ScenEdLightingLighting"));
    names.push_back(Map().mLighting[0]);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"DAWN", "DUSK", "STORM", "Standard"}));
  EXPECT_EQ(names, (std::vector<std::string>{"DAWN", "DUSK", "STORM", ""}));
  // Down from Standard (slot 0) wraps to the last set, slot 3, which is STORM.
  ui.Press("ScenEdLightingNightDown");
  EXPECT_EQ(ScreenState(battle).mLightingSlots[2], 3);
  EXPECT_STREQ(Map().mLighting[2], "STORM");
  ui.Press("ScenEdLightingTwilightUp");
  EXPECT_STREQ(Map().mLighting[1], "DAWN");
  EXPECT_EQ(ScreenState(battle).mEditorUnsaved, 1);
}

TEST_F(LightingPanelTest, WeatherWrapsWithinItsThreeValues) {
  ui.Press("ScenEdLightingWeatherDown");
  EXPECT_EQ(ScreenState(battle).mWeather, 2);
  EXPECT_EQ(Text("ScenEdLightingWeather"), "Snow");
  ui.Press("ScenEdLightingWeatherUp");
  EXPECT_EQ(ScreenState(battle).mWeather, 0);
}

TEST_F(LightingPanelTest, TypedTimesAndMinutes) {
  struct TCase {
    const char16_t* typed;
    std::uint16_t start;
    const char* shown;
  };
  // The digits are hours and minutes: 2359 is 23 * 60 + 59 = 1439, and 2400 would be 1440, which
  // becomes 0.
  const TCase cases[] = {
      {u"2400", 0, "0000"}, {u"0930", 570, "0930"}, {u"0000", 0, "0000"}, {u"2359", 1439, "2359"},
      // A character that is no digit goes, and the box shows the time as it is.
      {u"12:", 600, "1000"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(uitest::Narrow(c.typed));
    // Each case starts from 600 (10 * 60, "1000"), so a leftover of the case before cannot pass
    // for a typed time.
    Map().mStartTime = 600;
    Clear("ScenEdLightingStart");
    TypeInto("ScenEdLightingStart", c.typed);
    EXPECT_EQ(Map().mStartTime, c.start);
    EXPECT_EQ(Text("ScenEdLightingStart"), c.shown);
  }
  // An emptied box stores 0 but stays empty, so that a new number can be typed.
  Clear("ScenEdLightingMinutes");
  EXPECT_EQ(Map().mMinPerTurn, 0);
  EXPECT_EQ(Text("ScenEdLightingMinutes"), "");
  TypeInto("ScenEdLightingMinutes", u"0x");
  EXPECT_EQ(Text("ScenEdLightingMinutes"), "0");
  // The box still holds "0" here; typing after it gives "30", without the leading zero.
  TypeInto("ScenEdLightingMinutes", u"30");
  EXPECT_EQ(Map().mMinPerTurn, 30);
  EXPECT_EQ(Text("ScenEdLightingMinutes"), "30");
}

TEST_F(LightingPanelTest, ExitHidesThePanel) {
  ui.Press("ScenEdLightingExitButton");
  EXPECT_FALSE(ui.Shown("ScenEdLighting"));
}

}  // namespace
}  // namespace editortest
