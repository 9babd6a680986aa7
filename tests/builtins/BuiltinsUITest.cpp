// UI object and screen built-ins on a real UI manager over recording seams: a "Panel" screen
// with a text, an image, a button, a list box and a child object, beside the battle screen.
#include "BuiltinsBattleFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "support/ScopedStringStore.h"
#include "support/UIDriver.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIListBox.h"
#include "ui/widgets/UIText.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using builtinstest::BuiltinsBattleTest;
using builtinstest::Lines;

// Remembers the clicks it gets.
class CClickedObject : public CUIObject {
 public:
  using CUIObject::CUIObject;
  void Click(int32_t eventCode, int32_t flags) override { clicks.push_back({eventCode, flags}); }
  // Event code and flags of each click, in order of arrival.
  std::vector<std::pair<int32_t, int32_t>> clicks;
};

// Holds one widget of each kind the built-ins treat differently. Child lies 10 pixels right of and
// below Box's corner, so a test can see whether moving, hiding or disabling Box carries over to
// what it contains.
class BuiltinsUITest : public BuiltinsBattleTest {
 protected:
  BuiltinsUITest() {
    panel = ui.Screen("Panel", 3, UI_SCREEN_PLAIN, KernelRect{100, 100, 500, 400});
    label = ui.Widget<CUIText>("Label", panel, KernelRect{110, 110, 310, 130});
    picture = ui.Widget<CUIImage>("Picture", panel, KernelRect{110, 140, 174, 204}, nullptr, -1, -1);
    button = ui.Widget<CUIButton>("Button", panel, KernelRect{200, 140, 300, 170}, nullptr);
    list = ui.Widget<CUIListBox>("List", panel, KernelRect{110, 210, 410, 390}, KernelRect{110, 210, 410, 390},
                                 nullptr, nullptr, nullptr);
    box = ui.Add<CClickedObject>("Box", panel, KernelRect{320, 110, 420, 150});
    child = ui.Add("Child", box, KernelRect{330, 120, 340, 130});
  }
  // The built-ins that set text take no text argument; they read it from the handler's UI strings,
  // so a test fills a slot before the call. Slot 0 is the one used unless a call names another.
  void SetUIString(const char16_t* text, int32_t index = 0) { Handler().mUIStrings[index] = text; }
  std::string Text(const char* name) { return ui.Text(name); }
  static std::string Narrow(const CKString& text) { return uitest::Narrow(text.GetText()); }

  // Created through the UI driver; the fixture never frees them.
  CUIObject* panel;
  CUIText* label;
  CUIImage* picture;
  CUIButton* button;
  CUIListBox* list;
  CClickedObject* box;
  CUIObject* child;
};

