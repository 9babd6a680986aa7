// The UI manager's frame: the update's steps and their order, the frame limiter and the UI
// tick on a fake clock, and the drawing of the screen stack and its overlays on the
// recording renderer.
#include "ui/manager/UIManager.h"

#include "data/Tweak.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptProfiler.h"
#include "support/UIDriver.h"
#include "ui/widgets/UIText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Writes every call the frame makes of it into a shared log.
class CLoggedObject : public CUIObject {
 public:
  CLoggedObject(UIObjectId id, CUIObject* parent, Log* log) : CUIObject(id, parent), mLog(log) {}
  void Update(bool active, bool animate) override {
    // The suffixes carry the two flags: " inactive" when the screen is not active, " tick" when
    // this frame is also a UI tick. An entry without either is an active object between ticks.
    mLog->push_back(std::string("update ") + GetName() + (active ? "" : " inactive") + (animate ? " tick" : ""));
  }
  void Render(float) override { mLog->push_back(std::string("draw ") + GetName()); }
  void Click(int32_t eventCode, int32_t flags) override {
    mLog->push_back(std::string("click ") + GetName() + " " + std::to_string(eventCode) + " " + std::to_string(flags));
  }
  void OnMouseEnter() override { mLog->push_back(std::string("enter ") + GetName()); }
  // Logged because the frame's question to the object under the mouse is itself a step whose place
  // in the order is checked.
  int32_t GetCursorIndex() override {
    mLog->push_back(std::string("cursor ") + GetName());
    return mCursorIndex;
  }

 private:
  Log* mLog;
};

// Logs each call and then lets the recording clock do its work, so that reading the time and
// sleeping show up among the objects' calls. Sleeping moves `now` on, which is how a stretched
// frame gets its full length without real waiting.
class CLoggedClock : public CRecordingUIClock {
 public:
  explicit CLoggedClock(Log& log) : mLog(log) {}
  uint32_t GetTimeMs() override {
    mLog.push_back("time");
    return CRecordingUIClock::GetTimeMs();
  }
  void Sleep(uint32_t ms) override {
    mLog.push_back("sleep " + std::to_string(ms));
    CRecordingUIClock::Sleep(ms);
  }

 private:
  Log& mLog;
};

// Stands in for the sound system only to show where in the frame its update falls.
class CLoggedSound : public CRecordingUISound {
 public:
  explicit CLoggedSound(Log& log) : mLog(log) {}
  void Update() override { mLog.push_back("sound"); }

 private:
  Log& mLog;
};

class UIFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The limit is the shortest frame in milliseconds, so here a frame of 4 ms sleeps 6 more. The
    // tweaks are global, hence the reset to 0, no limit, in TearDown.
    gTweak.Set(TWEAK_FPS_LIMIT, 10);
    // Replaces the clock and sound in the manager's context before any test runs a frame, so that
    // they write to the same log as the objects.
    ui.Manager().GetContext().clock = &clock;
    ui.Manager().GetContext().sound = &sound;
  }
  void TearDown() override { gTweak.Set(TWEAK_FPS_LIMIT, 0); }

  CLoggedObject* Screen(const char* name, int32_t level, UIScreenFlags flags = UI_SCREEN_PLAIN) {
    return ui.Screen<CLoggedObject>(name, level, flags, KernelRect{0, 0, 1024, 768}, &log);
  }
  CLoggedObject* Add(const char* name, CUIObject* parent, KernelRect rect) {
    return ui.Add<CLoggedObject>(name, parent, rect, &log);
  }
  // One frame that took `ms` since the last one began.
  void FrameAfter(uint32_t ms) {
    // Counts from the manager's own stamp and not from the current `now`, so the elapsed time is
    // exactly `ms` whatever the frame before slept.
    clock.now = ui.Manager().Frame().lastFrameTime + ms;
    ui.Manager().Update();
  }
  TUIFrameState& Frame() { return ui.Manager().Frame(); }

  CUIDriver ui;
  Log log;
  // Clock and sound keep a reference to `log`, so it is declared before them and outlives them.
  CLoggedClock clock{log};
  CLoggedSound sound{log};
};

