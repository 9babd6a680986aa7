// The real program shows the main menu from the game's own UI files, fonts and strings.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct TShot {
  int width = 0;
  int height = 0;
  std::string pixels;  // BGR, top row first
  // Red, green and blue at (x, y) of a 1024 x 768 screen scaled to the shot.
  void At(int x, int y, int& r, int& g, int& b) const {
    const int sx = x * width / 1024, sy = y * height / 768;
    const auto* p = reinterpret_cast<const unsigned char*>(pixels.data()) + (static_cast<size_t>(sy) * width + sx) * 3;
    b = p[0], g = p[1], r = p[2];
  }
};

// The screenshot writer's plain 24-bit TGA, rows from the bottom up.
bool ReadShot(const std::string& bytes, TShot& shot) {
  if (bytes.size() < 18) return false;
  const auto* h = reinterpret_cast<const unsigned char*>(bytes.data());
  if (h[2] != 2 || h[16] != 24) return false;
  shot.width = h[12] | h[13] << 8;
  shot.height = h[14] | h[15] << 8;
  const size_t row = static_cast<size_t>(shot.width) * 3;
  if (bytes.size() < 18 + h[0] + row * shot.height) return false;
  const bool topFirst = (h[17] & 0x20) != 0;
  for (int y = 0; y < shot.height; ++y) {
    const int from = topFirst ? y : shot.height - 1 - y;
    shot.pixels.append(bytes, 18 + h[0] + row * from, row);
  }
  return true;
}

// Pixels of a box (in 1024 x 768 units) that pass `test`.
template <typename Test>
int Count(const TShot& shot, int left, int top, int right, int bottom, Test test) {
  int count = 0;
  for (int y = top; y < bottom; y += 2) {
    for (int x = left; x < right; x += 2) {
      int r, g, b;
      shot.At(x, y, r, g, b);
      count += test(r, g, b) ? 1 : 0;
    }
  }
  return count;
}

TEST(MainMenuShownTest, TheFirstFramesShowTheMenuWithItsTitleAndButtonsAndNoFontIsMissing) {
  const std::string scratch = testsupport::MakeTempDir("program-menu");
  const std::string shotPath = scratch + "/menu.tga";
  const auto run = testsupport::RunProgram(testsupport::DataFolder(), scratch + "/Documents", scratch,
                                           {"--quit-after-frames", "4", "--screenshot-after-frames", "3", shotPath});
  ASSERT_TRUE(run.Exited(0)) << run.status << "\n" << run.err;
  const std::string log = testsupport::ReadFileBytes(scratch + "/Documents/My Games/Salient/error.log");
  for (const char* bad : {"Missing font", "is not loaded", "MISSING_"}) {
    EXPECT_EQ(log.find(bad), std::string::npos) << bad << " in\n" << log;
  }

  TShot shot;
  ASSERT_TRUE(ReadShot(testsupport::ReadFileBytes(shotPath), shot)) << "no screenshot at " << shotPath;
  // The title, in its warm colour, over the black of the empty screen around it.
  auto title = [](int r, int g, int b) { return r > 200 && g > 170 && b > 100 && r > b + 30; };
  EXPECT_GT(Count(shot, 400, 80, 624, 160, title), 40);
  EXPECT_EQ(Count(shot, 0, 80, 200, 160, title), 0);
  // Each of the six buttons is drawn; the space between the menu and the title is not.
  auto lit = [](int r, int g, int b) { return r + g + b > 60; };
  for (int top : {250, 306, 362, 418, 474, 550}) EXPECT_GT(Count(shot, 392, top, 632, top + 44, lit), 500) << top;
  EXPECT_EQ(Count(shot, 300, 180, 724, 240, lit), 0);
}

// libcurl and the thirty libraries under it cost a start a good part of its time; a start
// that sends nothing must not load them. The loader's own report of every file it opens,
// linked or opened later, tells.
TEST(MainMenuShownTest, AStartToTheMenuLoadsNoNetworkLibrary) {
  const std::string scratch = testsupport::MakeTempDir("program-menu-libraries");
  const auto run = testsupport::RunProgram(testsupport::DataFolder(), scratch + "/Documents", scratch,
                                           {"--quit-after-frames", "2"}, {"LD_DEBUG=files"});
  ASSERT_TRUE(run.Exited(0)) << run.status << "\n" << run.err;
  // The report is there to be read: a loader that ignored the request would prove nothing.
  ASSERT_NE(run.err.find("libSDL2"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("libcurl"), std::string::npos);
}

}  // namespace
