// The Duel in a real X window (Xvfb), the computer on side 1 and its rifles brought within
// shot: the turn begins with our rifles chosen, so their squad's icon stands beside their
// action points (drawn by the unit script) and the red sight of the shot they could take
// stands over the enemy rifles; xdotool's right button drops the choice, and both go.
#include "XWindow.h"


#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace xwindow;
using testsupport::DataFolder;

// The colour the art generator gives the side 0 squads' icon plate.
constexpr TRgb kValdoraPlate{64, 96, 160};

// Pixels of the box within `near` of the colour.
size_t CountNear(const TXwdImage& image, const TUIRect& box, const TRgb& colour, int near) {
  size_t count = 0;
  for (int y = box.y; y < box.y + box.height; ++y)
    for (int x = box.x; x < box.x + box.width; ++x)
      if (RgbDistance(image.At(uint32_t(x), uint32_t(y)), colour) <= near) ++count;
  return count;
}

// Pixels of the box in the red of the sight of a shot, as the map's light and the icon's
// fading leave it: far redder than the map's greens, browns and the farm's roof.
size_t CountSightRed(const TXwdImage& image, const TUIRect& box) {
  size_t count = 0;
  for (int y = box.y; y < box.y + box.height; ++y)
    for (int x = box.x; x < box.x + box.width; ++x) {
      const TRgb p = image.At(uint32_t(x), uint32_t(y));
      if (p.r >= 200 && p.r - p.g >= 90 && p.r - p.b >= 90) ++count;
    }
  return count;
}

void KeepShot(const TXwdImage& image, const char* name) {
  image.WritePng(std::string(SALIENT_ARTEFACT_DIR) + "/" + name);
}

TEST(XWindowUnitMarksTest, TheChosenUnitShowsItsSquadIconAndTheSightOverTheEnemyItCanShoot) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  ASSERT_TRUE(OnPath("xdotool") && OnPath("xwd")) << "scripts/setup installs xdotool and xwd (x11-apps)";
  CXServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const std::string display = server.Display();

  // The Duel with the enemy rifles come near, on open ground three tiles from ours, and the
  // camera held over both.
  const std::string data = testsupport::MakeTempDir("x-window-unit-marks-data");
  std::filesystem::copy(DataFolder(), data, std::filesystem::copy_options::recursive);
  const std::string mapPath = data + "/CAMPAIGNS/SAMPLES/SCENARIOS/DUEL.RKM";
  std::string map = testsupport::ReadFileBytes(mapPath);
  for (const auto& [from, to] : {std::pair{"UNITX_1_0 26", "UNITX_1_0 20"}, {"UNITY_1_0 21", "UNITY_1_0 23"}}) {
    const size_t at = map.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    map.replace(at, std::string(from).size(), to);
  }
  testsupport::WriteFileBytes(mapPath, map);
  const TWindowPlayer player = StartWindowPlayerIn(
      display, "x-window-unit-marks", 1024, 768,
      {"--battle", "SAMPLES/DUEL", "--ai-sides", "2", "--seed", "1", "--camera", "18,22"}, data, "", false);
  const pid_t program = player.pid;
  ASSERT_GT(program, 0);
  const CProgramEnd end(program);
  const CXProgramWatch watch(display, program, player.frames);
  auto waitFor = [&](auto shows) { return watch.WaitFor(shows); };
  auto clickAt = [&](int x, int y, const char* button = "1") { EXPECT_TRUE(XClickAt(display, x, y, button)); };
  const auto failure = [&] {
    return testsupport::ReadFileBytes(player.scratch + "/stderr.txt") +
           testsupport::ReadFileBytes(player.userFolder + "/error.log");
  };

  ASSERT_TRUE(WaitForText(player.userFolder + "/error.log", "Playing as:", program)) << failure();
  TBattleWay way;
  way.click = [&](const TUIRect& r) { clickAt(r.CentreX(), r.CentreY()); };
  way.away = [&] { XDoTool(display, {"mousemove", "40", "400"}); };
  ASSERT_EQ(EnterBattle(data, watch, way), "") << failure();
  // The camera comes to rest over the first unit.
  const TUIRect whole{0, 0, 1024, 768};
  watch.Settled(whole, 2000);

  // The turn begins with the rifles chosen: their icon stands in the corner beside their
  // action points, and the sight over the enemy rifles their fire reaches.
  const TUIRect corner{0, 0, 200, 240};
  auto plate = [&](const TXwdImage& image) { return CountNear(image, corner, kValdoraPlate, 24); };
  auto sight = [&](const TXwdImage& image) { return CountSightRed(image, whole); };
  XDoTool(display, {"mousemove", "1000", "60"});
  TXwdImage chosen;
  const bool shown = waitFor(
      [&](const TXwdImage& image) {
        chosen = image;
        return plate(image) > 200 && sight(image) > 40;
      });
  KeepShot(chosen, "x-window-unit-marks.png");
  EXPECT_TRUE(shown) << "plate pixels " << plate(chosen) << ", sight pixels " << sight(chosen) << "\n" << failure();

  // The right button drops the selection: the icon and the sight go with it.
  clickAt(1000, 60, "3");
  clickAt(1000, 60, "3");
  TXwdImage dropped;
  EXPECT_TRUE(waitFor(
      [&](const TXwdImage& image) {
        dropped = image;
        return plate(image) + 200 < plate(chosen) && sight(image) < 20;
      }))
      << "plate pixels " << plate(dropped) << ", sight pixels " << sight(dropped);
  KeepShot(dropped, "x-window-unit-marks-dropped.png");
}

}  // namespace
