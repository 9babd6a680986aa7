// The world's textures and models through the engine: a texture path becomes the UI's handle
// of its name in its folder, and a model gives the paths of its textures beside it, without
// an S4F cache written next to it.
#include "engine/ModelFixture.h"
#include "engine/models/Frame.h"
#include "engine/textures/Texture.h"
#include "engine/uidraw/UIDrawing.h"
#include "support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Each test gets a fresh data folder holding one wall model and its skin, and a drawing object
// whose world asset loader is asked for them by relative path. Texture handles are checked against
// the UI's own texture set, which shares them. Model handles are followed from loading through use
// to release, after which they must give nothing.
class WorldAssetLoaderTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    const std::vector<std::uint8_t> skin = testsupport::TgaFile({2, 2, 2, 32, 0x20}, std::vector<std::uint8_t>(16, 0x80));
    testsupport::WriteFileBytes(folder + "/DATA/OBJECTS/SET/SKIN.TGA", std::string(skin.begin(), skin.end()));
    testsupport::WriteFileBytes(folder + "/DATA/OBJECTS/SET/WALL.S3F", testsupport::GridModelS3F({2, 1, 1.0f, 1}));
    // The tests' paths start at DATA, so the working folder has to be in place before anything is
    // loaded.
    working = std::make_unique<testsupport::ScopedWorkingFolder>(folder);
    drawing = std::make_unique<CMUIDrawing>();
  }
  void TearDown() override {
    // Taken down in the reverse order of SetUp: the drawing goes while its working folder and the
    // base fixture still stand.
    drawing.reset();
    working.reset();
    ModelFixture::TearDown();
  }

  std::unique_ptr<testsupport::ScopedWorkingFolder> working;
  std::unique_ptr<CMUIDrawing> drawing;
};

TEST_F(WorldAssetLoaderTest, TexturesAreTheUIsHandlesOfTheirNameInTheirFolder) {
  CMWorldAssetLoader& assets = drawing->WorldAssets();
  const std::uint32_t skin = assets.FindTexture("DATA/OBJECTS/SET/SKIN.TGA", true);
  ASSERT_NE(skin, 0u);
  // The same path in lower case must give the same handle, not a second one.
  EXPECT_EQ(assets.FindTexture("data/objects/set/skin.tga", false), skin);
  EXPECT_EQ(drawing->Textures().FindTexture("DATA/OBJECTS/SET", "SKIN.TGA").handle, skin);
  const CMTexture* texture = drawing->Textures().Resolve(skin);
  ASSERT_TRUE(texture);
  // A handle other than 0 doesn't prove that the file was read, so the placeholder flag and the
  // width of 2 from the TGA's header are checked too.
  EXPECT_FALSE(texture->mFlags & CMTexture::FLAG_PLACEHOLDER);
  EXPECT_EQ(texture->mWidth, 2u);
  EXPECT_EQ(assets.FindTexture("", true), 0u);
  EXPECT_EQ(assets.FindTexture(nullptr, true), 0u);
}

TEST_F(WorldAssetLoaderTest, AModelNamesItsTexturesBesideItAndLeavesNoCache) {
  CMWorldAssetLoader& assets = drawing->WorldAssets();
  const std::uint32_t model = assets.LoadModel("DATA/OBJECTS/SET/WALL.S3F");
  ASSERT_NE(model, 0u);
  EXPECT_EQ(assets.GetModelTextures(model), (std::vector<std::string>{"DATA/OBJECTS/SET/SKIN.TGA"}));
  EXPECT_FALSE(std::filesystem::exists(folder + "/DATA/OBJECTS/SET/WALL.S4F"));
  // Its frame tree, the same on every ask, with meshes to draw.
  CMFrame* frame = assets.GetModelFrame(model);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(assets.GetModelFrame(model), frame);
  EXPECT_NE(frame->FindFirstTexture(false), nullptr);
  // After the release the old handle must give an empty list and a null frame, just as 0 and the
  // never issued model + 1 do.
  assets.FreeModel(model);
  EXPECT_TRUE(assets.GetModelTextures(model).empty());
  EXPECT_EQ(assets.GetModelFrame(model), nullptr);
  EXPECT_EQ(assets.GetModelFrame(0), nullptr);
  EXPECT_EQ(assets.GetModelFrame(model + 1), nullptr);
  EXPECT_TRUE(assets.GetModelTextures(0).empty());
  EXPECT_TRUE(assets.GetModelTextures(model + 1).empty());
  EXPECT_EQ(assets.LoadModel(""), 0u);
}

}  // namespace
