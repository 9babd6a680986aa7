/*
 * Checks how CObjectManager turns folders of models, pictures, property text and scripts into sets
 * and definitions. The fixture tests write a small tree into a temporary folder, load it with that
 * folder current, and compare the resulting records with what was written. Terrain rows and tile
 * groups must exist first, because definitions store indexes into them. RecordingWorldAssets notes
 * the textures and models asked for, so dummy file contents are enough. The last test loads the
 * game's real sets and checks selected definitions by value.
 */
#include "support/Fatal.h"
#include "support/RecordingWorldAssets.h"
#include "world/WorldFixtures.h"

#include "script/ScriptManager.h"
#include "world/combat/Combat.h"
#include "world/content/ObjectManager.h"
#include "world/content/TerrainTypes.h"
#include "world/content/TileSets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using testsupport::MakeTempDir;
using testsupport::WriteFileBytes;

// Set scripts call no built-in here.
class NoBuiltins : public CScriptFunctionHandler {
 public:
  std::int32_t CallFunction(std::int32_t, const std::int32_t*, std::int32_t, CScriptInstance*) override { return 0; }
  std::int32_t FindFunction(const char*, std::int32_t&, std::int32_t&) override { return -1; }
};

class ObjectManagerTest : public ::testing::Test {
 protected:
  // Terrain text is loaded before any objects, since TERRAIN lines are resolved to rows of the
  // global terrain table. The managers are built anew for each test, so no set, group or style
  // carries over.
  void SetUp() override {
    worldtest::LoadTerrainText(worldtest::kSmallTerrain);
    root = MakeTempDir("objects");
    tiles = std::make_unique<CTileSets>();
    objects = std::make_unique<CObjectManager>();
  }
  // The one-byte default content suffices wherever a test depends just on the file's name.
  // Property, animation and script files need real text.
  void Put(const std::string& path, const std::string& bytes = "x") { WriteFileBytes(root + "/" + path, bytes); }
  // The temporary folder is current only during this call, as ScopedFolder ends with it. A test
  // that reads assets afterwards has to enter the folder again. Calling this twice on the same
  // manager is allowed and is how the campaign change is tested.
  void Load(const char* campaign = nullptr) {
    worldtest::ScopedFolder inRoot(root);
    objects->Load(campaign, tiles.get(), &scripts, &builtins);
  }
  const CObjectDef& Def(std::uint32_t i) const { return objects->mDefs[i]; }

  std::string root;
  std::unique_ptr<CTileSets> tiles;
  CScriptManager scripts;
  NoBuiltins builtins;
  std::unique_ptr<CObjectManager> objects;   // released before the scripts it holds
  RecordingWorldAssets assets;
};

