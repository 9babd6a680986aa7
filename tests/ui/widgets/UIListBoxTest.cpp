#include "ui/widgets/UIListBox.h"

#include "support/TestPaths.h"
#include "support/UIDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::MakeTempDir;
using testsupport::WriteFileBytes;

// Rows are 16 pixels high and characters 8 wide; the scroll bar is half the 64-pixel control
// texture, 32 pixels.
class UIListBoxTest : public ::testing::Test {
 protected:
  // A list whose rows' area starts at (10, 10), 200 wide and `height` high.
  CUIListBox* MakeList(int32_t height, int32_t rows = 0) {
    menu = ui.Screen("Menu", 0);
    list = ui.Widget<CUIListBox>("List", menu, KernelRect{0, 0, 240, 20 + height}, KernelRect{10, 10, 210, 10 + height},
                                 "FRAME.TGA", "CONTROL.TGA", "SEL.TGA");
    list->mFocusable = true;
    ui.Show("Menu");
    ui.RecordEvents(list);
    for (int32_t i = 0; i < rows; ++i) Add("row " + std::to_string(i), i);
    return list;
  }
  void Add(const std::string& text, int32_t data = 0) {
    std::u16string wide(text.begin(), text.end());
    list->AddItem(wide.c_str(), data, 0, TUITexture{}, nullptr);
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int32_t i = 0; i < list->GetItemCount(); ++i) rows.push_back(uitest::Narrow(list->GetItem(i).text.GetText()));
    return rows;
  }
  // The rows drawn, with the top of each.
  std::vector<std::pair<std::string, int32_t>> Drawn() {
    ui.renderer.texts.clear();
    list->Render(0.0f);
    std::vector<std::pair<std::string, int32_t>> drawn;
    for (const auto& t : ui.renderer.texts) drawn.emplace_back(t.text, t.rect.top);
    return drawn;
  }
  bool Wheel(int32_t delta, int32_t x = 50, int32_t y = 20) {
    return ui.Send(WM_MOUSEWHEEL, static_cast<uint32_t>(delta & 0xFFFF) << 16, WinPackPoint(x, y));
  }

  CUIDriver ui;
  CUIObject* menu = nullptr;
  CUIListBox* list = nullptr;
};

TEST_F(UIListBoxTest, RowsAreChosenByClicksAndOnlyRowsCount) {
  MakeList(64);
  EXPECT_EQ(list->GetVisibleRows(), 4);
  // Empty: no scroll bar, and a click on the rows' area selects nothing.
  ui.renderer.quads.clear();
  list->Render(0.0f);
  EXPECT_EQ(ui.renderer.quads.size(), 1u);  // the frame
  EXPECT_TRUE(ui.Click(50, 20));
  EXPECT_EQ(list->GetSelectedIndex(), -1);
  EXPECT_TRUE(ui.events.empty());

  Add("first", 100);
  Add("second", 200);
  // Below the last row: nothing.
  ui.Click(50, 60);
  EXPECT_EQ(list->GetSelectedIndex(), -1);
  EXPECT_TRUE(ui.events.empty());
  // The second row: EVENT 0 with the row.
  ui.Click(50, 30);
  EXPECT_EQ(list->GetSelectedIndex(), 1);
  EXPECT_EQ(list->GetSelectedItem()->data, 200);
  ASSERT_EQ(ui.events.size(), 1u);
  EXPECT_EQ(ui.events[0].EVENT, 0);
  EXPECT_EQ(ui.events[0].DATA, 1);
  // A right click: EVENT 1; the selection before is remembered.
  ui.Click(50, 12, true);
  EXPECT_EQ(list->GetSelectedIndex(), 0);
  EXPECT_EQ(list->GetPreviousSelectedIndex(), 1);
  ASSERT_EQ(ui.events.size(), 2u);
  EXPECT_EQ(ui.events[1].EVENT, 1);
  EXPECT_EQ(ui.events[1].DATA, 0);
  // The press took the mouse; the release gave it back.
  EXPECT_EQ(ui.window.captures, 4);
  EXPECT_GE(ui.window.captureReleases, 4);

  // The selected row is drawn over the selection texture.
  ui.renderer.quads.clear();
  list->Render(0.0f);
  ASSERT_EQ(ui.renderer.quads.size(), 2u);
  EXPECT_EQ(ui.renderer.quads[1].texture, ui.textures.handles["DATA/UI/TEXTURES/SEL.TGA"]);
  EXPECT_FLOAT_EQ(ui.renderer.quads[1].y[0], 10.0f - 0.5f);
}

