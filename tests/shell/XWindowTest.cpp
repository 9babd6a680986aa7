// The program in a real X window: a virtual X server of the test's own (Xvfb), the program on
// it through SDL's X11 driver, the mouse and keys driven by xdotool as a player would, and the
// X screen read back with xwd. Skipped only where Xvfb is not installed (scripts/setup
// installs it with xdotool and xwd).
#include "XWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using testsupport::DataFolder;
using namespace xwindow;

TEST(XWindowTest, TheMainMenuInARealWindowAnswersTheMouseAndKeys) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  ASSERT_TRUE(OnPath("xdotool") && OnPath("xwd")) << "scripts/setup installs xdotool and xwd (x11-apps)";
  CXServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const std::string display = server.Display();

  const std::string scratch = testsupport::MakeTempDir("x-window");
  const std::string documents = scratch + "/Documents";
  const std::string userFolder = documents + "/My Games/Salient";
  const std::string frames = scratch + "/frames.txt";
  const pid_t program = testsupport::StartProgram(
      DataFolder(), documents, scratch, {},
      {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "LIBGL_ALWAYS_SOFTWARE=1", FramesFileEntry(frames)});
  ASSERT_GT(program, 0);
  const CXProgramWatch watch(display, program, frames);

  auto xdotool = [&](const std::vector<std::string>& args) { EXPECT_EQ(XDoTool(display, args), 0) << args[0]; };
  auto screen = [&] {
    TXwdImage image;
    std::string error;
    EXPECT_TRUE(XScreen(display, image, error)) << error;
    return image;
  };

  const auto menu = ReadUIRects(DataFolder() + "/CORE/UI/MAINMENU.TXT");
  const std::vector<std::string> buttons = {"MainCampaign", "MainActualSkirmish", "MainSkirmish",
                                            "MainPlay",     "MainEditor",         "MainExit"};
  for (const std::string& button : buttons) ASSERT_GT(menu.count(button), 0u) << button;

  // The menu is up once every button shows the same face, unlike the background. The window
  // fills the 1024 x 768 screen the first start took for its resolution, so the UI file's
  // places are the screen's. The pointer starts in the middle of the screen, over a button:
  // it goes out of the way first.
  auto face = [&](const TXwdImage& image, const std::string& button) {
    const TUIRect& r = menu.at(button);
    return image.At(static_cast<uint32_t>(r.x + r.width / 8), static_cast<uint32_t>(r.y + r.height / 4));
  };
  auto faces = [&](const TXwdImage& image) {
    std::string text;
    for (const std::string& button : buttons) {
      const TRgb c = image.width == 1024 && image.height == 768 ? face(image, button) : TRgb{};
      text += " " + button + "=" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    }
    return text;
  };
  auto waitFor = [&](auto shows) { return WaitForScreen(display, program, scratch, shows); };
  // The loading screen comes first; the menu is shown once the game object is made. On a busy
  // machine that takes a while.
  ASSERT_TRUE(WaitForText(userFolder + "/error.log", "TS: Ended\n", program))
      << testsupport::ReadFileBytes(scratch + "/stderr.txt");
  // A pointer that does not move tells the new window nothing: it moves on every look. The
  // menu is up once every button shows a face unlike the background, the same in two looks
  // and once the buttons' column has stood still over a few frames.
  int wiggle = 0;
  std::map<std::string, TRgb> resting, previous;
  auto [shown, image] = waitFor([&](const TXwdImage& image) {
    xdotool({"mousemove", std::to_string(40 + (++wiggle & 1)), "700"});
    previous = resting;
    resting.clear();
    for (const std::string& button : buttons) {
      resting[button] = face(image, button);
      if (resting[button] == image.At(8, 8)) return false;
    }
    return resting == previous;
  });
  ASSERT_TRUE(shown) << faces(image) << "\n" << testsupport::ReadFileBytes(userFolder + "/error.log");
  {
    TUIRect column = menu.at(buttons[0]);
    for (const std::string& button : buttons) {
      const TUIRect& r = menu.at(button);
      const int right = std::max(column.x + column.width, r.x + r.width);
      const int bottom = std::max(column.y + column.height, r.y + r.height);
      column.x = std::min(column.x, r.x);
      column.y = std::min(column.y, r.y);
      column.width = right - column.x;
      column.height = bottom - column.y;
    }
    image = watch.Settled(column);
    for (const std::string& button : buttons) resting[button] = face(image, button);
  }
  const std::set<TRgb> colours(image.pixels.begin(), image.pixels.end());
  EXPECT_GT(colours.size(), 8u) << "text and art, not a flat screen";
  auto restingElse = [&](const TXwdImage& image, const std::string& except) {
    for (const std::string& button : buttons) {
      if (button != except && !(face(image, button) == resting[button])) return false;
    }
    return true;
  };
  auto pointAt = [&](const std::string& button) {
    xdotool({"mousemove", std::to_string(menu.at(button).CentreX()), std::to_string(menu.at(button).CentreY())});
  };

  // The pointer over a button lights it, if it is enabled, and no other: Quit always is, and
  // goes first, so that a button that does not light within as many frames as Quit took (and
  // a few more) is not lit. A click on such a button (one not open yet) changes nothing.
  unsigned long long lightFrames = 0;
  std::vector<std::string> order = {"MainExit"};
  order.insert(order.end(), buttons.begin(), buttons.end() - 1);
  for (const std::string& button : order) {
    SCOPED_TRACE(button);
    const unsigned long long pointed = FramesShown(frames);
    pointAt(button);
    const auto lights = [&](const TXwdImage& image) {
      return restingElse(image, button) && !(face(image, button) == resting[button]);
    };
    if (button == "MainExit") {
      auto [lit, seen] = waitFor(lights);
      EXPECT_TRUE(lit) << faces(seen);
      lightFrames = FramesShown(frames) - pointed;
      continue;
    }
    TXwdImage seen;
    const bool lit = watch.WaitForWithinFrames(
        [&](const TXwdImage& image) {
          seen = image;
          return lights(image);
        },
        2 * lightFrames + 10);
    if (lit) continue;
    EXPECT_TRUE(restingElse(seen, button)) << faces(seen);
    xdotool({"click", "1"});
    xdotool({"mousemove", "40", "700"});
    auto [still, after] = waitFor([&](const TXwdImage& image) { return restingElse(image, ""); });
    EXPECT_TRUE(still) << faces(after);
  }

  // Load Game opens the saved games' panel (an empty list in a fresh user folder) over the
  // menu, and its Close takes it away again.
  const auto loadSave = ReadUIRects(DataFolder() + "/CORE/UI/LOADSAVE.TXT");
  ASSERT_GT(loadSave.count("LoadSave"), 0u);
  ASSERT_GT(loadSave.count("LSExit"), 0u);
  const TUIRect& panel = loadSave.at("LoadSave");
  // A point of the panel's frame right of the menu's buttons, background until the panel shows.
  const auto panelPixel = [&](const TXwdImage& image) {
    return image.At(static_cast<uint32_t>(panel.x + panel.width - 4), static_cast<uint32_t>(panel.y + panel.height / 2));
  };
  const TRgb before = panelPixel(screen());
  pointAt("MainPlay");
  xdotool({"click", "1"});
  auto [opened, withPanel] = waitFor([&](const TXwdImage& image) { return !(panelPixel(image) == before); });
  EXPECT_TRUE(opened) << "the load/save panel shows";
  // Its Close is clicked once the panel stands still: a screen that opens over a few frames
  // would take the click elsewhere on a machine that draws them slowly.
  watch.Settled(panel);
  xdotool({"mousemove", std::to_string(loadSave.at("LSExit").CentreX()), std::to_string(loadSave.at("LSExit").CentreY())});
  xdotool({"click", "1"});
  auto [closed, withoutPanel] = waitFor([&](const TXwdImage& image) { return panelPixel(image) == before; });
  EXPECT_TRUE(closed) << "Close takes the panel away";
  xdotool({"mousemove", "40", "700"});

  // Campaign opens the campaign list: its rows drawn over the screen's picture, the samples
  // among them; Back leads to the menu again.
  const auto info = ReadUIRects(DataFolder() + "/CORE/UI/GAMEVIEWINFO.TXT");
  const auto controls = ReadUIRects(DataFolder() + "/CORE/UI/QUESTCONTROLS.TXT");
  ASSERT_GT(info.count("CampaignList"), 0u);
  ASSERT_GT(controls.count("QuestQuit"), 0u);
  const TUIRect& list = info.at("CampaignList");
  const auto firstRow = [&](const TXwdImage& image) {
    return image.At(static_cast<uint32_t>(list.x + list.width / 2), static_cast<uint32_t>(list.y + 6));
  };
  const TRgb menuRow = firstRow(screen());
  pointAt("MainCampaign");
  xdotool({"click", "1"});
  xdotool({"mousemove", "40", "760"});
  auto [listed, campaigns] = waitFor([&](const TXwdImage& image) { return !(firstRow(image) == menuRow); });
  EXPECT_TRUE(listed) << "the campaign list shows";
  const std::set<TRgb> listColours(campaigns.pixels.begin(), campaigns.pixels.end());
  EXPECT_GT(listColours.size(), 64u) << "the list's rows and the screen's picture, not a blank screen";
  watch.Settled(controls.at("QuestQuit"), 8);
  xdotool({"mousemove", std::to_string(controls.at("QuestQuit").CentreX()),
           std::to_string(controls.at("QuestQuit").CentreY())});
  xdotool({"click", "1"});
  xdotool({"mousemove", "40", "700"});
  auto [back, menuAgain] = waitFor([&](const TXwdImage& image) { return restingElse(image, "MainCampaign"); });
  EXPECT_TRUE(back) << "Back leads to the menu: " << faces(menuAgain);

  // F2 writes one picture of the screen into the player's SCREENS folder.
  const std::string screens = userFolder + "/SCREENS";
  EXPECT_EQ(FileCount(screens), 0u);
  xdotool({"key", "F2"});
  EXPECT_TRUE(watch.HoldsWithinFrames([&] { return FileCount(screens) > 0; }, 1000000));
  // A second picture would come in the frames after the first.
  EXPECT_TRUE(watch.WaitForFrames());
  EXPECT_EQ(FileCount(screens), 1u);

  // Quit ends the program cleanly.
  pointAt("MainExit");
  xdotool({"click", "1"});
  const auto run = FinishWithin(program, scratch, kPatience);
  EXPECT_TRUE(run.Exited(0)) << run.status << "\n" << run.err;
  const std::string log = testsupport::ReadFileBytes(userFolder + "/error.log");
  EXPECT_NE(log.find("Main loop ended after"), std::string::npos) << log;
  const std::string last = "KERNEL MEMORY CHECKING IS **OFF**\n";
  ASSERT_GE(log.size(), last.size()) << log;
  EXPECT_EQ(log.substr(log.size() - last.size()), last) << log;
  for (const auto& entry : std::filesystem::directory_iterator(screens)) {
    EXPECT_GT(entry.file_size(), 1024u * 768u) << entry.path() << ": the whole screen";
  }
}

}  // namespace