TEST_F(UIFrame, TheUpdateRunsItsStepsInOrder) {
  CLoggedObject* root = Screen("Root", 0);
  CLoggedObject* box = Add("Box", root, {100, 100, 200, 200});
  box->mCursorIndex = 35;
  box->mFocusable = true;  // the mouse stops on it
  ui.Show("Root");
  ui.input.mouseX = ui.input.mouseY = 150;
  // A click with event code 3 that waits for the next update, where it comes after the objects'
  // updates and before the cursor is asked for.
  ui.Manager().SetPendingTrigger(box->GetId(), 3);
  log.clear();
  // 40 ms is past both the 10 ms limit and the 33 ms tick: the time is read once, nothing sleeps
  // and the updates carry " tick".
  FrameAfter(40);
  EXPECT_EQ(log, (Log{"time", "enter BOX", "update ROOT tick", "update BOX tick", "click BOX 3 1", "cursor BOX",
                      "sound"}));
  EXPECT_EQ(Frame().cursorIndex, 3);  // 35 modulo the 32 slots
  // The trigger is spent; a short frame sleeps, and is no tick.
  log.clear();
  // 4 ms leave 6 to sleep, after which the time is read again. Only 10 ms have passed since the
  // tick, so the updates are plain, and the mouse has not left the box, so there is no second
  // "enter".
  FrameAfter(4);
  EXPECT_EQ(log, (Log{"time", "sleep 6", "time", "update ROOT", "update BOX", "cursor BOX", "sound"}));
}

TEST_F(UIFrame, AShortFrameIsStretchedToTheLimitAndALongOneIsNotDelayed) {
  const struct {
    uint32_t elapsed;
    std::vector<uint32_t> sleeps;
    uint32_t length;
  } cases[] = {{4, {6}, 10}, {25, {}, 25}, {10, {0}, 10}, {11, {}, 11}};
  for (const auto& c : cases) {
    clock.sleeps.clear();
    FrameAfter(c.elapsed);
    EXPECT_EQ(clock.sleeps, c.sleeps) << c.elapsed;
    EXPECT_EQ(Frame().frameLength, c.length) << c.elapsed;
    EXPECT_FLOAT_EQ(Frame().frameSeconds, c.length / 1000.0f);
    // The next frame is measured from where this one's sleep ended, not from before it.
    EXPECT_EQ(Frame().lastFrameTime, clock.now) << c.elapsed;
  }
  // The same millisecond again (a held frame takes less than one): the whole limit is slept,
  // frame after frame.
  for (int i = 0; i < 2; ++i) {
    clock.sleeps.clear();
    FrameAfter(0);
    EXPECT_EQ(clock.sleeps, (std::vector<uint32_t>{10}));
    EXPECT_EQ(Frame().frameLength, 10u);
    EXPECT_EQ(Frame().lastFrameTime, clock.now);
  }
  // Without a limit nothing sleeps, and the same millisecond again measures nothing.
  gTweak.Set(TWEAK_FPS_LIMIT, 0);
  clock.sleeps.clear();
  FrameAfter(1);
  EXPECT_TRUE(clock.sleeps.empty());
  FrameAfter(0);
  EXPECT_TRUE(clock.sleeps.empty());
  // Still the length of the frame before: an elapsed time of 0 leaves the old value in place.
  EXPECT_EQ(Frame().frameLength, 1u);
}

TEST_F(UIFrame, TimesAreMeasuredAcrossTheWrapOfThe32BitClock) {
  // Both stamps lie just below the wrap, so the differences only come out right in unsigned 32-bit
  // arithmetic: 2 - 0xFFFFFFFE is 4, which leaves 6 of the 10 ms to sleep. A signed or wider
  // subtraction would give a huge or negative time.
  Frame().lastFrameTime = 0xFFFFFFFEu;
  Frame().lastTickTime = 0xFFFFFFF0u;
  clock.now = 2;  // 4 ms later, past the wrap
  ui.Manager().Update();
  EXPECT_EQ(clock.sleeps, (std::vector<uint32_t>{6}));
  EXPECT_FALSE(Frame().ticked);  // 18 ms since the tick
  clock.now = 0x11;
  ui.Manager().Update();
  EXPECT_TRUE(Frame().ticked);  // 33 ms since the tick
}