TEST_F(UIListBoxTest, SelectionSurvivesClearAndIgnoresRowsThatDoNotExist) {
  MakeList(64, 3);
  list->SetSelected(2);
  list->SetSelected(3);  // the row count
  list->SetSelected(-2);
  EXPECT_EQ(list->GetSelectedIndex(), 2);
  list->SetSelected(-1);
  EXPECT_EQ(list->GetSelectedIndex(), -1);
  EXPECT_EQ(list->GetPreviousSelectedIndex(), 2);
  EXPECT_EQ(list->GetSelectedItem(), nullptr);

  // Clear keeps the index: the row of that index is selected again once there is one.
  list->SetSelected(1);
  list->Clear();
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(list->GetSelectedIndex(), 1);
  EXPECT_EQ(list->GetSelectedItem(), nullptr);
  Add("a", 1);
  Add("b", 2);
  ASSERT_NE(list->GetSelectedItem(), nullptr);
  EXPECT_EQ(list->GetSelectedItem()->data, 2);
}

TEST_F(UIListBoxTest, TheWheelScrollsThreeRowsANotchWithinTheRows) {
  MakeList(64, 10);
  EXPECT_TRUE(list->IsScrollBarNeeded());
  EXPECT_TRUE(Wheel(120));
  EXPECT_EQ(list->GetFirstRow(), 0);
  EXPECT_TRUE(Wheel(-120));
  EXPECT_EQ(list->GetFirstRow(), 3);
  Wheel(-240);
  EXPECT_EQ(list->GetFirstRow(), 6);  // the last four rows fill the list
  EXPECT_EQ(Drawn().back(), (std::pair<std::string, int32_t>{"row 9", 58}));
  Wheel(120);
  EXPECT_EQ(list->GetFirstRow(), 3);
  // Less than a notch scrolls nothing.
  Wheel(-60);
  EXPECT_EQ(list->GetFirstRow(), 3);
}

TEST_F(UIListBoxTest, ArrowsScrollOnceAtThePressThenEachUpdateWhileHeld) {
  MakeList(64, 10);
  // The bottom arrow is the lowest 32 pixels of the bar's column.
  EXPECT_TRUE(ui.MouseDown(200, 60));
  EXPECT_EQ(list->GetFirstRow(), 1);
  ui.Tick(2);
  EXPECT_EQ(list->GetFirstRow(), 3);
  ui.MouseUp(200, 60);
  ui.Tick(2);
  EXPECT_EQ(list->GetFirstRow(), 3);
  // The release over the bar chose no row.
  EXPECT_EQ(list->GetSelectedIndex(), -1);
  ui.MouseDown(200, 12);
  ui.MouseUp(200, 12);
  EXPECT_EQ(list->GetFirstRow(), 2);
}

TEST_F(UIListBoxTest, TheThumbMapsTheMouseToTheFirstRow) {
  // 160 pixels: ten rows shown of forty; the track runs from 42 for 64 pixels over 30 rows.
  MakeList(160, 40);
  EXPECT_EQ(list->GetThumbRect(), (KernelRect{178, 42, 210, 74}));
  EXPECT_TRUE(ui.MouseDown(190, 47));
  ui.MouseMove(190, 47 + 32);
  EXPECT_EQ(list->GetFirstRow(), 15);
  EXPECT_EQ(list->GetThumbRect().top, 74);
  ui.MouseMove(190, 400);
  EXPECT_EQ(list->GetFirstRow(), 30);
  ui.MouseMove(190, 0);
  EXPECT_EQ(list->GetFirstRow(), 0);
  ui.MouseUp(190, 0);
  ui.MouseMove(190, 400);
  EXPECT_EQ(list->GetFirstRow(), 0);
}

TEST_F(UIListBoxTest, AThumbOnATrackWithoutLengthCannotBeDragged) {
  // 80 pixels with arrows of 32: the track is -16 long and the thumb stands between the arrows.
  MakeList(80, 10);
  const KernelRect thumb = list->GetThumbRect();
  EXPECT_EQ(thumb.top, 42);
  EXPECT_TRUE(ui.MouseDown(190, 50));
  ui.MouseMove(190, 70);
  ui.MouseMove(190, 20);
  EXPECT_EQ(list->GetFirstRow(), 0);
  ui.MouseUp(190, 20);
}

TEST_F(UIListBoxTest, AutoScrollShowsANewRowAtTheBottomOfAFullList) {
  MakeList(64);
  list->mAutoScrollToEnd = true;
  for (int i = 0; i < 4; ++i) Add("row " + std::to_string(i));
  EXPECT_EQ(list->GetFirstRow(), 0);
  Add("row 4");
  EXPECT_EQ(list->GetFirstRow(), 1);
  const auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_EQ(drawn.front(), (std::pair<std::string, int32_t>{"row 1", 10}));
  EXPECT_EQ(drawn.back(), (std::pair<std::string, int32_t>{"row 4", 58}));
}

