#include "ui/widgets/UIWheel.h"

#include "kernel/GamepadState.h"
#include "support/UIDriver.h"
#include "ui/widgets/UIButton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A wheel round the middle of a 1024 x 768 screen, radius 80, with four buttons at 0, 90, 180
// and 270 degrees, its change animation run to the end.
class UIWheelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gGamepadState = CGamepadState{};
    gGamepadState.SetPadActive(0, true);
    screen = ui.Screen("Pad", 0);
    wheel = ui.Widget<CUIWheel>("Wheel", screen, 512, 384, 64, 32, nullptr);
    wheel->SetGeometry(80.0f, 64, 32);
    ui.Show("Pad");
    items = MakeItems(4);
    wheel->ChangeItems(Entries(items), 0.0f);
    Settle();
    // The wheel takes every event it is offered: its own handlers see what it fires.
    ui.RecordEvents(wheel);
  }
  void TearDown() override { gGamepadState = CGamepadState{}; }

  std::vector<CUIButton*> MakeItems(int count) {
    std::vector<CUIButton*> made;
    for (int i = 0; i < count; ++i) made.push_back(ui.Widget<CUIButton>("Item", wheel, KernelRect{0, 0, 64, 32}, nullptr));
    return made;
  }
  static std::vector<TUIWheelItem> Entries(const std::vector<CUIButton*>& buttons) {
    std::vector<TUIWheelItem> entries;
    for (size_t i = 0; i < buttons.size(); ++i) {
      entries.push_back(TUIWheelItem{buttons[i], 0.0f, 360.0f * static_cast<float>(i) / static_cast<float>(buttons.size())});
    }
    return entries;
  }
  void Settle() {
    for (int i = 0; i < 30 && wheel->IsChanging(); ++i) ui.Tick();
    ASSERT_FALSE(wheel->IsChanging());
  }
  void Press(int32_t button) {
    gGamepadState.SetControl(0, button, true);
    ui.Tick();
    gGamepadState.SetControl(0, button, false);
  }

  CUIDriver ui;
  CUIObject* screen = nullptr;
  CUIWheel* wheel = nullptr;
  std::vector<CUIButton*> items;
};

TEST_F(UIWheelTest, AtRestTheOffsetSettlesExactlyOnTheCurrentItemTheShortWayRound) {
  for (size_t pick : {size_t{1}, size_t{3}, size_t{0}}) {
    items[pick]->Click(0, 1);  // the wheel takes the clicked item as its current one
    ASSERT_EQ(wheel->GetCurrent(), pick);
    float previous = wheel->GetOffset();
    for (int i = 0; i < 40; ++i) {
      ui.Tick();
      // Never more than one step a frame, and never through the far side.
      const float moved = std::abs(wheel->GetOffset() - previous);
      EXPECT_TRUE(moved <= 6.0f || moved >= 354.0f) << moved;
      previous = wheel->GetOffset();
    }
    EXPECT_EQ(wheel->GetOffset(), 90.0f * static_cast<float>(pick)) << pick;
  }
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i]->mSelected, i == 0) << i;
}

TEST_F(UIWheelTest, AnItemWithTheDisabledLookIsNotTakenFromAnEvent) {
  items[2]->mDisabledLook = true;
  items[2]->Click(0, 1);
  EXPECT_EQ(wheel->GetCurrent(), 0u);
  wheel->SetEnabled(false, false);
  items[1]->Click(0, 1);
  EXPECT_EQ(wheel->GetCurrent(), 0u);
}

