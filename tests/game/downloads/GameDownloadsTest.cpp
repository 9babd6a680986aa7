// The game object against a real server on this machine: the start-up requests and their
// replies, a package downloaded and installed, Cancel, and the custom list.
#include "game/GameFixture.h"

#include "data/Options.h"
#include "game/GameRequests.h"
#include "game/downloads/GameServer.h"
#include "game/UIHandlerTable.h"
#include "kernel/net/HTTPQueue.h"
#include "kernel/hash/KernelHash.h"
#include "shell/core/ProductConfig.h"
#include "support/LocalHttpServer.h"
#include "support/PackageImage.h"
#include "support/ScopedEnv.h"
#include "ui/widgets/UIListBox.h"
#include "ui/widgets/UIProgressBar.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

namespace fs = std::filesystem;
using gametest::GameFixture;
using gametest::ScopedOptions;
using gametest::UserFile;
using testsupport::CLocalHttpServer;

// Narrows each UTF-16 unit by a cast, so compare its result with ASCII texts only. A null text
// comes back as an empty string.
std::string Text(CUIObject* object) {
  CKString text;
  object->GetText(text);
  std::string narrow;
  for (const char16_t* c = text.GetText(); c && *c; ++c) narrow += static_cast<char>(*c);
  return narrow;
}