TEST_F(BuiltinsUITest, MissingObjectsGiveZeroAndWarnWhereTheTableSays) {
  const struct {
    const char* name;
    std::vector<int32_t> numbers;  // after the object name
    bool warns;
  } cases[] = {
      {"SetUIObjectString", {}, false},  {"SetUIObjectTooltip", {}, false},    {"SetUIObjectEnabled", {1}, false},
      {"SetUIObjectVisible", {1}, false}, {"GetUIObjectVisible", {}, false},   {"SetUIObjectBounce", {}, false},
      {"SetUIGroupSelection", {1, 2}, true}, {"GetUIGroupSelection", {1}, true}, {"ClearUIListbox", {}, true},
      {"AddUIListboxItem", {}, true},    {"TriggerUIObject", {0}, true},       {"PlaceUIObject", {1, 2}, true},
      {"SetUIObjectMove", {1, 2, 3}, true}, {"SetUIObjectSize", {1, 2}, true}, {"GetUIObjectValue", {0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The name is always the first argument, followed by the numbers of the case. The text has to
    // become a handle at run time, so the table cannot hold it.
    std::vector<int32_t> args{Str("Nowhere")};
    args.insert(args.end(), c.numbers.begin(), c.numbers.end());
    EXPECT_EQ(CallWith(c.name, args), 0);
    // Warnings are read inside the loop, which ties each one to its built-in; the message starts
    // with that built-in's name.
    EXPECT_EQ(Warnings(), c.warns ? Lines{std::string(c.name) + " Could not find UI object: Nowhere"} : Lines{});
  }
  EXPECT_EQ(Call("IsUIObject", {label->GetId().value, Str("Nowhere")}), 0);
  EXPECT_EQ(Call("GetUIObjectName", {12345}), 0);
  EXPECT_EQ(Call("SetUIObjectTexture", {Str("Nowhere"), Str("X")}), 0);
  EXPECT_EQ(Call("ArrowUIObject", {Str("Nowhere"), 0, 0, Str("FF"), Str("FF"), 1, 1, 1, 1}), 0);
  // An arrow to an unknown object is dropped and does not reach the frame.
  EXPECT_TRUE(ui.Manager().Frame().arrows.empty());
  // A list box is found among list boxes only.
  Call("AddUIListboxItem", {Str("Label")});
  EXPECT_EQ(Warnings(), Lines{"AddUIListboxItem Could not find UI object: Label"});
  EXPECT_EQ(Warnings(), Lines{});
}

TEST_F(BuiltinsUITest, ObjectsByNameAndId) {
  // The id and the name must mean the same object, and case does not matter: label finds Label.
  EXPECT_EQ(Call("IsUIObject", {label->GetId().value, Str("label")}), 1);
  EXPECT_EQ(Call("IsUIObject", {button->GetId().value, Str("Label")}), 0);
  EXPECT_EQ(Call("GetUIObjectName", {button->GetId().value}), 1);
  // The result 1 only says that the id was found; the name itself goes to work string 0 in upper
  // case.
  EXPECT_EQ(WorkString(0), "BUTTON");

  SetUIString(u"Hold the bridge");
  Call("SetUIObjectString", {Str("Label")});
  Call("SetUIObjectTooltip", {Str("Button")});
  EXPECT_EQ(Text("Label"), "Hold the bridge");
  EXPECT_EQ(Narrow(button->GetTooltipText(0)), "Hold the bridge");

  // A list box is emptied and word-wrapped, and holds the string as its one row.
  list->AddItem(u"old", 7, 0, TUITexture{}, nullptr);
  Call("SetUIObjectString", {Str("List")});
  EXPECT_TRUE(list->GetWordWrap());
  ASSERT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(Narrow(list->GetItem(0).text), "Hold the bridge");
  EXPECT_EQ(list->GetItem(0).data, 0);
  EXPECT_EQ(list->GetItem(0).colour, 0u);

  // Both switches are checked on the child: hiding or disabling an object takes in what it
  // contains.
  Call("SetUIObjectVisible", {Str("Box"), 0});
  Call("SetUIObjectEnabled", {Str("Box"), 0});
  EXPECT_FALSE(child->IsVisible());
  EXPECT_FALSE(child->IsEnabled());
  EXPECT_EQ(Call("GetUIObjectVisible", {Str("Box")}), 0);
  // Any value but 0 shows the object, and reading gives 1, not the 5 that was passed.
  Call("SetUIObjectVisible", {Str("Box"), 5});
  EXPECT_TRUE(child->IsVisible());
  EXPECT_EQ(Call("GetUIObjectVisible", {Str("Box")}), 1);

  // Slot 7 is the last one. Index 8 and -1 are refused with a warning that names the object and
  // the index, and give 0.
  box->mValues[7] = 42;
  EXPECT_EQ(Call("GetUIObjectValue", {Str("Box"), 7}), 42);
  EXPECT_EQ(Warnings(), Lines{});
  for (int32_t index : {8, -1}) {
    EXPECT_EQ(Call("GetUIObjectValue", {Str("Box"), index}), 0);
    EXPECT_EQ(Warnings(), Lines{"GetUIObjectValue Invalid index: Box (" + std::to_string(index) + ")"});
  }

  // The bounce runs as a zoom and takes the children with it.
  Call("SetUIObjectBounce", {Str("Box")});
  EXPECT_TRUE(box->IsZooming());
  EXPECT_TRUE(child->IsZooming());
}

TEST_F(BuiltinsUITest, ModifierKeysAreShiftAndControlOnly) {
  // These are the Windows key codes of Shift, Control and Alt, all held at once. The argument is
  // an index and not a key code: 0 asks for Shift and 1 for Control. Alt as 2 and the code 16
  // itself both give 0, although the keys are down.
  ui.input.keysDown = {16, 17, 18};
  const struct {
    int32_t key;
    int32_t held;
  } cases[] = {{0, 1}, {1, 1}, {2, 0}, {-1, 0}, {16, 0}};
  for (const auto& c : cases) EXPECT_EQ(Call("IsModKeyDown", {c.key}), c.held) << c.key;
  ui.input.keysDown = {17};
  EXPECT_EQ(Call("IsModKeyDown", {0}), 0);
  EXPECT_EQ(Call("IsModKeyDown", {1}), 1);
}

TEST_F(BuiltinsUITest, TexturesComeFromTheUITextureFoldersOnly) {
  // Names are put in upper case and get .TGA, while a name ending in .DDS keeps its own ending. A
  // dot alone does not count as an ending: x.y becomes X.Y.TGA.
  const struct {
    const char* object;
    const char* texture;
    // When it is left out, the folder is DATA/UI/TEXTURES.
    const char* path;  // null: not passed
    const char* requested;  // null: nothing asked for
    // Refused rows ask for no texture at all. The folder must be DATA/UI/TEXTURES or lie below it,
    // compared by whole folder names, so DATA/UI/TEXTURESX fails although it begins with the same
    // letters. Parent steps are refused in the folder and in the name alike, as are absolute paths
    // and drive letters.
    const char* warning;
  } cases[] = {
      {"Picture", "flag", nullptr, "DATA/UI/TEXTURES/FLAG.TGA", ""},
      {"Button", "Flag.dds", nullptr, "DATA/UI/TEXTURES/FLAG.DDS", ""},
      {"Picture", "abc", nullptr, "DATA/UI/TEXTURES/ABC.TGA", ""},
      {"Picture", "x.y", nullptr, "DATA/UI/TEXTURES/X.Y.TGA", ""},
      {"Picture", "flag", "data/ui/textures/icons", "DATA/UI/TEXTURES/ICONS/FLAG.TGA", ""},
      {"Picture", "flag", "DATA/UI/TEXTURES", "DATA/UI/TEXTURES/FLAG.TGA", ""},
      {"Label", "flag", nullptr, nullptr, "SetUIObjectTexture Cannot set texture on control LABEL"},
      {"Picture", "flag", "DATA/UI/TEXTURES/../../../SAVES", nullptr,
       "SetUIObjectTexture Texture FLAG.TGA in DATA/UI/TEXTURES/../../../SAVES is outside the UI textures"},
      {"Picture", "flag", "/etc", nullptr, "SetUIObjectTexture Texture FLAG.TGA in /ETC is outside the UI textures"},
      {"Picture", "flag", "C:/DATA/UI/TEXTURES", nullptr,
       "SetUIObjectTexture Texture FLAG.TGA in C:/DATA/UI/TEXTURES is outside the UI textures"},
      {"Picture", "flag", "DATA/UI/TEXTURESX", nullptr,
       "SetUIObjectTexture Texture FLAG.TGA in DATA/UI/TEXTURESX is outside the UI textures"},
      {"Picture", "flag", "DATA", nullptr, "SetUIObjectTexture Texture FLAG.TGA in DATA is outside the UI textures"},
      {"Picture", "../../SAVES/GAME.SAV", nullptr, nullptr,
       "SetUIObjectTexture Texture ../../SAVES/GAME.SAV in DATA/UI/TEXTURES is outside the UI textures"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.object) + " " + c.texture);
    // Requests add up in the seam, so they are cleared to leave only those of this case.
    ui.textures.requests.clear();
    if (c.path) {
      Call("SetUIObjectTexture", {Str(c.object), Str(c.texture), Str(c.path)});
    } else {
      Call("SetUIObjectTexture", {Str(c.object), Str(c.texture)});
    }
    EXPECT_EQ(ui.textures.requests, c.requested ? Lines{c.requested} : Lines{});
    EXPECT_EQ(Warnings(), c.warning[0] ? Lines{c.warning} : Lines{});
  }
  Call("SetUIObjectTexture", {Str("Picture"), Str("flag")});
  // The widget ends up with the handle the texture seam gave out for the full path.
  EXPECT_EQ(picture->GetTexture().handle, ui.textures.handles["DATA/UI/TEXTURES/FLAG.TGA"]);
  // A name of any length stays within its 259 characters.
  ui.textures.requests.clear();
  // The 400 letters are cut to 259, which leaves no room for the .TGA that shorter names get.
  Call("SetUIObjectTexture", {Str("Picture"), Str(std::string(400, 'a'))});
  ASSERT_EQ(ui.textures.requests.size(), 1u);
  EXPECT_EQ(ui.textures.requests[0], "DATA/UI/TEXTURES/" + std::string(259, 'A'));
}

TEST_F(BuiltinsUITest, SystemTipSplitsAtTheFirstHash) {
  // Only the first hash divides; the second stays in the body as ordinary text.
  SetUIString(u"Reserves#Two squads wait#behind the hill");
  Call("ShowSystemTip");
  // Text without a hash serves as both title and body.
  SetUIString(u"Plain");
  Call("ShowSystemTip");
  // A lone hash still makes a tip, with title and body both empty.
  SetUIString(u"#");
  Call("ShowSystemTip");
  ASSERT_EQ(battle->GetSystemTipCount(), 3u);
  // Each tip keeps its body first and its title second.
  const struct {
    const char* title;
    const char* body;
  } expected[] = {{"Reserves", "Two squads wait#behind the hill"}, {"Plain", "Plain"}, {"", ""}};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Narrow(battle->GetSystemTip(i).second), expected[i].title) << i;
    EXPECT_EQ(Narrow(battle->GetSystemTip(i).first), expected[i].body) << i;
  }
  // The UI string keeps only the title; without "#" it stays whole.
  SetUIString(u"Reserves#Two squads");
  Call("ShowSystemTip");
  EXPECT_EQ(UIString(0), u"Reserves");
  SetUIString(u"Plain");
  Call("ShowSystemTip");
  EXPECT_EQ(UIString(0), u"Plain");
}

