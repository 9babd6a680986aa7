// The art of data/ loads through the engine as the game loads it, on the recording backend:
// every model through the model loader (and through its cache's bytes), every texture through
// the texture cache, with no fatal report and no placeholder; every texture square, a power of
// two and small; every squad's model drawable with its texture and long enough for its
// animation file; the flat unit pictures, the object models' companions, the particle pages
// and the water's cube where the game finds them.
#include "engine/DeviceFixture.h"

#include "battle/units/UnitPictures2D.h"
#include "data/ParserFile.h"
#include "engine/models/3DTxtLoader.h"
#include "engine/models/Frame.h"
#include "engine/models/Mesh.h"
#include "engine/models/Squad.h"
#include "engine/textures/TextureCache.h"
#include "engine/effects/FXDecal.h"
#include "engine/effects/FxParticles.h"
#include "support/WorkingFolder.h"
#include "tools/ArtDataFiles.h"
#include "world/content/AnimFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using artdata::ListDataFiles;

bool PowerOfTwo(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

class ArtLoad : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    Create();
    TexCacheInit();
    inData.emplace(artdata::DataRoot().string());
  }
  void TearDown() override {
    inData.reset();
    TexCacheShutdown();
    DeviceFixture::TearDown();
  }

  // A model as the game loads it, its textures from `folder`.
  static std::unique_ptr<C3DTxtLoader> LoadModel(const std::string& path, const std::string& folder) {
    TexCachePushPath(folder.c_str());
    auto model = C3DTxtLoader::LoadModel(path.c_str(), C3DTxtLoader::FLAG_NO_CACHE, false);
    TexCachePopPath();
    return model;
  }
  // Where a model's textures are: a squad's in the unit texture folder, any other beside it.
  static std::string TextureFolder(const std::string& model) {
    if (model.rfind("DATA/BATTLE/UNITS/", 0) == 0) return "DATA/BATTLE/UNITTEXTURES";
    return model.substr(0, model.find_last_of('/'));
  }
  static void ExpectGoodTexture(const CMTexture* texture, const std::string& what, std::uint32_t largest = 256) {
    ASSERT_NE(texture, nullptr) << what;
    EXPECT_FALSE(texture->mFlags & CMTexture::FLAG_PLACEHOLDER) << what << " did not load";
    EXPECT_EQ(texture->mWidth, texture->mHeight) << what;
    EXPECT_TRUE(PowerOfTwo(texture->mWidth)) << what << " is " << texture->mWidth << " wide";
    EXPECT_LE(texture->mWidth, largest) << what;
  }

  std::optional<testsupport::ScopedWorkingFolder> inData;
};

TEST_F(ArtLoad, EveryTextureLoadsThroughTheCacheSquareAndAPowerOfTwo) {
  const std::vector<std::string> files = ListDataFiles({".TGA", ".DDS"});
  ASSERT_GT(files.size(), 150u);
  for (const std::string& file : files) {
    if (file == artdata::kWaterCube) continue;  // a cube: below
    const bool unit = file.rfind("DATA/BATTLE/UNITTEXTURES/", 0) == 0;
    ExpectGoodTexture(TexCacheGetTexture(file.c_str()), file, unit ? 128 : 256);
  }
}

TEST_F(ArtLoad, EveryModelLoadsWithItsTexturesAndSurvivesItsCache) {
  const std::vector<std::string> models = ListDataFiles({".S3F"});
  ASSERT_GE(models.size(), 20u);
  for (const std::string& path : models) {
    SCOPED_TRACE(path);
    auto model = LoadModel(path, TextureFolder(path));
    ASSERT_TRUE(model && model->mRoot);
    ASSERT_FALSE(model->mMaterials.empty());
    for (const TModelMaterial& m : model->mMaterials) ExpectGoodTexture(m.texture, m.map);
    // The first load writes the cache; what it holds must read back as the same model.
    const std::vector<std::uint8_t> s4f = model->EncodeS4F();
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[s4f.size()]);
    std::copy(s4f.begin(), s4f.end(), bytes.get());
    C3DTxtLoader cached;
    TexCachePushPath(TextureFolder(path).c_str());
    ASSERT_TRUE(cached.ReadS4FBytes(std::move(bytes), s4f.size(), path.c_str()));
    TexCachePopPath();
    EXPECT_EQ(cached.mFrameCount, model->mFrameCount);
    EXPECT_EQ(cached.EncodeS4F(), s4f);
  }
}