// Each route's handler reads the fixture's strings when a request arrives, on a server thread and
// without a lock. A test therefore sets version, messages, list and package before Make() sends
// the requests that fetch them.
class GameDownloadsTest : public GameFixture {
 protected:
  GameDownloadsTest() {
    // Cleared here as well as in the destructor, because a run that was broken off may leave files
    // behind. An installed WINTER WAR folder, for one, would keep its entry off the list.
    ClearUserFiles();
    mConfig = ProductConfig();
    // The tag is the folder in the server's paths, so it must match the routes below for the
    // start-up requests to find them.
    std::snprintf(ProductConfig().mGameProductTag, PRODUCT_TAG_SIZE, "Salient_pc");
    package = testsupport::PackageImage({{"CAMPAIGN.TXT", testsupport::PackageBlob("CARRYOVER\n")}});
    httplib::Server& s = server.Server();
    s.Get("/Salient_pc/info.php", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(version, "text/plain");
    });
    s.Get("/ServerMessages/Salient_pc/messages_list_main.php",
          [this](const httplib::Request&, httplib::Response& res) { res.set_content(messages, "text/plain"); });
    s.Get("/Salient_pc/get_awards.php", [this](const httplib::Request&, httplib::Response& res) {
      ++awardsAsked;
      res.set_content("0\n{\"Awards\":\"5\"}", "text/plain");
    });
    s.Get("/Salient_pc/list.txt", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(list, "text/plain");
    });
    s.Get("/Salient_pc/Winter War.cpf", [this](const httplib::Request&, httplib::Response& res) {
      // Keeps the request open until the test clears holdPackage. Watching Released() as well lets
      // a test that failed early still tear down, instead of leaving this handler looping.
      if (holdPackage) {
        while (holdPackage && !server.Released()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      res.set_content(package, "application/octet-stream");
    });
    // Seconds long, so that it is surely cancelled while it is read.
    s.Get("/slow.cpf", [this](const httplib::Request&, httplib::Response& res) {
      // 8 MiB in pieces of at most 64 KiB is at least 128 pieces, and at 15 ms each that takes
      // about two seconds. Returning false once the server is released ends the transfer early.
      res.set_content_provider(8u << 20, "application/octet-stream",
                               [this](size_t, size_t length, httplib::DataSink& sink) {
                                 std::string piece(std::min<size_t>(length, 65536), 'z');
                                 std::this_thread::sleep_for(std::chrono::milliseconds(15));
                                 return !server.Released() && sink.write(piece.data(), piece.size());
                               });
    });
    s.Get("/extra.txt", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("[E]\nNAME Extra.cpf\nMAKER M\nDESC D\n#URL http://127.0.0.1/x.cpf\n", "text/plain");
    });
    server.Start();
    local = std::make_unique<testsupport::ScopedEnv>("SALIENT_TEST_SERVER", server.Url("").c_str());
    // The play-by-mail server's info page, as the lobby would make its address.
    SetGameVersionUrlMaker([](const CProductConfig&) { return std::string(std::getenv("SALIENT_TEST_SERVER")) + "/Salient_pc/info.php"; });
    HTTPQueueStart();
  }
  // The order matters. Releasing the server first frees handlers that are still holding a reply,
  // the game goes while the queue it sends through still stands, and the queue then has up to five
  // seconds to stop. Configuration and files are put back last, when the game can no longer use
  // them.
  ~GameDownloadsTest() override {
    SetGameVersionUrlMaker(nullptr);
    server.Release();
    game.reset();
    HTTPQueueShutdown(5000);
    ProductConfig() = mConfig;
    ClearUserFiles();
  }
  static void ClearUserFiles() {
    for (const char* name : {"MESSAGES.DAT", "LAST.TXT", "CAMPAIGNS/WINTER WAR", "SAVES", "DOWNLOADING"}) {
      fs::remove_all(UserFile(name));
    }
  }

  // The extra lines land inside the entry's section and must end with a newline, because tests
  // join several entries into one list.
  std::string ListEntry(const std::string& name, const std::string& extra = "") const {
    return "[E]\nNAME " + name + "\nSHOWNAME The " + name + "\nMAKER Someone\nDESC Snow\nSIZE 1.5\n" + extra;
  }
  // Frames until the condition holds, or about ten seconds.
  bool RunUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      // A frame runs before the condition is looked at, so even a condition that already holds
      // costs one Update.
      game->Update();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // For checks that something does not happen: there is no condition to wait for, so frames simply
  // run for the given time.
  void RunFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      game->Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Controls of the downloads screen answer to this handler, while shared dialogs such as
  // GetString answer to COMMONUI through SendCommon.
  void Send(const char* control) { gametest::SendToHandler(UI(), control, "ARMYLISTHANDLER"); }
  void SendCommon(const char* control) { gametest::SendToHandler(UI(), control, "COMMONUI"); }
  void Type(const char16_t* text) { UI().FindObject("GetStringEditBox")->SetText(text); }
  CUIListBox& List() { return *dynamic_cast<CUIListBox*>(UI().FindObject("DownloadList")); }
  // Takes a row of the list box, not a catalogue index. The two part ways once an installed
  // package has left the list: row 0 may then carry entry 1.
  void Download(int32_t row) {
    List().SetSelected(row);
    Send("DownloadButton");
  }
  bool Active(const char* screen) { return UI().IsScreenActive(screen); }
  // The rows come from a server reply, so they appear only after some frames.
  void MakeWithList() {
    Make();
    ASSERT_TRUE(RunUntil([this] { return List().GetItemCount() > 0; }));
  }

  CLocalHttpServer server;
  std::unique_ptr<testsupport::ScopedEnv> local;
  ScopedOptions options;
  CProductConfig mConfig;
  std::string version = "0\n{\"ErrorCode\":0,\"clientVersion\":\"10100\"}";
  // A status of 1 means the reply is not read, so by default there are no messages.
  std::string messages = "1\n";
  std::string list = ListEntry("Winter War.cpf");
  std::string package;
  // Atomic because the test thread sets it while a handler on a server thread polls it.
  std::atomic<bool> holdPackage{false};
  std::atomic<int> awardsAsked{0};
};

