#include "kernel/diagnostics/KernelReport.h"

#include "kernel/diagnostics/KernelLogCap.h"

#include "support/Fatal.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

class KernelReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::MakeTempDir("report");
    log_ = dir_ + "/error.log";
    KernelSetLogPath(log_.c_str());
  }
  void TearDown() override {
    KernelSetLogHook(nullptr);
    // Test processes keep every line (tests/support/TestEnvironment.cpp).
    KernelSetLogCap(SIZE_MAX, SIZE_MAX);
  }
  std::string Log() const { return testsupport::ReadFileBytes(log_); }

  std::string dir_, log_;
};

std::vector<std::string> gHooked;
void RecordHook(const char* text) { gHooked.emplace_back(text); }

TEST_F(KernelReportTest, FirstWriteOfRunEmptiesLogThenAppends) {
  testsupport::WriteFileBytes(log_, "old run\n");
  KernelDebugPrint("one %d", 1);
  EXPECT_EQ(Log(), "one 1\n");
  KernelDebugPrint("two");
  EXPECT_EQ(Log(), "one 1\ntwo\n");
}

TEST_F(KernelReportTest, AppendAfterFailedOpenKeepsFile) {
  KernelDebugPrint("a");
  // Make the log unopenable by replacing it with a folder for one write.
  std::string moved = dir_ + "/held.log";
  ASSERT_EQ(std::rename(log_.c_str(), moved.c_str()), 0);
  testsupport::MakeTempDir("report/error.log");
  KernelDebugPrint("lost");
  testsupport::MakeTempDir("report/scratch");
  std::filesystem::remove_all(log_);
  ASSERT_EQ(std::rename(moved.c_str(), log_.c_str()), 0);
  KernelDebugPrint("b");
  EXPECT_EQ(Log(), "a\nb\n");
}

// The log is held open between lines: a file taken away from the path is let go, and the
// next line goes to whatever the path names then.
TEST_F(KernelReportTest, LinesFollowThePathWhenTheFileIsTakenAway) {
  KernelDebugPrint("a");
  std::string moved = dir_ + "/moved.log";
  ASSERT_EQ(std::rename(log_.c_str(), moved.c_str()), 0);
  KernelDebugPrint("b");
  EXPECT_EQ(testsupport::ReadFileBytes(moved), "a\n");
  EXPECT_EQ(Log(), "b\n");
  ASSERT_EQ(std::remove(log_.c_str()), 0);
  testsupport::WriteFileBytes(log_, "put back\n");
  KernelWarning("c");
  EXPECT_EQ(Log(), "put back\nWARNING: c\n");
}

TEST_F(KernelReportTest, WarningHasPrefixAndSkipsHook) {
  gHooked.clear();
  KernelSetLogHook(&RecordHook);
  KernelWarning("x");
  EXPECT_EQ(Log(), "WARNING: x\n");
  EXPECT_TRUE(gHooked.empty());
  KernelDebugPrint("info %s", "line");
  ASSERT_EQ(gHooked.size(), 1u);
  EXPECT_EQ(gHooked[0], "info line");
}

TEST_F(KernelReportTest, LongReportIsCutAt1023Bytes) {
  std::string text(1500, 'z');
  KernelDebugPrint("%s", text.c_str());
  EXPECT_EQ(Log(), std::string(1023, 'z') + "\n");
}

TEST_F(KernelReportTest, FatalErrorFLogsItsLines) {
  EXPECT_FATAL(KernelFatalErrorF("bad %d", 7), "bad 7");
  EXPECT_EQ(Log(), "ERROR\nbad 7\n(0) : Failed\nERROR\n\n");
}

TEST_F(KernelReportTest, AssertReportsExpressionFileAndLine) {
  int line = 0;
  try {
    line = __LINE__ + 1;
    KASSERT(1 == 2 && "numbers differ");
  } catch (const KernelFatalException& e) {
    EXPECT_EQ(std::string(e.what()), "1 == 2 && \"numbers differ\"");
    EXPECT_EQ(e.sourceLine, line);
    EXPECT_NE(e.sourceFile.find("KernelReportTest.cpp"), std::string::npos);
    return;
  }
  FAIL() << "no fatal report";
}

TEST_F(KernelReportTest, FatalMessageCutAt2047Bytes) {
  std::string text(3000, 'q');
  try {
    KernelFatalError(text.c_str(), "f.cpp", 3);
  } catch (const KernelFatalException& e) {
    EXPECT_EQ(std::string(e.what()).size(), 2047u);
  }
}

// A loop that warns on every pass: past the quiet size each place writes its first line and
// counts the rest, past the full size only a fatal report is written, and the counts come out
// when the log is let go. The lines before the quiet size all stand.
TEST_F(KernelReportTest, AFloodOfRepeatedLinesIsCountedNotWritten) {
  KernelSetLogCap(1000, 4000);
  for (int i = 0; i < 40; ++i) KernelDebugPrint("early line %02d", i);  // 600 bytes
  for (int pass = 0; pass < 100000; ++pass) KernelWarning("the loop warns on pass %d", pass);
  KernelDebugPrint("another place %d", 1);
  KernelDebugPrint("another place %d", 2);
  const std::string quiet = Log();
  EXPECT_LT(quiet.size(), 2000u);
  for (int i = 0; i < 40; ++i) EXPECT_NE(quiet.find("early line " + std::to_string(100 + i).substr(1)), std::string::npos);
  EXPECT_NE(quiet.find("WARNING: the loop warns on pass 0\n"), std::string::npos);
  EXPECT_EQ(quiet.find("pass 99999"), std::string::npos);
  EXPECT_NE(quiet.find("another place 1\n"), std::string::npos);
  EXPECT_EQ(quiet.find("another place 2"), std::string::npos);

  // Past the full size a new place writes nothing either; a fatal report still does, and the
  // counts come before it.
  for (int i = 0; i < 400; ++i) {
    KernelWarning("a place of its own %d", i);
    KernelDebugPrint("%s", std::string(30, 'p').c_str());
  }
  EXPECT_FATAL(KernelFatalErrorF("the end %d", 1), "the end 1");
  const std::string full = Log();
  EXPECT_LT(full.size(), 6000u);
  EXPECT_NE(full.find("Not written: 99"), std::string::npos) << full;
  EXPECT_NE(full.find("lines like: WARNING: the loop warns on pass "), std::string::npos) << full;
  EXPECT_NE(full.find("ERROR\nthe end 1\n"), std::string::npos);
}

// The counts of a log are written into it when the log moves: a new log starts whole again.
TEST_F(KernelReportTest, HeldBackCountsGoWithTheLogTheyBelongTo) {
  KernelSetLogCap(100, 200);
  for (int pass = 0; pass < 1000; ++pass) KernelWarning("pass %d", pass);
  const std::string next = dir_ + "/next.log";
  KernelSetLogPath(next.c_str());
  EXPECT_NE(Log().find("Not written: "), std::string::npos) << Log();
  KernelSetLogCap(SIZE_MAX, SIZE_MAX);
  KernelWarning("pass %d", 0);
  EXPECT_EQ(testsupport::ReadFileBytes(next), "WARNING: pass 0\n");
}

}  // namespace