TEST_F(UIWheelTest, ATurnTakesTheNearestItemInItsDirectionAndFiresEvent16) {
  struct Case {
    float stick;
    size_t expected;
  };
  for (const Case& c : {Case{1.0f, 1}, Case{-1.0f, 3}}) {
    items[0]->Click(0, 1);
    for (int i = 0; i < 40; ++i) ui.Tick();
    ui.events.clear();
    gGamepadState.SetAxis(0, 0, c.stick);
    ui.Tick();
    gGamepadState.SetAxis(0, 0, 0.0f);
    EXPECT_EQ(wheel->GetCurrent(), c.expected) << c.stick;
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0].ID, items[c.expected]->GetId().value);
    EXPECT_EQ(ui.events[0].EVENT, UI_WHEEL_TURN_EVENT);
    // The offset moved by the step of one 33 ms frame.
    const float step = 6.0f * 33.0f / 33.333f;
    EXPECT_NEAR(wheel->GetOffset(), c.stick > 0 ? step : 360.0f - step, 1e-3);
  }
  // Disabled items are passed over unless they may be chosen.
  items[0]->Click(0, 1);
  for (int i = 0; i < 40; ++i) ui.Tick();
  items[1]->SetEnabled(false, false);
  gGamepadState.SetAxis(0, 0, 1.0f);
  ui.Tick();
  EXPECT_EQ(wheel->GetCurrent(), 2u);
}

TEST_F(UIWheelTest, PadButtonsActionTheCurrentItemOnlyWhenItIsEnabledAndAllowed) {
  items[1]->Click(0, 1);
  ui.events.clear();
  Press(UI_WHEEL_BUTTON_ACTION);
  ASSERT_EQ(ui.events.size(), 1u);
  EXPECT_EQ(ui.events[0].ID, items[1]->GetId().value);
  EXPECT_EQ(ui.events[0].EVENT, 0);
  // Button 11 waits for its switch.
  Press(UI_WHEEL_BUTTON_ALTERNATE);
  EXPECT_EQ(ui.events.size(), 1u);
  wheel->mButton11Allowed = true;
  Press(UI_WHEEL_BUTTON_ALTERNATE);
  ASSERT_EQ(ui.events.size(), 2u);
  EXPECT_EQ(ui.events[1].EVENT, 1);
  // A disabled current item fires nothing.
  items[1]->SetEnabled(false, false);
  Press(UI_WHEEL_BUTTON_ACTION);
  EXPECT_EQ(ui.events.size(), 2u);
}

TEST_F(UIWheelTest, ItemsStandOnTheCircleWithZeroDegreesStraightUp) {
  wheel->Render(0.0f);
  struct Case {
    size_t item;
    int32_t centreX, centreY;
  };
  for (const Case& c : {Case{0, 512, 304}, Case{1, 592, 384}, Case{2, 512, 464}, Case{3, 432, 384}}) {
    const KernelRect& rect = items[c.item]->GetRect();
    EXPECT_NEAR(rect.left, c.centreX - 32, 1) << c.item;
    EXPECT_NEAR(rect.top, c.centreY - 16, 1) << c.item;
    EXPECT_EQ(rect.right - rect.left, 64);
    EXPECT_EQ(rect.bottom - rect.top, 32);
  }
}

TEST_F(UIWheelTest, ANewListFoldsTheOldOneInFansOutAndDeletesTheOldItems) {
  const UIObjectId oldId = items[0]->GetId();
  std::vector<CUIButton*> fresh = MakeItems(3);
  wheel->ChangeItems(Entries(fresh), 45.0f);
  EXPECT_TRUE(wheel->IsChanging());
  ui.Tick();
  // First half: the old items are the ones drawn, folding in.
  EXPECT_EQ(wheel->GetOutgoing().size(), 4u);
  int frames = 1;
  for (; frames < 30 && wheel->IsChanging(); ++frames) ui.Tick();
  EXPECT_FALSE(wheel->IsChanging());
  EXPECT_GT(frames, 2);
  EXPECT_EQ(ui.Manager().FindObjectById(oldId), nullptr);
  EXPECT_TRUE(wheel->GetOutgoing().empty());
  EXPECT_EQ(wheel->GetItems()[1].angle, 120.0f);

  // One item in place of one: the change ends on its first frame.
  std::vector<CUIButton*> first = MakeItems(1);
  wheel->ChangeItems(Entries(first), 0.0f);
  Settle();
  std::vector<CUIButton*> second = MakeItems(1);
  wheel->ChangeItems(Entries(second), 0.0f);
  ui.Tick();
  EXPECT_FALSE(wheel->IsChanging());
  EXPECT_TRUE(second[0]->IsVisible());
}

}  // namespace
