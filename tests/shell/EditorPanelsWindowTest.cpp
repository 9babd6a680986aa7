// Two of the editor's side panels in the program, offscreen at 640 x 480, played with posted
// clicks: the AI data panel shows the AI points on the map while it is open, and a text
// marker deleted after its scenario was saved takes its text out of the campaign's table with
// the scenario's next save, and not before.
#include "battle/state/BattleStateAccess.h"
#include "shell/EditorProgramTest.h"

#include "battle/BattleDisplay.h"
#include "data/UserFile.h"
#include "game/Game.h"
#include "support/ImageFile.h"
#include "support/TestPaths.h"
#include "ui/manager/UIManager.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The label colour of the AI points.
constexpr std::uint32_t kPointLabel = 0xFEE37Cu;

// Pixels within `reach` of (x, y) that are near the colour in the first picture and not in the
// second: what the first shows there that the second does not.
std::size_t PixelsNearOnlyIn(const std::string& path, const std::string& other, std::int32_t x, std::int32_t y,
                             std::int32_t reach, std::uint32_t colour) {
  int width = 0, height = 0, otherWidth = 0, otherHeight = 0;
  const std::vector<std::uint32_t> pixels = testsupport::DecodeImageFile(path, width, height);
  const std::vector<std::uint32_t> others = testsupport::DecodeImageFile(other, otherWidth, otherHeight);
  if (width != otherWidth || height != otherHeight) return 0;
  const auto near = [colour](std::uint32_t p) {
    int distance = 0;
    for (int shift : {16, 8, 0}) distance += std::abs(int(p >> shift & 0xFF) - int(colour >> shift & 0xFF));
    return distance < 60;
  };
  std::size_t count = 0;
  for (std::int32_t py = std::max(0, y - reach); py < std::min(height, y + reach); ++py) {
    for (std::int32_t px = std::max(0, x - reach); px < std::min(width, x + reach); ++px) {
      const std::size_t at = static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + px;
      if (near(pixels[at]) && !near(others[at])) ++count;
    }
  }
  return count;
}

// The table file's bytes narrowed (its texts are plain ASCII here).
std::string NarrowTable(const std::string& path) {
  std::string narrow;
  const std::string bytes = testsupport::ReadFileBytes(path);
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) narrow += bytes[i];
  return narrow;
}

class EditorPanelsWindowTest : public EditorProgramTest {
 protected:
  EditorPanelsWindowTest() : EditorProgramTest("editor_panels_window_docs") {}
  void ShowAIPoints();
  void DeleteSavedMarker();
};

TEST_F(EditorPanelsWindowTest, TheAIPointsShowOnTheMapWhileTheAIDataPanelIsOpen) {
  ASSERT_TRUE(InChild([this] { ShowAIPoints(); })) << "the program's run failed: its failures are above";
}

TEST_F(EditorPanelsWindowTest, ADeletedMarkersSavedTextLeavesTheCampaignsTableWithTheNextSave) {
  ASSERT_TRUE(InChild([this] { DeleteSavedMarker(); })) << "the program's run failed: its failures are above";
}

void EditorPanelsWindowTest::ShowAIPoints() {
  ASSERT_NO_FATAL_FAILURE(OpenEditorInNewCampaign("Points", "Mine"));
  CGame& game = *GetGame();
  CUIManager& ui = game.UI();
  CBattleDisplay& battle = *game.GetBattleDisplay();
  ASSERT_NO_FATAL_FAILURE(NewScenario(20, 20));

  // AI point 0 placed from the panel on a tile clear of the panels.
  Click("ScenEdDataButton");
  ASSERT_TRUE(ui.IsScreenActive("ScenData"));
  Click("ScenDataPointPlace");
  std::int32_t x = 0, y = 0, tileX = -1, tileY = -1;
  ASSERT_TRUE(MapPoint(x, y, tileX, tileY, 1)) << "no point of the screen shows a tile clear of the editor";
  ClickAt(x, y);
  ASSERT_EQ(battle.GetMap()->mAIPoints[0].x, tileX);
  ASSERT_EQ(battle.GetMap()->mAIPoints[0].y, tileY);
  ASSERT_EQ(ScreenState(battle).mAIPointPlacing, -1) << "the point is placed: only the open panel shows it now";
  MoveTo(600, 460);

  const std::string open = documents + "/ai-panel-open.tga";
  ASSERT_GT(TakePicture(open).colours, 500u);
  Click("ScenDataExit");
  ASSERT_FALSE(ui.IsScreenActive("ScenData"));
  MoveTo(600, 460);
  const std::string closed = documents + "/ai-panel-closed.tga";
  ASSERT_GT(TakePicture(closed).colours, 500u);

  // The label "Point 0" is written over the point while the panel is open, and only then: the
  // map under it has a yellow of its own (the playable area's edge), so what counts is the
  // label's colour where the picture with the panel closed has none.
  EXPECT_GT(PixelsNearOnlyIn(open, closed, x, y, 60, kPointLabel), 20u);
}

void EditorPanelsWindowTest::DeleteSavedMarker() {
  ASSERT_NO_FATAL_FAILURE(OpenEditorInNewCampaign("Marks", "Mine"));
  CGame& game = *GetGame();
  CUIManager& ui = game.UI();
  ASSERT_NO_FATAL_FAILURE(NewScenario(20, 20));
  char table[KERNEL_MAX_PATH], map[KERNEL_MAX_PATH];
  ASSERT_TRUE(UserFilePath("CAMPAIGNS/MARKS/TEXT9.TXT", table));
  ASSERT_TRUE(UserFilePath("CAMPAIGNS/MARKS/SCENARIOS/Ford.RKM", map));

  // A marker with a text of its own, saved with its scenario.
  Click("ScenEdTextButton");
  ASSERT_TRUE(ui.IsScreenActive("ScenEdText"));
  Click("ScenEdTextMarkerText");
  Type("Old ford");
  ASSERT_NO_FATAL_FAILURE(SaveScenarioAs("Ford"));
  ASSERT_TRUE(Frames(2));
  if (ui.IsScreenActive("LOADSAVE")) Click("LSExit");
  ASSERT_NE(NarrowTable(table).find("IDS_AUTO_MARKER_0,\"Old ford\","), std::string::npos);
  ASSERT_NE(testsupport::ReadFileBytes(map).find("IDS_AUTO_MARKER_0"), std::string::npos);

  // Deleted: the files on the disk keep it until the scenario is saved again.
  Click("ScenEdTextButton");
  ASSERT_TRUE(ui.IsScreenActive("ScenEdText"));
  Click("ScenEdTextMarkerDeleteButton");
  ASSERT_TRUE(Frames(2));
  EXPECT_NE(NarrowTable(table).find("IDS_AUTO_MARKER_0"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(SaveScenarioAs("Ford"));
  if (ui.HasPendingConfirm()) {
    ASSERT_TRUE(game.AnswerConfirmYes());  // the file is there already
  }
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(testsupport::ReadFileBytes(map).find("IDS_AUTO_MARKER_0"), std::string::npos);
  EXPECT_EQ(NarrowTable(table).find("IDS_AUTO_MARKER_0"), std::string::npos)
      << "the text no saved marker uses has left the table";
}

}  // namespace
