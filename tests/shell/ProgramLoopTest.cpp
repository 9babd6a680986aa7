// The program's window and main loop, run offscreen as CI runs it.
#include "ProgramRun.h"
#include "shell/core/ProgramOptions.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::DataFolder;
using testsupport::RunProgram;

// Each line once, in this order; the text between them is free.
void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines) {
  size_t from = 0;
  for (const std::string& line : lines) {
    const size_t at = log.find(line, from);
    ASSERT_NE(at, std::string::npos) << "\"" << line << "\" missing (or out of order) in\n" << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "\"" << line << "\" twice in\n" << log;
    from = at + line.size();
  }
}

std::string UserLog(const std::string& documents) {
  return testsupport::ReadFileBytes(documents + "/My Games/Salient/error.log");
}

TEST(ProgramLoopTest, QuitsByItselfAfterTheFramesAskedForAndStartsAgain) {
  const std::string scratch = testsupport::MakeTempDir("program-loop");
  const std::string documents = scratch + "/Documents";
  const std::string userFolder = documents + "/My Games/Salient";
  // A player's second and third starts find the folders the first one made.
  for (int start = 1; start <= 3; ++start) {
    const auto run = RunProgram(DataFolder(), documents, scratch, {"--quit-after-frames", "3", "skirmish"});
    EXPECT_TRUE(run.Exited(0)) << "start " << start << ": status " << run.status << "\n" << run.err;
    const std::string log = testsupport::ReadFileBytes(userFolder + "/error.log");
    // The game object says how far its construction got, stage by stage.
    ExpectInOrder(log, {"VER:10100\n", "PLATFORM: LINUX\n", "CPU String: ", "Cache Size = ", "TS: Start\n",
                        "TS: UILoaded\n", "TS: BattleObj\n", "TS: Managers\n", "TS: LT\n", "TS: InitDLUI\n",
                        "TS: Messages\n", "TS: Ended\n", "Main loop ended after 3 frames\n"});
  }
}

// Start-up brings the services up in its order (the log says where it got to) and shutdown
// takes them down, its memory report last. The close button goes through the window's close
// message and the game's answer: the loop ends on the frame after the press.
TEST(ProgramLoopTest, StartsInOrderAndTheCloseButtonEndsItCleanly) {
  const std::string scratch = testsupport::MakeTempDir("program-close");
  const auto run = RunProgram(DataFolder(), scratch + "/Documents", scratch, {"--close-after-frames", "2"});
  EXPECT_TRUE(run.Exited(0)) << run.err;
  const std::string log = UserLog(scratch + "/Documents");
  ExpectInOrder(log, {"VER:10100\nPLATFORM: LINUX\nCPU String: ", "Cache Size = ", "\n[Salient]\nWelcome",
                      "Creating Device.....\n", "MIS: Done Init 3D Device\n", "Main loop ended after 2 frames\n"});
  const std::string last = "KERNEL MEMORY CHECKING IS **OFF**\n";
  ASSERT_GE(log.size(), last.size());
  EXPECT_EQ(log.substr(log.size() - last.size()), last) << log;
}

