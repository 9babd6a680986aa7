// The battle frame: which passes a frame runs and in which order, the replay banner, and what
// the presenter's frames leave of the battle.
#include "battle/state/BattleStateAccess.h"
#include "battleview/frame/BattleFrame.h"

#include "battle/BattleDisplay.h"
#include "battle/SyncSeedGuard.h"
#include "battle/BattleFixture.h"
#include "battleview/frame/BattleEnginePasses.h"
#include "battleview/frame/BattleFramePasses.h"
#include "battleview/BattleViewPresenter.h"
#include "battleview/sound/SFXCombat.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceParams.h"
#include "engine/scene/SceneGlobals.h"
#include "platform/gfx/GfxRecordingBackend.h"
#include "support/FrameGlobals.h"
#include "support/SfxFakes.h"
#include "support/WindowedDeviceParams.h"
#include "world/combat/Combat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Remembers each pass by name.
class CRecordingFramePasses final : public CBattleFramePasses {
 public:
  void HideOverviewExit() override { trace.push_back("HideOverviewExit"); }
  // The exit flag becomes part of the recorded name, so that comparing traces also checks the
  // argument.
  void DrawForceBackground(bool offerExit) override {
    trace.push_back(offerExit ? "DrawForceBackground+Exit" : "DrawForceBackground");
  }
  void RebuildVisibilityMask() override { trace.push_back("RebuildVisibilityMask"); }
  void DeployFightBack() override { trace.push_back("DeployFightBack"); }
  void UpdateCamera() override { trace.push_back("UpdateCamera"); }
  void SetViewTransforms() override { trace.push_back("SetViewTransforms"); }
  void BuildViewTileSet() override { trace.push_back("BuildViewTileSet"); }
  void ResetFrameLighting() override { trace.push_back("ResetFrameLighting"); }
  void DrawMapObjects() override { trace.push_back("DrawMapObjects"); }
  // Keeps the input as well as the name: TheFogFollowsTheViewAndTheEditor reads the view flags
  // back from it.
  void ApplyFog(const TBattleFogInput& input) override {
    trace.push_back("ApplyFog");
    fog = input;
  }
  void DrawUnits() override { trace.push_back("DrawUnits"); }
  void DrawScene() override { trace.push_back("DrawScene"); }
  void DrawSpriteEffects() override { trace.push_back("DrawSpriteEffects"); }
  void FogOff() override { trace.push_back("FogOff"); }
  void DrawUnitTiles() override { trace.push_back("DrawUnitTiles"); }
  void DrawEditorUnitLabels() override { trace.push_back("DrawEditorUnitLabels"); }
  void DrawTileOverlays() override { trace.push_back("DrawTileOverlays"); }
  void DrawTilePreview() override { trace.push_back("DrawTilePreview"); }
  void DrawObjectPreview() override { trace.push_back("DrawObjectPreview"); }
  void DrawBattleTexts() override { trace.push_back("DrawBattleTexts"); }
  void DrawWeather() override { trace.push_back("DrawWeather"); }
  void KeepSceneOffCoveredBand() override { trace.push_back("KeepSceneOffCoveredBand"); }
  void RestoreView() override { trace.push_back("RestoreView"); }
  void DrawMinimap() override { trace.push_back("DrawMinimap"); }
  void ShowTime() override { trace.push_back("ShowTime"); }
  void DrawScenarioUI() override { trace.push_back("DrawScenarioUI"); }
  // The percent goes into the trace too, so an expected entry must be spelt with its number, as in
  // "DrawReplayBanner 100".
  void DrawReplayBanner(std::uint32_t percent) override { trace.push_back("DrawReplayBanner " + std::to_string(percent)); }
  void ComposeTooltip(const TBattleFrameState&) override { trace.push_back("ComposeTooltip"); }

  // Names in the order the passes were called. Nothing here clears it, so each case uses a
  // recorder of its own.
  std::vector<std::string> trace;
  // What the latest ApplyFog received; still a default input if that pass did not run.
  TBattleFogInput fog;
};

