/*
 * Builds small object trees through a CUIDriver and checks the geometry, linking, naming,
 * animation and tooltip drawing of CUIObject. A driver stands for one running interface: Screen
 * and Add put objects under its manager, while its recording text, renderer and texture members
 * keep what a draw asked for. The tests act on an object directly, with Update, Move or
 * DrawTooltip, and then read back rectangles, manager fields or those recordings. Expected pixels
 * rest on the driver's fixed text size, 8 wide and 16 high a character, and on a screen of 1024 x
 * 768 unless a test gives another.
 */
#include "ui/objects/UIObject.h"

#include "kernel/hash/KernelHash.h"
#include "support/UIDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Follows the sibling links from the first child, so the result shows the link order and not the
// order of creation. A parent without children gives an empty vector.
std::vector<std::string> ChildNames(CUIObject* parent) {
  std::vector<std::string> names;
  for (CUIObject* c = parent->GetFirstChild(); c; c = c->GetNextSibling()) names.push_back(c->GetName());
  return names;
}

// Right and bottom lie outside the rectangle: for 100..150 the last column that hits is 149, so
// two boxes that share an edge never both take the same point.
TEST(UIObjectTest, HitTestTakesLeftAndTopEdgesOnly) {
  CUIDriver ui;
  CUIObject* root = ui.Screen("Root", 0);
  CUIObject* box = ui.Add("Box", root, {100, 200, 150, 260});
  struct {
    int32_t x, y;
    bool hit;
  } cases[] = {{100, 200, true}, {149, 259, true}, {150, 230, false}, {120, 260, false},
               {99, 230, false}, {120, 199, false}};
  for (const auto& c : cases) EXPECT_EQ(box->HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(UIObjectTest, ChildrenRunNewestFirstAndDieWithTheirParent) {
  CUIDriver ui;
  CUIObject* root = ui.Screen("Root", 0);
  CUIObject* a = ui.Add("A", root);
  CUIObject* b = ui.Add("B", root);
  ui.Add("A1", a);
  // B was added last and comes first, because a new child is linked in at the head of the list.
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"B", "A"}));

  // Moving a child to another parent unlinks it from the first.
  b->AddChild(ui.Find("A1"));
  EXPECT_EQ(ChildNames(a), std::vector<std::string>{});
  EXPECT_EQ(ui.Find("A1")->GetParent(), b);

  // Deleting an object unlinks it and deletes its subtree; lookups no longer find either.
  ASSERT_NE(ui.Find("A1"), nullptr);
  // A1 hangs below b by now, so it goes with b, while its former parent a stays in the root's
  // list.
  delete b;
  EXPECT_EQ(ChildNames(root), std::vector<std::string>{"A"});
  EXPECT_EQ(ui.Find("B"), nullptr);
  EXPECT_EQ(ui.Find("A1"), nullptr);
}

TEST(UIObjectTest, NamesAreStoredUpperCaseAndSearchedByCaseOrPrefix) {
  CUIDriver ui;
  CUIObject* root = ui.Screen("Root", 0);
  CUIObject* panel = ui.Add("Panel", root);
  CUIObject* okay = ui.Add("Panel_Okay", panel);
  // SetName cuts the name to what the object can hold. The search below is given the cut form,
  // since the text beyond 31 characters is no longer there to match.
  okay->SetName("panel_okay_button_with_a_far_too_long_name");
  EXPECT_STREQ(okay->GetName(), "PANEL_OKAY_BUTTON_WITH_A_FAR_TO");  // 31 characters
  // The object is a grandchild of root, so the search goes down the whole subtree and not just the
  // direct children.
  EXPECT_EQ(root->FindChildByName("panel_OKAY_button_with_a_far_to"), okay);
  EXPECT_EQ(root->FindByPrefix("panel_ok"), okay);
  // Both names begin with PAN; the parent is met before its child. The longer prefix above matches
  // only the child, as PANEL ends before the underscore.
  EXPECT_EQ(root->FindByPrefix("PAN"), panel);
  EXPECT_EQ(root->FindById(okay->GetId()), okay);
  // The hash passed is the one that ignores case, yet the search fails: the text is compared too,
  // and the stored name is PANEL.
  EXPECT_EQ(root->FindByName("Panel", KernelStringHashNoCase("Panel")), nullptr);  // exact upper case only
}

