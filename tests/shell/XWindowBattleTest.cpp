// The Duel played in a real X window (Xvfb) with xdotool's mouse and keys, the computer on
// side 1: the force screen's Done, the briefing's OK, a unit chosen at the window's centre, a
// move through the order bar, a hot key, the end of the turn; after the computer's turn the
// screen shows the map, and the retreat ends the battle with a digest that holds the orders.
// The bar's own pixels are not looked at: only where its button stands.
#include "GoldenFrame.h"
#include "XWindow.h"

#include "platform/gfx/GfxImageFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace xwindow;
using testsupport::DataFolder;

bool FrameShown(const TXwdImage& image, const TUIRect& r) { return WindowFrameShown(image, r); }

// The colour most of a box of the picture has, channel by channel (B, G, R, A bytes a pixel,
// `width` wide): the ground's, though a unit's icons stand over part of it.
TRgb MedianColour(const std::vector<uint8_t>& bgra, int width, int left, int top, int right, int bottom) {
  std::vector<uint8_t> channels[3];
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const uint8_t* p = &bgra[(static_cast<size_t>(y) * width + x) * 4];
      for (int c = 0; c < 3; ++c) channels[c].push_back(p[2 - c]);
    }
  }
  uint8_t median[3] = {};
  for (int c = 0; c < 3; ++c) {
    std::nth_element(channels[c].begin(), channels[c].begin() + channels[c].size() / 2, channels[c].end());
    median[c] = channels[c][channels[c].size() / 2];
  }
  return {median[0], median[1], median[2]};
}

std::vector<uint32_t> AsBgra(const TXwdImage& image) {
  std::vector<uint32_t> out(image.pixels.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const TRgb& c = image.pixels[i];
    out[i] = 0xFF000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
  }
  return out;
}

