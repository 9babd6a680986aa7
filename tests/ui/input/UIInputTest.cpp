#include "ui/manager/UIManager.h"

#include "kernel/GamepadState.h"
#include "support/Fatal.h"
#include "support/TestPaths.h"
#include "support/UIDriver.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIEditBox.h"
#include "ui/widgets/UIListBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Trail = std::vector<std::string>;

Trail& Heard() {
  static Trail heard;
  return heard;
}

std::string MessageName(uint32_t message) {
  switch (message) {
    case WM_MOUSEMOVE: return "move";
    case WM_LBUTTONDOWN: return "down";
    case WM_LBUTTONUP: return "up";
    case WM_RBUTTONDOWN: return "rdown";
    case WM_RBUTTONUP: return "rup";
    case WM_KEYDOWN: return "keydown";
    case WM_KEYUP: return "keyup";
    case WM_CHAR: return "char";
    default: return std::to_string(message);
  }
}

// Records what reaches it and answers as told; focusable, so the mouse stops on it.
class CInputObject : public CUIObject {
 public:
  CInputObject(UIObjectId id, CUIObject* parent) : CUIObject(id, parent) { mFocusable = true; }
  bool HandleMouse(uint32_t message, int32_t x, int32_t y, UIWParam, UILParam) override {
    Heard().push_back(std::string(GetName()) + " " + MessageName(message) + " " + std::to_string(x) + "," +
                      std::to_string(y));
    return takesMouse;
  }
  bool HandleKeyboard(uint32_t message, UIWParam wParam, UILParam) override {
    Heard().push_back(std::string(GetName()) + " " + MessageName(message) + " " + std::to_string(wParam));
    return takesKeys;
  }
  bool WantsKeyboard() override { return wantsKeys; }
  void OnHotkey() override { Heard().push_back(std::string(GetName()) + " hotkey"); }
  void OnFocusGained() override {
    CUIObject::OnFocusGained();
    Heard().push_back(std::string(GetName()) + " gained");
  }
  void OnFocusLost() override {
    CUIObject::OnFocusLost();
    Heard().push_back(std::string(GetName()) + " lost");
  }
  void OnMouseEnter() override { Heard().push_back(std::string(GetName()) + " enter"); }
  void OnMouseLeave() override { Heard().push_back(std::string(GetName()) + " leave"); }

  bool takesMouse = true;
  bool takesKeys = false;
  bool wantsKeys = false;
};

class UIInputTest : public ::testing::Test {
 protected:
  void SetUp() override { Heard().clear(); }
  Trail Take() {
    Trail out = Heard();
    Heard().clear();
    return out;
  }
  CUIDriver ui;
};

TEST_F(UIInputTest, DuringATransitionEveryMessageIsSwallowed) {
  ui.Screen("Menu", 0);
  auto* item = ui.Add<CInputObject>("Item", ui.Find("Menu"), {0, 0, 100, 100});
  item->mHotKey = 'A';
  ui.Screen("Next", 0);
  ui.Show("Menu");
  ui.Manager().SetTransitionEnabled(true);
  ui.Show("Next");
  ASSERT_TRUE(ui.Manager().IsTransitionRunning());
  // Taken, so that no key gets a pressed edge in the key table.
  EXPECT_TRUE(ui.KeyDown('A'));
  EXPECT_TRUE(ui.KeyUp('A'));
  EXPECT_TRUE(ui.Send(WM_CHAR, 'a'));
  EXPECT_TRUE(ui.MouseDown(50, 50));
  EXPECT_TRUE(ui.MouseMove(60, 60));
  EXPECT_TRUE(ui.Send(WM_ACTIVATEAPP, 1));
  EXPECT_TRUE(ui.Send(WM_PAINT));
  EXPECT_EQ(Take(), Trail{});
  ui.Tick(10);
  EXPECT_FALSE(ui.Manager().IsTransitionRunning());
  EXPECT_FALSE(ui.KeyDown('A'));
}

