/*
 * Exercises the script built-ins that place, read, change and remove map tiles and objects, on a
 * handler with a battle and a map behind it. The fixture writes small tile and object files to a
 * temporary folder, loads them into its own tile sets and object manager, and publishes both
 * through global pointers that TearDown clears again. The tests read results back through other
 * built-ins or straight from the map and then compare warnings. Reading the warnings empties the
 * list, so a comparison covers only the calls made since the last one.
 */
#include "BuiltinsOnMapFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "world/content/ObjectManager.h"
#include "world/content/TileSets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using builtinstest::BattleBuiltinsTest;
using builtinstest::Lines;

// One definition of `cells` textured cells in a row.
std::string TileDef(const std::string& name, int layer, const std::string& group, int cells = 1) {
  std::string s = "[" + name + "]\nLAYER " + std::to_string(layer) + "\nGROUP " + group + "\n";
  // Keys are written per cell in a single row: two cells give TEXX_0_0 and TEXX_1_0, and so on for
  // the other keys.
  for (int x = 0; x < cells; ++x) {
    std::string c = std::to_string(x) + "_0";
    // Only a layer 0 definition names terrain; ROAD on layer 1 gets its texture keys alone.
    if (layer == 0) s += "TERRAIN_" + c + " OPEN\n";
    s += "TEXX_" + c + " 0\nTEXY_" + c + " 0\nTEXTURE_" + c + " 0\n";
  }
  return s;
}

// Tile sets SUMMER (ground of two cells, a layer-1 road) and WINTER (snow ground); object
// sets NATURE (style SUMMER: TREE, which has the animations SWAY01 and BURN, group TREES) and
// WALLS (style WINTER: a FENCE that turns in quarter turns, group TREES).
class TilesBuiltinsTest : public BattleBuiltinsTest {
 protected:
  void SetUp() override {
    BattleBuiltinsTest::SetUp();
    root = testsupport::MakeTempDir("builtin_tiles");
    testsupport::WriteFileBytes(root + "/DATA/TILES/SUMMER/TILES.TXT",
                                "STYLE SUMMER\n" + TileDef("GROUND", 0, "GROUND", 2) + TileDef("ROAD", 1, "ROADS"));
    testsupport::WriteFileBytes(root + "/DATA/TILES/WINTER/TILES.TXT", "STYLE WINTER\n" + TileDef("SNOW", 0, "GROUND"));
    testsupport::WriteFileBytes(root + "/DATA/OBJECTS/NATURE/TREE.TXT", "[SWAY01]\nFRM 0 9\n[BURN]\nFRM 10 14\nFX 2 0\n");
    {
      // LoadAll is given no path, so the temporary root has to be the current folder while it
      // looks for the files written above.
      worldtest::ScopedFolder inRoot(root);
      sets->LoadAll(nullptr);
    }
    // The built-ins are called by name and get no pointers from a test, so the fixture's own sets
    // must be reachable through these globals first.
    gTileSets = sets.get();
    gObjectManager = objects.get();
    // AddDefinition takes no set, so order decides ownership: TREE goes into NATURE because it is
    // added before WALLS, and FENCE goes into WALLS.
    objects->AddSet("NATURE");
    // False only looks the style up. With true, as the style list test uses it, a missing style is
    // added.
    objects->mSets[0].style = static_cast<uint8_t>(sets->FindStyle("SUMMER", false));
    tree = objects->AddDefinition("TREE");
    tree->is2D = 1;
    tree->group = static_cast<uint8_t>(sets->AddGroupName("TREES", true));
    objects->AddSet("WALLS");
    objects->mSets[1].style = static_cast<uint8_t>(sets->FindStyle("WINTER", false));
    fence = objects->AddDefinition("FENCE");
    fence->is2D = 1;
    // Both objects share one group, so a choice by type depends on style alone: TREES in SUMMER
    // gives TREE, TREES in WINTER gives FENCE.
    fence->group = tree->group;
    fence->flagsB = 1 << OBJECT_WALL_SHIFT;
  }
  void TearDown() override {
    // The battle closes while the globals still point at live sets, and the globals are cleared
    // before the members that own those sets are destroyed.
    battle->CloseBattle();
    gObjectManager = nullptr;
    gTileSets = nullptr;
    BattleBuiltinsTest::TearDown();
  }
  // Places a TREE and gives its id, or -1 on failure. The call runs in the temporary root, where
  // the tree's animation file lies. The lower-case names show that lookup ignores case.
  int32_t TreeAt(int32_t x, int32_t y) {
    worldtest::ScopedFolder inRoot(root);
    return Call("PlaceObject", {x, y, Str("nature"), Str("tree")});
  }

