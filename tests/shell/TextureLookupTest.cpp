// FindTexture: one key per folder and name, the campaign's copy first, then the folder, then
// the fallback folder.
#include "shell/core/TextureLookup.h"
#include "support/RecordingTextureSource.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Each test runs inside its own temporary folder, so relative names such as DATA/OBJECTS resolve
// to the few files written there. The campaign and fallback folders and the table pointer are
// globals shared by the whole process, so TearDown has to undo them.
class TextureLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    const std::string root = testsupport::MakeTempDir("texture-lookup");
    std::filesystem::current_path(root);
    // TREE is in both the folder and the campaign, ROCK exists only as a DDS, and BACK only in the
    // folder used as fallback; the tests rely on these differences.
    for (const char* file : {"DATA/OBJECTS/TREE.TGA", "DATA/OBJECTS/ROCK.DDS", "DATA/UI/TEXTURES/BACK.TGA",
                             "CAMPAIGNS/EAST/DATA/OBJECTS/TREE.DDS"}) {
      testsupport::WriteFileBytes(root + "/" + file, "x");
    }
    gTextureLookup = &table_;
  }
  void TearDown() override {
    // The table is a member and dies with the fixture, so the global pointer must not outlive it.
    gTextureLookup = nullptr;
    SetTextureCampaignFolder(nullptr);
    SetTextureFallbackFolder(nullptr);
    std::filesystem::current_path(previous_);
  }

  std::filesystem::path previous_;
  CTextureLookupTable table_;
  testsupport::CRecordingTextureSource source_;
};

TEST_F(TextureLookupTest, OneKeyForEveryWayOfWritingTheSameTexture) {
  char key[TEXTURE_LOOKUP_KEY_SIZE];
  // The key is upper case with forward slashes and no extension, which is why tree.dds and
  // TREE.TGA share one entry.
  TextureLookupKey("tree.dds", "DATA\\Objects", key);
  EXPECT_STREQ(key, "DATA/OBJECTS/TREE");
  const uint32_t first = FindTexture("TREE.TGA", "DATA/OBJECTS", false, false);
  const uint32_t second = FindTexture("tree.dds", "DATA\\OBJECTS", false, false);
  EXPECT_NE(first, 0u);
  EXPECT_EQ(second, first);
  EXPECT_EQ(source_.loads, (std::vector<std::string>{"DATA/OBJECTS/TREE.TGA"}));
  EXPECT_TRUE(source_.folders.empty()) << "every push has its pop";
  // A DDS-only texture is asked for under its TGA name: the cache tries both.
  FindTexture("rock.tga", "DATA/OBJECTS", true, false);
  EXPECT_EQ(source_.loads.back(), "DATA/OBJECTS/ROCK.TGA");
  ResetSystemLookups();
  EXPECT_EQ(table_.Count(), 0u);
  FindTexture("TREE.TGA", "DATA/OBJECTS", false, false);
  // The three loads are TREE, ROCK, then TREE again; the second spelling of TREE added none.
  EXPECT_EQ(source_.loads.size(), 3u) << "looked up again after a reset";
}

TEST_F(TextureLookupTest, TheCampaignCopyWinsUnlessSkipped) {
  SetTextureCampaignFolder("CAMPAIGNS/EAST");
  FindTexture("TREE.TGA", "DATA/OBJECTS", false, true);
  EXPECT_EQ(source_.loads.back(), "DATA/OBJECTS/TREE.TGA");
  // Both lookups of TREE use the same key, so without this reset the remembered handle would
  // answer and the campaign's copy would not be tried.
  ResetSystemLookups();
  FindTexture("TREE.TGA", "DATA/OBJECTS", false, false);
  EXPECT_EQ(source_.loads.back(), "CAMPAIGNS/EAST/DATA/OBJECTS/TREE.TGA");
  // A texture the campaign has no copy of comes from the folder.
  FindTexture("ROCK.TGA", "DATA/OBJECTS", false, false);
  EXPECT_EQ(source_.loads.back(), "DATA/OBJECTS/ROCK.TGA");
}

TEST_F(TextureLookupTest, MissingTexturesFollowTheOptionalFlagAndTheFallback) {
  const struct {
    const char* fallback;
    const char* name;
    bool optional;
    const char* loaded;  // null: nothing asked of the cache, handle 0
  } cases[] = {
      {nullptr, "GONE.TGA", false, "DATA/OBJECTS/GONE.TGA"},
      {nullptr, "GONE.TGA", true, nullptr},
      {"DATA/UI/TEXTURES", "GONE.TGA", false, "DATA/UI/TEXTURES/GONE.TGA"},
      {"DATA/UI/TEXTURES", "GONE.TGA", true, nullptr},
      {"DATA/UI/TEXTURES", "BACK.TGA", true, "DATA/UI/TEXTURES/BACK.TGA"},
  };
  for (const auto& c : cases) {
    // GONE.TGA recurs with different flags and fallbacks, so an entry left by one case would hide
    // the next one's result.
    ResetSystemLookups();
    source_.loads.clear();
    SetTextureFallbackFolder(c.fallback);
    // With a fallback set, a required GONE.TGA is requested from there although no such file
    // exists, while an optional one gives 0. BACK.TGA does exist there, so even the optional
    // lookup loads it.
    const uint32_t handle = FindTexture(c.name, "DATA/OBJECTS", c.optional, false);
    if (c.loaded) {
      // This must stop the test on failure, since the next line reads the first element.
      ASSERT_EQ(source_.loads.size(), 1u) << c.name << " " << c.optional;
      EXPECT_EQ(source_.loads[0], c.loaded);
      EXPECT_NE(handle, 0u);
    } else {
      EXPECT_TRUE(source_.loads.empty()) << c.name << " " << c.optional;
      EXPECT_EQ(handle, 0u);
      EXPECT_EQ(table_.Count(), 0u) << "nothing is remembered for a texture not found";
    }
  }
}

TEST(TextureFileExistsTest, TgaThenDds) {
  const std::string root = testsupport::MakeTempDir("texture-exists");
  testsupport::WriteFileBytes(root + "/A/ONE.DDS", "x");
  // The path carries no extension and mixes in backslashes; only ONE.DDS exists, so the DDS
  // attempt is what finds it.
  EXPECT_TRUE(TextureFileExists((root + "\\A\\ONE").c_str()));
  EXPECT_FALSE(TextureFileExists((root + "/A/TWO").c_str()));
}

}  // namespace
