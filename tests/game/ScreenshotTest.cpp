// Screenshots and captured movie frames: their names, and the hot keys that ask for them.
#include "game/GameFixture.h"

#include "data/Tweak.h"
#include "data/UserFile.h"
#include "platform/os/WinMessages.h"

#include <filesystem>

namespace {

using gametest::GameFixture;

std::string UserFile(const char* name) {
  char path[KERNEL_MAX_PATH];
  EXPECT_TRUE(UserFilePath(name, path));
  return path;
}

class ScreenshotTest : public GameFixture {
 protected:
  ScreenshotTest() {
    std::filesystem::remove_all(UserFile("SCREENS"));
    std::filesystem::create_directories(UserFile("SCREENS"));
  }
  ~ScreenshotTest() override { gTweak.Set(TWEAK_SCREEN_SHOT_OUTPUT, 0); }
};

TEST_F(ScreenshotTest, ASingleScreenshotTakesTheFirstFreeNumberInTheChosenFormat) {
  Make();
  testsupport::WriteFileBytes(UserFile("SCREENS/Screen_00000000.png"), "x");
  testsupport::WriteFileBytes(UserFile("SCREENS/Screen_00000001.png"), "x");
  struct TCase {
    int32_t setting;
    const char* expected;
  };
  // Numbers are counted per format: a format with no files starts at 0.
  const TCase cases[] = {{2, "SCREENS/Screen_00000002.png"},
                         {1, "SCREENS/Screen_00000000.jpg"},
                         {0, "SCREENS/Screen_00000000.tga"},
                         {7, "SCREENS/Screen_00000000.tga"}};
  for (const TCase& c : cases) {
    gTweak.Set(TWEAK_SCREEN_SHOT_OUTPUT, c.setting);
    EXPECT_EQ(game->TakeScreenshot(-1), UserFile(c.expected)) << c.setting;
  }
}

TEST_F(ScreenshotTest, F2AsksForAScreenshotAndCtrlF2StartsAndStopsTheCapture) {
  Make();
  Press(GAME_KEY_F2);
  game->Update();
  EXPECT_EQ(game->GetLastScreenshot(), UserFile("SCREENS/Screen_00000000.tga"));
  EXPECT_FALSE(game->IsCapturing());

  Press(VK_CONTROL);
  Press(GAME_KEY_F2);
  game->Update();
  EXPECT_TRUE(game->IsCapturing());
  // While capturing, every frame is written and F2 alone asks for no screenshot.
  Release(VK_CONTROL);
  Press(GAME_KEY_F2);
  game->Update();
  const std::string frame = game->GetLastScreenshot();
  EXPECT_NE(frame.find("/MOVS"), std::string::npos) << frame;
  EXPECT_NE(frame.find("/F_00000000.tga"), std::string::npos) << frame;
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(frame).parent_path()));
  game->Update();
  EXPECT_NE(game->GetLastScreenshot().find("/F_00000001.tga"), std::string::npos);

  // Ctrl+F2 stops the capture after writing that frame too.
  Press(VK_CONTROL);
  Press(GAME_KEY_F2);
  game->Update();
  EXPECT_FALSE(game->IsCapturing());
  EXPECT_NE(game->GetLastScreenshot().find("/F_00000002.tga"), std::string::npos);
}

TEST_F(GameFixture, EachFrameIsDrawnThroughTheDisplayWhenThereIsOne) {
  Make();
  const int during = display.frames;
  EXPECT_GE(during, 6);  // the loading bar's redraws
  game->Update();
  game->Update();
  EXPECT_EQ(display.frames, during + 2);
}

TEST_F(GameFixture, RunsWithoutADisplay) {
  start.display = nullptr;
  Make();
  EXPECT_TRUE(game->Update());
}

}  // namespace
