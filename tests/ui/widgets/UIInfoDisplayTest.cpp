/*
 * Tests a display that turns its named children into slots and fills them page by page.
 * CollectSlots has to run before AddItem, which finds a slot by the part of the name after the
 * display's own name and an underscore. Items then carry a page number, and ShowPage puts one page
 * into the slots at once. NextPage, PrevPage and SetPage only choose a page; Update scrolls
 * towards it, and Render places the slots for the position reached. InfoFixture builds the small
 * tree that most tests here share.
 */
#include "ui/widgets/UIInfoDisplay.h"

#include "data/StringStore.h"
#include "support/TestPaths.h"
#include "support/UIDriver.h"
#include "support/WorkingFolder.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::MakeTempDir;
using testsupport::ScopedWorkingFolder;
using testsupport::WriteFileBytes;

// A display "Info" with a title text, a picture and a button among its children, the picture
// one level down and named in another case.
struct InfoFixture {
  // The expected order is noted before CollectSlots, because that call takes the slots out of the
  // tree and the order could not be read afterwards.
  explicit InfoFixture(CUIDriver& ui) {
    screen = ui.Screen("Menu", 0);
    // The width of 1024 is also the length of one page in the slide test.
    info = ui.Widget<CUIInfoDisplay>("Info", screen, KernelRect{0, 0, 1024, 768});
    title = ui.Widget<CUIText>("Info_Title", info, KernelRect{100, 10, 300, 40});
    CUIObject* frame = ui.Add("Frame", info);
    picture = ui.Widget<CUIImage>("INFO_PICTURE", frame, KernelRect{100, 50, 300, 250}, nullptr, -1, -1);
    button = ui.Add("Info_Next", info);
    other = ui.Widget<CUIText>("Other", info, KernelRect{0, 0, 10, 10});
    // The tree's order, which the slots keep.
    for (CUIObject* child = info->GetFirstChild(); child; child = child->GetNextSibling()) {
      if (child == frame) {
        // The picture sits inside the frame, so it takes the frame's place in the order.
        inTreeOrder.push_back(picture);
      } else if (child != other) {
        // "Other" lacks the "Info_" prefix and is no slot, so it is left out.
        inTreeOrder.push_back(child);
      }
    }
    info->CollectSlots();
  }
  CUIObject* screen;
  CUIInfoDisplay* info;
  CUIText* title;
  CUIImage* picture;
  CUIObject* button;
  CUIText* other;
  // Read from the tree itself, so the tests do not depend on where a new child is inserted among
  // its siblings.
  std::vector<CUIObject*> inTreeOrder;
};

std::string TextOf(CUIObject* object) {
  CKString text;
  object->GetText(text);
  return uitest::Narrow(text.GetText());
}

TEST(UIInfoDisplayTest, CollectsItsNamedChildrenInTreeOrderAndTakesThemOutOfTheTree) {
  CUIDriver ui;
  InfoFixture f(ui);
  ASSERT_EQ(f.info->Slots().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(f.info->Slots()[i].object, f.inTreeOrder[i]) << i;
    // The slot keeps the object's resting rectangle, to which the object returns when a slide
    // ends.
    EXPECT_EQ(f.info->Slots()[i].rect, f.inTreeOrder[i]->GetRect()) << i;
  }
  for (const auto& slot : f.info->Slots()) EXPECT_EQ(slot.object->GetParent(), nullptr);
  // Objects of other names stay where they were.
  EXPECT_EQ(f.other->GetParent(), f.info);
  EXPECT_NE(ui.Find("Frame"), nullptr);
}

