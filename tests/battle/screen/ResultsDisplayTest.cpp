// The results screen: kills and losses by squad type, the achievement stars and their turning
// to done, the casualty icons; the deploy/fight button's background.
#include "battle/UnitsFixture.h"
#include "battle/screen/AchievementStars.h"
#include "battle/state/BattleStateAccess.h"
#include "data/Tweak.h"
#include "support/Fatal.h"
#include "support/ScopedStringStore.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIText.h"
#include "world/combat/Combat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace battletest {
namespace {

class ResultsDisplayTest : public UnitsFixture {
 protected:
  ResultsDisplayTest() {
    results = ui.Screen("BattleResults", 3);
    const std::pair<ETweakKey, std::int32_t> layout[] = {
        {TWEAK_LAYOUT_KILLS_ME_X, 100},    {TWEAK_LAYOUT_KILLS_ME_Y, 200},     {TWEAK_LAYOUT_KILLS_ENEMY_X, 600},
        {TWEAK_LAYOUT_KILLS_ENEMY_Y, 210}, {TWEAK_LAYOUT_KILLS_SIZE, 16},      {TWEAK_LAYOUT_KILLS_DELTA_Y, 20},
        {TWEAK_LAYOUT_KILLS_WIDTH, 100},   {TWEAK_LAYOUT_KILLS_DEFAULT, 18},   {TWEAK_LAYOUT_KILLS_HEIGHT, 50}};
    for (const auto& [key, value] : layout) {
      saved.emplace_back(key, gTweak[key]);
      gTweak.Set(key, value);
    }
    for (std::uint32_t t = 0; t < 3; ++t) {
      std::snprintf(arena->GetSquadTemplate(t).mIconName, 16, "ICON%u", t);
    }
  }
  ~ResultsDisplayTest() override {
    for (const auto& [key, value] : saved) gTweak.Set(key, value);
  }
  std::int32_t& Casualties(std::int32_t side, std::uint32_t squad) {
    return battle->GetCombat()->mCasualtiesByTemplate[side][squad];
  }
  // The icons' rectangles (left, top) in the order made (a new child goes first).
  std::vector<std::pair<std::int32_t, std::int32_t>> Places() {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (CUIObject* icon = ScreenState(battle).mKillsContainer->GetFirstChild(); icon; icon = icon->GetNextSibling()) {
      out.emplace_back(icon->GetRect().left, icon->GetRect().top);
    }
    std::reverse(out.begin(), out.end());
    return out;
  }
  CUIImage* FirstIcon() {
    CUIObject* last = nullptr;
    for (CUIObject* icon = ScreenState(battle).mKillsContainer->GetFirstChild(); icon; icon = icon->GetNextSibling()) last = icon;
    return dynamic_cast<CUIImage*>(last);
  }

  CUIObject* results = nullptr;
  std::vector<std::pair<ETweakKey, std::int32_t>> saved;
};

TEST_F(ResultsDisplayTest, CasualtyIconsShareTheWidthButStandNoFartherApartThanTheDefault) {
  struct Case {
    std::int32_t count;
    std::vector<std::int32_t> lefts;
  } cases[] = {
      {30, {100, 103, 106, 110, 113, 116, 120, 123, 126, 130}},   // 100 / 30 = 3.33 apart, truncated
      {2, {100, 118}},                                            // 50 apart held to 18
      {5, {100, 118, 136, 154, 172}},                             // 20 apart held to 18
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Casualties(1, 0) = c.count;
    battle->Results().FillKillsDisplay("BattleResults");
    const auto places = Places();
    ASSERT_EQ(places.size(), static_cast<std::size_t>(c.count));
    for (std::size_t k = 0; k < c.lefts.size(); ++k) {
      EXPECT_EQ(places[k].first, c.lefts[k]) << k;
      EXPECT_EQ(places[k].second, 200);
    }
  }
  // Each icon: the template's icon, a square of LayoutKillsSize, the name and count as tooltip.
  CUIImage* icon = FirstIcon();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->GetRect().right - icon->GetRect().left, 16);
  EXPECT_EQ(icon->GetRect().bottom - icon->GetRect().top, 16);
  EXPECT_NE(icon->GetTexture().handle, 0u);
  const std::u16string tooltip = icon->GetTooltipText(0).GetText();
  EXPECT_EQ(tooltip.substr(tooltip.size() - 3), u" x5");
  EXPECT_EQ(ScreenState(battle).mKillsContainer->GetId().value, static_cast<std::int32_t>(0xB5410111u));
  EXPECT_EQ(icon->GetId().value, static_cast<std::int32_t>(0xB5410112u));
}

