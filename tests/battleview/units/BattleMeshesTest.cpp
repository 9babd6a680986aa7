// The battle's animation models: registration by file name, loading from the core's or the
// campaign's ANIM folder with that folder as the texture folder, and a model without data.
#include "battleview/units/BattleMeshes.h"

#include "battle/effects/BattleAnimRegistry.h"
#include "battleview/BattleViewAssets.h"

#include "engine/models/3DTxtLoader.h"
#include "engine/models/Frame.h"
#include "engine/textures/TextureCache.h"
#include "support/Fatal.h"
#include "support/ModelText.h"
#include "support/TestPaths.h"
#include "support/UIDriver.h"
#include "support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Each test runs with a fresh temporary folder as its working folder, so the relative CORE and
// CAMPAIGNS paths that the meshes and assets open resolve to the files that test wrote.
class BattleMeshesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TexCacheInit();
    root = testsupport::MakeTempDir("battle_meshes");
    folder = std::make_unique<testsupport::ScopedWorkingFolder>(root);
  }
  // The order matters: the models go while the texture cache is still up, and the cache is shut
  // down last.
  void TearDown() override {
    meshes.Clear();
    folder.reset();
    TexCacheShutdown();
  }
  // Takes the same relative path that the loading code will open from the working folder.
  void Write(const std::string& path, const std::string& text) { testsupport::WriteFileBytes(root + "/" + path, text); }

  std::string root;
  std::unique_ptr<testsupport::ScopedWorkingFolder> folder;
  CBattleMeshes meshes;
};

TEST_F(BattleMeshesTest, RecordsTakeTheNameWithoutItsDollarAndExtension) {
  // The length limit applies to the name after stripping. The fourth file has 32 characters before
  // its extension, but dropping the dollar leaves 31, which fits; the fifth has 32 letters and no
  // dollar, so it is refused.
  struct Case {
    const char* file;
    bool registered;
    const char* name;
    bool dollar;
  } cases[] = {
      {"$TANK.S3F", true, "TANK", true},
      {"walker.s3f", true, "walker", false},
      {"NOEXT", true, "NOEXT", false},
      {"$ABCDEFGHIJKLMNOPQRSTUVWXYZ01234.S3F", true, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", true},   // 31
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345.S3F", false, "", false},                              // 32
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TBattleMeshRecord* record = meshes.Register(c.file, true);
    ASSERT_EQ(record != nullptr, c.registered);
    // A refused name gives no record, so there is nothing further to compare.
    if (!record) continue;
    EXPECT_STREQ(record->name, c.name);
    EXPECT_EQ(record->dollar, c.dollar);
    // The campaign mark comes from the true passed to Register. No model file exists in this test,
    // so registering alone must not try to load one.
    EXPECT_EQ(record->campaign, 1);
    EXPECT_EQ(record->value, -1);
    EXPECT_EQ(record->model, nullptr);
  }
  while (meshes.GetCount() < MAX_BATTLE_MESHES) ASSERT_NE(meshes.Register("X.S3F", false), nullptr);
  // The loop above filled the registry with one repeated name, so duplicates are accepted and only
  // the full count makes this call return null.
  EXPECT_EQ(meshes.Register("X.S3F", false), nullptr);
}

TEST_F(BattleMeshesTest, AModelLoadsOnceFromItsFolderWithThatFolderForTextures) {
  Write("CORE/ANIM/$TANK.S3F", testsupport::GridModelS3F({}));
  testsupport::GridModel boat;
  boat.name = "HULL";
  Write("CAMPAIGNS/BAY/ANIM/BOAT.S3F", testsupport::GridModelS3F(boat));
  meshes.SetCampaignFolder("CAMPAIGNS/BAY");
  // This reference is still used after the second Register, so adding a record must not move the
  // earlier ones.
  TBattleMeshRecord& tank = *meshes.Register("$TANK.S3F", false);
  TBattleMeshRecord& boatRecord = *meshes.Register("BOAT.S3F", true);
  const std::string before = TexCacheGetPath();

  CMFrame* model = meshes.GetBattleMesh(tank);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(meshes.GetBattleMesh(tank), model);   // loaded once
  EXPECT_EQ(TexCacheGetPath(), before);           // the texture folder is given back
  // BOAT.S3F was written under the campaign folder only, so a model here shows that the record's
  // campaign mark chose the folder.
  CMFrame* hull = meshes.GetBattleMesh(boatRecord);
  ASSERT_NE(hull, nullptr);
  EXPECT_NE(hull, model);
  EXPECT_EQ(TexCacheGetPath(), before);
}

// The window's assets read the registry as the headless runner does, and load each
// animation's model only when it is first asked for.
TEST_F(BattleMeshesTest, TheWindowsAssetsLoadTheRegistrysModelsOnFirstUse) {
  testsupport::GridModel flash;
  flash.frames = 4;
  Write("CORE/ANIM/$FLASH.S3F", testsupport::GridModelS3F(flash));
  testsupport::GridModel boat;
  boat.frames = 6;
  boat.name = "HULL";
  Write("CAMPAIGNS/BAY/ANIM/BOAT.S3F", testsupport::GridModelS3F(boat));
  CUIDriver ui;
  CBattleViewAssets assets(ui.Manager());
  const CBattleAnimRegistry* anims = assets.LoadBattleAnims("CAMPAIGNS/BAY");
  ASSERT_NE(anims, nullptr);
  ASSERT_EQ(anims->GetCount(), 2u);
  // The lookup ignores case and the file's dollar, and the ticks equal the model's frame count: 4
  // here and 6 for the boat. A name without a file gives -1.
  EXPECT_EQ(assets.GetBattleAnimTicks("flash"), 4);
  EXPECT_EQ(assets.GetBattleAnimTicks("Boat"), 6);
  EXPECT_EQ(assets.GetBattleAnimTicks("TANK"), -1);

  // Indices are looked up by name, so the test does not depend on the order in which the registry
  // lists the two folders.
  const auto boatIndex = static_cast<std::uint32_t>(anims->Find("BOAT"));
  CMFrame* hull = assets.GetBattleMesh(boatIndex);
  ASSERT_NE(hull, nullptr);
  EXPECT_EQ(assets.GetBattleMesh(boatIndex), hull);
  EXPECT_NE(assets.GetBattleMesh(static_cast<std::uint32_t>(anims->Find("FLASH"))), nullptr);
  // With two animations the valid indices are 0 and 1, so 2 is the first one past the end and
  // gives null.
  EXPECT_EQ(assets.GetBattleMesh(2), nullptr);
}

TEST_F(BattleMeshesTest, AModelFileWithoutDataIsFatal) {
  // A cached model that holds no frame tree (the S3F beside it is gone).
  std::filesystem::create_directories(root + "/CORE/ANIM");
  C3DTxtLoader().WriteS4F((root + "/CORE/ANIM/EMPTY.S4F").c_str());
  // Makes sure the failure below comes from an empty model and not from a file that was never
  // written.
  ASSERT_TRUE(std::filesystem::exists(root + "/CORE/ANIM/EMPTY.S4F"));
  TBattleMeshRecord& record = *meshes.Register("EMPTY.S3F", false);
  const std::string before = TexCacheGetPath();
  EXPECT_FATAL(meshes.LoadBattleMesh(record), "Trying to load an anim without any data in it...: CORE/ANIM/EMPTY.S3F");
  // The failed load must leave the record without a model and still give the texture folder back.
  EXPECT_EQ(record.model, nullptr);
  EXPECT_EQ(TexCacheGetPath(), before);
}

}  // namespace