TEST_F(UIFrame, TicksComeEvery33MillisecondsOrWhenTheClockWentBack) {
  std::vector<uint32_t> ticks;
  // Steps of 10 ms meet the limit exactly, so the clock stays at `t`. At 30 the 33 ms are not yet
  // up, so the first tick falls at 40; counted from there, 70 is again 3 ms short and the second
  // falls at 80.
  for (uint32_t t = 10; t <= 100; t += 10) {
    clock.now = t;
    ui.Manager().Update();
    if (Frame().ticked) ticks.push_back(t);
  }
  EXPECT_EQ(ticks, (std::vector<uint32_t>{40, 80}));
  EXPECT_EQ(Frame().tickCount, 2u);
  // Earlier than the last tick at 80. The manager ticks at once and does not wait for the clock to
  // catch up, which would freeze the UI for that long.
  clock.now = 50;
  ui.Manager().Update();
  EXPECT_TRUE(Frame().ticked);
}

TEST_F(UIFrame, DuringAFrameCaptureEveryFrameIs33MillisecondsAndATick) {
  // Capture replaces measured time with a fixed step: three updates put lastFrameTime at 3 * 33 =
  // 99 although the clock still reads 0, and the frame limit is not applied.
  Frame().frameCapture = true;
  for (int i = 0; i < 3; ++i) {
    ui.Manager().Update();  // the clock stands still
    EXPECT_TRUE(Frame().ticked);
    EXPECT_EQ(Frame().frameLength, 33u);
  }
  EXPECT_EQ(Frame().lastFrameTime, 99u);
  EXPECT_EQ(Frame().capturedFrames, 3u);
  EXPECT_TRUE(clock.sleeps.empty());
}

TEST_F(UIFrame, InStepModeOnlyF8Ticks) {
  Frame().stepMode = true;
  // 100 ms would be well past a tick in normal running.
  FrameAfter(100);
  EXPECT_FALSE(Frame().ticked);
  // The virtual key code of F8. The frame is only 1 ms long, so the tick comes from the key and
  // not from the time.
  ui.input.Press(0x77);
  FrameAfter(1);
  EXPECT_TRUE(Frame().ticked);
}

TEST_F(UIFrame, ScreensBelowAModalOneUpdateInactiveAndSuspendedOnesUpdateUnseen) {
  Screen("Back", 0);
  Screen("Dialog", 3, UI_SCREEN_MODAL);
  Screen("Hint", 7);
  for (const char* name : {"Back", "Dialog", "Hint"}) ui.Show(name);
  // State flag 1 suspends the screen: it keeps its updates but is neither drawn nor hit.
  ui.Manager().SetScreenStateFlag("Hint", 1);
  log.clear();
  FrameAfter(5);
  // Updates go from the highest level down, the reverse of drawing. Only Back is inactive, since
  // it lies under the modal Dialog; Hint is above it and stays active even though suspended.
  EXPECT_EQ(log, (Log{"time", "sleep 5", "time", "update HINT", "update DIALOG", "update BACK inactive", "sound"}));
  log.clear();
  ui.Manager().Frame().showCursor = false;
  ui.Manager().Render();
  EXPECT_EQ(log, (Log{"draw BACK", "draw DIALOG"}));
  // One clear between the two screens drawn; the suspended Hint adds none.
  EXPECT_EQ(ui.renderer.depthClears, 1);
  // Nor is a suspended screen hit.
  ui.input.mouseX = ui.input.mouseY = 10;
  // Hint is on a higher level and covers the whole screen, so it would be the answer if it were
  // not passed over.
  EXPECT_EQ(ui.Manager().GetObjectUnderMouse(), ui.Find("Dialog"));
}

