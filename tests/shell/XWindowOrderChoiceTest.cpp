// The Duel in a real X window (Xvfb), the computer on side 1, played with xdotool's mouse as a
// player does: the rifles, chosen as the turn begins, are pointed at a tile farther than their
// action points carry them, and the Move offered there is drawn with its cost in red (its
// tooltip says how many points it needs); then one click on the machine gun team chooses it,
// and its squad's icon takes the rifles' place in the corner.
#include "XWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace xwindow_order_choice {

using namespace xwindow;
using testsupport::DataFolder;

// Pixels of the box within `near` of the colour.
size_t CountNear(const TXwdImage& image, const TUIRect& box, const TRgb& colour, int near) {
  size_t count = 0;
  for (int y = box.y; y < box.y + box.height; ++y)
    for (int x = box.x; x < box.x + box.width; ++x)
      if (RgbDistance(image.At(uint32_t(x), uint32_t(y)), colour) <= near) ++count;
  return count;
}

// The red of a cost the unit cannot pay, as the order button draws it.
constexpr TRgb kCostRed{255, 80, 80};

TEST(XWindowOrderChoiceTest, AMoveTooFarShowsItsCostInRedAndOneClickChoosesAnotherOwnUnit) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  ASSERT_TRUE(OnPath("xdotool") && OnPath("xwd")) << "scripts/setup installs xdotool and xwd (x11-apps)";
  CXServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const std::string display = server.Display();

  const TWindowPlayer player = StartWindowPlayerIn(display, "x-window-order-choice", 1024, 768,
                                                   {"--battle", "SAMPLES/DUEL", "--ai-sides", "2", "--seed", "1"},
                                                   DataFolder(), "", false);
  const pid_t program = player.pid;
  ASSERT_GT(program, 0);
  const CProgramEnd end(program);
  const CXProgramWatch watch(display, program, player.frames);
  auto clickAt = [&](int x, int y) { EXPECT_TRUE(XClickAt(display, x, y, "1")); };
  const auto failure = [&] {
    return testsupport::ReadFileBytes(player.scratch + "/stderr.txt") +
           testsupport::ReadFileBytes(player.userFolder + "/error.log");
  };
  ASSERT_TRUE(WaitForText(player.userFolder + "/error.log", "Playing as:", program)) << failure();
  TBattleWay way;
  way.click = [&](const TUIRect& r) { clickAt(r.CentreX(), r.CentreY()); };
  way.away = [&] { XDoTool(display, {"mousemove", "40", "400"}); };
  ASSERT_EQ(EnterBattle(DataFolder(), watch, way), "") << failure();
  const TUIRect whole{0, 0, 1024, 768};
  watch.Settled(whole, 2000);

  // The far field behind the farm: the rifles' Move there costs more than their 20 points.
  // The order column opens round the pointer; its Move shows its cost in red.
  const TUIRect menu{200, 0, 240, 160};
  // (The cost's digits are small and smoothed: a few pixels of them are the red itself.)
  ASSERT_LT(CountNear(watch.Screen(), menu, kCostRed, 40), 4u) << "red before any order is offered";
  clickAt(300, 80);
  TXwdImage offered;
  EXPECT_TRUE(watch.WaitFor([&](const TXwdImage& image) {
    offered = image;
    return CountNear(image, menu, kCostRed, 40) >= 4;
  })) << "red cost pixels " << CountNear(offered, menu, kCostRed, 40);
  offered.WritePng(std::string(SALIENT_ARTEFACT_DIR) + "/x-window-order-choice-too-far.png");

  // A click on the map away from the column closes it; one click on the machine gun team then
  // chooses it: the corner's squad icon changes from the rifles'.
  clickAt(300, 300);
  XDoTool(display, {"mousemove", "830", "470"});
  const TUIRect icon{16, 100, 40, 38};
  const TXwdImage before = watch.Settled(icon, 20);
  clickAt(830, 470);
  TXwdImage chosen;
  EXPECT_TRUE(watch.WaitFor([&](const TXwdImage& image) {
    chosen = image;
    return Differing(before, image, icon) > 100;
  })) << "icon pixels changed " << Differing(before, chosen, icon) << "\n" << failure();
  chosen.WritePng(std::string(SALIENT_ARTEFACT_DIR) + "/x-window-order-choice-chosen.png");
}

}  // namespace xwindow_order_choice
