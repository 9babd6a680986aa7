// The force file: what a player buys and sells on the force panel, read for the headless runner
// and the program's clicks alike.
#include "battle/force/ForceLines.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::MakeTempDir;
using testsupport::WriteFileBytes;

TEST(ForceLinesTest, ReadsPurchasesAndSalesSkippingCommentsAndBlankLines) {
  const std::string path = MakeTempDir("ForceLinesRead") + "/force.txt";
  // The counts 64 and -64 are the largest accepted either way, and the indented line shows that
  // leading spaces are allowed.
  WriteFileBytes(path, "# the Ridge\n\n0 VR_RIFLES 3\n  0 VR_RIFLES -1\n1 VR_MG 64\n0 VR_MORTAR -64\n");
  std::vector<TForceLine> lines;
  std::string error;
  ASSERT_TRUE(ReadForceLines(path, lines, error)) << error;
  // Six lines go in; the comment and the blank one leave no entry.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].squadTemplate, "VR_RIFLES");
  EXPECT_EQ(lines[0].count, 3);
  EXPECT_EQ(lines[1].count, -1);
  EXPECT_EQ(lines[2].side, 1);
  EXPECT_EQ(lines[2].count, 64);
  EXPECT_EQ(lines[3].count, -64);
}

TEST(ForceLinesTest, RefusesALineThatIsNotSideNameCountNamingTheLine) {
  const std::string folder = MakeTempDir("ForceLinesRefused");
  // Each entry breaks one rule: a count of zero or beyond 64 either way, a side other than 0 or 1,
  // a field too few or too many, or a number with letters in it.
  const char* refused[] = {
      "0 VR_RIFLES 0",    // neither bought nor sold
      "0 VR_RIFLES 65",   "0 VR_RIFLES -65", "2 VR_RIFLES 1", "-1 VR_RIFLES 1",
      "0 VR_RIFLES",      "0 VR_RIFLES 1 2", "0x VR_RIFLES 1", "0 VR_RIFLES x",
  };
  for (const char* line : refused) {
    const std::string path = folder + "/force.txt";
    // A valid first line puts the refused one second, so the error must count lines and not just
    // name the first.
    WriteFileBytes(path, std::string("0 VR_MG 1\n") + line + "\n");
    std::vector<TForceLine> lines;
    std::string error;
    EXPECT_FALSE(ReadForceLines(path, lines, error)) << line;
    EXPECT_NE(error.find("line 2"), std::string::npos) << line << ": " << error;
  }
  std::vector<TForceLine> lines;
  std::string error;
  // A file that cannot be opened also fails, and the error names it.
  EXPECT_FALSE(ReadForceLines(folder + "/missing.txt", lines, error));
  EXPECT_NE(error.find("missing.txt"), std::string::npos);
}

}  // namespace