// A frame in which every conditional step runs: the overview offers its exit, the device was
// rebuilt, the editor's tile tool hovers a map tile, it rains and a turn is replayed.
TBattleFrameState EveryStep() {
  // The editor's tool and place heading stay at their defaults, which amount to the tile tool with
  // no object to place. That is why the full trace has DrawTilePreview and not DrawObjectPreview.
  TBattleFrameState state;
  state.hasCombat = true;
  state.deviceRebuilt = true;
  state.overviewStage = 2;
  state.editor = true;
  state.underPointer = true;
  state.cursorOnMap = true;
  state.weatherKind = 1;
  // Index 0 already counts as a replay; the "no replay" case uses -1.
  state.replayIndex = 0;
  return state;
}

// The full trace, from which the cases derive theirs. Fog is applied before the units, the scene
// and the sprite effects and turned off right after them, so unit tiles, overlays, texts and
// weather are drawn without it. The minimap and the interface follow once the view is restored. A
// new pass that runs in this frame has to be entered here at its place, or the cases built on the
// list fail.
const std::vector<std::string> kEveryStep = {
    "HideOverviewExit",      "DrawForceBackground+Exit", "RebuildVisibilityMask", "DeployFightBack",
    "UpdateCamera",          "SetViewTransforms",        "BuildViewTileSet",      "ResetFrameLighting",
    "DrawMapObjects",        "ApplyFog",                 "KeepSceneOffCoveredBand", "DrawUnits",          "DrawScene",
    "DrawSpriteEffects",     "FogOff",                   "DrawUnitTiles",         "DrawEditorUnitLabels",
    "DrawTileOverlays",      "DrawTilePreview",          "DrawBattleTexts",       "DrawWeather",
    "RestoreView",           "DrawMinimap",              "ShowTime",              "DrawScenarioUI",
    "DrawReplayBanner 100",  "ComposeTooltip"};

// Takes the trace by value, so kEveryStep stays whole. A name must match a recorded entry in full;
// one that matches nothing removes nothing, and the case then still expects that step to run.
std::vector<std::string> Without(std::vector<std::string> trace, std::initializer_list<const char*> names) {
  for (const char* name : names) trace.erase(std::remove(trace.begin(), trace.end(), name), trace.end());
  return trace;
}

// The new name takes the old one's place in the order. Both are made strings because std::replace
// takes the two values as one type.
std::vector<std::string> Replace(std::vector<std::string> trace, const char* from, const char* to) {
  std::replace(trace.begin(), trace.end(), std::string(from), std::string(to));
  return trace;
}