TEST(UIObjectTest, ZoomOvershootsHalfwayAndEndsExactlyOnTheLayoutSize) {
  CUIDriver ui;
  CUIObject* root = ui.Screen("Root", 0);
  CUIObject* box = ui.Add("Box", root, {100, 100, 200, 200});
  CUIObject* inner = ui.Add("Inner", box, {140, 140, 160, 160});
  // Zooms from half size to full size in steps of 0.1. The box is 100 wide about x = 150, so at
  // scale 0.5 it covers 125 to 175; the inner one is 20 wide about the same centre and covers 145
  // to 155.
  box->StartZoom(0.5f, 1.0f, 0.1f);
  EXPECT_EQ(box->GetRect(), (KernelRect{125, 125, 175, 175}));  // the first step, not advanced
  EXPECT_EQ(inner->GetRect(), (KernelRect{145, 145, 155, 155}));  // each about its own centre
  std::vector<int32_t> widths;
  for (int i = 0; i < 10; ++i) {
    // Asked before each update, so the tenth update has to be the one that ends the zoom, neither
    // earlier nor later.
    EXPECT_TRUE(box->IsZooming()) << "update " << i;
    box->Update(true, true);
    widths.push_back(box->GetWidth());
  }
  EXPECT_EQ(widths[5], 120);  // the middle update: 1.2 x the larger scale
  EXPECT_FALSE(box->IsZooming());
  // Compared exactly: the end scale has to be the given 1.0, not a sum of steps of 0.1 with its
  // rounding error.
  EXPECT_EQ(box->GetScale(), 1.0f);
  EXPECT_EQ(box->GetRect(), (KernelRect{100, 100, 200, 200}));
  EXPECT_EQ(box->GetClientRect(), (KernelRect{100, 100, 200, 200}));
  // Without animation nothing moves.
  inner->Update(true, false);
  // The inner object got its own zoom from StartZoom, and the ten updates of the box did not
  // advance it. With the second argument false its own update leaves it where it was.
  EXPECT_TRUE(inner->IsZooming());
}

TEST(UIObjectTest, MoveStepsTowardsTheTargetAndStopsOnIt) {
  CUIDriver ui;
  CUIObject* root = ui.Screen("Root", 0);
  CUIObject* box = ui.Add("Box", root, {0, 0, 10, 10});
  // The target is an absolute position. Y is set to the place where the box already stands, so
  // only X has a way to go.
  box->mMoveTargetX = 100;
  box->mMoveTargetY = 0;
  box->mMoveStepX = 30.0f;
  std::vector<int32_t> lefts;
  for (int i = 0; i < 5; ++i) {
    box->Update(true, true);
    lefts.push_back(box->GetX());
  }
  // Three full steps of 30 reach 90; a fourth would land on 120 and is cut to 100. The fifth
  // update finds the box on its target and leaves it there.
  EXPECT_EQ(lefts, (std::vector<int32_t>{30, 60, 90, 100, 100}));
  EXPECT_EQ(box->mMoveTargetX, -1);  // cleared once the object stood on the target
  EXPECT_EQ(box->GetWidth(), 10);
  EXPECT_TRUE(ui.Manager().mObjectMoved);
}

