/*
 * Checks the battle screen object itself: the state it starts in, what it asks of its seams, how
 * it passes on drawing and input, how it looks up units and what it gives back when destroyed.
 * Tests on the fixture receive a screen already built over recording seams and added to a UI
 * manager; they act on `battle` and then read what `seams`, `ui` or `context` hold. A map and a
 * combat object exist only after BuildBattle, so tests that read them call it first. The last test
 * makes its own context and screen, because it needs a failing construction and a destructor run
 * inside the test.
 */
#include "battle/BattleDisplay.h"

#include "battle/BattleFixture.h"
#include "battle/state/BattleStateAccess.h"
#include "support/Fatal.h"
#include "tools/support/NullBattleSeams.h"
#include "world/map/MapHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace battletest {
namespace {

using BattleDisplayTest = BattleFixture;

TEST_F(BattleDisplayTest, AFreshBattleScreenIsEmptyAndRegistered) {
  EXPECT_EQ(battle->GetId(), UI_ID_BATTLE_SCREEN);
  EXPECT_STREQ(battle->GetName(), "BATTLEDISPLAY");
  EXPECT_EQ(battle->GetRect(), (KernelRect{0, 0, 1024, 768}));
  // Found in lower case although GetName gives capitals: the manager's lookup ignores case.
  EXPECT_EQ(ui.Manager().FindObject("battledisplay"), battle);
  EXPECT_TRUE(battle->WantsKeyboard());
  EXPECT_TRUE(battle->IsFocusable());
  EXPECT_EQ(GetBattleDisplay(), battle);

  for (std::uint32_t side = 0; side < 2; ++side) {
    EXPECT_EQ(battle->GetSide(side).mUnitCount, 0u);
    EXPECT_EQ(battle->GetSide(side).mUnits[0].mAttribs[0], 0);
  }
  EXPECT_EQ(ScreenState(battle).mPhase, BATTLE_PHASE_UNSET);
  EXPECT_EQ(ScreenState(battle).mScenarioScript, nullptr);
  EXPECT_EQ(ScreenState(battle).mCoreScript, nullptr);
  EXPECT_EQ(ScreenState(battle).mHelpersScript, nullptr);
  EXPECT_EQ(ScreenState(battle).mAIScript, nullptr);
  EXPECT_TRUE(ScreenState(battle).mPlugins.empty());
  EXPECT_EQ(ScreenState(battle).mBonusScriptCount[0] + ScreenState(battle).mBonusScriptCount[1], 0u);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, -1);
  EXPECT_FALSE(battle->HasBattle());

  CUIObject* plugins = ui.Manager().FindObject("$PLUGINS$");
  ASSERT_NE(plugins, nullptr);
  EXPECT_EQ(plugins->GetId(), UI_ID_SYSTEM_SCREEN);

  // Its marks and panels, the plain textures and the camera come through the seams.
  ASSERT_EQ(seams.assets.textures.size(), BATTLE_UI_TEXTURE_COUNT);
  EXPECT_EQ(seams.assets.textures.front(), "DATA/UI/TEXTURES/EDGESHOW.TGA");
  EXPECT_EQ(seams.assets.textures.back(), "DATA/UI/TEXTURES/BATTLE/COOP.TGA");
  // These are ordered lists, so asking for the same textures in another order fails the test as
  // well.
  std::vector<std::vector<std::uint32_t>> solids = {{0xFFFFFFFFu, 256, 256}, {0xFFFFFFFFu, 16, 16}, {0xFFFFFFFFu, 16, 16}};
  EXPECT_EQ(seams.assets.solids, solids);
  EXPECT_EQ(seams.view.cameras, (std::vector<std::vector<float>>{{45.0f, 10.0f, 5000.0f}}));
  EXPECT_EQ(seams.game.optionReads, (std::vector<std::string>{"EditorAutoEdge", "EditorNoFill"}));

  // It is the battle of its context, and the context is installed.
  EXPECT_EQ(InstalledBattleContext(), &context);
  EXPECT_EQ(context.battle, battle);
  // The cast matters: a base part may lie at another address than the whole object, so both sides
  // must be CMapHost pointers.
  EXPECT_EQ(&GetMapHost(), static_cast<CMapHost*>(battle));
}

TEST_F(BattleDisplayTest, HidingTheScreenClosesTheBattle) {
  BuildBattle();
  ui.Show("BATTLEDISPLAY");
  ui.Hide("BATTLEDISPLAY");
  EXPECT_FALSE(battle->HasBattle());
  EXPECT_EQ(battle->GetCombat(), nullptr);
  EXPECT_EQ(context.map, nullptr);
  EXPECT_EQ(context.combat, nullptr);
  // The screen itself stays for the next battle.
  EXPECT_EQ(ui.Manager().FindObject("BATTLEDISPLAY"), battle);
}