// Each case departs from the frame in which every step runs and compares the whole trace, so it
// also fails if a step it does not name goes missing, appears or moves.
TEST(BattleFrameTest, EachStepRunsInOrderAndConditionalStepsOnlyWhenTheyHold) {
  struct TCase {
    const char* name;
    std::function<void(TBattleFrameState&)> change;
    std::vector<std::string> expected;
  };
  const TCase cases[] = {
      {"every step", [](TBattleFrameState&) {}, kEveryStep},
      {"a battle turn draws no background", [](TBattleFrameState& s) { s.overviewStage = 0; },
       Without(kEveryStep, {"DrawForceBackground+Exit"})},
      {"force selection draws the background without the exit",
       [](TBattleFrameState& s) {
         // Stage 2 of the overview brings the background by itself, so it is set to 0 to leave the
         // phase as the only reason for it.
         s.overviewStage = 0;
         s.phase = 2;
       },
       Replace(kEveryStep, "DrawForceBackground+Exit", "DrawForceBackground")},
      {"the briefing covers the map", [](TBattleFrameState& s) {
         // Again the overview is taken away, so that the briefing's stage alone brings the
         // background.
         s.overviewStage = 0;
         s.briefingStage = 2;
       },
       Replace(kEveryStep, "DrawForceBackground+Exit", "DrawForceBackground")},
      {"the first stage of the overview offers no exit", [](TBattleFrameState& s) { s.overviewStage = 1; },
       Replace(kEveryStep, "DrawForceBackground+Exit", "DrawForceBackground")},
      {"a device that kept its textures", [](TBattleFrameState& s) { s.deviceRebuilt = false; },
       Without(kEveryStep, {"RebuildVisibilityMask"})},
      {"the interface hidden", [](TBattleFrameState& s) { s.interfaceHidden = true; },
       Without(kEveryStep, {"DrawTileOverlays", "DrawReplayBanner 100"})},
      {"the interface and the texts hidden",
       [](TBattleFrameState& s) {
         s.interfaceHidden = true;
         // This flag counts only together with interfaceHidden: the next case sets it alone and
         // keeps the full trace.
         s.hideTextsToo = true;
       },
       Without(kEveryStep, {"DrawTileOverlays", "DrawBattleTexts", "DrawReplayBanner 100"})},
      {"texts hidden alone still show", [](TBattleFrameState& s) { s.hideTextsToo = true; }, kEveryStep},
      {"the map covered", [](TBattleFrameState& s) { s.mapCovered = true; }, Without(kEveryStep, {"DrawTileOverlays"})},
      {"the map view has no weather", [](TBattleFrameState& s) { s.mapView = true; },
       Without(kEveryStep, {"DrawWeather"})},
      {"no weather", [](TBattleFrameState& s) { s.weatherKind = 0; }, Without(kEveryStep, {"DrawWeather"})},
      {"no replay", [](TBattleFrameState& s) { s.replayIndex = -1; }, Without(kEveryStep, {"DrawReplayBanner 100"})},
      {"object tool with a heading",
       [](TBattleFrameState& s) {
         s.editorTool = 1;
         // A heading of 0 is a real heading. The default must be some other value that stands for
         // no object, since the next case leaves it alone and gets no preview.
         s.editorPlaceHeading = 0.0f;
       },
       Replace(kEveryStep, "DrawTilePreview", "DrawObjectPreview")},
      {"object tool without an object", [](TBattleFrameState& s) { s.editorTool = 1; },
       Without(kEveryStep, {"DrawTilePreview"})},
      {"tile tool off the map", [](TBattleFrameState& s) { s.cursorOnMap = false; },
       Without(kEveryStep, {"DrawTilePreview"})},
      {"editor busy", [](TBattleFrameState& s) { s.editorBusy = true; }, Without(kEveryStep, {"DrawTilePreview"})},
      {"pointer elsewhere", [](TBattleFrameState& s) { s.underPointer = false; },
       Without(kEveryStep, {"DrawTilePreview"})},
      {"no editor", [](TBattleFrameState& s) { s.editor = false; }, Without(kEveryStep, {"DrawTilePreview"})},
      {"suspended draws nothing", [](TBattleFrameState& s) { s.suspended = true; }, {}},
      {"no combat draws nothing", [](TBattleFrameState& s) { s.hasCombat = false; }, {}},
  };
  for (const TCase& c : cases) {
    // Built anew for each case, so that one case's change does not carry over into the next.
    TBattleFrameState state = EveryStep();
    c.change(state);
    CRecordingFramePasses passes;
    // Run tells whether the frame was drawn. The two cases with an empty trace, suspended and no
    // combat, must return false without having called a pass.
    EXPECT_EQ(CBattleFrame::Run(state, passes), !c.expected.empty()) << c.name;
    EXPECT_EQ(passes.trace, c.expected) << c.name;
  }
}

// Run hands ApplyFog the fog input held in the state, with the view flags taken from the state
// itself. The input's editor flag stands for two conditions: the editor and the map preview each
// set it.
TEST(BattleFrameTest, TheFogFollowsTheViewAndTheEditor) {
  struct TCase {
    const char* name;
    std::function<void(TBattleFrameState&)> change;
    bool closeView, mapView, editor;
  };
  const TCase cases[] = {
      {"battle", [](TBattleFrameState& s) { s.editor = false; }, false, false, false},
      {"close view", [](TBattleFrameState& s) {
         s.editor = false;
         s.closeView = true;
       }, true, false, false},
      {"map view", [](TBattleFrameState& s) {
         s.editor = false;
         s.mapView = true;
       }, false, true, false},
      {"editor", [](TBattleFrameState&) {}, false, false, true},
      {"map preview", [](TBattleFrameState& s) {
         s.editor = false;
         s.editorPreview = true;
       }, false, false, true},
  };
  for (const TCase& c : cases) {
    TBattleFrameState state = EveryStep();
    // Sample values that must reach ApplyFog unchanged, whichever flags the case sets.
    state.fog.cameraDistance = 300.0f;
    state.fog.start = 1000.0f;
    c.change(state);
    CRecordingFramePasses passes;
    CBattleFrame::Run(state, passes);
    EXPECT_EQ(passes.fog.closeView, c.closeView) << c.name;
    EXPECT_EQ(passes.fog.mapView, c.mapView) << c.name;
    EXPECT_EQ(passes.fog.editor, c.editor) << c.name;
    EXPECT_EQ(passes.fog.cameraDistance, 300.0f) << c.name;
    EXPECT_EQ(passes.fog.start, 1000.0f) << c.name;
  }
}