TEST_F(BuiltinsUITest, ListBoxRowsTakeColourTooltipAndData) {
  SetUIString(u"tooltip one", 1);
  SetUIString(u"tooltip three", 3);
  const struct {
    // The tooltip is an index into the UI strings, not a text. -1 means no tooltip and is accepted
    // quietly, while 4 and -2 lie outside slots 0 to 3 and warn. Index 0 is the slot that also
    // holds the row's text, so that case gets row as its tooltip.
    std::vector<int32_t> extra;  // colour string index into `colours`, tooltip, data
    // Without a colour argument the row is 0xFFFFFFFF; otherwise the text is read as hexadecimal.
    uint32_t colour;
    const char* tooltip;
    int32_t data;
    const char* warning;
  } cases[] = {
      {{}, 0xFFFFFFFFu, "", 0, ""},
      {{0}, 0x80FF0000u, "", 0, ""},
      {{0, -1}, 0x80FF0000u, "", 0, ""},
      {{0, 1, 77}, 0x80FF0000u, "tooltip one", 77, ""},
      {{0, 3}, 0x80FF0000u, "tooltip three", 0, ""},
      {{0, 0}, 0x80FF0000u, "row", 0, ""},
      {{0, 4, 5}, 0x80FF0000u, "", 5, "AddUIListboxItem Invalid string index: 4"},
      {{0, -2}, 0x80FF0000u, "", 0, "AddUIListboxItem Invalid string index: -2"},
  };
  Call("ClearUIListbox", {Str("List")});
  SetUIString(u"row");
  for (const auto& c : cases) {
    std::vector<int32_t> args{Str("List")};
    // The first extra value only marks that a colour is passed; its place is taken by the handle
    // of the colour text. The others go through unchanged.
    for (size_t i = 0; i < c.extra.size(); ++i) args.push_back(i == 0 ? Str("80FF0000") : c.extra[i]);
    CallWith("AddUIListboxItem", args);
    const CUIListBoxItem& item = list->GetItem(list->GetItemCount() - 1);
    SCOPED_TRACE(list->GetItemCount());
    EXPECT_EQ(Narrow(item.text), "row");
    EXPECT_EQ(item.colour, c.colour);
    EXPECT_EQ(Narrow(item.tooltip), c.tooltip);
    // A bad tooltip index costs only the tooltip: the row is still added and keeps its data, 5 in
    // that case.
    EXPECT_EQ(item.data, c.data);
    EXPECT_EQ(Warnings(), c.warning[0] ? Lines{c.warning} : Lines{});
  }
  EXPECT_EQ(list->GetItemCount(), static_cast<int32_t>(std::size(cases)));
  Call("ClearUIListbox", {Str("List")});
  EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(BuiltinsUITest, RadioGroupsWithinTheNamedObjectsScreen) {
  CUIButton* radios[3];
  // The three buttons share group 4 and carry the values 10, 11 and 12.
  for (int16_t i = 0; i < 3; ++i) {
    radios[i] = ui.Widget<CUIButton>(("Radio" + std::to_string(i)).c_str(), panel, KernelRect{0, 0, 10, 10}, nullptr);
    radios[i]->mRadioGroup = 4;
    radios[i]->mRadioValue = static_cast<int16_t>(10 + i);
  }
  // Nothing is selected yet, which reads as 0, so a button whose value is 0 could not be told from
  // no selection.
  EXPECT_EQ(Call("GetUIGroupSelection", {Str("Label"), 4}), 0);
  // Label is no radio button; it only says which screen to search. The value 11 then picks the
  // second button.
  Call("SetUIGroupSelection", {Str("Label"), 4, 11});
  EXPECT_FALSE(radios[0]->mSelected);
  EXPECT_TRUE(radios[1]->mSelected);
  // The screen object itself serves as well as a widget on it, and a group without buttons gives
  // 0.
  EXPECT_EQ(Call("GetUIGroupSelection", {Str("Panel"), 4}), 11);
  EXPECT_EQ(Call("GetUIGroupSelection", {Str("Panel"), 5}), 0);
}

TEST_F(BuiltinsUITest, TriggerActsAtTheNextUpdate) {
  // The call only leaves a request: no click has arrived when it returns.
  Call("TriggerUIObject", {Str("Box"), 1});
  EXPECT_TRUE(box->clicks.empty());
  ui.clock.now += 100;
  ui.Manager().Update();
  EXPECT_EQ(box->clicks, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}}));
  // A second update shows that the request was used up and does not click again.
  ui.clock.now += 100;
  ui.Manager().Update();
  EXPECT_EQ(box->clicks.size(), 1u);
}

