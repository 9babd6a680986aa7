/*
 * Exercises how the UI manager shows, hides, stacks and deletes screens, and how a transition
 * delays such changes. Most tests act through CUIDriver's Show, Hide and Tick and compare its log
 * of shown and hidden screens, which makes the order of events part of what is checked. Once the
 * transition is on, a request for level 0 is queued: the fifth tick carries it out and the tenth
 * ends the transition. The remaining tests cover updates below a modal screen, focus, object ids,
 * reloading and the alias functions.
 */
#include "ui/manager/UIManager.h"

#include "support/Fatal.h"
#include "support/UIDriver.h"
#include "ui/manager/UIAliases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Counts its activations and records the active flag of each update.
class CCountingObject : public CUIObject {
 public:
  using CUIObject::CUIObject;
  // Neither activation override calls the base class, while Update does, so that the normal update
  // work still happens in tests that tick.
  void OnActivate(int32_t) override { ++activations; }
  void OnDeactivate() override { ++deactivations; }
  void Update(bool active, bool animate) override {
    updates.push_back(active);
    CUIObject::Update(active, animate);
  }
  int activations = 0;
  int deactivations = 0;
  // One entry per Update call, so comparing the whole vector also checks how often the object was
  // updated.
  std::vector<bool> updates;
};

// Two level-0 screens, a popup on level 5, all watched.
struct Screens {
  Screens() {
    ui.Screen("Menu", 0);
    ui.Screen("Game", 0);
    ui.Screen("Popup", 5);
    for (const char* name : {"Menu", "Game", "Popup"}) ui.WatchScreen(name);
  }
  // Menu and Popup shown, then Game asked for through the transition.
  void StartTransitionToGame() {
    // These two shows come before the switch is turned on and act at once; the show of Game is the
    // one that gets queued.
    ui.Show("Menu");
    ui.Show("Popup");
    ui.Manager().SetTransitionEnabled(true);
    ui.Show("Game");
  }
  CUIDriver ui;
};

TEST(UIManagerScreensTest, ShowingOnAnOccupiedLevelHidesTheOccupantFirst) {
  Screens s;
  s.ui.Show("Menu");
  s.ui.Show("Popup");
  s.ui.Show("Game");
  EXPECT_EQ(s.ui.log, (Log{"shown Menu", "shown Popup", "hidden Menu", "shown Game"}));
  EXPECT_FALSE(s.ui.Shown("Menu"));
  EXPECT_TRUE(s.ui.Shown("Game"));
  EXPECT_TRUE(s.ui.Manager().IsTopScreen("popup"));
  EXPECT_EQ(s.ui.Manager().GetTopScreenLevel(), UILevel{5});
  EXPECT_EQ(s.ui.Manager().GetLevelRoot(UILevel{0}), s.ui.Find("Game"));
  CUIObject* inner = s.ui.Add("Inner", s.ui.Find("Popup"));
  // An object inside a screen reports the level of that screen. Menu still has its record but is
  // not shown, which gives -1.
  EXPECT_EQ(s.ui.Manager().GetScreenLevel(inner), 5);
  EXPECT_EQ(s.ui.Manager().GetScreenLevel(s.ui.Find("Menu")), -1);
  EXPECT_EQ(s.ui.Manager().FindScreenOfObject(inner)->GetId(), s.ui.Find("Popup")->GetId());
  // An unknown name is id 0, which no screen has.
  s.ui.Show("Nothing");
  s.ui.Hide("Nothing");
  EXPECT_EQ(s.ui.log.size(), 4u);
}

TEST(UIManagerScreensTest, ReshowingRepeatsTheActivationAndTheStartAnimation) {
  CUIDriver ui;
  auto* root = ui.Screen<CCountingObject>("Menu", 2);
  auto* child = ui.Add<CCountingObject>("Item", root, {0, 0, 10, 10});
  ASSERT_EQ(ui.Anim("Menu", "START", {"MOVE Item 0 100 0 3"}), 1);
  ui.WatchScreen("Menu");
  ui.Show("Menu");
  EXPECT_EQ(ui.Manager().GetAnimPlayer().GetRunningCount(), 1);
  // While START runs, showing again does not start a second copy.
  ui.Show("Menu");
  EXPECT_EQ(ui.Manager().GetAnimPlayer().GetRunningCount(), 1);
  // Three ticks finish START: Item stands at x 100 and nothing runs any more, so the next Show can
  // start the animation again.
  ui.Tick(3);
  EXPECT_EQ(child->GetX(), 100);
  EXPECT_EQ(ui.Manager().GetAnimPlayer().GetRunningCount(), 0);
  ui.Show("Menu");
  EXPECT_EQ(ui.Manager().GetAnimPlayer().GetRunningCount(), 1);
  EXPECT_EQ(ui.log, (Log{"shown Menu", "shown Menu", "shown Menu"}));  // never hidden in between
  // Each of the three shows activates the root and its child, even the one made while START was
  // still running.
  EXPECT_EQ(root->activations, 3);
  EXPECT_EQ(child->activations, 3);
  EXPECT_EQ(child->deactivations, 0);
  // Closing stops the screen's animations.
  ui.Hide("Menu");
  EXPECT_EQ(ui.Manager().GetAnimPlayer().GetRunningCount(), 0);
  EXPECT_EQ(child->deactivations, 1);
}