TEST_F(ObjectManagerTest, ModelsThenPicturesBecomeDefinitions) {
  const std::string set = "DATA/OBJECTS/NATURE/";
  // Eleven files should give five definitions. TREE has two model files but becomes one
  // definition, the _M, _D and _D_M pictures are companions of 2D_BUSH, and 2D_AB_M.TGA makes none
  // even though it has no main picture beside it. NOTES.TXT is passed over.
  for (const char* file : {"TREE.S3F", "TREE.S4F", "ROCK.S4F", "2D_BUSH.TGA", "2D_BUSH_M.TGA", "2D_BUSH_D.TGA",
                           "2D_BUSH_D_M.TGA", "2D_AB_M.TGA", "2D_FERN.DDS", "2D_GRASS.TGA", "NOTES.TXT"})
    Put(set + file);
  Load();

  ASSERT_EQ(objects->mSetCount, 1u);
  ASSERT_EQ(objects->mDefCount, 5u);
  // Definitions are grouped by file type before name: S3F, S4F, TGA, then DDS. That is why TREE
  // precedes ROCK and 2D_GRASS precedes 2D_FERN, against the alphabet.
  const char* names[] = {"TREE", "ROCK", "2D_BUSH", "2D_GRASS", "2D_FERN"};
  for (std::uint32_t i = 0; i < 5; ++i) EXPECT_STREQ(Def(i).name, names[i]);
  EXPECT_FALSE(Def(0).is2D);
  EXPECT_TRUE(Def(2).is2D);
  EXPECT_EQ(objects->mSets[0].defCount, 5u);

  // A picture asks for itself and its three companions, all kept loaded.
  const std::string bush = "DATA/OBJECTS/NATURE/2D_BUSH";
  // Index 0 is already the bush because the two models before it request no textures during the
  // load. The count is a lower bound, as the other pictures may add requests of their own.
  ASSERT_GE(assets.textures.size(), 4u);
  EXPECT_EQ(assets.textures[0], bush + ".TGA");
  EXPECT_EQ(assets.textures[1], bush + "_M.TGA");
  EXPECT_EQ(assets.textures[2], bush + "_D.TGA");
  EXPECT_EQ(assets.textures[3], bush + "_D_M.TGA");
  for (bool keep : assets.kept) EXPECT_TRUE(keep);
  // The definition must hold the handle handed out for that very path, so a mix-up between texture
  // slots would show here.
  EXPECT_EQ(Def(2).textures[OBJTEX_DAMAGED], assets.handles[bush + "_D.TGA"]);

  // Without a chunk a definition has the defaults.
  const CObjectDef& tree = Def(0);
  EXPECT_EQ(tree.cover, 100);
  EXPECT_EQ(tree.placement, -1);
  EXPECT_EQ(tree.group, 0);
  EXPECT_EQ(tree.terrain, OBJECT_TERRAIN_NONE);
  EXPECT_EQ(tree.scriptEntry, OBJECT_NO_SCRIPT_ENTRY);
  // Combining the three fields with OR lets one comparison prove that all of them are zero.
  EXPECT_EQ(tree.flagsA | tree.flagsB | tree.anim, 0);
}