TEST(UIInfoDisplayTest, AUIFileMakesTheDisplayAndItsSlotsOfAnyCaseAndDepth) {
  CUIDriver ui;
  // The fixtures folder is made current so that INFO.TXT is found by its bare name.
  ScopedWorkingFolder here(testsupport::SourceDir() + "/tests/ui/widgets/fixtures");
  ASSERT_TRUE(ui.LoadFile("INFO.TXT")) << ui.Loader().GetLastError();
  auto* info = dynamic_cast<CUIInfoDisplay*>(ui.Find("MissionInfo"));
  ASSERT_NE(info, nullptr);
  CUIObject* name = ui.Find("MissionInfo_Name");
  CUIObject* picture = ui.Find("MissionInfo_Picture");
  ASSERT_NE(name, nullptr);
  ASSERT_NE(picture, nullptr);
  CUIObject* frame = ui.Find("MissionInfoFrame");
  // The tree's order, which the slots keep: the frame's picture where the frame stands.
  std::vector<CUIObject*> inTreeOrder;
  for (CUIObject* child = info->GetFirstChild(); child; child = child->GetNextSibling()) {
    inTreeOrder.push_back(child == frame ? picture : child);
  }
  // The pointers above were fetched while the objects were still in the tree; from here on the
  // slots have no parent.
  info->CollectSlots();
  ASSERT_EQ(info->Slots().size(), 2u);
  EXPECT_EQ(std::vector<CUIObject*>({info->Slots()[0].object, info->Slots()[1].object}), inTreeOrder);
  EXPECT_EQ(name->GetParent(), nullptr);
  EXPECT_EQ(picture->GetParent(), nullptr);
  // "MissionInfoFrame" begins with the display's name but not with "<name>_": it stays.
  EXPECT_EQ(frame->GetParent(), info);

  info->AddItem(0, "NAME", "Literal", true);
  // Had this item been added on page 1, the count would be 2.
  info->AddItem(1, "picture", "DATA/UI/TEXTURES/PLAIN_BUTTON.TGA", false);
  EXPECT_EQ(info->GetPageCount(), 1);  // the picture is not there: no item, no page
}

TEST(UIInfoDisplayTest, ItemsFillPagesAndAPageShowsOnlyItsOwnSlots) {
  CUIDriver ui;
  CStringStore strings(nullptr);
  strings.SetString("IDS_MISSION", u"The Crossing");
  // The global points at a local store, so it is set back to null at the end of the test, before
  // the store is destroyed.
  gStringStore = &strings;
  const std::string folder = MakeTempDir("info_display");
  ScopedWorkingFolder here(folder);
  // The file only has to exist here; its bytes are no real image.
  WriteFileBytes(folder + "/SCENARIOS/CROSSING.TGA", "picture");
  InfoFixture f(ui);

  // The count is the highest page number plus one, so one item on page 3 makes four pages. With
  // false as the last argument the text is an ID looked up in the string store; with true it is
  // used as it stands.
  f.info->AddItem(3, "title", "IDS_MISSION", false);
  EXPECT_EQ(f.info->GetPageCount(), 4);
  f.info->AddItem(1, "Title", "Literal words", true);
  f.info->AddItem(1, "Picture", "SCENARIOS/CROSSING.TGA", false);
  f.info->AddItem(1, "Picture", "SCENARIOS/MISSING.TGA", false);  // no such file: nothing added
  f.info->AddItem(1, "Next", "IDS_MISSION", false);               // neither text nor image
  // Five calls, three items: two titles and one picture.
  EXPECT_EQ(f.info->Items().size(), 3u);
  EXPECT_EQ(f.info->GetPageCount(), 4);

  // Pages 0 and 2 lie within the count but have no items, so every slot is hidden.
  for (int32_t page : {0, 2}) {
    f.info->ShowPage(page);
    for (const auto& slot : f.info->Slots()) EXPECT_FALSE(slot.object->IsVisible()) << page;
  }
  f.info->ShowPage(3);
  EXPECT_TRUE(f.title->IsVisible());
  EXPECT_FALSE(f.picture->IsVisible());
  EXPECT_EQ(TextOf(f.title), "The Crossing");
  f.info->ShowPage(1);
  EXPECT_TRUE(f.picture->IsVisible());
  EXPECT_FALSE(f.button->IsVisible());
  EXPECT_EQ(TextOf(f.title), "Literal words");
  EXPECT_EQ(f.picture->GetTexture().handle, ui.textures.handles.at("SCENARIOS/CROSSING.TGA"));

  f.info->Clear();
  EXPECT_EQ(f.info->GetPageCount(), 0);
  EXPECT_TRUE(f.info->Items().empty());
  // -2 means that no single page is shown; a render in the middle of a slide gives the same value.
  EXPECT_EQ(f.info->GetPageShown(), -2);
  gStringStore = nullptr;
}

