// The shell's services: metrics and the error-log upload behind the player's consent, the
// link run after exit, user paths, the language code and the debug console's echo.
#include "shell/Platform.h"
#include "shell/ShellMetrics.h"
#include "data/Options.h"
#include "kernel/net/HTTPQueue.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/files/KernelUserFolder.h"
#include "platform/os/OsFolders.h"
#include "platform/os/OsLinkLauncher.h"
#include "shell/core/ProductConfig.h"
#include "shell/core/ShellServices.h"
#include "shell/UserFolders.h"
#include "support/LocalHttpServer.h"
#include "support/RecordingMetrics.h"
#include "support/ScopedEnv.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Configuration and options for one test, put back afterwards.
class ShellServicesTest : public ::testing::Test {
 protected:
  // Each test starts with no servers named and with the global options pointing at the fixture's
  // own.
  void SetUp() override {
    Configure("");
    gOptions = &options_;
  }
  // The pointer is cleared here because options_ goes away with the fixture, and the configuration
  // is emptied because it is shared by the whole process.
  void TearDown() override {
    gOptions = nullptr;
    ProductConfig().Free();
  }
  // Puts the product and system names that the expected addresses and folders use before the
  // server lines. A test may call it again, and the new text has to replace the old servers. A
  // failed assertion here leaves only this helper, not the test that called it.
  void Configure(const std::string& servers) {
    const std::string text = "PRODUCT GAME\nSYSNAME MYSYS\n" + servers;
    ASSERT_TRUE(ProductConfig().ReadText(text.data(), static_cast<uint32_t>(text.size())));
  }
  void Consent(bool yes) { options_.mValues[OPTION_SHARE_USAGE] = yes ? 1 : 0; }

  COptions options_;
};

// Sets 4 and -1 must leave no trace in the recording. Consent was never given, yet the two good
// metrics and the upload arrive: consent is the business of CShellMetrics, not of the calls in
// front of it.
TEST_F(ShellServicesTest, OnlyTheFourSetsReachTheSender) {
  testsupport::CRecordingMetrics metrics;
  testsupport::CMetricsSinkScope scope(&metrics);
  SendMetric("Games_Played", 1, METRIC_SET_ADD);
  SendMetric("Wins", 3, METRIC_SET_REP);
  SendMetric("Bad", 1, 4);
  SendMetric("Bad", 1, -1);
  UploadErrorLog();
  EXPECT_EQ(metrics.sent, (std::vector<std::string>{"Games_Played=1 ADD", "Wins=3 REP"}));
  EXPECT_EQ(metrics.uploads, 1);
}

// Supplies the conditions one after another, an empty address meaning that nothing may be sent:
// first no server, then no consent, then both present. After that one condition at a time is
// broken again.
TEST_F(ShellServicesTest, AMetricAddressNeedsConsentAnHttpsServerAndNoSecret) {
  EXPECT_EQ(CShellMetrics::MetricUrl("Games_Played", 1, METRIC_SET_ADD), "") << "no server named";
  Configure("#METRICSURL https://metrics.example/games_exchange/\n");
  EXPECT_EQ(CShellMetrics::MetricUrl("Games_Played", 1, METRIC_SET_ADD), "") << "no consent";
  Consent(true);
  EXPECT_EQ(CShellMetrics::MetricUrl("Games_Played", 1, METRIC_SET_ADD),
            "https://metrics.example/games_exchange/GAME_pc/metrics.php?stringName=Games_Played&stringValue=1&set=ADD");
  // The name is percent-encoded, so its "&set=x" stays part of the name and cannot add a second
  // set parameter.
  EXPECT_EQ(CShellMetrics::MetricUrl("a b&set=x", -5, METRIC_SET_REL),
            "https://metrics.example/games_exchange/GAME_pc/metrics.php?stringName=a%20b%26set%3Dx&stringValue=-5&set=REL");
  EXPECT_EQ(CShellMetrics::MetricUrl("X", 1, 4), "");
  EXPECT_EQ(CShellMetrics::MetricUrl(std::string(1100, 'n').c_str(), 1, 1), "") << "too long for the queue";
  Configure("#METRICSURL http://metrics.example/games_exchange\n");
  EXPECT_EQ(CShellMetrics::MetricUrl("Games_Played", 1, METRIC_SET_ADD), "") << "plain HTTP";
  gOptions = nullptr;
  EXPECT_EQ(CShellMetrics::MetricUrl("Games_Played", 1, METRIC_SET_ADD), "") << "no options, no consent";
}