TEST_F(UIListBoxTest, CentredRowsStandInTheMiddleOfTheArea) {
  MakeList(64, 2);
  EXPECT_EQ(Drawn(), (std::vector<std::pair<std::string, int32_t>>{{"row 0", 10}, {"row 1", 26}}));
  list->mAlignment = UI_ALIGN_CENTRE;
  EXPECT_EQ(Drawn(), (std::vector<std::pair<std::string, int32_t>>{{"row 0", 26}, {"row 1", 42}}));
  // The rows are hit where they are drawn.
  ui.Click(50, 30);
  EXPECT_EQ(list->GetSelectedIndex(), 0);
}

TEST_F(UIListBoxTest, APartlyShownRowCountsAndTheLastRowsStandAtTheBottom) {
  MakeList(70, 10);  // four rows and six pixels of a fifth
  EXPECT_EQ(list->GetVisibleRows(), 5);
  list->SetFirstRow(100);
  EXPECT_EQ(list->GetFirstRow(), 6);
  const auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 5u);
  // Bottom-aligned: the last row ends on the area's bottom, the first shown is cut off above.
  EXPECT_EQ(drawn.front(), (std::pair<std::string, int32_t>{"row 5", 10}));
  EXPECT_EQ(drawn.back(), (std::pair<std::string, int32_t>{"row 9", 64}));
}

TEST_F(UIListBoxTest, SortingIgnoresCaseAndPutsEmptyTextsFirst) {
  MakeList(64);
  for (const char* text : {"banana", "", "Cherry", "apple", "Apricot", "cherries"}) Add(text);
  list->Sort();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"", "apple", "Apricot", "banana", "cherries", "Cherry"}));
  // The order an item was added in goes with it.
  EXPECT_EQ(list->GetItem(0).order, 1);
}

TEST_F(UIListBoxTest, WordWrapCutsAtBlanksOrWhereTheWidthRunsOut) {
  MakeList(64);
  list->SetWordWrap(true);
  // 300 characters without a blank in 200 pixels: rows of 25 characters.
  const std::string solid(300, 'x');
  Add(solid);
  ASSERT_EQ(list->GetItemCount(), 12);
  for (const std::string& row : Rows()) EXPECT_EQ(row, std::string(25, 'x'));

  list->Clear();
  Add("the quick brown fox jumps over the lazy dog\nnew   line");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"the quick brown fox", "jumps over the lazy dog", "new   line"}));
  // Wrapped rows keep only their text.
  list->Clear();
  list->AddItem(u"coloured", 5, 0xFFFF0000u, TUITexture{9, 8, 8}, u"tip");
  EXPECT_EQ(list->GetItem(0).colour, 0u);
  EXPECT_EQ(list->GetItem(0).data, 0);

  // A bar always shown narrows the rows; sorting wraps the items again in their new order.
  list->Clear();
  list->mAlwaysShowBar = true;
  Add("b " + std::string(30, 'y'));
  Add("a " + std::string(30, 'z'));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"b", std::string(21, 'y'), std::string(9, 'y'), "a",
                                              std::string(21, 'z'), std::string(9, 'z')}));
  list->Sort();
  EXPECT_EQ(Rows().front(), "a");
}

// The rows of a list whose screen's UI script draws them.
TEST_F(UIListBoxTest, ScriptDrawnRowsAreThirtyTwoUnitsHighWithoutAHeight) {
  MakeList(64);
  const std::string folder = MakeTempDir("listscript");
  WriteFileBytes(folder + "/ROWS.BSF",
                 "FUNCTION UI_OBJ_HANDLE(ID, EVENT, DATA)\n{\n}\n"
                 "FUNCTION UI_ITEM_RENDER(X, Y, WIDTH, HEIGHT, ME)\n{\n  Log(ME, X, Y, WIDTH, HEIGHT)\n  RETURN 1\n}\n");
  ui.Hide("Menu");
  menu->BindScript(0, "ROWS.BSF", folder.c_str(), &ui.scriptHandler);
  ui.Show("Menu");
  EXPECT_EQ(list->GetRowHeight(), 32);
  EXPECT_EQ(list->GetVisibleRows(), 2);
  Add("one", 11);
  Add("two", 22);
  Add("three", 33);
  const auto drawn = Drawn();
  // The default drawing runs first, then the script for each row shown.
  EXPECT_EQ(drawn, (std::vector<std::pair<std::string, int32_t>>{{"one", 10}, {"two", 42}}));
  EXPECT_EQ(ui.scriptHandler.logged,
            (std::vector<std::vector<int32_t>>{{11, 10, 10, 168, 32}, {22, 10, 42, 168, 32}}));
}

