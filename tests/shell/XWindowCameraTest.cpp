// The battle camera steered in a real X window (Xvfb) with xdotool, in the Duel against the
// computer: the arrow keys pan the map, End turns it, X frames the whole map and comes back, a
// pointer at the screen's edge pans it, the middle button drags it, and Tab's next unit is
// brought into view. Each step waits for the picture to change; the pictures are kept in the
// artefacts to be looked at.
#include "XWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace xwindow;
using testsupport::DataFolder;

// The map's part of the screen: above the battle's bottom bar, right of the minimap's column.
const TUIRect kMapBand{200, 120, 700, 400};

void Keep(const TXwdImage& image, const std::string& name) {
  image.WritePng(std::string(SALIENT_ARTEFACT_DIR) + "/x-window-camera-" + name + ".png");
}

TEST(XWindowCameraTest, KeysEdgesAndTheMiddleButtonSteerTheBattleCamera) {
#ifdef SALIENT_SANITIZE
  GTEST_SKIP() << "a battle drawn by llvmpipe in a sanitized program is too slow to steer: the plain tree runs it";
#endif
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  ASSERT_TRUE(OnPath("xdotool") && OnPath("xwd")) << "scripts/setup installs xdotool and xwd (x11-apps)";
  CXServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const std::string display = server.Display();
  const TWindowPlayer player =
      StartWindowPlayer(display, "x-window-camera", 1024, 768, {"--battle", "SAMPLES/DUEL", "--ai-sides", "2", "--seed", "1"});
  ASSERT_GT(player.pid, 0);
  const CXProgramWatch watch(display, player.pid, player.frames);
  auto xdotool = [&](const std::vector<std::string>& args) { EXPECT_EQ(XDoTool(display, args), 0) << args[0]; };
  const auto failure = [&] {
    return testsupport::ReadFileBytes(player.scratch + "/stderr.txt") +
           testsupport::ReadFileBytes(player.userFolder + "/error.log");
  };

  // Into the battle: the briefing's OK, the force screen's Done (and its question).
  ASSERT_TRUE(WaitForText(player.userFolder + "/error.log", "Playing as:", player.pid)) << failure();
  TBattleWay way;
  way.click = [&](const TUIRect& r) { EXPECT_TRUE(XClickAt(display, r.CentreX(), r.CentreY())); };
  way.away = [&] { xdotool({"mousemove", "40", "400"}); };
  ASSERT_EQ(EnterBattle(DataFolder(), watch, way), "") << failure();

  // The picture settles (the camera has come to the first unit) before each step.
  auto settled = [&] { return watch.Settled(kMapBand); };
  // Holds the key until the map has moved well away from where it stood.
  auto holdUntilMoved = [&](const std::string& key, const TXwdImage& before) {
    xdotool({"keydown", key});
    const bool moved = watch.WaitFor([&](const TXwdImage& image) { return Differing(before, image, kMapBand) > 60000; });
    xdotool({"keyup", key});
    return moved;
  };
  xdotool({"mousemove", "512", "300"});

  // Right and Up pan, End turns: each held until the map has moved well away from where it
  // stood. (Page Up tilts only within the map view's PITCHLIMIT.)
  TXwdImage after = settled();
  Keep(after, "start");
  TXwdImage start;
  for (const char* key : {"Right", "Up", "End"}) {
    start = after;
    ASSERT_TRUE(holdUntilMoved(key, start)) << key << "\n" << failure();
    after = settled();
    Keep(after, key);
  }

  // X frames the whole map: the map's border band and beyond come into the picture; X again
  // brings the view back as it was.
  start = after;
  xdotool({"key", "x"});
  ASSERT_TRUE(watch.WaitFor([&](const TXwdImage& image) { return Differing(start, image, kMapBand) > 60000; }))
      << failure();
  TXwdImage whole = settled();
  Keep(whole, "map-view");
  xdotool({"key", "x"});
  ASSERT_TRUE(watch.WaitFor([&](const TXwdImage& image) { return Differing(start, image, kMapBand) < 20000; }))
      << "the view comes back\n" << failure();

  // The middle button drags the map with the pointer, 120 pixels to the left. First, while the
  // view is the one X came back to: an edge scroll on a slow machine may run the view off the
  // ground before the picture is seen to move.
  // A busy machine may take the press while the view is still busy with something else: the
  // gesture is made again, up to three times, until the map follows it.
  start = settled();
  bool dragged = false;
  for (int attempt = 0; attempt < 3 && !dragged; ++attempt) {
    xdotool({"mousemove", "512", "300"});
    xdotool({"mousedown", "2"});
    for (int x = 500; x >= 392; x -= 12) xdotool({"mousemove", std::to_string(x), "300"});
    xdotool({"mouseup", "2"});
    dragged = watch.WaitForWithinFrames([&](const TXwdImage& image) { return Differing(start, image, kMapBand) > 60000; },
                                        30);
  }
  ASSERT_TRUE(dragged) << failure();
  after = settled();
  Keep(after, "drag");

  // A pointer at the screen's left edge pans the camera left: the picture goes right.
  start = after;
  xdotool({"mousemove", "0", "300"});
  ASSERT_TRUE(watch.WaitFor([&](const TXwdImage& image) { return Differing(start, image, kMapBand) > 60000; }))
      << failure();
  xdotool({"mousemove", "512", "300"});
  Keep(settled(), "edge");

  // The view is off the map now, with no unit in it: Tab picks the next unit, and the camera
  // brings it into view.
  start = settled();
  xdotool({"key", "Tab"});
  ASSERT_TRUE(watch.WaitFor([&](const TXwdImage& image) { return Differing(start, image, kMapBand) > 60000; }))
      << "the next unit comes into view\n" << failure();
  Keep(settled(), "tab");

  kill(player.pid, SIGTERM);
  FinishWithin(player.pid, player.scratch, kPatience);
}

}  // namespace