TEST_F(UIFrame, TheDeveloperKeysToggleTheStatisticsAndTheEditor) {
  ui.input.Press('Q');
  FrameAfter(20);
  EXPECT_FALSE(Frame().statistics);  // Q alone
  // The key code of Shift. The press of Q has not been cleared yet, so this frame sees it together
  // with Shift and toggles.
  ui.input.Press(0x10);
  FrameAfter(20);
  EXPECT_TRUE(Frame().statistics);
  // Forgets the presses but leaves the keys down, as on the later frames of a held key.
  ui.input.ClearEdges();
  FrameAfter(20);
  EXPECT_TRUE(Frame().statistics);  // held keys do not toggle again
  ui.input.Press('U');
  FrameAfter(20);
  EXPECT_FALSE(Frame().editorMode);  // Shift+U without Ctrl
  // The key code of Ctrl. Shift is still down from above and the press of U still stands, which
  // completes Shift+Ctrl+U.
  ui.input.Press(0x11);
  FrameAfter(20);
  EXPECT_TRUE(Frame().editorMode);
}

// A global, because the log hook is a plain function that gets only the text.
std::vector<std::string> gLogLines;
void KeepLogLine(const char* text) { gLogLines.push_back(text); }

TEST_F(UIFrame, InDebugModeShiftHomeSwitchesTheScriptProfilerAndShiftEndLogsItsReport) {
  // The hook belongs to the whole process, so the one found here is put back at the end of the
  // test.
  KernelLogHook previous = KernelGetLogHook();
  KernelSetLogHook(&KeepLogLine);
  gLogLines.clear();
  // Runs one frame with exactly these keys newly pressed. Presses and held keys are wiped first,
  // so that Shift from one step does not complete a combination in the next.
  auto frameWith = [&](int32_t debugMode, std::vector<int32_t> keys) {
    gTweak.Set(TWEAK_DEBUG_MODE, debugMode);
    ui.input.ClearEdges();
    ui.input.keysDown.clear();
    for (int32_t key : keys) ui.input.Press(key);
    FrameAfter(20);
  };
  // 0x10 is Shift, 0x24 Home and 0x23 End. With debug mode off both combinations do nothing, and
  // with it on Home still needs Shift.
  frameWith(0, {0x10, 0x24});
  frameWith(0, {0x10, 0x23});
  frameWith(1, {0x24});  // Home alone
  EXPECT_FALSE(gScriptProfiling);
  EXPECT_TRUE(gLogLines.empty());

  frameWith(1, {0x10, 0x24});
  EXPECT_TRUE(gScriptProfiling);
  ASSERT_NE(ScriptProfiler(), nullptr);
  // A clock that stands at 0 makes the times in the report 0.0, so that its lines can be compared
  // word for word.
  ScriptProfilerSetClock([]() -> uint64_t { return 0; });
  ScriptProfiler()->Begin("Counted", SCRIPT_PROFILE_FUNCTION, UINT32_MAX);
  ScriptProfiler()->End();
  ScriptProfilerSetClock(nullptr);
  frameWith(1, {0x10, 0x23});
  EXPECT_EQ(gLogLines, (std::vector<std::string>{"**  (TIME:0.0) (FNS: 1) **", "    Counted 0.0 [0%]"}));

  // The same keys switch profiling off again and the profiler itself is gone, so Shift+End has
  // nothing to report and logs a single line saying so.
  frameWith(1, {0x10, 0x24});
  EXPECT_FALSE(gScriptProfiling);
  EXPECT_EQ(ScriptProfiler(), nullptr);
  frameWith(1, {0x10, 0x23});
  EXPECT_EQ(gLogLines.back(), "Script profile: profiling is off");
  // TearDown resets only the frame limit, so debug mode has to be cleared here or it would stay on
  // for later tests.
  gTweak.Set(TWEAK_DEBUG_MODE, 0);
  KernelSetLogHook(previous);
}

