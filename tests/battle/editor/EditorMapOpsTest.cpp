// The scenario editor's operations on the battle map: objects placed and dragged, units placed,
// loaded and removed at the cursor, and a new empty scenario.
#include "battle/UnitsFixture.h"
#include "battle/state/BattleStateAccess.h"
#include "kernel/maths/KernelRandom.h"
#include "platform/os/OsDialogs.h"
#include "world/combat/Combat.h"
#include "world/content/ObjectManager.h"
#include "world/content/TileSets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace battletest {
namespace {

// Runs the editor's map operations through the battle's edit mode and checks the map, the sides
// and the recorded calls afterwards. The tests set the brush, the editor's side or the new
// scenario's values in the screen state, hold keys through the input seam, and then call a single
// operation. Message boxes go to a recording backend that fills this list, so a refusal can be
// read as text. The list, the backend and gTileSets are global: the fixture's constructor empties
// the list and installs the backend, and its destructor takes the backend and the tile sets away
// again.
std::vector<std::string> gBoxes;

// Stands in for the system's message box: it keeps the text and answers OK at once, so a refusal
// does not wait for a user.
int RecordingBox(const char* text, const char*, unsigned) {
  gBoxes.push_back(text);
  return OS_IDOK;
}

// Turns whole degrees into the radians that MapObject::rotation holds: 270 becomes about 4.712.
constexpr float kDegree = 3.14159265f / 180.0f;

class EditorMapOpsTest : public UnitsFixture {
 protected:
  // The list outlives a test, so it is emptied before the backend can write to it. The set "S" is
  // added here so that Def can add definitions straight away.
  EditorMapOpsTest() {
    gBoxes.clear();
    OsSetMessageBoxBackend(&RecordingBox);
    editorObjects.AddSet("S");
  }
  // Both globals are reset before the members go, since gTileSets may point at sets.
  ~EditorMapOpsTest() override {
    OsSetMessageBoxBackend(nullptr);
    gTileSets = nullptr;
  }

  // An object definition of the editor's set: no terrain, no placement limit unless changed.
  CObjectDef& Def(const char* name) {
    CObjectDef* def = editorObjects.AddDefinition(name);
    EXPECT_NE(def, nullptr);
    return *def;
  }
  // The object added last has the highest index. Call it only when the map has an object, because
  // the index is the count less one.
  MapObject& Last() { return map().GetObject(map().GetObjectCount() - 1); }
  CBattleMap& map() { return *battle->GetMap(); }
  void Hold(std::int32_t key) { seams.input.held.insert(key); }

  // Tile sets "A" and "B" of one definition each, "F" and "G": a single cell of open ground.
  void LoadGround() {
    std::string tiles = testsupport::MakeTempDir("editor_ground");
    for (const char* set : {"A", "B"}) {
      // The sets' definitions have different names, F for A and G for B. G is the second
      // definition loaded, so its cell has the id TilePackId(1, 0, 0).
      testsupport::WriteFileBytes(tiles + "/DATA/TILES/" + set + "/TILES.TXT",
                                  std::string("[") + (*set == 'A' ? "F" : "G") +
                                      "]\nTEXTURE_0_0 atlas\nTEXX_0_0 0\nTEXY_0_0 0\nTERRAIN_0_0 open\n");
    }
    worldtest::ScopedFolder inTiles(tiles);
    sets.LoadAll(nullptr);
    gTileSets = &sets;
  }

