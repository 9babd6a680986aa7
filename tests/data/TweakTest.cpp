/*
 * Checks how the settings are filled from two text files and reported on. Init reads
 * CONFIG/SYSTEM.TXT relative to the working folder, then USER.TXT in the user folder, whose values
 * win; a key in neither keeps its default. A test therefore writes its files, enters the
 * installation folder and only then calls Init. The settings live in the global gTweak, which is
 * put back to defaults afterwards.
 */
#include "data/Tweak.h"

#include "DataTestSupport.h"
#include "support/Fatal.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using datatest::LogSince;
using datatest::LogText;

class TweakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_ = testsupport::MakeTempDir("install");
    // A new user folder for each test, so no USER.TXT from an earlier one can override the values.
    user_ = datatest::FreshUserFolder();
  }
  void TearDown() override { gTweak = CTweak(); }
  void WriteSystem(const std::string& text) { testsupport::WriteFileBytes(install_ + "/CONFIG/SYSTEM.TXT", text); }
  void WriteUser(const std::string& text) { testsupport::WriteFileBytes(user_ + "/USER.TXT", text); }

  std::string install_, user_;
};

TEST_F(TweakTest, UserFileWinsOverInstallationFileAndKeysIgnoreCase) {
  WriteSystem("RezX 800\nrezy 600\nHeightStep 20\n");
  WriteUser("REZX 1280\n");
  // Must stay alive through Init, which opens the installation file by a relative path.
  datatest::ScopedWorkingFolder cwd(install_);
  gTweak.Init();
  EXPECT_EQ(gTweak[TWEAK_REZ_X], 1280);
  EXPECT_EQ(gTweak[TWEAK_REZ_Y], 600);
  EXPECT_EQ(gTweak[TWEAK_HEIGHT_STEP], 20);
  // From here on the keys are in neither file and show their defaults.
  EXPECT_EQ(gTweak[TWEAK_MINIMAP_POSITION_X], -9999);
  EXPECT_EQ(gTweak[TWEAK_ROTATION_SPEED], 100);
  EXPECT_EQ(gTweak[TWEAK_DEBUG_MODE], 0);
}

TEST_F(TweakTest, MissingUserFileIsCreatedEmpty) {
  WriteSystem("RezX 800\n");
  datatest::ScopedWorkingFolder cwd(install_);
  gTweak.Init();
  EXPECT_EQ(gTweak[TWEAK_REZ_X], 800);
  EXPECT_TRUE(std::filesystem::exists(user_ + "/USER.TXT"));
  EXPECT_EQ(testsupport::ReadFileBytes(user_ + "/USER.TXT"), "");
}

TEST_F(TweakTest, UnknownAndRepeatedTagsAreLoggedButChunksAreNot) {
  WriteSystem("RezX 800\nBogus 1\nrezx 900\n[EXTRA]\nHidden 1\nRezY 1\n");
  WriteUser("Another 2\n");
  datatest::ScopedWorkingFolder cwd(install_);
  size_t mark = LogText().size();
  gTweak.Init();
  // The first of two lines with the same key counts; the second, rezx 900, is logged as unknown.
  // Lines under [EXTRA] are neither applied nor logged, so RezY keeps its default of 768.
  EXPECT_EQ(gTweak[TWEAK_REZ_X], 800);
  EXPECT_EQ(gTweak[TWEAK_REZ_Y], 768);
  std::string userFile = user_ + "/USER.TXT";
  EXPECT_EQ(LogSince(mark),
            "UNKNOWN TAGS IN: CONFIG/SYSTEM.TXT\nUnknown Tag: BOGUS\nUnknown Tag: REZX\nEND: CONFIG/SYSTEM.TXT\n"
            "UNKNOWN TAGS IN: " + userFile + "\nUnknown Tag: ANOTHER\nEND: " + userFile + "\n");
}

TEST_F(TweakTest, BrokenOrMissingInstallationFileStopsTheProgram) {
  datatest::ScopedWorkingFolder cwd(install_);
  // Runs before a settings file is written, so the open itself fails; the next case has the file
  // but a key without a value.
  EXPECT_FATAL(gTweak.Init(), "Could not open file CONFIG/SYSTEM.TXT to parse");
  WriteSystem("RezX\n");
  EXPECT_FATAL(gTweak.Init(), "Empty string trying to find value: REZX in CONFIG/SYSTEM.TXT");
}

TEST_F(TweakTest, AutoDocsListsEveryKeyWithItsDefault) {
  WriteSystem("AutoDocs 1\nRezX 800\n");
  std::filesystem::create_directories(user_ + "/AUTODOCS");
  datatest::ScopedWorkingFolder cwd(install_);
  gTweak.Init();
  std::string docs = testsupport::ReadFileBytes(user_ + "/AUTODOCS/TWEAKS.TXT");
  const std::string header = "// AUTODOC generated file\n//\n// Note that a * means that a tag can be used more than once\n\n";
  ASSERT_EQ(docs.compare(0, header.size(), header), 0);
  std::string expected = header;
  for (uint32_t k = 0; k < TWEAK_COUNT; ++k) {
    // The document lists defaults, not current values: RezX is set to 800 above, yet 1024 is
    // expected.
    const TTweakRow& row = CTweak::Row(ETweakKey(k));
    EXPECT_LE(std::string(row.mDoc).size(), 127u) << row.mName;
    expected += "//" + std::string(row.mDoc) + "\n" + row.mName + ",  " + std::to_string(row.mDefault) + "\n\n";
  }
  EXPECT_EQ(docs, expected);
  EXPECT_NE(docs.find("//Screen horizontal resolution\nRezX,  1024\n\n"), std::string::npos);
  // A key without a description still gets its comment line, a bare "//".
  EXPECT_NE(docs.find("//\nMovieDepthValue,  0\n\n"), std::string::npos);
  EXPECT_NE(docs.find("iPadKeepTilesOnScroll,  0\n\n"), std::string::npos);
}

TEST(TweakRealData, ShippedSettingsLoadWithoutUnknownTags) {
  // This test has no fixture, so it takes a fresh user folder itself, lest a user file hide the
  // shipped values, and resets gTweak at its end.
  datatest::FreshUserFolder();
  datatest::ScopedWorkingFolder cwd(testsupport::SourceDir() + "/data");
  size_t mark = LogText().size();
  gTweak.Init();
  EXPECT_EQ(LogSince(mark).find("UNKNOWN TAGS"), std::string::npos) << LogSince(mark);
  EXPECT_EQ(gTweak[TWEAK_DEBUG_SAVES], 0);
  EXPECT_EQ(gTweak[TWEAK_REZ_X], 1024);
  EXPECT_EQ(gTweak[TWEAK_HEIGHT_STEP], 10);
  EXPECT_EQ(gTweak[TWEAK_AUTO_DOCS], 0);
  gTweak = CTweak();
}

}  // namespace
