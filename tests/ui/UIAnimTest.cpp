/*
 * Checks UI animations from the text of their lines to what they do to objects. Each test builds
 * an AnimScreen, whose Play registers lines under a name and starts them; the test then ticks the
 * UI and reads the box, the recorded sounds or the player's count of running animations. Tick n
 * after Play steps t = n - 1, and the expected ticks and positions below rest on that offset. The
 * screen and its player are built anew for each test, so no animation carries over.
 */
#include "ui/anim/UIAnimPlayer.h"

#include "support/Fatal.h"
#include "support/UIDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps the colours a FADE gives it.
class CTinted : public CUIObject {
 public:
  using CUIObject::CUIObject;
  // Only records and does not call the base class, so the list holds each colour in the order
  // given, repeats included.
  void SetAnimColour(uint32_t colour) override { colours.push_back(colour); }
  std::vector<uint32_t> colours;
};

// A shown screen "Root" with a 100 x 50 box at (0, 0).
struct AnimScreen {
  // At the default size one unit in a line is one pixel; a test that wants to see the scaling
  // passes a larger size.
  explicit AnimScreen(int32_t width = UI_VIRTUAL_WIDTH, int32_t height = UI_VIRTUAL_HEIGHT) : ui(width, height) {
    root = ui.Screen("Root", 4);
    box = ui.Add<CTinted>("Box", root, {0, 0, 100, 50});
    ui.Show("Root");
  }
  // Plays an animation of the given lines on the screen and returns its definition.
  const TUIAnimDef* Play(const std::vector<std::string>& lines, const char* name = "TEST") {
    // The count returned must match the lines given, so a line dropped by the parser fails here
    // and not as a puzzling position later. A second animation in the same test takes its own
    // name, which keeps FindAnim from returning the first.
    EXPECT_EQ(ui.Anim("Root", name, lines), static_cast<int>(lines.size()));
    ui.Manager().PlayScreenAnim("Root", name);
    return ui.Record("Root")->FindAnim(name);
  }
  CUIAnimPlayer& Player() { return ui.Manager().GetAnimPlayer(); }

  CUIDriver ui;
  CUIObject* root;
  CTinted* box;
};

// Twice the default size doubles positions: 512 384 becomes 1024 768. SCROLL speeds are also
// divided by 100, so 150 gives 150 / 100 * 2 = 3 and -250 gives -5. Frame counts, BOUNCE scales
// and the loop flag stay as written.
TEST(UIAnimTest, LinesParseIntoEntriesInPixels) {
  AnimScreen s(2048, 1536);
  struct {
    const char* line;
    bool parsed;
    int32_t type, start;
    std::vector<int32_t> params;
  } cases[] = {
      {"PLACE Box 0 512 384", true, UI_ANIM_PLACE, 0, {1024, 768}},
      {"place,box,3,,10,20", true, UI_ANIM_PLACE, 3, {20, 40}},
      {"MOVE Box 5 100 200 10", true, UI_ANIM_MOVE, 5, {200, 400, 10}},
      {"SCROLL Box 0 150 -250 0 0 1024 768 1", true, UI_ANIM_SCROLL, 0, {3, -5, 0, 0, 2048, 1536, 1}},
      {"BOUNCE Box 2 500 1000 10", true, UI_ANIM_BOUNCE, 2, {500, 1000, 10}},
      {"OFF Root 7", true, UI_ANIM_OFF, 7, {}},
      {"OFF Root 7 and more words", true, UI_ANIM_OFF, 7, {}},
      {"TIME Box 30 -30", true, UI_ANIM_TIME, 30, {-30}},
      {"FADE Box 0 00000000 FFFFFFFF 3", true, UI_ANIM_FADE, 0, {0, -1, 3}},
      {"SFX Box 0 12", true, UI_ANIM_SFX, 0, {12, 0}},
      {"SFX Box 0 12 3", true, UI_ANIM_SFX, 0, {12, 3}},
      // Dropped without a message: a word short or over, an unknown type or object, too few words.
      {"PLACE Box 0 512", false, 0, 0, {}},
      {"MOVE Box 0 1 2 3 4", false, 0, 0, {}},
      {"SFX Box 0 1 2 3", false, 0, 0, {}},
      {"SPIN Box 0 1", false, 0, 0, {}},
      {"PLACE Nobody 0 1 2", false, 0, 0, {}},
      {"PLACE Box", false, 0, 0, {}},
  };
  // Empties the log, so that the check after the loop sees only what parsing these lines wrote.
  s.ui.NewLogLines();
  for (const auto& c : cases) {
    TUIAnimEntry entry;
    // A marker that a dropped line must leave in place: ParseEntry may not write the type before
    // it knows the line is good.
    entry.type = -1;
    ASSERT_EQ(s.Player().ParseEntry(c.line, entry), c.parsed) << c.line;
    if (!c.parsed) {
      EXPECT_EQ(entry.type, -1) << c.line;
      continue;
    }
    EXPECT_EQ(entry.type, c.type) << c.line;
    EXPECT_EQ(entry.start, c.start) << c.line;
    EXPECT_EQ(entry.object, s.ui.Find(c.type == UI_ANIM_OFF ? "Root" : "Box")->GetId().value) << c.line;
    // Only the listed parameters are compared. The colour FFFFFFFF is expected as -1 because p
    // holds signed 32-bit values.
    for (size_t i = 0; i < c.params.size(); ++i) EXPECT_EQ(entry.p[i], c.params[i]) << c.line << " p" << i;
  }
  EXPECT_EQ(s.ui.NewLogLines(), "");
  TUIAnimEntry entry;
  // Unlike the dropped lines, this one is well formed and names an existing object, but the object
  // is not a screen, which is fatal.
  EXPECT_FATAL(s.Player().ParseEntry("OFF Box 0", entry),
               "Can only use UI anim tag OFF on a root object (screen).  Bad entry in:\nOFF Box 0");
}