TEST(UIInfoDisplayTest, TooLongNamesAndDataWarnAndAnUnknownSlotAddsNothing) {
  CUIDriver ui;
  InfoFixture f(ui);
  // Reads away what the setup logged, so that later calls return only the lines of the step being
  // tested.
  ui.NewLogLines();
  f.info->AddItem(0, "Missing", "x", true);
  std::string log = ui.NewLogLines();
  // Object names are kept upper-cased.
  EXPECT_NE(log.find("Failed to find the object named (INFO_Missing) in CUIInfoDisplay::AddItem"), std::string::npos);
  EXPECT_TRUE(f.info->Items().empty());

  // 32 characters, one more than the limit.
  f.info->AddItem(0, std::string(32, 'N').c_str(), "x", true);
  EXPECT_NE(ui.NewLogLines().find("with name " + std::string(32, 'N') + " too long (max is 31)"), std::string::npos);

  const std::string data(300, 'w');
  f.info->AddItem(0, "Title", data.c_str(), true);
  EXPECT_NE(ui.NewLogLines().find("too long (max is 260)"), std::string::npos);
  // Data that is too long is cut to 260 characters and still added. The single item also shows
  // that the name of 32 characters added nothing.
  ASSERT_EQ(f.info->Items().size(), 1u);
  EXPECT_EQ(std::string(f.info->Items()[0].data), std::string(260, 'w'));
}

TEST(UIInfoDisplayTest, PagesStayInsideTheirCount) {
  CUIDriver ui;
  InfoFixture f(ui);
  f.info->NextPage();
  f.info->PrevPage();
  EXPECT_EQ(f.info->GetPage(), 0);  // no pages: nowhere to go
  // An item on page 2 makes three pages, so 0 to 2 are valid.
  f.info->AddItem(2, "Title", "x", true);
  f.info->SetPage(3);  // the page count itself is outside
  EXPECT_EQ(f.info->GetPage(), 0);
  f.info->SetPage(2);
  f.info->NextPage();
  EXPECT_EQ(f.info->GetPage(), 2);
  f.info->PrevPage();
  f.info->PrevPage();
  // The third step back starts from page 0 and stays there.
  f.info->PrevPage();
  EXPECT_EQ(f.info->GetPage(), 0);
}

TEST(UIInfoDisplayTest, ASlideEndsExactlyOnThePageAndDrawsBothPagesOnTheWay) {
  CUIDriver ui;
  InfoFixture f(ui);
  f.info->AddItem(0, "Title", "first", true);
  f.info->AddItem(1, "Title", "second", true);
  f.info->Render(0.0f);
  EXPECT_EQ(f.info->GetPageShown(), 0);

  f.info->NextPage();
  // One update is enough to leave the resting position, so the next render falls between two
  // pages.
  f.info->Update(true, true);
  EXPECT_GT(f.info->GetScrollPosition(), 0.0f);
  f.info->Render(0.0f);
  EXPECT_EQ(f.info->GetPageShown(), -2);
  // Mid-slide the second page's slot lies one page further than the first page's did.
  const int32_t left = f.title->GetRect().left;
  // Both pages use the same title object, so its rectangle is where the page drawn last put it. It
  // rests at 100, and a whole page further would be 1124.
  EXPECT_GT(left, 100);
  EXPECT_LT(left, 100 + 1024);

  int frames = 1;
  // The position must land on 1024 exactly, so the floats are compared without a tolerance. The
  // cap of 2000 frames ends the loop if the slide never settles.
  while (f.info->GetScrollPosition() != 1024.0f && frames < 2000) {
    f.info->Update(true, true);
    ++frames;
  }
  EXPECT_LT(frames, 2000);
  EXPECT_EQ(f.info->GetScrollPosition(), 1024.0f);
  EXPECT_EQ(f.info->GetScrollVelocity(), 0.0f);
  f.info->Render(0.0f);
  EXPECT_EQ(f.info->GetPageShown(), 1);
  EXPECT_EQ(f.title->GetRect().left, 100);
  EXPECT_EQ(TextOf(f.title), "second");
}

TEST(UIInfoDisplayTest, ControlAndDToggleTheTuningKeys) {
  CUIDriver ui;
  InfoFixture f(ui);
  // 0x11 is the virtual-key code of Control.
  ui.input.Press(0x11);
  ui.input.Press('D');
  f.info->Update(true, true);
  EXPECT_TRUE(f.info->mTuning);
  // Control and D are released first, so that the next update sees only the two tuning keys and
  // does not toggle again.
  ui.input.ClearEdges();
  ui.input.keysDown.clear();
  ui.input.Press('2');
  ui.input.Press('6');
  f.info->Update(true, true);
  // Both keys act within one update, and the values are those after a single step.
  EXPECT_FLOAT_EQ(f.info->mDamping, 0.951f);
  EXPECT_FLOAT_EQ(f.info->mSpeedLimit, 14.5f);
  EXPECT_FLOAT_EQ(f.info->mForceLimit, 0.85f);
}

}  // namespace
