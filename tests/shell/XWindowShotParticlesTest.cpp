// A shot in a real X window (Xvfb): the computer plays both sides of the Duel, the camera going
// to each unit it moves; when a unit fires, the burst of the game's effects file
// shows in its colours (an orange flash, sparks and debris) where the shot lands,
// in a patch of the map that had none of them before, and it fades again.
#include "XWindow.h"


#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace xwindow;
using testsupport::DataFolder;

// The map's part of the screen: above the bottom bar, below the top line.
constexpr int kTop = 40, kBottom = 600;
constexpr int kPatch = 32;  // the burst is looked for in patches of this side

// The colours of a shot's flash over the ground: fire orange, redder than the side icons'
// yellow and less red than the battle texts' orange.
bool BurstColour(const TRgb& c) { return c.r >= 220 && c.g >= 150 && c.g <= 215 && c.b <= 100; }

// Burst-coloured pixels in each patch of the map.
std::vector<int> BurstPatches(const TXwdImage& image) {
  std::vector<int> patches((1024 / kPatch) * ((kBottom - kTop) / kPatch), 0);
  for (int y = kTop; y < kTop + (kBottom - kTop) / kPatch * kPatch; ++y) {
    for (int x = 0; x < 1024; ++x) {
      if (BurstColour(image.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y))))
        ++patches[static_cast<size_t>(((y - kTop) / kPatch) * (1024 / kPatch) + x / kPatch)];
    }
  }
  return patches;
}

// The patch where a burst stands that `before` did not have; -1 when none.
int NewBurst(const std::vector<int>& before, const TXwdImage& image, int least) {
  const std::vector<int> now = BurstPatches(image);
  for (size_t i = 0; i < now.size(); ++i)
    if (now[i] >= least && before[i] == 0) return static_cast<int>(i);
  return -1;
}

void Keep(const TXwdImage& image, const char* name) {
  image.WritePng(std::string(SALIENT_ARTEFACT_DIR) + "/" + name);
}

TEST(XWindowShotParticlesTest, AShotBurstsInTheEffectColoursWhereItLandsAndFades) {
#ifdef SALIENT_SANITIZE
  GTEST_SKIP() << "the computer's turns drawn by llvmpipe in a sanitized program take minutes: the plain tree runs it";
#endif
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  ASSERT_TRUE(OnPath("xdotool") && OnPath("xwd")) << "scripts/setup installs xdotool and xwd (x11-apps)";
  CXServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const std::string display = server.Display();

  const TWindowPlayer player = StartWindowPlayer(display, "x-window-shot", 1024, 768,
                                                 {"--battle", "SAMPLES/DUEL", "--ai-sides", "3", "--seed", "1"});
  ASSERT_GT(player.pid, 0);
  const CXProgramWatch watch(display, player.pid, player.frames);
  const auto failure = [&] {
    return testsupport::ReadFileBytes(player.scratch + "/stderr.txt") +
           testsupport::ReadFileBytes(player.userFolder + "/error.log");
  };
  // The battle is set up behind the loading screen: the log names the side played.
  ASSERT_TRUE(WaitForText(player.userFolder + "/error.log", "Playing as:", player.pid)) << failure();
  // The pointer off the map, so that no hover mark stands where a burst might.
  EXPECT_EQ(XDoTool(display, {"mousemove", "1000", "700"}), 0);
  const auto briefing = ReadUIRects(DataFolder() + "/CORE/UI/BRIEFING.TXT");
  // The briefing, when one comes, comes within the first few hundred frames after the set-up
  // (the loading screen's among them), however slowly a busy machine draws them.
  if (watch.WaitForWithinFrames([&](const TXwdImage& image) { return WindowFrameShown(image, briefing.at("Briefing")); },
                                300)) {
    EXPECT_TRUE(XClickAt(display, briefing.at("BriefingOK").CentreX(), briefing.at("BriefingOK").CentreY()));
    EXPECT_EQ(XDoTool(display, {"mousemove", "1000", "700"}), 0);
  }

  // The field before any shot: whatever is burst-coloured there already (a light, the UI) is
  // no burst.
  TXwdImage calm;
  ASSERT_TRUE(watch.WaitFor([&](const TXwdImage& image) {
    calm = image;
    return !WindowFrameShown(image, briefing.at("Briefing"));
  })) << failure();
  const std::vector<int> before = BurstPatches(calm);
  Keep(calm, "x-window-shot-before.png");

  TXwdImage burst;
  int where = -1;
  ASSERT_TRUE(watch.WaitFor([&](const TXwdImage& image) {
    where = NewBurst(before, image, 30);
    if (where >= 0) burst = image;
    return where >= 0;
  })) << "no shot burst on the field\n" << failure();
  Keep(burst, "x-window-shot-burst.png");
  // The burst fades: a moment later its patch is calm again.
  const size_t patch = static_cast<size_t>(where);
  EXPECT_TRUE(watch.WaitFor([&](const TXwdImage& image) { return BurstPatches(image)[patch] < 30; }))
      << "the burst at patch " << where << " stays";

  kill(player.pid, SIGTERM);
  FinishWithin(player.pid, player.scratch, 20);
}

}  // namespace
