// The downloads in a real X window, as a player meets them: a server on this machine serves a
// message, a content list and a package; the program started against it shows the message once
// (not on its next start), and the menus lead to the downloads, a download with its progress
// and the installed campaign in the campaign list. Skipped only where Xvfb is not installed.
#include "XWindow.h"

#include "support/LocalHttpServer.h"
#include "support/LoopbackPbem.h"
#include "support/PackageImage.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  routes.Get("/ServerMessages/SALIENT_pc/messages_list_main.php", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("0\n1\n{\"Subject\":\"Welcome\",\"Text\":\"A message of the server.\",\"MessageID\":\"77\"}\n",
                    "text/plain");
  });
  routes.Get("/SALIENT_pc/get_awards.php", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("0\n{\"Awards\":0}", "text/plain");
  });
  routes.Get("/SALIENT_pc/list.txt", [&http](const httplib::Request&, httplib::Response& res) {
    res.set_content("[SNOW]\nNAME Snow Test.cpf\nSHOWNAME Snow Test\nMAKER Tester\nDESC A test\nSIZE 0.01\n#URL " +
                        http.Url("/snow.cpf") + "\n",
                    "text/plain");
  });
  // In pieces with pauses, so that the download's window is seen.
  routes.Get("/snow.cpf", [&http, &package](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(package.size(), "application/octet-stream",
                             [&http, &package](size_t offset, size_t length, httplib::DataSink& sink) {
                               std::this_thread::sleep_for(std::chrono::milliseconds(offset == 0 ? 1500 : 100));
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
  const std::vector<std::string> environment = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "LIBGL_ALWAYS_SOFTWARE=1",
                                                "SALIENT_TEST_SERVER=" + http.Url("")};

  auto xdotool = [&](const std::vector<std::string>& args) { EXPECT_EQ(XDoTool(display, args), 0) << args[0]; };
  auto screen = [&] {
    TXwdImage image;
    std::string error;
    EXPECT_TRUE(XScreen(display, image, error)) << error;
    return image;
  };
  auto click = [&](const TUIRect& r) {
    xdotool({"mousemove", std::to_string(r.CentreX()), std::to_string(r.CentreY())});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    xdotool({"click", "1"});
    xdotool({"mousemove", "40", "760"});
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

  auto waitFor = [&](pid_t program, auto shows, int looks = 100) {
    return WaitForScreen(display, program, scratch, shows, looks);
  };
  // The program started and its first screen settled: the menu's places, whatever covers them,
  // the same in two looks.
  auto start = [&] {
    const pid_t program = testsupport::StartProgram(DataFolder(), documents, scratch, {}, environment);
    EXPECT_GT(program, 0);
    for (int i = 0; i < 1200; ++i) {
      if (testsupport::ReadFileBytes(userFolder + "/error.log").find("TS: Ended\n") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Time for the server's replies to come and be shown.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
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
    return std::make_pair(program, image);
  };
  auto quit = [&](pid_t program) {
    click(menu.at("MainExit"));
    const auto run = FinishWithin(program, scratch, 60);
    EXPECT_TRUE(run.Exited(0)) << run.status << "\n" << run.err;
  };

  // First start: the message covers the menu until its OK.
  pid_t program = {};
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
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const TXwdImage before = screen();
  click(controls.at("CampaignDownloadContent"));
  const TUIRect window = downloads.at("Download");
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
  const std::string maker = userFolder + "/CAMPAIGNS/SNOW TEST/MAKER.TXT";
  for (int i = 0; i < 300 && !std::filesystem::exists(maker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(std::filesystem::exists(maker)) << testsupport::ReadFileBytes(userFolder + "/error.log");
  EXPECT_EQ(std::filesystem::file_size(maker), 64u);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  click(confirm.at("ConfirmOK"));
  click(downloads.at("DownloadClose"));

  // The campaign list, made again, holds the new campaign.
  click(controls.at("QuestQuit"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  click(menu.at("MainCampaign"));
  auto [more, campaignsAfter] =
      waitFor(program, [&](const TXwdImage& image) { return Differing(campaigns, image, list) > 200; });
  EXPECT_TRUE(more) << "the downloaded campaign is listed";
  const std::set<TRgb> colours(campaignsAfter.pixels.begin(), campaignsAfter.pixels.end());
  EXPECT_GT(colours.size(), 64u) << "not a blank screen";
  click(controls.at("QuestQuit"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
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
  const pid_t program = testsupport::StartProgram(
      DataFolder(), documents, scratch, {},
      {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "LIBGL_ALWAYS_SOFTWARE=1", "SALIENT_TEST_SERVER=" + pbem.server.Address(),
       "PATH=" + scratch + "/bin:" + (path ? path : "/usr/bin:/bin")});
  ASSERT_GT(program, 0);
  for (int i = 0; i < 1200; ++i) {
    if (testsupport::ReadFileBytes(userFolder + "/error.log").find("TS: Ended\n") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // The question, once the reply has come: the box stands still over the menu.
  const TUIRect box = ReadUIRects(DataFolder() + "/CORE/UI/CONFIRM.TXT").at("Confirm");
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  TXwdImage previous;
  auto [shown, question] = WaitForScreen(display, program, scratch, [&](const TXwdImage& image) {
    const bool still = previous.width == image.width && Differing(previous, image, box) == 0;
    previous = image;
    return still;
  });
  ASSERT_TRUE(shown) << "the screen settles";
  const std::set<TRgb> colours(question.pixels.begin(), question.pixels.end());
  EXPECT_GT(colours.size(), 64u) << "not a blank screen";

  const TUIRect ok = ReadUIRects(DataFolder() + "/CORE/UI/CONFIRM.TXT").at("ConfirmOK");
  ASSERT_TRUE(XClickAt(display, ok.CentreX(), ok.CentreY()));
  const auto run = FinishWithin(program, scratch, 60);
  EXPECT_TRUE(run.Exited(0)) << run.status << "\n" << run.err;
  for (int i = 0; i < 100 && !std::filesystem::exists(opened); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(testsupport::ReadFileBytes(opened), "https://salient.example.com/extras/SALIENT_pc/");
}

}  // namespace