// The home folder becomes ~ only where the path ends or a slash follows, so /home/anna stays whole
// when the home is /home/ann. Matches may touch: "/a/a/a" gives three.
TEST_F(ShellServicesTest, TheErrorLogLeavesWithoutTheHomeFolderAndCut) {
  EXPECT_EQ(CShellMetrics::PrepareErrorLog("open /home/ann/x and /home/anna/y\n/home/ann", "/home/ann"),
            "open ~/x and /home/anna/y\n~");
  EXPECT_EQ(CShellMetrics::PrepareErrorLog("/a/a/a", "/a"), "~~~");
  EXPECT_EQ(CShellMetrics::PrepareErrorLog("keep /", "/"), "keep /") << "a root home changes nothing";
  // Ten characters over the limit. The cut takes them from the front, so the newest lines at the
  // end survive.
  const std::string big = std::string(ERROR_LOG_UPLOAD_LIMIT, 'a') + "last line\n";
  const std::string cut = CShellMetrics::PrepareErrorLog(big, "");
  EXPECT_EQ(cut.size(), ERROR_LOG_UPLOAD_LIMIT);
  EXPECT_EQ(cut.substr(cut.size() - 10), "last line\n");
}

TEST_F(ShellServicesTest, MetricsAndTheLogReachALoopbackServerOverHttps) {
  std::string cert, key;
  testsupport::MakeSelfSignedCertificate(cert, key);
  const std::string caFile = testsupport::MakeTempDir("metrics-https") + "/ca.pem";
  testsupport::WriteFileBytes(caFile, cert);
  testsupport::CLocalHttpServer server(cert, key);
  // The handlers run on the server's threads, so what they record is guarded by this lock. The
  // flag is atomic so that the test can wait on it without the lock.
  std::mutex lock;
  std::vector<std::string> received;
  std::string posted;
  std::atomic<bool> postArrived{false};
  server.Server().Get(R"(/games_exchange/.*)", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> guard(lock);
    // The parameters come out of a map sorted by name, which is why the text expected below has
    // set before stringName, unlike the address itself.
    std::string query;
    for (const auto& p : req.params) query += p.first + "=" + p.second + ";";
    received.push_back(req.path + "?" + query);
    res.set_content("ok", "text/plain");
  });
  server.Server().Post("/dev_feed/GAME_pc/feed.php", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> guard(lock);
    posted = req.body;
    postArrived = true;
    res.set_content("ok", "text/plain");
  });
  server.Start();
  Configure("#METRICSURL " + server.Url("/games_exchange") + "\n#FEEDHOST https://" + server.HostAndPort() + "\n");

  CShellMetrics metrics;
  testsupport::CMetricsSinkScope scope(&metrics);
  // The self-signed certificate has to be trusted before the queue makes its first connection, or
  // the HTTPS requests would fail.
  HTTPQueueTrustCertificates(caFile.c_str());
  HTTPQueueStart();
  SendMetric("Refused", 1, METRIC_SET_ADD);  // before the player agreed
  UploadErrorLog();
  Consent(true);
  SendMetric("Games_Played", 1, METRIC_SET_ADD);
  const char* home = std::getenv("HOME");
  // Copied into a string because the setenv below may invalidate the pointer from getenv.
  const std::string savedHome = home ? home : "";
  setenv("HOME", "/home/player", 1);
  KernelDebugPrint("saved to /home/player/My Games/x");
  UploadErrorLog();
  // HOME is put back without waiting for the post, so the upload must have replaced the home
  // folder by the time the call returns.
  setenv("HOME", savedHome.c_str(), 1);
  // The log was asked for after the metric, so once it has arrived the metric has too.
  ASSERT_TRUE(testsupport::CLocalHttpServer::WaitFor(postArrived));
  HTTPQueueShutdown(5000);
  HTTPQueueTrustCertificates(nullptr);

  std::lock_guard<std::mutex> guard(lock);
  // Requests go in order: the refused ones would have come first.
  EXPECT_EQ(received, (std::vector<std::string>{
                          "/games_exchange/GAME_pc/metrics.php?set=ADD;stringName=Games_Played;stringValue=1;"}));
  EXPECT_EQ(posted.find("/home/player"), std::string::npos);
  EXPECT_NE(posted.find("saved to ~/My Games/x"), std::string::npos) << posted;
  EXPECT_NE(posted.find("PLATFORM: LINUX"), std::string::npos);
}

