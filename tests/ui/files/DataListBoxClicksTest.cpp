// The lists of the game's own UI files under the mouse: a player picks a row with a click and
// scrolls with the bar's arrows, whether or not the rows carry tooltips.
#include "support/TestPaths.h"
#include "support/UIDriver.h"
#include "support/WorkingFolder.h"
#include "ui/widgets/UIListBox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The point in the middle of a row's text, or (-1, -1) when the row is not shown.
void RowPoint(CUIListBox& list, int32_t row, int32_t& x, int32_t& y) {
  const KernelRect& rows = list.GetScrollRect();
  x = rows.left + 20;
  for (y = rows.top; y < rows.bottom; ++y) {
    if (list.RowAt(x, y) == row) {
      y += 2;
      return;
    }
  }
  x = y = -1;
}

// A click as a player gives it: the pointer comes to the point, a frame passes, then the press
// and the release.
void PlayerClick(CUIDriver& ui, int32_t x, int32_t y) {
  ui.MouseMove(x, y);
  ui.Tick();
  ui.Click(x, y);
  ui.Tick();
}

TEST(DataListBoxClicksTest, RowsAndScrollArrowsTakeTheMouse) {
  const struct {
    const char* file;
    const char* screen;
    const char* list;
    const char16_t* tooltip;  // what the game gives each row, null for nothing
  } cases[] = {
      {"CORE/UI/LOADSAVE.TXT", "LoadSave", "LSList", nullptr},
      {"CORE/UI/OPTIONS.TXT", "Options", "OptionsRezList", u"The new size is used from the next start."},
      {"CORE/UI/DOWNLOAD.TXT", "Download", "DownloadList", u"A campaign (1.00MB)"},
      {"DATA/UI/SCENSEL.TXT", "ScenSel", "ScenSelList", nullptr},
      {"DATA/UI/MPCHAT.TXT", "MPCHAT", "MPChatList", nullptr},
      {"CORE/UI/SCENED.TXT", "ScenEd", "ScenEdSetList", nullptr},
      {"CORE/UI/SCENED.TXT", "ScenEd", "ScenEdTileList", nullptr},
      {"CORE/UI/SCENEDACH.TXT", "ScenEdAch", "ScenEdAchAchList", nullptr},
      {"CORE/UI/SCENEDACH.TXT", "ScenEdAch", "ScenAdAchParamList", nullptr},
      {"CORE/UI/SCENEDSQUADTEX.TXT", "ScenEdSquadTex", "ScenEdSquadTexList", nullptr},
      {"CORE/UI/SCENEDTEXT.TXT", "ScenEdText", "ScenEdTextMarkerMarkerList", u"Marker id: 1000"},
      {"CORE/UI/SCENEDTEXT.TXT", "ScenEdText", "ScenEdTextMarkerStringList", u"IDS_MARKER_BRIDGE"},
  };
  const testsupport::ScopedWorkingFolder folder(testsupport::SourceDir() + "/data");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    CUIDriver ui;
    ASSERT_TRUE(ui.LoadFile(c.file));
    auto* list = dynamic_cast<CUIListBox*>(ui.Find(c.list));
    ASSERT_NE(list, nullptr);
    // More rows than the list shows, so that the scroll bar is up.
    for (int32_t i = 0; i < 40; ++i) {
      const std::u16string text = u"row " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
      list->AddItem(text.c_str(), i, 0, TUITexture{}, c.tooltip);
    }
    ui.Show(c.screen);
    ui.Tick(10);
    ASSERT_TRUE(list->IsScrollBarNeeded());
    // A list that follows its last row (the chat) is scrolled back to the top by hand.
    list->SetFirstRow(0);

    int32_t x = 0, y = 0;
    RowPoint(*list, 1, x, y);
    ASSERT_GE(y, 0);
    PlayerClick(ui, x, y);
    EXPECT_EQ(list->GetSelectedIndex(), 1);

    // The lower arrow, at the bar's foot: the rows scroll on.
    const KernelRect& rows = list->GetScrollRect();
    PlayerClick(ui, rows.right - list->mScrollBarWidth / 2, rows.bottom - list->mScrollBarWidth / 2);
    EXPECT_GT(list->GetFirstRow(), 0);
  }
}

}  // namespace
