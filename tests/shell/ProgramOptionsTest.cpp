/*
 * Checks how a command line becomes battle options, program options, a leftover word and an error
 * text. The cases go through one helper that puts a program name in front and calls the parser.
 * Accepted lines are compared field by field, then the unpaced flag is checked against
 * combinations of options, and last come lines that must be refused with a reason.
 */
#include "shell/core/ProgramOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes the arguments by value because it puts the program's name in front, where argv[0] belongs.
// No null pointer follows the last argument, so the parser has to go by the count.
bool Parse(std::vector<const char*> args, TProgramOptions& options, std::string& word, std::string& error) {
  args.insert(args.begin(), "salient");
  return ParseProgramOptions(static_cast<int>(args.size()), args.data(), options, word, error);
}

TEST(ProgramOptionsTest, ABattleWithItsSidesSeedAndDigest) {
  TProgramOptions options;
  std::string word;
  std::string error;
  ASSERT_TRUE(Parse({"--battle", "SAMPLES/DUEL", "--ai-sides", "3", "--seed", "0", "--digest", "d.txt",
                     "--input-file", "side0.txt", "--quit-after-frames", "9", "--unwatched", "build"},
                    options, word, error))
      << error;
  EXPECT_EQ(options.battle.battle, "SAMPLES/DUEL");
  // One bit for each side: 1 is side 0, 2 is side 1, 3 is both. That is why 4 is refused further
  // down.
  EXPECT_EQ(options.battle.aiSides, 3u);
  // The seed given is 0, so only this flag tells it from no seed at all.
  EXPECT_TRUE(options.battle.seeded);
  EXPECT_EQ(options.battle.seed, 0u);
  EXPECT_EQ(options.battle.digestFile, "d.txt");
  EXPECT_EQ(options.battle.inputFile, "side0.txt");
  EXPECT_EQ(options.quitAfterFrames, 9u);
  EXPECT_TRUE(options.unwatched);
  EXPECT_EQ(word, "build");

  // A camera held for pictures: a tile, and a zoom when given.
  ASSERT_TRUE(Parse({"--battle", "A/B", "--camera", "28,36"}, options, word, error)) << error;
  EXPECT_TRUE(options.battle.cameraPlaced);
  EXPECT_EQ(options.battle.cameraTile[0], 28u);
  EXPECT_EQ(options.battle.cameraTile[1], 36u);
  // 0 means that no zoom was given, which is why a written zoom of 0 is refused below.
  EXPECT_EQ(options.battle.cameraZoom, 0u);
  ASSERT_TRUE(Parse({"--battle", "A/B", "--camera", "0,7,500"}, options, word, error)) << error;
  EXPECT_EQ(options.battle.cameraTile[0], 0u);
  EXPECT_EQ(options.battle.cameraZoom, 500u);

  // Side 0's purchase clicked on the force screen.
  ASSERT_TRUE(Parse({"--battle", "A/B", "--ai-sides", "2", "--force", "force.txt"}, options, word, error)) << error;
  EXPECT_EQ(options.battle.forceFile, "force.txt");

  // Without --seed the clock gives the seed.
  ASSERT_TRUE(Parse({"--battle", "ASTERVALLEY/CROSSING"}, options, word, error)) << error;
  // The same options object has been through the parses above, where seeded was true and aiSides
  // 3, so these checks also need each parse to start again from the defaults.
  EXPECT_FALSE(options.battle.seeded);
  EXPECT_EQ(options.battle.aiSides, 0u);
  EXPECT_EQ(options.battle.digestFile, "");
  EXPECT_EQ(options.battle.inputFile, "");
  EXPECT_FALSE(options.battle.unpaced);
  EXPECT_FALSE(options.unwatched) << "a window is watched unless a test says otherwise";
}

// A picture of a battle's frame is taken unpaced, whatever the order of the options; a
// screenshot of the menus keeps the clock's pace.
TEST(ProgramOptionsTest, ABattlesFrameShotRunsUnpaced) {
  struct Case {
    std::vector<const char*> args;
    bool unpaced;
  };
  // Unpaced needs both a battle and a screenshot: the first two rows have both in either order,
  // the last two lack one of them.
  const std::vector<Case> cases = {
      {{"--battle", "A/B", "--camera", "28,36,500", "--screenshot-after-frames", "60", "s.tga"}, true},
      {{"--screenshot-after-frames", "60", "s.tga", "--battle", "A/B"}, true},
      {{"--screenshot-after-frames", "60", "s.tga"}, false},
      {{"--battle", "A/B", "--quit-after-frames", "60"}, false},
  };
  for (const Case& c : cases) {
    TProgramOptions options;
    std::string word, error;
    ASSERT_TRUE(Parse(c.args, options, word, error)) << error;
    // The count tells apart rows that begin with the same option: 7 arguments in the first, 4 in
    // the last.
    EXPECT_EQ(options.battle.unpaced, c.unpaced) << c.args[0] << " " << c.args.size();
  }
}

TEST(ProgramOptionsTest, RefusesBadBattleValues) {
  // Among these, an option's name is not taken as the battle's value, and 4294967296 is 2^32, one
  // more than 32 bits hold.
  const std::vector<std::vector<const char*>> refused = {
      {"--battle"},
      {"--battle", "--seed", "1"},
      {"--battle", "A/B", "--ai-sides", "4"},
      {"--battle", "A/B", "--ai-sides", "-1"},
      {"--battle", "A/B", "--seed", "4294967296"},
      {"--battle", "A/B", "--seed", "x"},
      {"--battle", "A/B", "--digest"},
      {"--seed", "1"},                      // the battle's options need a battle
      {"--ai-sides", "3", "--digest", "d"},
      {"--battle", "A/B", "--input-file"},
      {"--input-file", "side0.txt"},
      {"--camera", "1,2"},                  // a camera needs a battle too
      {"--battle", "A/B", "--camera", "1"},
      {"--battle", "A/B", "--camera", "1,"},
      {"--battle", "A/B", "--camera", "1,2,0"},
      {"--battle", "A/B", "--camera", "1,2,3,4"},
      {"--battle", "A/B", "--camera", "-1,2"},
      {"--battle", "A/B", "--camera", "1,2", "--digest", "d"},  // a held camera never ends a wait
      {"--force", "force.txt"},
      {"--battle", "A/B", "--force"},
      {"--battle", "A/B", "--ai-sides", "1", "--force", "force.txt"},  // the computer's side 0 buys nothing
  };
  for (const auto& args : refused) {
    TProgramOptions options;
    std::string word;
    std::string error;
    std::string line;
    for (const char* arg : args) line += std::string(arg) + " ";
    EXPECT_FALSE(Parse(args, options, word, error)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
}

}  // namespace