TEST_F(BuiltinsUITest, MovesPlacesAndArrowsOnTheScreen) {
  // Placing: the client rectangle's corner goes to the point; children follow.
  box->mMoveTargetX = 7;
  Call("PlaceUIObject", {Str("Box"), 600, 500});
  EXPECT_EQ(box->GetClientX(), 600);
  EXPECT_EQ(box->GetClientY(), 500);
  // Child keeps its distance of 10 from Box's corner: 600 + 10 = 610.
  EXPECT_EQ(child->GetX(), 610);
  // Placing ends any move. The target of 7 planted above goes back to -1, the value that stands
  // for no move.
  EXPECT_EQ(box->mMoveTargetX, -1);
  EXPECT_EQ(box->mMoveTargetY, -1);

  // A move to where the object stands starts nothing.
  ui.Manager().mObjectMoved = false;
  Call("SetUIObjectMove", {Str("Box"), 600, 500, 2});
  EXPECT_EQ(box->mMoveTargetX, -1);
  EXPECT_EQ(Call("IsUIObjectMoving"), 0);

  // A speed of 0 or less places the object at once.
  for (int32_t speed : {0, -3}) {
    // The speed is worked into the position so that the two rounds have different targets, 200 and
    // 197, and the second must really move the box.
    Call("SetUIObjectMove", {Str("Box"), 200 + speed, 300, speed});
    EXPECT_EQ(box->GetX(), 200 + speed);
    EXPECT_EQ(box->GetY(), 300);
    EXPECT_EQ(box->mMoveTargetX, -1);
    EXPECT_EQ(Call("IsUIObjectMoving"), 0);
  }

  // Speed 2: twenty steps of a twentieth of the way.
  Call("PlaceUIObject", {Str("Box"), 200, 300});
  Call("SetUIObjectMove", {Str("Box"), 400, 300, 2});
  EXPECT_EQ(box->mMoveTargetX, 400);
  // The way is 400 - 200 = 200 pixels, and a twentieth of it is 10 a step; the height does not
  // change, so that step is 0.
  EXPECT_FLOAT_EQ(box->mMoveStepX, 10.0f);
  EXPECT_FLOAT_EQ(box->mMoveStepY, 0.0f);
  EXPECT_EQ(Call("IsUIObjectMoving"), 1);
  ui.Show("Panel");
  // Five steps of 10 from 200 reach 250, with the move still going.
  ui.Tick(5);
  EXPECT_EQ(box->GetX(), 250);
  EXPECT_EQ(Call("IsUIObjectMoving"), 1);
  // Thirty ticks are more than the fifteen steps left, yet the box stops exactly on 400 and the
  // move ends.
  ui.Tick(30);
  EXPECT_EQ(box->GetX(), 400);
  EXPECT_EQ(Call("IsUIObjectMoving"), 0);

  // Colours are hexadecimal with or without 0x. The last four numbers are thousandths, so that
  // scripts can pass fractions as integers: 20000 is 20, 1500 is 1.5, -250 is -0.25 and 1000 is 1.
  Call("ArrowUIObject", {Str("Box"), 512, 384, Str("FF00FF00"), Str("0xFF000000"), 20000, 1500, -250, 1000});
  ASSERT_EQ(ui.Manager().Frame().arrows.size(), 1u);
  const TUIArrow& arrow = ui.Manager().Frame().arrows[0];
  EXPECT_EQ(arrow.fill, 0xFF00FF00u);
  EXPECT_EQ(arrow.border, 0xFF000000u);
  EXPECT_FLOAT_EQ(arrow.startX, 512.0f);
  EXPECT_FLOAT_EQ(arrow.startY, 384.0f);
  // The arrow starts at the given point and ends at the middle of the object's client rectangle.
  EXPECT_FLOAT_EQ(arrow.endX, static_cast<float>(box->GetClientX() + box->GetClientWidth() / 2));
  EXPECT_FLOAT_EQ(arrow.endY, static_cast<float>(box->GetClientY() + box->GetClientHeight() / 2));
  EXPECT_FLOAT_EQ(arrow.size, 20.0f);
  EXPECT_FLOAT_EQ(arrow.flare, 1.5f);
  EXPECT_FLOAT_EQ(arrow.curve, -0.25f);
  EXPECT_FLOAT_EQ(arrow.extent, 1.0f);
}

