// The window under SDL's offscreen driver: its close button reaches the queue, and the
// clipboard carries UTF-16 text through SDL's UTF-8.
#include "platform/win/WinWindow.h"

#include "platform/os/OsDialogs.h"

#include <gtest/gtest.h>

namespace {

class WinWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(WinStartVideo(error)) << error;
    ASSERT_NE(WinCreateWindow("Test", 320, 240, true, 0, error), nullptr) << error;
    WinMessageQueue().Clear();
  }
  void TearDown() override {
    WinStopVideo();
    WinMessageQueue().Clear();
  }
};

TEST_F(WinWindowTest, TheCloseButtonArrivesAsWmClose) {
  ASSERT_TRUE(WinPushCloseEvent());
  WinPumpEvents(WinTranslator(), WinMessageQueue());
  TWinMessage m;
  bool closed = false;
  while (WinMessageQueue().Get(m)) closed = closed || m.message == WM_CLOSE;
  EXPECT_TRUE(closed);
  // Without a display no box is shown through SDL: it would block the test.
  EXPECT_FALSE(OsHasMessageBoxBackend());
}

TEST_F(WinWindowTest, ClipboardTextIsUtf16) {
  const char16_t text[] = u"caf\u00E9 \U0001F600";
  ASSERT_TRUE(WinSetClipboardText(text));
  std::u16string got;
  ASSERT_TRUE(WinGetClipboardText(got));
  EXPECT_EQ(got, std::u16string(text));
  ASSERT_TRUE(WinSetClipboardText(u""));
  EXPECT_FALSE(WinGetClipboardText(got));
}

}  // namespace