  std::string root;
  std::unique_ptr<CTileSets> sets = std::make_unique<CTileSets>();
  std::unique_ptr<CObjectManager> objects = std::make_unique<CObjectManager>();
  // Both are handed out by AddDefinition, and the fixture never frees them.
  CObjectDef* tree = nullptr;
  CObjectDef* fence = nullptr;
};

TEST_F(TilesBuiltinsTest, TilesArePlacedReadAndRemoved) {
  int32_t road = Call("GetTileID", {Str("summer"), Str("road")});
  int32_t ground = Call("GetTileID", {Str("SUMMER"), Str("GROUND")});
  EXPECT_EQ(road % 65536, 0);
  EXPECT_GT(road, ground);
  EXPECT_EQ(Call("GetTileID", {Str("SUMMER"), Str("LAVA")}), -1);

  // PlaceTile takes no layer; the road's own definition puts it in layer 1. Rotation 6 is kept as
  // 2, its remainder by four.
  Call("PlaceTile", {5, 6, road, 6});
  EXPECT_EQ(Call("GetTileOnTile", {1, 5, 6}), road);
  EXPECT_EQ(Map().GetTile(5, 6).rotation[1], 2);
  EXPECT_EQ(Call("GetTileOnTile", {2, 5, 6}), -1);   // nothing in that layer
  // A bad layer and a tile off the map give the same -1 as an empty layer, but only these two
  // warn.
  EXPECT_EQ(Call("GetTileOnTile", {3, 5, 6}), -1);
  EXPECT_EQ(Call("GetTileOnTile", {0, 40, 6}), -1);
  EXPECT_EQ(Warnings(), (Lines{"GetTileOnTile Invalid layer 3", "GetTileOnTile Tile off map: 40, 6"}));

  // 0x7FFF0000 is 2147418112 in decimal, which is how the warning prints it.
  Call("PlaceTile", {5, 7, 0x7FFF0000, 0});
  Call("PlaceTile", {-1, 7, road, 0});
  // The two-cell ground definition laid from the last column: one cell falls off the map.
  Call("PlaceTile", {39, 7, ground >> 16, 0});
  // The last warning names the tile the call was given, 39, 7, not column 40 where the second cell
  // would have gone.
  EXPECT_EQ(Warnings(), (Lines{"PlaceTile Unknown tile id: 2147418112", "PlaceTile Tile off map: -1, 7",
                               "PlaceTile Tile off map: 39, 7"}));
  // The refusal is per cell: the one that fits in column 39 is still laid.
  EXPECT_EQ(Call("GetTileOnTile", {0, 39, 7}), ground);

  // Removing with the ground's id leaves the road standing; it takes the road's own id to clear
  // layer 1.
  Call("RemoveTile", {5, 6, ground});
  EXPECT_EQ(Call("GetTileOnTile", {1, 5, 6}), road);
  Call("RemoveTile", {5, 6, road, 1});
  EXPECT_EQ(Call("GetTileOnTile", {1, 5, 6}), -1);
  Call("RemoveTile", {5, 40, road});
  EXPECT_EQ(Warnings(), Lines{"RemoveTile Tile off map: 5, 40"});
}

TEST_F(TilesBuiltinsTest, TileDataBytes) {
  // A value comes back as one byte: 0x1FF is 511 and reads as 255.
  Call("SetTileData", {3, 4, 2, 0x1FF});
  EXPECT_EQ(Call("GetTileData", {3, 4, 2}), 255);
  // Index 4 is ignored without a warning and reads as 0, while a tile off the map also reads as 0
  // but warns.
  Call("SetTileData", {3, 4, 4, 9});
  EXPECT_EQ(Call("GetTileData", {3, 4, 4}), 0);
  EXPECT_EQ(Warnings(), Lines{});
  EXPECT_EQ(Call("GetTileData", {40, 4, 0}), 0);
  EXPECT_EQ(Warnings(), Lines{"GetTileData Invalid tile: 40, 4"});
}