TEST(UIManagerScreensTest, LevelZeroShowWaitsForTheTransitionSwitch) {
  Screens s;
  CUIManager& m = s.ui.Manager();
  s.StartTransitionToGame();
  s.ui.Hide("Popup");  // queued too
  EXPECT_TRUE(s.ui.Shown("Menu"));
  EXPECT_TRUE(s.ui.Shown("Popup"));
  std::vector<int32_t> counters;
  std::vector<bool> swallowing;
  int shownAt = 0;
  for (int tick = 1; tick <= 10; ++tick) {
    // Read before the tick, so the tenth entry is still true although that tick ends the
    // transition.
    swallowing.push_back(m.IsTransitionRunning());
    s.ui.Tick();
    counters.push_back(m.GetTransitionCounter());
    if (!shownAt && s.ui.Shown("Game")) shownAt = tick;
  }
  // The counter climbs from -4 to 4 and then goes idle. The queue is carried out when it reaches
  // 0, which is the fifth tick.
  EXPECT_EQ(counters, (std::vector<int32_t>{-4, -3, -2, -1, 0, 1, 2, 3, 4, UI_TRANSITION_IDLE}));
  EXPECT_EQ(swallowing, std::vector<bool>(10, true));
  EXPECT_FALSE(m.IsTransitionRunning());
  EXPECT_EQ(shownAt, 5);
  // Queued closes run before queued shows: Popup's close was asked for after Game's show, yet it
  // comes first in the log.
  EXPECT_EQ(s.ui.log, (Log{"shown Menu", "shown Popup", "hidden Popup", "hidden Menu", "shown Game"}));
}

TEST(UIManagerScreensTest, ClosingFromLevelZeroAlwaysGoesThroughATransition) {
  Screens s;
  CUIManager& m = s.ui.Manager();
  s.ui.Show("Menu");
  s.ui.Show("Popup");
  // From a higher level, with the transition off: at once.
  m.CloseScreensFrom(UILevel{3});
  EXPECT_FALSE(s.ui.Shown("Popup"));
  EXPECT_FALSE(m.IsTransitionRunning());
  s.ui.Show("Popup");
  // The transition was never enabled here; closing from level 0 starts one regardless.
  m.CloseScreensFrom(UILevel{0});
  EXPECT_TRUE(m.IsTransitionRunning());
  EXPECT_TRUE(s.ui.Shown("Menu"));
  // After four ticks the counter is at -1 and both screens are still up; the fifth brings it to 0
  // and closes them.
  s.ui.Tick(4);
  EXPECT_TRUE(s.ui.Shown("Popup"));
  s.ui.Tick();
  EXPECT_FALSE(s.ui.Shown("Menu"));
  EXPECT_FALSE(s.ui.Shown("Popup"));
}

TEST(UIManagerScreensTest, ClosingEveryLevelActsAtOnceEvenDuringATransition) {
  Screens s;
  CUIManager& m = s.ui.Manager();
  s.StartTransitionToGame();
  m.CloseScreen(UI_ID_ALL_SCREENS);
  EXPECT_FALSE(s.ui.Shown("Menu"));
  EXPECT_FALSE(s.ui.Shown("Popup"));
  s.ui.Tick(5);
  EXPECT_TRUE(s.ui.Shown("Game"));  // the queued show still comes
  // Five more ticks, ten in all, let the first transition end before the next part begins.
  s.ui.Tick(5);

  // Closing all screens also forgets queued shows.
  s.ui.Show("Popup");
  m.CloseScreensFrom(UILevel{0});
  s.ui.Show("Menu");
  // Unlike CloseScreen with UI_ID_ALL_SCREENS above, this also drops Menu's waiting show, so ten
  // ticks bring nothing up.
  m.CloseAllScreens();
  s.ui.Tick(10);
  EXPECT_FALSE(s.ui.Shown("Menu"));
  EXPECT_FALSE(s.ui.Shown("Game"));
}

