/*
 * Checks how paths are split into folder, name and extension, how backslashes become slashes, and
 * how relative paths are made absolute. The split tests gather the three output buffers into one
 * comparable value, so a table of paths can be checked in a single loop. Other cases cover outputs
 * left out, buffers that are too small and missing arguments, the last through the warnings in a
 * temporary log.
 */
#include "kernel/files/KernelPath.h"

#include "kernel/diagnostics/KernelReport.h"
#include "platform/os/OsFiles.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Split {
  std::string name, extension, folder;
  bool operator==(const Split&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Split& s) {
  return os << "{name '" << s.name << "', ext '" << s.extension << "', folder '" << s.folder << "'}";
}

Split SplitAll(const char* path) {
  // The junk shows that every output is written: a part the path lacks must come back empty, not
  // untouched.
  char name[KERNEL_MAX_PATH] = "junk", extension[KERNEL_MAX_PATH] = "junk", folder[KERNEL_MAX_PATH] = "junk";
  KernelSplitPath(path, name, extension, folder);
  return {name, extension, folder};
}

TEST(KernelPathTest, SplitPathTable) {
  struct Case { const char* path; Split expected; };
  // The extension starts at the last dot after the last separator, so the dot in a.b/c belongs to
  // the folder. A colon also ends the folder but stays in it, while the slash before the name is
  // dropped.
  const std::vector<Case> cases = {
      {"DATA/MAPS/Town.RKM", {"Town", "RKM", "DATA/MAPS"}},
      {"C:Town", {"Town", "", "C:"}},
      {"README", {"README", "", ""}},
      {"a.b/c", {"c", "", "a.b"}},
      {"DATA\\MAPS\\Town.RKM", {"Town", "RKM", "DATA/MAPS"}},
      {"C:\\Town.rkm", {"Town", "rkm", "C:"}},
      {"a.b.c", {"a.b", "c", ""}},
      {".hidden", {"", "hidden", ""}},
      {"dir/", {"", "", "dir"}},
      {"/abs", {"abs", "", ""}},
      {"x/y.", {"y", "", "x"}},
      {"", {"", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitAll(c.path), c.expected) << c.path;
}

TEST(KernelPathTest, SplitPathOutputsAreOptional) {
  char extension[KERNEL_MAX_PATH], folder[KERNEL_MAX_PATH];
  KernelSplitPath("DATA/MAPS/Town.RKM", nullptr, extension, folder);
  EXPECT_STREQ(extension, "RKM");
  EXPECT_STREQ(folder, "DATA/MAPS");
  // Without an extension, the folder comes only with the name.
  KernelSplitPath("DATA/MAPS/Town", nullptr, extension, folder);
  // Both buffers still hold the results of the first call, so empty strings here mean they were
  // cleared.
  EXPECT_STREQ(extension, "");
  EXPECT_STREQ(folder, "");
  KernelSplitPath("DATA/MAPS/Town", nullptr, nullptr, nullptr);
}

TEST(KernelPathTest, SplitPathCutsOverlongPartsToTheBuffer) {
  // Each part has to be longer than KERNEL_MAX_PATH - 1 for the cut to show; 400 must grow if that
  // constant does.
  std::string path = std::string(400, 'f') + "/" + std::string(400, 'n') + "." + std::string(400, 'e');
  Split s = SplitAll(path.c_str());
  EXPECT_EQ(s.folder, std::string(KERNEL_MAX_PATH - 1, 'f'));
  EXPECT_EQ(s.name, std::string(KERNEL_MAX_PATH - 1, 'n'));
  EXPECT_EQ(s.extension, std::string(KERNEL_MAX_PATH - 1, 'e'));
}

TEST(KernelPathTest, FixSlashes) {
  char path[] = "DATA\\MAPS/x\\y";
  EXPECT_STREQ(KernelFixSlashes(path), "DATA/MAPS/x/y");
}

TEST(KernelPathTest, FullPathIsAbsoluteAndFolded) {
  char out[KERNEL_MAX_PATH * 4];
  const std::string cwd = OsCurrentFolder();
  ASSERT_TRUE(KernelFullPath("a\\.\\b/../c", out, sizeof out));
  EXPECT_EQ(std::string(out), cwd + "/a/c");
  // The second .. is already at the root and stays there, and the trailing slash is dropped, which
  // leaves /y.
  ASSERT_TRUE(KernelFullPath("/x/../../y/", out, sizeof out));
  EXPECT_STREQ(out, "/y");
  ASSERT_TRUE(KernelFullPath("/", out, sizeof out));
  EXPECT_STREQ(out, "/");

  char small[4] = "abc";
  // The path needs 11 bytes and the buffer has 4: the call fails and empties the buffer rather
  // than leave a cut path in it.
  EXPECT_FALSE(KernelFullPath("/long/path", small, sizeof small));
  EXPECT_STREQ(small, "");
}

TEST(KernelPathTest, FullPathWarnsOnMissingArguments) {
  const std::string log = testsupport::MakeTempDir("fullpath") + "/error.log";
  const std::string oldLog = KernelGetLogPath();
  KernelSetLogPath(log.c_str());
  char out[8] = "keep";
  EXPECT_FALSE(KernelFullPath(nullptr, out, sizeof out));
  EXPECT_FALSE(KernelFullPath("a", nullptr, 8));
  EXPECT_FALSE(KernelFullPath("a", out, 0));
  // Bad arguments are refused before the output is touched, unlike the small buffer above, which
  // is emptied.
  EXPECT_STREQ(out, "keep");
  // The checks above are EXPECT, not ASSERT, so this line runs and restores the log even when one
  // fails.
  KernelSetLogPath(oldLog.c_str());
  const std::string line = "WARNING: Invalid input params for KernelFullPath\n";
  EXPECT_EQ(testsupport::ReadFileBytes(log), line + line + line);
}

}  // namespace
