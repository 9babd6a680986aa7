#include "kernel/diagnostics/KernelReport.h"

#include "support/Fatal.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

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
  void TearDown() override { KernelSetLogHook(nullptr); }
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

}  // namespace
