// The real program draws a battle it was told to start: the frame's 2D overlays over the
// battle screen, offscreen.
#include "ProgramRun.h"
#include "support/ImageFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct TBattleShot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, top row first
  // Pixels of a box (in 1024 x 768 units, scaled to the shot) that pass `test`.
  template <typename Test>
  int Count(int left, int top, int right, int bottom, Test test) const {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const std::uint32_t p = pixels[static_cast<size_t>(y * height / 768) * width + x * width / 1024];
        count += test(static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF)) ? 1 : 0;
      }
    }
    return count;
  }
};

TEST(BattleScreenShownTest, TheDuelShowsTheClockAndTheScenarioPanelOverTheBattle) {
  const std::string scratch = testsupport::MakeTempDir("program-battle-shot");
  const std::string shotPath = scratch + "/battle.tga";
  const auto run = testsupport::RunDuelShot(scratch, shotPath);
  ASSERT_TRUE(run.Exited(0)) << run.status << "\n" << run.err;

  TBattleShot shot;
  shot.pixels = testsupport::DecodeImageFile(shotPath, shot.width, shot.height);
  ASSERT_FALSE(shot.pixels.empty()) << "no screenshot at " << shotPath;
  // Not only the clear colour: something differs from the top-left pixel's colour.
  const std::uint32_t clear = shot.pixels[static_cast<size_t>(shot.height / 2) * shot.width + shot.width / 2];
  int drawn = 0;
  for (std::uint32_t p : shot.pixels) drawn += (p & 0xFFFFFF) != (clear & 0xFFFFFF) ? 1 : 0;
  EXPECT_GT(drawn, 1000);

  // The clock of HELPER_SHOW_TIME: white text at the top right.
  auto white = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
  EXPECT_GT(shot.Count(780, 0, 1024, 48, white), 40);
  // The victory-points panel of the scenario's interface at the top left: its framed window
  // and its title in warm light text.
  auto lit = [](int r, int g, int b) { return r + g + b > 120; };
  EXPECT_GT(shot.Count(8, 8, 228, 60, lit), 2000);
  auto title = [](int r, int g, int b) { return r > 200 && g > 190 && b > 140 && r > b + 20; };
  EXPECT_GT(shot.Count(16, 12, 200, 32, title), 20);
  // Between them, nothing of the interface.
  EXPECT_EQ(shot.Count(300, 0, 700, 40, white), 0);
}

}  // namespace
