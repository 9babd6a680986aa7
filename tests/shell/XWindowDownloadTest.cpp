// The downloads in a real X window, as a player meets them: a server on this machine serves a
// message, a content list and a package; the program started against it shows the message once
// (not on its next start), and the menus lead to the downloads, a download with its progress
// and the installed campaign in the campaign list. Skipped only where Xvfb is not installed.
#include "XWindow.h"

#include "game/Game.h"

#include "support/LocalHttpServer.h"
#include "support/LoopbackPbem.h"
#include "support/PackageImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using testsupport::DataFolder;
using namespace xwindow;

std::string Utf16(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

TEST(XWindowDownloadTest, AMessageShowsOnceAndACampaignIsDownloadedFromTheMenus) {
#ifdef SALIENT_SANITIZE
  // On the CI machine the program's exit under the leak checker once crashed inside the checker's
  // own thread-stopping tracer (a fault of the sanitizer runtime, not a leak). The download path
  // runs under the sanitizers in the headless download tests; the plain tree runs this one.
  GTEST_SKIP() << "the plain tree runs the download window test";
#endif
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  ASSERT_TRUE(OnPath("xdotool") && OnPath("xwd")) << "scripts/setup installs xdotool and xwd (x11-apps)";

  const std::string package = testsupport::PackageImage(
      {{"CAMPAIGN.TXT", testsupport::PackageBlob("CARRYOVER 0\n[FIRST]\n")},
       {"TEXT0.TXT", testsupport::PackageBlob(Utf16("IDS_CAMPAIGN_NAME,\"Snow Test\",\r\nIDS_CAMPAIGN_TEXT,\"Snow\",\r\n"))}});
  testsupport::CLocalHttpServer http;
  httplib::Server& routes = http.Server();
  routes.Get("/KVOT2/SALIENT_pc/info.php", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("0\n{\"ErrorCode\":0,\"clientVersion\":\"1\"}", "text/plain");
  });
  // How many times the messages were asked for: each start asks once.
  std::atomic<int> messagesServed{0};
  routes.Get("/ServerMessages/SALIENT_pc/messages_list_main.php", [&messagesServed](const httplib::Request&,
                                                                                   httplib::Response& res) {
    res.set_content("0\n1\n{\"Subject\":\"Welcome\",\"Text\":\"A message of the server.\",\"MessageID\":\"77\"}\n",
                    "text/plain");
    ++messagesServed;
  });
  routes.Get("/SALIENT_pc/get_awards.php", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("0\n{\"Awards\":0}", "text/plain");
  });
  routes.Get("/SALIENT_pc/list.txt", [&http](const httplib::Request&, httplib::Response& res) {
    res.set_content("[SNOW]\nNAME Snow Test.cpf\nSHOWNAME Snow Test\nMAKER Tester\nDESC A test\nSIZE 0.01\n#URL " +
                        http.Url("/snow.cpf") + "\n",
                    "text/plain");
  });
  // In pieces, the rest held back after the first until the test has seen the download's
  // window, however slowly the program draws it.
  std::atomic<bool> progressSeen{false};
  routes.Get("/snow.cpf", [&http, &package, &progressSeen](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(package.size(), "application/octet-stream",
                             [&http, &package, &progressSeen](size_t offset, size_t length, httplib::DataSink& sink) {
                               while (offset > 0 && !progressSeen && !http.Released())
                                 std::this_thread::sleep_for(std::chrono::milliseconds(10));
                               const size_t n = std::min<size_t>(length, 16);
                               return !http.Released() && sink.write(package.data() + offset, n);
                             });
  });
  http.Start();

  CXServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const std::string display = server.Display();
  const std::string scratch = testsupport::MakeTempDir("x-window-download");
  const std::string documents = scratch + "/Documents";
  const std::string userFolder = documents + "/My Games/Salient";
  const std::string frames = scratch + "/frames.txt";
  const std::vector<std::string> environment = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "LIBGL_ALWAYS_SOFTWARE=1",
                                                "SALIENT_TEST_SERVER=" + http.Url(""), FramesFileEntry(frames)};

  auto xdotool = [&](const std::vector<std::string>& args) { EXPECT_EQ(XDoTool(display, args), 0) << args[0]; };
  pid_t program = {};
  // A click, handled and drawn before the test goes on.
  auto click = [&](const TUIRect& r) {
    EXPECT_TRUE(XClickAt(display, r.CentreX(), r.CentreY()));
    xdotool({"mousemove", "40", "760"});
    EXPECT_TRUE(CXProgramWatch(display, program, frames).WaitForFrames());
  };
  const auto menu = ReadUIRects(DataFolder() + "/CORE/UI/MAINMENU.TXT");
  const auto popup = ReadUIRects(DataFolder() + "/CORE/UI/SHOWMESSAGES.TXT");
  const auto controls = ReadUIRects(DataFolder() + "/CORE/UI/QUESTCONTROLS.TXT");
  const auto info = ReadUIRects(DataFolder() + "/CORE/UI/GAMEVIEWINFO.TXT");
  const auto downloads = ReadUIRects(DataFolder() + "/CORE/UI/DOWNLOAD.TXT");
  const auto downloading = ReadUIRects(DataFolder() + "/CORE/UI/DOWNLOADING.TXT");
  const auto confirm = ReadUIRects(DataFolder() + "/CORE/UI/CONFIRM.TXT");
  const TUIRect message = popup.at("ShowMessages");
  const TUIRect list = info.at("CampaignList");

  auto waitFor = [&](pid_t program, auto shows) { return WaitForScreen(display, program, scratch, shows); };
  // The program started and its first screen settled: the menu's places, whatever covers them,
  // the same in two looks.
  auto start = [&] {
    const int served = messagesServed;
    program = testsupport::StartProgram(DataFolder(), documents, scratch, {}, environment);
    EXPECT_GT(program, 0);
    EXPECT_TRUE(WaitForText(userFolder + "/error.log", "TS: Ended\n", program));
    // The server's messages sent, and the frames that take them in drawn.
    const CXProgramWatch watch(display, program, frames);
    EXPECT_TRUE(watch.HoldsWithinFrames([&] { return messagesServed > served; }, 1000000));
    EXPECT_TRUE(watch.WaitForFrames());
    std::vector<TRgb> previous;
    int wiggle = 0;
    auto [settled, image] = waitFor(program, [&](const TXwdImage& image) {
      xdotool({"mousemove", std::to_string(40 + (++wiggle & 1)), "760"});
      std::vector<TRgb> faces;
      for (const auto& [name, r] : menu) {
        if (name.rfind("Main", 0) == 0 && name != "MainMenu" && name != "MainLangSelect")
          faces.push_back(image.At(uint32_t(r.x + r.width / 8), uint32_t(r.y + r.height / 4)));
      }
      const bool same = faces == previous;
      previous = faces;
      return same && !(faces[0] == image.At(8, 8));
    });
    EXPECT_TRUE(settled) << testsupport::ReadFileBytes(userFolder + "/error.log");
    // The menu and whatever covers it stand still over a few frames.
    return std::make_pair(program, watch.Settled({0, 0, 1024, 768}, 500));
  };
  auto quit = [&](pid_t ending) {
    EXPECT_TRUE(XClickAt(display, menu.at("MainExit").CentreX(), menu.at("MainExit").CentreY()));
    const auto run = FinishWithin(ending, scratch, kPatience);
    EXPECT_TRUE(run.Exited(0)) << run.status << "\n" << run.err;
  };

  // First start: the message covers the menu until its OK.
  TXwdImage withMessage;
  // Plain variables: the lambdas below read them, and a structured binding cannot be captured
  // everywhere.
  std::tie(program, withMessage) = start();
  click(popup.at("ShowMessagesOK"));
  bool gone = {};
  TXwdImage withoutMessage;
  std::tie(gone, withoutMessage) =
      waitFor(program, [&](const TXwdImage& image) { return Differing(withMessage, image, message) > 0; });
  EXPECT_TRUE(gone) << "OK takes the message away";
  EXPECT_GT(Differing(withMessage, withoutMessage, message), size_t(message.width * message.height / 10));

  // Campaign, then the downloads over the campaign list.
  click(menu.at("MainCampaign"));
  bool listed = {};
  TXwdImage campaigns;
  std::tie(listed, campaigns) =
      waitFor(program, [&](const TXwdImage& image) { return Differing(withoutMessage, image, list) > 1000; });
  ASSERT_TRUE(listed) << "the campaign list shows";
  const TUIRect window = downloads.at("Download");
  const TXwdImage before = CXProgramWatch(display, program, frames).Settled(window);
  // While new content waits the button bobs up and down, so its file place's centre misses it
  // a few frames in 32: aim at the band it covers at every step of its bob.
  TUIRect downloadButton = controls.at("CampaignDownloadContent");
  downloadButton.y = CGame::kDownloadBobMiddle + CGame::kDownloadBobReach;
  downloadButton.height = 8;
  click(downloadButton);
  bool opened = {};
  TXwdImage downloadScreen;
  std::tie(opened, downloadScreen) =
      waitFor(program, [&](const TXwdImage& image) { return Differing(before, image, window) > 1000; });
  ASSERT_TRUE(opened) << "the downloads screen shows";
  const TUIRect firstRow{downloads.at("DownloadList").x + 20, downloads.at("DownloadList").y + 4, 200, 14};
  click(firstRow);
  click(downloads.at("DownloadButton"));
  auto [progress, withProgress] = waitFor(program, [&](const TXwdImage& image) {
    return Differing(downloadScreen, image, downloading.at("DownloadingBar")) > 100;
  });
  EXPECT_TRUE(progress) << "the download's window and bar show";
  progressSeen = true;
  const std::string maker = userFolder + "/CAMPAIGNS/SNOW TEST/MAKER.TXT";
  const CXProgramWatch watch(display, program, frames);
  ASSERT_TRUE(watch.HoldsWithinFrames([&] { return std::filesystem::exists(maker); }, 1000000))
      << testsupport::ReadFileBytes(userFolder + "/error.log");
  EXPECT_EQ(std::filesystem::file_size(maker), 64u);
  // The installed package's question, once it stands.
  const TUIRect& question = confirm.at("Confirm");
  EXPECT_TRUE(waitFor(program, [&](const TXwdImage& image) { return WindowFrameShown(image, question); }).first);
  watch.Settled({question.x - 16, question.CentreY() - 16, 40, 32}, 8);
  click(confirm.at("ConfirmOK"));
  click(downloads.at("DownloadClose"));

  // The campaign list, made again, holds the new campaign.
  click(controls.at("QuestQuit"));
  watch.Settled({0, 0, 1024, 768}, 500);
  click(menu.at("MainCampaign"));
  auto [more, campaignsAfter] =
      waitFor(program, [&](const TXwdImage& image) { return Differing(campaigns, image, list) > 200; });
  EXPECT_TRUE(more) << "the downloaded campaign is listed";
  const std::set<TRgb> colours(campaignsAfter.pixels.begin(), campaignsAfter.pixels.end());
  EXPECT_GT(colours.size(), 64u) << "not a blank screen";
  click(controls.at("QuestQuit"));
  watch.Settled({0, 0, 1024, 768}, 500);
  quit(program);
  EXPECT_EQ(testsupport::ReadFileBytes(userFolder + "/MESSAGES.DAT"), std::string("\x4D\0\0\0", 4));

  // The next start shows no message: the menu looks as it did after OK.
  auto [again, second] = start();
  EXPECT_LT(Differing(withoutMessage, second, message), size_t(message.width * message.height / 20));
  quit(again);
}

}  // namespace