TEST_F(TilesBuiltinsTest, ObjectsAreFoundChangedAndDeleted) {
  // A tile is 100 units wide, so the point 150, 250 lies on tile 1, 2.
  int32_t id = TreeAt(150, 250);
  ASSERT_GE(id, 0);
  // The name must belong to the given set; TREE is in NATURE, so nothing is placed, and no warning
  // follows.
  EXPECT_EQ(Call("PlaceObject", {150, 250, Str("WALLS"), Str("TREE")}), -1);
  EXPECT_EQ(Call("GetTileObject", {1, 2, 0}), id);
  // An index past the last object is a quiet -1, which lets a script count up until it gets one. A
  // negative index warns.
  EXPECT_EQ(Call("GetTileObject", {1, 2, 1}), -1);
  EXPECT_EQ(Call("GetObjectFromName", {Str(""), Str("tree"), 0}), id);
  EXPECT_EQ(Call("GetObjectFromName", {Str("WALLS"), Str("TREE"), 0}), -1);
  EXPECT_EQ(Call("IsObjectSet", {id, Str("nature")}), 1);
  EXPECT_EQ(Call("IsObjectName", {id, Str("FENCE")}), 0);
  Call("GetTileObject", {1, 2, -1});
  Call("IsObjectName", {99, Str("TREE")});
  EXPECT_EQ(Warnings(), (Lines{"GetTileObject Invalid index: -1", "IsObjectName Failed to find map object: 99"}));

  // Two data values.
  Call("SetObjectData", {id, 1, -7});
  EXPECT_EQ(Call("GetObjectData", {id, 1}), -7);
  Call("SetObjectData", {id, 2, 5});
  EXPECT_EQ(Call("GetObjectData", {id, 3}), 0);
  EXPECT_EQ(Warnings(), (Lines{"SetObjectData Invalid index: 2", "GetObjectData Invalid index: 3"}));

  // The tile lookup follows the move at once: 1234 / 100 gives column 12 and 567 / 100 gives row
  // 5.
  Call("SetObjectPosition", {id, 1234, 567});
  EXPECT_EQ(Call("GetObjectPositionX", {id}), 1234);
  EXPECT_EQ(Call("GetObjectPositionY", {id}), 567);
  EXPECT_EQ(Call("GetTileObject", {12, 5, 0}), id);
  EXPECT_EQ(battle->GetCombat()->mUpdateAll, 1);
  Call("SetObjectScale", {id, 150});
  EXPECT_EQ(Call("GetObjectScale", {id}), 150);

  // Angles are hundredths of a radian, with a full turn of 628, and are stored from 0 to 627. So
  // -157 + 628 = 471, 700 - 628 = 72, and 2000 - 3 * 628 = 116, while 628 itself wraps to 0.
  struct {
    int32_t given, stored;
  } rotations[] = {{-157, 471}, {700, 72}, {2000, 116}, {627, 627}, {628, 0}};
  for (const auto& r : rotations) {
    Call("SetObjectRotation", {id, r.given});
    EXPECT_EQ(Call("GetObjectRotation", {id}), r.stored) << r.given;
  }
  int32_t wall = Call("PlaceObjectByStyle", {300, 300, Str("WINTER"), Str("FENCE")});
  ASSERT_GE(wall, 0);
  // A wall keeps whole quarter turns of 157, cut downwards: 300 holds one of them, so 157 is
  // stored although 314 is nearer.
  Call("SetObjectRotation", {wall, 300});
  EXPECT_EQ(Call("GetObjectRotation", {wall}), 157);

  Call("SetObjectDamage", {id, 3});
  EXPECT_EQ(Map().FindObjectById(static_cast<uint32_t>(id))->drawFlag, 1);
  Call("DeleteObject", {-1});
  Call("DeleteObject", {id});
  EXPECT_EQ(Call("GetObjectFromName", {Str(""), Str("TREE"), 0}), -1);
  EXPECT_EQ(Warnings(), Lines{"DeleteObject Invalid id: -1"});
}

