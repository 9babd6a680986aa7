/*
 * Checks how names are joined to the documents folder and how folders and files are made below it.
 * The tests work on the real file system under SALIENT_DOCUMENTS, so that variable must be set
 * before they run.
 */
#include "kernel/files/KernelUserFolder.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Must not meet an unset variable: a std::string cannot be built from a null pointer.
std::string Documents() { return std::getenv("SALIENT_DOCUMENTS"); }

TEST(KernelUserFolderTest, PathsUnderTheDocumentsFolder) {
  char out[KERNEL_MAX_PATH];
  ASSERT_TRUE(KernelGetUserFolder(out));
  EXPECT_EQ(std::string(out), Documents());
  ASSERT_TRUE(KernelUserPath("error.log", out, "My Games/X"));
  EXPECT_EQ(std::string(out), Documents() + "/My Games/X/error.log");
  ASSERT_TRUE(KernelUserPath("My Games\\X\\LAST.TXT", out));
  EXPECT_EQ(std::string(out), Documents() + "/My Games/X/LAST.TXT");

  // The name alone fills KERNEL_MAX_PATH, leaving no place for the folder or terminator; the
  // failed call empties the buffer.
  const std::string tooLong(KERNEL_MAX_PATH, 'n');
  EXPECT_FALSE(KernelUserPath(tooLong.c_str(), out, "My Games/X"));
  EXPECT_STREQ(out, "");
}

TEST(KernelUserFolderTest, CreateFoldersAndOpenFiles) {
  // Fails because the parent is missing; parents have to be created first.
  EXPECT_FALSE(KernelCreateUserFolder("Salient", "My Games/Nowhere"));
  EXPECT_TRUE(KernelCreateUserFolder("My Games"));
  EXPECT_TRUE(KernelCreateUserFolder("Salient", "My Games"));
  EXPECT_TRUE(KernelCreateUserFolder("Salient", "My Games")) << "a folder already there is no failure";
  EXPECT_TRUE(fs::is_directory(Documents() + "/My Games/Salient"));

  // The folder's case differs from the one on disk, yet the file must land in the existing folder.
  FILE* f = KernelOpenUserFile("TUT.INF", "wb", "MY GAMES/SALIENT");
  ASSERT_NE(f, nullptr);
  fputs("tutorial", f);
  fclose(f);
  EXPECT_EQ(testsupport::ReadFileBytes(Documents() + "/My Games/Salient/TUT.INF"), "tutorial");
  EXPECT_EQ(KernelOpenUserFile("NONE.INF", "rb", "My Games/Salient"), nullptr);
}

TEST(KernelUserFolderTest, MissingDocumentsFolderIsCreated) {
  const std::string saved = Documents();
  const std::string fresh = testsupport::MakeTempDir("userfolder") + "/home/.local/share";
  setenv("SALIENT_DOCUMENTS", fresh.c_str(), 1);
  bool created = KernelCreateUserFolder("My Games");
  // Restored before the expectations, so later tests see the shared folder again.
  setenv("SALIENT_DOCUMENTS", saved.c_str(), 1);
  EXPECT_TRUE(created);
  EXPECT_TRUE(fs::is_directory(fresh + "/My Games"));
}

}  // namespace
