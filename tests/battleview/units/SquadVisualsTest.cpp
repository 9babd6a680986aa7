// The squad meshes and textures of a battle's templates, the units' model sets made from them
// and the unit icon sheets, on the recording device.
#include "battle/UnitsFixture.h"
#include "battleview/BattleViewPresenter.h"
#include "battleview/units/SquadManager.h"
#include "battleview/units/SquadModelSet.h"
#include "engine/device/DeviceParams.h"
#include "engine/models/3DTxtLoader.h"
#include "engine/models/Frame.h"
#include "engine/models/Squad.h"
#include "engine/textures/TextureCache.h"
#include "platform/gfx/GfxRecordingBackend.h"
#include "support/Fatal.h"
#include "support/ImageFiles.h"
#include "support/ModelText.h"
#include "support/WindowedDeviceParams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// A grid figure wearing `map`, with further frames of the given names (each a small grid).
std::string FigureS3F(const char* map, std::initializer_list<const char*> frames, const char* body = "BODY") {
  testsupport::GridModel grid;
  grid.map = map;
  grid.name = body;
  std::string text = testsupport::GridModelS3F(grid);
  for (const char* frame : frames) {
    grid.name = frame;
    std::string part = testsupport::GridModelS3F(grid);
    text += part.substr(part.find('['));   // its objects, without the file's header
  }
  return text;
}

class SquadVisualsTest : public battletest::UnitsFixture {
 protected:
  SquadVisualsTest() {
    TexCacheInit();
    presenter.Attach(battle);
  }
  ~SquadVisualsTest() override {
    presenter.Attach(nullptr);
    device.reset();
    TexCacheShutdown();
  }
  void Write(const std::string& path, const std::string& text) { testsupport::WriteFileBytes(root + "/" + path, text); }
  void Texture(const std::string& path) {
    const std::vector<std::uint8_t> tga = testsupport::TgaFile({2, 2, 2, 32, 0x20}, std::vector<std::uint8_t>(16, 0x80));
    Write(path, std::string(tga.begin(), tga.end()));
  }
  void Asset(const char* squad, const char* asset) {
    CSquadTemplate& t = arena->GetSquadTemplate(Template(squad));
    std::snprintf(t.mAssetName, sizeof t.mAssetName, "%s", asset);
  }
  CSquadManager& Squads() { return *presenter.Squads(); }
  // A unit made by the battle, with its visual made by this presenter (the battle's own
  // presenter is the fixture's recorder).
  CUnit& Visual(std::int32_t side, const char* squad, std::int32_t x, std::int32_t y) {
    CUnit& unit = Made(side, squad, x, y);
    presenter.CreateUnitVisual(unit.GetId(), unit.mSquadTemplate);
    return unit;
  }
  static std::string Name(const CMTexture* texture) {
    const char* name = texture ? TexCacheFindName(texture, false) : nullptr;
    return name ? name : "(none)";
  }

  GfxRecordingBackend backend;
  GfxBackendScope scope{&backend};
  std::unique_ptr<CMDevice> device = std::make_unique<CMDevice>(testsupport::WindowedDeviceParams(640, 480));
  CBattleViewPresenter presenter;
};

// The fixture's tree spells its folders in mixed case, as a disk may: "DATA/Battle/...".
TEST_F(SquadVisualsTest, AMeshLoadsFromTheCampaignFirstAndKeepsItsTextureName) {
  seams.game.campaign = "CAMP";
  Write("DATA/Battle/Units/HEAVY_0.S3F", FigureS3F("CORE_TANK.DDS", {}));
  Write("CAMP/DATA/BATTLE/UNITS/HEAVY_0.S3F", FigureS3F("CAMP_TANK.DDS", {"_1turret"}));
  Asset("TANK", "HEAVY");
  battle->SquadAppearance();   // listed for the campaign, as a battle's set-up does
  CMSquad* mesh = Squads().GetSquadMesh(Template("TANK"));
  ASSERT_NE(mesh, nullptr);
  EXPECT_STREQ(battle->SquadAppearance().GetTemplateTextureName(Template("TANK")), "CAMP_TANK");
  EXPECT_NE(mesh->GetModel()->FindByName("_1turret"), nullptr);
  EXPECT_EQ(Squads().GetSquadMesh(Template("TANK")), mesh);   // loaded once
  EXPECT_EQ(Squads().GetLoadedCount(), 1u);
  Squads().FreeAll();
  EXPECT_EQ(Squads().GetLoadedCount(), 0u);
}