TEST(XWindowBattleTest, TheDuelPlayedWithMouseAndKeysShowsTheMapAndGivesItsOrders) {
#ifdef SALIENT_SANITIZE
  GTEST_SKIP() << "the computer's turn drawn by llvmpipe in a sanitized program takes minutes: the plain tree runs it";
#endif
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  ASSERT_TRUE(OnPath("xdotool") && OnPath("xwd")) << "scripts/setup installs xdotool and xwd (x11-apps)";
  const auto started = std::chrono::steady_clock::now();
  CXServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const std::string display = server.Display();

  // A player at 1024 x 768 in a window.
  const TWindowPlayer player =
      StartWindowPlayer(display, "x-window-battle", 1024, 768, {"--battle", "SAMPLES/DUEL", "--ai-sides", "2", "--seed", "1"});
  const std::string &scratch = player.scratch, &userFolder = player.userFolder, &digestPath = player.digest;
  const pid_t program = player.pid;
  ASSERT_GT(program, 0);

  auto xdotool = [&](const std::vector<std::string>& args) { EXPECT_EQ(XDoTool(display, args), 0) << args[0]; };
  auto clickAt = [&](int x, int y, const char* button = "1") { EXPECT_TRUE(XClickAt(display, x, y, button)); };
  const CXProgramWatch watch(display, program, player.frames);
  auto alive = [&] { return watch.Alive(); };
  auto waitFor = [&](auto shows, int seconds = kPatience) { return watch.WaitFor(shows, seconds); };
  // A click, then the frames that handle it.
  auto clickAndDraw = [&](int x, int y, const char* button = "1") {
    clickAt(x, y, button);
    EXPECT_TRUE(watch.WaitForFrames()) << "the program goes on after the click at " << x << ", " << y;
  };
  const auto failure = [&] {
    return testsupport::ReadFileBytes(scratch + "/stderr.txt") + testsupport::ReadFileBytes(userFolder + "/error.log");
  };

  const auto confirm = ReadUIRects(DataFolder() + "/CORE/UI/CONFIRM.TXT");
  const auto bar = ReadUIRects(DataFolder() + "/DATA/UI/BATTLECOMMON.TXT");
  for (const auto& [rects, name] :
       {std::pair{&confirm, "Confirm"}, {&confirm, "ConfirmOK"}, {&bar, "DeployFightButton"}, {&bar, "DeployRetreat"}}) {
    ASSERT_GT(rects->count(name), 0u) << name;
  }
  const TUIRect& confirmOK = confirm.at("ConfirmOK");

  // The battle is set up behind the loading screen; the force screen comes with the briefing.
  ASSERT_TRUE(WaitForText(userFolder + "/error.log", "Playing as:", program)) << failure();
  TBattleWay way;
  way.click = [&](const TUIRect& r) { clickAt(r.CentreX(), r.CentreY()); };
  way.away = [&] { xdotool({"mousemove", "40", "400"}); };
  const std::string entry = EnterBattle(DataFolder(), watch, way);
  ASSERT_EQ(entry, "") << failure();
  // The camera settles on the first unit.
  const TUIRect band{200, 120, 700, 400};
  watch.Settled(band);

  // Nothing chosen (the right button drops a target, then the selection), then the unit at
  // the centre; a click on a tile up and to the right targets it, and the order bar's first
  // button is clicked where it stands at every step of the bar's opening: from the closed
  // row's (30 to 94 pixels below the click) to the open column's (62 above to 62 below), so
  // 46 below. H is the unit script's hot key (hunker).
  const int targetX = 600, targetY = 300;
  // Each click is handled and drawn before the next: the bar's button is only there once the
  // frame after the target's click has made it.
  clickAndDraw(512, 384, "3");
  clickAndDraw(512, 384, "3");
  clickAndDraw(512, 384);
  // A click on the map targets a tile only when the battle's last tick offered orders for the
  // tile under the pointer: the pointer rests on the target for the frames of a tick first (a
  // hand gets there over many frames; xdotool's move and click can come in one).
  xdotool({"mousemove", std::to_string(targetX), std::to_string(targetY)});
  ASSERT_TRUE(watch.WaitForFrames()) << failure();
  clickAndDraw(targetX, targetY);
  clickAndDraw(targetX, targetY + 46);
  // The unit walks its route (the camera with it); its script takes keys once it stands, so H
  // waits until the picture has settled, however long a busy machine takes over the walk.
  watch.Settled(band);
  // The picture may stand still between two slow frames while the unit still walks: the log
  // says whether each H reached the unit's script or came while the unit still acted, and one
  // that came too soon is pressed again once it has been answered.
  {
    const auto keyLines = [&](const char* what) {
      const std::string log = testsupport::ReadFileBytes(userFolder + "/error.log");
      size_t count = 0;
      for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++count;
      return count;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kPatience);
    bool offered = false;
    while (!offered && std::chrono::steady_clock::now() < deadline) {
      const size_t offeredBefore = keyLines("Key 72 offered to unit"), refusedBefore = keyLines("Key 72 not offered");
      xdotool({"key", "h"});
      while (std::chrono::steady_clock::now() < deadline && keyLines("Key 72 offered to unit") == offeredBefore &&
             keyLines("Key 72 not offered") == refusedBefore) {
        ASSERT_TRUE(alive()) << failure();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      offered = keyLines("Key 72 offered to unit") > offeredBefore;
      // Too soon: the unit still walks. The picture stands still again before the next H.
      if (!offered) watch.Settled(band);
    }
    ASSERT_TRUE(offered) << "H never reached the unit's script\n" << failure();
  }

  // Return is the end-turn button's hot key; the button is hidden while the computer plays.
  const TUIRect& endTurn = bar.at("DeployFightButton");
  const auto endTurnFace = [&](const TXwdImage& image) {
    return image.At(static_cast<uint32_t>(endTurn.x + endTurn.width / 8), static_cast<uint32_t>(endTurn.CentreY()));
  };
  xdotool({"mousemove", "40", "650"});
  const TRgb shownFace = endTurnFace(watch.Settled(endTurn, 8));
  xdotool({"key", "Return"});
  EXPECT_TRUE(waitFor([&](const TXwdImage& image) { return RgbDistance(endTurnFace(image), shownFace) > 30; }))
      << "the computer's turn begins";
  ASSERT_TRUE(waitFor([&](const TXwdImage& image) { return RgbDistance(endTurnFace(image), shownFace) <= 30; }))
      << "the player's turn comes back\n" << failure();
  // The camera comes back over the player's unit.
  TXwdImage after = watch.Settled(band);

  // The map: many colours, and at the centre (where the camera has come back over the player's
  // unit) the terrain's colours as the offscreen Duel shows them (the picture kept for it), not
  // a menu's or a blank screen's.
  const std::set<TRgb> colours(after.pixels.begin(), after.pixels.end());
  EXPECT_GT(colours.size(), 1000u) << "the drawn map, not a flat screen";
  const std::vector<uint8_t> small = testsupport::ShrinkToGolden(AsBgra(after), 1024, 768);
  int goldenWidth = 0, goldenHeight = 0;
  const std::vector<uint32_t> kept =
      testsupport::DecodeImageFile(testsupport::SourceDir() + "/tests/shell/golden/duel.png", goldenWidth, goldenHeight);
  ASSERT_EQ(goldenWidth, testsupport::kGoldenWidth);
  std::vector<uint8_t> keptBytes(kept.size() * 4);
  for (size_t i = 0; i < kept.size(); ++i) {
    for (int c = 0; c < 4; ++c) keptBytes[i * 4 + c] = static_cast<uint8_t>(kept[i] >> (8 * c));
  }
  const int w = testsupport::kGoldenWidth, h = testsupport::kGoldenHeight;
  const TRgb centre = MedianColour(small, w, w * 3 / 8, h * 3 / 8, w * 5 / 8, h * 5 / 8);
  const TRgb keptCentre = MedianColour(keptBytes, w, w * 3 / 8, h * 3 / 8, w * 5 / 8, h * 5 / 8);
  EXPECT_GT(centre.g, centre.r);
  EXPECT_GT(centre.g, centre.b);
  EXPECT_LT(RgbDistance(centre, keptCentre), 90)
      << "centre " << int{centre.r} << "," << int{centre.g} << "," << int{centre.b} << " against "
      << int{keptCentre.r} << "," << int{keptCentre.g} << "," << int{keptCentre.b};
  after.WritePng(SALIENT_ARTEFACT_DIR "/x-window-duel.png");

  // The retreat, answered yes, ends the battle: its digest is written and the program ends.
  clickAt(bar.at("DeployRetreat").CentreX(), bar.at("DeployRetreat").CentreY());
  ASSERT_TRUE(waitFor([&](const TXwdImage& image) { return FrameShown(image, confirm.at("Confirm")); }))
      << "the retreat asks first";
  clickAt(confirmOK.CentreX(), confirmOK.CentreY());
  // The end-of-battle screen's OK shows the results; theirs returns to the main menu, where a
  // command-line battle writes its digest and ends.
  const auto endBattle = ReadUIRects(DataFolder() + "/DATA/UI/ENDBATTLE.TXT");
  const auto results = ReadUIRects(DataFolder() + "/DATA/UI/RESULTS.TXT");
  xdotool({"mousemove", "40", "650"});
  ASSERT_TRUE(waitFor([&](const TXwdImage& image) { return FrameShown(image, endBattle.at("EndBattle")); }))
      << "the battle's end is shown\n" << failure();
  clickAt(endBattle.at("EndBattleOK").CentreX(), endBattle.at("EndBattleOK").CentreY());
  xdotool({"mousemove", "40", "650"});
  ASSERT_TRUE(waitFor([&](const TXwdImage& image) { return FrameShown(image, results.at("Results")); }))
      << "the results are shown\n" << failure();
  clickAt(results.at("ResultsOK").CentreX(), results.at("ResultsOK").CentreY());
  const auto run = FinishWithin(program, scratch, kPatience);
  EXPECT_TRUE(run.Exited(0)) << run.status << "\n" << run.err;

  const std::string digest = testsupport::ReadFileBytes(digestPath);
  const size_t computer = digest.find("half-turn 1 side 1");
  ASSERT_NE(computer, std::string::npos) << digest;
  const std::string first = digest.substr(0, computer);
  EXPECT_NE(first.find("kind 0 owner 0 function TILE_MOVE args 0 "), std::string::npos)
      << "the bar's button moves the unit chosen\n" << digest;
  EXPECT_NE(first.find("function ALL_HUNKER args 0 "), std::string::npos) << "H hunkers it\n" << digest;
  EXPECT_NE(digest.find("half-turn 2 side 0"), std::string::npos) << digest;
  EXPECT_NE(digest.find("\nwinner 1\nstate "), std::string::npos) << digest;
  std::printf("the window battle took %.1f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

}  // namespace