// The rows follow turnTick * 100 / lastTick in whole numbers, held to 100: 50 of 200 is 25, 199 of
// 200 is 99.5 cut to 99, and 400 of 200 would be 200 but gives 100. No orders, or a last tick of
// 0, gives 100 without a division. Read as unsigned, -1 is 4294967295, so it gives 100 as the
// current tick and 0 as the last one.
TEST(BattleFrameTest, TheReplayBannerStaysWithinNoneAndAll) {
  struct TCase {
    std::int32_t turnTick;
    std::uint32_t orders;
    std::int32_t lastTick;
    std::uint32_t percent;
  };
  const TCase cases[] = {
      {50, 3, 200, 25},        {200, 3, 200, 100}, {199, 3, 200, 99},
      {400, 3, 200, 100},      // past the last order
      {50, 3, 0, 100},         // a last order at tick 0
      {50, 0, 200, 100},       // nothing to replay
      {0, 3, 200, 0},          {-1, 3, 200, 100},  // unsigned: a negative tick is far past the end
      {50, 3, -1, 0},          // and a negative last tick lies far beyond any
  };
  for (const TCase& c : cases) {
    const std::uint32_t percent = ReplayBannerPercent(c.turnTick, c.orders, c.lastTick);
    EXPECT_EQ(percent, c.percent) << c.turnTick << " of " << c.lastTick;
    EXPECT_LE(percent, 100u);
  }
}

TEST(BattleFrameTest, TheReplayBannerDotsCycleEverySixteenFrames) {
  const char16_t* expected[] = {u"Replay 42% ", u"Replay 42% .", u"Replay 42% ..", u"Replay 42% ..."};
  // The 32 frames cover two full cycles, each number of dots lasting four frames. Frame 13 gives
  // 13 / 4 = 3, three dots; frame 16 gives 4 % 4 = 0, none again.
  for (std::uint32_t frame = 0; frame < 32; ++frame)
    EXPECT_EQ(ReplayBannerText(u"Replay", 42, frame), expected[(frame / 4) % 4]) << frame;
}

// The presenter over a battle screen of the test fixture: its frames through the engine's
// passes, without a device.
class BattlePresenterTest : public battletest::BattleFixture {
 protected:
  // The battle is built before the presenter is attached to it. The turns phase is the common
  // start; tests that need another phase set it before they render.
  BattlePresenterTest() {
    BuildBattle();
    presenter.Attach(battle);
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
  }
  // Detaches while the battle and the presenter both still exist: the members and then the base
  // fixture are destroyed only after this body has run.
  ~BattlePresenterTest() override { presenter.Attach(nullptr); }

  CBattleViewPresenter presenter;
};

TEST_F(BattlePresenterTest, ForceSelectionCoversTheScreenWithItsBackground) {
  seams.ui.screenWidth = 1280;
  seams.ui.screenHeight = 720;
  // The handle the fake assets give for this path. Finding 77 in the quad below shows that the
  // background's own texture was drawn.
  seams.assets.handles["DATA/UI/TEXTURES/FORCE_BACKGROUND.TGA"] = 77;
  ScreenState(battle).mPhase = BATTLE_PHASE_NO_MAP_INPUT;
  presenter.Render(0.0f);
  const std::vector<std::string>& calls = seams.ui.calls;
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "hide OverviewExit");
  EXPECT_EQ(calls[1], "state BATTLECOMMON 1");
  // One quad with the whole texture must fill the screen, at the size set above and not at a fixed
  // one.
  ASSERT_EQ(seams.ui.quads.size(), 1u);
  const auto& quad = seams.ui.quads[0];
  EXPECT_EQ(quad.texture, 77u);
  EXPECT_EQ(quad.rect, (KernelRect{0, 0, 1280, 720}));
  EXPECT_EQ(quad.u0, 0.0f);
  EXPECT_EQ(quad.v1, 1.0f);
  EXPECT_EQ(quad.colour, 0xFFFFFFFFu);

  // The recorders add up over frames, so they are emptied to see the second frame alone.
  seams.ui.calls.clear();
  seams.ui.quads.clear();
  ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
  presenter.Render(0.0f);
  // In play the scenario interface's buttons follow what there is to show.
  EXPECT_EQ(seams.ui.calls, (std::vector<std::string>{"hide OverviewExit", "object off BattleToggleUI",
                                                      "object off BattleShowBriefing", "object off BattleToggleUIBack"}));
  EXPECT_TRUE(seams.ui.quads.empty());
}