TEST_F(UIInputTest, HotKeysFireOnKeyDownOnlyNeverWhileTypingNorBelowAModalScreen) {
  CUIObject* menu = ui.Screen("Menu", 0);
  auto* options = ui.Add<CInputObject>("Options", menu, {0, 0, 100, 100});
  options->mHotKey = 'O';
  auto* name = ui.Widget<CUIEditBox>("Name", menu, KernelRect{0, 200, 100, 220});
  ui.Show("Menu");

  EXPECT_TRUE(ui.KeyDown('O'));
  EXPECT_FALSE(ui.KeyUp('O'));
  // A character presses no hot key: the keyboard target, the edit box, takes it.
  EXPECT_TRUE(ui.Send(WM_CHAR, 'O'));
  EXPECT_EQ(Take(), Trail{"OPTIONS hotkey"});

  // Typing into the focused edit box: the box takes the key-down (no hot key, and the key
  // table gets no pressed edge) and the character.
  ui.Manager().SetFocus(name);
  EXPECT_TRUE(ui.KeyDown('O'));
  EXPECT_TRUE(ui.Send(WM_CHAR, 'o'));
  EXPECT_EQ(Take(), Trail{});
  EXPECT_EQ(uitest::Narrow(name->GetTextRef().GetText()), "Oo");
  ui.Manager().ReleaseFocus();
  EXPECT_TRUE(ui.KeyDown('O'));
  EXPECT_EQ(Take(), Trail{"OPTIONS hotkey"});

  // A modal screen without the key keeps it from the screens below; its own keys work.
  CUIObject* dialog = ui.Screen("Dialog", 5, UI_SCREEN_MODAL);
  ui.Add<CInputObject>("Yes", dialog)->mHotKey = 'Y';
  ui.Show("Dialog");
  EXPECT_FALSE(ui.KeyDown('O'));
  EXPECT_TRUE(ui.KeyDown('Y'));
  EXPECT_EQ(Take(), Trail{"YES hotkey"});
  // Without the modal flag the key goes through.
  ui.Manager().FindScreenOfObject(dialog)->flags = UI_SCREEN_PLAIN;
  EXPECT_TRUE(ui.KeyDown('O'));
  EXPECT_EQ(Take(), Trail{"OPTIONS hotkey"});
}

TEST_F(UIInputTest, KeysGoToTheFocusFirstThenTheKeyboardTargetOfTheTopScreen) {
  CUIObject* menu = ui.Screen("Menu", 0);
  auto* low = ui.Add<CInputObject>("Low", menu);
  low->wantsKeys = true;
  CUIObject* panel = ui.Screen("Panel", 3);
  auto* plain = ui.Add<CInputObject>("Plain", panel);
  auto* high = ui.Add<CInputObject>("High", panel);
  high->wantsKeys = true;
  high->takesKeys = true;
  ui.Show("Menu");
  ui.Show("Panel");

  // The top screen's target answers; its answer is the hook's.
  EXPECT_TRUE(ui.Send(WM_CHAR, 'x'));
  high->takesKeys = false;
  EXPECT_FALSE(ui.Send(WM_CHAR, 'y'));
  EXPECT_EQ(Take(), (Trail{"HIGH char 120", "HIGH char 121"}));
  // A hidden or disabled object is no target: the next screen down has one.
  high->SetVisible(false, false);
  EXPECT_FALSE(ui.Send(WM_KEYUP, 'z'));
  EXPECT_EQ(Take(), Trail{"LOW keyup 122"});
  // A modal screen without a target stops the search.
  ui.Manager().FindScreenOfObject(panel)->flags = UI_SCREEN_MODAL;
  EXPECT_FALSE(ui.Send(WM_CHAR, 'w'));
  EXPECT_EQ(Take(), Trail{});

  // The focus is offered every key first; what it takes goes no further.
  plain->takesKeys = true;
  ui.Manager().SetFocus(plain);
  Take();
  EXPECT_TRUE(ui.KeyDown('Q'));
  EXPECT_EQ(Take(), Trail{"PLAIN keydown 81"});
  // A disabled focus is passed over.
  plain->SetEnabled(false, false);
  high->SetVisible(true, false);
  EXPECT_FALSE(ui.Send(WM_CHAR, 'v'));
  EXPECT_EQ(Take(), Trail{"HIGH char 118"});
}