TEST_F(BuiltinsUITest, PositionsAndSizesScaleToTheScreen) {
  // While this driver lives, the built-ins reach its objects and not those of the fixture. Scripts
  // give positions for a screen of 1024 by 768, so here both scales are 1.25.
  CUIDriver wide(1280, 960);
  CUIObject* root = wide.Screen("Wide", 1);
  CUIObject* item = wide.Add("Item", root, KernelRect{100, 100, 200, 150});
  // 512 * 1.25 = 640 and 384 * 1.25 = 480.
  Call("PlaceUIObject", {Str("Item"), 512, 384});
  EXPECT_EQ(item->GetX(), 640);
  EXPECT_EQ(item->GetY(), 480);
  // An arrow's start is scaled the same way: 100 becomes 125.
  Call("ArrowUIObject", {Str("Item"), 100, 100, Str("FF"), Str("FF"), 0, 0, 0, 0});
  ASSERT_EQ(wide.Manager().Frame().arrows.size(), 1u);
  EXPECT_FLOAT_EQ(wide.Manager().Frame().arrows[0].startX, 125.0f);
  EXPECT_FLOAT_EQ(wide.Manager().Frame().arrows[0].startY, 125.0f);
  // Far off any screen, positions and sizes stop at 2^24 pixels, with nothing overflowing on
  // the way.
  constexpr int32_t kFar = 1 << 24;
  Call("PlaceUIObject", {Str("Item"), INT32_MAX, INT32_MIN});
  // Only the corner is limited; the size stays that of the scaled widget, 125 by 62, with the half
  // pixel of 62.5 cut.
  EXPECT_EQ(item->GetRect(), (KernelRect{kFar, -kFar, kFar + 125, -kFar + 62}));
  Call("SetUIObjectSize", {Str("Item"), INT32_MAX, INT32_MIN});
  // A negative size is limited but not refused: the bottom edge lies 2^24 above the top one, at -2
  // * 2^24.
  EXPECT_EQ(item->GetRect(), (KernelRect{kFar, -kFar, 2 * kFar, -2 * kFar}));
  Call("SetUIObjectMove", {Str("Item"), INT32_MIN, INT32_MAX, INT32_MAX});
  EXPECT_EQ(item->mMoveTargetX, -kFar);
  EXPECT_EQ(item->mMoveTargetY, kFar);

  // On the 1280 by 960 screen, width 83 becomes 103.75 and is cut to 103, so the right edge is 125
  // + 103 = 228. Height 10 becomes 12.5 and is cut to 12, which puts the bottom at 137.
  const struct {
    int32_t screenWidth, screenHeight;
    // The flags are bits: 1 keeps the centre in place, and 2 scales both sides by the smaller
    // factor. On 1280 by 768 the factors are 1.25 and 1.0, so a width of 100 becomes 125 without
    // bit 2 and stays 100 with it.
    std::vector<int32_t> size;  // width, height, [flags]
    // With bit 1 the corner moves by half the change, cut towards zero. Going from 100 to 141
    // wide, the change of 41 halves to 20, so the left edge goes from 100 to 80 and the right edge
    // is 80 + 141 = 221.
    KernelRect rect;
  } cases[] = {
      {1024, 768, {101, 51}, {100, 100, 201, 151}},
      // 1.25 by 1.25; 10.4 and 2.5 pixels are cut.
      {1280, 960, {83, 10}, {125, 125, 228, 137}},
      {1280, 960, {83, 10, 2}, {125, 125, 228, 137}},
      // Both by the smaller scale, 1.0 here; flags 3 also keep the centre.
      {1280, 768, {100, 50, 3}, {137, 100, 237, 150}},
      {1280, 768, {100, 50, 2}, {125, 100, 225, 150}},
      {1280, 768, {100, 50, 0}, {125, 100, 250, 150}},
      // The centre stays: half the change each way.
      {1024, 768, {60, 30, 1}, {120, 110, 180, 140}},
      {1024, 768, {141, 70, 1}, {80, 90, 221, 160}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.screenWidth) + " x " + std::to_string(c.screenHeight));
    // Each case gets a driver of its own, as the scale comes from the screen size it is built
    // with.
    CUIDriver screen(c.screenWidth, c.screenHeight);
    CUIObject* sized = screen.Add("Sized", screen.Screen("Sizes", 1), KernelRect{100, 100, 200, 150});
    std::vector<int32_t> args{Str("Sized")};
    args.insert(args.end(), c.size.begin(), c.size.end());
    CallWith("SetUIObjectSize", args);
    EXPECT_EQ(sized->GetRect(), c.rect);
  }
}

