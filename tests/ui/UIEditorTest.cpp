// The layout editor: its keys, its object list and dragging and resizing in editor mode, on a
// 1024 x 768 back buffer (pixels are virtual units).
#include "ui/layouteditor/UIEditor.h"

#include "platform/os/WinMessages.h"
#include "support/UIDriver.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIListBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class UIEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = ui.Screen("Panel", 0);
    a = ui.Add("A", root, {100, 100, 200, 150});
    b = ui.Add("B", root, {300, 120, 340, 200});
    c = ui.Add("C", root, {500, 90, 520, 100});
    child = ui.Add("AChild", a, {110, 110, 120, 120});
    ui.Show("Panel");
    ui.Manager().Frame().editorMode = true;
  }
  CUIEditor& Editor() { return ui.Manager().GetEditor(); }
  void Select(std::initializer_list<CUIObject*> objects) {
    ui.Manager().EditorSelectObject(nullptr, false);
    for (CUIObject* o : objects) ui.Manager().EditorSelectObject(o, true);
  }
  // A key pressed and released with the modifiers held meanwhile.
  void Keys(uint32_t key, std::initializer_list<uint32_t> held = {}) {
    for (uint32_t k : held) ui.input.keysDown.insert(static_cast<int32_t>(k));
    EXPECT_FALSE(ui.KeyDown(key));
    EXPECT_FALSE(ui.KeyUp(key));
    for (uint32_t k : held) ui.input.keysDown.erase(static_cast<int32_t>(k));
  }
  std::vector<KernelRect> Rects() { return {a->GetRect(), b->GetRect(), c->GetRect(), child->GetRect()}; }

  CUIDriver ui;
  CUIObject* root = nullptr;
  CUIObject* a = nullptr;
  CUIObject* b = nullptr;
  CUIObject* c = nullptr;
  CUIObject* child = nullptr;
};

TEST_F(UIEditorTest, SelectingRecordsTheObjectAndItsDescendantsOnce) {
  EXPECT_EQ(Editor().GetMessage(), std::string(16, ' ') + UI_EDITOR_FIRST_MESSAGE);
  ui.Manager().EditorSelectObject(a, false);
  ui.Manager().EditorSelectObject(b, true);
  ui.Manager().EditorSelectObject(a, true);
  EXPECT_EQ(Editor().mSelection, (std::vector<CUIObject*>{a, b}));
  EXPECT_EQ(Editor().mCurrent, a);
  EXPECT_EQ(Editor().mRects.size(), 3u);  // A, its child, B
  ui.Manager().EditorSelectObject(c, false);
  EXPECT_EQ(Editor().mSelection, (std::vector<CUIObject*>{c}));

  // Esc empties the selection, and with nothing selected leaves it empty.
  Keys(VK_ESCAPE);
  EXPECT_TRUE(Editor().mSelection.empty());
  EXPECT_EQ(Editor().mCurrent, nullptr);
  Keys(VK_ESCAPE);
  EXPECT_TRUE(Editor().mSelection.empty());
}

TEST_F(UIEditorTest, ArrowsMoveByAPixelAndCtrlZPutsTheRunBack) {
  Select({a, b});
  const std::vector<KernelRect> before = Rects();
  ui.KeyDown(VK_RIGHT);
  ui.KeyDown(VK_RIGHT);
  ui.KeyDown(VK_DOWN);
  EXPECT_EQ(a->GetRect(), (KernelRect{102, 101, 202, 151}));
  EXPECT_EQ(child->GetRect(), (KernelRect{112, 111, 122, 121}));
  EXPECT_EQ(b->GetRect(), (KernelRect{302, 121, 342, 201}));
  ui.KeyUp(VK_DOWN);
  ui.KeyDown(VK_LEFT);
  ui.KeyDown(VK_UP);
  ui.KeyUp(VK_UP);
  EXPECT_EQ(a->GetRect(), (KernelRect{101, 100, 201, 150}));
  // Undo goes back to where the last run of moves began.
  Keys('Z', {VK_CONTROL});
  EXPECT_EQ(a->GetRect(), (KernelRect{102, 101, 202, 151}));
  // Revert goes back to where the objects were first selected.
  Keys('R', {VK_CONTROL});
  EXPECT_EQ(Rects(), before);
}