// A script's row height is in 768-high units; one beyond a screen is held to a screen.
TEST(UIListBoxScriptTest, ScriptRowHeightsAreScaledAndHeldToTheScreen) {
  struct {
    const char* returned;
    int32_t rowHeight;
  } cases[] = {{"48", 48}, {"0", 16}, {"-5", 16}, {"2000000000", 768}, {"-2000000000", 16}};
  for (const auto& c : cases) {
    CUIDriver ui;
    CUIObject* menu = ui.Screen("Menu", 0);
    auto* list = ui.Widget<CUIListBox>("List", menu, KernelRect{0, 0, 240, 84}, KernelRect{10, 10, 210, 74},
                                       "FRAME.TGA", "CONTROL.TGA", "SEL.TGA");
    const std::string folder = MakeTempDir("listheight");
    WriteFileBytes(folder + "/ROWS.BSF", std::string("FUNCTION UI_OBJ_HANDLE(ID, EVENT, DATA)\n{\n}\n"
                                                     "FUNCTION UI_ITEM_HEIGHT()\n{\n  RETURN ") +
                                             c.returned + "\n}\n");
    menu->BindScript(0, "ROWS.BSF", folder.c_str(), &ui.scriptHandler);
    ui.Show("Menu");
    EXPECT_EQ(list->GetRowHeight(), c.rowHeight) << c.returned;
    EXPECT_EQ(list->GetVisibleRows(), (64 + c.rowHeight - 1) / c.rowHeight) << c.returned;
  }
}

TEST_F(UIListBoxTest, ARowCallbackMayMoveTheRowAndDrawAfterIt) {
  MakeList(64, 2);
  std::vector<std::pair<int32_t, KernelRect>> calls;
  list->SetRowCallback([&calls](CUIListBox&, const CUIListBoxItem* item, KernelRect& rect, int32_t mode, int32_t state) {
    if (mode == UI_ROW_HEIGHT) return 0;  // the font's
    if (mode == UI_ROW_DRAW_BEFORE) rect.left += 20;
    if (mode == UI_ROW_DRAW_AFTER) calls.push_back({item->data * 10 + state, rect});
    return 0;
  });
  list->SetSelected(1);
  EXPECT_EQ(list->GetRowHeight(), 16);
  list->Render(0.0f);
  ASSERT_EQ(ui.renderer.texts.size(), 2u);
  EXPECT_EQ(ui.renderer.texts[0].rect, (KernelRect{30, 10, 210, 26}));
  EXPECT_EQ(calls, (std::vector<std::pair<int32_t, KernelRect>>{{0, {30, 10, 210, 26}},
                                                                  {10 + UI_ROW_SELECTED, {30, 26, 210, 42}}}));
}

TEST_F(UIListBoxTest, AScriptedScrollMovesARowEveryOtherUpdateAndStopsWhereTheRowsEnd) {
  MakeList(64, 10);
  list->ScrollTo(9);
  std::vector<int32_t> rows;
  for (int i = 0; i < 16; ++i) {
    ui.Tick();
    rows.push_back(list->GetFirstRow());
  }
  EXPECT_EQ(rows, (std::vector<int32_t>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 6, 6, 6, 6}));
  // The scroll is over: the player can scroll back up and stays there.
  Wheel(120);
  ui.Tick(4);
  EXPECT_EQ(list->GetFirstRow(), 3);
}

TEST_F(UIListBoxTest, TheTooltipIsThatOfTheRowUnderTheMouse) {
  MakeList(64);
  list->AddItem(u"a", 0, 0, TUITexture{}, u"first tip");
  list->AddItem(u"b", 0, 0, TUITexture{}, nullptr);
  ui.MouseMove(50, 12);
  ui.Tick();
  EXPECT_EQ(uitest::Narrow(list->GetTooltipText(0).GetText()), "first tip");
  ui.MouseMove(50, 28);
  ui.Tick();
  EXPECT_EQ(uitest::Narrow(list->GetTooltipText(0).GetText()), "");
}

TEST_F(UIListBoxTest, ItsRowsMoveAndGrowWithIt) {
  MakeList(64);
  list->SetWordWrap(true);
  Add(std::string(30, 'w'));
  EXPECT_EQ(list->GetItemCount(), 2);
  list->Move(5, 7);
  EXPECT_EQ(list->GetScrollRect(), (KernelRect{15, 17, 215, 81}));
  list->Resize(40, 16);
  EXPECT_EQ(list->GetScrollRect(), (KernelRect{15, 17, 255, 97}));
  EXPECT_EQ(list->GetVisibleRows(), 5);
  EXPECT_EQ(Rows(), std::vector<std::string>{std::string(30, 'w')});
}

}  // namespace