TEST_F(BuiltinsUITest, DebugListNamesAreBounded) {
  Call("SetDebugUIObject", {Str("List")});
  EXPECT_STREQ(Handler().mDebugUIObjectName, "List");
  // The longest name accepted is 31 characters.
  const std::string longest(31, 'L');
  Call("SetDebugUIObject", {Str(longest)});
  EXPECT_EQ(Handler().mDebugUIObjectName, longest);
  // One character more is refused whole and not cut, so the name set before stays in force.
  Call("SetDebugUIObject", {Str(std::string(32, 'M'))});
  EXPECT_EQ(Handler().mDebugUIObjectName, longest);
  EXPECT_EQ(Warnings(), Lines{"SetDebugUIObject UI object name too long (max is 31): " + std::string(32, 'M')});
}

// Log and the battle's own messages go to one list: the battle's log list when it has one, else
// the list a script named with SetDebugUIObject; with neither, nowhere.
TEST_F(BuiltinsUITest, LogLinesGoToTheBattlesListOrTheOneAScriptNamed) {
  // Lines logged before a list is known are dropped, not kept for later: they are missing from the
  // full comparison further down.
  Call("Log", {Str("before any list")});
  battle->LogMessage("nor this %d", 1);
  EXPECT_TRUE(seams.ui.logLines.empty());
  Call("SetDebugUIObject", {Str("ScriptLog")});
  Call("Log", {Str("Turn"), 3, 4});
  battle->LogMessage("**WARNING:  Could not find BONUS %s", "X");
  // Script text has to be treated as data. Used as a printf format, %s and %n would read and write
  // through arguments that were never passed; here they come out as typed.
  Call("Log", {Str("%s%n")});
  EXPECT_EQ(seams.ui.logLines,
            (Lines{"ScriptLog: Turn: 3 4", "ScriptLog: **WARNING:  Could not find BONUS X", "ScriptLog: %s%n"}));
  // The name set by the script is still in place, so this shows that the battle's own list wins
  // over it.
  ScreenState(battle).mLogListName = "BattleLog";
  Call("Log", {Str("own")});
  battle->LogMessage("mine");
  EXPECT_EQ(seams.ui.logLines.back(), "BattleLog: mine");
  EXPECT_EQ(seams.ui.logLines[seams.ui.logLines.size() - 2], "BattleLog: own");
}