TEST_F(UIInputTest, TheMouseReachesTheObjectUnderItNeverBelowAModalScreen) {
  CUIObject* menu = ui.Screen("Menu", 0);
  auto* button = ui.Add<CInputObject>("Button", menu, {100, 100, 200, 200});
  // A child that is neither focusable nor has a tooltip is passed through to its parent.
  CUIObject* label = ui.Add("Label", button, {100, 100, 150, 150});
  (void)label;
  CUIObject* popup = ui.Screen("Popup", 4, UI_SCREEN_PLAIN, {0, 0, 50, 50});
  ui.Add<CInputObject>("Close", popup, {0, 0, 50, 50});
  ui.Show("Menu");
  ui.Show("Popup");

  EXPECT_TRUE(ui.MouseDown(120, 120));
  EXPECT_TRUE(ui.MouseDown(10, 10));
  EXPECT_EQ(Take(), (Trail{"BUTTON down 120,120", "CLOSE down 10,10"}));
  // A tooltip makes the label a place the mouse stops.
  label->SetTooltipText(u"Tip", 0);
  EXPECT_FALSE(ui.MouseMove(120, 120));
  EXPECT_EQ(Take(), Trail{});
  label->SetTooltipText(u"", 0);

  // A suspended screen is not hit; a modal one hides everything below it.
  ui.Manager().SetScreenStateFlag("Popup", 1);
  EXPECT_FALSE(ui.MouseDown(10, 10));
  ui.Manager().SetScreenStateFlag("Popup", 0);
  ui.Manager().FindScreenOfObject(popup)->flags = UI_SCREEN_MODAL;
  EXPECT_FALSE(ui.MouseDown(120, 120));
  EXPECT_EQ(Take(), Trail{});

  // The mouse can be switched off, and a disabled object is no target.
  ui.Manager().FindScreenOfObject(popup)->flags = UI_SCREEN_PLAIN;
  ui.Manager().mMouseInputEnabled = false;
  EXPECT_FALSE(ui.MouseDown(120, 120));
  ui.Manager().mMouseInputEnabled = true;
  button->SetEnabled(false, false);
  EXPECT_FALSE(ui.MouseDown(120, 120));
  EXPECT_EQ(Take(), Trail{});
}

TEST_F(UIInputTest, APressOnNothingTakesTheFocusAway) {
  CUIObject* menu = ui.Screen("Menu", 0, UI_SCREEN_PLAIN, {0, 0, 300, 300});
  auto* field = ui.Add<CInputObject>("Field", menu, {0, 0, 100, 20});
  field->takesMouse = false;
  ui.Show("Menu");
  ui.Manager().SetFocus(field);
  EXPECT_FALSE(ui.MouseMove(500, 500));
  EXPECT_EQ(ui.Manager().mFocus, field);
  EXPECT_FALSE(ui.MouseDown(500, 500));
  EXPECT_EQ(ui.Manager().mFocus, nullptr);
  // The focus saw the press first, then lost the focus.
  EXPECT_EQ(Take(), (Trail{"FIELD gained", "FIELD move 500,500", "FIELD down 500,500", "FIELD lost"}));

  ui.Manager().SetFocus(field);
  EXPECT_FALSE(ui.Send(WM_ACTIVATEAPP, 0));
  EXPECT_FALSE(ui.Send(WM_ACTIVATEAPP, 1));
  EXPECT_EQ(Take(), (Trail{"FIELD gained", "FIELD lost", "FIELD gained"}));
}

class UIDragTest : public UIInputTest {
 protected:
  // A panel of 300 x 200 at (100, 100) with a 20-unit title band.
  CInputObject* Panel(int32_t draggable, CUIDriver& driver) {
    CUIObject* root = driver.Screen("Screen", 0);
    auto* panel = driver.Add<CInputObject>("Panel", root, {100, 100, 400, 300});
    panel->mDragBand = draggable;
    driver.Show("Screen");
    return panel;
  }
};

TEST_F(UIDragTest, APressInTheBandReleasedWithinSixPixelsClicks) {
  CInputObject* panel = Panel(20, ui);
  EXPECT_FALSE(ui.MouseDown(150, 110));
  EXPECT_EQ(ui.Manager().mDragState, 1);
  EXPECT_FALSE(ui.MouseMove(155, 115));
  EXPECT_FALSE(ui.MouseUp(155, 115));
  // Only the release reaches the object; nothing moved.
  EXPECT_EQ(Take(), Trail{"PANEL up 155,115"});
  EXPECT_EQ(panel->GetRect(), (KernelRect{100, 100, 400, 300}));
  EXPECT_EQ(ui.Manager().mDragState, 0);
  EXPECT_EQ(ui.Manager().mFocus, nullptr);
  // Below the band the press is the object's.
  EXPECT_TRUE(ui.MouseDown(150, 120));
  EXPECT_EQ(Take(), Trail{"PANEL down 150,120"});
}

