/*
 * Checks how the player's options are read from and written to OPTIONS.TXT in the user folder.
 * Constructing a COptions loads that file if it is there, clamps its values and fills the gaps
 * with defaults, two of which depend on the global gTweak; Save writes everything back as text. A
 * test must therefore write the file and set the tweaks before it constructs the object. Each test
 * starts from an emptied folder.
 */
#include "data/Options.h"

#include "DataTestSupport.h"
#include "data/Tweak.h"
#include "support/Fatal.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

namespace {

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    user_ = datatest::FreshUserFolder();
    path_ = user_ + "/OPTIONS.TXT";
  }
  // gTweak is global, so a setting left behind would change the defaults that later tests expect.
  void TearDown() override { gTweak = CTweak(); }
  void WriteOptions(const std::string& text) { testsupport::WriteFileBytes(path_, text); }

  std::string user_, path_;
};

TEST_F(OptionsTest, DefaultsAreWrittenByteExactAndPrivate) {
  COptions options;
  ASSERT_TRUE(options.Save());
  std::string expected =
      "SFX 127\nMusic 90\nRezX 1024\nRezY 768\nUse16Bit 0\nShadowType 2\nSound 1\nShaders 1\nDynEnv 1\n"
      "TextureQuality 2\nFullscreen 1\nFirstRun 0\nHideCoverMarks 0\nMPHelp 0\nBetaIntro 0\nScrollSpeed 0\n"
      "VersionTag 0\nDiffMode 0\nDownloadVersion 0\nGameSpeed 0\nLang 0\nControlMode 1\nDeselectMode 0\n"
      "DisableMinimap 0\nDisableShake 0\nHelpFlags 0\nWinCount 0\nAskedForRating 0\nAdvancedOptions 0\n"
      "EditorAutoEdge 1\nEditorAdvancedMode 0\nEditorCopyFlags 3\nReactionDisplay 1\nHotseatWarning 0\n"
      "ShareUsage 0\n";
  // Two characters stand for one byte, so the 80 zeros are 40 empty bytes. The block's 128 bytes
  // do not fit one line: 127 go on the first VALUES line and the last byte on the second.
  expected += "USERNAME " + std::string(80, '0') + "\n";
  expected += "VALUES " + std::string(254, '0') + "\n";
  expected += "VALUES 00\n";
  expected += "LOGIN " + std::string(80, '0') + "\n";
  EXPECT_EQ(testsupport::ReadFileBytes(path_), expected);
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  // Only the owner may read or write the file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Nothing but the file itself is left in the folder.
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(user_)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(OptionsTest, LoadingClampsAndFillsWhatIsMissing) {
  // SFX and Music are pulled to the nearest limit, 500 to 127 and -4 to 0, and rezx is matched
  // without regard to case and raised to 640. The copy flags are absent and take their default of
  // 3.
  WriteOptions("SFX 500\nrezx 100\nMusic -4\nWinCount 50\n");
  COptions options;
  EXPECT_EQ(options.mValues[OPTION_SFX], 127);
  EXPECT_EQ(options.mValues[OPTION_REZ_X], 640);
  EXPECT_EQ(options.mValues[OPTION_MUSIC], 0);
  EXPECT_EQ(options.mValues[OPTION_WIN_COUNT], 50);
  EXPECT_EQ(options.mValues[OPTION_EDITOR_COPY_FLAGS], 3);
  EXPECT_EQ(options.mUserName[0], 0);
}

TEST_F(OptionsTest, SettingsChooseTwoDefaultsOnlyWhenTheFileIsSilent) {
  gTweak.Set(TWEAK_LEFT_RIGHT_DEFAULT_UI, 1);
  gTweak.Set(TWEAK_DEFAULT_SHADOWS_LOW, 1);
  {
    // No file exists yet, so the tweaks decide: control mode 0 instead of 1, shadows 1 instead of
    // 2.
    COptions options;
    EXPECT_EQ(options.mValues[OPTION_CONTROL_MODE], 0);
    EXPECT_EQ(options.mValues[OPTION_SHADOW_TYPE], 1);
  }
  // The tweaks are still set here, so these results show that the file wins over them.
  WriteOptions("ControlMode 1\nShadowType 3\n");
  COptions options;
  EXPECT_EQ(options.mValues[OPTION_CONTROL_MODE], 1);
  EXPECT_EQ(options.mValues[OPTION_SHADOW_TYPE], 3);
}

TEST_F(OptionsTest, OptionsByName) {
  COptions options;
  options.SetOption("sfx", 50);
  EXPECT_EQ(options.mValues[OPTION_SFX], 50);
  EXPECT_EQ(options.GetOption("SfX"), 50);
  // Setting by name clamps as loading does: 99 becomes 7.
  options.SetOption("GameSpeed", 99);
  EXPECT_EQ(options.GetOption("gamespeed"), 7);
  // An unknown name is ignored on setting and reads as 0.
  options.SetOption("NoSuchOption", 5);
  EXPECT_EQ(options.GetOption("NoSuchOption"), 0);
  EXPECT_EQ(COptions::GetMin(OPTION_REZ_Y), 480);
  EXPECT_EQ(COptions::GetMax(OPTION_VERSION_TAG), 16777216);
  EXPECT_EQ(COptions::GetMax(OPTION_DOWNLOAD_VERSION), 16777215);
}

TEST_F(OptionsTest, SaveThenLoadKeepsEverythingButTheLogin) {
  COptions saved;
  // The maximum for even indexes and one less for odd ones, so neighbours with equal limits still
  // differ.
  for (uint32_t i = 0; i < OPTION_COUNT; ++i) saved.mValues[i] = COptions::GetMax(i) - (i % 2);
  // Holds one character above ASCII and one above a single byte, so a narrowing save would lose
  // them.
  const char16_t name[] = u"Pilot \u00e9\u263a";
  std::memcpy(saved.mUserName, name, sizeof name);
  for (uint32_t i = 0; i < OPTIONS_BLOCK_BYTES; ++i) saved.mBlock[i] = uint8_t(i * 37 + 1);
  // Filled with non-zero bytes, so zeros in the file prove that Save left the login out.
  std::memset(saved.mLogin, 0xA5, sizeof saved.mLogin);
  ASSERT_TRUE(saved.Save());
  EXPECT_EQ(testsupport::ReadFileBytes(path_).find("LOGIN " + std::string(80, '0') + "\n") != std::string::npos, true);

  COptions loaded;
  for (uint32_t i = 0; i < OPTION_COUNT; ++i) EXPECT_EQ(loaded.mValues[i], saved.mValues[i]) << COptions::GetName(i);
  EXPECT_EQ(std::u16string(loaded.mUserName), std::u16string(name));
  EXPECT_EQ(std::memcmp(loaded.mBlock, saved.mBlock, OPTIONS_BLOCK_BYTES), 0);
  for (uint8_t b : loaded.mLogin) EXPECT_EQ(b, 0);
}

TEST_F(OptionsTest, SaveReplacesTheOldFileWhole) {
  // A line starting with // is a comment to the parser, so the object below loads plain defaults
  // from this file.
  WriteOptions(std::string(10000, '/'));
  // Opened up to other users first, so the final mode must come from Save and not from the old
  // file.
  chmod(path_.c_str(), 0644);
  COptions options;
  options.SetOption("WinCount", 3);
  ASSERT_TRUE(options.Save());
  std::string text = testsupport::ReadFileBytes(path_);
  EXPECT_EQ(text.compare(0, 8, "SFX 127\n"), 0);
  EXPECT_NE(text.find("WinCount 3\n"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(OptionsTest, EmptyValueIsFatal) {
  WriteOptions("SFX\n");
  // Loading happens in the constructor, so that is where the error appears.
  EXPECT_FATAL(COptions(), "Empty string trying to find value: SFX in " + path_);
}

}  // namespace