// The data and the program come from one release: CORE/V.TXT holds the version (hexadecimal).
// A developer's asset pass works on any data and skips the check.
TEST(ProgramLoopTest, TheDataMustBeOfTheProgramsVersion) {
  const std::string scratch = testsupport::MakeTempDir("program-version");
  const std::string data = scratch + "/data";
  std::filesystem::copy(DataFolder(), data, std::filesystem::copy_options::recursive);
  const std::string versionFile = data + "/CORE/V.TXT";
  struct TCase {
    const char* name;
    const char* contents;  // null: no file
    const char* word;
    const char* fatal;     // null: runs
  };
  const TCase cases[] = {
      {"the shipped file", "10100\n", "", nullptr},
      {"spaces around it", "  10100  \n", "", nullptr},
      {"no file", nullptr, "", "Missing version info file."},
      {"another release", "10101\n", "", "Version mismatch."},
      {"decimal of the version", "65792\n", "", "Version mismatch."},
      {"an empty file", "", "", "Version mismatch."},
      {"not a number", "version 1.1\n", "", "Version mismatch."},
      {"no file, asset pass", nullptr, "build", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(versionFile);
    if (c.contents) testsupport::WriteFileBytes(versionFile, c.contents);
    const std::string documents = scratch + "/Documents-" + std::to_string(&c - cases);
    std::vector<std::string> args = {"--quit-after-frames", "1"};
    if (c.word[0]) args.push_back(c.word);
    const auto run = RunProgram(data, documents, scratch, args);
    const std::string log = UserLog(documents);
    if (c.fatal) {
      EXPECT_FALSE(run.Exited(0)) << run.status;
      EXPECT_NE(log.find(c.fatal), std::string::npos) << log;
      EXPECT_EQ(log.find("Creating Device"), std::string::npos) << "stopped before the window and the device\n" << log;
    } else {
      EXPECT_TRUE(run.Exited(0)) << run.status << "\n" << run.err;
      EXPECT_EQ(log.find("Version mismatch."), std::string::npos) << log;
      EXPECT_EQ(log.find("Missing version info file."), std::string::npos) << log;
    }
  }
}

// A word the developers use runs the asset pass in place of the game, with the device made:
// no main loop, and shutdown as after a game. BUILDPC loads the models' sources, which writes
// their caches beside them (in a copy of the data); CHECK3D then loads those caches.
TEST(ProgramLoopTest, ADeveloperWordRunsTheAssetPassInsteadOfTheGame) {
  const std::string scratch = testsupport::MakeTempDir("program-pass");
  const std::string data = scratch + "/data";
  std::filesystem::copy(DataFolder(), data, std::filesystem::copy_options::recursive);
  for (const char* word : {"buildpc", "CHECK3D"}) {
    SCOPED_TRACE(word);
    const std::string documents = scratch + "/Documents-" + word;
    const auto run = RunProgram(data, documents, scratch, {"--quit-after-frames", "2", word});
    EXPECT_TRUE(run.Exited(0)) << run.status << "\n" << run.err;
    const std::string log = UserLog(documents);
    EXPECT_EQ(log.find("Main loop ended"), std::string::npos) << log;
    ExpectInOrder(log, {"MIS: Done Init 3D Device\n", "KERNEL MEMORY CHECKING IS **OFF**\n"});
    const size_t loaded = log.find("Loaded: ");
    EXPECT_TRUE(loaded != std::string::npos && loaded > log.find("MIS: Done Init 3D Device")) << log;
  }
}

// The first start welcomes the player once and takes the desktop's size (1024 x 768 under the
// offscreen driver) as the resolution; later starts keep the player's choice.
TEST(ProgramLoopTest, TheFirstStartWelcomesOnceAndTakesTheDesktopSize) {
  const std::string scratch = testsupport::MakeTempDir("program-first-run");
  const std::string documents = scratch + "/Documents";
  const std::string options = documents + "/My Games/Salient/OPTIONS.TXT";
  testsupport::WriteFileBytes(options, "RezX 800\nRezY 600\nFirstRun 0\n");
  auto run = RunProgram(DataFolder(), documents, scratch, {"--quit-after-frames", "1"});
  EXPECT_TRUE(run.Exited(0)) << run.status << "\n" << run.err;
  std::string log = UserLog(documents);
  ExpectInOrder(log, {"[Salient]\nWelcome to Salient.", "Main loop ended after 1 frames\n"});
  std::string written = testsupport::ReadFileBytes(options);
  for (const char* line : {"RezX 1024\n", "RezY 768\n", "FirstRun 1\n"}) {
    EXPECT_NE(written.find(line), std::string::npos) << line << " missing from\n" << written;
  }

  testsupport::WriteFileBytes(options, "RezX 800\nRezY 600\nFirstRun 1\n");
  run = RunProgram(DataFolder(), documents, scratch, {"--quit-after-frames", "1"});
  EXPECT_TRUE(run.Exited(0)) << run.status << "\n" << run.err;
  log = UserLog(documents);
  EXPECT_EQ(log.find("Welcome to Salient."), std::string::npos) << log;
  written = testsupport::ReadFileBytes(options);
  EXPECT_NE(written.find("RezX 800\nRezY 600\n"), std::string::npos) << written;
}

// A new release's first start shows its patch notes (a line in the log here) once; the
// version is remembered whether or not there were notes. A developer's run shows none.
TEST(ProgramLoopTest, PatchNotesShowOncePerRelease) {
  const std::string scratch = testsupport::MakeTempDir("program-patch-notes");
  const std::string data = scratch + "/data";
  std::filesystem::copy(DataFolder(), data, std::filesystem::copy_options::recursive);
  testsupport::WriteFileBytes(data + "/PATCHNOTES.RTF", "{\\rtf1 Fixed the bridge.}");
  const std::string documents = scratch + "/Documents";
  // A developer's run first: it must not take the player's notes away.
  for (const auto& [word, notes] : {std::make_pair("check3d", false), std::make_pair("", true),
                                    std::make_pair("", false)}) {
    SCOPED_TRACE(word);
    std::vector<std::string> args = {"--quit-after-frames", "1"};
    if (word[0]) args.push_back(word);
    const auto run = RunProgram(data, documents, scratch, args);
    EXPECT_TRUE(run.Exited(0)) << run.status << "\n" << run.err;
    const std::string log = UserLog(documents);
    EXPECT_EQ(log.find("Patch notes: PATCHNOTES.RTF") != std::string::npos, notes) << log;
  }
  const std::string options = testsupport::ReadFileBytes(documents + "/My Games/Salient/OPTIONS.TXT");
  EXPECT_NE(options.find("VersionTag 65792\n"), std::string::npos) << options;
}

// SDL's dummy video driver has no OpenGL: the window cannot carry a context and the device
// cannot be made. The player is told once, shutdown runs, and the program ends with a failure.
TEST(ProgramLoopTest, WithoutA3DDeviceItSaysSoOnceAndEnds) {
  const std::string scratch = testsupport::MakeTempDir("program-no-device");
  const std::string documents = scratch + "/Documents";
  const auto run =
      RunProgram(DataFolder(), documents, scratch, {"--quit-after-frames", "2"}, {"SDL_VIDEODRIVER=dummy"});
  EXPECT_TRUE(run.Exited(1)) << run.status << "\n" << run.err;
  const std::string log = UserLog(documents);
  const size_t box = log.find("could not create the 3D device");
  ASSERT_NE(box, std::string::npos) << log;
  EXPECT_EQ(log.find("could not create the 3D device", box + 1), std::string::npos) << log;
  EXPECT_EQ(log.find("Main loop ended"), std::string::npos) << log;
  ExpectInOrder(log, {"could not create the 3D device", "KERNEL MEMORY CHECKING IS **OFF**\n"});
  EXPECT_EQ(log.find("TS: Start"), std::string::npos) << "no game object was made\n" << log;
}

TEST(ProgramLoopTest, OwnOptionsComeFirstAndAreChecked) {
  const std::string scratch = testsupport::MakeTempDir("program-options");
  auto run = RunProgram(DataFolder(), scratch + "/Documents", scratch, {"--quit-after-frames", "0"});
  EXPECT_TRUE(run.Exited(2)) << run.status;
  EXPECT_NE(run.err.find("usage: salient"), std::string::npos) << run.err;
  run = RunProgram(DataFolder(), scratch + "/Documents", scratch, {"--frames", "3"});
  EXPECT_TRUE(run.Exited(2));
  EXPECT_NE(run.err.find("unknown option --frames"), std::string::npos) << run.err;
  // After "--" (or the first word that is not an option) everything is the command word.
  run = RunProgram(DataFolder(), scratch + "/Documents", scratch,
                   {"--quit-after-frames", "1", "--", "--close-after-frames", "BUILD"});
  EXPECT_TRUE(run.Exited(0)) << run.err;
  EXPECT_NE(UserLog(scratch + "/Documents").find("Main loop ended after 1 frames\n"), std::string::npos)
      << "the game ran: \"--close-after-frames BUILD\" is no developer word";
  // The word after "--" is the game's: "build" alone runs the asset pass, with no main loop.
  run = RunProgram(DataFolder(), scratch + "/Documents", scratch, {"--quit-after-frames", "1", "--", "build"});
  EXPECT_TRUE(run.Exited(0)) << run.err;
  EXPECT_EQ(UserLog(scratch + "/Documents").find("Main loop ended"), std::string::npos);
}

// scripts/play -h and --help explain the program's own options (the program has no help of
// its own); the usage line is the program's, so the two cannot drift apart.
TEST(ProgramLoopTest, PlayScriptHelpShowsTheProgramsOptions) {
  std::string usage = ProgramOptionsUsage();
  usage.replace(usage.find("salient"), 7, "scripts/play");
  for (const char* flag : {"-h", "--help"}) {
    SCOPED_TRACE(flag);
    const std::string command = testsupport::SourceDir() + "/scripts/play " + flag;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string help;
    char chunk[512];
    for (size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) help.append(chunk, got);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(help.substr(0, usage.size()), usage) << help;
    // Each option of the usage line is explained on a line of its own.
    for (size_t at = usage.find("[--"); at != std::string::npos; at = usage.find("[--", at + 1)) {
      const std::string option = usage.substr(at + 1, usage.find_first_of(" ]", at) - at - 1);
      EXPECT_NE(help.find("\n  " + option + " "), std::string::npos) << option << " unexplained in\n" << help;
    }
  }
}

TEST(ProgramLoopTest, ASecondCopyForTheSameUserFolderDoesNotRun) {
  const std::string scratch = testsupport::MakeTempDir("program-second");
  const std::string firstScratch = testsupport::MakeTempDir("program-first");
  const std::string documents = scratch + "/Documents";
  // The first copy runs until it is asked to end; it holds the lock in the user folder.
  const pid_t first = testsupport::StartProgram(DataFolder(), documents, firstScratch);
  ASSERT_GT(first, 0);
  const std::string log = documents + "/My Games/Salient/error.log";
  // Asked to end before its window is up, a copy would end another way than a player sees.
  // Four minutes: a guard against a hang only, for a machine that other work keeps busy.
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(4);
       testsupport::ReadFileBytes(log).find("MIS: Done Init 3D Device") == std::string::npos &&
       std::chrono::steady_clock::now() < until;) {
    usleep(25000);
  }
  const auto second = RunProgram(DataFolder(), documents, scratch, {"--quit-after-frames", "1"});
  EXPECT_TRUE(second.Exited(0));
  EXPECT_NE(second.err.find("another copy is already running"), std::string::npos) << second.err;
  EXPECT_EQ(second.err.find("VER:"), std::string::npos) << "the second copy starts nothing\n" << second.err;
  // It still went through shutdown, whose last report reaches only its standard error.
  EXPECT_NE(second.err.find("KERNEL MEMORY CHECKING IS **OFF**"), std::string::npos) << second.err;
  // The system asking the first copy to end reaches it as the close button does.
  kill(first, SIGTERM);
  const auto firstRun = testsupport::FinishProgram(first, firstScratch);
  EXPECT_TRUE(firstRun.Exited(0)) << firstRun.status << "\n" << firstRun.err;
  // The second copy wrote nothing into the first copy's log.
  const std::string written = testsupport::ReadFileBytes(log);
  EXPECT_NE(written.find("VER:10100\nPLATFORM: LINUX\n"), std::string::npos) << written;
  EXPECT_NE(written.find("Main loop ended after"), std::string::npos) << written;
  ExpectInOrder(written, {"VER:10100\n", "KERNEL MEMORY CHECKING IS **OFF**\n"});
}

