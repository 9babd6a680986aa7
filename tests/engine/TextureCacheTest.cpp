/*
 * Exercises the global texture cache, mostly against real files in a temporary folder. The fixture
 * makes a device, initialises the cache and writes small TGA and DDS images; tests push that
 * folder on the path stack and ask for names, which the cache turns into keys, loads on the first
 * request and serves from the record afterwards. Further tests cover flush levels, placeholders
 * for images that cannot be loaded, and the flags read from a name. The cache, path stack and
 * callbacks are global, so TearDown restores them.
 */
#include "DeviceFixture.h"

#include "engine/textures/TextureCache.h"
#include "support/Fatal.h"
#include "support/ImageFiles.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <string>

namespace {

using testsupport::DdsFile;
using testsupport::DdsLayout;
using testsupport::TgaFile;
using Bytes = std::vector<std::uint8_t>;

class TextureCache : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    Create();
    TexCacheInit();
    folder = testsupport::MakeTempDir("texcache");
    // GRASS.TGA: 2 x 2 pixels of 32 bits; WIDE.TGA: 4 x 2; BIG.DDS: DXT5 16 x 16 with its mips.
    Write("GRASS.TGA", TgaFile({2, 2, 2, 32, 0x20}, Bytes(16, 0x7F)));
    Write("WIDE.TGA", TgaFile({2, 4, 2, 24}, Bytes(24, 1)));
    DdsLayout big;
    big.width = big.height = 16, big.mipCount = 5, big.fourCC = testsupport::kFourCCDxt5;
    // DXT5 stores each 4 x 4 block in 16 bytes: 16 x 16 pixels take 16 blocks or 256 bytes, 8 x 8
    // take 64, and the 4, 2 and 1 pixel levels still take one whole block each.
    Write("BIG.DDS", DdsFile(big, Bytes(256 + 64 + 16 + 16 + 16, 0x33)));
    DdsLayout small;
    small.width = small.height = 4, small.fourCC = testsupport::kFourCCDxt1;
    Write("ROCK.DDS", DdsFile(small, Bytes(8, 0x44)));
    sKeepAlives = 0;
    TexCacheSetKeepAlive(&KeepAlive);
  }
  // The path stack is emptied before the shutdown, which is fatal while a folder is still pushed.
  // The callbacks and default level are put back because they would reach into the next test.
  void TearDown() override {
    while (gZorvikTexCachePathStack->mArrayCount) TexCachePopPath();
    TexCacheShutdown();
    TexCacheSetKeepAlive(nullptr);
    TexCacheSetPlaceholderProvider(nullptr);
    TexCacheSetDefaultLevel(0);
    DeviceFixture::TearDown();
  }
  void Write(const std::string& name, const Bytes& bytes) {
    testsupport::WriteFileBytes(folder + "/" + name, std::string(bytes.begin(), bytes.end()));
  }
  static void KeepAlive() { ++sKeepAlives; }
  static D3DFORMAT FormatOf(const CMTexture* t) {
    D3DSURFACE_DESC desc{};
    t->mD3DTexture->GetLevelDesc(0, &desc);
    return desc.Format;
  }

  std::string folder;
  static inline int sKeepAlives = 0;
};

TEST_F(TextureCache, OneRecordServesEveryExtensionAndCaseOfAName) {
  TexCachePushPath(folder.c_str());
  CMTexture* grass = TexCacheGetTexture("GRASS.TGA");
  EXPECT_EQ(TexCacheGetTexture("GRASS.DDS"), grass);
  EXPECT_EQ(TexCacheGetTexture("grass.tga"), grass);
  EXPECT_EQ(TexCacheGetTexture("Grass.Png"), grass);
  EXPECT_EQ(gZorvikTexCache->mArrayCount, 1u);
  EXPECT_EQ(sKeepAlives, 1);  // loads keep the music going; hits load nothing
  EXPECT_STREQ(TexCacheFindName(grass, true), "GRASS.TGA");
  EXPECT_EQ(std::string(TexCacheFindName(grass, false)), folder + "/GRASS.TGA");

  // The TGA image became a device texture and was let go.
  EXPECT_EQ(grass->mWidth, 2u);
  EXPECT_EQ(grass->mPixelFormat, 0x8888u);
  ASSERT_NE(grass->mD3DTexture, nullptr);
  EXPECT_EQ(FormatOf(grass), D3DFMT_A8R8G8B8);
  EXPECT_EQ(grass->GetImage(), nullptr);
  EXPECT_EQ(grass->mFlags & CMTexture::FLAG_PLACEHOLDER, 0u);
}