TEST_F(ResultsDisplayTest, CasualtiesBeyondTheWidthGiveOneIconForEachPlaceOfIt) {
  Casualties(1, 0) = 2000000000;   // a saved battle's counter
  battle->Results().FillKillsDisplay("BattleResults");
  const auto places = Places();
  ASSERT_EQ(places.size(), 100u);   // lefts 100 .. 199, as the 2 billion icons would stand
  EXPECT_EQ(places.front().first, 100);
  EXPECT_EQ(places.back().first, 199);
  Casualties(1, 0) = 150;
  battle->Results().FillKillsDisplay("BattleResults");
  EXPECT_EQ(Places().size(), 100u);
  EXPECT_EQ(Places().back().first, 199);
}

TEST_F(ResultsDisplayTest, SidesRowsAndColumnsFollowTheLayout) {
  ScreenState(battle).mViewingSide = 0;
  Casualties(1, 0) = 1;   // the viewer's kills: the "me" column
  Casualties(1, 1) = 1;
  Casualties(1, 2) = 1;   // the third row would pass the height: a new column
  Casualties(0, 2) = 1;   // the viewer's losses: the enemy column
  battle->Results().FillKillsDisplay("BattleResults");
  const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {
      {100, 200}, {100, 220}, {210, 200}, {600, 210}};
  EXPECT_EQ(Places(), expected);

  ScreenState(battle).mViewingSide = 1;
  battle->Results().FillKillsDisplay("BattleResults");
  const std::vector<std::pair<std::int32_t, std::int32_t>> turned = {
      {600, 210}, {600, 230}, {710, 210}, {100, 200}};
  EXPECT_EQ(Places(), turned);
}

TEST_F(ResultsDisplayTest, EachFillReplacesTheIconsAndAMissingObjectLeavesNone) {
  Casualties(0, 1) = 3;
  battle->Results().FillKillsDisplay("BattleResults");
  battle->Results().FillKillsDisplay("BattleResults");
  std::int32_t containers = 0;
  for (CUIObject* child = results->GetFirstChild(); child; child = child->GetNextSibling()) ++containers;
  EXPECT_EQ(containers, 1);
  EXPECT_EQ(Places().size(), 3u);

  battle->Results().FillKillsDisplay("NoSuchObject");
  EXPECT_EQ(ScreenState(battle).mKillsContainer, nullptr);
  EXPECT_EQ(results->GetFirstChild(), nullptr);

  // The UI made again took the container with it: nothing is deleted twice.
  battle->Results().FillKillsDisplay("BattleResults");
  delete ScreenState(battle).mKillsContainer;
  battle->Results().FillKillsDisplay("BattleResults");
  EXPECT_EQ(Places().size(), 3u);
}

TEST_F(ResultsDisplayTest, CasualtiesOfATemplateBeyondTheTemplatesShowNothing) {
  // A saved battle may carry them; the results screen shows the rest and goes on.
  Casualties(0, 3) = 1;
  Casualties(0, 1) = 2;
  battle->Results().FillKillsDisplay("BattleResults");
  EXPECT_EQ(Places().size(), 2u);
}

TEST_F(ResultsDisplayTest, TheDeployFightButtonShowsTheSideIconOfTheSideToMove) {
  auto* back = ui.Widget<CUIImage>("DEPLOYFIGHTBUTTON_BACK", results, KernelRect{0, 0, 64, 32}, nullptr, -1, -1);
  ScreenState(battle).mSideIcons[0] = 41;
  ScreenState(battle).mSideIcons[1] = 42;
  seams.assets.sizes[42] = {128, 64};
  ScreenState(battle).mSideToMove = 1;
  battle->Results().DeployFightBack();
  EXPECT_EQ(back->GetTexture().handle, 42u);
  EXPECT_EQ(back->GetTexture().width, 128);
  EXPECT_EQ(back->mTexelRect.right - back->mTexelRect.left, 128);   // the whole texture
  ScreenState(battle).mSideToMove = 2;
  battle->Results().DeployFightBack();
  EXPECT_EQ(back->GetTexture().handle, 42u);
  ScreenState(battle).mSideToMove = 0;
  battle->Results().DeployFightBack();
  EXPECT_EQ(back->GetTexture().handle, 41u);
}

