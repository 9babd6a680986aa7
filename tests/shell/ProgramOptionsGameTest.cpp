// The program's own options around the game object: frames counted, the loop ended after the
// frames asked for, the game's own answers passed on.
#include "shell/ProgramOptionsGame.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts the calls it gets and answers by script. Update raises frames before comparing, so the
// first call is frame 1 and a stopAt of 0 matches none of the frames run here.
class CScriptedGame final : public IShellGame {
 public:
  bool Update() override {
    ++frames;
    return frames != stopAt;
  }
  bool MayClose() override {
    ++closeQuestions;
    return allowClose;
  }
  uint32_t frames = 0;
  uint32_t stopAt = 0;  // 0: never asks to stop
  uint32_t closeQuestions = 0;
  bool allowClose = true;
};

TEST(ProgramOptionsGameTest, EndsAfterTheFramesAskedForOrWhenTheGameDoes) {
  struct TCase {
    const char* name;
    uint32_t quitAfter;
    uint32_t gameStopsAt;
    uint32_t framesRun;  // the frame whose update says stop
  };
  const TCase cases[] = {
      {"our count first", 3, 5, 3},
      {"the game first", 5, 2, 2},
      {"both at once", 4, 4, 4},
      {"the game alone", 0, 6, 6},
      {"a single frame", 1, 0, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TProgramOptions options;
    options.quitAfterFrames = c.quitAfter;
    auto inner = std::make_unique<CScriptedGame>();
    inner->stopAt = c.gameStopsAt;
    // Taken before the move: afterwards the wrapper owns the game and inner is null.
    CScriptedGame& game = *inner;
    CProgramOptionsGame wrapped(options, std::move(inner));
    // Counts the updates that said to go on; the one that says stop is added back below. With 3
    // and 5, two go on and the third stops, so 2 + 1 is 3. The limit of 100 ends the loop if no
    // stop comes.
    uint32_t updates = 0;
    while (wrapped.Update() && updates < 100) ++updates;
    EXPECT_EQ(updates + 1, c.framesRun);
    EXPECT_EQ(wrapped.Frames(), c.framesRun);
    EXPECT_EQ(game.frames, c.framesRun) << "every counted frame is one of the game's";
  }
}

TEST(ProgramOptionsGameTest, TheCloseQuestionIsTheGames) {
  auto inner = std::make_unique<CScriptedGame>();
  CScriptedGame& game = *inner;
  CProgramOptionsGame wrapped(TProgramOptions{}, std::move(inner));
  // Turning the answer round between two calls shows that it is asked for anew each time.
  game.allowClose = false;
  EXPECT_FALSE(wrapped.MayClose());
  game.allowClose = true;
  EXPECT_TRUE(wrapped.MayClose());
  EXPECT_EQ(game.closeQuestions, 2u);
  EXPECT_EQ(&wrapped.Game(), &game);
}

}  // namespace
