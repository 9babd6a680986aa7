// The headless runner's command line: what it takes, what it refuses with a message, the paths
// it makes absolute (the run enters the data folder, so a relative path would not survive it),
// and the exit code of a run that met more than one problem.
#include "tools/headless/HeadlessBattle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the parser on a line built from words, with a program name put first because the options
// start at argv[1]. The words are taken by value: the parser wants writable char pointers, and
// these point into this copy, so they hold only until the call returns. The array has no null at
// its end; its length goes in argc alone.
bool Parse(std::vector<std::string> words, THeadlessOptions& options, std::string& error) {
  words.insert(words.begin(), "battle_headless");
  std::vector<char*> argv;
  // The pointers are taken only after the insert above, which may move the strings and would leave
  // earlier pointers dangling.
  for (std::string& word : words) argv.push_back(word.data());
  return ParseHeadlessOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

// The least a battle run needs. Leaving out the scenario or the data folder is refused, as two
// rows of the table below show.
const std::vector<std::string> kScenario = {"--data", "data", "--campaign", "CAMPAIGNS/SAMPLES", "--scenario", "DUEL"};

// The extra words go last, so a lone --seed ends the line and has no value to take.
std::vector<std::string> WithScenario(std::vector<std::string> more) {
  std::vector<std::string> words = kScenario;
  words.insert(words.end(), more.begin(), more.end());
  return words;
}

TEST(HeadlessOptions, RefusesWhatIsNotValidWithAMessage) {
  struct TCase {
    const char* what;
    std::vector<std::string> words;
    const char* message;  // a part of the error
  };
  // Each row has one fault in a line that is otherwise enough, so the message can come only from
  // that fault. The side mask has one bit a side: 3 is both sides, and 4 is the first value past
  // them. The rows with --pbem and --account name no scenario, as play by mail asks for none.
  const TCase cases[] = {
      {"a value missing at the end", WithScenario({"--seed"}), "--seed needs a value"},
      {"an unknown option", WithScenario({"--speed", "3"}), "bad option --speed"},
      {"a seed that is not a number", WithScenario({"--seed", "7x"}), "bad option --seed"},
      {"a negative seed", WithScenario({"--seed", "-1"}), "bad option --seed"},
      {"a side mask past both sides", WithScenario({"--ai-sides", "4"}), "bad option --ai-sides"},
      {"the co-operative mode", WithScenario({"--game-mode", "3"}), "bad option --game-mode"},
      {"a controller without its kind", WithScenario({"--controller0", "side0.txt"}), "bad option --controller0"},
      {"no games", WithScenario({"--games", "0"}), "bad option --games"},
      {"a view the runner has not", WithScenario({"--view", "window"}), "bad option --view"},
      {"no scenario", {"--data", "data", "--campaign", "CAMPAIGNS/SAMPLES"}, "are needed"},
      {"no data folder", {"--campaign", "CAMPAIGNS/SAMPLES", "--scenario", "DUEL"}, "are needed"},
      {"a scenario in another folder", {"--data", "data", "--campaign", "C", "--scenario", "../DUEL"}, "bad scenario"},
      {"a scenario with a separator", {"--data", "data", "--campaign", "C", "--scenario", "A/DUEL"}, "bad scenario"},
      {"play by mail without an account", {"--data", "data", "--pbem", "http://127.0.0.1:1"}, "--pbem needs --account"},
      {"a challenger's side past both", {"--data", "data", "--pbem", "s", "--account", "a", "--side", "2"},
       "bad option --side"},
      {"an accept that is not 0 or 1", {"--data", "data", "--pbem", "s", "--account", "a", "--accept", "yes"},
       "bad option --accept"},
  };
  for (const TCase& c : cases) {
    // Fresh for each row, so nothing an earlier refused line had already set carries over.
    THeadlessOptions options;
    std::string error;
    EXPECT_FALSE(Parse(c.words, options, error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

TEST(HeadlessOptions, TheViewIsTheNullOneUnlessTheCameraIsAskedFor) {
  struct TCase {
    std::vector<std::string> more;
    // The last row gives --view twice and expects the null view: the later value wins.
    bool camera;
  } cases[] = {{{}, false}, {{"--view", "camera"}, true}, {{"--view", "camera", "--view", "null"}, false}};
  for (const TCase& c : cases) {
    THeadlessOptions options;
    std::string error;
    ASSERT_TRUE(Parse(WithScenario(c.more), options, error)) << error;
    // The number of extra words, 0, 2 or 4, tells which row failed.
    EXPECT_EQ(options.cameraView, c.camera) << c.more.size();
  }
}

TEST(HeadlessOptions, HelpNeedsNothingElse) {
  for (const char* word : {"--help", "-h"}) {
    THeadlessOptions options;
    std::string error;
    ASSERT_TRUE(Parse({word}, options, error)) << word << ": " << error;
    EXPECT_TRUE(options.help) << word;
  }
  // Whatever follows --help is not read.
  THeadlessOptions options;
  std::string error;
  // The same --seed without a value is refused in the table above. Here it passes, so reading must
  // stop at --help, before the check for a missing scenario too.
  EXPECT_TRUE(Parse({"--help", "--seed"}, options, error)) << error;
  EXPECT_TRUE(options.help);
}

TEST(HeadlessOptions, PathsAreTakenFromTheWorkingFolderAndMadeAbsolute) {
  THeadlessOptions options;
  std::string error;
  ASSERT_TRUE(Parse(WithScenario({"--controller0", "script:c/side0.txt", "--ai-script1", "g/GREEDY.BSF",
                                  "--receive-turns", "turns"}),
                    options, error))
      << error;
  const fs::path here = fs::current_path();
  EXPECT_EQ(options.dataFolder, (here / "data").string());
  // The kind, script: here, is taken off before the path is made absolute; left on, it would
  // become part of a folder name.
  EXPECT_EQ(options.controllers[0], (here / "c/side0.txt").string());
  // A side without a controller must stay empty. Joined to the working folder, the empty path
  // would name that folder and look like a controller.
  EXPECT_TRUE(options.controllers[1].empty());
  EXPECT_EQ(options.aiScripts[1], (here / "g/GREEDY.BSF").string());
  EXPECT_EQ(options.receiveTurns, (here / "turns").string());
  // The campaign stays as given: it is named from the data folder.
  EXPECT_EQ(options.campaign, "CAMPAIGNS/SAMPLES");
  // No --game-mode is among the words above, so the mode is 2 without being asked for.
  EXPECT_EQ(options.gameMode, 2);
  EXPECT_FALSE(options.help);
}

// A player by mail plays the scenarios its games name: no campaign or scenario is asked for.
TEST(HeadlessOptions, PlayByMailNeedsOnlyTheDataFolderAndAnAccount) {
  THeadlessOptions options;
  std::string error;
  ASSERT_TRUE(Parse({"--data", "data", "--pbem", "http://127.0.0.1:8642", "--account", "a/alice.txt", "--issue",
                     "CROSSROADS*CROSSROADS", "--side", "1", "--register", "1"},
                    options, error))
      << error;
  // The server stays as given, while the account is a file and is made absolute like the other
  // paths.
  EXPECT_EQ(options.pbem.server, "http://127.0.0.1:8642");
  EXPECT_EQ(options.pbem.account, (fs::current_path() / "a/alice.txt").string());
  EXPECT_EQ(options.pbem.issue, "CROSSROADS*CROSSROADS");
  EXPECT_EQ(options.pbem.side, 1);
  EXPECT_TRUE(options.pbem.registerFirst);
  // Issuing a challenge turns on neither accepting nor claiming; each stays off unless asked for.
  EXPECT_FALSE(options.pbem.accept);
  EXPECT_FALSE(options.pbem.claim);
}

TEST(HeadlessOptions, TheWorstProblemGivesTheExitCode) {
  struct TCase {
    int a, b, expected;
  };
  // The rows chain the codes from mildest to worst: OK, watchdog, refused, out of step, usage. A
  // new code needs a place in this order.
  const TCase cases[] = {
      {HEADLESS_EXIT_OK, HEADLESS_EXIT_OK, HEADLESS_EXIT_OK},
      {HEADLESS_EXIT_OK, HEADLESS_EXIT_WATCHDOG, HEADLESS_EXIT_WATCHDOG},
      {HEADLESS_EXIT_WATCHDOG, HEADLESS_EXIT_REFUSED, HEADLESS_EXIT_REFUSED},
      {HEADLESS_EXIT_REFUSED, HEADLESS_EXIT_OUT_OF_STEP, HEADLESS_EXIT_OUT_OF_STEP},
      {HEADLESS_EXIT_OUT_OF_STEP, HEADLESS_EXIT_WATCHDOG, HEADLESS_EXIT_OUT_OF_STEP},
      {HEADLESS_EXIT_OUT_OF_STEP, HEADLESS_EXIT_USAGE, HEADLESS_EXIT_USAGE},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(WorseHeadlessExit(c.a, c.b), c.expected) << c.a << " " << c.b;
    // Asked both ways round, since the result must not depend on which problem came first.
    EXPECT_EQ(WorseHeadlessExit(c.b, c.a), c.expected) << c.b << " " << c.a;
  }
  // Every code the runner gives is listed in its help.
  for (int code : {HEADLESS_EXIT_OK, HEADLESS_EXIT_USAGE, HEADLESS_EXIT_WATCHDOG, HEADLESS_EXIT_OUT_OF_STEP,
                   HEADLESS_EXIT_REFUSED}) {
    // The code is sought as an entry of its own, at the start of a line between pairs of spaces. A
    // code of 1 is thus not found in an 11 or within a sentence.
    EXPECT_NE(std::string(HeadlessUsage()).find("\n  " + std::to_string(code) + "  "), std::string::npos) << code;
  }
}

}  // namespace