// A drawn frame hides the overview's exit before anything else, as the test above shows. An empty
// call list therefore means that Render stopped before its first pass.
TEST_F(BattlePresenterTest, WithoutACombatObjectNothingIsDrawn) {
  battle->CloseBattle();
  presenter.Render(0.0f);
  EXPECT_TRUE(seams.ui.calls.empty());
  EXPECT_TRUE(seams.ui.texts.empty());
}

// If drawing took numbers from this generator, the battle's later random results would depend on
// how many frames were shown. The helper scripts, the pointer's tile and the replay position are
// set so that the clock, tooltip and banner steps have something to work on.
TEST_F(BattlePresenterTest, DrawnFramesLeaveTheSynchronisedSeedAlone) {
  ScreenState(battle).mHelpersScript = Script("HELPERS.BSF",
                                  "FUNCTION HELPER_SHOW_TIME()\n{\nLog(\"time\")\nRETURN 0\n}\n"
                                  "FUNCTION HELPER_TERRAIN_TOOLTIP(SIDE, TERRAIN, TERRAINSTRING, TILEX, TILEY)\n{\nRETURN 0\n}\n"
                                  "FUNCTION HELPER_TILE_TOOLTIP(SIDE, TERRAIN, TILEX, TILEY)\n{\nRETURN 0\n}\n",
                                  SCRIPT_ID_HELPERS);
  ScreenState(battle).mPointerTile[0] = 3;
  ScreenState(battle).mPointerTile[1] = 4;
  ScreenState(battle).mReplayPosition = 0;
  const std::uint32_t seed = battle->GetCombat()->mSeed;
  // The warning count is compared with its value before the frames and not with 0, since other
  // tests may already have raised it.
  const std::uint32_t warnings = SyncSeedGuardWarnings();
  for (int frame = 0; frame < 20; ++frame) presenter.Render(0.0f);
  EXPECT_EQ(battle->GetCombat()->mSeed, seed);
  EXPECT_EQ(SyncSeedGuardWarnings(), warnings);
  // The clock is the script's to draw, once a frame.
  EXPECT_EQ(std::count(handler->log.begin(), handler->log.end(), "time:"), 20);
}

// The counterpart of the test above: here the script itself calls Rand(), and one frame must add
// exactly one warning.
TEST_F(BattlePresenterTest, AClockThatDrawsFromTheSynchronisedGeneratorIsReported) {
  ScreenState(battle).mHelpersScript =
      Script("HELPERS.BSF", "FUNCTION HELPER_SHOW_TIME()\n{\nRand()\nRETURN 0\n}\n", SCRIPT_ID_HELPERS);
  const std::uint32_t warnings = SyncSeedGuardWarnings();
  presenter.Render(0.0f);
  EXPECT_EQ(SyncSeedGuardWarnings(), warnings + 1);
}

TEST_F(BattlePresenterTest, TheScriptsDrawTheirInterfaceOverAnAreaStartedAfresh) {
  // The '%' is a place for the script's name, so that each script logs who drew. It has to stay in
  // the text: without it find returns npos and the replace in named throws.
  const std::string draw = "FUNCTION DrawScenarioUI()\n{\nLog(\"%\")\nRETURN 0\n}\n";
  auto named = [&draw](const char* who) {
    std::string text = draw;
    text.replace(text.find('%'), 1, who);
    return text;
  };
  // The scenario's script has two drawing functions. DrawScenarioUI runs first of all, while
  // DrawScenarioUI_AUTOACH, which logs "goals", comes after the core script's and before the
  // plugins'.
  ScreenState(battle).mScenarioScript =
      Script("SCEN.BSF", named("scenario") + "FUNCTION DrawScenarioUI_AUTOACH()\n{\nLog(\"goals\")\nRETURN 0\n}\n", 0x9100);
  ScreenState(battle).mCoreScript = Script("CORE.BSF", named("core"), 0x9101);
  AddPlugin(named("plugin"));
  AddPlugin(named("closed"));
  // The second plugin has the same function but is inactive, so "closed:" must not appear in any
  // expected log.
  ScreenState(battle).mPlugins[1].active = false;
  struct TCase {
    std::int32_t phase;
    bool editor;
    std::vector<std::string> calls;
  };
  const TCase cases[] = {
      {BATTLE_PHASE_TURNS, false, {"scenario:", "core:", "goals:", "plugin:"}},
      {BATTLE_PHASE_DEPLOYMENT, false, {"scenario:", "core:", "goals:", "plugin:"}},
      {BATTLE_PHASE_NO_MAP_INPUT, false, {}},
      {BATTLE_PHASE_TURNS, true, {}},
  };
  for (const TCase& c : cases) {
    ScreenState(battle).mPhase = c.phase;
    ScreenState(battle).mEditorMode = c.editor;
    // A rectangle left over from an earlier frame. Render must empty it in each case, also in
    // those where no script draws, or the old area would stay behind.
    ScreenState(battle).mScenarioUIRect = KernelRect{8, 8, 228, 80};
    // Emptied for each case, because the log is compared as a whole.
    handler->log.clear();
    presenter.Render(0.0f);
    EXPECT_EQ(handler->log, c.calls) << c.phase << c.editor;
    EXPECT_EQ(ScreenState(battle).mScenarioUIRect, KernelRect{}) << c.phase << c.editor;
  }
}

