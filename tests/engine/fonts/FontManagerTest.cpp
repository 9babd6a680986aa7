/*
 * Checks how a font description file becomes a table of loaded fonts. Each test writes such a file
 * into a temporary data folder, passes its path without the extension to LoadFonts, and reads back
 * the records, the log or the fatal message. The results also depend on global state: the screen
 * size sets the pixel heights and the language code picks the file. Tests change these globals
 * before loading, and the fixture puts them back afterwards.
 */
#include "engine/fonts/FontManager.h"

#include "FontTestFolder.h"
#include "engine/device/ScreenGlobals.h"
#include "engine/fonts/FontAtlas.h"
#include "kernel/text/KernelLanguage.h"
#include "kernel/diagnostics/KernelReport.h"
#include "support/Fatal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* gLanguage = "";
// Reads gLanguage at the time of the call, so a test switches language by assigning the variable,
// without installing the provider again.
const char* Language() { return gLanguage; }

class FontManager : public ::testing::Test {
 protected:
  void SetUp() override {
    // A face that cannot be found is replaced by this one, so without it a missing face would be
    // fatal in every test.
    folder.Write("CORE/FONT2_ITAL.TTF", testsupport::BuildBoxFont());
    KernelSetLanguageCodeProvider(&Language);
    // The log may already hold text, so NewLog cuts it at this size and returns only what was
    // added since.
    mLogAtStart = testsupport::ReadFileBytes(KernelGetLogPath()).size();
  }
  void TearDown() override {
    KernelSetLanguageCodeProvider(nullptr);
    gLanguage = "";
    // At 1024 x 768 the scale is 1, which lets the other tests expect HEIGHT values unscaled.
    gScreenWidth = 1024;
    gScreenHeight = 768;
  }
  std::string NewLog() const { return testsupport::ReadFileBytes(KernelGetLogPath()).substr(mLogAtStart); }

  // Declared before fonts, so the folder is current when the manager is built and outlives it.
  FontTestFolder folder{"font-manager"};
  CFontManager fonts;
  size_t mLogAtStart = 0;
};

TEST_F(FontManager, HeightsScaleWithTheScreenByItsHeightUnlessItIsNarrowerThanFourByThree) {
  folder.Write("SYSTEM/FONT.TXT", "[BODY]\nNAME box\nHEIGHT 16\n");
  const struct {
    uint32_t width, height;
    float scale;
    // Fractions are dropped: 16 * 1080 / 768 is 22.5 and gives 22. At 1280 x 1024 the height alone
    // would give a scale of 1.333, but the expected 1.125 makes 18.
    int32_t pixels;
  } cases[] = {{1024, 768, 1.0f, 16}, {1920, 1080, 1.40625f, 22}, {1280, 1024, 1.125f, 18}, {800, 600, 0.78125f, 12}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(CFontManager::ScreenScale(c.width, c.height), c.scale);
    gScreenWidth = c.width;
    gScreenHeight = c.height;
    fonts.LoadFonts("SYSTEM/FONT");
    EXPECT_EQ(fonts.GetFont(0).height, c.pixels) << c.width << " x " << c.height;
  }
}