TEST_F(GameDownloadsTest, StartUpShowsANewVersionAndAMainMessageOnlyOnceAndAwardsWaitForALogin) {
  // One above the 10100 that the second half of this test treats as equal to the running version.
  version = "0\n{\"ErrorCode\":0,\"clientVersion\":\"10101\"}";
  // Status line, count line, then one message per line. The "%s" in the text shows that server
  // text is never used as a format.
  messages = "0\n1\n{\"Subject\":\"News\",\"Text\":\"Hello %s\",\"MessageID\":\"41\"}\n";
  Make();
  ASSERT_TRUE(RunUntil([this] { return UI().HasPendingConfirm(); }));
  // Awards are a player's: nobody has logged in yet.
  EXPECT_EQ(awardsAsked, 0);
  EXPECT_EQ(game->GetAwardMask(0, 0), 0u);
  // The lobby's request after its login answers to the game object.
  const std::string awards = server.Url("/Salient_pc/get_awards.php?login=ann");
  HTTPSendURLWithCommand(GAME_HTTP_REQUESTER, awards.c_str(), GAME_HTTP_AWARDS, 0, 0);
  ASSERT_TRUE(RunUntil([this] { return game->GetAwardMask(0, 0) == 5; }));
  EXPECT_NE(Text(UI().FindObject("ConfirmText")).find("newer version"), std::string::npos);
  EXPECT_FALSE(Active("ShowMessages")) << "the message waits for the question";
  // OK quits, and the maker's page of extras for the product opens once the program is gone.
  ASSERT_TRUE(game->AnswerConfirmYes());
  EXPECT_EQ(window.links, std::vector<std::string>{"#https://salient.example.com/extras/Salient_pc/"});
  ASSERT_TRUE(RunUntil([this] { return window.quitRequests > 0; }));
  ASSERT_TRUE(RunUntil([this] { return Active("ShowMessages"); }));
  EXPECT_EQ(Text(UI().FindObject("ShowMessagesSubject")), "News");
  EXPECT_EQ(Text(UI().FindObject("ShowMessagesText")), "Hello %s");
  // Only the game object goes; its files stay. The next start gets the same message 41 from the
  // server and has to know from those files that it was shown.
  game.reset();

  // The next start has seen it.
  version = "0\n{\"ErrorCode\":0,\"clientVersion\":\"10100\"}";
  MakeWithList();
  // A filled list does not prove that the version and message replies are in, so more frames run
  // before their absence is checked.
  RunFor(200);
  EXPECT_FALSE(Active("ShowMessages"));
  EXPECT_EQ(game->GetWaitingMessageCount(), 0u);
  EXPECT_FALSE(UI().HasPendingConfirm()) << "an equal version is no news";
}

TEST_F(GameDownloadsTest, OnlyOKLeavesForTheExtrasPageWhichAPlainProductTagAloneJoins) {
  Make();
  struct TCase {
    const char* tag;
    std::int32_t ok;
    const char* link;  // null: none set, no quit
  };
  // Cancel leaves no link and asks for no quit. A tag with dots and slashes or with a space is
  // left out of the address, which then ends at the extras folder, but OK still quits.
  const TCase cases[] = {
      {"Salient_pc", 0, nullptr},
      {"Salient_pc", 1, "#https://salient.example.com/extras/Salient_pc/"},
      {"../etc", 1, "#https://salient.example.com/extras/"},
      {"a b", 1, "#https://salient.example.com/extras/"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.ok ? " OK" : " Cancel"));
    // The window outlives each case, so its records are emptied before the next one.
    window.links.clear();
    window.quitRequests = 0;
    std::snprintf(ProductConfig().mGameProductTag, PRODUCT_TAG_SIZE, "%s", c.tag);
    game->OnNewVersionConfirmed(c.ok);
    game->Update();
    EXPECT_EQ(window.links, c.link ? std::vector<std::string>{c.link} : std::vector<std::string>{});
    EXPECT_EQ(window.quitRequests, c.link ? 1 : 0);
  }
}