// The player's record: what it held before, what was added (name and star) and the saves.
class RecordedAchievements : public CAchievementRecord {
 public:
  bool HasMet(const char* scenario, const char* name) const override {
    return met.count(std::string(scenario) + "#" + name) != 0;
  }
  void AddMet(const char* scenario, const char* name, std::uint32_t slot) override {
    met.insert(std::string(scenario) + "#" + name);
    added.push_back(std::string(scenario) + "#" + name + " " + std::to_string(slot));
  }
  bool Save() override {
    ++saves;
    return writes;
  }
  std::set<std::string> met;
  std::vector<std::string> added;
  int saves = 0;
  bool writes = true;
};

// "Results" as its UI file lays it out: a row of texts per squad type and five star buttons,
// each with its animation "Ach<star>".
class ResultsScreenTest : public UnitsFixture {
 protected:
  ResultsScreenTest() {
    screen = ui.Screen("Results", 12, UI_SCREEN_MODAL);
    for (const char* row : {"ResultsType", "ResultsKills", "ResultsCas"}) {
      for (int i = 0; i < 5; ++i) ui.Widget<CUIText>((row + std::to_string(i)).c_str(), screen, KernelRect{0, 0, 10, 10});
    }
    for (int i = 0; i < 5; ++i) {
      stars[i] = ui.Widget<CUIButton>(("ResultsAchStar" + std::to_string(i)).c_str(), screen,
                                      KernelRect{100 * i, 400, 100 * i + 64, 464}, nullptr);
      ui.Anim("Results", ("Ach" + std::to_string(i)).c_str(), {"BOUNCE ResultsAchStar" + std::to_string(i) + " 0 1500 1000 8"});
    }
    strings.Set("IDS_SQUADTYPE0", u"Infantry");
    strings.Set("IDS_SQUADTYPE1", u"Vehicles");
    strings.Set("IDS_ACH_FARM", u"Take the farm");
    strings.Set("IDS_ACH_UNSCATHED", u"No losses");
    seams.game.achievements = &record;
  }
  // A scenario script with these ACHIEVEMENT_ FUNCTIONs, registered for the battle.
  void Achievements(const std::vector<std::string>& names) {
    std::string text = "FUNCTION STARTTURN()\n{\nRETURN 0\n}\n";
    for (const std::string& name : names) text += "FUNCTION ACHIEVEMENT_" + name + "()\n{\nRETURN 1\n}\n";
    ScreenState(battle).mScenarioScript = Script("SCENARIO.BSF", text, 0x5CE00000);
    ASSERT_NE(ScreenState(battle).mScenarioScript, nullptr);
    TAchievementSlot slots[MAX_SCENARIO_ACHIEVEMENTS];
    battle->RegisterAchievementFunctions(nullptr, slots);
  }
  uint32_t Texture(const char* name) { return ui.textures.handles[std::string("DATA/UI/TEXTURES/") + name]; }
  std::string Caption(int star) {
    CKString text;
    stars[star]->GetText(text);
    return uitest::Narrow(text.GetText());
  }

  CScopedStringStore strings;
  RecordedAchievements record;
  CUIObject* screen = nullptr;
  CUIButton* stars[5] = {};
};

TEST_F(ResultsScreenTest, EachSquadTypeShowsTheEnemysLossesAsKillsAndOurOwnAsLosses) {
  CCombat& combat = *battle->GetCombat();
  combat.mCasualtiesByType[0][0] = 3;
  combat.mCasualtiesByType[1][0] = 5;
  combat.mCasualtiesByType[1][1] = 1;
  // Types past the arena's two are not rows of this battle.
  combat.mCasualtiesByType[0][2] = 9;
  ui.Find("ResultsType2")->SetText(u"-");
  ScreenState(battle).mViewingSide = 0;
  battle->Results().FillResults();
  const struct {
    int row;
    const char *type, *kills, *losses;
  } rows[] = {{0, "Infantry", "5", "3"}, {1, "Vehicles", "1", "0"}, {2, "-", "", ""}};
  for (const auto& r : rows) {
    const std::string n = std::to_string(r.row);
    EXPECT_EQ(ui.Text(("ResultsType" + n).c_str()), r.type) << n;
    EXPECT_EQ(ui.Text(("ResultsKills" + n).c_str()), r.kills) << n;
    EXPECT_EQ(ui.Text(("ResultsCas" + n).c_str()), r.losses) << n;
  }
  // Seen from the other side the columns change places; a type without losses reads 0 twice.
  combat.mCasualtiesByType[1][1] = 0;
  ScreenState(battle).mViewingSide = 1;
  battle->Results().FillResults();
  EXPECT_EQ(ui.Text("ResultsKills0"), "3");
  EXPECT_EQ(ui.Text("ResultsCas0"), "5");
  EXPECT_EQ(ui.Text("ResultsKills1"), "0");
  EXPECT_EQ(ui.Text("ResultsCas1"), "0");
}