TEST_F(BuiltinsUITest, ScreensShowFilledAndAnimated) {
  CScopedStringStore strings;
  // A widget's text is found under the name given to ShowUIScreen, an underscore and the widget's
  // name, here IDS_PANEL and LABEL.
  strings.Set("IDS_PANEL_LABEL", u"Orders");
  CUIImage* other = ui.Widget<CUIImage>("Other", panel, KernelRect{0, 0, 10, 10}, nullptr, -1, -1);
  ASSERT_EQ(ui.Anim("Panel", "Open", {"MOVE Box 0 100 0 3"}), 1);
  EXPECT_EQ(Call("IsUIScreenActive", {Str("Panel")}), 0);
  // The last argument pairs objects with textures: a dollar sign separates the pairs and a colon
  // the object from its texture. The animation is found although its case differs.
  Call("ShowUIScreen", {Str("Panel"), Str("open"), Str("IDS_PANEL"), Str("Picture:A$Other:B")});
  EXPECT_EQ(Call("IsUIScreenActive", {Str("Panel")}), 1);
  EXPECT_EQ(Text("Label"), "Orders");
  EXPECT_EQ(picture->GetTexture().handle, ui.textures.handles["DATA/UI/TEXTURES/A.TGA"]);
  EXPECT_EQ(other->GetTexture().handle, ui.textures.handles["DATA/UI/TEXTURES/B.TGA"]);
  EXPECT_NE(picture->GetTexture().handle, other->GetTexture().handle);
  EXPECT_EQ(ui.Manager().GetAnimPlayer().GetRunningCount(), 1);
  Call("HideUIScreen", {Str("Panel")});
  EXPECT_EQ(Call("IsUIScreenActive", {Str("Panel")}), 0);
  // Without image tags the images keep theirs.
  Call("ShowUIScreen", {Str("Panel"), Str("none"), Str("IDS_PANEL")});
  EXPECT_EQ(Call("IsUIScreenActive", {Str("Panel")}), 1);
  EXPECT_EQ(picture->GetTexture().handle, ui.textures.handles["DATA/UI/TEXTURES/A.TGA"]);
}