TEST_F(UIFrame, ScreensDrawFromLevelZeroUpWithTheDepthClearedBetween) {
  // Created and shown out of order, so that only the levels 9, 0 and 4 can explain the drawing
  // order.
  Screen("Top", 9);
  Screen("Bottom", 0);
  Screen("Middle", 4);
  for (const char* name : {"Top", "Bottom", "Middle"}) ui.Show(name);
  log.clear();
  ui.Manager().Render();
  EXPECT_EQ(log, (Log{"draw BOTTOM", "draw MIDDLE", "draw TOP"}));
  // Three screens have two gaps between them, hence two clears.
  EXPECT_EQ(ui.renderer.depthClears, 2);
}

TEST_F(UIFrame, ClippingNarrowsToTheIntersectionAndRestores) {
  CUIObject* root = Screen("Root", 0);
  CUIObject* outer = Add("Outer", root, {100, 100, 300, 300});
  outer->mStyle = UI_STYLE_CLIPPING;
  // Sticks out of Outer at the top and right. The clip takes the larger left and top and the
  // smaller right and bottom: {250, 100, 300, 150}.
  CUIObject* inner = Add("Inner", outer, {250, 50, 400, 150});
  inner->mStyle = UI_STYLE_CLIPPING;
  // Wholly outside Outer, so the intersection is empty and collapses to {500, 500, 500, 500}
  // instead of a rectangle with its edges crossed. Outer's clip is set again afterwards, or Inner
  // would inherit the empty one.
  CUIObject* away = Add("Away", outer, {500, 500, 600, 600});
  away->mStyle = UI_STYLE_CLIPPING;
  Add("Leaf", away, {0, 0, 10, 10});
  ui.Show("Root");
  ui.Manager().Render();
  // Children come first-added last: Away, then Inner. An empty clip clips everything.
  EXPECT_EQ(ui.renderer.clips, (std::vector<KernelRect>{{100, 100, 300, 300},
                                                        {500, 500, 500, 500},
                                                        {100, 100, 300, 300},
                                                        {250, 100, 300, 150},
                                                        {100, 100, 300, 300},
                                                        {-1, -1, -1, -1}}));
}

TEST_F(UIFrame, TheTooltipStandsAtThePointerPlus32VirtualUnits) {
  // A screen of twice the size, because on the fixture's one a virtual unit is one pixel and a
  // missing scale would go unnoticed.
  CUIDriver big(2048, 1536);
  CUIObject* root = big.Screen("Root", 0);
  CUIObject* box = big.Add("Box", root, {100, 100, 300, 300});
  box->SetTooltipText(u"Tip", 0);
  big.Show("Root");
  // In pixels. The box covers 200 to 600 of them, so the pointer is over it.
  big.input.mouseX = big.input.mouseY = 300;
  big.Manager().Render();
  ASSERT_EQ(big.renderer.texts.size(), 1u);
  EXPECT_EQ(big.renderer.texts[0].text, "Tip");
  // 64 pixels right and down on this screen, inside the box's 8-pixel frame.
  EXPECT_EQ(big.renderer.texts[0].rect.left, 300 + 64 + 8);
  EXPECT_EQ(big.renderer.texts[0].rect.top, 300 + 64 + 8);
  // Without the cursor there is no tooltip.
  big.renderer.texts.clear();
  big.Manager().Frame().showCursor = false;
  big.Manager().Render();
  EXPECT_TRUE(big.renderer.texts.empty());
}

TEST_F(UIFrame, TheCursorIsASquareOfTheSlotsTextureAtThePointer) {
  Screen("Root", 0);
  ui.Show("Root");
  ui.input.mouseX = 40;
  ui.input.mouseY = 50;
  ui.Manager().Render();
  ASSERT_FALSE(ui.renderer.quads.empty());
  // The cursor is drawn after everything else, so its quad is the last.
  const TUIQuad& cursor = ui.renderer.quads.back();
  EXPECT_EQ(cursor.texture, ui.textures.handles.at("DATA/UI/MOUSE/MOUSE.TGA"));
  // Corners sit half a pixel before the pointer, 40 - 0.5 = 39.5. Index 2 is the opposite corner,
  // 26 further on: 65.5 across and 75.5 down.
  EXPECT_FLOAT_EQ(cursor.x[0], 39.5f);
  EXPECT_FLOAT_EQ(cursor.y[0], 49.5f);
  EXPECT_FLOAT_EQ(cursor.x[2], 39.5f + 26);
  EXPECT_FLOAT_EQ(cursor.y[2], 49.5f + 26);
  EXPECT_EQ(cursor.colour, 0xFFFFFFFFu);
}