TEST_F(SquadVisualsTest, AModelCacheAloneStillLoads) {
  Write("DATA/Battle/Units/HEAVY_0.S3F", FigureS3F("TANK.DDS", {"HULL"}));
  Asset("TANK", "HEAVY");
  // The game writes its own cache into the user's cache folder; one shipped beside the model
  // is what the asset pass builds.
  ASSERT_NE(Squads().GetSquadMesh(Template("TANK")), nullptr);
  EXPECT_FALSE(std::filesystem::exists(root + "/DATA/Battle/Units/HEAVY_0.S4F"));
  C3DTxtLoader::LoadModel((root + "/DATA/Battle/Units/HEAVY_0.S3F").c_str(), C3DTxtLoader::FLAG_CACHE_BESIDE, false);
  ASSERT_TRUE(std::filesystem::exists(root + "/DATA/Battle/Units/HEAVY_0.S4F"));
  std::filesystem::remove(root + "/DATA/Battle/Units/HEAVY_0.S3F");
  Squads().FreeAll();
  CMSquad* mesh = Squads().GetSquadMesh(Template("TANK"));
  ASSERT_NE(mesh, nullptr);
  EXPECT_NE(mesh->GetModel()->FindByName("HULL"), nullptr);
}

TEST_F(SquadVisualsTest, BrokenSquadArtStopsWithItsMessage) {
  Asset("TANK", "HEAVY");
  EXPECT_FATAL(Squads().BuildSquadMeshes(Template("TANK")), "Failed to load required asset file HEAVY_0.*");
  Write("DATA/Battle/Units/LONG_0.S3F", FigureS3F("ABCDEFGHIJKLMNOPQRSTUVWXYZ01.DDS", {}));
  Asset("WALKER", "LONG");
  EXPECT_FATAL(Squads().BuildSquadMeshes(Template("WALKER")),
               "strlen(mSquads[index][0]->mTextureName)<SQUAD_ZORVIK_MAX_TEXTURE_NAME");
}

TEST_F(SquadVisualsTest, AVariantsTexturesFallBackOneByOneToTheTemplatesOwn) {
  Write("DATA/Battle/Units/HEAVY_0.S3F", FigureS3F("TANK.DDS", {}));
  Asset("TANK", "HEAVY");
  // A variant counts when its folder has the .DDS (the cache keys every texture as .TGA).
  for (const char* file : {"TANK.TGA", "TANK_D.TGA", "WINTER/TANK.DDS", "DESERT/TANK.DDS", "DESERT/TANK_D.DDS",
                           "AUTUMN/TANK.TGA"})
    Texture(std::string("DATA/Battle/UnitTextures/") + file);
  battle->SquadAppearance().Forget();   // listed again, as the next battle does
  CSquadAppearance& looks = battle->SquadAppearance();
  const std::uint32_t tank = Template("TANK");
  ASSERT_NE(Squads().GetSquadMesh(tank), nullptr);
  ASSERT_EQ(looks.GetFolderCount(), 3u);   // AUTUMN, DESERT, WINTER

  struct Case {
    std::uint32_t variant;
    const char* texture;
    const char* damaged;
  } cases[] = {
      {0, "DATA/BATTLE/UNITTEXTURES/TANK", "DATA/BATTLE/UNITTEXTURES/TANK_D"},
      {1, "DATA/BATTLE/UNITTEXTURES/TANK", "DATA/BATTLE/UNITTEXTURES/TANK_D"},          // no .DDS there
      {2, "DATA/BATTLE/UNITTEXTURES/DESERT/TANK", "DATA/BATTLE/UNITTEXTURES/DESERT/TANK_D"},
      {3, "DATA/BATTLE/UNITTEXTURES/WINTER/TANK", "DATA/BATTLE/UNITTEXTURES/TANK_D"},   // no _D there
      {9, "DATA/BATTLE/UNITTEXTURES/TANK", "DATA/BATTLE/UNITTEXTURES/TANK_D"},          // beyond the count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    CMTexture* texture = nullptr;
    CMTexture* damaged = nullptr;
    Squads().GetUnitTextures(tank, c.variant, texture, damaged);
    EXPECT_EQ(Name(texture), std::string(c.texture) + ".TGA");
    EXPECT_EQ(Name(damaged), std::string(c.damaged) + ".TGA");
  }

  // A unit wears the map's variant; a refresh after the map changed it wears the new one.
  battle->GetMap()->mSquadTextures[tank] = 2;
  CUnit& unit = Visual(1, "TANK", 20, 20);
  CSquadModelSet* set = presenter.GetUnitVisual(unit.GetId());
  ASSERT_NE(set, nullptr);
  ASSERT_NE(set->mRenderer, nullptr);
  EXPECT_EQ(Name(set->mRenderer->mTexture), "DATA/BATTLE/UNITTEXTURES/DESERT/TANK.TGA");
  EXPECT_EQ(Squads().GetTexture(tank), set->mDamagedTexture);
  battle->GetMap()->mSquadTextures[tank] = 0;
  presenter.RefreshUnitTexture(unit.GetId());
  EXPECT_EQ(Name(set->mRenderer->mTexture), "DATA/BATTLE/UNITTEXTURES/TANK.TGA");
}

