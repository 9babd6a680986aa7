// The force panel of data/'s force screen: clicks on its buttons buy and sell, the points text
// and the done button follow, the buttons come up in columns after ten frames, and the battle
// begins with the units the headless runner's --force buys.
#include "battle/state/BattleStateAccess.h"
#include "game/GameFixture.h"
#include "support/ScopedEnv.h"

#include "battle/BattleDigest.h"
#include "battle/BattleDisplay.h"
#include "data/Tweak.h"
#include "game/campaign/Campaign.h"
#include "game/Game.h"
#include "game/force/UIForceControl.h"
#include "tools/headless/HeadlessBattle.h"
#include "ui/widgets/UIButton.h"
#include "world/units/SideArena.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace {

using namespace gametest;

class UIForceControlTest : public GameFixture {
 protected:
  UIForceControlTest()
      : documents(testsupport::MakeTempDir("force-docs")), env("SALIENT_DOCUMENTS", documents.c_str()) {
    std::filesystem::create_directories(documents + "/My Games/Salient");
    // The buttons' size as installed (the game reads its settings at start-up).
    gTweak.Set(TWEAK_LAYOUT_FORCE_BUTTON_WIDTH, 200);
    gTweak.Set(TWEAK_LAYOUT_FORCE_BUTTON_HEIGHT, 48);
  }
  ~UIForceControlTest() override {
    // The game goes before the seams it was lent.
    game.reset();
    // The runner reads the installed settings (its frame limit among them) into the globals.
    gTweak = savedTweaks;
  }

  // The Ridge of Aster Valley set up to its force screen.
  CUIForceControl& StartRidge() {
    Make();
    game->SetCampaignPaths("CAMPAIGNS/ASTERVALLEY", true);
    EXPECT_TRUE(game->StartBattleFromScript("RIDGE"));
    auto* panel = dynamic_cast<CUIForceControl*>(UI().FindObject("ForceControl"));
    EXPECT_NE(panel, nullptr);
    return *panel;
  }
  CBattleDisplay& Battle() { return *game->GetBattleDisplay(); }
  static const TForceEntry& Entry(CUIForceControl& panel, const char* squad) {
    CForcePurchase& purchase = *panel.GetPurchase();
    const std::int32_t index = purchase.FindTemplate(static_cast<std::uint32_t>(gSideArena->FindSquadTemplate(squad)));
    EXPECT_GE(index, 0) << squad;
    return purchase.GetEntry(static_cast<std::uint32_t>(index));
  }
  static CUIButton& Button(CUIForceControl& panel, const char* squad) { return *panel.GetButton(Entry(panel, squad).slot); }
  std::u16string Text(const char* name) {
    CKString text;
    if (CUIObject* object = UI().FindObject(name)) object->GetText(text);
    return text.GetText();
  }
  static std::u16string U(const std::string& text) { return std::u16string(text.begin(), text.end()); }

  std::string documents;
  testsupport::ScopedEnv env;
  CRecordingUIRenderer renderer;
  CRecordingUIInputState input;
  const CTweak savedTweaks = gTweak;
};