TEST_F(ObjectManagerTest, ChunksGiveTheProperties) {
  const std::string set = "DATA/OBJECTS/BITS/";
  for (const char* file : {"2D_A.TGA", "2D_B.TGA", "2D_C.TGA", "2D_D.TGA"}) Put(set + file);
  // STYLE stands before the first chunk and so applies to the whole set. 2D_D gets no chunk, to
  // show that defaults also hold in a set that has a property file.
  Put(set + "OBJECTS.TXT",
      "STYLE Autumn\n"
      "[2D_A]\nBLOCKING TRUE\nHIDEDAMAGE TRUE\nHIDES TRUE\nRANDROT TRUE\nFADE TRUE\nSMOKE TRUE\nPLACEMENT 12\n"
      "HEIGHT 2.5\nUIHEIGHT 3\nTERRAINHEIGHT 0.75\nCLUSTER 2.5\nRANDSCALE 0.2\nALWAYSSHOW 1\nCOVER 40\nDAMAGE 9\n"
      "GROUP Hedges\nTERRAIN woods\nANIM 0\nANIMLOOP TRUE\n"
      "[2D_B]\nEDGE TRUE\nWALL 5\nCLUSTER -1\nANIM 2\nTERRAIN lava\n"
      "[2D_C]\nWALL 255\nBLOCKING TRUE\n");
  Load();

  const CObjectDef& a = Def(0);
  // The switches are spread over two flag fields, and HIDEDAMAGE has a field of its own, so each
  // is compared whole to catch a bit set in the wrong place.
  EXPECT_EQ(a.flagsB, OBJECT_BLOCKING | OBJECT_HIDES | OBJECT_RANDROT);
  EXPECT_EQ(a.flagsA, OBJECT_FADE | OBJECT_SMOKE);
  EXPECT_EQ(a.hideDamage, 1);
  EXPECT_EQ(a.placement, 12);
  EXPECT_FLOAT_EQ(a.height, 2.5f);
  EXPECT_FLOAT_EQ(a.uiHeight, 3.0f);
  EXPECT_FLOAT_EQ(a.terrainHeight, 0.75f);
  // CLUSTER is clamped to the range 0 to 1: 2.5 becomes 1 here, and -1 becomes 0 for the second
  // definition.
  EXPECT_FLOAT_EQ(a.cluster, 1.0f);
  EXPECT_FLOAT_EQ(a.randScale, 0.2f);
  EXPECT_EQ(a.alwaysShow, 1);
  EXPECT_EQ(a.cover, 40);
  EXPECT_EQ(a.damage, 9);
  // The definition keeps just a group index; the name itself, in upper case, lives in the tile
  // sets passed to the load.
  EXPECT_STREQ(tiles->GetGroupName(a.group), "HEDGES");
  EXPECT_EQ(a.terrain, FindTerrainType("WOODS"));
  // The animation number is stored plus one, leaving 0 for no animation, and looping adds 128.
  // ANIM 0 with ANIMLOOP is therefore 0 + 1 + 128 = 129, while ANIM 2 without it is 3.
  EXPECT_EQ(a.anim, 129);

  const CObjectDef& b = Def(1);
  // The wall sides take the high four bits of the byte, so 5 is stored as 0x50 beside the edge bit
  // and Wall() gives 5 back.
  EXPECT_EQ(b.flagsB, OBJECT_EDGE | (5 << OBJECT_WALL_SHIFT));
  EXPECT_EQ(b.Wall(), 5);
  EXPECT_FLOAT_EQ(b.cluster, 0.0f);
  EXPECT_EQ(b.anim, 3);
  // An unrecognised terrain name does not stop the load. It gets a marker different from the one
  // for a definition that names no terrain.
  EXPECT_EQ(b.terrain, OBJECT_TERRAIN_UNKNOWN);
  // Only the four side bits of WALL are kept.
  EXPECT_EQ(Def(2).flagsB, OBJECT_BLOCKING | 0xF0);
  EXPECT_EQ(Def(3).cover, 100);

  EXPECT_STREQ(tiles->GetStyleName(objects->mSets[0].style), "AUTUMN");
}

TEST_F(ObjectManagerTest, LookupsAndCampaignSets) {
  Put("DATA/OBJECTS/ZED/2D_Z.TGA");
  Put("DATA/OBJECTS/alpha/2D_A1.TGA");
  Put("DATA/OBJECTS/alpha/2D_A2.TGA");
  Put("CAMP1/OBJECTS/HOMES/2D_H.TGA");
  Put("CAMP2/OBJECTS/FARMS/2D_F.TGA");
  Put("CAMP2/OBJECTS/FARMS/2D_G.TGA");

  Load("CAMP1");
  // Two base sets come first, sorted without regard to case (plain byte order would put ZED before
  // alpha), then the campaign's set. The definitions are therefore 2D_A1, 2D_A2, 2D_Z and 2D_H, at
  // 0 to 3.
  ASSERT_EQ(objects->mSetCount, 3u);
  EXPECT_STREQ(objects->mSets[0].name, "alpha");
  EXPECT_STREQ(objects->mSets[1].name, "ZED");
  EXPECT_STREQ(objects->mSets[2].name, "HOMES");
  EXPECT_EQ(objects->mSets[2].campaign, 1);
  EXPECT_EQ(objects->mSets[0].campaign, 0);
  // The base counts mark where campaign records begin: set 2 and definition 3.
  EXPECT_EQ(objects->GetBaseSetCount(), 2u);
  EXPECT_EQ(objects->GetBaseDefCount(), 3u);

  EXPECT_EQ(objects->FindObject("ALPHA", "2d_a2"), &objects->mDefs[1]);
  // A failed lookup yields a usable definition rather than null, so a caller who must know whether
  // the name was found has to compare names.
  EXPECT_EQ(objects->FindObject("zed", "2D_A2"), &objects->mDefs[0]);   // not in ZED: the first
  EXPECT_EQ(&objects->GetObjectSet(&objects->mDefs[3]), &objects->mSets[2]);
  // A null definition likewise falls back to the first set. Script entries differ: an index
  // outside the table, including -1, gives null.
  EXPECT_EQ(&objects->GetObjectSet(nullptr), &objects->mSets[0]);
  EXPECT_EQ(objects->GetScriptEntry(0), nullptr);
  EXPECT_EQ(objects->GetScriptEntry(-1), nullptr);

  // Loading another campaign replaces the former campaign's records and leaves the base ones: 3
  // base definitions plus 2 new ones make 5.
  Load("CAMP2");
  ASSERT_EQ(objects->mSetCount, 3u);
  EXPECT_STREQ(objects->mSets[2].name, "FARMS");
  EXPECT_EQ(objects->mDefCount, 5u);
  EXPECT_STREQ(objects->mDefs[4].name, "2D_G");
}