TEST_F(UIFrame, TheFadeIsOpaqueOnTheTickTheLevelZeroScreenChanges) {
  Screen("Menu", 0);
  Screen("Game", 0);
  ui.Show("Menu");
  // Switched on only after Menu is up, so that the change to Game is the one that fades.
  ui.Manager().SetTransitionEnabled(true);
  ui.Show("Game");
  // With the cursor off, the fade is the only quad drawn, so quads[0] is the fade and an empty
  // list means that it is over.
  Frame().showCursor = false;
  std::vector<uint32_t> alphas;
  for (int tick = 0; tick < 10; ++tick) {
    // Each step is a whole tick long, so the fade advances once per turn of the loop.
    clock.now += 33;
    ui.Manager().Update();
    ui.renderer.quads.clear();
    ui.Manager().Render();
    if (ui.renderer.quads.empty()) break;
    const TUIQuad& fade = ui.renderer.quads[0];
    EXPECT_FLOAT_EQ(fade.x[2], 1023.5f);
    alphas.push_back(fade.colour >> 24);
    // The screens change on the tick the fade is opaque.
    EXPECT_EQ(ui.Shown("Game"), alphas.size() >= 5);
  }
  // Five steps of 255 / 5 = 51 up to opaque, then four back down. The tenth tick draws nothing and
  // ends the loop.
  EXPECT_EQ(alphas, (std::vector<uint32_t>{51, 102, 153, 204, 255, 204, 153, 102, 51}));
}

TEST_F(UIFrame, ArrowsAreDrawnEveryFrameUntilTheNextTick) {
  TUIArrow arrow;
  arrow.fill = 0xFF00FF00;
  arrow.border = 0xFF000000;
  arrow.startX = 100;
  arrow.startY = 100;
  arrow.endX = 300;
  arrow.endY = 100;
  arrow.size = 5;
  arrow.extent = 1;
  ui.Manager().QueueImageDraw(arrow);
  Frame().showCursor = false;
  ui.Manager().Render();
  // The filled body comes first and its border second, so that the lines lie on top.
  ASSERT_EQ(ui.renderer.shapes.size(), 2u);
  EXPECT_EQ(ui.renderer.shapes[0].kind, UI_SHAPE_TRIANGLES);
  EXPECT_EQ(ui.renderer.shapes[0].colour, 0xFF00FF00u);
  EXPECT_EQ(ui.renderer.shapes[0].points.size() % 3, 0u);
  EXPECT_EQ(ui.renderer.shapes[1].kind, UI_SHAPE_LINES);
  // Two edges of each of the head's two wings, two long edges of each body segment.
  const size_t segments = (ui.renderer.shapes[0].points.size() - 9) / 6;
  EXPECT_GT(segments, 0u);
  EXPECT_EQ(ui.renderer.shapes[1].points.size(), 8 + 4 * segments);
  // 40 ms is past the 33 ms of a tick, and the tick empties the queue of arrows.
  clock.now = 40;
  ui.Manager().Update();
  ui.renderer.shapes.clear();
  ui.Manager().Render();
  EXPECT_TRUE(ui.renderer.shapes.empty());
}

