/*
 * Checks which buttons, icon, text and answer a kernel message box gives, with and without
 * something to show it. A recording backend stands in for the display: it stores what it is passed
 * and returns a preset answer. The fixture sends the log to a temporary file, where the tests read
 * back warnings and boxes that were not displayed. The last test covers the conversion from UTF-16
 * to UTF-8 by itself.
 */
#include "kernel/diagnostics/KernelMessageBox.h"

#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelUtf8.h"
#include "platform/os/OsDialogs.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Shown {
  std::string text, caption;
  unsigned type;
};
std::vector<Shown> gShown;
// SetUp empties gShown but leaves this alone, so a test that depends on the answer must set it
// before the call.
int gAnswer = OS_IDOK;

int RecordingBox(const char* text, const char* caption, unsigned type) {
  gShown.push_back({text, caption, type});
  return gAnswer;
}

class KernelMessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = testsupport::MakeTempDir("msgbox") + "/error.log";
    oldLog_ = KernelGetLogPath();
    KernelSetLogPath(log_.c_str());
    gShown.clear();
  }
  // Backend, default answer and log path are process-wide and outlive the test, so each is put
  // back here.
  void TearDown() override {
    OsSetMessageBoxBackend(nullptr);
    OsSetMessageBoxDefaultAnswer(OS_MB_YESNO, OS_IDNO);
    KernelSetLogPath(oldLog_.c_str());
  }
  std::string log_, oldLog_;
};

TEST_F(KernelMessageBoxTest, FlagsChooseButtonsAndIcon) {
  OsSetMessageBoxBackend(&RecordingBox);
  struct Case { unsigned flags; unsigned type; int answer; bool yes; };
  // Only a yes/no box answered with OS_IDYES gives true; a plain box gives false even when OK is
  // pressed.
  const std::vector<Case> cases = {
      {0, OS_MB_OK, OS_IDOK, false},
      {KERNEL_MB_YESNO, OS_MB_YESNO, OS_IDYES, true},
      {KERNEL_MB_YESNO, OS_MB_YESNO, OS_IDNO, false},
      {KERNEL_MB_YESNO | KERNEL_MB_QUESTION, OS_MB_YESNO | OS_MB_ICONQUESTION, OS_IDYES, true},
      {KERNEL_MB_STOP, OS_MB_OK | OS_MB_ICONERROR, OS_IDOK, false},
      {KERNEL_MB_STOP | 0x100 | 1, OS_MB_OK | OS_MB_ICONERROR, OS_IDOK, false},  // other bits ignored
  };
  for (const Case& c : cases) {
    // Emptied for each case, so the size of 1 below proves that one call shows one box.
    gShown.clear();
    gAnswer = c.answer;
    EXPECT_EQ(KernelMessageBoxW(u"text", u"caption", c.flags), c.yes) << c.flags;
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].type, c.type) << c.flags;
  }
}

TEST_F(KernelMessageBoxTest, EightBitTextIsWidenedByteForByte) {
  OsSetMessageBoxBackend(&RecordingBox);
  gAnswer = OS_IDYES;
  // Byte 0xE9 becomes U+00E9, which reaches the backend as the two UTF-8 bytes C3 A9.
  EXPECT_TRUE(KernelMessageBoxA("Caf\xE9?", "Question", KERNEL_MB_YESNO));
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0].text, "Caf\xC3\xA9?");
  EXPECT_EQ(gShown[0].caption, "Question");
}

TEST_F(KernelMessageBoxTest, WithoutDisplayTheDefaultAnswersAndTheLogKeepsTheBox) {
  // No backend is set here, so the answer is the default registered for this set of buttons.
  OsSetMessageBoxDefaultAnswer(OS_MB_YESNO, OS_IDYES);
  EXPECT_TRUE(KernelMessageBoxA("Quit?", "Salient", KERNEL_MB_YESNO));
  OsSetMessageBoxDefaultAnswer(OS_MB_YESNO, OS_IDNO);
  EXPECT_FALSE(KernelMessageBoxA("Quit?", "Salient", KERNEL_MB_YESNO));
  EXPECT_FALSE(KernelMessageBoxA("Done", "Salient", 0));
  EXPECT_EQ(testsupport::ReadFileBytes(log_), "[Salient]\nQuit?\n[Salient]\nQuit?\n[Salient]\nDone\n");
}

TEST_F(KernelMessageBoxTest, NullTextsWarn) {
  OsSetMessageBoxBackend(&RecordingBox);
  // A missing text or caption shows no box, answers false and logs one warning for each call.
  EXPECT_FALSE(KernelMessageBoxA(nullptr, "c", 0));
  EXPECT_FALSE(KernelMessageBoxA("t", nullptr, KERNEL_MB_YESNO));
  EXPECT_TRUE(gShown.empty());
  EXPECT_EQ(testsupport::ReadFileBytes(log_),
            "WARNING: NULL pointers in KernelMessageBoxA\nWARNING: NULL pointers in KernelMessageBoxA\n");
}

TEST(KernelUtf8Test, WideToUtf8) {
  EXPECT_EQ(KernelWideToUtf8(u"abc"), "abc");
  EXPECT_EQ(KernelWideToUtf8(u"\u00E9\u263A"), "\xC3\xA9\xE2\x98\xBA");
  EXPECT_EQ(KernelWideToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  // A high surrogate without its low half, and a low one without its high half, each become
  // U+FFFD, the bytes EF BF BD. The x between them survives.
  const char16_t lone[] = {0xD800, u'x', 0xDC00, 0};
  EXPECT_EQ(KernelWideToUtf8(lone), "\xEF\xBF\xBDx\xEF\xBF\xBD");
  EXPECT_EQ(KernelWideToUtf8(nullptr), "");
}

}  // namespace