TEST_F(SquadVisualsTest, TheTurretFrameIsFoundByNameAndNumberedTurretsWin) {
  struct Case {
    const char* asset;
    std::initializer_list<const char*> frames;
    bool numbered;
    const char* turret;
  } cases[] = {
      {"PLAIN", {"HULL"}, false, nullptr},
      {"ONE", {"HULL", "_1TURRET"}, false, "_1TURRET"},
      {"MANY", {"_1turret", "_1Turret00_XX", "_1Turret01_XX"}, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asset);
    Write(std::string("DATA/Battle/Units/") + c.asset + "_0.S3F", FigureS3F("TANK.DDS", c.frames));
    Asset("TANK", c.asset);
    battle->SquadAppearance().Forget();
    Squads().FreeAll();
    CUnit& unit = Visual(1, "TANK", 20 + static_cast<std::int32_t>(&c - cases), 20);
    const CSquadModelSet* set = presenter.GetUnitVisual(unit.GetId());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->mNumberedTurrets, c.numbered);
    EXPECT_EQ(set->mTurretFrame ? std::string(set->mTurretFrame->GetName()) : "", c.turret ? c.turret : "");
    // The battle's byte agrees, read without the device.
    EXPECT_EQ(unit.mHasTurret, c.turret || c.numbered ? 1 : 0);
  }
}

TEST_F(SquadVisualsTest, USE2DDrawsFlatOnlyWithFlatArt) {
  bool use2D = true;
  presenter.SetUse2DSetting(&use2D);
  Write("DATA/Battle/Units/HEAVY_0.S3F", FigureS3F("TANK.DDS", {}));
  Write("DATA/Battle/Units/MAN_0.S3F", FigureS3F("MAN.DDS", {}));
  Texture("DATA/Battle/UNITS_2D/HEAVY.TGA");
  Texture("DATA/Battle/UNITS_2D/HEAVY_turret.TGA");
  Asset("TANK", "HEAVY");
  Asset("WALKER", "MAN");
  const CSquadModelSet* flat = presenter.GetUnitVisual(Visual(1, "TANK", 20, 20).GetId());
  const CSquadModelSet* solid = presenter.GetUnitVisual(Visual(0, "WALKER", 22, 20).GetId());
  ASSERT_TRUE(flat && solid);
  EXPECT_TRUE(flat->IsFlat());
  EXPECT_EQ(flat->mRenderer, nullptr);
  EXPECT_NE(flat->mFlatTurretTexture, 0u);
  EXPECT_FALSE(solid->IsFlat());
  EXPECT_NE(solid->mRenderer, nullptr);

  // A freed unit has no model set; freeing it twice is harmless.
  const std::int32_t id = Visual(0, "WALKER", 24, 20).GetId();
  presenter.FreeUnitVisual(id);
  presenter.FreeUnitVisual(id);
  EXPECT_EQ(presenter.GetUnitVisual(id), nullptr);
}