TEST_F(UIDragTest, SixPixelsStartADragWhoseDropTellsTheScreensScript) {
  std::string folder = testsupport::MakeTempDir("drag");
  testsupport::WriteFileBytes(folder + "/DROP.BSF",
                              "FUNCTION UI_OBJ_HANDLE(ID)\n{\n}\n"
                              "FUNCTION UI_OBJ_UPDATE(MOUSEX, MOUSEY, BUTTONS, OVER, DRAGGING, FLAGS)\n{\n"
                              "  Log(MOUSEX, MOUSEY, BUTTONS, OVER, DRAGGING, FLAGS)\n}\n");
  CUIDriver big(2048, 1536);
  CInputObject* panel = Panel(20, big);
  CUIObject* target = big.Add<CInputObject>("Target", big.Find("Screen"), {600, 100, 700, 200});
  big.Find("Screen")->BindScript(0, "DROP.BSF", folder.c_str(), &big.scriptHandler);
  // The band is 40 pixels at 1536 lines.
  EXPECT_FALSE(big.MouseDown(300, 239));
  EXPECT_FALSE(big.MouseMove(305, 239));
  EXPECT_EQ(big.Manager().mDragState, 1);
  EXPECT_FALSE(big.MouseMove(306, 239));
  EXPECT_EQ(big.Manager().mDragState, 2);
  EXPECT_EQ(panel->GetRect(), (KernelRect{206, 200, 806, 600}));
  EXPECT_FALSE(big.MouseMove(1250, 300));
  EXPECT_EQ(panel->GetRect(), (KernelRect{1150, 261, 1750, 661}));
  EXPECT_FALSE(big.MouseUp(1250, 300));
  // The drop, in virtual units, names what lies under the mouse other than the dragged panel.
  ASSERT_EQ(big.scriptHandler.logged.size(), 1u);
  EXPECT_EQ(big.scriptHandler.logged[0],
            (std::vector<int32_t>{625, 150, 0, target->GetId().value, panel->GetId().value, 1}));
  EXPECT_EQ(Take(), Trail{});
  EXPECT_EQ(big.Manager().mDragState, 0);
  EXPECT_EQ(big.Manager().mDragged, nullptr);
}

TEST_F(UIDragTest, ARightButtonAbandonsTheDrag) {
  CInputObject* panel = Panel(20, ui);
  ui.MouseDown(150, 110);
  ui.MouseMove(170, 110);
  EXPECT_EQ(ui.Manager().mDragState, 2);
  EXPECT_TRUE(ui.MouseDown(170, 110, true));
  EXPECT_EQ(ui.Manager().mDragState, 0);
  EXPECT_EQ(ui.Manager().mFocus, nullptr);
  // The drag ends without telling the panel it lost the focus; the right press reaches it.
  EXPECT_EQ(Take(), Trail{"PANEL rdown 170,110"});
  ui.MouseMove(200, 110);
  EXPECT_EQ(panel->GetRect(), (KernelRect{120, 100, 420, 300}));
}

TEST_F(UIDragTest, TheCornerResizesOnlyAListBox) {
  CInputObject* panel = Panel(20, ui);
  // The corner square of a panel takes the press and does nothing with it.
  EXPECT_FALSE(ui.MouseDown(395, 295));
  EXPECT_EQ(ui.Manager().mDragState, 0);
  ui.MouseUp(395, 295);
  EXPECT_EQ(Take(), Trail{"PANEL up 395,295"});

  KernelRect box{500, 100, 700, 300};
  auto* list = ui.Widget<CUIListBox>("List", ui.Find("Screen"), box, box, "f.tga", "c.tga", "s.tga");
  list->mDragBand = 20;
  EXPECT_FALSE(ui.MouseDown(695, 295));
  EXPECT_EQ(ui.Manager().mDragState, 1);
  EXPECT_TRUE(ui.Manager().mDragResize);
  ui.MouseMove(715, 305);
  ui.MouseUp(715, 305);
  EXPECT_EQ(list->GetRect(), (KernelRect{500, 100, 720, 310}));
  EXPECT_EQ(panel->GetRect(), (KernelRect{100, 100, 400, 300}));
}

TEST_F(UIDragTest, ANegativeValueGivesTheBandWithoutACorner) {
  CInputObject* panel = Panel(-20, ui);
  // The corner is an ordinary part of the object; the band is 20 pixels on 768 lines.
  EXPECT_TRUE(ui.MouseDown(395, 295));
  EXPECT_TRUE(ui.MouseUp(395, 295));
  EXPECT_TRUE(ui.MouseDown(150, 120));
  EXPECT_FALSE(ui.MouseDown(150, 119));
  EXPECT_EQ(ui.Manager().mDragState, 1);
  ui.MouseMove(150, 140);
  ui.MouseUp(150, 140);
  EXPECT_EQ(panel->GetRect(), (KernelRect{100, 121, 400, 321}));
  EXPECT_EQ(Take(), (Trail{"PANEL down 395,295", "PANEL up 395,295", "PANEL down 150,120"}));
}