// The battle's tick moves objects through their animation: the effect of an event starts when
// its frame has just been reached, never again while the frame stays; a play-once animation
// that ends stops animating, a looping one goes round and fires again.
TEST_F(TilesBuiltinsTest, ObjectAnimationsFireTheirEventsOnceAFrameAndPlayOnceAnimationsStop) {
  battle->Effects().CreateParticleManager();
  // The line FX 2 0 in TREE.TXT fires two frames past BURN's first, 10 + 2 = 12, and needs an
  // effect to start.
  battle->Effects().GetParticles()->AddEffect(TBattleEffectDef{});
  MapObject& object = *Map().FindObjectById(static_cast<uint32_t>(TreeAt(100, 100)));
  // Counts the instances still running, so a second firing of the same event shows as one more.
  auto running = [&] {
    uint32_t count = 0;
    for (uint32_t i = 0; i < battle->Effects().GetParticles()->GetInstanceCount(); ++i) count += battle->Effects().GetParticles()->IsRunning(static_cast<int32_t>(i)) ? 1 : 0;
    return count;
  };
  // The state expected after one call of AnimateObject.
  struct TStep {
    uint8_t mode;
    uint16_t frame;
    uint32_t effects;
  };
  object.animMode = 1;  // BURN, frames 10 to 14, the event on 12
  object.animFrame = 10;
  // From frame 10, the second tick reaches 12 and starts the effect. The tick after the last frame
  // keeps 14 and sets the mode to 255, and a further tick changes nothing.
  const TStep once[] = {{1, 11, 0}, {1, 12, 1}, {1, 13, 1}, {1, 14, 1}, {255, 14, 1}, {255, 14, 1}};
  for (const TStep& step : once) {
    battle->Effects().AnimateObject();
    EXPECT_EQ(object.animMode, step.mode) << step.frame;
    EXPECT_EQ(object.animFrame, step.frame);
    EXPECT_EQ(running(), step.effects) << step.frame;
  }
  const TBattleEffectInstance& fired = battle->Effects().GetParticles()->GetInstance(0);
  EXPECT_EQ(fired.anchor.kind, EBattleEffectAnchor::Object);
  // Bit 64 makes the animation loop, so after 14 comes 10 again, and reaching 12 starts a second
  // effect beside the first, which still runs.
  object.animMode = 1 | 64;
  object.animFrame = 13;
  const TStep looping[] = {{65, 14, 1}, {65, 10, 1}, {65, 11, 1}, {65, 12, 2}};
  for (const TStep& step : looping) {
    battle->Effects().AnimateObject();
    EXPECT_EQ(object.animMode, step.mode);
    EXPECT_EQ(object.animFrame, step.frame);
    EXPECT_EQ(running(), step.effects) << step.frame;
  }
}

TEST_F(TilesBuiltinsTest, AnimationsKeepTheMapsEncoding) {
  int32_t id = TreeAt(100, 100);
  const MapObject& object = *Map().FindObjectById(static_cast<uint32_t>(id));
  // The mode is the animation's index in the file, here 1, plus 64 when it loops. The frame field
  // starts at the animation's length: 14 - 10 + 1 = 5 for BURN, and 10 for SWAY01.
  Call("ObjectPlayAnimation", {id, Str("burn"), 1});
  EXPECT_EQ(object.animMode, 1 | 64);
  EXPECT_EQ(object.animFrame, 5);
  Call("ObjectPlayAnimation", {id, Str("SWAY01"), 0});
  EXPECT_EQ(object.animMode, 0);
  EXPECT_EQ(object.animFrame, 10);
  // A name the object has no animation for stops it. The stop mode 255 also has bit 64 set, so
  // code reading the mode must compare with 255 before it tests for looping.
  for (const char* stop : {"", "NOPE"}) {
    Call("ObjectPlayAnimation", {id, Str(stop), 1});
    EXPECT_EQ(object.animMode, 255);
    EXPECT_EQ(object.animFrame, 0);
  }
}

