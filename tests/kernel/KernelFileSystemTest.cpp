/*
 * Checks the file layer that lets upper-case and backslashed paths reach files on a case-sensitive
 * disk. Path resolution comes first, since opening, listing, copying, deleting and comparing times
 * are all called here with names whose case differs from the disk. Every fixture test works in a
 * temporary folder and looks at the results through the standard library, independently of the
 * code under test. Symbolic links get their own tests, because the operations must act on the link
 * and leave its target alone.
 */
#include "kernel/files/KernelFileSystem.h"

#include "kernel/files/KernelFile.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// The root is made anew for each test, so no test depends on files left by another.
class KernelFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { root_ = testsupport::MakeTempDir("files"); }
  std::string At(const std::string& relative) const { return root_ + "/" + relative; }

  // The names are copied into strings because the entries belong to the array, which is released
  // when this returns.
  std::vector<std::string> List(const std::string& pattern, bool skipFolders) const {
    std::vector<std::string> names;
    auto found = FindFilesInDir(At(pattern).c_str(), skipFolders);
    for (const KernelFindData& entry : *found) names.emplace_back(entry.fileName);
    return names;
  }

  std::string root_;
};

TEST_F(KernelFileSystemTest, ResolverFindsNamesWithoutRegardToCase) {
  WriteFileBytes(At("data/text/Text0.txt"), "hello");
  EXPECT_EQ(KernelResolvePath(At("DATA/TEXT/TEXT0.TXT").c_str()), At("data/text/Text0.txt"));
  EXPECT_EQ(KernelResolvePath(At("DATA\\TEXT\\TEXT0.TXT").c_str()), At("data/text/Text0.txt"));
  // An empty part from a doubled slash disappears, while a "." part is kept as written.
  EXPECT_EQ(KernelResolvePath(At("DATA//./text/TEXT0.TXT").c_str()), At("data/./text/Text0.txt"));
  EXPECT_EQ(KernelResolvePath(At("DATA/TEXT/").c_str()), At("data/text/"));

  FILE* f = OpenFile(At("DATA/TEXT/TEXT0.TXT").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buffer[8] = {};
  EXPECT_EQ(fread(buffer, 1, sizeof buffer, f), 5u);
  // The length is that of the whole file, although the read above has already moved the position
  // to its end.
  EXPECT_EQ(KernelFileLength(f), 5u);
  fclose(f);
  EXPECT_STREQ(buffer, "hello");
  EXPECT_TRUE(FileExists(At("Data/Text/text0.TXT").c_str()));
  // A folder counts as existing here, though OpenFile refuses to open one.
  EXPECT_TRUE(KernelFileExists(At("DATA/TEXT").c_str()));
  EXPECT_FALSE(KernelFileExists(At("DATA/TEXT/TEXT1.TXT").c_str()));
  EXPECT_FALSE(KernelFileExists(""));
}

TEST_F(KernelFileSystemTest, ResolverWorksFromTheWorkingFolder) {
  WriteFileBytes(At("data/text/Text0.txt"), "x");
  const std::string saved = OsCurrentFolder();
  // The working folder belongs to the whole process, so the results are collected first and the
  // old folder is restored before they are checked.
  ASSERT_EQ(chdir(root_.c_str()), 0);
  std::string resolved = KernelResolvePath("DATA/TEXT/TEXT0.TXT");
  bool exists = KernelFileExists("DATA/TEXT/TEXT0.TXT");
  ASSERT_EQ(chdir(saved.c_str()), 0);
  EXPECT_EQ(resolved, "data/text/Text0.txt");
  EXPECT_TRUE(exists);
}

TEST_F(KernelFileSystemTest, ResolverPrefersTheExactNameThenListingOrder) {
  // These two names differ only in case, so the test needs a case-sensitive file system. A request
  // that matches neither exactly gets TEXT0.TXT.
  WriteFileBytes(At("d/Text0.txt"), "mixed");
  WriteFileBytes(At("d/TEXT0.TXT"), "upper");
  EXPECT_EQ(KernelResolvePath(At("d/Text0.txt").c_str()), At("d/Text0.txt"));
  EXPECT_EQ(KernelResolvePath(At("d/TEXT0.TXT").c_str()), At("d/TEXT0.TXT"));
  EXPECT_EQ(KernelResolvePath(At("d/text0.txt").c_str()), At("d/TEXT0.TXT"));
}

TEST_F(KernelFileSystemTest, NewFilesKeepTheGivenNameInTheExistingFolder) {
  fs::create_directories(At("data/saves"));
  // The parts found on disk take their disk spelling. From the first missing part onwards, here
  // NEW, the given spelling stays, so a new file lands in the existing folder and not in a second
  // one beside it.
  EXPECT_EQ(KernelResolvePath(At("DATA/SAVES/NEW/GAME.SAV").c_str()), At("data/saves/NEW/GAME.SAV"));
  FILE* f = OpenFile(At("DATA/SAVES/GAME.SAV").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_TRUE(fs::exists(At("data/saves/GAME.SAV")));
}

TEST_F(KernelFileSystemTest, FoldersAreNeverOpenedAsFiles) {
  fs::create_directories(At("data"));
  // On Linux fopen can open a folder for reading, so the refusal has to be made explicitly.
  EXPECT_EQ(OpenFile(At("DATA").c_str(), "rb"), nullptr);
  CKernelFile file(At("DATA").c_str());
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(KernelFileSystemTest, KernelFileReadsSeeksAndFailsQuietly) {
  WriteFileBytes(At("Blob.bin"), "0123456789");
  CKernelFile file;
  EXPECT_TRUE(file.Open(At("BLOB.BIN").c_str()));
  EXPECT_EQ(file.GetSize(), 10u);
  char buffer[16] = {};
  // From position 6 of 10 bytes, a request for 16 returns the 4 that remain. The buffer starts
  // zeroed, which ends the string for the comparison.
  file.Seek(6);
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 4u);
  EXPECT_STREQ(buffer, "6789");
  file.Close();
  EXPECT_FALSE(file.IsOpen());

  CKernelFile missing(At("none.bin").c_str());
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(missing.GetSize(), 0u);
  // On a file that never opened, each call must do nothing and report zero, so callers may skip
  // the check for a failed open.
  EXPECT_EQ(missing.Read(buffer, sizeof buffer), 0u);
  missing.Seek(3);
  missing.Close();
  EXPECT_FALSE(missing.IsOpen());
}

TEST_F(KernelFileSystemTest, ListingsAreSortedByUpperCasedName) {
  // The names are written out of order and in mixed case, so neither creation order nor plain byte
  // order would give the expected lists.
  for (const char* name : {"zeta.txt", "_x.txt", "Alpha.TXT", "beta.txt", "README", "B.TXT"}) WriteFileBytes(At(std::string("Dir/") + name), "1234");
  fs::create_directories(At("Dir/Sub"));
  // "_" sorts after the letters once they are upper case; "B.TXT" and "beta" tie on "B".
  EXPECT_EQ(List("DIR/*.*", false),
            (std::vector<std::string>{"Alpha.TXT", "B.TXT", "beta.txt", "README", "Sub", "zeta.txt", "_x.txt"}));
  EXPECT_EQ(List("dir/*.*", true),
            (std::vector<std::string>{"Alpha.TXT", "B.TXT", "beta.txt", "README", "zeta.txt", "_x.txt"}));
  EXPECT_EQ(List("Dir/*.txt", true),
            (std::vector<std::string>{"Alpha.TXT", "B.TXT", "beta.txt", "zeta.txt", "_x.txt"}));
  // A question mark stands for exactly one character, and letter case is ignored in both the
  // pattern and the name.
  EXPECT_EQ(List("Dir/?eta.TXT", true), (std::vector<std::string>{"beta.txt", "zeta.txt"}));
  EXPECT_EQ(List("Dir/readme", true), (std::vector<std::string>{"README"}));
  EXPECT_TRUE(List("Dir/*.BSF", true).empty());
  EXPECT_TRUE(List("Missing/*.*", false).empty());
  // With nothing after the slash the pattern is empty, and an empty pattern matches no name.
  EXPECT_TRUE(List("Dir/", false).empty());

  auto found = FindFilesInDir(At("Dir\\*.*").c_str(), false);
  ASSERT_EQ(found->mArrayCount, 7u);
  // Sub is fifth in the upper-cased order, after README and before zeta.txt, hence index 4.
  const KernelFindData& sub = (*found)[4];
  EXPECT_STREQ(sub.fileName, "Sub");
  EXPECT_TRUE(sub.attributes & OS_FILE_ATTRIBUTE_DIRECTORY);
  const KernelFindData& alpha = (*found)[0];
  EXPECT_FALSE(alpha.attributes & OS_FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(alpha.fileSize, 4u);
  EXPECT_NE(alpha.lastWriteTime, 0);
}

TEST_F(KernelFileSystemTest, ListingWithoutFolderPartListsTheWorkingFolder) {
  WriteFileBytes(At("One.TXT"), "");
  const std::string saved = OsCurrentFolder();
  ASSERT_EQ(chdir(root_.c_str()), 0);
  auto found = FindFilesInDir("*.txt", true);
  ASSERT_EQ(chdir(saved.c_str()), 0);
  ASSERT_EQ(found->mArrayCount, 1u);
  EXPECT_STREQ((*found)[0].fileName, "One.TXT");
}

TEST(KernelWildcardTest, MatchTable) {
  // "*.*" also matches a name without a dot, and "README.*" matches plain README, but "README."
  // does not. Several stars need backtracking: in "*a*b" the text between the two letters may hold
  // further letters of the same kind.
  struct Case { const char* pattern; const char* name; bool match; };
  const std::vector<Case> cases = {
      {"*.*", "README", true},     {"*.*", "a.b", true},        {"*", "anything.at.all", true},
      {"*.TXT", "x.txt", true},    {"*.TXT", "x.txt.bak", false}, {"*.TXT", "txt", false},
      {"A?C", "abc", true},        {"A?C", "ac", false},        {"2D_*.TGA", "2d_tank.tga", true},
      {"*a*b", "xaYaYb", true},    {"*a*b", "xaYaYc", false},   {"README.*", "README", true},
      {"README.*", "README.TXT", true}, {"README.", "README", false}, {"", "a", false},
      {"\xE9*", "\xC9t\xE9", false},  // only a..z fold
  };
  for (const Case& c : cases) EXPECT_EQ(KernelMatchWildcard(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

TEST_F(KernelFileSystemTest, SymbolicLinksAreNeverFollowedByListingsOrRemovals) {
  WriteFileBytes(At("Target/keep.txt"), "keep");
  fs::create_directories(At("Dir"));
  // The link points at a folder with a file in it, so following the link in any step below would
  // either list it as a folder or endanger keep.txt.
  fs::create_directory_symlink(At("Target"), At("Dir/Link"));

  auto found = FindFilesInDir(At("Dir/*.*").c_str(), true);
  ASSERT_EQ(found->mArrayCount, 1u);  // a link is not a folder, so skipping folders keeps it
  EXPECT_FALSE((*found)[0].attributes & OS_FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE((*found)[0].attributes & OS_FILE_ATTRIBUTE_REPARSE_POINT);

  // A link is removed as a file, never as a folder, even when it leads to one.
  EXPECT_FALSE(KernelRemoveFolder(At("Dir/Link").c_str()));
  EXPECT_TRUE(KernelDeleteFile(At("DIR/LINK").c_str()));
  // symlink_status looks at the link itself. Without it the check would follow the link and report
  // on the target instead.
  EXPECT_FALSE(fs::exists(fs::symlink_status(At("Dir/Link"))));
  EXPECT_EQ(ReadFileBytes(At("Target/keep.txt")), "keep");
}

TEST_F(KernelFileSystemTest, CopyKeepsOrRefusesTheDestination) {
  WriteFileBytes(At("src.txt"), "new");
  WriteFileBytes(At("Dst.txt"), "old");
  // The destination is matched without regard to case before the flag is applied, so Dst.txt
  // already counts as being there.
  EXPECT_FALSE(KernelCopyFile(At("SRC.TXT").c_str(), At("DST.TXT").c_str(), false));
  EXPECT_EQ(ReadFileBytes(At("Dst.txt")), "old");
  EXPECT_TRUE(KernelCopyFile(At("SRC.TXT").c_str(), At("DST.TXT").c_str(), true));
  EXPECT_EQ(ReadFileBytes(At("Dst.txt")), "new");
  EXPECT_TRUE(KernelCopyFile(At("src.txt").c_str(), At("fresh.txt").c_str(), false));
  EXPECT_EQ(ReadFileBytes(At("fresh.txt")), "new");
  // The copy carries over the source's modification time, so comparing the two finds no
  // difference.
  EXPECT_EQ(CompareFileTimes(At("src.txt").c_str(), At("fresh.txt").c_str()), 0);
  EXPECT_FALSE(KernelCopyFile(At("missing.txt").c_str(), At("other.txt").c_str(), true));
  EXPECT_FALSE(fs::exists(At("other.txt")));
  // Nothing else is left behind in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 3);
}

TEST_F(KernelFileSystemTest, CopyOverALinkReplacesTheLink) {
  WriteFileBytes(At("outside/secret.txt"), "secret");
  WriteFileBytes(At("pack/src.txt"), "data");
  fs::create_symlink(At("outside/secret.txt"), At("pack/dst.txt"));
  // A link at the destination counts as an existing file, so the copy is refused when overwriting
  // is not allowed.
  EXPECT_FALSE(KernelCopyFile(At("pack/src.txt").c_str(), At("pack/dst.txt").c_str(), false));
  // The link must be replaced and not written through, or the file outside the folder would
  // receive the data.
  EXPECT_TRUE(KernelCopyFile(At("pack/src.txt").c_str(), At("pack/dst.txt").c_str(), true));
  EXPECT_FALSE(fs::is_symlink(At("pack/dst.txt")));
  EXPECT_EQ(ReadFileBytes(At("pack/dst.txt")), "data");
  EXPECT_EQ(ReadFileBytes(At("outside/secret.txt")), "secret");
}

TEST_F(KernelFileSystemTest, DeleteCreateAndRemoveFolders) {
  WriteFileBytes(At("Files/a.txt"), "a");
  // Files and folders each have their own call, and deleting a file refuses a folder. A second
  // deletion of the same file also returns false.
  EXPECT_FALSE(KernelDeleteFile(At("FILES").c_str()));
  EXPECT_FALSE(KernelRemoveFolder(At("FILES").c_str()));  // not empty
  EXPECT_TRUE(KernelDeleteFile(At("FILES/A.TXT").c_str()));
  EXPECT_FALSE(KernelDeleteFile(At("FILES/A.TXT").c_str()));
  EXPECT_TRUE(KernelRemoveFolder(At("FILES").c_str()));
  EXPECT_FALSE(fs::exists(At("Files")));

  EXPECT_FALSE(KernelCreateFolder(At("One/Two").c_str()));  // one level only
  EXPECT_TRUE(KernelCreateFolder(At("One").c_str()));
  EXPECT_TRUE(KernelCreateFolder(At("ONE").c_str()));  // already there, whatever its case
  WriteFileBytes(At("Plain"), "a file");
  EXPECT_FALSE(KernelCreateFolder(At("Plain").c_str()));  // a file is no folder
  EXPECT_TRUE(KernelCreateFolder(At("ONE/Two").c_str()));
  EXPECT_TRUE(fs::is_directory(At("One/Two")));
}

TEST_F(KernelFileSystemTest, CompareFileTimes) {
  WriteFileBytes(At("old.txt"), "");
  WriteFileBytes(At("new.txt"), "");
  const auto t = fs::last_write_time(At("old.txt"));
  // The time is set explicitly, five seconds later, so the result does not depend on how finely
  // the disk records times.
  fs::last_write_time(At("new.txt"), t + std::chrono::seconds(5));
  // The result is 1 when the second file is newer, -1 when the first is, 0 when they are equal and
  // -2 when either is missing.
  EXPECT_EQ(CompareFileTimes(At("OLD.TXT").c_str(), At("NEW.TXT").c_str()), 1);
  EXPECT_EQ(CompareFileTimes(At("new.txt").c_str(), At("old.txt").c_str()), -1);
  EXPECT_EQ(CompareFileTimes(At("old.txt").c_str(), At("old.txt").c_str()), 0);
  EXPECT_EQ(CompareFileTimes(At("old.txt").c_str(), At("gone.txt").c_str()), -2);
  EXPECT_EQ(CompareFileTimes(At("gone.txt").c_str(), At("old.txt").c_str()), -2);
}

}  // namespace