TEST_F(UIEditorTest, CtrlKeysCentreAlignRevertAndSaveNothing) {
  struct TCase {
    const char* what;
    std::vector<CUIObject*> selection;
    uint32_t key;
    bool shift;
    KernelRect a, b, c;  // after the keys
  } cases[] = {
      {"centre each horizontally", {a, b}, 'C', false, {462, 100, 562, 150}, {492, 120, 532, 200}, {500, 90, 520, 100}},
      {"centre vertically", {a, c}, 'V', false, {100, 359, 200, 409}, {300, 120, 340, 200}, {500, 379, 520, 389}},
      // The group A..C spans 100..520 across; A and C span 90..150 down.
      {"centre as a group across", {a, b, c}, 'C', true, {302, 100, 402, 150}, {502, 120, 542, 200}, {702, 90, 722, 100}},
      {"centre as a group down", {a, c}, 'V', true, {100, 364, 200, 414}, {300, 120, 340, 200}, {500, 354, 520, 364}},
      {"align to the first's top", {b, a, c}, 'A', false, {100, 120, 200, 170}, {300, 120, 340, 200}, {500, 120, 520, 130}},
      {"align to the first's left", {c, b}, 'Q', false, {100, 100, 200, 150}, {500, 120, 540, 200}, {500, 90, 520, 100}},
      {"align one object", {a}, 'A', false, {100, 100, 200, 150}, {300, 120, 340, 200}, {500, 90, 520, 100}},
      {"save", {a, b}, 'S', false, {100, 100, 200, 150}, {300, 120, 340, 200}, {500, 90, 520, 100}},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.what);
    Select({});
    for (CUIObject* o : t.selection) ui.Manager().EditorSelectObject(o, true);
    if (t.shift) {
      Keys(t.key, {VK_CONTROL, VK_SHIFT});
    } else {
      Keys(t.key, {VK_CONTROL});
    }
    EXPECT_EQ(a->GetRect(), t.a);
    EXPECT_EQ(b->GetRect(), t.b);
    EXPECT_EQ(c->GetRect(), t.c);
    // Undo puts each case back.
    Keys('Z', {VK_CONTROL});
    EXPECT_EQ(a->GetRect(), (KernelRect{100, 100, 200, 150}));
    EXPECT_EQ(c->GetRect(), (KernelRect{500, 90, 520, 100}));
  }
  EXPECT_EQ(Editor().GetMessage(), std::string(16, ' ') + UI_EDITOR_SAVE_MESSAGE);

  // Ctrl+R puts the selection back where it was first recorded, Shift+Ctrl+R every object.
  Select({a, b});
  Keys('C', {VK_CONTROL});
  Keys('R', {VK_CONTROL});
  EXPECT_EQ(a->GetRect(), (KernelRect{100, 100, 200, 150}));
  Keys('C', {VK_CONTROL});
  Select({c});
  Keys('R', {VK_CONTROL});
  EXPECT_EQ(a->GetRect(), (KernelRect{462, 100, 562, 150}));
  Keys('R', {VK_CONTROL, VK_SHIFT});
  EXPECT_EQ(a->GetRect(), (KernelRect{100, 100, 200, 150}));
  EXPECT_EQ(b->GetRect(), (KernelRect{300, 120, 340, 200}));
}