// A newcomer's machine: no sound device, and a data folder without the cursor art. Each is said
// once, plainly, and the game runs on.
TEST(ProgramLoopTest, WithoutASoundDeviceOrCursorArtItSaysSoOnceAndRuns) {
  const std::string scratch = testsupport::MakeTempDir("program-newcomer");
  // A data folder whose cursor art is not there (yet, or no longer).
  const std::string data = scratch + "/data";
  std::filesystem::copy(DataFolder(), data, std::filesystem::copy_options::recursive);
  ASSERT_TRUE(std::filesystem::remove(data + "/DATA/UI/MOUSE/MOUSE.TGA"));
  const testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  const auto run = RunProgram(data, scratch + "/Documents", scratch, {"--quit-after-frames", "2"});
  EXPECT_TRUE(run.Exited(0)) << run.status << "\n" << run.err;
  const std::string log = testsupport::ReadFileBytes(scratch + "/Documents/My Games/Salient/error.log");
  for (const char* line : {"Sound is off: the sound device could not be opened (",
                           "No cursor art (DATA/UI/MOUSE/MOUSE.TGA): the system's cursor stands in\n"}) {
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << line << " missing from\n" << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << line << " said twice in\n" << log;
  }
  EXPECT_EQ(log.find("already in use"), std::string::npos) << log;
  EXPECT_NE(log.find("Main loop ended after 2 frames\n"), std::string::npos) << log;
}