// A sound world that counts how often the combat sounds look over its units.
class CCountingSfxWorld final : public testsupport::FakeSfxWorld {
 public:
  uint32_t UnitCount() const override {
    // One call counts as one look. The answer of no units keeps the sounds from having a unit to
    // go through, so the count is all that matters.
    ++looks;
    return 0;
  }
  // Mutable because UnitCount is const and still has to count.
  mutable int looks = 0;
};

TEST_F(BattlePresenterTest, TheUnitLoopsFollowEachBattleTickNotEachFrame) {
  testsupport::RecordingSfxChannels channels;
  CCountingSfxWorld world;
  // Declared after the channels and the world it is given, so it is destroyed before them.
  CSFXCombat sounds(channels, world);
  presenter.SetSounds(&sounds);
  // Three frames within one tick bring a single look; more would mean that the loops follow the
  // frame rate.
  for (int frame = 0; frame < 3; ++frame) presenter.Render(0.0f);
  EXPECT_EQ(world.looks, 1);
  // A new tick brings one more look, on the first of the two frames that follow.
  ++ScreenState(battle).mTurnTick;
  presenter.Render(0.0f);
  presenter.Render(0.0f);
  EXPECT_EQ(world.looks, 2);
  // A new half-turn starts its ticks again.
  ScreenState(battle).mTurnTick = 0;
  // The tick has gone back from its last value while the half-turn has moved on, and this must
  // count as a new tick too.
  ++ScreenState(battle).mHalfTurn;
  presenter.Render(0.0f);
  EXPECT_EQ(world.looks, 3);
  // The presenter belongs to the fixture and outlives the local sounds, so it has to let go of
  // them before they are destroyed.
  presenter.SetSounds(nullptr);
}

TEST_F(BattlePresenterTest, TheReplayBannerIsOutlinedAndCentred) {
  ScreenState(battle).mReplayPosition = 0;
  ScreenState(battle).mTurnTick = 30;
  TOrderRecord last;
  // The last order's tick is the end of the replay: tick 30 of 120 gives the 25% searched for
  // below.
  last.tick = 120;
  ScreenState(battle).mReplayOrders.push_back(last);
  presenter.Render(0.0f);
  std::vector<CRecordingBattleUI::TText> banner;
  for (const auto& text : seams.ui.texts)
    if (text.text.find(u"25%") != std::u16string::npos) banner.push_back(text);
  // The outline is the same text drawn four times, one pixel off along each diagonal, and the
  // fifth copy lies on top in white. The order matters: drawn earlier, the white text would be
  // covered by the dark copies.
  ASSERT_EQ(banner.size(), 5u);
  const std::uint32_t colours[] = {0xDD000000u, 0xDD000000u, 0xDD000000u, 0xDD000000u, 0xFFFFFFFFu};
  const std::int32_t offsets[][2] = {{-1, -1}, {1, 1}, {1, -1}, {-1, 1}, {0, 0}};
  // The fake interface gives each character the same width, so the text's width is its length
  // times charWidth. Half of it is taken from the middle of a screen 1024 wide to get the left
  // edge.
  const std::int32_t width = static_cast<std::int32_t>(banner[4].text.size()) * seams.ui.charWidth;
  const std::int32_t x = 1024 / 2 - width / 2;
  for (std::size_t i = 0; i < banner.size(); ++i) {
    EXPECT_EQ(banner[i].colour, colours[i]) << i;
    EXPECT_EQ(banner[i].rect.left, x + offsets[i][0]) << i;
    // The banner sits at the very top, so two of the outline's copies start at -1. The bottom edge
    // does not move with the offset.
    EXPECT_EQ(banner[i].rect.top, offsets[i][1]) << i;
    EXPECT_EQ(banner[i].rect.bottom, seams.ui.lineHeight + 2) << i;
  }
}