// Ten frames are t = 0 to 9, so the target belongs to t = 9 and not to t = 10; the ticks after it
// show that the box stays there.
TEST(UIAnimTest, MoveReachesItsTargetExactlyOnItsLastFrame) {
  AnimScreen s;
  s.Play({"MOVE Box 0 333 101 10"});
  // Play applies frame 0 at once; each tick then steps t = 0, 1, ...
  std::vector<std::pair<int32_t, int32_t>> at;
  std::vector<int32_t> running;
  for (int t = 0; t <= 11; ++t) {
    s.ui.Tick();
    at.push_back({s.box->GetClientX(), s.box->GetClientY()});
    running.push_back(s.Player().GetRunningCount());
  }
  for (int t = 1; t < 9; ++t) EXPECT_GT(at[t].first, at[t - 1].first) << t;
  for (int t = 9; t <= 11; ++t) EXPECT_EQ(at[t], (std::pair<int32_t, int32_t>{333, 101})) << t;
  // The entry ends with the step at t = 9, which places the box exactly.
  EXPECT_EQ(running, (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0}));
}

TEST(UIAnimTest, FadeBlendsEachByteAndEndsOnTheTargetColour) {
  AnimScreen s;
  s.Play({"FADE Box 0 00000000 FFFFFFFF 3"});
  // Half way, at t = 1 of 0 to 2, each byte is 255 / 2 = 127.5, cut to 0x7F. Blending the colour
  // as one number would let bytes carry into each other.
  s.ui.Tick(4);
  // Play's frame 0, then t = 0, 1, 2.
  EXPECT_EQ(s.box->colours, (std::vector<uint32_t>{0x00000000u, 0x00000000u, 0x7F7F7F7Fu, 0xFFFFFFFFu}));
  EXPECT_EQ(s.Player().GetRunningCount(), 0);
}

// The sound at t = 5 falls on tick 6. At t = 30 the jump of -30 leads back to 0, so the sound
// returns every 30 ticks: 6, 36, 66, 96.
TEST(UIAnimTest, TimeWithANegativeJumpRepeatsTheObjectsEntries) {
  AnimScreen s;
  s.Play({"TIME Box 30 -30", "SFX Box 5 9"});
  std::vector<int> playedOnTick;
  for (int tick = 1; tick <= 100; ++tick) {
    size_t before = s.ui.sound.played.size();
    s.ui.Tick();
    if (s.ui.sound.played.size() > before) playedOnTick.push_back(tick);
  }
  EXPECT_EQ(playedOnTick, (std::vector<int>{6, 36, 66, 96}));
  EXPECT_EQ(s.Player().GetRunningCount(), 1);  // a loop never ends by itself
  s.Player().Stop(s.ui.Record("Root")->FindAnim("TEST"));
  EXPECT_EQ(s.Player().GetRunningCount(), 0);
}