TEST_F(GameDownloadsTest, APackageIsDownloadedInstalledAndNoLongerListed) {
  // The first entry carries the real CRC of the package as eight hex digits, so the install also
  // passes that check. Gone.cpf has no route on the server and serves for the 404 below.
  list = ListEntry("Winter War.cpf", "CRC32 " + [this] {
           char crc[16];
           std::snprintf(crc, sizeof crc, "%08x", CRC32(package.data(), static_cast<uint32_t>(package.size())));
           return std::string(crc) + "\n";
         }()) + ListEntry("Gone.cpf");
  MakeWithList();
  ASSERT_EQ(List().GetItemCount(), 2);
  EXPECT_EQ(List().GetItem(0).colour, 0xFFAA9922u) << "new to this player";
  Download(0);
  EXPECT_EQ(game->GetDownloadingEntry(), 0);
  ASSERT_TRUE(RunUntil([this] { return UI().HasPendingConfirm(); }));
  EXPECT_FALSE(Active("Downloading"));
  EXPECT_NE(Text(UI().FindObject("ConfirmText")).find("The Winter War.cpf"), std::string::npos);
  EXPECT_FALSE(UI().FindObject("ConfirmCancel")->IsVisible());
  EXPECT_EQ(testsupport::ReadFileBytes(UserFile("CAMPAIGNS/WINTER WAR/CAMPAIGN.TXT")), "CARRYOVER\n");
  // The package holds just CAMPAIGN.TXT, so the install itself writes this file, at 64 bytes
  // although the maker's name is far shorter.
  EXPECT_EQ(fs::file_size(UserFile("CAMPAIGNS/WINTER WAR/MAKER.TXT")), 64u);
  ASSERT_EQ(List().GetItemCount(), 1);
  // The remaining row moved up to position 0 but still carries its catalogue index, 1.
  EXPECT_EQ(List().GetItem(0).data, 1);

  // A package the server does not have is an error with the reply's status.
  Download(0);
  ASSERT_TRUE(RunUntil([this] { return Active("Error"); }));
  EXPECT_EQ(Text(UI().FindObject("ErrorText")), "The download failed:\n404");
  EXPECT_EQ(List().GetItemCount(), 1);
}