TEST_F(BattleDisplayTest, TheFirstSeedComesFromTheClock) {
  // BuildBattle writes this number to seams.clock.now before it calls CreateCombat, so finding it
  // in mSeed shows that the seed was read from the clock seam.
  BuildBattle(40, 40, 0xC0FFEE);
  EXPECT_EQ(battle->GetCombat()->mSeed, 0xC0FFEEu);
  EXPECT_EQ(battle->GetCombat()->mSyncLogSource, battle);
  // The combat object plans routes over the battle's map.
  EXPECT_EQ(battle->GetCombat()->mMap, battle->GetMap());
}

TEST_F(BattleDisplayTest, DrawingAndInputGoToTheirSeams) {
  battle->Render(0.5f);
  EXPECT_EQ(seams.presenter.renders, std::vector<float>{0.5f});
  EXPECT_TRUE(battle->HandleKeyboard(0x100, 65, 0));
  EXPECT_TRUE(battle->HandleMouse(0x201, 10, 20, 1, 0));
  // A refused message is still handed to the seam: 0x101 is recorded below although HandleKeyboard
  // returns false for it.
  seams.input.takeInput = false;
  EXPECT_FALSE(battle->HandleKeyboard(0x101, 65, 0));
  EXPECT_EQ(seams.input.keyMessages, (std::vector<std::vector<std::uint32_t>>{{0x100, 65}, {0x101, 65}}));
  EXPECT_EQ(seams.input.mouseMessages, (std::vector<std::vector<std::uint32_t>>{{0x201, 10, 20}}));
}

// The 3D view's passes draw with the device inside the UI's frame; the UI's drawing after them
// must not keep their states (text turned into solid blocks once a pass switched blending off).
TEST_F(BattleDisplayTest, TheViewDrawsBetweenTheUIRenderersDeviceDrawingMarks) {
  std::vector<std::string> seenInside;
  // Copies the marks at the moment the presenter draws. Seeing just "begin" there proves that
  // "end" comes after the drawing, which the final list alone could not show.
  seams.presenter.onRender = [&] { seenInside = ui.renderer.deviceDrawing; };
  battle->Render(0.5f);
  EXPECT_EQ(seenInside, std::vector<std::string>{"begin"});
  EXPECT_EQ(ui.renderer.deviceDrawing, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(BattleDisplayTest, UnitsAreFoundByIdOnlyWhileTheyExist) {
  battle->GetSide(1).mUnitCount = 3;
  battle->GetSide(1).mUnits[2].mIndex = 2;
  EXPECT_EQ(battle->GetUnit(1002), &battle->GetSide(1).mUnits[2]);
  // An id is side * 1000 + index, so 1002 is unit 2 of side 1. Of the ids here, 3 falls on side 0,
  // which has no units, 1003 is one past side 1's count of 3, 1999 is far past it, and 2000 would
  // need a third side.
  for (std::int32_t id : {-1, 3, 1003, 2000, 1999}) EXPECT_EQ(battle->GetUnit(id), nullptr) << id;
}

TEST(BattleDisplayLifeTest, AMissingSeamIsFatalAndTheBattleLetsGoOfEverything) {
  CNullBattleSeams nulls;
  BattleContext context;
  CUIDriver ui;
  TBattleSeams seams = nulls.Seams();
  seams.view = nullptr;
  EXPECT_FATAL(CBattleDisplay(nullptr, KernelRect{0, 0, 1024, 768}, context, seams, ui.scripts, nullptr),
               "The battle's view seam is missing");

  // The inner block ends the screen's life before the checks below, which look at what its
  // destructor cleared and released. The context is declared outside the block so that it can
  // still be read then.
  CRecordingBattleSeams recording;
  {
    CBattleDisplay battle(nullptr, KernelRect{0, 0, 1024, 768}, context, recording.Seams(), ui.scripts, nullptr);
    EXPECT_EQ(InstalledBattleContext(), &context);
  }
  EXPECT_EQ(InstalledBattleContext(), nullptr);
  EXPECT_EQ(GetBattleDisplay(), nullptr);
  EXPECT_EQ(context.battle, nullptr);
  EXPECT_EQ(recording.assets.released.size(), BATTLE_UI_TEXTURE_COUNT + BATTLE_SOLID_TEXTURE_COUNT);
}

}  // namespace
}  // namespace battletest