TEST(UIManagerScreensTest, DeletingARecordTakesItOffTheStackAndOutOfTheQueue) {
  Screens s;
  CUIManager& m = s.ui.Manager();
  s.StartTransitionToGame();
  s.ui.Hide("Popup");
  // The id is read now because the name can no longer be looked up once the record is deleted.
  UIObjectId game = s.ui.Find("Game")->GetId();
  // Mid-transition: the shown screens leave at once, the queued show and close are dropped.
  m.RemoveScreen("Menu");
  m.RemoveScreen("Popup");
  m.RemoveScreenRecord(game);
  // Game never appears in the log, since its queued show went away with its record.
  EXPECT_EQ(s.ui.log, (Log{"shown Menu", "shown Popup", "hidden Menu", "hidden Popup"}));
  EXPECT_EQ(m.GetLevelRoot(UILevel{0}), nullptr);
  EXPECT_EQ(m.GetLevelRoot(UILevel{5}), nullptr);
  s.ui.Tick(10);
  EXPECT_EQ(s.ui.log.size(), 4u);
  EXPECT_EQ(m.GetScreenCount(), 0);
  EXPECT_EQ(m.FindObjectById(game), nullptr);
}

TEST(UIManagerScreensTest, TemporaryScreensAreDroppedAndKeptOnesStay) {
  Screens s;
  CUIManager& m = s.ui.Manager();
  s.ui.Record("Game")->keep = 0;
  s.ui.Record("Popup")->keep = 0;
  s.ui.Show("Game");
  s.ui.Show("Popup");
  // The editor points at a record that is about to be deleted, so the removal has to clear this
  // pointer too.
  m.GetEditor().mCycledScreen = s.ui.Record("Popup");
  m.RemoveTemporaryScreens();
  EXPECT_EQ(m.GetScreenCount(), 1);
  EXPECT_NE(s.ui.Find("Menu"), nullptr);
  EXPECT_EQ(s.ui.Find("Popup"), nullptr);
  EXPECT_EQ(m.GetEditor().mCycledScreen, nullptr);
  EXPECT_EQ(s.ui.log, (Log{"shown Game", "shown Popup", "hidden Popup", "hidden Game"}));  // newest record first
}

TEST(UIManagerScreensTest, ReloadKeepsTheSystemScreensAndStartsIdsAgain) {
  CUIDriver ui;
  CUIManager& m = ui.Manager();
  // Battle and System get fixed ids and take none from the counter, which is why Menu receives 1
  // and MenuItem 2.
  auto* battle = new CUIObject(UI_ID_BATTLE_SCREEN, nullptr);
  battle->SetName("Battle");
  m.AddScreen(battle, UILevel{0}, UI_SCREEN_PLAIN);
  auto* system = new CUIObject(UI_ID_SYSTEM_SCREEN, nullptr);
  system->SetName("System");
  m.AddScreen(system, UILevel{20}, UI_SCREEN_MODAL);
  CUIObject* menu = ui.Screen("Menu", 1);
  ui.Add("MenuItem", menu);
  EXPECT_EQ(ui.Find("MenuItem")->GetId(), UIObjectId{2});
  ui.Show("Menu");
  ui.Show("Battle");
  // The cache is filled at this point, so the 0 after Reload proves it was emptied; an entry for
  // Menu would otherwise outlive its object.
  EXPECT_EQ(m.GetCache().GetObjectCount(), 3);
  m.Reload();
  EXPECT_EQ(m.GetScreenCount(), 2);
  EXPECT_EQ(m.GetCache().GetObjectCount(), 0);
  EXPECT_TRUE(ui.Shown("Battle"));
  EXPECT_EQ(ui.Find("Menu"), nullptr);
  EXPECT_EQ(ui.Find("System"), system);
  EXPECT_EQ(m.NextObjectId(), UIObjectId{1});
}

TEST(UIManagerScreensTest, ObjectIdsCountFromOneAndStayBelowTheSystemScreens) {
  CUIDriver ui;
  CUIManager& m = ui.Manager();
  EXPECT_EQ(m.NextObjectId(), UIObjectId{1});
  EXPECT_EQ(m.NextObjectId(), UIObjectId{2});
  // Ids 1 and 2 are already taken, so the loop uses up the rest to 32767, and the next call would
  // reach the limit.
  for (int32_t i = 3; i < UI_ID_COUNTER_LIMIT; ++i) m.NextObjectId();
  EXPECT_FATAL(m.NextObjectId(), "Too many UI objects: ids must stay below 32768");
}