TEST_F(BuiltinsUITest, BriefingSetUpAndBattleFlags) {
  // The count kept is the number of arguments given, so the optional fourth makes it 4.
  Call("SetBriefingScreen", {Str("Briefing"), Str("Anim1"), Str("IDS_DUEL_INTRO"), Str("Map:DUEL_MAP")});
  EXPECT_EQ(ScreenState(battle).mBriefingCount, 4);
  EXPECT_STREQ(ScreenState(battle).mBriefingArgs[3], "Map:DUEL_MAP");
  // A shorter set-up must also empty the fourth slot, or the map of the one before would stay in
  // it.
  Call("SetBriefingScreen", {Str("Briefing"), Str("Anim2"), Str("IDS_X")});
  EXPECT_EQ(ScreenState(battle).mBriefingCount, 3);
  EXPECT_STREQ(ScreenState(battle).mBriefingArgs[1], "Anim2");
  EXPECT_STREQ(ScreenState(battle).mBriefingArgs[3], "");
  // A page too long is refused whole, and the set-up before stays.
  Call("SetBriefingScreen", {Str("Other"), Str("Anim3"), Str(std::string(256, 'x'))});
  EXPECT_EQ(ScreenState(battle).mBriefingCount, 3);
  EXPECT_STREQ(ScreenState(battle).mBriefingArgs[0], "Briefing");
  ASSERT_EQ(Warnings().size(), 1u);
  Call("SetBriefingScreen", {Str("Other"), Str("Anim3"), Str(std::string(255, 'x'))});
  EXPECT_EQ(std::string(ScreenState(battle).mBriefingArgs[2]), std::string(255, 'x'));

  // A script's ShowBriefing is a request the battle takes up once no UI animation runs.
  ScreenState(battle).mBriefingStage = 0;
  Call("ShowBriefing");
  EXPECT_EQ(seams.ui.calls.back(), "briefing 0");
  EXPECT_EQ(ScreenState(battle).mBriefingStage, 1);

  // Any value but 0 locks, and it is stored as 1.
  Call("LockUI", {7});
  EXPECT_EQ(ScreenState(battle).mUILocked, 1);
  Call("LockUI", {0});
  EXPECT_EQ(ScreenState(battle).mUILocked, 0);
  // The stored flag is the reverse of the argument: showing 0 sets hidden to 1.
  Call("ShowCustomUI", {0});
  EXPECT_EQ(ScreenState(battle).mCustomUIHidden, 1);
  Call("ShowCustomUI", {2});
  EXPECT_EQ(ScreenState(battle).mCustomUIHidden, 0);
  EXPECT_EQ(Warnings(), Lines{});
}

// UI and campaign scripts run without a battle: the built-ins reach the UI all the same.
class BuiltinsUIWithoutBattleTest : public builtinstest::BuiltinsTest {};

TEST_F(BuiltinsUIWithoutBattleTest, ObjectsAreReachedAndBattleFlagsLeftAlone) {
  // Only a UI exists here, with no battle behind the handler.
  CUIDriver ui;
  CUIObject* root = ui.Screen("Menu", 1);
  ui.Widget<CUIText>("Caption", root, KernelRect{0, 0, 10, 10});
  Handler().mUIStrings[0] = u"Campaign#Act one";
  Call("SetUIObjectString", {Str("Caption")});
  // Setting an object's text does not split at the hash; only a system tip does that.
  EXPECT_EQ(ui.Text("Caption"), "Campaign#Act one");
  Call("ShowUIScreen", {Str("Menu"), Str("None"), Str("IDS_NONE")});
  EXPECT_TRUE(ui.Shown("Menu"));
  // These calls act on battle state. Without a battle they do nothing and stay quiet, so one
  // script can run in both places.
  for (const char* name : {"ShowSystemTip", "ShowBriefing"}) Call(name);
  Call("LockUI", {1});
  Call("ShowCustomUI", {0});
  Call("SetBriefingScreen", {Str("A"), Str("B"), Str("C")});
  EXPECT_EQ(Warnings(), Lines{});
}

}  // namespace