TEST_F(UIForceControlTest, ClicksOnTheEntriesBuyAndSellAndThePointsFollow) {
  CUIForceControl& panel = StartRidge();
  const std::int32_t points = ScreenState(Battle()).mForcePoints[0];
  ASSERT_GE(points, 400);
  // The tanks are given: fixed only, listed first, shown by their count without a cost.
  ASSERT_EQ(panel.GetOfferCount(), 5u);
  EXPECT_EQ(panel.GetPurchase()->GetEntry(0).squadTemplate,
            static_cast<std::uint32_t>(gSideArena->FindSquadTemplate("VR_TANK")));
  EXPECT_EQ(panel.CountText(Entry(panel, "VR_TANK")), u"2");
  EXPECT_EQ(panel.CostText(Entry(panel, "VR_TANK")), u"");
  EXPECT_EQ(panel.CountText(Entry(panel, "VR_RIFLES")), u"0/3");
  EXPECT_EQ(panel.CostText(Entry(panel, "VR_RIFLES")), u"Cost 60");
  EXPECT_EQ(Text("ForcePointsText"), U(std::to_string(points) + "/" + std::to_string(points)));
  // The given tanks count as bought: the player may be done at once.
  EXPECT_TRUE(UI().FindObject("ForceDone")->IsEnabled());
  EXPECT_TRUE(Button(panel, "VR_RIFLES").IsVisible());
  EXPECT_EQ(Button(panel, "VR_RIFLES").mCaption.GetText(), std::u16string(u"Valdoran Rifle Squad"));

  Button(panel, "VR_RIFLES").Click(0, 0);
  Button(panel, "VR_RIFLES").Click(0, 0);
  EXPECT_EQ(panel.CountText(Entry(panel, "VR_RIFLES")), u"2/3");
  EXPECT_EQ(Text("ForcePointsText"), U(std::to_string(points - 120) + "/" + std::to_string(points)));
  Button(panel, "VR_RIFLES").Click(1, 0);
  EXPECT_EQ(panel.CountText(Entry(panel, "VR_RIFLES")), u"1/3");
  EXPECT_EQ(Text("ForcePointsText"), U(std::to_string(points - 60) + "/" + std::to_string(points)));
  // Selling stops at nothing bought; the tanks cannot be sold.
  Button(panel, "VR_RIFLES").Click(1, 0);
  Button(panel, "VR_RIFLES").Click(1, 0);
  Button(panel, "VR_TANK").Click(1, 0);
  EXPECT_EQ(panel.GetRemainingPoints(), points);
  EXPECT_EQ(panel.CountText(Entry(panel, "VR_TANK")), u"2");

  // Under the pointer an entry gets the buy and sell buttons, which act for it.
  CForcePurchase& purchase = *panel.GetPurchase();
  const std::int32_t mg = purchase.FindTemplate(static_cast<std::uint32_t>(gSideArena->FindSquadTemplate("VR_MG")));
  Button(panel, "VR_MG").mHovered = true;
  panel.Render(0.0f);
  Button(panel, "VR_MG").mHovered = false;
  EXPECT_EQ(purchase.GetSelectedEntry(), mg);
  ASSERT_TRUE(UI().FindObject("ForceBuyButton")->IsVisible());
  EXPECT_EQ(UI().FindObject("ForceBuyButton")->GetParent(), &Button(panel, "VR_MG"));
  UI().FindObject("ForceBuyButton")->Click(0, 0);
  EXPECT_EQ(panel.CountText(Entry(panel, "VR_MG")), u"1/1");
  UI().FindObject("ForceSellButton")->Click(0, 0);
  EXPECT_EQ(panel.CountText(Entry(panel, "VR_MG")), u"0/1");

  // What scripts read and set: the chosen template, a template's tooltip.
  EXPECT_EQ(panel.GetSelectedTemplate(), gSideArena->FindSquadTemplate("VR_MG"));
  panel.SetTemplateTooltip(static_cast<std::uint32_t>(gSideArena->FindSquadTemplate("VR_MG")), u"Fires far");
  EXPECT_EQ(std::u16string(Button(panel, "VR_MG").GetTooltipText(0).GetText()), u"Fires far");
}