TEST(UIObjectTest, TooltipColumnsOutOfRangeAreIgnored) {
  CUIDriver ui;
  CUIObject* box = ui.Add("Box", nullptr);
  box->SetTooltipText(u"kept", 2);
  // Columns run from 0 to 2. A column of 3 must write nothing, neither into column 2 nor past the
  // arrays.
  box->SetTooltipText(u"lost", 3);
  box->SetTooltipColour(0xFF00FF00u, 3);
  // The column is the last argument here, so 7 is the value out of range.
  box->SetTooltipStyle(5, 2, 7);
  EXPECT_EQ(uitest::Narrow(box->GetTooltipText(2).GetText()), "kept");
  for (uint32_t c = 0; c < 2; ++c) EXPECT_TRUE(box->GetTooltipText(c).IsEmpty());
  // Column 2 is included: it has a text of its own but kept the default colour, because the colour
  // was sent to column 3.
  for (uint32_t c = 0; c < 3; ++c) EXPECT_EQ(box->GetTooltipColour(c), ui.Manager().mDefaultTextColour);
  delete box;
}

TEST(UIObjectTest, TooltipWiderThanHalfTheScreenWrapsAtHalf) {
  CUIDriver ui;
  CUIObject* box = ui.Add("Box", nullptr);
  std::u16string words;
  for (int i = 0; i < 20; ++i) words += u"word ";  // 100 characters: 800 pixels on one line
  box->SetTooltipText(words.c_str(), 0);
  box->DrawTooltip(900, 740, nullptr, -1, nullptr, -1, -1);

  // The text is measured first without wrapping. Its 800 pixels exceed half of 1024, so it is
  // measured again with a wrap width of 512.
  ASSERT_EQ(ui.text.calls.size(), 2u);
  EXPECT_EQ(ui.text.calls[0].wrapWidth, 0);
  EXPECT_EQ(ui.text.calls[1].wrapWidth, 512);
  ASSERT_EQ(ui.renderer.texts.size(), 1u);
  // Wrapped to 13 words (512 pixels) a line, two lines, plus the 8-pixel margins; the box is
  // pushed back inside the screen.
  KernelRect box0 = ui.Manager().mLastTooltipRect;
  // 512 + 16 is 528 wide and 2 x 16 + 16 is 48 high. Drawn at 900, 740 it would end at 1428, 788,
  // so it is moved until its right and bottom edges meet those of the screen.
  EXPECT_EQ(box0, (KernelRect{1024 - 528, 768 - 48, 1024, 768}));
  EXPECT_EQ(ui.renderer.texts[0].rect, (KernelRect{box0.left + 8, box0.top + 8, box0.right - 8, box0.bottom - 8}));
  EXPECT_EQ(ui.renderer.texts[0].flags, UI_TEXT_WORD_WRAP);
  EXPECT_EQ(ui.renderer.quads.size(), 9u);  // the nine-part frame
  EXPECT_EQ(ui.textures.requests, std::vector<std::string>{"DATA/UI/TEXTURES/TOOLTIP.TGA"});
  delete box;
}

TEST(UIObjectTest, TooltipColumnsStandSideBySide) {
  CUIDriver ui;
  CUIObject* box = ui.Add("Box", nullptr);
  CKString extra(u"extra");
  // The box is handed a pointer to a local string, which has to live until the last draw below.
  box->mExtraTooltip = &extra;
  box->SetTooltipText(u"abcd", 0);
  box->SetTooltipText(u"xy", 2);
  box->SetTooltipColour(0xFF112233u, 2);
  box->SetTooltipStyle(4, 3, 2);
  box->DrawTooltip(10, 20, nullptr, -1, nullptr, -1, 0x80);
  ASSERT_EQ(ui.renderer.texts.size(), 2u);
  // The extra text is joined to column 0 as a new line, so it widens that column: "extra" has 5
  // characters against the 4 of "abcd".
  EXPECT_EQ(ui.renderer.texts[0].text, "abcd\nextra");
  EXPECT_EQ(ui.renderer.texts[0].font, 0);  // the manager's tooltip font
  EXPECT_EQ(ui.renderer.texts[1].text, "xy");
  EXPECT_EQ(ui.renderer.texts[1].font, 3);
  EXPECT_EQ(ui.renderer.texts[1].colour, 0x80112233u);  // the given alpha replaces the colour's
  // Column 0: 5 characters wide, two lines; column 1 offset by 4 and after it.
  EXPECT_EQ(ui.renderer.texts[0].rect, (KernelRect{18, 28, 18 + 40, 28 + 32}));
  // Column 1 has no text and takes no room, so column 2 starts right after the first: 10 + 56,
  // then the 8-pixel margin. Its style offset of 4 moves it down, not sideways.
  EXPECT_EQ(ui.renderer.texts[1].rect, (KernelRect{10 + 56 + 8, 20 + 4 + 8, 10 + 56 + 8 + 16, 20 + 4 + 8 + 16}));
  // The whole is 56 + 32 wide, each column with its margins, and as high as the taller one: 48,
  // since the second reaches only 4 + 32 = 36.
  EXPECT_EQ(ui.Manager().mLastTooltipRect, (KernelRect{10, 20, 10 + 56 + 32, 20 + 48}));
  EXPECT_EQ(ui.renderer.quads[0].colour, 0x80FFFFFFu);

  // An object whose tooltip is always shown draws no hover tooltip.
  ui.renderer.texts.clear();
  box->mAlwaysTooltip = true;
  box->DrawTooltip(10, 20, nullptr, -1, nullptr, -1, -1);
  EXPECT_TRUE(ui.renderer.texts.empty());
  delete box;
}