// The same presenter over an engine device on the recording backend, its fog worked out by a
// stand-in that keeps the scenario's fog as it is.
TBattleFog ScenarioFog(const TBattleFogInput& input) {
  // Leaves the zoom and the view flags out, so the distances a test puts into the map's lighting
  // come back as they were. The colour serves for both the fog and the clear.
  return TBattleFog{true, input.colour, input.colour, input.start, input.end};
}

class BattlePresenterOnDeviceTest : public BattlePresenterTest {
 protected:
  // The base constructor has attached the presenter by now, so its passes exist and can take the
  // function.
  BattlePresenterOnDeviceTest() { presenter.Passes()->SetFogFunction(&ScenarioFog); }
  ~BattlePresenterOnDeviceTest() override {
    presenter.Attach(nullptr);  // the passes' buffers go back to the device while it lives
    // The device goes only after the passes have let go of it, and the frame globals are reset
    // last, when neither is left to use them.
    device.reset();
    testsupport::ResetFrameGlobals();
  }
  // The device calls of one frame that set its view, light and fog, in order.
  std::vector<std::string> FrameStates() {
    // Drops what was logged while setting up or in earlier frames, so that the result covers this
    // frame alone.
    backend.ClearLog();
    presenter.Render(0.0f);
    std::vector<std::string> kept;
    for (const std::string& line : backend.Log()) {
      // rfind with position 0 can match only at the start of the line, which makes it a prefix
      // test. State 139 is kept only with this one value, state 28 with either, so that the fog's
      // switching on and off both show.
      if (line.rfind("SetTransform(", 0) == 0 || line == "SetRenderState(139, 4294967295)" ||
          line.rfind("SetRenderState(28, ", 0) == 0)
        kept.push_back(line);
    }
    return kept;
  }

  GfxRecordingBackend backend;
  GfxBackendScope scope{&backend};
  // The order of these members matters: the backend exists before the scope that points to it, and
  // the scope is in place before the device is made. They are destroyed the other way round.
  std::unique_ptr<CMDevice> device = std::make_unique<CMDevice>(testsupport::WindowedDeviceParams());
};

TEST_F(BattlePresenterOnDeviceTest, TheFrameSetsItsViewAndLightThenFogsTheSceneAndDrawsTheRestWithout) {
  // Distances unlike each other, set in the map's current lighting. As ScenarioFog does not scale
  // them, the same numbers must turn up in the fog record.
  battle->GetMap()->mCurrentLighting.fogStart = 3000.0f;
  battle->GetMap()->mCurrentLighting.fogEnd = 7000.0f;
  // Remembered to show after the frame that the presenter has put the earlier camera back.
  CMCamera* before = gCurrentCamera;
  // The unit figures and the scene (fogged) and the tiles' marks (not) each place their
  // quads in the world.
  const std::vector<std::string> expected = {"SetTransform(3)", "SetTransform(256)", "SetTransform(2)",
                                             "SetRenderState(139, 4294967295)", "SetRenderState(28, 1)",
                                             "SetTransform(256)", "SetTransform(256)", "SetRenderState(28, 0)",
                                             "SetTransform(256)"};
  EXPECT_EQ(FrameStates(), expected);
  // The frame ends with the fog switched off, yet the record read next still holds the distances
  // it was drawn with.
  EXPECT_FALSE(gFrameFogOn);
  EXPECT_EQ(presenter.Passes()->FogRecord().mFogStart, 3000.0f);
  EXPECT_EQ(presenter.Passes()->FogRecord().mFogEnd, 7000.0f);
  // The engine's current camera is the frame's only while it draws the 3D passes.
  EXPECT_EQ(gCurrentCamera, before);
  // Nothing is drawn without a battle to draw.
  battle->CloseBattle();
  EXPECT_TRUE(FrameStates().empty());
}

}  // namespace
