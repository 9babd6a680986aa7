// A skirmish of the game's own data played in a real X window (Xvfb) with xdotool's mouse and
// keys: the main menu's Skirmish, an army on the skirmish screen, Create, the briefing's OK, a
// unit bought on the force screen and Done, the end of the deployment, the barrage card's
// button, a tile its men see and the card's order there, the end of the turn. The computer's
// turn plays to its end; the screen then shows the map and the log holds the barrage.
#include "XWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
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

TEST(XWindowSkirmishTest, ASkirmishOfTheGamesDataIsSetUpBoughtAndItsBarrageCalledWithTheMouse) {
#ifdef SALIENT_SANITIZE
  GTEST_SKIP() << "llvmpipe in a sanitized program draws too slowly for a played skirmish: the plain tree runs it";
#endif
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  ASSERT_TRUE(OnPath("xdotool") && OnPath("xwd")) << "scripts/setup installs xdotool and xwd (x11-apps)";
  CXServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const std::string display = server.Display();

  // A player in a window who has seen the tutorial's popups before.
  const std::string scratch = testsupport::MakeTempDir("x-window-skirmish");
  const std::string documents = scratch + "/Documents";
  const std::string userFolder = documents + "/My Games/Salient";
  std::filesystem::create_directories(userFolder);
  std::ofstream(userFolder + "/OPTIONS.TXT") << "RezX 1024\nRezY 768\nFullscreen 0\nFirstRun 1\n";
  std::ofstream(userFolder + "/TUT.INF", std::ios::binary) << std::string(64, '\1');
  const std::string frames = scratch + "/frames.txt";
  const pid_t program = testsupport::StartProgram(
      DataFolder(), documents, scratch, {},
      {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "LIBGL_ALWAYS_SOFTWARE=1",
       FramesFileEntry(frames)});
  ASSERT_GT(program, 0);
  struct TStop {
    pid_t pid;
    ~TStop() {
      kill(pid, SIGKILL);
      int status = 0;
      waitpid(pid, &status, 0);
    }
  } stop{program};

  auto xdotool = [&](const std::vector<std::string>& args) { EXPECT_EQ(XDoTool(display, args), 0) << args[0]; };
  const CXProgramWatch watch(display, program, frames);
  // A click, then the frames that handle it.
  auto clickAt = [&](int x, int y) {
    EXPECT_TRUE(XClickAt(display, x, y));
    EXPECT_TRUE(watch.WaitForFrames());
  };
  auto alive = [&] { return watch.Alive(); };

  const auto log = [&] { return testsupport::ReadFileBytes(userFolder + "/error.log"); };
  const auto failure = [&] { return testsupport::ReadFileBytes(scratch + "/stderr.txt") + log(); };

  const auto menu = ReadUIRects(DataFolder() + "/CORE/UI/MAINMENU.TXT");
  const auto skirmish = ReadUIRects(DataFolder() + "/CORE/UI/SKIRMISH.TXT");
  const auto briefing = ReadUIRects(DataFolder() + "/CORE/UI/BRIEFING.TXT");
  const auto force = ReadUIRects(DataFolder() + "/DATA/UI/FORCE.TXT");
  const auto confirm = ReadUIRects(DataFolder() + "/CORE/UI/CONFIRM.TXT");
  const auto bar = ReadUIRects(DataFolder() + "/DATA/UI/BATTLECOMMON.TXT");
  for (const auto& [rects, name] :
       {std::pair{&menu, "MainActualSkirmish"}, {&skirmish, "Skirmish"}, {&skirmish, "Skirmish_ArmyList0Up"},
        {&skirmish, "Skirmish_Create"}, {&briefing, "Briefing"}, {&briefing, "BriefingOK"}, {&force, "ForceDone"},
        {&confirm, "Confirm"}, {&confirm, "ConfirmOK"}, {&bar, "DeployFightButton"}}) {
    ASSERT_GT(rects->count(name), 0u) << name;
  }

  // The main menu's Skirmish opens the skirmish screen (pressed again while the menu is on
  // its way); an army for the player, then Create.
  const TUIRect& skirmishButton = menu.at("MainActualSkirmish");
  const TUIRect& skirmishWindow = skirmish.at("Skirmish");
  bool opened = false;
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kPatience);
       !opened && alive() && std::chrono::steady_clock::now() < until;) {
    clickAt(skirmishButton.CentreX(), skirmishButton.CentreY());
    xdotool({"mousemove", "40", "400"});
    opened = WindowFrameShown(
        watch.Settled({skirmishWindow.x - 16, skirmishWindow.CentreY() - 16, 40, 32}, 8), skirmishWindow);
  }
  ASSERT_TRUE(opened) << "the skirmish screen opens\n" << failure();
  clickAt(skirmish.at("Skirmish_ArmyList0Up").CentreX(), skirmish.at("Skirmish_ArmyList0Up").CentreY());
  clickAt(skirmish.at("Skirmish_Create").CentreX(), skirmish.at("Skirmish_Create").CentreY());

  // Create builds the battle and its briefing comes. On the force screen the panel's first
  // entries (fixed squads and those on offer, one under the other from its top left) each get
  // a left click, which buys one of an entry on offer; Done (and its question) begins it.
  TBattleWay way;
  way.click = [&](const TUIRect& r) { clickAt(r.CentreX(), r.CentreY()); };
  way.away = [&] { xdotool({"mousemove", "40", "400"}); };
  way.choose = [&] {
    for (int entry = 0; entry < 4; ++entry) clickAt(110, 178 + 48 * entry);
  };
  ASSERT_EQ(EnterBattle(DataFolder(), watch, way), "") << failure();
  const TUIRect band{200, 120, 700, 400};
  watch.Settled(band);
  // The deployment ends with the fight button. The computer's turns hide it and the cards take
  // no orders then: the player's turn is on while the button looks as in the deployment (the
  // pointer away, so not lit).
  const TUIRect& fight = bar.at("DeployFightButton");
  xdotool({"mousemove", "40", "400"});
  const TXwdImage deploying = watch.Settled(fight);
  const auto playersTurn = [&](const TXwdImage& image) { return Differing(deploying, image, fight) <= 200; };
  clickAt(fight.CentreX(), fight.CentreY());
  xdotool({"mousemove", "40", "400"});
  ASSERT_TRUE(watch.WaitForFrames()) << failure();
  ASSERT_TRUE(watch.WaitFor(playersTurn)) << "the player's first turn comes\n" << failure();
  watch.Settled(band);

  // The card's button is the first of the bonus area (the settings' default: 128 x 48 at 512,
  // 668); then a tile beside the men the camera looks at, and the card's order on the bar that
  // opens there. A click on the map targets a tile only when the battle's last tick offered
  // orders for the tile under the pointer, so the pointer rests there for a tick first (a
  // hand gets there over many frames; xdotool's move and click can come in one). The bar
  // opens over four ticks, from a row under the pointer (its button 30 to 94 pixels below it)
  // to a column centred on it (the button from 62 above to 62 below, a pixel or two more as
  // it pulses), and a click that misses it drops the target: the order is clicked where its
  // button stands at every step of the opening, well inside both ends (46 pixels under the
  // pointer), however few or many frames a busy machine has drawn by then. Another tile is
  // tried when the first is hidden or off the map (the camera looks at the men, who may stand
  // on the map's far edge with the world's end just above them), or holds one of the player's
  // own units. A try that missed leaves the card in hand or a unit chosen, and the card's
  // button puts a card in hand away: each try begins with two right clicks, which put the card
  // down and drop its target, then let go of the unit, so that the button always takes the
  // card up. Each try's screens are kept for a look.
  const int tiles[][2] = {{620, 300}, {620, 480}, {400, 480}, {512, 560}, {420, 300}, {700, 420}};
  bool called = false;
  int attempt = 0;
  for (const auto& tile : tiles) {
    const auto keep = [&](const char* step) {
      watch.Screen().WritePng(SALIENT_ARTEFACT_DIR "/x-window-skirmish-card-" + std::to_string(attempt) + "-" + step +
                              ".png");
    };
    ++attempt;
    xdotool({"mousemove", "40", "400"});
    for (int put = 0; put < 2; ++put) {
      EXPECT_TRUE(XClickAt(display, 40, 400, "3"));
      EXPECT_TRUE(watch.WaitForFrames());
    }
    clickAt(576, 692);
    keep("card");
    xdotool({"mousemove", std::to_string(tile[0]), std::to_string(tile[1])});
    ASSERT_TRUE(watch.WaitForFrames()) << failure();
    clickAt(tile[0], tile[1]);
    keep("target");
    clickAt(tile[0], tile[1] + 46);
    // The order reaches the script within a few frames of the click, when the tile took it.
    called = watch.HoldsWithinFrames(
        [&] { return log().find("SCRIPTDEBUG: Barrage of side 0 on ") != std::string::npos; }, 60);
    if (called) break;
    keep("order");
  }
  EXPECT_TRUE(called) << "the barrage was called\n" << failure();

  // Return ends the turn (again while the barrage still falls, which holds the turn); the
  // button goes while the computer plays its turn and is back with the player's next.
  xdotool({"mousemove", "40", "650"});
  bool ended = false;
  for (int tries = 0; tries < 20 && !ended && alive(); ++tries) {
    xdotool({"key", "Return"});
    ended = watch.WaitForWithinFrames([&](const TXwdImage& image) { return !playersTurn(image); }, 60);
  }
  ASSERT_TRUE(ended) << "the turn ended\n" << failure();
  // Its every move is drawn, at the software renderer's pace: a longer hang guard.
  ASSERT_TRUE(watch.WaitFor(playersTurn, 3 * kPatience)) << "the computer's turn ended\n" << failure();
  const TXwdImage after = watch.Screen();
  ASSERT_TRUE(after.width == 1024 && after.height == 768);
  const std::set<TRgb> colours(after.pixels.begin(), after.pixels.end());
  EXPECT_GT(colours.size(), 1000u) << "the drawn map, not a flat screen";
  EXPECT_TRUE(alive()) << failure();
}

}  // namespace