TEST(ProgramLoopTest, ABrokenDataFileStopsItWithTheReasonInTheLog) {
  const std::string scratch = testsupport::MakeTempDir("program-broken");
  const std::string data = scratch + "/data";
  std::filesystem::copy(DataFolder(), data, std::filesystem::copy_options::recursive);
  // The terrain types load while the game object is made.
  testsupport::WriteFileBytes(data + "/DATA/TERRAIN.TXT", "[GRASS\nCOST 1\n");
  const auto run = RunProgram(data, scratch + "/Documents", scratch, {"--quit-after-frames", "3"});
  EXPECT_FALSE(run.Exited(0)) << run.status;
  const std::string log = testsupport::ReadFileBytes(scratch + "/Documents/My Games/Salient/error.log");
  EXPECT_NE(log.find("Invalid Chunk Header on line 1 in DATA/TERRAIN.TXT"), std::string::npos) << log << run.err;
  EXPECT_EQ(log.find("Main loop ended"), std::string::npos) << log;
}

TEST(ProgramLoopTest, StartingRemovesWhatAKilledSaveLeftBehind) {
  const std::string scratch = testsupport::MakeTempDir("program-leftovers");
  const std::string userFolder = scratch + "/Documents/My Games/Salient";
  testsupport::WriteFileBytes(userFolder + "/SAVES/.~salient.a1B2c3", "half a save");
  testsupport::WriteFileBytes(userFolder + "/SAVES/.~salient.keep", "not ours");
  testsupport::WriteFileBytes(userFolder + "/.~salient.Zz9_x0", "half a string table");
  const auto run = RunProgram(DataFolder(), scratch + "/Documents", scratch, {"--quit-after-frames", "1"});
  EXPECT_TRUE(run.Exited(0)) << run.status << "\n" << run.err;
  EXPECT_FALSE(std::filesystem::exists(userFolder + "/SAVES/.~salient.a1B2c3"));
  EXPECT_FALSE(std::filesystem::exists(userFolder + "/.~salient.Zz9_x0"));
  EXPECT_TRUE(std::filesystem::exists(userFolder + "/SAVES/.~salient.keep"));
  EXPECT_NE(testsupport::ReadFileBytes(userFolder + "/error.log").find("Removed 2 unfinished files"), std::string::npos);
}

}  // namespace