TEST_F(UIFrame, TheStatisticsOrTheMessageOverlayTheScreens) {
  Frame().showCursor = false;
  ui.Manager().SetScreenMessage(u"one\ntwo");
  EXPECT_EQ(Frame().messageLines, 2);
  ui.Manager().Render();
  ASSERT_EQ(ui.renderer.quads.size(), 1u);
  // Black at alpha 204 of 255, so the screens show faintly through the message's backdrop.
  EXPECT_EQ(ui.renderer.quads[0].colour, 0xCC000000u);
  // Half a pixel before 512: the backdrop reaches to the middle of the 1024 wide screen.
  EXPECT_FLOAT_EQ(ui.renderer.quads[0].x[1], 511.5f);
  ASSERT_EQ(ui.renderer.texts.size(), 2u);  // the shadow from the outline, then the text
  EXPECT_EQ(ui.renderer.texts[0].flags & UI_TEXT_OUTLINE, UI_TEXT_OUTLINE);
  EXPECT_EQ(ui.renderer.texts[0].colour, 0xFF000000u);
  EXPECT_EQ(ui.renderer.texts[1].colour, 0xFFFFFFFFu);
  ui.renderer.texts.clear();
  // The message is still set, but statistics take its place: one text is drawn, not the message's
  // two.
  Frame().statistics = true;
  Frame().framesPerSecond = 60;
  ui.Manager().Render();
  ASSERT_EQ(ui.renderer.texts.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the rest of the line open.
  EXPECT_EQ(ui.renderer.texts[0].text.rfind("60  0 : 0.033", 0), 0u);
  EXPECT_EQ(ui.renderer.texts[0].colour, 0xFFFF2020u);
}

TEST_F(UIFrame, FramesPerSecondAreCountedOverEachSecond) {
  // Frames at 0, 20 and so on up to 980 make 50. The one at 1000 closes the second and publishes
  // that count.
  for (uint32_t t = 0; t < 1000; t += 20) {
    clock.now = t;
    ui.Manager().BeginFrame();
  }
  clock.now = 1000;
  ui.Manager().BeginFrame();
  EXPECT_EQ(Frame().framesPerSecond, 50);
  clock.now = 500;  // back in time: the second starts again
  ui.Manager().BeginFrame();
  // The 1 is the frame that found the clock gone back; the count before it is dropped.
  EXPECT_EQ(Frame().framesThisSecond, 1);
}

TEST_F(UIFrame, TextIsMovedToFitAndShadowedThroughTheRenderer) {
  // Mode 1: a text of three lines (48 high) in a 16-high box rises by 32.
  KernelRect rect{0, 100, 200, 116};
  // Three lines of 16 are 48 high, 32 more than the box. Only the top moves, 100 - 32 = 68, so the
  // last line stays on the bottom edge.
  ui.Manager().DrawTextColoured(u"a\nb\nc", rect, 0, 0, 0xFF112233, 1.0f, 1, 0);
  EXPECT_EQ(ui.renderer.texts.back().rect, (KernelRect{0, 68, 200, 116}));
  // Mode 2: ten characters (80 wide) in 50 move left by 30; the offset moves it down.
  rect = KernelRect{100, 0, 150, 20};
  // The shift is 80 - 50 = 30, so the left edge goes from 100 to 70 and the right stays. The
  // offset of 5 moves top and bottom together.
  ui.Manager().DrawTextColoured(u"0123456789", rect, 0, 0, 0xFF112233, 2.0f, 2, 5);
  EXPECT_EQ(ui.renderer.texts.back().rect, (KernelRect{70, 5, 150, 25}));
  EXPECT_FLOAT_EQ(ui.renderer.texts.back().scale, 2.0f);
  // Mode 3 leaves the last character out of the measure.
  rect = KernelRect{100, 0, 150, 20};
  // Nine characters of 8 are 72 wide, 22 more than the 50 there are: 100 - 22 = 78.
  ui.Manager().DrawTextColoured(u"0123456789", rect, 0, 0, 0xFF112233, 1.0f, 3, 0);
  EXPECT_EQ(ui.renderer.texts.back().rect.left, 78);
  // Measure only: nothing drawn, the rectangle written back.
  const size_t drawn = ui.renderer.texts.size();
  rect = KernelRect{0, 0, 0, 0};
  ui.Manager().DrawTextColoured(u"abc", rect, UI_TEXT_MEASURE_ONLY, 0, 0, 1.0f, 0, 0);
  EXPECT_EQ(ui.renderer.texts.size(), drawn);
  // The measured width is one more than the three characters' 24.
  EXPECT_EQ(rect, (KernelRect{0, 0, 25, 16}));
  // No shadow colour: one text.
  ui.Manager().DrawTextEx(u"x", rect, 0, 0, 0xFFFFFFFF, 0, 1.0f);
  EXPECT_EQ(ui.renderer.texts.size(), drawn + 1);
}

}  // namespace