namespace {

using testsupport::DataFolder;
using namespace xwindow;

// A server that announces a newer version: the question shows over the menu, and its OK ends
// the program, which then hands the maker's page of extras to the desktop's opener (here a
// script of the test's own in place of xdg-open, which writes down what it was given).
TEST(XWindowDownloadTest, OKToTheNewVersionQuitsAndOpensTheMakersExtrasPage) {
#ifdef SALIENT_SANITIZE
  // The program's exit under the leak checker is the plain tree's to watch (see above).
  GTEST_SKIP() << "the plain tree runs the new-version window test";
#endif
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  ASSERT_TRUE(OnPath("xdotool") && OnPath("xwd")) << "scripts/setup installs xdotool and xwd (x11-apps)";
  // The play-by-mail server announces a version above the program's.
  testsupport::CLoopbackPbem pbem;
  pbem.server.SetClientVersion(0xFFFFFF);
  ASSERT_TRUE(pbem.Start());

  CXServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const std::string display = server.Display();
  const std::string scratch = testsupport::MakeTempDir("x-window-new-version");
  const std::string documents = scratch + "/Documents";
  const std::string userFolder = documents + "/My Games/Salient";
  const std::string opened = scratch + "/opened.txt";
  std::filesystem::create_directories(scratch + "/bin");
  testsupport::WriteFileBytes(scratch + "/bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + "'\n");
  std::filesystem::permissions(scratch + "/bin/xdg-open", std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  const std::string frames = scratch + "/frames.txt";
  const pid_t program = testsupport::StartProgram(
      DataFolder(), documents, scratch, {},
      {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "LIBGL_ALWAYS_SOFTWARE=1", "SALIENT_TEST_SERVER=" + pbem.server.Address(),
       "PATH=" + scratch + "/bin:" + (path ? path : "/usr/bin:/bin"), FramesFileEntry(frames)});
  ASSERT_GT(program, 0);
  ASSERT_TRUE(WaitForText(userFolder + "/error.log", "TS: Ended\n", program));
  // The question, once the reply has come: the box stands still over the menu.
  const TUIRect box = ReadUIRects(DataFolder() + "/CORE/UI/CONFIRM.TXT").at("Confirm");
  auto [shown, framed] = WaitForScreen(display, program, scratch,
                                       [&](const TXwdImage& image) { return WindowFrameShown(image, box); });
  ASSERT_TRUE(shown) << "the question shows";
  const TXwdImage question = CXProgramWatch(display, program, frames).Settled(box, 8);
  const std::set<TRgb> colours(question.pixels.begin(), question.pixels.end());
  EXPECT_GT(colours.size(), 64u) << "not a blank screen";

  const TUIRect ok = ReadUIRects(DataFolder() + "/CORE/UI/CONFIRM.TXT").at("ConfirmOK");
  ASSERT_TRUE(XClickAt(display, ok.CentreX(), ok.CentreY()));
  const auto run = FinishWithin(program, scratch, kPatience);
  EXPECT_TRUE(run.Exited(0)) << run.status << "\n" << run.err;
  // The opener runs on its own after the program has gone.
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kPatience);
       !std::filesystem::exists(opened) && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(testsupport::ReadFileBytes(opened), "https://salient.example.com/extras/SALIENT_pc/");
}

}  // namespace