// (The pictures' engine textures come from the UI's texture table, which this battle lacks.)
TEST_F(SquadVisualsTest, AFlatUnitsPicturesArePlacedByItsDescriptionWhenItHasOne) {
  bool use2D = true;
  presenter.SetUse2DSetting(&use2D);
  Texture("DATA/Battle/UNITS_2D/HEAVY.TGA");
  Texture("DATA/Battle/UNITS_2D/HEAVY_turret.TGA");
  Asset("TANK", "HEAVY");
  // Without a description: a tile across, centred on the man.
  const CSquadModelSet* plain = presenter.GetUnitVisual(Visual(0, "TANK", 20, 20).GetId());
  ASSERT_TRUE(plain && plain->IsFlat());
  EXPECT_EQ(plain->mFlatArt.scale, 32.0f);
  EXPECT_EQ(plain->mFlatArt.bodyPivot[0], 0.5f);

  Write("DATA/Battle/UNITS_2D/HEAVY_2D.TXT",
        "BASEPIVOT 0.25 0.75\nSIZE 40\nBASEHEIGHT 2\nTURRETPIVOT 0.5 0.4\nTURRETONBASE 0.5 0.3\nTURRETHEIGHT 1\n"
        "[I_0]\nPOINT 0.5 0.25\n[I_15]\nPOINT 1 0\nTURRET TRUE\n");
  Texture("DATA/Battle/UNITS_2D/HEAVY_D.TGA");
  Texture("DATA/Battle/UNITS_2D/HEAVY_turret_D.TGA");
  const CSquadModelSet* placed = presenter.GetUnitVisual(Visual(0, "TANK", 22, 20).GetId());
  ASSERT_TRUE(placed && placed->IsFlat());
  const TFlatUnitArt& art = placed->mFlatArt;
  EXPECT_EQ(art.scale, 40.0f);
  EXPECT_EQ(art.bodyPivot[0], 0.25f);
  EXPECT_EQ(art.bodyPivot[1], 0.75f);
  EXPECT_EQ(art.turretPivot[1], 0.4f);
  EXPECT_EQ(art.turretPivotOnBody[1], 0.3f);
  EXPECT_EQ(art.bodyHeight, 2.0f);
  EXPECT_EQ(art.turretHeight, 1.0f);
  // Its points: where on which picture, and which it lacks.
  EXPECT_TRUE(art.points[0].present);
  EXPECT_FALSE(art.points[0].onTurret);
  EXPECT_EQ(art.points[0].point[1], 0.25f);
  EXPECT_TRUE(art.points[15].present && art.points[15].onTurret);
  EXPECT_EQ(art.points[15].point[0], 1.0f);
  EXPECT_FALSE(art.points[1].present);
}

TEST_F(SquadVisualsTest, IconSheetsFollowTheSideIdsWithAwardsFirst) {
  battle->GetMap()->mSideId[0] = 3;
  battle->GetMap()->mSideId[1] = 7;
  seams.ui.uiTextures["DATA/UI/TEXTURES/UNITICONS3.TGA"] = 30;
  seams.ui.uiTextures["DATA/UI/TEXTURES/UNITICONS7.TGA"] = 70;
  seams.ui.uiTextures["CORE/AWARDS/4/UNITICONS7.TGA"] = 74;
  seams.ui.uiTextures["CORE/AWARDS/5/UNITICONS3.TGA"] = 35;
  std::vector<std::string> asked;
  presenter.SetIconAwardLookup([&asked](std::int32_t player, const char* name) {
    asked.push_back(std::to_string(player) + " " + name);
    return player == 1 ? std::string("CORE/AWARDS/4") : player == 2 ? std::string("CORE/AWARDS/5") : std::string();
  });
  EXPECT_EQ(UnitIconSheetName(3), "UNITICONS3.TGA");
  EXPECT_EQ(presenter.GetUnitIconSheet(0), 30u);
  EXPECT_EQ(presenter.GetUnitIconSheet(1), 74u);   // the award's
  EXPECT_EQ(presenter.GetUnitIconSheet(2), 30u);   // side 0's outside co-operative play
  EXPECT_EQ(presenter.GetUnitIconSheet(3), 0u);
  EXPECT_EQ(asked, (std::vector<std::string>{"0 UNITICONS3.TGA", "1 UNITICONS7.TGA"}));

  // Chosen once until a refresh; co-operative play gives the partner its own.
  battle->GetMap()->mSideId[1] = 3;
  EXPECT_EQ(presenter.GetUnitIconSheet(1), 74u);
  seams.game.mode = GAME_MODE_COOP;
  presenter.RefreshUnitIconSheets();
  EXPECT_EQ(presenter.GetUnitIconSheet(1), 30u);
  EXPECT_EQ(presenter.GetUnitIconSheet(2), 35u);
}

}  // namespace