namespace {

// The band along the screen's bottom that the shown screens cover from side to side with opaque
// backgrounds: what the battle scene need not draw under them.
TEST(UIOpaqueBand, FullWidthOpaqueBackgroundsFromTheBottomUpMakeTheBand) {
  // The defaults describe a bar that counts: opaque texture, full alpha and visible. Each case
  // then spells out only what it changes.
  struct TBar {
    KernelRect rect;
    bool opaqueTexture = true;
    int32_t alpha = 255;
    bool visible = true;
  };
  struct {
    const char* name;
    std::vector<TBar> bars;
    // The top of the band. 768 is the screen's bottom, which means that there is no band at all.
    int32_t edge;
    bool clipTo700 = false;
    bool screenShown = true;
  } cases[] = {
      {"the order bar", {{{0, 688, 1024, 768}}}, 688},
      {"a texture with see-through texels", {{{0, 688, 1024, 768}, false}}, 768},
      {"faded", {{{0, 688, 1024, 768}, true, 254}}, 768},
      {"hidden", {{{0, 688, 1024, 768}, true, 255, false}}, 768},
      {"short of the right edge", {{{0, 688, 1000, 768}}}, 768},
      {"off the bottom edge", {{{0, 600, 1024, 700}}}, 768},
      {"stacked, overlapping", {{{0, 688, 1024, 768}}, {{0, 600, 1024, 690}}}, 600},
      {"stacked, touching, listed top first", {{{0, 600, 1024, 688}}, {{0, 688, 1024, 768}}}, 600},
      {"a gap above the lower", {{{0, 688, 1024, 768}}, {{0, 600, 1024, 680}}}, 688},
      {"cut by a clipping parent", {{{0, 600, 1024, 768}}}, 700, true},
      {"on a screen not shown", {{{0, 688, 1024, 768}}}, 768, false, false},
  };
  // The band grows upwards from 768 only while the next bar reaches what is already covered. A bar
  // ending at 690 overlaps one starting at 688 and extends the band to 600, and one ending at 688
  // just touches and does so too, in whichever order they are listed; one ending at 680 leaves a
  // gap, so the band stays at 688.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new driver for each case, so that bars, shown screens and opaque textures of one case do
    // not count in the next.
    CUIDriver ui;
    CUIObject* root = ui.Screen("Battle", 0);
    CUIObject* parent = root;
    if (c.clipTo700) {
      // The bar starts at 600 but only its part from 700 down shows through this parent, so the
      // band may not reach higher than 700.
      parent = ui.Add("Clip", root, {0, 700, 1024, 768});
      parent->mStyle = UI_STYLE_CLIPPING;
    }
    int n = 0;
    for (const TBar& bar : c.bars) {
      const std::string name = "Bar" + std::to_string(n++);
      auto* text = ui.Widget<CUIText>(name.c_str(), parent, bar.rect);
      const std::string file = bar.opaqueTexture ? "WINDOW.TGA" : "GLASS.TGA";
      text->SetBackground(file.c_str(), true);
      // Opacity is looked up by the texture's handle, which the widget has only once its
      // background is set.
      if (bar.opaqueTexture) ui.textures.opaque.insert(text->mBackground.handle);
      text->mAlpha = bar.alpha;
      text->SetVisible(bar.visible, false);
    }
    // Without this the bar exists on a screen that is not on display and must not count.
    if (c.screenShown) ui.Show("Battle");
    EXPECT_EQ(ui.Manager().OpaqueBottomEdge(), c.edge);
  }
}

}  // namespace