  CObjectManager editorObjects;
  CTileSets sets;
};

TEST_F(EditorMapOpsTest, AnObjectSnapsToItsPlacementPointUnlessFreeWithCtrl) {
  CObjectDef& anywhere = Def("ANYWHERE");
  CObjectDef& centred = Def("CENTRED");
  centred.placement = 0;
  CObjectDef& edge = Def("EDGE");
  // An edge object goes to the nearest of its tile's four edges. The point (20.1, 20.4) is 0.1
  // from the left edge and 0.4 from the top one, so it lands on the left edge's middle, (20.0,
  // 20.5), turned to 270 degrees.
  edge.flagsB = OBJECT_EDGE;
  struct Case {
    const char* what;
    const CObjectDef* def;
    float px, py;
    bool ctrl, snapRotation;
    float x, y;           // where it stands, in tiles
    // The brush's own turn is 35 degrees, so 270 and 0 can only come from the snap to an edge.
    std::int32_t degrees;
  } cases[] = {
      {"no limit: where it is put", &anywhere, 20.3f, 20.75f, false, true, 20.3f, 20.75f, 35},
      {"placement 0: the tile's centre", &centred, 20.3f, 20.75f, false, true, 20.5f, 20.5f, 35},
      {"Ctrl frees only an edge object", &centred, 20.3f, 20.75f, true, true, 20.5f, 20.5f, 35},
      {"edge: the nearest edge's middle and turn", &edge, 20.1f, 20.4f, false, true, 20.0f, 20.5f, 270},
      {"edge: the top edge", &edge, 20.4f, 20.05f, false, true, 20.5f, 20.0f, 0},
      {"edge without snap rotation keeps the editor's turn", &edge, 20.1f, 20.4f, false, false, 20.0f, 20.5f, 35},
      {"edge with Ctrl: free", &edge, 20.1f, 20.4f, true, true, 20.1f, 20.4f, 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seams.input.held.clear();
    if (c.ctrl) Hold(BATTLE_KEY_CONTROL);
    TEditorBrush& brush = ScreenState(battle).mEditorBrush;
    brush.object = c.def;
    brush.pointX = c.px;
    brush.pointY = c.py;
    brush.snapRotation = c.snapRotation;
    brush.objectDegrees = 35;
    brush.objectDrawFlag = 3;
    // Objects of earlier cases stay on the map, so the count is compared with the one just before
    // placing.
    const std::uint32_t before = map().GetObjectCount();
    ASSERT_TRUE(battle->EditMode().PlaceMapObject());
    ASSERT_EQ(map().GetObjectCount(), before + 1);
    const MapObject& object = Last();
    EXPECT_EQ(object.def, c.def);
    // A tile is 32 world units wide and Z runs against the tile's y: the centre (20.5, 20.5) lies
    // at X 656, Z -656.
    EXPECT_NEAR(object.X(), 32.0f * c.x, 1e-3f);
    EXPECT_NEAR(object.Z(), -32.0f * c.y, 1e-3f);
    EXPECT_NEAR(object.rotation, static_cast<float>(c.degrees) * kDegree, 1e-5f);
    EXPECT_EQ(object.scale, 1.0f);
    EXPECT_EQ(object.drawFlag, 3);
    // Snapping never takes the object out of tile (20, 20) in these cases, so the key is the same
    // throughout.
    EXPECT_EQ(object.tileKey, 20u << 16 | 20u);   // the tile chains know it
  }
}

TEST_F(EditorMapOpsTest, RandomTurnAndScaleComeFromTheSharedGeneratorOnly) {
  CObjectDef& bush = Def("BUSH");
  bush.flagsB = OBJECT_RANDROT;
  // randScale is the most that can be added to 1: the factor runs from 1.0 to 1.5 here.
  bush.randScale = 0.5f;
  ScreenState(battle).mEditorBrush.object = &bush;
  ScreenState(battle).mEditorBrush.pointX = ScreenState(battle).mEditorBrush.pointY = 30.5f;
  SetRandomSeed(777);
  // The combat's seed is kept apart from the shared generator, and placing scenery must not
  // advance it.
  const std::uint32_t syncSeed = battle->GetCombat()->mSeed;
  std::uint32_t seed = 777;
  // The order of the draws matters: the first gives the turn, the second the scale. Repeating them
  // on a local copy of the seed predicts both values.
  const std::uint32_t degrees = RandomStep(seed) % 360;
  const float scale = 1.0f + static_cast<float>(RandomStep(seed) & 511) * 0.5f / 511.0f;
  ASSERT_TRUE(battle->EditMode().PlaceMapObject());
  EXPECT_NEAR(Last().rotation, static_cast<float>(degrees) * kDegree, 1e-5f);
  EXPECT_FLOAT_EQ(Last().scale, scale);
  EXPECT_GT(Last().transform[1][1], 1.0f - 1e-6f);   // the transform carries the scale
  // Equal seeds mean that placing took just the two draws made above.
  EXPECT_EQ(RandomSeed(), seed);
  EXPECT_EQ(battle->GetCombat()->mSeed, syncSeed);
}

TEST_F(EditorMapOpsTest, ObjectsAreRefusedWithoutTerrainAndBeyond8192) {
  CObjectDef& lava = Def("LAVA");
  // An object whose terrain is unknown is refused with a message, and the map's count stays at 0.
  lava.terrain = OBJECT_TERRAIN_UNKNOWN;
  CObjectDef& rock = Def("ROCK");
  ScreenState(battle).mEditorBrush.pointX = ScreenState(battle).mEditorBrush.pointY = 25.5f;
  ScreenState(battle).mEditorBrush.object = &lava;
  EXPECT_FALSE(battle->EditMode().PlaceMapObject());
  EXPECT_EQ(map().GetObjectCount(), 0u);
  EXPECT_EQ(gBoxes, std::vector<std::string>{"Object has no terrain definition in this campaign."});
  // With no object chosen the placement fails too.
  ScreenState(battle).mEditorBrush.object = nullptr;
  EXPECT_FALSE(battle->EditMode().PlaceMapObject());

  // The suspension is a counter, so it must be lowered as often as it is raised. It covers the
  // bulk add and ends before the editor places an object itself.
  ++map().mRebuildSuspended;
  // The loop stops one short of the limit, which leaves room for a single object placed by the
  // editor.
  for (std::uint32_t i = 0; i + 1 < MAX_MAP_OBJECTS; ++i) map().AddObject(20.5f, 20.5f, &rock);
  --map().mRebuildSuspended;
  ScreenState(battle).mEditorBrush.object = &rock;
  EXPECT_TRUE(battle->EditMode().PlaceMapObject());   // the 8192nd
  EXPECT_EQ(map().GetObjectCount(), MAX_MAP_OBJECTS);
  EXPECT_FALSE(battle->EditMode().PlaceMapObject());  // the 8193rd
  EXPECT_EQ(map().GetObjectCount(), MAX_MAP_OBJECTS);
}

TEST_F(EditorMapOpsTest, ADragKeepsEachObjectsOffsetInItsTile) {
  CObjectDef& rock = Def("ROCK");
  // The objects are kept by id and looked up again after the drag. Their fractions are exact in
  // binary, so the offsets survive the sums without rounding.
  const std::uint32_t a = map().AddObject(20.25f, 20.75f, &rock)->id;
  const std::uint32_t b = map().AddObject(21.5f, 22.125f, &rock)->id;
  const std::uint32_t still = map().AddObject(24.5f, 24.5f, &rock)->id;
  TEditorBrush& brush = ScreenState(battle).mEditorBrush;
  brush.selectedObjects = {a, b, 9999};   // an id no object has is passed over
  battle->EditMode().DragMapObjects();               // no drag tile: nothing moves
  EXPECT_FLOAT_EQ(map().FindObjectById(a)->X(), 32.0f * 20.25f);

  // Both objects land in tile (30, 10), although they came from (20, 20) and (21, 22). The drag
  // gives a new tile and not a distance: 21.5 becomes 30.5, not 31.5.
  brush.dragX = 30;
  brush.dragY = 10;
  battle->EditMode().DragMapObjects();
  struct Expected {
    std::uint32_t id;
    float x, y;
  } expected[] = {{a, 30.25f, 10.75f}, {b, 30.5f, 10.125f}, {still, 24.5f, 24.5f}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.id);
    const MapObject* object = map().FindObjectById(e.id);
    ASSERT_NE(object, nullptr);
    EXPECT_FLOAT_EQ(object->X(), 32.0f * e.x);
    EXPECT_FLOAT_EQ(object->Z(), -32.0f * e.y);
  }
  // The tile chains follow the drag: the new tile lists a and then b, in the order of the
  // selection, and the old tile of a is empty.
  EXPECT_EQ(map().FindObjectAtTile(30, 10, 0), static_cast<std::int32_t>(a));
  EXPECT_EQ(map().FindObjectAtTile(30, 10, 1), static_cast<std::int32_t>(b));
  EXPECT_EQ(map().FindObjectAtTile(20, 20, 0), -1);
}

TEST_F(EditorMapOpsTest, UnitsArePlacedLoadedAndRemovedAtTheCursor) {
  TEditorBrush& brush = ScreenState(battle).mEditorBrush;
  brush.cursorX = 22;
  brush.cursorY = 23;
  brush.unitTemplate = static_cast<std::int32_t>(Template("TANK"));
  ScreenState(battle).mEditorSide = 1;
  CSide& side = battle->GetSide(1);
  // This unit takes index 0 of the side, so the carrier placed next has index 1 and its passenger
  // index 2.
  Made(1, "SCOUT", 30, 30);   // unit 1000, before the edited ones

  battle->EditMode().EditUnitAtCursor();   // an empty tile: placed for the editor's side
  ASSERT_EQ(side.mUnitCount, 2u);
  EXPECT_EQ(map().GetTile(22, 23).unit, &side.mUnits[1]);
  EXPECT_EQ(side.mUnits[1].mSquadTemplate, Template("TANK"));

  brush.unitTemplate = static_cast<std::int32_t>(Template("WALKER"));
  battle->EditMode().EditUnitAtCursor();   // a unit there: loaded into it
  ASSERT_EQ(side.mUnitCount, 3u);
  // mCarrier is the carrier's index within the side. The passenger does not take over the tile,
  // which still points at the carrier.
  EXPECT_EQ(side.mUnits[2].mCarrier, 1);
  EXPECT_EQ(map().GetTile(22, 23).unit, &side.mUnits[1]);
  battle->EditMode().EditUnitAtCursor();   // it carries one already
  EXPECT_EQ(side.mUnitCount, 3u);

  Hold(EDITOR_ERASE_KEY);
  // The record is emptied so that it holds only what the removal asks of the presenter.
  seams.presenter.visuals.clear();
  battle->EditMode().EditUnitAtCursor();   // the loaded unit goes first
  ASSERT_EQ(side.mUnitCount, 2u);
  EXPECT_EQ(side.mUnits[1].mSquadTemplate, Template("TANK"));
  // Picture ids of side 1 start at 1000, so index 2 is 1002.
  EXPECT_EQ(seams.presenter.visuals, std::vector<std::string>{"free 1002"});
  battle->EditMode().EditUnitAtCursor();   // then the carrier
  ASSERT_EQ(side.mUnitCount, 1u);
  EXPECT_EQ(map().GetTile(22, 23).unit, nullptr);
  EXPECT_EQ(map().GetTile(30, 30).unit, &side.mUnits[0]);
  battle->EditMode().EditUnitAtCursor();   // nothing left on the tile
  EXPECT_EQ(side.mUnitCount, 1u);

  // Removing a unit before others moves their pictures to their new ids.
  seams.input.held.clear();
  // The brush still holds the WALKER template. The new unit becomes index 1, id 1001, behind the
  // SCOUT at (30, 30).
  brush.cursorX = 30;
  brush.cursorY = 31;
  battle->EditMode().EditUnitAtCursor();
  ASSERT_EQ(side.mUnitCount, 2u);
  brush.cursorY = 30;
  Hold(EDITOR_ERASE_KEY);
  seams.presenter.visuals.clear();
  battle->EditMode().EditUnitAtCursor();
  // Removing index 0 shifts the WALKER from 1 down to 0. Its picture is freed under the old id
  // 1001 and made anew as 1000.
  EXPECT_EQ(seams.presenter.visuals,
            (std::vector<std::string>{"free 1000", "free 1001", "create 1000 " + std::to_string(Template("WALKER"))}));
  // The tile holds a pointer into the unit array, so it must be set again when the unit moves
  // down.
  EXPECT_EQ(map().GetTile(30, 31).unit, &side.mUnits[0]);
}

TEST_F(EditorMapOpsTest, ASideHoldsAtMost64Units) {
  TEditorBrush& brush = ScreenState(battle).mEditorBrush;
  brush.unitTemplate = static_cast<std::int32_t>(Template("SCOUT"));
  ScreenState(battle).mEditorSide = 0;
  for (std::int32_t i = 0; i < 64; ++i) {
    // The units need a tile apiece, since a second one on the same tile would be loaded instead.
    // They fill two rows of 32, from (16, 16) to (47, 17).
    brush.cursorX = 16 + i % 32;
    brush.cursorY = 16 + i / 32;
    battle->EditMode().EditUnitAtCursor();
  }
  ASSERT_EQ(battle->GetSide(0).mUnitCount, 64u);
  brush.cursorX = 16;
  brush.cursorY = 20;
  battle->EditMode().EditUnitAtCursor();   // placing refused
  EXPECT_EQ(map().GetTile(16, 20).unit, nullptr);
  // Tile (16, 16) holds the first unit, so this step would load a passenger if the side had room.
  brush.cursorY = 16;
  battle->EditMode().EditUnitAtCursor();   // loading refused
  EXPECT_EQ(battle->GetSide(0).mUnitCount, 64u);
  EXPECT_EQ(battle->FindLoadedUnit(*map().GetTile(16, 16).unit), nullptr);
  // Off the map nothing happens.
  brush.cursorX = -1;
  // Side 1 is empty, so the limit cannot be what refuses here. Only the cursor can.
  ScreenState(battle).mEditorSide = 1;
  battle->EditMode().EditUnitAtCursor();
  EXPECT_EQ(battle->GetSide(1).mUnitCount, 0u);
}

TEST_F(EditorMapOpsTest, ANewScenarioHasABorderAndIsFilledWithTheBaseTile) {
  LoadGround();
  ASSERT_EQ(sets.GetSetCount(), 2u);
  // Set 1 is chosen because its ground differs from that of set 0, so a fill that ignored the
  // editor's set would show.
  ScreenState(battle).mEditorSet = 1;   // the editor's set gives the ground
  const std::uint32_t ground = TilePackId(1, 0, 0);
  struct Case {
    const char* what;
    bool noFill, keepTiles;
    std::int32_t offsetX, offsetY;
    // Kept tiles move against the offsets: with (4, 2), the 77 at (24, 22) comes to (20, 20).
    // Offsets of (-3, -1) move nothing, so the 99 stays in place.
    std::uint32_t at2020;    // layer 0 of tile (20, 20) afterwards
  } cases[] = {
      {"filled", false, false, 0, 0, ground},
      {"no-fill", true, false, 0, 0, 0},
      {"keep-tiles: moved by the offsets, not filled", false, true, 4, 2, 77},
      {"keep-tiles: offsets below 0 count as 0", false, true, -3, -1, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before left a map of 72 by 62, so the starting size and the two marked tiles are
    // set up afresh.
    ASSERT_TRUE(map().ResizeMap(64, 64, 0, 0, nullptr, false, 0));
    map().GetTile(24, 22).layers[0] = 77;
    map().GetTile(20, 20).layers[0] = 99;
    // The screen is shown first, so that the check at the end proves NewScenario closed it.
    seams.ui.ShowScreen("NewScen");
    ScreenState(battle).mEditorNoFill = c.noFill;
    ScreenState(battle).mNewScenario = {c.offsetX, c.offsetY, 40, 30, 0};
    ASSERT_TRUE(battle->EditMode().NewScenario(c.keepTiles));
    // The size asked for is 40 by 30. The border adds 16 tiles on each side: 40 + 32 = 72 and 30 +
    // 32 = 62.
    EXPECT_EQ(map().GetWidth(), 72);
    EXPECT_EQ(map().GetHeight(), 62);
    // The 4464 tiles need 139.5 words of 32 bits, rounded up to 140.
    EXPECT_EQ(ScreenState(battle).mTileFlagBits.size(), (72u * 62u + 31u) / 32u);   // one bit a tile of the new map
    EXPECT_EQ(map().GetTile(20, 20).layers[0], c.at2020);
    if (!c.noFill && !c.keepTiles) {
      // The fill covers the border as well, out to opposite corners of the map.
      EXPECT_EQ(map().GetTile(0, 0).layers[0], ground);
      EXPECT_EQ(map().GetTile(71, 61).layers[0], ground);
      EXPECT_EQ(map().GetTile(71, 61).terrain, map().GetTile(0, 0).terrain);
    }
    EXPECT_FALSE(seams.ui.IsScreenShown("NewScen"));
  }
  // A size the map refuses leaves the map as it was.
  ScreenState(battle).mNewScenario = {0, 0, 300, 30, 0};
  EXPECT_FALSE(battle->EditMode().NewScenario(false));
  EXPECT_EQ(map().GetWidth(), 72);
}

TEST_F(EditorMapOpsTest, ANewScenarioMakesItsUnitsFromTheKeptPlacements) {
  // The new scenario's units come from the map's placement list, not from the units standing on
  // it. This entry belongs to side 1.
  MapUnitPlacement& p = map().mPlacements[1][0];
  p = {};
  p.squadTemplate = Template("TANK");
  p.x = 26;
  p.y = 24;
  p.flags = 1;
  // No passenger is wanted, so exactly one unit results.
  p.loadedTemplate = -1;
  map().mPlacementCount[1] = 1;
  // This live unit has no placement, so it is gone once the scenario is made.
  Made(0, "SCOUT", 40, 40);
  ScreenState(battle).mNewScenario = {6, 4, 40, 40, 0};
  ASSERT_TRUE(battle->EditMode().NewScenario(true));
  EXPECT_EQ(battle->GetSide(0).mUnitCount, 0u);
  ASSERT_EQ(battle->GetSide(1).mUnitCount, 1u);
  // The offsets (6, 4) move units as they move tiles: (26, 24) becomes (20, 20).
  EXPECT_EQ(map().GetTile(20, 20).unit, &battle->GetSide(1).mUnits[0]);
}

}  // namespace
}  // namespace battletest