TEST_F(TextureCache, ADdsFileIsTakenBeforeTheTga) {
  TexCachePushPath(folder.c_str());
  // The folder holds ROCK.DDS and no ROCK.TGA, so the DDS file serves this request although it
  // names the TGA.
  CMTexture* rock = TexCacheGetTexture("ROCK.TGA");
  ASSERT_NE(rock->mD3DTexture, nullptr);
  EXPECT_EQ(FormatOf(rock), D3DFMT_DXT1);
  EXPECT_EQ(rock->mWidth, 4u);
  EXPECT_EQ(rock->mPixelFormat, 0u);  // only DXT3 and DXT5 are marked 0x8888
  // Larger than the device takes: stored levels are skipped until it fits.
  device.reset();
  // The limits are changed while no device exists, and Create makes one that has them. With a
  // limit of 8 the 16 x 16 level is dropped, which leaves 8, 4, 2 and 1: four levels.
  backend.Config().caps.MaxTextureWidth = backend.Config().caps.MaxTextureHeight = 8;
  Create();
  CMTexture* big = TexCacheGetTexture("BIG.TGA");
  EXPECT_EQ(big->mWidth, 8u);
  EXPECT_EQ(big->mHeight, 8u);
  EXPECT_EQ(big->mPixelFormat, 0x8888u);
  EXPECT_EQ(big->mD3DTexture->GetLevelCount(), 4u);
  EXPECT_EQ(FormatOf(big), D3DFMT_DXT5);
}

TEST_F(TextureCache, NamesWithoutAnExtensionAndLongNamesAreKeyedSafely) {
  // No extension: "TGA" is appended to the key, nothing before the name is touched.
  CMTexture* ab = TexCacheGetTexture("AB");
  EXPECT_STREQ(TexCacheFindName(ab, false), "ABTGA");
  EXPECT_NE(TexCacheGetTexture("AB.TGA"), ab);
  // The folder's dot must not be taken for the start of an extension, or the key would be cut
  // inside the folder name.
  TexCachePushPath("FOLDER.V2");
  CMTexture* plain = TexCacheGetTexture("PLAIN");
  EXPECT_STREQ(TexCacheFindName(plain, false), "FOLDER.V2/PLAINTGA");
  TexCachePopPath();

  // 300 characters: only the last 255 count, so names that differ before them share a record.
  const std::string tail(296, 'N');
  // Each name has 1 + 296 + 4 = 301 characters, so the cut removes the first 46, the differing
  // letter among them, and leaves the same key for both.
  CMTexture* one = TexCacheGetTexture(("A" + tail + ".TGA").c_str());
  EXPECT_EQ(TexCacheGetTexture(("B" + tail + ".TGA").c_str()), one);
  EXPECT_EQ(std::strlen(TexCacheFindName(one, false)), 255u);
  EXPECT_EQ(std::strlen(TexCacheFindName(one, true)), 255u);
}

TEST_F(TextureCache, LevelsDecideWhatAFlushKeeps) {
  TexCachePushPath(folder.c_str());
  CMTexture* menu = TexCacheGetTexture("GRASS.TGA", 0, -1);  // the default level, 0
  TexCacheSetDefaultLevel(1);                                // unit textures
  // Level -1 takes the default in force at this load, here 1; setting the default back afterwards
  // does not move the record.
  CMTexture* unit = TexCacheGetTexture("ROCK.TGA", 0, -1);
  TexCacheSetDefaultLevel(0);
  CMTexture* kept = TexCacheGetTexture("BIG.TGA", 0, 2);
  EXPECT_EQ((*gZorvikTexCache)[1].mLevel, 1);

  // Flushing 0 removes the level 0 record and leaves those at 1 and 2, flushing 1 removes the
  // next, and -1 empties the cache whatever the level.
  TexCacheFlush(0);
  EXPECT_EQ(TexCacheFindName(menu, true), nullptr);
  EXPECT_STREQ(TexCacheFindName(unit, true), "ROCK.TGA");
  TexCacheFlush(1);
  EXPECT_EQ(TexCacheFindName(unit, true), nullptr);
  EXPECT_STREQ(TexCacheFindName(kept, true), "BIG.TGA");
  TexCacheFlush(-1);
  EXPECT_EQ(gZorvikTexCache->mArrayCount, 0u);

  CMTexture* again = TexCacheGetTexture("GRASS.TGA");
  TexCacheRemove(again);
  EXPECT_EQ(gZorvikTexCache->mArrayCount, 0u);
  EXPECT_EQ(device->GetResources().TextureCount(), 0u);
}

TEST_F(TextureCache, TheFolderStackGoesBackInOrder) {
  EXPECT_STREQ(TexCacheGetPath(), "");
  TexCachePushPath("DATA/UI");
  TexCachePushPath("DATA/UNITS");
  EXPECT_STREQ(TexCacheGetPath(), "DATA/UNITS");
  TexCachePopPath();
  EXPECT_STREQ(TexCacheGetPath(), "DATA/UI");
  TexCachePopPath();
  EXPECT_STREQ(TexCacheGetPath(), "");
  TexCachePopPath();  // nothing left to pop
  EXPECT_STREQ(TexCacheGetPath(), "");
  EXPECT_EQ(gZorvikTexCachePathStack->mArrayCount, 0u);

  TexCachePushPath("DATA/UI");
  // The refused shutdown must leave cache and stack usable, because the pop below and TearDown
  // still work on them.
  EXPECT_FATAL(TexCacheShutdown(), "gZorvikTexCachePathStack->mArrayCount == 0 && \"gZorvikTexCachePathStack->NumElements() == 0\"");
  TexCachePopPath();
}

