// The text marker panel on the game's own UI file: markers from id 1000, their strings,
// fonts and colours, their placing and their removal.
#include "editor/EditorPanelFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "support/TestPaths.h"
#include "ui/widgets/UIListBox.h"
#include "ui/widgets/UIText.h"
#include "world/map/BattleTextManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace editortest {
namespace {

class TextMarkerPanelTest : public EditorPanelFixture {
 protected:
  void SetUp() override {
    EditorPanelFixture::SetUp();
    ui.text.fonts = {{"DEFAULT", 0}, {"SMALLFONT", 1}, {"TITLEFONT", 2}};
    ScreenState(battle).mEditorPreviousTool = 2;
    ScreenState(battle).mEditorTool = EDITOR_TOOL_TEXT_MARKERS;
  }
  CBattleTextManager& Texts() { return *battle->GetTextManager(); }
  // A scenario marker as a map file gives it.
  void AddMarker(std::int32_t id, const char* tag) {
    const float at[3] = {64.0f, 0.0f, -64.0f};
    Texts().ShowTextMarker(at, tag, 0, 0xFFFFFFFFu, 0.0f, -1, id);
  }
  TBattleText& Current() {
    TBattleText* marker = panels->TextMarkers().Current();
    EXPECT_TRUE(marker);
    return *marker;
  }
  std::vector<std::int32_t> MarkerRows() {
    std::vector<std::int32_t> ids;
    auto* list = dynamic_cast<CUIListBox*>(ui.Find("ScenEdTextMarkerMarkerList"));
    for (std::int32_t row = 0; list && row < list->GetItemCount(); ++row) ids.push_back(list->GetItem(row).data);
    return ids;
  }
};

TEST_F(TextMarkerPanelTest, WithoutMarkersTheToolMakesTheFirstAtId1000) {
  const float floating[3] = {};
  Texts().ShowLiteralText(floating, u"a floating text", 0, 0xFFFFFFFFu, 1.0f, 30, 5);
  panels->RefreshForTool(EDITOR_TOOL_TEXT_MARKERS);
  EXPECT_TRUE(ui.Shown("ScenEdText"));
  const TBattleText& marker = Current();
  EXPECT_EQ(marker.id, 1000);
  EXPECT_EQ(marker.colour, 0xFFFEE37Cu);
  EXPECT_EQ(marker.position[0], -1.0f);
  EXPECT_EQ(MarkerRows(), std::vector<std::int32_t>{1000});
  EXPECT_EQ(Text("ScenEdTextMarkerTag"), "---");
  EXPECT_EQ(Text("ScenEdTextMarkerColour"), "fee37c");
  EXPECT_EQ(Text("ScenEdTextMarkerFontLabel"), "Marker text");
  EXPECT_FALSE(ui.Find("ScenEdTextMarkerPlaceButton")->IsEnabled());
  EXPECT_FALSE(ui.Find("ScenEdTextMarkerNewStringButton")->IsEnabled());
}

TEST_F(TextMarkerPanelTest, NewMarkersTakeTheIdAfterTheHighestAndDeleteMovesOn) {
  AddMarker(1000, "IDS_MARKER_BRIDGE");
  AddMarker(1004, "IDS_MARKER_VILLAGE");
  panels->RefreshForTool(EDITOR_TOOL_TEXT_MARKERS);
  EXPECT_EQ(Current().id, 1000);
  EXPECT_EQ(Text("ScenEdTextMarkerTag"), "IDS_MARKER_BRIDGE");
  EXPECT_TRUE(ui.Find("ScenEdTextMarkerNewStringButton")->IsEnabled());
  ui.Press("ScenEdTextMarkerNewButton");
  EXPECT_EQ(Current().id, 1005);
  EXPECT_EQ(MarkerRows(), (std::vector<std::int32_t>{1000, 1004, 1005}));
  // A row of the list makes its marker current.
  auto* list = dynamic_cast<CUIListBox*>(ui.Find("ScenEdTextMarkerMarkerList"));
  list->SetSelected(1);
  list->FireEvent(list->GetId(), 0, 1);
  EXPECT_EQ(Current().id, 1004);
  EXPECT_EQ(Text("ScenEdTextMarkerTag"), "IDS_MARKER_VILLAGE");
  list->SetSelected(2);
  list->FireEvent(list->GetId(), 0, 2);

  // The new marker's text is its own string; deleting the marker removes it.
  TypeInto("ScenEdTextMarkerText", u"Hill 112");
  EXPECT_STREQ(Current().tag, "IDS_AUTO_MARKER_0");
  EXPECT_EQ(std::u16string(gStringStore->GetString("IDS_AUTO_MARKER_0")), u"Hill 112");
  ui.Press("ScenEdTextMarkerDeleteButton");
  EXPECT_FALSE(gStringStore->HasString("IDS_AUTO_MARKER_0"));
  EXPECT_EQ(MarkerRows(), (std::vector<std::int32_t>{1000, 1004}));
  EXPECT_EQ(Current().id, 1000);
  // A shared string stays when its marker goes.
  ui.Press("ScenEdTextMarkerDeleteButton");
  EXPECT_TRUE(gStringStore->HasString("IDS_MARKER_BRIDGE"));
  EXPECT_EQ(Current().id, 1004);
}

TEST_F(TextMarkerPanelTest, TypedTextIsCutAt127WithSingleQuotes) {
  AddMarker(1000, "IDS_MARKER_BRIDGE");
  panels->RefreshForTool(EDITOR_TOOL_TEXT_MARKERS);
  // Typing into a marker on a shared string gives it a string of its own first.
  std::u16string typed = u"The \"old\" mill";
  typed.append(140, u'x');
  panels->TextMarkers().OnCommand(CUIEvent{}, [&]() -> CUIObject& {
    CUIObject* box = ui.Find("ScenEdTextMarkerText");
    box->SetText(typed.c_str());
    return *box;
  }());
  EXPECT_STREQ(Current().tag, "IDS_AUTO_MARKER_0");
  const std::u16string stored = gStringStore->GetString("IDS_AUTO_MARKER_0");
  EXPECT_EQ(stored.size(), 127u);
  EXPECT_EQ(stored.substr(0, 14), u"The 'old' mill");
  EXPECT_EQ(std::u16string(Current().text), stored);
  EXPECT_EQ(std::u16string(gStringStore->GetString("IDS_MARKER_BRIDGE")), u"Bridge");
  EXPECT_TRUE(ui.Find("ScenEdTextMarkerPlaceButton")->IsEnabled());
}

TEST_F(TextMarkerPanelTest, FontsWrapBothWays) {
  panels->RefreshForTool(EDITOR_TOOL_TEXT_MARKERS);
  ui.Press("ScenEdTextMarkerFontPrev");
  EXPECT_EQ(Current().font, 2);
  EXPECT_EQ(Text("ScenEdTextMarkerFont"), "TITLEFONT");
  ui.Press("ScenEdTextMarkerFontNext");
  EXPECT_EQ(Current().font, 0);
  ui.Press("ScenEdTextMarkerFontNext");
  EXPECT_EQ(Current().font, 1);
  EXPECT_EQ(dynamic_cast<CUIText*>(ui.Find("ScenEdTextMarkerFontLabel"))->mFont, 1);
}

TEST_F(TextMarkerPanelTest, ThePaletteWalksBackToWhiteAndATypedColourIsHex) {
  panels->RefreshForTool(EDITOR_TOOL_TEXT_MARKERS);
  Current().colour = 0xFFFFFFFFu;
  std::vector<std::uint32_t> walked;
  for (int i = 0; i < 5; ++i) {
    ui.Press("ScenEdTextMarkerColourNext");
    walked.push_back(Current().colour);
  }
  EXPECT_EQ(walked, (std::vector<std::uint32_t>{0xFFFEE37Cu, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu}));
  ui.Press("ScenEdTextMarkerColourPrev");
  EXPECT_EQ(Current().colour, 0xFFFF0000u);
  Current().colour = 0xFF123456u;   // not in the palette
  ui.Press("ScenEdTextMarkerColourPrev");
  EXPECT_EQ(Current().colour, 0xFFFEE37Cu);
  Current().colour = 0xFF123456u;
  ui.Press("ScenEdTextMarkerColourNext");
  EXPECT_EQ(Current().colour, 0xFF0000FFu);

  Clear("ScenEdTextMarkerColour");
  TypeInto("ScenEdTextMarkerColour", u"a");
  EXPECT_EQ(Current().colour, 0xFFA00000u);
  TypeInto("ScenEdTextMarkerColour", u"b12c3");
  EXPECT_EQ(Current().colour, 0xFFAB12C3u);
  EXPECT_EQ(Text("ScenEdTextMarkerColour"), "ab12c3");
}

TEST_F(TextMarkerPanelTest, PlacingMovesTheMarkerWhenTheNextEventComes) {
  AddMarker(1000, "IDS_MARKER_BRIDGE");
  panels->RefreshForTool(EDITOR_TOOL_TEXT_MARKERS);
  ui.Press("ScenEdTextMarkerPlaceButton");
  ASSERT_TRUE(panels->TextMarkers().IsMoving());
  EXPECT_EQ(panels->TextMarkers().GetMovePosition()[0], 64.0f);
  panels->TextMarkers().SetMovePosition({320.0f, 5.0f, -640.0f});
  EXPECT_EQ(Current().position[0], 64.0f);
  ui.Press("ScenEdTextMarkerFontNext");
  EXPECT_FALSE(panels->TextMarkers().IsMoving());
  EXPECT_EQ(Current().position[0], 320.0f);
  EXPECT_EQ(Current().position[2], -640.0f);
  // Leaving the tool ends a move too.
  ui.Press("ScenEdTextMarkerPlaceButton");
  panels->TextMarkers().SetMovePosition({96.0f, 0.0f, -96.0f});
  ui.Press("ScenEdTextMarkerExitButton");
  EXPECT_EQ(ScreenState(battle).mEditorTool, 2);
  panels->RefreshForTool(ScreenState(battle).mEditorTool);
  EXPECT_FALSE(ui.Shown("ScenEdText"));
  EXPECT_EQ(Current().position[0], 96.0f);
}

TEST_F(TextMarkerPanelTest, AListedStringReplacesTheMarkersOwn) {
  panels->RefreshForTool(EDITOR_TOOL_TEXT_MARKERS);
  TypeInto("ScenEdTextMarkerText", u"mine");
  ASSERT_STREQ(Current().tag, "IDS_AUTO_MARKER_0");
  auto* strings = dynamic_cast<CUIListBox*>(ui.Find("ScenEdTextMarkerStringList"));
  ASSERT_TRUE(strings);
  std::int32_t village = -1;
  for (std::int32_t row = 0; row < strings->GetItemCount(); ++row) {
    char tag[64];
    if (std::string(strings->GetItem(row).tooltip.ToAnsi(tag, sizeof tag)) == "IDS_MARKER_VILLAGE") village = row;
  }
  ASSERT_GE(village, 0);
  strings->SetSelected(village);
  strings->FireEvent(strings->GetId(), 0, village);
  EXPECT_STREQ(Current().tag, "IDS_MARKER_VILLAGE");
  EXPECT_EQ(std::u16string(Current().text), u"Village");
  EXPECT_FALSE(gStringStore->HasString("IDS_AUTO_MARKER_0"));
  EXPECT_EQ(Text("ScenEdTextMarkerTag"), "IDS_MARKER_VILLAGE");
}

// A deleted marker whose string the campaign's table already holds: the string is read on
// (the scenario file on the disk still shows the marker) and is left out of the table only
// when that same file is saved without any marker using it.
TEST_F(TextMarkerPanelTest, ADeletedMarkersSavedStringGoesWhenItsScenarioIsSavedWithoutIt) {
  const std::string campaign = docs + "/CAMPAIGNS/RIVERS";
  std::filesystem::create_directories(campaign);
  std::string table = "\xFF\xFE";
  for (char c : std::string("IDS_AUTO_MARKER_3,\"Ford\",\r\nIDS_AUTO_MARKER_4,\"Mill\",\r\n")) table += {c, '\0'};
  testsupport::WriteFileBytes(campaign + "/TEXT9.TXT", table);
  gStringStore->LoadLanguage(campaign.c_str(), 1);
  const std::string river = campaign + "/SCENARIOS/RIVER.RKM";
  ScreenState(battle).mSetup.scenarioPath = river;
  AddMarker(1000, "IDS_AUTO_MARKER_3");
  AddMarker(1001, "IDS_AUTO_MARKER_4");
  panels->RefreshForTool(EDITOR_TOOL_TEXT_MARKERS);
  ASSERT_EQ(Current().id, 1000);
  ui.Press("ScenEdTextMarkerDeleteButton");
  EXPECT_EQ(MarkerRows(), std::vector<std::int32_t>{1001});
  EXPECT_EQ(std::u16string(gStringStore->GetString("IDS_AUTO_MARKER_3")), u"Ford");

  CTextMarkerPanel& markers = panels->TextMarkers();
  using TTags = std::vector<std::string>;
  EXPECT_EQ(markers.TextsToRemoveOnSave(river), TTags{"IDS_AUTO_MARKER_3"});
  EXPECT_EQ(markers.TextsToRemoveOnSave(campaign + "/SCENARIOS/river.rkm"), TTags{"IDS_AUTO_MARKER_3"});
  EXPECT_EQ(markers.TextsToRemoveOnSave(campaign + "/SCENARIOS/LAKE.RKM"), TTags{})
      << "RIVER.RKM keeps its marker until it is saved itself";
  // A marker that took the string again keeps it.
  AddMarker(1002, "IDS_AUTO_MARKER_3");
  EXPECT_EQ(markers.TextsToRemoveOnSave(river), TTags{});
  Texts().HideTextMarker(1002);
  markers.ForgetRemovedTexts();
  EXPECT_EQ(markers.TextsToRemoveOnSave(river), TTags{});
}

// The markers a new scenario throws away take the texts made for them since the last save:
// the new scenario's save would write them into the campaign's table, over a saved marker's
// text with an edit the player dropped. A marker's shared string, and other texts, stay.
TEST_F(TextMarkerPanelTest, ANewScenarioDropsTheOldMarkersTextsMadeSinceTheLastSave) {
  AddMarker(1000, "IDS_MARKER_BRIDGE");
  panels->RefreshForTool(EDITOR_TOOL_TEXT_MARKERS);
  ui.Press("ScenEdTextMarkerNewButton");
  TypeInto("ScenEdTextMarkerText", u"Hill 112");
  ASSERT_STREQ(Current().tag, "IDS_AUTO_MARKER_0");
  gStringStore->SetString("IDS_SCENARIO_DESC_FRESH", u"A fresh field");
  // A size the map refuses makes no new scenario: the markers and their texts stay.
  ScreenState(battle).mNewScenario = {0, 0, 300, 30, 0};
  ASSERT_FALSE(battle->EditMode().NewScenario(false));
  EXPECT_EQ(Texts().GetCount(), 2u);
  EXPECT_TRUE(gStringStore->HasString("IDS_AUTO_MARKER_0"));
  ScreenState(battle).mNewScenario = {0, 0, 40, 40, 0};
  ASSERT_TRUE(battle->EditMode().NewScenario(false));
  EXPECT_FALSE(gStringStore->HasString("IDS_AUTO_MARKER_0"));
  EXPECT_TRUE(gStringStore->HasString("IDS_MARKER_BRIDGE"));
  EXPECT_TRUE(gStringStore->HasString("IDS_SCENARIO_DESC_FRESH"));
  // The new scenario's first marker text takes the first tag again.
  panels->RefreshForTool(EDITOR_TOOL_TEXT_MARKERS);
  TypeInto("ScenEdTextMarkerText", u"Ford");
  EXPECT_STREQ(Current().tag, "IDS_AUTO_MARKER_0");
}

}  // namespace
}  // namespace editortest