TEST_F(UIEditorTest, HHidesTabCyclesTheFramesAndKeysNeverReachTheObjects) {
  Select({a, b});
  Keys('H');
  EXPECT_FALSE(a->IsVisible());
  EXPECT_FALSE(b->IsVisible());
  EXPECT_TRUE(c->IsVisible());
  Keys('H');
  EXPECT_TRUE(a->IsVisible());
  for (int32_t expected : {1, 2, 0}) {
    Keys(VK_TAB);
    EXPECT_EQ(ui.Manager().Frame().editorFrames, expected);
  }
  // A hot key of the screen does not fire while the editor has the keys.
  c->mHotKey = 'K';
  EXPECT_FALSE(ui.KeyDown('K'));
  ui.Manager().Frame().editorMode = false;
  EXPECT_TRUE(ui.KeyDown('K'));
}

TEST_F(UIEditorTest, PageDownCyclesTheScreensAndWrapsPastTheLast) {
  ui.Screen("Second", 1);
  ui.Screen("Third", 2);
  std::vector<std::string> shown;
  for (int i = 0; i < 4; ++i) {
    Keys(VK_NEXT);
    while (ui.Manager().IsTransitionRunning()) ui.Tick();
    const TUIScreenRecord* cycled = Editor().mCycledScreen;
    ASSERT_NE(cycled, nullptr);
    shown.push_back(cycled->root->GetName());
    EXPECT_TRUE(ui.Shown(cycled->root->GetName()));
    int32_t active = 0;
    for (const char* name : {"Panel", "Second", "Third"}) active += ui.Shown(name) ? 1 : 0;
    EXPECT_EQ(active, 1);
  }
  // The newest record is the first of the list.
  EXPECT_EQ(shown, (std::vector<std::string>{"THIRD", "SECOND", "PANEL", "THIRD"}));
}

TEST_F(UIEditorTest, SpaceListsTheTreesAndAClickOnARowSelects) {
  Keys(VK_SPACE);
  EXPECT_TRUE(Editor().mActiveView);
  ui.input.mouseX = 5;
  ui.input.mouseY = 18 * 2 + 3;  // over the third row
  ui.Manager().Render();
  ASSERT_EQ(Editor().mListRows.size(), 5u);
  std::vector<CUIObject*> rows;
  for (const CUIEditor::TListRow& row : Editor().mListRows) rows.push_back(row.object);
  // In the trees' order (a child added last comes first), indented by depth.
  EXPECT_EQ(rows, (std::vector<CUIObject*>{root, c, b, a, child}));
  EXPECT_EQ(Editor().mListRows[2].row, (KernelRect{0, 36, 1024, 54}));
  EXPECT_EQ(Editor().HitTestList(0, 54), a);
  EXPECT_EQ(Editor().HitTestList(0, 53), b);
  EXPECT_EQ(Editor().HitTestList(0, 18 * 5), nullptr);

  ui.Click(5, 20);  // C
  EXPECT_EQ(Editor().mSelection, (std::vector<CUIObject*>{c}));
  ui.input.keysDown.insert(VK_CONTROL);
  ui.Click(5, 18 * 3 + 1);  // Ctrl adds A
  ui.input.keysDown.erase(VK_CONTROL);
  EXPECT_EQ(Editor().mSelection, (std::vector<CUIObject*>{c, a}));
  ui.Click(5, 40);  // B alone
  EXPECT_EQ(Editor().mSelection, (std::vector<CUIObject*>{b}));
  // The list is drawn over a darkened screen, the selected row in yellow, the hovered row backed.
  bool darkened = false, hovered = false;
  for (const TUIQuad& quad : ui.renderer.quads) {
    darkened = darkened || quad.colour == UI_EDITOR_VIEW_COLOUR;
    hovered = hovered || quad.colour == UI_EDITOR_ROW_HOVER_COLOUR;
  }
  EXPECT_TRUE(darkened);
  EXPECT_TRUE(hovered);
  Keys(VK_SPACE);
  EXPECT_FALSE(Editor().mActiveView);
}

