// The lobby in a real X window, as a player meets it: from the main menu's Multiplayer button
// past the play-by-mail information to the login screen, a registration typed into its boxes
// against the loopback play-by-mail server, and the lobby's lists filled by the server's first
// replies; then back to the menu and out. Skipped only where Xvfb is not installed.
#include "XWindow.h"

#include "tools/pbem/PbemServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using testsupport::DataFolder;
using namespace xwindow;

TEST(XWindowLobbyTest, ThePlayerRegistersAndTheLobbyListsHisGames) {
#ifdef SALIENT_SANITIZE
  // As the download window test: a program that talked HTTP once crashed at its exit inside the
  // leak checker's own tracer on the CI machine. The lobby screen runs under the sanitizers in its
  // headless tests against the loopback server; the plain tree runs this one.
  GTEST_SKIP() << "the plain tree runs the lobby window test";
#endif
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  ASSERT_TRUE(OnPath("xdotool") && OnPath("xwd")) << "scripts/setup installs xdotool and xwd (x11-apps)";
  pbem::CPbemServer pbem("SALIENT_pc");
  ASSERT_TRUE(pbem.Start());

  CXServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const std::string display = server.Display();
  const std::string scratch = testsupport::MakeTempDir("x-window-lobby");
  const std::string documents = scratch + "/Documents";
  const std::string userFolder = documents + "/My Games/Salient";
  const std::vector<std::string> environment = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                                "LIBGL_ALWAYS_SOFTWARE=1", "SALIENT_TEST_SERVER=" + pbem.Address(),
                                                "no_proxy=127.0.0.1,localhost", FramesFileEntry(scratch + "/frames.txt")};
  auto xdotool = [&](const std::vector<std::string>& args) { EXPECT_EQ(XDoTool(display, args), 0) << args[0]; };
  pid_t program = -1;
  // Each click and each text handled and drawn before the test goes on.
  const auto drawn = [&] { EXPECT_TRUE(CXProgramWatch(display, program, scratch + "/frames.txt").WaitForFrames()); };
  auto click = [&](const TUIRect& r) {
    EXPECT_TRUE(XClickAt(display, r.CentreX(), r.CentreY()));
    xdotool({"mousemove", "40", "760"});
    drawn();
  };
  auto type = [&](const TUIRect& box, const std::string& text) {
    click(box);
    xdotool({"type", "--delay", "30", text});
    drawn();
  };
  const auto menu = ReadUIRects(DataFolder() + "/CORE/UI/MAINMENU.TXT");
  const auto info = ReadUIRects(DataFolder() + "/CORE/UI/MPINFO.TXT");
  const auto login = ReadUIRects(DataFolder() + "/CORE/UI/MPLOGIN.TXT");
  const auto lobby = ReadUIRects(DataFolder() + "/CORE/UI/LOBBY.TXT");
  const auto help = ReadUIRects(DataFolder() + "/CORE/UI/MPHELP.TXT");

  program = testsupport::StartProgram(DataFolder(), documents, scratch, {}, environment);
  ASSERT_GT(program, 0);
  const CXProgramWatch watch(display, program, scratch + "/frames.txt");
  auto waitFor = [&](auto shows) { return WaitForScreen(display, program, scratch, shows); };
  ASSERT_TRUE(WaitForText(userFolder + "/error.log", "TS: Ended\n", program));
  // The menu is up once its Multiplayer button shows a face unlike the background, twice alike.
  const TUIRect multiplayer = menu.at("MainSkirmish");
  TRgb previous{};
  int wiggle = 0;
  auto [settled, menuShown] = waitFor([&](const TXwdImage& image) {
    xdotool({"mousemove", std::to_string(40 + (++wiggle & 1)), "760"});
    const TRgb face = image.At(uint32_t(multiplayer.x + multiplayer.width / 8), uint32_t(multiplayer.y + multiplayer.height / 4));
    const bool same = face == previous && !(face == image.At(8, 8));
    previous = face;
    return same;
  });
  ASSERT_TRUE(settled) << testsupport::ReadFileBytes(userFolder + "/error.log");
  // Plain copies for the lambdas below: a structured binding cannot be captured everywhere.
  const TXwdImage menuImage = menuShown;

  click(multiplayer);
  TXwdImage before = menuShown;
  auto [informed, infoShown] =
      waitFor([&](const TXwdImage& image) { return Differing(before, image, info.at("MPInfo")) > 5000; });
  ASSERT_TRUE(informed) << "the information comes first";
  const TXwdImage infoImage = infoShown;
  click(info.at("MPInfoOK"));
  // The server's version allows this program: the login screen comes.
  before = infoShown;
  auto [asked, loginShown] = waitFor([&](const TXwdImage& image) {
    return Differing(before, image, lobby.at("LobbyMyGamesButton")) > 100 &&
           Differing(infoImage, image, login.at("MPLoginRegButton")) > 100;
  });
  ASSERT_TRUE(asked) << testsupport::ReadFileBytes(userFolder + "/error.log");
  const TXwdImage loginImage = loginShown;

  click(login.at("MPLoginRegButton"));
  // The registration's boxes stand still before the first is typed in.
  const TUIRect& loginWindow = login.at("MPLogin");
  watch.Settled(loginWindow);
  type(login.at("MPLoginLoginBox"), "ann");
  type(login.at("MPLoginPWBox"), "S3cret");
  type(login.at("MPLoginPWBox2"), "S3cret");
  type(login.at("MPLoginEmailBox"), "ann@example.org");
  click(login.at("MPLoginOK"));
  // Registered and logged in: the games list's reply puts its counts into the filter captions.
  const TUIRect myTurn = lobby.at("LobbyMyGamesMyTurnButton");
  auto [listed, lobbyShown] = waitFor([&](const TXwdImage& image) { return Differing(loginImage, image, myTurn) > 20; });
  EXPECT_TRUE(listed) << testsupport::ReadFileBytes(userFolder + "/error.log");
  const std::set<TRgb> colours(lobbyShown.pixels.begin(), lobbyShown.pixels.end());
  EXPECT_GT(colours.size(), 8u) << "text and art, not a flat screen";
  const std::string log = testsupport::ReadFileBytes(userFolder + "/error.log");
  EXPECT_EQ(log.find("S3cret"), std::string::npos) << "no password in the log";

  // The help about an empty list (once for each list that comes empty), each closed by its OK
  // once it stands; then back to the menu and out.
  const TUIRect& helpWindow = help.at("MPHelp");
  for (int i = 0; i < 3 && WindowFrameShown(watch.Settled({helpWindow.x - 16, helpWindow.CentreY() - 16, 40, 32}, 8),
                                            helpWindow);
       ++i) {
    click(help.at("MPHelpOK"));
  }
  click(lobby.at("LobbyExitButton"));
  auto [back, menuAgain] = waitFor([&](const TXwdImage& image) {
    const TRgb face = image.At(uint32_t(multiplayer.x + multiplayer.width / 8), uint32_t(multiplayer.y + multiplayer.height / 4));
    return face == menuImage.At(uint32_t(multiplayer.x + multiplayer.width / 8), uint32_t(multiplayer.y + multiplayer.height / 4));
  });
  EXPECT_TRUE(back) << "Leave goes back to the main menu";
  // Quit ends the program: no frames to wait for.
  EXPECT_TRUE(XClickAt(display, menu.at("MainExit").CentreX(), menu.at("MainExit").CentreY()));
  const auto run = FinishWithin(program, scratch, kPatience);
  EXPECT_TRUE(run.Exited(0)) << run.status << "\n" << run.err;
  pbem.Stop();
}

}  // namespace