TEST_F(ArtLoad, EverySquadModelIsDrawableAndCoversItsAnimations) {
  const std::vector<std::string> assets = artdata::SquadColumn("AssetFilename");
  ASSERT_EQ(assets.size(), 11u);
  for (const std::string& asset : assets) {
    SCOPED_TRACE(asset);
    auto model = LoadModel("DATA/BATTLE/UNITS/" + asset + "_0.S3F", "DATA/BATTLE/UNITTEXTURES");
    ASSERT_TRUE(model && model->mRoot);
    const std::uint32_t frames = model->mFrameCount;
    // The squad renderer takes the first texture of a frame that is not hidden: the unit's own.
    CMTexture* texture = model->mRoot->FindFirstTexture(true);
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(TexCacheFindName(texture, true), (asset + ".DDS").c_str());
    CMSquad squad(8);
    squad.SetModel(std::move(model));
    EXPECT_GT(squad.GetFaceCount(), 0u);
    EXPECT_GE(squad.GetBatchSize(), 8u) << "a squad of eight draws in one call";

    TAnimRecord anims[32] = {};
    const std::string animFile = "DATA/BATTLE/UNITS/" + asset + ".TXT";
    const std::uint32_t count = LoadAnimFile(animFile.c_str(), anims, 32);
    ASSERT_GT(count, 0u);
    for (std::uint32_t a = 0; a < count; ++a) {
      EXPECT_LE(std::uint32_t{anims[a].firstFrame} + anims[a].frameCount, frames) << anims[a].name;
    }
    // Vehicles turn their turret and carry the unit camera; every squad has a muzzle.
    CMFrame* root = squad.GetModel();
    const bool vehicle = root->FindByName("HULL") != nullptr;
    EXPECT_EQ(root->FindByName("_1turret") != nullptr, vehicle);
    EXPECT_EQ(root->FindByName("#Camera") != nullptr, vehicle);
    EXPECT_NE(root->FindByName("!0_MUZZLE"), nullptr);

    // The damaged texture, and the winter variant of each vehicle, beside it.
    const std::string folder = "DATA/BATTLE/UNITTEXTURES/";
    ExpectGoodTexture(TexCacheGetTexture((folder + asset + "_D.DDS").c_str()), asset + "_D", 128);
    if (vehicle) {
      ExpectGoodTexture(TexCacheGetTexture((folder + "WINTER/" + asset + ".DDS").c_str()), "winter " + asset, 128);
      ExpectGoodTexture(TexCacheGetTexture((folder + "WINTER/" + asset + "_D.DDS").c_str()), "winter " + asset, 128);
    }
  }
}

TEST_F(ArtLoad, TheFlatTankReadsWithItsTurret) {
  CParserFile file("DATA/BATTLE/UNITS_2D/TANK_VALDORA_2D.TXT", false, false);
  ASSERT_TRUE(file.WasFound());
  TUnitPictures2D pictures;
  ReadUnitPictures2D(file, "TANK_VALDORA_2D.TXT", true, pictures);
  EXPECT_GT(pictures.size, 0.0f);
  EXPECT_TRUE(pictures.iterators[0].flags & UNIT_2D_ITERATOR_ON_TURRET);
}

TEST_F(ArtLoad, ObjectModelsHaveTheirCompanionPicturesBesideEachTexture) {
  const std::vector<std::string> models = ListDataFiles({".S3F"}, "DATA/OBJECTS/");
  ASSERT_EQ(models.size(), 3u);
  for (const std::string& path : models) {
    const std::string folder = TextureFolder(path);
    auto model = LoadModel(path, folder);
    ASSERT_TRUE(model && model->mRoot) << path;
    for (const TModelMaterial& m : model->mMaterials) {
      const std::string texture = folder + "/" + m.map;
      const std::string stem = texture.substr(0, texture.size() - 4);
      for (const char* suffix : {"_M.TGA", "_D.TGA", "_D_M.TGA"}) {
        ExpectGoodTexture(TexCacheGetTexture((stem + suffix).c_str()), stem + suffix);
      }
    }
  }
}

TEST_F(ArtLoad, TheParticlePagesAndTheWaterCubeAreWhereTheGameLooks) {
  // The battle makes its particles with the cache's folder at the data root.
  CFxParticles particles(nullptr, "CORE/EXPLOSIONS.FXF", device.get(), 64);
  for (std::uint32_t page = 0; page < 2; ++page) {
    ASSERT_NE(particles.GetPage(page), nullptr);
    ExpectGoodTexture(particles.GetPage(page)->mTexture, particles.GetPageName(page));
  }
  // The explosion's own effects load into a later slot of the same manager.
  const std::uint32_t before = particles.GetEffectCount();
  particles.LoadFXFile("CORE/ANIM/EXPLOSION.FXF", 2);
  EXPECT_GT(particles.GetEffectCount(), before);

  IDirect3DCubeTexture9* cube = CMTexture::LoadCubeTexture(artdata::kWaterCube);
  ASSERT_NE(cube, nullptr);
  D3DSURFACE_DESC desc{};
  cube->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, desc.Height);
  EXPECT_TRUE(PowerOfTwo(desc.Width));
  EXPECT_GT(cube->GetLevelCount(), 1u);
  cube->Release();
}

}  // namespace