TEST_F(ShellServicesTest, OnlyAWebLinkRunsAfterExit) {
  // Static so that the hook, a lambda without captures, can reach it. It outlives the test, hence
  // the clearing.
  static std::vector<std::vector<std::string>> spawned;
  spawned.clear();
  OsSetSpawnHook([](const std::vector<std::string>& argv) {
    spawned.push_back(argv);
    return true;
  });
  const std::string long300(300, 'x');
  // The stored command holds at most 255 characters; the rest is cut off.
  SetRunAfterExit(long300.c_str());
  EXPECT_EQ(std::string(GetRunAfterExit()), long300.substr(0, 255));
  EXPECT_FALSE(LaunchRunAfterExit());
  // In turn: another marker than #, no marker, a scheme that is not the web's, a user name in the
  // address, and a path that climbs with "..".
  for (const char* refused : {"$xterm -e sh", "rm -rf ~", "#file:///etc/passwd", "#https://a@b.example/",
                              "#https://example.org/../x"}) {
    SetRunAfterExit(refused);
    EXPECT_FALSE(LaunchRunAfterExit()) << refused;
  }
  SetRunAfterExit("");
  EXPECT_FALSE(LaunchRunAfterExit());
  SetRunAfterExit("#https://example.org/patch-notes");
  EXPECT_TRUE(LaunchRunAfterExit());
  SetRunAfterExit("");
  // The hook is removed before the assertions, which may leave the test early.
  OsSetSpawnHook(nullptr);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", "https://example.org/patch-notes"}));
}

// A user folder that cannot be made says why, for the player to mend: a path too long for the
// game's paths (a Documents folder of 268 characters) gives its length and the limit, a file
// where a folder should be the system's reason.
TEST_F(ShellServicesTest, AUserFolderThatCannotBeMadeSaysWhy) {
  const std::string base = testsupport::MakeTempDir("user_folders") + "/";
  std::string why;
  {
    // Pads the path to exactly 268 characters, whatever the length of the temporary folder, as
    // long as that is shorter.
    testsupport::ScopedEnv documents("SALIENT_DOCUMENTS", (base + std::string(268 - base.size(), 'd')).c_str());
    EXPECT_FALSE(PrepareUserFolders("MYSYS", "My Games/MYSYS", &why));
    EXPECT_NE(why.find(" characters long, and a path may hold at most 259"), std::string::npos) << why;
  }
  testsupport::WriteFileBytes(base + "blocked", "a file, not a folder");
  {
    testsupport::ScopedEnv documents("SALIENT_DOCUMENTS", (base + "blocked").c_str());
    // Emptied so that the first failure's message cannot pass for the second's.
    why.clear();
    EXPECT_FALSE(PrepareUserFolders("MYSYS", "My Games/MYSYS", &why));
    EXPECT_NE(why.find("cannot make " + base + "blocked/My Games"), std::string::npos) << why;
  }
  testsupport::ScopedEnv documents("SALIENT_DOCUMENTS", (base + "fine").c_str());
  EXPECT_TRUE(PrepareUserFolders("MYSYS", "My Games/MYSYS", &why));
}

TEST_F(ShellServicesTest, UserPathsMoveToThisMachine) {
  char out[KERNEL_MAX_PATH];
  char userFolder[KERNEL_MAX_PATH];
  // An empty file name gives the folder itself with its closing slash, so the expected paths can
  // be joined on directly.
  ASSERT_TRUE(KernelUserPath("", userFolder, "My Games/MYSYS"));
  const std::string user = userFolder;
  // An absolute path is moved when it holds this product's user folder, in either slash and any
  // case. Another product's folder, a relative path and a bare drive stay as they are, and ".."
  // after the folder gives an empty path.
  const struct {
    const char* stored;
    std::string expected;
  } cases[] = {
      {"C:\\Users\\ann\\Documents\\My Games\\MYSYS\\SAVES\\A.LSF", user + "SAVES/A.LSF"},
      {"D:/docs/my games/mysys/SAVES/B.LSF", user + "SAVES/B.LSF"},
      {"/home/ann/.local/share/My Games/MYSYS/SAVES/C.LSF", user + "SAVES/C.LSF"},
      {"C:/Other/My Games/OTHER/SAVES/A.LSF", "C:/Other/My Games/OTHER/SAVES/A.LSF"},
      {"SAVES/A.LSF", "SAVES/A.LSF"},
      {"relative/My Games/MYSYS/SAVES/A.LSF", "relative/My Games/MYSYS/SAVES/A.LSF"},
      {"C:", "C:"},
      {"C:/x/My Games/MYSYS/../../../etc/passwd", ""},
      {"/x/My Games/MYSYS/SAVES/..", ""},
  };
  for (const auto& c : cases) {
    RelocateUserPath(c.stored, out, sizeof out);
    EXPECT_EQ(std::string(out), c.expected) << c.stored;
  }
}