TEST_F(TilesBuiltinsTest, StylesChooseTilesAndObjects) {
  EXPECT_EQ(Call("PlaceObjectByType", {100, 100, Str("SUMMER"), Str("BUSHES")}), -1);
  EXPECT_EQ(Call("PlaceObjectByType", {100, 100, Str("AUTUMN"), Str("TREES")}), -1);
  // The last argument is a second style, used when the first offers nothing; TREES in WINTER can
  // only be FENCE.
  int32_t fromAlternate = Call("PlaceObjectByType", {100, 100, Str("AUTUMN"), Str("TREES"), Str("WINTER")});
  ASSERT_GE(fromAlternate, 0);
  EXPECT_EQ(Call("IsObjectName", {fromAlternate, Str("FENCE")}), 1);
  int32_t byType;
  {
    worldtest::ScopedFolder inRoot(root);
    byType = Call("PlaceObjectByType", {100, 100, Str("summer"), Str("trees")});
  }
  EXPECT_EQ(Call("IsObjectName", {byType, Str("TREE")}), 1);
  // The name has to exist within the style: FENCE belongs to WINTER, so SUMMER gives -1.
  EXPECT_EQ(Call("PlaceObjectByStyle", {100, 100, Str("SUMMER"), Str("FENCE")}), -1);

  // SNOW is WINTER's only GROUND tile, which makes the choice certain.
  Call("PlaceTileByType", {8, 8, Str("WINTER"), Str("GROUND")});
  EXPECT_EQ(Call("GetTileOnTile", {0, 8, 8}), Call("GetTileID", {Str("WINTER"), Str("SNOW")}));
  // Unlike PlaceTile, this call says nothing about a tile off the map.
  Call("PlaceTileByType", {40, 8, Str("WINTER"), Str("GROUND")});
  EXPECT_EQ(Warnings(), Lines{});

  Call("SetMapStyle", {Str("winter")});
  EXPECT_STREQ(Map().mStyle, "WINTER");
  EXPECT_EQ(ScreenState(battle).mStyleIndex, sets->FindStyle("WINTER", false));
  // An unknown style is refused and the one set before stays.
  Call("SetMapStyle", {Str("SPRING")});
  EXPECT_STREQ(Map().mStyle, "WINTER");
}

TEST_F(TilesBuiltinsTest, TheStyleListLeavesOutTheGenericStyle) {
  // The names go into the work strings from index 0, and the result is how many were written.
  EXPECT_EQ(Call("GetMapStyles"), 3);
  EXPECT_EQ(WorkString(0), "NOSTYLE");
  EXPECT_EQ(WorkString(1), "SUMMER");
  EXPECT_EQ(WorkString(2), "WINTER");
  // Twenty styles are more than the list takes: it stops at 15, and the warning gives the full
  // count.
  for (int i = 0; sets->GetStyleCount() < 20; ++i) sets->FindStyle(("EXTRA" + std::to_string(i)).c_str(), true);
  EXPECT_EQ(Call("GetMapStyles"), 15);
  EXPECT_EQ(Warnings(), Lines{"GetMapStyles Map style list truncated from: 20"});
}

TEST_F(TilesBuiltinsTest, SightUpdatesWaitForTheBatch) {
  // The flag is the reverse of the argument: turning updates off sets the suspension to 1.
  Call("EnableLOSUpdates", {0});
  EXPECT_EQ(Map().mRebuildSuspended, 1);
  int32_t id = TreeAt(100, 100);
  Call("SetObjectPosition", {id, 500, 500});
  EXPECT_EQ(Call("GetTileObject", {5, 5, 0}), -1);   // derived data not rebuilt yet
  // Turning updates on again rebuilds at once, so the object moved to 500, 500 is now found on
  // tile 5, 5.
  Call("EnableLOSUpdates", {1});
  EXPECT_EQ(Map().mRebuildSuspended, 0);
  EXPECT_EQ(Call("GetTileObject", {5, 5, 0}), id);
}

}  // namespace