// A package that writes many MiB installs while the frames go on: the screen stays up with
// its bar, which counts the install up, and the notice comes once the files stand.
TEST_F(GameDownloadsTest, ALargePackageInstallsWhileTheFramesGoOn) {
  std::string big(48u << 20, '\0');
  // Marks every 4096th byte with the low eight bits of its block number (byte 4096 holds 1, byte
  // 8192 holds 2), so blocks written out of place show up in the comparison at the end.
  for (size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>(i >> 12);
  package = testsupport::PackageImage({{"CAMPAIGN.TXT", testsupport::PackageBlob("CARRYOVER\n")},
                                       {"SCENARIOS/BIG.DAT", testsupport::PackageBlob(big)}});
  MakeWithList();
  Download(0);
  ASSERT_TRUE(RunUntil([this] { return Text(UI().FindObject("DownloadingBar")).rfind("Installing", 0) == 0; }));
  // The frame that took the package returned with the install under way.
  EXPECT_TRUE(Active("Downloading"));
  EXPECT_FALSE(UI().HasPendingConfirm());
  EXPECT_EQ(game->GetDownloadingEntry(), 0);
  auto* bar = dynamic_cast<CUIProgressBar*>(UI().FindObject("DownloadingBar"));
  ASSERT_NE(bar, nullptr);
  std::vector<int32_t> seen{bar->GetValue()};
  int frames = 0;
  ASSERT_TRUE(RunUntil([&] {
    ++frames;
    // The bar is sampled only while its screen is up. Equal neighbours are fine for the sorted
    // check, since several frames may pass without progress.
    if (Active("Downloading")) seen.push_back(bar->GetValue());
    return UI().HasPendingConfirm();
  }));
  EXPECT_GE(frames, 1);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_FALSE(Active("Downloading"));
  EXPECT_NE(Text(UI().FindObject("ConfirmText")).find("Installed"), std::string::npos);
  EXPECT_EQ(testsupport::ReadFileBytes(UserFile("CAMPAIGNS/WINTER WAR/CAMPAIGN.TXT")), "CARRYOVER\n");
  // Compared inside EXPECT_TRUE so that a failure does not print 48 MiB.
  EXPECT_TRUE(testsupport::ReadFileBytes(UserFile("CAMPAIGNS/WINTER WAR/SCENARIOS/BIG.DAT")) == big);
  EXPECT_FALSE(fs::exists(UserFile("DOWNLOADING")));
  EXPECT_EQ(game->GetDownloadingEntry(), -1);
}

TEST_F(GameDownloadsTest, CancelInstallsNothingWhetherTheDownloadWaitsOrRuns) {
  list = ListEntry("Winter War.cpf") + ListEntry("Slow.cpf", "#URL " + server.Url("/slow.cpf") + "\n");
  MakeWithList();
  // Waiting behind another request: it never runs.
  holdPackage = true;
  // This request goes first and is held by the server, so the download asked for next waits behind
  // it in the queue.
  HTTPSendURLWithCommand(GAME_HTTP_REQUESTER, server.Url("/Salient_pc/Winter War.cpf").c_str(), 999, 0, 0);
  Download(0);
  EXPECT_TRUE(Active("Downloading"));
  Send("DownloadingCancel");
  EXPECT_FALSE(Active("Downloading"));
  EXPECT_EQ(game->GetDownloadingEntry(), -1);
  holdPackage = false;
  // With the hold lifted the queue moves on, which gives a cancelled download the time to run if
  // it were still there.
  RunFor(300);
  EXPECT_FALSE(fs::exists(UserFile("CAMPAIGNS/WINTER WAR")));

  // Running: the progress shows, then Cancel drops it.
  Download(1);
  ASSERT_TRUE(RunUntil([this] { return Text(UI().FindObject("DownloadingBar")).find("K") != std::string::npos; }));
  // The server states the length, 8 MiB, so the text takes the long form: 2048K received would
  // read "25% (2048K / 8192K)".
  EXPECT_NE(Text(UI().FindObject("DownloadingBar")).find("% ("), std::string::npos);
  Send("DownloadingCancel");
  RunFor(300);
  EXPECT_FALSE(Active("Downloading"));
  EXPECT_FALSE(UI().HasPendingConfirm());
  EXPECT_FALSE(Active("Error"));
  EXPECT_FALSE(fs::exists(UserFile("CAMPAIGNS/SLOW")));
}

TEST_F(GameDownloadsTest, ACustomListIsAskedOnlyAtAnHttpAddressAndItsHelpComesOnce) {
  MakeWithList();
  Send("DownloadCustomButton");
  EXPECT_TRUE(Active("ShowInfo"));
  EXPECT_TRUE(Active("GetString"));
  // Bit 2 records that the help for the custom button was shown; bit 4, checked further down, does
  // the same for the help that comes with a custom list's entries.
  EXPECT_EQ(options.Get().GetOption("HelpFlags") & 2, 2);
  SendCommon("GetStringCancel");
  EXPECT_FALSE(Active("GetString")) << "Cancel is accepted";
  UI().HideScreen("ShowInfo");
  Send("DownloadCustomButton");
  EXPECT_FALSE(Active("ShowInfo"));

  for (const char16_t* bad : {u"", u"http://127.0.0.1/a b", u"http://127.0.0.1/a!", u"file:///etc/passwd"}) {
    // Hidden before each try, so that an active Error screen must come from this address and not
    // from the one before.
    UI().HideScreen("Error");
    Type(bad);
    SendCommon("GetStringOK");
    EXPECT_TRUE(Active("Error"));
    EXPECT_EQ(Text(UI().FindObject("ErrorText")), "That is not an http or https address.");
    EXPECT_TRUE(Active("GetString")) << "the dialog stays for another try";
  }
  // A list that is not there adds nothing and says nothing.
  std::string address = server.Url("/missing.txt");
  Type(std::u16string(address.begin(), address.end()).c_str());
  SendCommon("GetStringOK");
  EXPECT_FALSE(Active("GetString"));
  RunFor(300);
  EXPECT_FALSE(Active("ShowInfo"));
  EXPECT_EQ(options.Get().GetOption("HelpFlags") & 4, 0);

  Send("DownloadCustomButton");
  address = server.Url("/extra.txt");
  Type(std::u16string(address.begin(), address.end()).c_str());
  SendCommon("GetStringOK");
  // The custom list adds to the catalogue instead of replacing it: Winter War.cpf and Extra.cpf
  // make two rows.
  ASSERT_TRUE(RunUntil([this] { return List().GetItemCount() == 2; }));
  EXPECT_TRUE(Active("ShowInfo"));
  EXPECT_EQ(options.Get().GetOption("HelpFlags") & 4, 4);
}

}  // namespace
