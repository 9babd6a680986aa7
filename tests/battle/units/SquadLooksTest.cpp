// The battle's view of what its squads look like, the same with or without a window: the
// map's texture variants by folder name, and a unit's has-turret byte from its model.
#include "battle/UnitsFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace battletest {
namespace {

class SquadLooksTest : public UnitsFixture {
 protected:
  void Asset(const char* squad, const char* asset) {
    CSquadTemplate& t = arena->GetSquadTemplate(Template(squad));
    std::snprintf(t.mAssetName, sizeof t.mAssetName, "%s", asset);
  }
};

TEST_F(SquadLooksTest, TheMapsTextureVariantsAreReadAndWrittenBackByFolderName) {
  // (The fixture's tree spells its folders in mixed case, as a disk may.)
  for (const char* name : {"Winter", "DESERT"})
    std::filesystem::create_directories(root + "/DATA/Battle/UnitTextures/" + name);
  CBattleMap& map = *battle->GetMap();
  EXPECT_EQ(&GetMapHost(), static_cast<CMapHost*>(battle));
  EXPECT_EQ(battle->FindSquadTexture("winter"), 2);
  EXPECT_STREQ(battle->GetSquadTextureName(1), "DESERT");
  EXPECT_EQ(battle->GetSquadTextureName(3), nullptr);
  map.mSquadTextures[Template("TANK")] = 2;
  map.mSquadTextures[Template("SCOUT")] = 1;
  map.mSquadTextures[Template("WALKER")] = 9;   // a folder gone since: not written

  const std::string path = root + "/SAVED.RKM";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  map.Save(file, false);
  std::fclose(file);
  const std::string text = testsupport::ReadFileBytes(path);
  const std::size_t chunk = text.find("[SQUADTEX]");
  ASSERT_NE(chunk, std::string::npos);
  const std::string squadtex = text.substr(chunk, text.find('[', chunk + 1) - chunk);
  EXPECT_NE(squadtex.find("TANK"), std::string::npos) << squadtex;
  EXPECT_NE(squadtex.find("WINTER"), std::string::npos) << squadtex;
  EXPECT_NE(squadtex.find("DESERT"), std::string::npos) << squadtex;
  EXPECT_EQ(squadtex.find("WALKER"), std::string::npos) << squadtex;

  CBattleMap loaded;
  loaded.LoadMapFile(path.c_str(), nullptr);
  EXPECT_EQ(loaded.mSquadTextures[Template("TANK")], 2);
  EXPECT_EQ(loaded.mSquadTextures[Template("SCOUT")], 1);
  EXPECT_EQ(loaded.mSquadTextures[Template("WALKER")], 0);
}

TEST_F(SquadLooksTest, AUnitHasATurretWhenItsModelHasATurretFrame) {
  testsupport::WriteFileBytes(root + "/DATA/Battle/Units/HEAVY_0.S3F", "VERSION 1\n[HULL]\n[_1turret]\n");
  testsupport::WriteFileBytes(root + "/DATA/Battle/Units/MAN_0.S3F", "VERSION 1\n[BODY]\n");
  Asset("TANK", "HEAVY");
  Asset("WALKER", "MAN");
  EXPECT_EQ(Made(1, "TANK", 20, 20).mHasTurret, 1);
  EXPECT_EQ(Made(0, "WALKER", 22, 20).mHasTurret, 0);
  // No model at all: no turret (the window reports the missing model).
  EXPECT_EQ(Made(0, "SCOUT", 24, 20).mHasTurret, 0);
}

}  // namespace
}  // namespace battletest
