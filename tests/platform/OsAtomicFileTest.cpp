// Whole-file replacement through a temporary file, and the clearing of what killed writers left.
#include "platform/os/OsAtomicFile.h"
#include "platform/os/OsFiles.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Counts the direct entries of the folder, dot names included, so a writer's temporary file shows
// up as one entry more.
size_t EntryCount(const std::string& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
  return n;
}

TEST(OsAtomicFileTest, ReplacesWholeOnCommitAndLeavesTheOldFileOtherwise) {
  const std::string dir = testsupport::MakeTempDir("atomic-file");
  const std::string path = dir + "/OPTIONS.TXT";
  WriteFileBytes(path, "old");
  {
    // The scope closes without a commit, so the writer's destructor alone has to clear away the
    // temporary file.
    COsAtomicFile file(path.c_str(), 0600);
    ASSERT_NE(file.File(), nullptr);
    EXPECT_TRUE(file.Write("new and longer", 14));
    EXPECT_EQ(ReadFileBytes(path), "old") << "nothing shows before the commit";
    EXPECT_EQ(EntryCount(dir), 2u);
  }
  EXPECT_EQ(ReadFileBytes(path), "old");
  EXPECT_EQ(EntryCount(dir), 1u) << "the temporary file went with the writer";

  COsAtomicFile file(path.c_str(), 0600);
  EXPECT_TRUE(file.Write("new", 3));
  EXPECT_TRUE(file.Commit());
  EXPECT_EQ(ReadFileBytes(path), "new");
  // The mode is the 0600 given to the writer. Masking with perms::all keeps just the nine
  // permission bits for the comparison.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(EntryCount(dir), 1u);
  EXPECT_FALSE(file.Commit()) << "a writer commits once";
}

TEST(OsAtomicFileTest, WithoutReplaceAnExistingFileIsKept) {
  const std::string dir = testsupport::MakeTempDir("atomic-keep");
  WriteFileBytes(dir + "/A", "first");
  COsAtomicFile again((dir + "/A").c_str());
  again.Write("second", 6);
  EXPECT_FALSE(again.Commit(false));
  EXPECT_EQ(ReadFileBytes(dir + "/A"), "first");
  COsAtomicFile fresh((dir + "/B").c_str());
  fresh.Write("b", 1);
  EXPECT_TRUE(fresh.Commit(false));
  EXPECT_EQ(ReadFileBytes(dir + "/B"), "b");
  // Both writers are still alive here, so the count of 2 (A and B) shows that the refused commit
  // had already dropped its temporary file and did not leave that to the destructor.
  EXPECT_EQ(EntryCount(dir), 2u);
}

TEST(OsAtomicFileTest, TheLongestLegalNameCanBeWritten) {
  const std::string dir = testsupport::MakeTempDir("atomic-long");
  // 255 bytes is the usual Linux limit for one file name, so a temporary name made by adding to
  // the target's name would be too long to create.
  const std::string path = dir + "/" + std::string(255, 'n');
  EXPECT_TRUE(OsWriteFileAtomically(path.c_str(), "x", 1));
  EXPECT_EQ(ReadFileBytes(path), "x");
  EXPECT_TRUE(OsWriteFileAtomically(path.c_str(), "", 0)) << "an empty file too";
  EXPECT_EQ(ReadFileBytes(path), "");
  EXPECT_FALSE(OsWriteFileAtomically((dir + "/missing/X").c_str(), "x", 1));
}

TEST(OsAtomicFileTest, LeftoversAreRemovedBelowTheFolderButNotThroughLinks) {
  const std::string dir = testsupport::MakeTempDir("atomic-leftovers");
  const std::string outside = testsupport::MakeTempDir("atomic-outside");
  struct Case {
    const char* name;
    bool removed;
  };
  // A leftover is ".~salient." followed by exactly six characters: "x_y_z0" fits, while "short"
  // has five and "toolong" seven. The leading dot counts too, as the sixth case shows.
  const Case cases[] = {
      {".~salient.AbC123", true},      {"SAVES/.~salient.x_y_z0", true}, {"SAVES/deep/.~salient.000000", true},
      {".~salient.short", false},      {".~salient.toolong", false},     {"SAVES/~salient.AbC123", false},
      {"SAVES/GAME.SAV", false},       {".OPTIONS.TXT.AbC123", false},
  };
  for (const Case& k : cases) WriteFileBytes(dir + "/" + k.name, "x");
  WriteFileBytes(outside + "/.~salient.AbC123", "not ours to clear");
  fs::create_directory_symlink(outside, dir + "/LINKED");
  // Three is the number of cases marked as removed; following LINKED would make it four and delete
  // a file outside the folder.
  EXPECT_EQ(OsRemoveAtomicLeftovers(dir.c_str()), 3u);
  for (const Case& k : cases) EXPECT_EQ(fs::exists(dir + "/" + k.name), !k.removed) << k.name;
  EXPECT_TRUE(fs::exists(outside + "/.~salient.AbC123"));
  EXPECT_EQ(OsRemoveAtomicLeftovers((dir + "/none").c_str()), 0u);
}

}  // namespace