TEST_F(FontManager, ChunksAreFontsFoundByNameAndTheSameFaceAndHeightIsShared) {
  folder.Write("SYSTEM/FONT.TXT",
               "CUSTOM extra.ttf\nCUSTOM more.ttf\n"
               "[BODY]\nNAME box\nHEIGHT 16\n"
               "[TITLE]\nNAME BOX\nHEIGHT 16\nWEIGHT 700\nALIASED\n"
               "[SMALL]\nNAME box\nHEIGHT 12\n"
               "[ODD]\nNAME nothere\nHEIGHT 16\n");
  fonts.LoadFonts("SYSTEM/FONT");
  ASSERT_EQ(fonts.GetFontCount(), 4);
  const TFontRecord& body = fonts.GetFont(fonts.FindFont("body"));
  const TFontRecord& title = fonts.GetFont(fonts.FindFont("Title"));
  EXPECT_STREQ(body.name, "BODY");
  EXPECT_STREQ(body.file, "CORE/BOX.TTF");
  // Weight and render mode differ between these two, yet do not split the shared face; only the 12
  // pixel font gets its own.
  EXPECT_EQ(body.appleFont, title.appleFont);
  EXPECT_NE(body.appleFont, fonts.GetFont(2).appleFont);
  EXPECT_EQ((std::vector<int32_t>{body.weight, body.renderMode, title.weight, title.renderMode}),
            (std::vector<int32_t>{400, 3, 700, 4}));
  // A face that is not there falls back to the italic face.
  EXPECT_STREQ(fonts.GetFont(3).file, "CORE/FONT2_ITAL.TTF");
  // The extent string is one line of the font: 16 high, measured + 1.
  EXPECT_EQ(body.extentHeight, 17);
  EXPECT_EQ(fonts.GetCustomFonts().mArrayCount, 2u);
  EXPECT_STREQ(fonts.GetCustomFonts()[1].path, "CORE/more.ttf");
  ASSERT_NE(fonts.GetTexture(), nullptr);
  EXPECT_EQ(fonts.GetTexture(), fonts.GetAtlas()->GetTexture());

  // An unknown name yields the first font and a warning, while FindFontIndex reports it as -1.
  EXPECT_EQ(fonts.FindFont("HEADLINE"), 0);
  EXPECT_NE(NewLog().find("WARNING: Missing font HEADLINE\n"), std::string::npos);
  EXPECT_EQ(fonts.FindFontIndex("HEADLINE"), -1);
  EXPECT_FATAL(fonts.GetFont(4), "index<mFonts.NumElements()");

  int32_t width = 0, height = 0;
  fonts.GetExtent(0, u"AB<br>ABC", 0, width, height);
  // The wider line, ABC, advances 3 * 8 = 24 and measures 25; the extent adds 1. Likewise two
  // lines of 16 give 33.
  EXPECT_EQ(width, 26);
  EXPECT_EQ(height, 33);
  fonts.Clear();
  EXPECT_EQ(fonts.GetFontCount(), 0);
  EXPECT_EQ(fonts.GetAtlas(), nullptr);
}

TEST_F(FontManager, AThreeLetterLanguageCodeChoosesItsOwnFontFile) {
  folder.Write("SYSTEM/FONTS.TXT", "[BODY]\nNAME box\nHEIGHT 16\n");
  folder.Write("SYSTEM/FONTS_GER.TXT", "[GERMAN]\nNAME box\nHEIGHT 16\n");
  // Present only to show that the two-letter code GE does not select it.
  folder.Write("SYSTEM/FONTS_GE.TXT", "[SHORT]\nNAME box\nHEIGHT 16\n");
  const struct {
    const char* code;
    const char* font;
  } cases[] = {{"GER", "GERMAN"}, {"ger", "GERMAN"}, {"GE", "BODY"}, {"FRA", "BODY"}, {"", "BODY"}};
  for (const auto& c : cases) {
    gLanguage = c.code;
    // Each load replaces the previous fonts, so index 0 belongs to the file just read.
    fonts.LoadFonts("SYSTEM/FONTS");
    EXPECT_STREQ(fonts.GetFont(0).name, c.font) << c.code;
  }
}

TEST_F(FontManager, ABrokenFontFileIsFatal) {
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"[BODY]\nNAME box\n", "Font BODY has no height value."},
      {"[BODY]\nHEIGHT 16\n", "Font BODY has no name value."},
      {"[ABCDEFGHIJABCDEFGHIJABCDEFGHIJAB]\nNAME box\nHEIGHT 16\n",
       "Font name ABCDEFGHIJABCDEFGHIJABCDEFGHIJAB is too long.  Max is 31 chars."},
      {"CUSTOM aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n",
       "Custom font name is too large, max 63 chars:\naaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      // Faces come from the data folder only.
      {"[BODY]\nNAME ../../etc/box\nHEIGHT 16\n", "Font BODY must name a face of the CORE folder: ../../etc/box"},
      {"CUSTOM /usr/share/fonts/a.ttf\n", "Custom font must be a file of the CORE folder:\n/usr/share/fonts/a.ttf"},
  };
  for (const auto& c : cases) {
    folder.Write("SYSTEM/FONT.TXT", c.file);
    EXPECT_FATAL(fonts.LoadFonts("SYSTEM/FONT"), c.message);
  }
  // Without the fallback face a missing face stops the program.
  std::filesystem::remove(folder.Root() + "/CORE/FONT2_ITAL.TTF");
  folder.Write("SYSTEM/FONT.TXT", "[BODY]\nNAME gone\nHEIGHT 16\n");
  // The message names the fallback face, not the one asked for, because the fallback is the last
  // file tried.
  EXPECT_FATAL(fonts.LoadFonts("SYSTEM/FONT"), "Missing font file...: CORE/FONT2_ITAL.TTF:");
}

}  // namespace