TEST_F(ResultsScreenTest, TwoAchievementsStandOnTheLastTwoStarsAndAMetOneIsRecordedOnce) {
  Achievements({"FARM", "UNSCATHED"});
  ScreenState(battle).mSetup.scenarioPath = "CAMPAIGNS/SAMPLES/SCENARIOS/DUEL.RKM";
  // UNSCATHED of another scenario is not this one's.
  record.met = {"CAMPAIGNS/SAMPLES/SCENARIOS/DUEL.RKM#ACHIEVEMENT_UNSCATHED",
                "CAMPAIGNS/SAMPLES/SCENARIOS/OTHER.RKM#ACHIEVEMENT_FARM"};
  ScreenState(battle).mAchievementsMet = 3;
  battle->Results().FillResults();
  const struct {
    bool enabled;
    const char* caption;
  } expected[] = {{false, ""}, {false, ""}, {false, ""}, {true, "Take the farm"}, {true, "No losses"}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(stars[i]->IsEnabled(), expected[i].enabled);
    EXPECT_EQ(Caption(i), expected[i].caption);
    // Every star comes up undone, its picture whole.
    EXPECT_EQ(stars[i]->mImage.handle, Texture("USSTAR.TGA"));
    EXPECT_TRUE(stars[i]->mSingleImage);
  }
  // FARM was met in this battle; UNSCATHED was in the record already.
  EXPECT_EQ(record.added, (std::vector<std::string>{"CAMPAIGNS/SAMPLES/SCENARIOS/DUEL.RKM#ACHIEVEMENT_FARM 0"}));
  EXPECT_EQ(record.saves, 1);
  battle->Results().FillResults();
  EXPECT_EQ(record.added.size(), 1u);
  EXPECT_EQ(record.saves, 2);
  // Without a record the results still fill.
  seams.game.achievements = nullptr;
  battle->Results().FillResults();
  EXPECT_EQ(Caption(4), "No losses");
  // A record that could not be written is told to the caller; without one nothing fails.
  TAchievementSlot slots[MAX_SCENARIO_ACHIEVEMENTS];
  EXPECT_TRUE(battle->Results().RecordAchievements(slots));
  EXPECT_STREQ(slots[0].name, "FARM");
  seams.game.achievements = &record;
  record.writes = false;
  EXPECT_FALSE(battle->Results().RecordAchievements(slots));
}

TEST_F(ResultsScreenTest, MetStarsTurnOneByOneFromTheLastWhileTheResultsShow) {
  Achievements({"FARM", "UNSCATHED", "THIRD"});
  // Slot 1 (star 3) only.
  ScreenState(battle).mAchievementsMet = 2;
  battle->Results().FillResults();
  // Nothing turns while the screen is not shown.
  for (int f = 0; f < 80; ++f) battle->Results().UpdateResultsStars();
  EXPECT_EQ(stars[3]->mImage.handle, Texture("USSTAR.TGA"));
  battle->Results().FillResults();
  ui.Show("Results");
  const std::uint32_t done = Texture("USSTARDONE.TGA");
  std::vector<int> turned;  // the frame at which star 3 turned
  for (int f = 0; f <= 80; ++f) {
    battle->Results().UpdateResultsStars();
    if (stars[3]->mImage.handle == done && turned.empty()) turned.push_back(f);
    for (int s : {0, 1, 2, 4}) EXPECT_NE(stars[s]->mImage.handle, done) << s;
  }
  // Stars 4, 3, 2 have their turn at frames 50, 55, 60.
  EXPECT_EQ(turned, std::vector<int>{55});
  EXPECT_EQ(ui.Manager().GetAnimPlayer().GetRunningCount(), 1);

  // Stars without an achievement, or whose achievement was not met, never turn.
  for (int s : {-1, 0, 1, 2, 4, 5}) battle->Results().AnimateResultsStar(s);
  for (int s : {0, 1, 2, 4}) EXPECT_NE(stars[s]->mImage.handle, done) << s;
}