TEST_F(ShellServicesTest, ADocumentsPathIsStoredWithTwoColons) {
  const std::string documents = OsDocumentsFolder();
  char out[KERNEL_MAX_PATH];
  ShortenDocumentsPath((documents + "/My Games/MYSYS/SAVES/A.LSF").c_str(), out, sizeof out);
  EXPECT_STREQ(out, "::/My Games/MYSYS/SAVES/A.LSF");
  ShortenDocumentsPath("C:\\Games\\data\\X.TGA", out, sizeof out);
  EXPECT_STREQ(out, "C:/Games/data/X.TGA");
  // "::/A" takes 5 bytes with its terminator, so 6 are enough: the size limits the shortened path,
  // not the one passed in.
  ShortenDocumentsPath((documents + "/A").c_str(), out, 6);
  EXPECT_STREQ(out, "::/A");
}

TEST_F(ShellServicesTest, OnlyAPathInsideTheDocumentsFolderIsShortened) {
  // The folder must match up to a slash or the end, so docs2 is not docs. With "/" as the folder
  // its only slash belongs to the match, and "/x" becomes "::x".
  const struct {
    const char* documents;
    const char* path;
    const char* expected;
  } cases[] = {
      {"/home/a/docs", "/home/a/docs/x", "::/x"},
      {"/home/a/docs", "/home/a/docs", "::"},
      {"/home/a/docs", "/HOME/A/Docs/x", "::/x"},
      {"/home/a/docs/", "/home/a/docs/x", "::/x"},
      {"/home/a/docs", "/home/a/docs2/x", "/home/a/docs2/x"},
      {"/home/a/docs", "/home/a/docsx", "/home/a/docsx"},
      {"/home/a/docs", "/home/a/doc", "/home/a/doc"},
      {"/", "/x", "::x"},
  };
  char out[KERNEL_MAX_PATH];
  for (const auto& c : cases) {
    const testsupport::ScopedEnv documents("SALIENT_DOCUMENTS", c.documents);
    ShortenDocumentsPath(c.path, out, sizeof out);
    EXPECT_STREQ(out, c.expected) << c.documents << " " << c.path;
  }
}

TEST_F(ShellServicesTest, TheLanguageCodeComesFromThePackedOption) {
  // The first letter sits in the lowest byte. A value of 0 therefore begins with the terminator
  // and reads as an empty code.
  options_.mValues[OPTION_LANG] = 'G' | 'E' << 8 | 'R' << 16;
  EXPECT_STREQ(ShellLanguageCode(), "GER");
  options_.mValues[OPTION_LANG] = 0;
  EXPECT_STREQ(ShellLanguageCode(), "");
}

class CRecordingConsole final : public IDebugConsoleList {
 public:
  void AddLine(const char* text) override { lines.push_back(text); }
  std::vector<std::string> lines;
};
// Global because the finder below is a lambda without captures.
CRecordingConsole* gConsole = nullptr;

TEST_F(ShellServicesTest, LogLinesFillTheDebugConsoleFromTheMainThreadOnly) {
  CRecordingConsole console;
  // Makes this thread the one whose lines are echoed. The two lines logged before a list exists
  // must be dropped, not kept for later, as only the VER line is expected at the end.
  SetEchoMainThread();
  SetDebugConsoleFinder(nullptr);
  EchoLogLine("before any console");
  gConsole = nullptr;
  SetDebugConsoleFinder([]() -> IDebugConsoleList* { return gConsole; });
  EchoLogLine("no list on screen");
  gConsole = &console;
  KernelSetLogHook(&EchoLogLine);
  KernelDebugPrint("VER:%X", 0x10100);
  KernelWarning("warnings are not echoed");
  // Joined before the hook is removed, so the line is surely logged while the hook is in place and
  // only its thread keeps it out.
  std::thread worker([] { KernelDebugPrint("from the HTTP worker"); });
  worker.join();
  KernelSetLogHook(nullptr);
  // Removed while console still exists, because gConsole keeps its address.
  SetDebugConsoleFinder(nullptr);
  EXPECT_EQ(console.lines, (std::vector<std::string>{"VER:10100"}));
}

TEST(ShellUtilitiesTest, AutodocHeaderAndWidening) {
  const std::string path = testsupport::MakeTempDir("autodoc") + "/A.TXT";
  FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  WriteAutodocHeader(file);
  // Closed before reading back, so that the buffered text is in the file.
  std::fclose(file);
  EXPECT_EQ(testsupport::ReadFileBytes(path),
            "// AUTODOC generated file\n//\n// Note that a * means that a tag can be used more than once\n\n");
  char16_t wide[8];
  // The byte E9 must widen as an unsigned value to U+00E9; with its sign extended it would become
  // U+FFE9.
  WidenString(wide, "A\xE9z");
  EXPECT_EQ(std::u16string(wide), u"A\u00E9z");
}

}  // namespace