// The points stand on their back: with everything given (the Duel) the three go together, and
// no count floats on the bare screen; with points to spend (the Ridge) all three show.
TEST_F(UIForceControlTest, ThePointsGoWithTheirBackWhenEverythingIsGiven) {
  const struct {
    const char* campaign;
    const char* scenario;
    bool shown;
  } cases[] = {{"CAMPAIGNS/SAMPLES", "DUEL", false}, {"CAMPAIGNS/ASTERVALLEY", "RIDGE", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    if (!game) Make();
    game->SetCampaignPaths(c.campaign, true);
    ASSERT_TRUE(game->StartBattleFromScript(c.scenario));
    ASSERT_NE(UI().FindObject("ForceControl"), nullptr);
    for (const char* name : {"ForcePointsBackground", "ForcePointsLabel", "ForcePointsText"}) {
      ASSERT_NE(UI().FindObject(name), nullptr) << name;
      EXPECT_EQ(UI().FindObject(name)->IsVisible(), c.shown) << name;
    }
    game.reset();
  }
}

TEST_F(UIForceControlTest, TheChosenTemplatesTextShowsAndAScriptRegionsTooltipFollowsThePointer) {
  start.ui.renderer = &renderer;
  start.ui.input = &input;
  CUIForceControl& panel = StartRidge();
  // The units bought are made when the battle begins: none stands on the map yet, and the
  // text under the pointer's entry is still its template's.
  ASSERT_EQ(Battle().GetSide(0).mUnitCount, 0u);
  const struct {
    const char* squad;
    const char16_t* info;
  } entries[] = {{"VR_RIFLES", u"Infantry: sees and hides well, slow in the open."},
                 {"VR_MG", u"A support team: strong fire, slow to move."}};
  for (const auto& entry : entries) {
    Button(panel, entry.squad).mHovered = true;
    panel.Render(0.0f);
    Button(panel, entry.squad).mHovered = false;
    EXPECT_EQ(Text("ForceUnitInfo"), entry.info) << entry.squad;
  }

  // A region the battle's scripts claim, with its tooltip: drawn beside the pointer over it
  // (32 of 1024 to the right, 32 of 768 down), and not once the pointer leaves it.
  Battle().UI().AddTooltipRegion(KernelRect{512, 300, 612, 400}, u"Ridge crest", 1);
  const std::int32_t w = UI().GetScreenWidth(), h = UI().GetScreenHeight();
  input.mouseX = 560 * w / 1024;
  input.mouseY = 350 * h / 768;
  renderer.texts.clear();
  panel.Render(0.0f);
  const CRecordingUIRenderer::TText* tip = nullptr;
  for (const auto& text : renderer.texts) tip = text.text == "Ridge crest" ? &text : tip;
  ASSERT_NE(tip, nullptr);
  EXPECT_GE(tip->rect.left, input.mouseX + 32 * w / 1024);
  EXPECT_GE(tip->rect.top, input.mouseY + 32 * h / 768);
  EXPECT_LT(tip->rect.top, input.mouseY + 32 * h / 768 + 32);
  input.mouseX = 10;
  renderer.texts.clear();
  panel.Render(0.0f);
  for (const auto& text : renderer.texts) EXPECT_NE(text.text, "Ridge crest");
}

TEST_F(UIForceControlTest, TheButtonsWaitOffScreenTenFramesThenStandInColumns) {
  CUIForceControl& panel = StartRidge();
  CUIButton& first = *panel.GetButton(panel.GetPurchase()->GetEntry(0).slot);
  panel.Init(100);
  panel.AddUnit(static_cast<std::uint32_t>(gSideArena->FindSquadTemplate("VR_RIFLES")), false);
  CUIButton& button = *panel.GetButton(panel.GetPurchase()->GetEntry(0).slot);
  EXPECT_EQ(&button, &first);
  const float none[4][2] = {};
  panel.SetExclusionArea(none);
  panel.Update(true, false);
  const KernelRect off = button.GetRect();
  EXPECT_EQ(off.right, 0);
  EXPECT_EQ(off.bottom, 0);
  EXPECT_LT(off.left, 0);
  for (int frame = 1; frame <= 10; ++frame) panel.Update(true, false);
  EXPECT_EQ(button.GetRect(), off);
  panel.Update(true, false);
  const std::int32_t margin = 10 * UI().GetScreenWidth() / 1024;
  EXPECT_EQ(button.GetRect().left, margin);
  EXPECT_EQ(button.GetRect().top, margin);
}

TEST_F(UIForceControlTest, EntryTextsShowFixedBoughtAndAvailable) {
  CUIForceControl& panel = StartRidge();
  const std::uint32_t rifles = static_cast<std::uint32_t>(gSideArena->FindSquadTemplate("VR_RIFLES"));
  const std::uint32_t mg = static_cast<std::uint32_t>(gSideArena->FindSquadTemplate("VR_MG"));
  // Another name than "ForceControl": the panel only counts, the map's placements stay.
  panel.SetName("OtherForce");
  panel.Init(1000);
  panel.AddUnit(rifles, true);
  panel.AddUnit(rifles, false);
  panel.AddUnit(rifles, false);
  panel.AddUnit(mg, false);
  EXPECT_EQ(panel.CountText(Entry(panel, "VR_RIFLES")), u"1 + 0/2");
  EXPECT_EQ(panel.CostText(Entry(panel, "VR_RIFLES")), u"Cost 60");
  panel.Trade(panel.GetPurchase()->FindTemplate(rifles), true);
  EXPECT_EQ(panel.CountText(Entry(panel, "VR_RIFLES")), u"1 + 1/2");
  panel.Trade(panel.GetPurchase()->FindTemplate(rifles), true);
  panel.Trade(panel.GetPurchase()->FindTemplate(mg), true);
  // All bought: each entry shows what it has, without costs.
  EXPECT_EQ(panel.CountText(Entry(panel, "VR_RIFLES")), u"3");
  EXPECT_EQ(panel.CostText(Entry(panel, "VR_RIFLES")), u"");
  EXPECT_EQ(panel.CountText(Entry(panel, "VR_MG")), u"1");
  for (std::uint32_t i = 0; i < Battle().GetMap()->mPlacementCount[0]; ++i)
    EXPECT_EQ(Battle().GetMap()->mPlacements[0][i].selection & 6, 0) << i;
  panel.SetName("ForceControl");
}

TEST_F(UIForceControlTest, DoneBeginsTheBattleWithTheUnitsTheRunnersForceBuys) {
  const std::string force = documents + "/force.txt";
  testsupport::WriteFileBytes(force, "# two rifle squads and the machine gun\n0 VR_RIFLES 2\n\n0 vr_mg 1\n");
  THeadlessOptions options;
  options.dataFolder = std::filesystem::current_path().string();
  options.campaign = "CAMPAIGNS/ASTERVALLEY";
  options.scenario = "RIDGE";
  options.aiSides = 3;
  options.maxTurns = 0;
  options.forceFile = force;
  std::string runner, error;
  RunHeadlessBattle(options, runner, error);
  ASSERT_TRUE(error.empty()) << error;
  std::string expected;
  std::istringstream lines(runner);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("unit ", 0) == 0 && line.find(" ends at ") == std::string::npos) expected += line + "\n";
  ASSERT_FALSE(expected.empty()) << runner;

  CUIForceControl& panel = StartRidge();
  Button(panel, "VR_RIFLES").Click(0, 0);
  Button(panel, "VR_MG").Click(0, 0);
  Button(panel, "VR_MG").Click(1, 0);
  Button(panel, "VR_MG").Click(0, 0);
  Button(panel, "VR_RIFLES").Click(0, 0);
  // Points are left that would buy more: the player is asked, and a yes begins the battle.
  UI().FindObject("ForceDone")->Click(0, 0);
  EXPECT_EQ(ScreenState(Battle()).mPhase, BATTLE_PHASE_NO_MAP_INPUT);
  ASSERT_TRUE(game->AnswerConfirmYes());
  EXPECT_NE(ScreenState(Battle()).mPhase, BATTLE_PHASE_NO_MAP_INPUT);
  std::string units;
  CBattleDigest digest(Battle(), units);
  digest.AddStartLines();
  EXPECT_EQ(units, expected);
  // The two tanks, two rifle squads and the machine gun of Valdora.
  EXPECT_EQ(Battle().GetSide(0).mUnitCount, 5u);
  EXPECT_NE(expected.find("unit 4 at "), std::string::npos);
}

TEST_F(UIForceControlTest, TheRunnerRefusesAForceItCannotBuy) {
  struct TCase {
    const char* text;
    const char* error;
  };
  const TCase cases[] = {
      {"0 VR_RIFLES\n", "line 1"},
      {"2 VR_RIFLES 1\n", "line 1"},
      {"0 VR_RIFLES 65\n", "line 1"},
      {"1 VR_RIFLES 1\n", "side 1"},
      {"0 KS_RIFLES 1\n", "KS_RIFLES is not on offer"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string force = documents + "/bad.txt";
    testsupport::WriteFileBytes(force, c.text);
    THeadlessOptions options;
    options.dataFolder = std::filesystem::current_path().string();
    options.campaign = "CAMPAIGNS/ASTERVALLEY";
    options.scenario = "RIDGE";
    options.forceFile = force;
    std::string runner, error;
    EXPECT_EQ(RunHeadlessBattle(options, runner, error), HEADLESS_EXIT_USAGE);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