TEST_F(ResultsScreenTest, SharedStarsShowRecordsRightAlignedWithTheirNamesBounded) {
  CUIButton* force[5];
  for (int i = 0; i < 5; ++i) {
    force[i] = ui.Widget<CUIButton>(("ForceAchStar" + std::to_string(i)).c_str(), screen, KernelRect{0, 0, 64, 64}, nullptr);
  }
  TAchievementSlot records[MAX_SCENARIO_ACHIEVEMENTS] = {};
  std::strcpy(records[0].name, "FARM");
  records[0].met = 1;
  std::strcpy(records[1].name, "UNSCATHED");
  // A name that fills its record to the last byte, and one that reads like a format.
  std::memset(records[2].name, 'N', sizeof records[2].name);
  strings.Set(("IDS_ACH_" + std::string(52, 'N')).c_str(), u"Long");
  ShowAchievementStars(records, "ForceAchStar");
  const struct {
    bool enabled;
    const char* caption;
    const char* texture;
  } expected[] = {{false, "", "USSTAR.TGA"},
                  {false, "", "USSTAR.TGA"},
                  {true, "Take the farm", "USSTARDONE.TGA"},
                  {true, "No losses", "USSTAR.TGA"},
                  {true, "Long", "USSTAR.TGA"}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    CKString text;
    force[i]->GetText(text);
    EXPECT_EQ(force[i]->IsEnabled(), expected[i].enabled);
    EXPECT_EQ(uitest::Narrow(text.GetText()), expected[i].caption);
    EXPECT_EQ(force[i]->mImage.handle, Texture(expected[i].texture));
  }
  TAchievementSlot format{};
  std::strcpy(format.name, "%s%n%d");
  EXPECT_EQ(AchievementStringTag(format), "IDS_ACH_%s%n%d");

  // A star that is no button is passed over; the others are filled all the same.
  delete force[4];
  ui.Manager().ClearMissCache();
  ui.Widget<CUIText>("ForceAchStar4", screen, KernelRect{0, 0, 64, 64});
  records[2] = TAchievementSlot{};
  ShowAchievementStars(records, "ForceAchStar");
  CKString text;
  force[3]->GetText(text);
  EXPECT_EQ(uitest::Narrow(text.GetText()), "Take the farm");
  EXPECT_FALSE(force[2]->IsEnabled());
}

// A star with a label of its own names its achievement there, where the name can wrap, and
// keeps no caption; a star without one keeps the caption as before, and a star left empty
// empties its label too.
TEST_F(ResultsScreenTest, AStarsLabelTakesItsNameAndTheStarKeepsNone) {
  CUIText* labels[3];
  for (int i = 2; i < 5; ++i) {
    labels[i - 2] = ui.Widget<CUIText>(("ResultsAchStarLabel" + std::to_string(i)).c_str(), screen, KernelRect{0, 0, 116, 36});
  }
  labels[0]->SetText(u"old");
  TAchievementSlot records[MAX_SCENARIO_ACHIEVEMENTS] = {};
  std::strcpy(records[0].name, "FARM");
  std::strcpy(records[1].name, "UNSCATHED");
  ShowAchievementStars(records, "ResultsAchStar");
  const struct {
    int star;
    const char *caption, *label;
  } expected[] = {{1, "", nullptr}, {2, "", ""}, {3, "", "Take the farm"}, {4, "", "No losses"}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.star);
    EXPECT_EQ(Caption(e.star), e.caption);
    if (!e.label) continue;
    CKString text;
    labels[e.star - 2]->GetText(text);
    EXPECT_EQ(uitest::Narrow(text.GetText()), e.label);
  }
  // Without labels the names stand on the stars.
  for (CUIText* label : labels) delete label;
  ui.Manager().ClearMissCache();
  ShowAchievementStars(records, "ResultsAchStar");
  EXPECT_EQ(Caption(3), "Take the farm");
}

}  // namespace
}  // namespace battletest