TEST_F(ObjectManagerTest, SetScriptsGiveTheirFunctionsToDefinitions) {
  Put("DATA/OBJECTS/A/2D_ROCK.TGA");
  Put("DATA/OBJECTS/B/2D_MINE.TGA");
  Put("DATA/OBJECTS/B/2D_WIRE.TGA");
  Put("DATA/OBJECTS/B/2D_POST.TGA");
  Put("DATA/OBJECTS/B/OBJECTS.BSF",
      "FUNCTION MINE_REACT(TILEX, TILEY)\n{\nRETURN 1\n}\n"
      "FUNCTION ON_TURN(OBJECTID)\n{\nRETURN 2\n}\n");
  Put("DATA/OBJECTS/B/OBJECTS.TXT",
      "[2D_MINE]\nSCRIPT_REACT mine_react\nSCRIPT_TURN ON_TURN\nSCRIPT_USER_VALUE 60\n"
      "[2D_WIRE]\nSCRIPT_TURN ON_TURN\n"
      "[2D_POST]\nSCRIPT_USER_VALUE 5\n");
  Load();

  // Set A has no OBJECTS.BSF and so no instance. It also pushes B to index 1, which makes the set
  // index visible in the script id below.
  EXPECT_EQ(objects->mSets[0].script, nullptr);
  ASSERT_NE(objects->mSets[1].script, nullptr);
  EXPECT_EQ(objects->mSets[1].script->GetId(), 0x0B6EC700u + 1);
  EXPECT_EQ(scripts.GetInstanceCount(), 1u);

  const CObjectDef* mine = objects->FindObject("B", "2D_MINE");
  const CObjectDef* wire = objects->FindObject("B", "2D_WIRE");
  // An entry is made for a definition that names at least one function, so the mine and the wire
  // take 0 and 1 and the table holds two.
  ASSERT_EQ(mine->scriptEntry, 0);
  ASSERT_EQ(wire->scriptEntry, 1);
  EXPECT_EQ(objects->FindObject("B", "2D_POST")->scriptEntry, OBJECT_NO_SCRIPT_ENTRY);   // a value alone
  EXPECT_EQ(objects->GetScriptEntryCount(), 2u);
  std::int32_t params = 0;
  const TObjectScriptEntry* entry = objects->GetScriptEntry(0);
  // The property file says mine_react in lower case, yet it must resolve to the same function as
  // MINE_REACT.
  EXPECT_EQ(entry->react, objects->mSets[1].script->FindFunction("MINE_REACT", params));
  EXPECT_GE(entry->react, 0);
  // A function the chunk does not name is kept as -1, so callers can tell it from function 0.
  EXPECT_EQ(entry->tick, -1);
  EXPECT_EQ(entry->turn, objects->mSets[1].script->FindFunction("ON_TURN", params));
  EXPECT_EQ(entry->userValue, 60);
  const std::int32_t objectId = 7;
  // Running the stored index and getting ON_TURN's 2 proves that it belongs to this set's own
  // script.
  EXPECT_EQ(objects->mSets[1].script->CallFunction(entry->turn, &objectId, 1), 2);

  objects->Free();
  EXPECT_EQ(scripts.GetInstanceCount(), 0u);

  // OBJECTS.BSF is still in the folder, so this load gets past the missing-file check and stops at
  // the function the script lacks.
  Put("DATA/OBJECTS/B/OBJECTS.TXT", "[2D_WIRE]\nSCRIPT_TICK ON_TICK\n");
  EXPECT_FATAL(Load(), "Failed to find function in SCRIPT_TICK for 2D_WIRE\nON_TICK");
}