TEST_F(TextureCache, AMissingImageIsAPlaceholder) {
  TexCachePushPath(folder.c_str());
  // The header promises 4 x 4 x 4 = 64 bytes but 10 follow, so a damaged file ends up like an
  // absent one.
  Write("BROKEN.TGA", TgaFile({2, 4, 4, 32}, Bytes(10)));  // cut short
  for (const char* name : {"NOWHERE.TGA", "BROKEN.TGA"}) {
    CMTexture* missing = TexCacheGetTexture(name, 0, -1, true);
    EXPECT_NE(missing->mFlags & CMTexture::FLAG_PLACEHOLDER, 0u) << name;
    ASSERT_EQ(missing->mWidth, 32u) << name;
    EXPECT_EQ(missing->mHeight, 32u);
    EXPECT_EQ(missing->mPixelFormat, 0x8888u);
    EXPECT_EQ(missing->mD3DTexture, nullptr);  // not made: noCreate
    const std::uint8_t* image = missing->GetImage();
    for (std::uint32_t n : {0u, 1u, 500u, 1023u}) {
      // Blue is the lowest byte: pixel 500 is 500 * 72 = 36000 = 0x8CA0, stored as A0, 8C, 00 and
      // then the opaque alpha.
      const std::uint32_t value = image[n * 4] | image[n * 4 + 1] << 8 | image[n * 4 + 2] << 16;
      EXPECT_EQ(value, (n * 72) & 0xFFFFFF) << n;
      EXPECT_EQ(image[n * 4 + 3], 255);
    }
  }
}

TEST_F(TextureCache, APlaceholderProviderStandsInWithItsOwnTexture) {
  // Static because the provider below is a lambda without captures, and reset so that a repeated
  // run starts from 0.
  static int made = 0;
  made = 0;
  TexCacheSetPlaceholderProvider([](const char* path) -> CMTexture* {
    ++made;
    EXPECT_NE(std::string(path).find("NOWHERE.TGA"), std::string::npos);
    auto* texture = new CMTexture(256, 256, 0x8888);
    for (std::uint32_t n = 0; n < 256 * 256; ++n) {
      const std::uint32_t value = 0xFF000000u | ((n * 111) & 0xFFFFFF);
      std::memcpy(texture->GetImage() + n * 4, &value, 4);
    }
    CMDevice::GetSystemDevice()->CreateTexture(texture, false);
    return texture;
  });
  CMTexture* missing = TexCacheGetTexture("NOWHERE.TGA");
  EXPECT_EQ(made, 1);
  EXPECT_EQ(missing->mWidth, 256u);
  EXPECT_NE(missing->mFlags & CMTexture::FLAG_PLACEHOLDER, 0u);
  EXPECT_NE(missing->mD3DTexture, nullptr);
  EXPECT_EQ(TexCacheGetTexture("nowhere.dds"), missing);
  EXPECT_EQ(made, 1);
}

TEST_F(TextureCache, ANonSquareTextureIsFatal) {
  TexCachePushPath(folder.c_str());
  EXPECT_FATAL(TexCacheGetTexture("WIDE.TGA"), "Texture " + folder + "/WIDE.TGA is a non-square texture.");
}

TEST_F(TextureCache, TextureNameFlags) {
  CMTexture t;
  ParseTextureNameFlags(&t, "TREE@&.TGA");
  EXPECT_EQ(t.mFlags, CMTexture::FLAG_ALPHATEST | CMTexture::FLAG_UNLIT);
  // The same texture is parsed again: the flags from the first name stay and this name adds one,
  // so the function sets bits without clearing earlier ones.
  ParseTextureNameFlags(&t, "SIGN#");
  EXPECT_EQ(t.mFlags, CMTexture::FLAG_ALPHATEST | CMTexture::FLAG_UNLIT | CMTexture::FLAG_HASH);
  EXPECT_EQ(BytesPerPixel(0x1234), 0u);
  EXPECT_TRUE(Warned("BytesPerPixel::Invalid Pixel Format 1234"));
}

TEST_F(TextureCache, EveryTgaOfTheSampleDataLoadsSquareAndWhole) {
  int count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(testsupport::SourceDir() + "/data")) {
    std::string name = entry.path().filename().string();
    // The length test comes first because size() - 4 would wrap round for a shorter name and make
    // substr throw.
    if (name.size() < 4 || (name.substr(name.size() - 4) != ".TGA" && name.substr(name.size() - 4) != ".tga")) continue;
    CMTexture* texture = TexCacheGetTexture(entry.path().string().c_str());
    EXPECT_EQ(texture->mFlags & CMTexture::FLAG_PLACEHOLDER, 0u) << entry.path();
    EXPECT_EQ(texture->mWidth, texture->mHeight) << entry.path();
    EXPECT_NE(texture->mD3DTexture, nullptr) << entry.path();
    ++count;
  }
  // An empty folder would pass the loop without one check, so at least one file must be found.
  EXPECT_GT(count, 0);
}

}  // namespace