TEST(UIManagerScreensTest, ScreensBelowAModalOneAreUpdatedAsInactive) {
  CUIDriver ui;
  auto* below = ui.Screen<CCountingObject>("Below", 1);
  auto* modal = ui.Screen<CCountingObject>("Modal", 2, UI_SCREEN_MODAL);
  auto* above = ui.Screen<CCountingObject>("Above", 7);
  auto* belowChild = ui.Add<CCountingObject>("BelowChild", below);
  for (const char* name : {"Below", "Modal", "Above"}) ui.Show(name);
  // Suspended screens are still updated.
  ui.Manager().SetScreenStateFlag("Below", 1);
  ui.Tick();
  EXPECT_EQ(above->updates, std::vector<bool>{true});
  EXPECT_EQ(modal->updates, std::vector<bool>{true});
  // Level 1 lies under the modal screen on level 2, so its update arrives with the active flag
  // false, and its child gets the same flag.
  EXPECT_EQ(below->updates, std::vector<bool>{false});
  EXPECT_EQ(belowChild->updates, std::vector<bool>{false});
  EXPECT_EQ(ui.Manager().GetLevelRecord(UILevel{1})->suspended, 1);
}

TEST(UIManagerScreensTest, HidingAScreenDropsTheFocusWithoutTellingIt) {
  CUIDriver ui;
  CUIObject* root = ui.Screen("Dialog", 3);
  CUIObject* edit = ui.Add("Edit", root);
  ui.Show("Dialog");
  // The focus is set by hand because Edit was not made focusable and SetFocus would pass it over.
  ui.Manager().mFocus = edit;
  edit->OnFocusGained();
  ui.Hide("Dialog");
  EXPECT_EQ(ui.Manager().mFocus, nullptr);
  // The object's own flag stays set, so mFocused alone does not prove that the manager's focus is
  // there.
  EXPECT_TRUE(edit->mFocused);
}

TEST(UIManagerScreensTest, FocusGoesOnlyToFocusableObjects) {
  CUIDriver ui;
  CUIObject* root = ui.Screen("Dialog", 3);
  CUIObject* first = ui.Add("First", root);
  CUIObject* second = ui.Add("Second", root);
  CUIObject* plain = ui.Add("Plain", root);
  first->mFocusable = second->mFocusable = true;
  CUIManager& m = ui.Manager();
  m.SetFocus(first);
  // A refused object does not clear the focus; it stays with First.
  m.SetFocus(plain);
  EXPECT_EQ(m.mFocus, first);
  m.SetFocus(second);
  EXPECT_EQ(m.mFocus, second);
  EXPECT_FALSE(first->mFocused);
  EXPECT_TRUE(second->mFocused);
  // StopDragging also gives up the focus, clears the object's flag and releases the window's
  // capture once.
  second->StopDragging();
  EXPECT_EQ(m.mFocus, nullptr);
  EXPECT_FALSE(second->mFocused);
  EXPECT_EQ(ui.window.captureReleases, 1);
  EXPECT_FATAL(m.SetFocus(nullptr), "object && \"focus\"");
}

TEST(UIManagerScreensTest, OtherPartsNamesReachTheSameOperations) {
  CUIDriver ui;
  auto* root = new CUIObject(ui.Manager().NextObjectId(), nullptr);
  root->SetName("Briefing");
  // The alias takes the flags before the level, the reverse of AddScreen's order.
  TUIScreenRecord* record = uialias::AddScreen(ui.Manager(), root, UI_SCREEN_MODAL, UILevel{6});
  EXPECT_EQ(record->level, UILevel{6});
  EXPECT_TRUE(record->flags.IsModal());
  CUIObject* child = ui.Add("Child", nullptr);
  uialias::AddChild(*root, child);
  EXPECT_EQ(child->GetParent(), root);
  // Despite their names, these two set the tooltip text and tooltip colour of the given layer,
  // here layer 2.
  uialias::SetTexture(*child, u"layer two", 2);
  uialias::SetColour(*child, 0xFF00FF00u, 2);
  EXPECT_EQ(uitest::Narrow(child->GetTooltipText(2).GetText()), "layer two");
  EXPECT_EQ(child->GetTooltipColour(2), 0xFF00FF00u);
  uialias::RemoveChild(*root, child);
  EXPECT_EQ(root->GetFirstChild(), nullptr);
  // RemoveChild detaches without deleting, so the child has to be freed here.
  delete child;
}

TEST(UIManagerScreensTest, ScreenLevelsOutsideTheStackAreFatal) {
  CUIDriver ui;
  auto* root = new CUIObject(ui.Manager().NextObjectId(), nullptr);
  root->SetName("High");
  // Levels run from 0 to 23, which makes 24 the first one refused. The root was not taken over, so
  // the test deletes it.
  EXPECT_FATAL(ui.Manager().AddScreen(root, UILevel{24}, UI_SCREEN_PLAIN), "Screen level 24 of HIGH is outside 0..23");
  delete root;
}

}  // namespace