TEST_F(ObjectManagerTest, BrokenSetsStopLoading) {
  Put("DATA/OBJECTS/BITS/2D_A.TGA");
  Put("DATA/OBJECTS/BITS/OBJECTS.TXT", "[2D_A]\nSCRIPT_REACT MINE_REACT\n");
  EXPECT_FATAL(Load(), "SCRIPT_REACT used, but no OBJECTS.BSF script file found.\nDATA/OBJECTS/BITS");
  Put("DATA/OBJECTS/BITS/OBJECTS.TXT", "[2D_A]\nSCRIPT_TURN ON_TURN\n");
  EXPECT_FATAL(Load(), "SCRIPT_TURN used, but no OBJECTS.BSF script file found.\nDATA/OBJECTS/BITS");
  // The folder is removed so that its bad property file cannot be the reason the next load stops.
  std::filesystem::remove_all(root + "/DATA/OBJECTS/BITS");

  Put("DATA/OBJECTS/BITS/2D_ABCDEFGHIJKLMNOPQRSTUVWXYZ.TGA");
  EXPECT_FATAL(Load(), "File name is too long for object:\n2D_ABCDEFGHIJKLMNOPQRSTUVWXYZ.TGA");
  std::filesystem::remove_all(root + "/DATA/OBJECTS/BITS");

  // The folder name has 32 characters, and nothing else in the set is wrong.
  Put("DATA/OBJECTS/ABCDEFGHIJKLMNOPQRSTUVWXYZ012345/2D_A.TGA");
  EXPECT_FATAL(Load(), "Dir name is too long for obj directory:\nABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
}

TEST_F(ObjectManagerTest, AssetsLoadOnFirstUse) {
  Put("DATA/OBJECTS/NATURE/TREE.S3F");
  Put("DATA/OBJECTS/NATURE/BARE.S3F");
  Put("DATA/OBJECTS/NATURE/SKIN_M.TGA");
  Put("DATA/OBJECTS/NATURE/SKIN_D.TGA");
  // FRM gives the first and last frame, both included. BARE below gets five animations, one more
  // than a table can hold.
  Put("DATA/OBJECTS/NATURE/TREE.TXT", "[SWAY01]\nFRM 0 9\n[SWAY02]\nFRM 10 14\n");
  Put("DATA/OBJECTS/NATURE/BARE.TXT", "[A01]\nFRM 0 1\n[A02]\nFRM 0 1\n[A03]\nFRM 0 1\n[A04]\nFRM 0 1\n[A05]\nFRM 0 1\n");
  Load();
  // This can be set after Load because models are not opened until LoadObjectAssets is called.
  assets.modelTextures["DATA/OBJECTS/NATURE/TREE.S3F"] = {"DATA/OBJECTS/NATURE/SKIN.TGA"};
  CObjectDef* bare = &objects->mDefs[0];
  CObjectDef* tree = &objects->mDefs[1];
  ASSERT_STREQ(tree->name, "TREE");

  // LoadObjectAssets uses paths relative to the data folder, and Load has already left it.
  worldtest::ScopedFolder inRoot(root);
  assets.textures.clear();
  objects->LoadObjectAssets(tree);
  ASSERT_EQ(assets.models.size(), 1u);
  EXPECT_EQ(assets.models[0], "DATA/OBJECTS/NATURE/TREE.S3F");
  EXPECT_EQ(tree->model, 1u);
  // Only the companions that exist are loaded, and kept.
  ASSERT_EQ(assets.textures.size(), 2u);
  EXPECT_EQ(assets.textures[0], "DATA/OBJECTS/NATURE/SKIN_M.TGA");
  EXPECT_EQ(assets.textures[1], "DATA/OBJECTS/NATURE/SKIN_D.TGA");
  EXPECT_TRUE(assets.kept[0] && assets.kept[1]);

  // Tables are numbered from 1: the tree is the first definition to load one.
  ASSERT_EQ(tree->animTable, 1);
  EXPECT_EQ(objects->GetFrameCount(tree, 0), 10);
  EXPECT_EQ(objects->GetFrameCount(tree, 1), 5);
  EXPECT_EQ(objects->GetFrameCount(tree, 2), 0);
  // Frames are counted across the whole model, not from the start of the animation. Animation 1
  // covers 10 to 14, so after 14 it either ends with -1 or loops back to 10.
  EXPECT_EQ(objects->NextFrame(tree, 1, 12, false), 13);
  EXPECT_EQ(objects->NextFrame(tree, 1, 14, false), -1);
  EXPECT_EQ(objects->NextFrame(tree, 1, 14, true), 10);
  objects->LoadObjectAssets(tree);   // once only
  EXPECT_EQ(assets.models.size(), 1u);

  // An animation named like "SWAY" less its number: the first without a battle, else drawn
  // from the battle's synchronised generator.
  EXPECT_EQ(objects->GetRandomAnimation(tree, "sway"), 0);
  // The whole two-digit number is dropped before comparing, so SWAY01 matches SWAY but not SWAY0.
  EXPECT_EQ(objects->GetRandomAnimation(tree, "SWAY0"), -1);
  EXPECT_EQ(objects->GetRandomAnimation(&objects->mDefs[2], "SWAY"), -1);
  {
    CCombat combat(1);
    ScopedBattleContext context;
    context.context.combat = &combat;
    std::int32_t drawn = objects->GetRandomAnimation(tree, "SWAY");
    // The draw must advance the battle's seed, and restoring the seed must repeat the result, or
    // synchronised games would diverge.
    EXPECT_NE(combat.mSeed, 1u);
    combat.mSeed = 1;
    EXPECT_EQ(objects->GetRandomAnimation(tree, "SWAY"), drawn);
    // With seed 1 the sum is 2745024, which shifted right by 16 is 41. 41 % 2 = 1, so the second
    // of the two SWAY animations is chosen.
    EXPECT_EQ(drawn, static_cast<std::int32_t>((((1u * 214013u + 2531011u) >> 16) & 0x7fff) % 2));
  }

  // A model without textures, and an animation file past the table, are fatal.
  EXPECT_FATAL(objects->LoadObjectAssets(bare), "Failed to find a texture on object BARE");
  assets.modelTextures["DATA/OBJECTS/NATURE/BARE.S3F"] = {"DATA/OBJECTS/NATURE/SKIN.TGA"};
  // A definition marked as loaded is skipped, so the mark is cleared to try again. With a texture
  // now supplied, the load gets as far as the animation file.
  bare->assetsLoaded = 0;
  EXPECT_FATAL(objects->LoadObjectAssets(bare), "Too many animations defined for DATA/OBJECTS/NATURE/BARE.TXT\nMax is 4");
  EXPECT_EQ(objects->GetFrameCount(&objects->mDefs[2], 0), 0);   // a definition without a table

  objects->Free();
  EXPECT_EQ(assets.freed.size(), 2u);   // both models went back to the engine
  EXPECT_EQ(objects->mDefCount, 0u);
}

TEST(ObjectManagerData, TheGamesOwnObjectSetsLoad) {
  worldtest::ScopedFolder inData(worldtest::RealDataFolder());
  // The rows have to be in place before the sets load, since the checks below compare terrain
  // indexes.
  LoadTerrainTypes(nullptr);
  RecordingWorldAssets assets;
  auto tiles = std::make_unique<CTileSets>();
  auto objects = std::make_unique<CObjectManager>();
  objects->Load(nullptr, tiles.get(), nullptr, nullptr);

  ASSERT_EQ(objects->mSetCount, 4u);
  EXPECT_STREQ(objects->mSets[0].name, "BUILDINGS");
  EXPECT_STREQ(objects->mSets[1].name, "DEFENCES");
  EXPECT_STREQ(objects->mSets[2].name, "EFFECTS");
  EXPECT_STREQ(objects->mSets[3].name, "STRUCTURES");
  // The models of the last set keep the rules of the pictures they stand for, but join no
  // group: the maps' choice among a group's pictures stays as it was.
  for (const char* name : {"WALL_STONE", "HEDGE_ROW", "HOUSE_FARM"}) {
    CObjectDef* def = objects->FindObject("STRUCTURES", name);
    // FindObject falls back to another definition when the name is missing, so comparing the name
    // is what proves the object exists.
    ASSERT_STREQ(def->name, name);
    EXPECT_FALSE(def->is2D) << name;
    EXPECT_EQ(def->group, 0) << name;
  }
  EXPECT_EQ(objects->FindObject("STRUCTURES", "HOUSE_FARM")->terrain, FindTerrainType("BUILDING"));
  EXPECT_EQ(objects->FindObject("STRUCTURES", "HEDGE_ROW")->flagsB, OBJECT_EDGE);
  struct Expect {
    const char* set;
    const char* name;
    std::uint8_t flagsB;
    std::uint8_t cover;
    const char* terrain;
  } expected[] = {
      {"DEFENCES", "2D_HEDGE", OBJECT_EDGE, 70, nullptr},
      {"DEFENCES", "2D_STONEWALL", OBJECT_EDGE, 50, nullptr},
      {"DEFENCES", "2D_BOCAGE", OBJECT_EDGE | OBJECT_BLOCKING, 40, nullptr},
      {"DEFENCES", "2D_TRENCH", OBJECT_HIDES, 100, "TRENCH"},
      {"BUILDINGS", "2D_HOUSE_SMALL", OBJECT_BLOCKING | 0xF0, 40, "BUILDING"},
      {"BUILDINGS", "2D_WALL_RUIN", 0x30, 50, "RUBBLE"},
      // Smoke screens belong to no tile group: only orders place them.
      {"EFFECTS", "2D_SMOKE", OBJECT_BLOCKING | OBJECT_HIDES, 100, nullptr},
  };
  // flagsB is compared as a whole byte, so an extra flag fails as well as a missing one. A null
  // terrain in the table means the definition must name none.
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.name);
    CObjectDef* def = objects->FindObject(e.set, e.name);
    ASSERT_STREQ(def->name, e.name);
    EXPECT_TRUE(def->is2D);
    EXPECT_EQ(def->flagsB, e.flagsB);
    EXPECT_EQ(def->cover, e.cover);
    EXPECT_EQ(def->terrain, e.terrain ? FindTerrainType(e.terrain) : OBJECT_TERRAIN_NONE);
    bool smoke = std::string(e.set) == "EFFECTS";
    EXPECT_EQ((def->flagsA & OBJECT_SMOKE) != 0, smoke);
    if (!smoke) {
      EXPECT_NE(def->group, 0);
    }
  }
  // The recorded paths are relative, so this check has to run while inData still holds the data
  // folder.
  for (const std::string& path : assets.textures) EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

}  // namespace