// Scales are in thousandths and apply about the object's centre. At 500 the 100 x 50 box becomes
// 50 x 25 around (50, 25): x from 25 to 75, y from 12.5 to 37.5, rounded to 13 and 38. The child
// zooms along with its parent, and both must get their own rectangles back at the end.
TEST(UIAnimTest, BounceZoomsTheObjectOverItsFrames) {
  AnimScreen s;
  CUIObject* child = s.ui.Add("Child", s.box, {40, 20, 60, 30});
  s.Play({"BOUNCE Box 0 500 1000 10"});
  EXPECT_TRUE(s.box->IsZooming());
  EXPECT_TRUE(child->IsZooming());
  EXPECT_EQ(s.box->GetRect(), (KernelRect{25, 13, 75, 38}));
  s.ui.Tick(10);
  EXPECT_FALSE(s.box->IsZooming());
  EXPECT_EQ(s.box->GetRect(), (KernelRect{0, 0, 100, 50}));
  EXPECT_EQ(child->GetRect(), (KernelRect{40, 20, 60, 30}));

  // No frames: the end scale at once.
  s.Play({"BOUNCE Box 0 2000 500 0"}, "FLAT");
  EXPECT_FALSE(s.box->IsZooming());
  EXPECT_EQ(s.box->GetScale(), 0.5f);
  EXPECT_EQ(s.box->GetRect(), (KernelRect{25, 13, 75, 38}));
}

// A speed of 1000 is 10 pixels a frame, and Play has already made the first step, so the list
// starts at 10. The step that would reach the limit of 30 is not shown: a looping entry returns to
// 0 instead, and a single one ends with the box left at 20.
TEST(UIAnimTest, ScrollMovesEachFrameAndLoopsOrStops) {
  for (int loop = 0; loop < 2; ++loop) {
    AnimScreen s;
    s.Play({"SCROLL Box 0 1000 0 0 0 30 0 " + std::to_string(loop)});
    std::vector<int32_t> xs{s.box->GetX()};
    for (int i = 0; i < 5; ++i) {
      s.ui.Tick();
      xs.push_back(s.box->GetX());
    }
    if (loop) {
      EXPECT_EQ(xs, (std::vector<int32_t>{10, 20, 0, 10, 20, 0})) << "loop";
      EXPECT_EQ(s.Player().GetRunningCount(), 1);
    } else {
      EXPECT_EQ(xs, (std::vector<int32_t>{10, 20, 20, 20, 20, 20})) << "once";
      EXPECT_EQ(s.Player().GetRunningCount(), 0);
    }
  }
}

// The entry at 0 is due both when Play applies frame 0 and on the first tick, yet its sound must
// be heard once. The second line has no last number, which reads as 0.
TEST(UIAnimTest, SoundsPlayThroughTheSoundSeam) {
  AnimScreen s;
  s.Play({"SFX Box 0 12 3", "SFX Box 1 7"});
  s.ui.Tick(2);
  EXPECT_EQ(s.ui.sound.played, (std::vector<std::pair<int32_t, int32_t>>{{12, 3}, {7, 0}}));
}

TEST(UIAnimTest, OffClosesTheScreenAfterTheFrame) {
  AnimScreen s;
  s.Play({"OFF Root 2"});
  // Two ticks step t = 0 and 1, so the screen is still up; the third steps t = 2 and closes it.
  s.ui.Tick(2);
  EXPECT_TRUE(s.ui.Shown("Root"));
  s.ui.Tick();
  EXPECT_FALSE(s.ui.Shown("Root"));

  // An OFF on the first frame closes the screen on the next tick.
  s.ui.Show("Root");
  s.Play({"OFF Root 0"}, "NOW");
  EXPECT_TRUE(s.ui.Shown("Root"));
  s.ui.Tick();
  EXPECT_FALSE(s.ui.Shown("Root"));
}

TEST(UIAnimTest, ASeventhAnimationIsDiscarded) {
  AnimScreen s;
  // A jump of -1 at t = 1 loops for good, so each start keeps its place and the count cannot fall
  // during the test. The same definition may run several times at once: one start here and five in
  // the loop make six, the most the player takes.
  const TUIAnimDef* def = s.Play({"TIME Box 1 -1"});
  for (int i = 0; i < 5; ++i) s.ui.Manager().PlayScreenAnim("Root", "TEST");
  EXPECT_EQ(s.Player().GetRunningCount(), 6);
  s.ui.NewLogLines();
  s.ui.Manager().PlayScreenAnim("Root", "TEST");
  EXPECT_EQ(s.Player().GetRunningCount(), 6);
  EXPECT_NE(s.ui.NewLogLines().find("WARNING: Discarding UIAnim, too many ANIMs defined"), std::string::npos);
  EXPECT_TRUE(s.Player().IsPlaying(def));
}

TEST(UIAnimTest, AnEntryWhoseObjectIsGoneEnds) {
  AnimScreen s;
  s.Play({"MOVE Box 0 300 0 10"});
  // An entry holds the object's id and not a pointer, so the player can notice that the object is
  // gone. s.box dangles from here on and must not be read.
  delete s.box;
  s.ui.Tick(2);
  EXPECT_EQ(s.Player().GetRunningCount(), 0);
}

}  // namespace