TEST_F(UIEditorTest, InEditorModeAnyObjectDragsAndResizesAndCtrlZPutsTheDragBack) {
  // B is neither focusable nor draggable: outside the editor the mouse passes through it.
  ui.Manager().Frame().editorMode = false;
  EXPECT_EQ(ui.Manager().HitTestScreens(310, 130), nullptr);
  ui.Manager().Frame().editorMode = true;
  EXPECT_EQ(ui.Manager().HitTestScreens(310, 130), b);

  ui.MouseDown(310, 130);
  EXPECT_EQ(Editor().mSelection, (std::vector<CUIObject*>{b}));
  ui.MouseMove(330, 140);
  ui.MouseMove(340, 150);
  ui.MouseUp(340, 150);
  EXPECT_EQ(b->GetRect(), (KernelRect{330, 140, 370, 220}));
  EXPECT_EQ(Editor().mSelection, (std::vector<CUIObject*>{b}));
  EXPECT_FALSE(Editor().mMoving);

  // A press on a selected object drags the whole selection.
  ui.Manager().EditorSelectObject(a, true);
  ui.MouseDown(150, 120);
  ui.MouseMove(160, 120);
  ui.MouseUp(160, 120);
  EXPECT_EQ(a->GetRect(), (KernelRect{110, 100, 210, 150}));
  EXPECT_EQ(b->GetRect(), (KernelRect{340, 140, 380, 220}));
  Keys('Z', {VK_CONTROL});
  EXPECT_EQ(a->GetRect(), (KernelRect{100, 100, 200, 150}));
  EXPECT_EQ(b->GetRect(), (KernelRect{330, 140, 370, 220}));

  // The corner of 8 units resizes.
  ui.MouseDown(368, 218);
  ui.MouseMove(378, 228);
  ui.MouseUp(378, 228);
  EXPECT_EQ(b->GetRect(), (KernelRect{330, 140, 380, 230}));
}

// A list box keeps its rows inside its rectangle when dragged and when put back; a quick Ctrl+Z
// whose Ctrl goes up before the Z still undoes.
TEST_F(UIEditorTest, AListDraggedAndUndoneByAQuickCtrlZTakesItsRowsBack) {
  auto* list = ui.Widget<CUIListBox>("List", root, KernelRect{600, 300, 800, 500}, KernelRect{610, 310, 790, 490},
                                     "f.tga", "c.tga", "s.tga");
  const KernelRect rows = list->GetScrollRect();
  ui.MouseDown(700, 400);
  ui.MouseMove(650, 420);
  ui.MouseUp(650, 420);
  EXPECT_EQ(list->GetRect(), (KernelRect{550, 320, 750, 520}));
  EXPECT_EQ(list->GetScrollRect(), (KernelRect{560, 330, 740, 510}));

  ui.input.keysDown.insert(VK_CONTROL);
  ui.KeyDown('Z');
  ui.input.keysDown.erase(VK_CONTROL);
  ui.KeyUp('Z');
  EXPECT_EQ(list->GetRect(), (KernelRect{600, 300, 800, 500}));
  EXPECT_EQ(list->GetScrollRect(), rows);

  // Resized by its corner and reverted, the rows' area shrinks back with it.
  ui.MouseDown(797, 497);
  ui.MouseMove(827, 517);
  ui.MouseUp(827, 517);
  EXPECT_EQ(list->GetScrollRect(), (KernelRect{610, 310, 820, 510}));
  Keys('R', {VK_CONTROL, VK_SHIFT});
  EXPECT_EQ(list->GetRect(), (KernelRect{600, 300, 800, 500}));
  EXPECT_EQ(list->GetScrollRect(), rows);
  // A child put back before its parent in the records still ends where it began.
  Select({child});
  Select({a});
  ui.MouseDown(150, 140);
  ui.MouseMove(170, 150);
  ui.MouseUp(170, 150);
  Keys('Z', {VK_CONTROL});
  EXPECT_EQ(a->GetRect(), (KernelRect{100, 100, 200, 150}));
  EXPECT_EQ(child->GetRect(), (KernelRect{110, 110, 120, 120}));
}

}  // namespace
