// The Ridge's force bought in a real X window (Xvfb) with xdotool's mouse, at 640 x 480: after
// the briefing the force screen lists Valdora's templates down the left; a left click on the
// rifle squad's button buys one and the points text changes, a right click sells it back and
// the text is what it was; Done (and the question's OK, points being left) starts the battle,
// whose map fills the window; the retreat ends it, and its digest starts with the units bought
// and no others.
#include "XWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace xwindow;
using testsupport::DataFolder;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The pixels of a box of the screen, row by row.
std::vector<TRgb> Box(const TXwdImage& image, int left, int top, int width, int height) {
  std::vector<TRgb> box;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) box.push_back(image.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)));
  return box;
}

TEST(XWindowForceTest, TheRidgesForceIsBoughtAndSoldWithTheMouseAndDoneStartsTheBattleWithIt) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  ASSERT_TRUE(OnPath("xdotool") && OnPath("xwd")) << "scripts/setup installs xdotool and xwd (x11-apps)";
  CXServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const std::string display = server.Display();

  const TWindowPlayer player = StartWindowPlayer(display, "x-window-force", kWidth, kHeight,
                                                 {"--battle", "ASTERVALLEY/RIDGE", "--ai-sides", "2", "--seed", "7"});
  const std::string &scratch = player.scratch, &userFolder = player.userFolder;
  const pid_t program = player.pid;
  ASSERT_GT(program, 0);
  const CProgramEnd end(program);
  auto alive = [&] {
    int status = 0;
    return waitpid(program, &status, WNOHANG) == 0;
  };
  const auto failure = [&] {
    return testsupport::ReadFileBytes(scratch + "/stderr.txt") + testsupport::ReadFileBytes(userFolder + "/error.log");
  };

  // The battle is set up behind the loading screen; then the window is where the server put it.
  ASSERT_TRUE(WaitForText(userFolder + "/error.log", "Playing as:", program)) << failure();
  std::string window = RunTool({"env", "DISPLAY=" + display, "xdotool", "search", "--name", "^Salient$"});
  window = window.substr(0, window.find('\n'));
  ASSERT_FALSE(window.empty()) << failure();
  const TXWindowGeometry geometry = XWindowGeometry(display, window);
  const int originX = geometry.x, originY = geometry.y;
  ASSERT_EQ(geometry.width, kWidth);
  ASSERT_EQ(geometry.height, kHeight);
  ASSERT_GE(originX, 0);
  ASSERT_GE(originY, 0);

  // A UI file's rectangle (1024 x 768 units) on the X screen.
  auto place = [&](const TUIRect& r) {
    return TUIRect{originX + r.x * kWidth / 1024, originY + r.y * kHeight / 768, r.width * kWidth / 1024,
                   r.height * kHeight / 768};
  };
  auto xdotool = [&](const std::vector<std::string>& args) { EXPECT_EQ(XDoTool(display, args), 0) << args[0]; };
  auto clickAt = [&](int x, int y, const char* button = "1") { EXPECT_TRUE(XClickAt(display, x, y, button)); };
  auto click = [&](const TUIRect& r, const char* button = "1") {
    const TUIRect at = place(r);
    clickAt(at.CentreX(), at.CentreY(), button);
  };
  // The whole X screen; a dump that could not be read (the server busy) is taken again.
  auto screen = [&] {
    TXwdImage image;
    std::string error;
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (XScreen(display, image, error) && image.width == 1024 && image.height == 768) return image;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "the X screen could not be read: " << error;
    image.width = 1024;
    image.height = 768;
    image.pixels.assign(1024 * 768, TRgb{});
    return image;
  };
  const CXProgramWatch watch(display, program, player.frames);
  auto waitFor = [&](auto shows, int seconds = kPatience) {
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
         std::chrono::steady_clock::now() < until && alive();) {
      if (shows(screen())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };
  // A window of WINDOW.TGA is up over `r`: its light frame line stands out from what lies just
  // outside it and from the window's dark inside.
  auto frameShown = [&](const TXwdImage& image, const TUIRect& r) {
    const TUIRect at = place(r);
    const auto y = static_cast<uint32_t>(at.CentreY());
    const TRgb line = image.At(static_cast<uint32_t>(at.x + 3), y);
    return RgbDistance(line, image.At(static_cast<uint32_t>(at.x - 6), y)) > 90 &&
           RgbDistance(line, image.At(static_cast<uint32_t>(at.x + 12), y)) > 90;
  };

  const auto force = ReadUIRects(DataFolder() + "/DATA/UI/FORCE.TXT");
  const auto briefing = ReadUIRects(DataFolder() + "/CORE/UI/BRIEFING.TXT");
  const auto confirm = ReadUIRects(DataFolder() + "/CORE/UI/CONFIRM.TXT");
  const auto bar = ReadUIRects(DataFolder() + "/DATA/UI/BATTLECOMMON.TXT");
  const auto endBattle = ReadUIRects(DataFolder() + "/DATA/UI/ENDBATTLE.TXT");
  const auto results = ReadUIRects(DataFolder() + "/DATA/UI/RESULTS.TXT");
  for (const auto& [rects, name] :
       {std::pair{&force, "ForceDone"}, {&force, "ForcePointsText"}, {&briefing, "Briefing"},
        {&briefing, "BriefingOK"}, {&confirm, "Confirm"}, {&confirm, "ConfirmOK"}, {&bar, "DeployRetreat"},
        {&endBattle, "EndBattle"}, {&endBattle, "EndBattleOK"}, {&results, "Results"}, {&results, "ResultsOK"}}) {
    ASSERT_GT(rects->count(name), 0u) << name;
  }
  // Clear of every window and of the band at the edge that scrolls the map: a map that slid
  // under the results could put the road under their frame's edge and hide it from frameShown.
  auto away = [&] { xdotool({"mousemove", std::to_string(originX + kWidth - 24), std::to_string(originY + kHeight / 2)}); };

  // The briefing comes over the force screen.
  away();
  ASSERT_TRUE(waitFor([&](const TXwdImage& image) { return frameShown(image, briefing.at("Briefing")); }))
      << failure();
  click(briefing.at("BriefingOK"));
  away();
  ASSERT_TRUE(waitFor([&](const TXwdImage& image) { return !frameShown(image, briefing.at("Briefing")); }))
      << "the briefing's OK closes it";

  // The panel's buttons stand in a column from its margin (10 of 1024), the size of the
  // LayoutForceButton* settings in 1024 x 768 units: the tanks, fixed, first, then the
  // templates on offer in their order (the rifle squad second, the MG team fourth). A point
  // on a button's left part: the buy and sell buttons ride on the right of the one pointed at.
  const int margin = 10 * kWidth / 1024, buttonHeight = 48 * kHeight / 768;
  auto entryPoint = [&](int position, int& x, int& y) {
    x = originX + margin + 12;
    y = originY + margin + position * buttonHeight + buttonHeight / 2;
  };
  const TUIRect points = place(force.at("ForcePointsText"));
  auto pointsText = [&](const TXwdImage& image) { return Box(image, points.x, points.y, points.width, points.height); };
  ASSERT_TRUE(waitFor([&](const TXwdImage& image) {
    const std::vector<TRgb> shown = pointsText(image);
    return std::set<TRgb>(shown.begin(), shown.end()).size() > 2;
  })) << "the points text is written\n" << failure();
  const std::vector<TRgb> full = pointsText(watch.Settled(points, 8));
  {
    const std::set<TRgb> colours(full.begin(), full.end());
    ASSERT_GT(colours.size(), 2u) << "the points text is written\n" << failure();
  }
  // The points text once it differs from `before` (as it was, when it never did).
  auto pointsAfter = [&](const std::vector<TRgb>& before) {
    std::vector<TRgb> now = before;
    waitFor(
        [&](const TXwdImage& image) {
          now = pointsText(image);
          return now != before;
        },
        kPatience);
    return now;
  };
  int x = 0, y = 0;
  entryPoint(1, x, y);
  clickAt(x, y);
  const std::vector<TRgb> oneBought = pointsAfter(full);
  ASSERT_TRUE(oneBought != full) << "a left click on the rifle squad buys one: the points left change";
  clickAt(x, y);
  ASSERT_TRUE(pointsAfter(oneBought) != oneBought) << "a second one is bought";
  clickAt(x, y, "3");
  EXPECT_TRUE(waitFor([&](const TXwdImage& image) { return pointsText(image) == oneBought; }))
      << "a right click sells the second one: the points text is back to one bought";
  entryPoint(3, x, y);
  clickAt(x, y);
  const std::vector<TRgb> bought = pointsAfter(oneBought);
  ASSERT_TRUE(bought != oneBought) << "a left click on the MG team buys it";

  // Done; points are left, so the game asks first. The force screen goes.
  click(force.at("ForceDone"));
  away();
  // The question comes in the frames that handle Done; it is read once its frame's edge stands.
  ASSERT_TRUE(watch.WaitForFrames()) << failure();
  const TUIRect question = place(confirm.at("Confirm"));
  if (frameShown(watch.Settled({question.x - 16, question.CentreY() - 16, 40, 32}, 8), confirm.at("Confirm"))) {
    click(confirm.at("ConfirmOK"));
    away();
  }
  ASSERT_TRUE(waitFor([&](const TXwdImage& image) { return pointsText(image) != bought; }))
      << "Done closes the force screen\n" << failure();
  // The map fills the window once the battle has begun (the camera settles on the first unit).
  ASSERT_TRUE(waitFor(
      [&](const TXwdImage& image) {
        const std::vector<TRgb> shown = Box(image, originX, originY, kWidth, kHeight);
        return std::set<TRgb>(shown.begin(), shown.end()).size() > 1000;
      }))
      << "the battle's map, not a blank window\n" << failure();

  // The retreat, answered yes, ends the battle; the results' OK goes back to the main menu,
  // where the digest is written and the program ends.
  click(bar.at("DeployRetreat"));
  away();
  ASSERT_TRUE(waitFor([&](const TXwdImage& image) { return frameShown(image, confirm.at("Confirm")); }))
      << "the retreat asks first\n" << failure();
  click(confirm.at("ConfirmOK"));
  away();
  ASSERT_TRUE(waitFor([&](const TXwdImage& image) { return frameShown(image, endBattle.at("EndBattle")); }))
      << "the battle's end is shown\n" << failure();
  click(endBattle.at("EndBattleOK"));
  away();
  ASSERT_TRUE(waitFor([&](const TXwdImage& image) { return frameShown(image, results.at("Results")); }))
      << "the results are shown\n" << failure();
  click(results.at("ResultsOK"));
  const auto run = FinishWithin(program, scratch, kPatience);
  EXPECT_TRUE(run.Exited(0)) << run.status << "\n" << run.err;

  // The two tanks the scenario fixes, the rifle squad on the first of its placements and the
  // MG team on its own; neither the second rifle squad nor the mortar.
  const std::string digest = testsupport::ReadFileBytes(player.digest);
  EXPECT_NE(digest.find("unit 0 at 20 36\nunit 1 at 20 44\nunit 2 at 24 34\nunit 3 at 26 38\nunit 1000 at "),
            std::string::npos)
      << digest;
}

}  // namespace