TEST(UIObjectTest, RectanglesScaleToTheScreen) {
  struct {
    int32_t width, height;
    KernelRect given;
    bool keepAspect;
    KernelRect expected;
  } cases[] = {
      {1280, 1024, {100, 100, 300, 200}, false, {125, 133, 375, 266}},
      // 1280 x 1024: the smaller factor is 1.25; the 250 x 125 box is centred in the stretched one.
      {1280, 1024, {100, 100, 300, 200}, true, {125, 137, 375, 262}},
      {1280, 1024, {0, 0, 1024, 768}, true, {0, 32, 1280, 992}},
      // Wider than 4:3: a box at the left edge stays there, another is centred.
      {1280, 720, {0, 0, 400, 300}, true, {0, 0, 375, 281}},
      {1280, 720, {100, 0, 500, 300}, true, {187, 0, 562, 281}},
  };
  // Each case needs its own driver, because the screen size is given when the driver is made.
  // Factors are 1280 / 1024 = 1.25 across and 1024 / 768 = 1.333 down, with fractions dropped: 200
  // x 1.333 gives 266. In the last case the stretched box is 500 wide and the kept one 375, so it
  // moves in by 62, from 125 to 187.
  for (const auto& c : cases) {
    CUIDriver ui(c.width, c.height);
    CUIObject object(UIObjectId{1}, nullptr);
    KernelRect rect = c.given;
    // The rectangle is changed in place, hence the copy of the given one.
    object.ScaleRectToScreen(&rect, c.keepAspect);
    EXPECT_EQ(rect, c.expected) << c.width << "x" << c.height << " keep " << c.keepAspect << " from "
                                << c.given.left << "," << c.given.top;
  }
}

TEST(UIObjectTest, MoveAndResizeCarryTheChildren) {
  CUIDriver ui;
  CUIObject* root = ui.Screen("Root", 0, UI_SCREEN_PLAIN, {0, 0, 200, 200});
  CUIObject* child = ui.Add("Child", root, {10, 10, 20, 20});
  child->SetClientRect({11, 11, 19, 19});
  root->Move(5, -5);
  EXPECT_EQ(child->GetRect(), (KernelRect{15, 5, 25, 15}));
  EXPECT_EQ(child->GetClientRect(), (KernelRect{16, 6, 24, 14}));
  // The amounts are added to the right and bottom edges only. The child grows by the same 3 and 4
  // and keeps its top left corner: 25 + 3 = 28 and 15 + 4 = 19.
  root->Resize(3, 4);
  EXPECT_EQ(root->GetRect(), (KernelRect{5, -5, 208, 199}));
  EXPECT_EQ(child->GetRect(), (KernelRect{15, 5, 28, 19}));
}

}  // namespace
