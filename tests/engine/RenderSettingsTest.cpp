/*
 * Loads small lighting texts through CMRenderSettings and checks both the parsed settings and the
 * D3DLIGHT9 structures built from them. A text that can't be opened or parsed leaves the defaults
 * with `loaded` at 0; a good one sets it to 1 and changes only what it names. The last test loads
 * the real data files and compares them with one another.
 */
#include "engine/scene/RenderSettings.h"

#include "kernel/diagnostics/KernelReport.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RenderSettings : public ::testing::Test {
 protected:
  // The name is the same each time, so a new text replaces the last one; load it before writing
  // another.
  std::string Write(const std::string& text) {
    const std::string path = folder + "/L.TXT";
    testsupport::WriteFileBytes(path, text);
    return path;
  }
  std::string folder = testsupport::MakeTempDir("lighting");
};

// The default for both lights: white without ambient, pointing along +y, which is up, so a light
// that should shine down needs a file to say so.
void ExpectLight(const TLightSettings& light, const D3DLIGHT9& built) {
  EXPECT_FLOAT_EQ(light.direction[1], 1.0f);
  EXPECT_FLOAT_EQ(light.colour[0], 1.0f);
  EXPECT_FLOAT_EQ(light.ambient[2], 0.0f);
  EXPECT_EQ(built.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_FLOAT_EQ(built.Diffuse.g, 1.0f);
  EXPECT_FLOAT_EQ(built.Diffuse.a, 0.0f);
  EXPECT_FLOAT_EQ(built.Direction.y, 1.0f);
  EXPECT_FLOAT_EQ(built.Range, 0.0f);
}

TEST_F(RenderSettings, AMissingFileLeavesEveryDefault) {
  CMRenderSettings set;
  EXPECT_FALSE(set.IsLoaded());
  set.Load((folder + "/NONE.TXT").c_str());
  const CLightingSettings& s = set.mSettings;
  EXPECT_EQ(s.loaded, 0);
  ExpectLight(s.world, set.mWorldLight);
  ExpectLight(s.squad, set.mSquadLight);
  EXPECT_EQ(s.worldAmbient, 0u);
  // The default has 0x80 in its top byte too, whereas a fog colour read from a file packs with 0
  // there, as in 0x00FF0000 below.
  EXPECT_EQ(s.fogColourPacked, 0x80808080u);
  EXPECT_FLOAT_EQ(s.fogColour[1], 0.5f);
  EXPECT_FLOAT_EQ(s.fogStart, 3000.0f);
  EXPECT_FLOAT_EQ(s.fogEnd, 7000.0f);
  EXPECT_EQ(s.shadowColour, 0u);
  EXPECT_EQ(s.bloomSharpness, 5);
  EXPECT_EQ(s.bloomBlur, 4);
  // A name no path buffer holds is never opened.
  set.Load((folder + "/" + std::string(300, 'L') + ".TXT").c_str());
  EXPECT_EQ(set.mSettings.loaded, 0);
}

TEST_F(RenderSettings, FileValuesPackClampAndKeepWhatIsMissing) {
  struct Case {
    const char* text;
    std::uint32_t shadow;
    float worldY;
    std::uint32_t squadAmbient;
    float fogStart, fogEnd;
    std::uint32_t fogPacked;
  };
  // Colours are clamped, then cut to whole bytes: 2 becomes FF, 0.5 x 255 = 127.5 becomes 7F, -1
  // becomes 00. Directions are scaled to length 1: (0, -3, 4) has length 5, so y = -0.6. A zero
  // direction stays zero instead of being divided by its length. Numbers may be separated by
  // commas or by spaces.
  const Case cases[] = {
      {"SHADOWCOLOUR 1, 1, 1\n", 0x00FFFFFF, 1.0f, 0, 3000, 7000, 0x80808080},
      {"SHADOWCOLOUR 2 0.5 -1\n", 0x00FF7F00, 1.0f, 0, 3000, 7000, 0x80808080},
      {"[WORLDLIGHT]\nDIRECTION 0, 0, 0\n", 0, 0.0f, 0, 3000, 7000, 0x80808080},
      {"[WORLDLIGHT]\nDIRECTION 0, -3, 4\n[SQUADLIGHT]\nAMBIENT 1, 0.5, 0\n", 0, -0.6f, 0xFF7F00, 3000, 7000, 0x80808080},
      {"[FOG]\nCOLOUR 1, 0, 0\n", 0, 1.0f, 0, 3000, 7000, 0x00FF0000},
      {"[FOG]\nSTART 100\nEND 200.5\n", 0, 1.0f, 0, 100, 200.5f, 0x80808080},
  };
  for (const Case& c : cases) {
    CMRenderSettings set;
    set.Load(Write(c.text).c_str());
    const CLightingSettings& s = set.mSettings;
    EXPECT_EQ(s.loaded, 1) << c.text;
    EXPECT_EQ(s.shadowColour, c.shadow) << c.text;
    EXPECT_NEAR(s.world.direction[1], c.worldY, 1e-4f) << c.text;
    EXPECT_NEAR(set.mWorldLight.Direction.y, c.worldY, 1e-4f) << c.text;
    EXPECT_EQ(s.squadAmbient, c.squadAmbient) << c.text;
    EXPECT_FLOAT_EQ(s.fogStart, c.fogStart) << c.text;
    EXPECT_FLOAT_EQ(s.fogEnd, c.fogEnd) << c.text;
    EXPECT_EQ(s.fogColourPacked, c.fogPacked) << c.text;
  }
}

TEST_F(RenderSettings, ABrokenFileIsRefusedWithAWarning) {
  CMRenderSettings set;
  set.Load(Write("BLOOMBLUR 9\n[WORLDLIGHT]\nDIRECTION\n").c_str());
  EXPECT_EQ(set.mSettings.loaded, 0);
  // BLOOMBLUR 9 is valid and stands before the broken line, yet it is not kept: a file counts
  // whole or not at all.
  EXPECT_EQ(set.mSettings.bloomBlur, 4);
  EXPECT_NE(testsupport::ReadFileBytes(KernelGetLogPath()).find("WARNING: Lighting file " + folder + "/L.TXT is broken"),
            std::string::npos);
}

TEST(RenderSettingsData, TheDayTwilightAndNightFilesLoadDarkerInTurn) {
  const std::string root = testsupport::SourceDir() + "/data/DATA/LIGHTING/";
  // Full white adds up to 3, so starting from 4 lets the first file pass.
  float last = 4.0f;
  for (const char* name : {"DEFAULT.TXT", "DEFAULT_TWILIGHT.TXT", "DEFAULT_NIGHT.TXT"}) {
    CMRenderSettings set;
    set.Load((root + name).c_str());
    EXPECT_TRUE(set.IsLoaded()) << name;
    const float* colour = set.mSettings.world.colour;
    const float brightness = colour[0] + colour[1] + colour[2];
    EXPECT_LT(brightness, last) << name;
    last = brightness;
    EXPECT_LT(set.mSquadLight.Direction.y, 0.0f) << name;  // every light shines downward
    EXPECT_LT(set.mSettings.fogStart, set.mSettings.fogEnd) << name;
  }
}

}  // namespace