TEST_F(UIInputTest, TheHoverFollowsTheMouse) {
  CUIObject* menu = ui.Screen("Menu", 0);
  ui.Add<CInputObject>("A", menu, {0, 0, 100, 100});
  ui.Add<CInputObject>("B", menu, {200, 0, 300, 100});
  ui.Show("Menu");
  ui.Manager().UpdateHover(50, 50);
  ui.Manager().UpdateHover(60, 60);
  ui.Manager().UpdateHover(250, 50);
  ui.Hide("Menu");
  // A screen that went away does not hear the mouse leave.
  ui.Manager().UpdateHover(150, 50);
  EXPECT_EQ(Take(), (Trail{"A enter", "A leave", "B enter"}));
  EXPECT_EQ(ui.Manager().mHover, nullptr);
}

class UIGamepadTest : public UIInputTest {
 protected:
  CUIButton* Button(const char* name, int32_t cx, int32_t cy, CUIObject* parent) {
    auto* button = new CUIButton(ui.Manager().NextObjectId(), parent, {cx - 20, cy - 20, cx + 20, cy + 20}, nullptr);
    button->SetName(name);
    button->mGamepadSelectable = true;
    return button;
  }
  void TearDown() override { gGamepadState.mPads[0].active = false; }
};

TEST_F(UIGamepadTest, SelectionMovesWithinTheConeToTheSmallestScore) {
  CUIObject* menu = ui.Screen("Menu", 0, UI_SCREEN_DPAD);
  Button("Start", 500, 400, menu);
  Button("Far", 700, 400, menu);       // straight right: 200 away
  Button("Near", 560, 350, menu);      // up and right, inside the cone: wins
  Button("Steep", 540, 300, menu);     // nearer still, but outside the cone
  CUIButton* off = Button("Off", 530, 400, menu);
  off->SetEnabled(false, false);       // disabled buttons are never chosen
  Button("Left", 100, 400, menu);
  ui.Show("Menu");

  ui.Manager().mGamepadSelected = ui.Find("Start");
  ui.Manager().SelectButton(1, 0);
  EXPECT_EQ(ui.Manager().mGamepadSelected, ui.Find("Near"));
  EXPECT_TRUE(ui.Manager().IsGamepadNavigating());
  ui.Manager().SelectButton(0, -1);
  EXPECT_EQ(ui.Manager().mGamepadSelected, ui.Find("Steep"));
  // Nothing that way: the selection stays.
  ui.Manager().SelectButton(0, -1);
  EXPECT_EQ(ui.Manager().mGamepadSelected, ui.Find("Steep"));
  // Leftward from the far one: the nearer button up the cone beats the one straight across.
  ui.Manager().mGamepadSelected = ui.Find("Far");
  ui.Manager().SelectButton(-1, 0);
  EXPECT_EQ(ui.Manager().mGamepadSelected, ui.Find("Near"));
  EXPECT_FATAL_CONTAINS(ui.Manager().SelectButton(0, 0), "needs to be called with real direction values");
}

TEST_F(UIGamepadTest, AShownScreenGetsTheDefaultSelectionWhileAPadIsActive) {
  CUIObject* menu = ui.Screen("Menu", 0);
  Button("Lower", 100, 300, menu);
  Button("Upper", 250, 100, menu);
  CUIObject* pad = ui.Screen("Pad", 1, UI_SCREEN_DPAD);
  Button("Any", 100, 100, pad);
  CUIButton* first = Button("First", 900, 700, pad);
  ui.Manager().FindScreenOfObject(pad)->firstPadControl = first;

  ui.Show("Menu");
  EXPECT_EQ(ui.Manager().mGamepadSelected, nullptr);
  gGamepadState.mPads[0].active = true;
  ui.Show("Menu");
  // The nearest to the top-left corner.
  EXPECT_EQ(ui.Manager().mGamepadSelected, ui.Find("Upper"));
  ui.Show("Pad");
  EXPECT_EQ(ui.Manager().mGamepadSelected, first);
  ui.Hide("Pad");
  EXPECT_EQ(ui.Manager().mGamepadSelected, ui.Find("Upper"));
}

}  // namespace
