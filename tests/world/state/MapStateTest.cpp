/*
 * Checks how CBattleMap writes its tiles, objects and AI teams into a BattleState and takes them
 * back. A tile word holds only an index into the tile sets loaded at the time, so a state carries
 * the names of its sets and definitions ahead of the tiles, and reading translates the words
 * through those names. The fixture supplies small tile sets, two object definitions and a host
 * that notes the relinking of units. The map reaches sets and definitions through gTileSets and
 * gObjectManager, so LoadSets has to run before a map or a word is made. Some tests write with one
 * map and read with another; the others lay out the bytes by hand to pin the layout, the older
 * versions and the refusals.
 */
#include "support/Fatal.h"
#include "world/WorldFixtures.h"

#include "kernel/files/KernelEndian.h"
#include "kernel/maths/KernelFastMath.h"
#include "world/map/BattleMap.h"
#include "world/state/BattleState.h"
#include "world/content/ObjectManager.h"
#include "world/content/TileSets.h"
#include "world/units/Unit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace worldtest;

// Builds the text of one tile definition with two cells, 0_0 and 1_0, which is why the tests use
// only cell 0 or 1. With a null terrain the TERRAIN lines are left out altogether, as for LANE on
// layer 1.
std::string Def(const char* name, int layer, const char* terrain) {
  std::string s = std::string("[") + name + "]\nLAYER " + std::to_string(layer) + "\n";
  for (int x = 0; x < 2; ++x) {
    std::string cell = std::to_string(x) + "_0";
    if (terrain) s += "TERRAIN_" + cell + " " + terrain + "\n";
    s += "TEXX_" + cell + " 0\nTEXY_" + cell + " 0\nTEXTURE_" + cell + " 0\n";
  }
  return s;
}

// GRASS is in both sets on purpose: a lookup that ignored the set name would still find a tile,
// but the wrong one.
const std::string kAlpha = Def("GRASS", 0, "OPEN") + Def("LANE", 1, nullptr) + Def("MUD", 0, "OPEN");
const std::string kBeta = Def("SNOW", 0, "OPEN") + Def("GRASS", 0, "WOODS");

// Keeps the address of the last map whose units were to be linked again, so a test can tell that
// reading a state ended in that call and for which map.
class RecordingHost : public FakeMapHost {
 public:
  void RelinkTileUnits(CBattleMap& map) override { relinked = &map; }
  CBattleMap* relinked = nullptr;
};

class MapStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tile texts name terrain types such as OPEN and WOODS, so the types are loaded before any
    // test calls LoadSets.
    LoadTerrainText(kSmallTerrain);
    // A definition belongs to the set added just before it. The order of these calls therefore
    // gives the keys TREE:NATURE and HOUSE:BUILDINGS that the states store.
    objects.AddSet("NATURE");
    tree = objects.AddDefinition("TREE");
    objects.AddSet("BUILDINGS");
    house = objects.AddDefinition("HOUSE");
    house->anim = 3 | OBJECT_ANIM_LOOP;
    house->flagsB = OBJECT_HIDES;   // so that its seen mask is its own
    gObjectManager = &objects;
  }
  // The test body's tile sets are already destroyed when this runs and the object manager goes
  // with the fixture, so both globals are cleared before they can be used by a later test.
  void TearDown() override {
    gObjectManager = nullptr;
    gTileSets = nullptr;
  }
  // Tile sets ALPHA and BETA, loaded in that order or, with `reversed`, BETA first.
  std::unique_ptr<CTileSets> LoadSets(bool reversed) {
    // The two orders get separate folders because one test loads both. Reversed, BETA lies in the
    // main tile folder and ALPHA in the campaign's, which is loaded after it.
    std::string root = testsupport::MakeTempDir(reversed ? "state-ba" : "state-ab");
    testsupport::WriteFileBytes(root + "/DATA/TILES/" + (reversed ? "BETA" : "ALPHA") + "/TILES.TXT", reversed ? kBeta : kAlpha);
    testsupport::WriteFileBytes(root + "/" + (reversed ? "CAMP/TILES/ALPHA" : "DATA/TILES/BETA") + "/TILES.TXT",
                                reversed ? kAlpha : kBeta);
    // The loader takes paths relative to the working folder. The change lasts only until this
    // function returns, when the sets are already in memory.
    ScopedFolder inRoot(root);
    auto sets = std::make_unique<CTileSets>();
    sets->LoadAll(reversed ? "CAMP/TILES" : nullptr);
    // The global does not own the sets: the caller must hold the returned pointer for as long as
    // maps or words are used. A second call redirects the global while the earlier sets live on
    // with their owner.
    gTileSets = sets.get();
    return sets;
  }
  // Makes a tile word by the sets loaded now: the definition's index is its distance from
  // definition 0, and bit 31 marks the upper form. The same tile gets another word after the sets
  // are loaded in another order.
  std::uint32_t Word(const char* set, const char* def, std::uint32_t cx, bool upper) {
    const TTileDef* d = gTileSets->FindTileDef(set, def, true);
    EXPECT_NE(d, nullptr);
    return TilePackId(static_cast<std::uint32_t>(d - &gTileSets->GetDef(0)), cx, 0) | (upper ? 0x80000000u : 0u);
  }
  // Turns a word into text that does not depend on the load order, such as "BETA/GRASS/1/0" for
  // set, definition, cell and top bit. It reads gTileSets, so it must be called while the sets the
  // word was made with are current.
  std::string Describe(std::uint32_t word) {
    return std::string(gTileSets->GetGroupForTile(word)->name) + "/" + gTileSets->GetTileDef(word)->name + "/" +
           std::to_string(TileIdCellX(word)) + "/" + std::to_string(word >> 31);
  }

  RecordingHost host;
  CObjectManager objects;
  CObjectDef* tree = nullptr;
  CObjectDef* house = nullptr;
};

TEST_F(MapStateTest, TilesReadBackWhateverOrderTheSetsAreLoadedIn) {
  auto first = LoadSets(false);
  CBattleMap map;
  ASSERT_TRUE(map.ResizeMap(6, 5, 0, 0, "", false, Word("ALPHA", "GRASS", 0, false)));
  map.GetTile(1, 0).layers[0] = Word("BETA", "GRASS", 1, false);
  map.GetTile(1, 0).layers[1] = Word("ALPHA", "LANE", 1, true);
  map.GetTile(1, 0).rotation[1] = 3;
  map.GetTile(5, 4).layers[0] = Word("BETA", "SNOW", 0, false);
  map.GetTile(5, 4).layers[2] = Word("ALPHA", "MUD", 1, true);
  map.GetTile(2, 2).damage = 40;
  map.GetTile(2, 2).sight = 0x0102;
  map.GetTile(2, 2).threat[1] = 9;
  CUnit unit;
  map.GetTile(3, 3).unit = &unit;
  map.GetTile(3, 2).wreck = &unit;
  // The descriptions are taken now because the second LoadSets below changes what these words
  // mean. Word 0 is a real tile on layer 0 but an empty place on layers 1 and 2, hence the
  // different test for layer 0.
  std::vector<std::string> expected;
  for (std::int32_t y = 0; y < 5; ++y)
    for (std::int32_t x = 0; x < 6; ++x)
      for (int l = 0; l < 3; ++l)
        expected.push_back(l == 0 || map.GetTile(x, y).layers[l] ? Describe(map.GetTile(x, y).layers[l]) : "-");

  BattleState store;
  store.SetVersion(4100);
  map.WriteState(store);

  auto second = LoadSets(true);
  // Guards the test itself: if both orders gave the same first definition, the words could match
  // without any translation.
  ASSERT_NE(first->GetDef(0).name, std::string(second->GetDef(0).name));
  CBattleMap loaded;
  // The state holds no map size, so the receiving map has to be given the same 6 x 5 tiles before
  // it reads.
  ASSERT_TRUE(loaded.ResizeMap(6, 5, 0, 0, "", false, 0));
  // WriteState does put the vertex colours into the tile record, but reading has to pass over
  // them, so this marker must survive.
  loaded.GetTile(2, 2).vertexColour[4] = 0xFF123456;
  loaded.ReadState(store);
  std::size_t i = 0;
  for (std::int32_t y = 0; y < 5; ++y)
    for (std::int32_t x = 0; x < 6; ++x)
      for (int l = 0; l < 3; ++l, ++i)
        EXPECT_EQ(l == 0 || loaded.GetTile(x, y).layers[l] ? Describe(loaded.GetTile(x, y).layers[l]) : "-", expected[i])
            << x << "," << y;
  EXPECT_NE(loaded.GetTile(1, 0).layers[0], map.GetTile(1, 0).layers[0]);   // the index did change
  EXPECT_EQ(loaded.GetTile(1, 0).rotation[1], 3);
  EXPECT_EQ(loaded.GetTile(2, 2).damage, 40);
  EXPECT_EQ(loaded.GetTile(2, 2).sight, 0x0102u);
  EXPECT_EQ(loaded.GetTile(2, 2).threat[1], 9);
  EXPECT_EQ(loaded.GetTile(2, 2).vertexColour[4], 0xFF123456u);   // kept, not read
  // Unit links do not travel: the battle links them again.
  EXPECT_EQ(loaded.GetTile(3, 3).unit, nullptr);
  EXPECT_EQ(loaded.GetTile(3, 2).wreck, nullptr);
  EXPECT_EQ(host.relinked, &loaded);
}

// The bytes of the map's records, at the offsets other machines read them from.
TEST_F(MapStateTest, RecordsKeepTheirBytesAtFixedOffsets) {
  auto sets = LoadSets(false);
  CBattleMap map;
  ASSERT_TRUE(map.ResizeMap(1, 1, 0, 0, "", false, Word("ALPHA", "MUD", 1, false)));
  // AddObject takes tile units while the record holds world units: 0.5 comes out as 16.0, so a
  // tile is 32 wide.
  MapObject* object = map.AddObject(0.5f, 0.5f, house);
  ASSERT_NE(object, nullptr);
  object->scale = 2.0f;
  object->rotation = 0.25f;
  object->drawFlag = 1;
  object->seenMask = 2;
  object->data[0] = -2;
  object->data[1] = 0x11223344;
  object->recordIndex = 5;
  object->animMode = 66;
  object->animFrame = 0x0102;
  map.mAITeams[1][7].a = 0x0A0B0C0D;
  map.mAITeams[1][7].d[3] = -1;
  map.mAITeams[1][7].state[151] = 0xEE;
  // The tile last: adding the object works its values out afresh.
  MapTile& t = map.GetTile(0, 0);
  for (std::uint32_t i = 0; i < 4; ++i) t.light[i] = 0x00A0B0C0u + i;
  for (std::uint32_t i = 0; i < 5; ++i) t.vertexColour[i] = 0xFF000000u + i;
  t.sight = 0x01020304;
  CUnit unit;
  t.unit = &unit;
  t.height = 1.5f;
  t.uiHeight = -2.0f;
  t.rotation[2] = 3;
  t.threat[0] = 7;
  t.damage = 11, t.cluster = 12, t.blocking = 13, t.objectFlags = 14, t.terrain = 15, t.shownTerrain = 16;
  t.mark = 17, t.undamagedTerrain = 18, t.textTimer = 19, t.reserved = 20;

  BattleState store;
  store.SetVersion(4100);
  map.WriteState(store);
  // Each call moves the store's read position on, so the calls below must follow the order and
  // sizes of the records exactly; one wrong size shifts everything after it.
  auto read = [&](std::uint32_t size) {
    std::vector<std::uint8_t> bytes(size);
    store.Read(bytes.data(), size);
    return bytes;
  };
  auto u32 = [](const std::vector<std::uint8_t>& b, std::size_t at) { return KernelReadLE32(&b[at]); };
  const std::uint32_t setCount = u32(read(4), 0);
  // The name tables vary in length with the loaded sets. They are skipped by their counts, 32
  // bytes a set and 33 a definition, the last of these being the set's index.
  for (std::uint32_t i = 0; i < setCount; ++i) read(32);
  const std::uint32_t defCount = u32(read(4), 0);
  for (std::uint32_t i = 0; i < defCount; ++i) read(33);

  // The tile record has three layer words at 0, four light words at 12, five vertex colours at 28,
  // sight at 48, the two unit links at 52 and 56 and the heights at 60 and 64. Single bytes fill
  // the rest up to 84.
  const std::vector<std::uint8_t> tile = read(84);
  EXPECT_EQ(u32(tile, 0), Word("ALPHA", "MUD", 1, false));
  EXPECT_EQ(u32(tile, 12), 0x00A0B0C0u);
  EXPECT_EQ(u32(tile, 24), 0x00A0B0C3u);
  EXPECT_EQ(u32(tile, 28), 0xFF000000u);
  EXPECT_EQ(u32(tile, 44), 0xFF000004u);
  EXPECT_EQ(u32(tile, 48), 0x01020304u);
  EXPECT_EQ(u32(tile, 52), 0u) << "the occupant travels as 0";
  EXPECT_EQ(u32(tile, 56), 0u);
  EXPECT_EQ(u32(tile, 60), 0x3FC00000u);   // 1.5f
  EXPECT_EQ(u32(tile, 64), 0xC0000000u);   // -2.0f
  EXPECT_EQ(tile[70], 3);
  EXPECT_EQ(tile[71], 7);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(tile[74 + i], 11 + i) << 74 + i;

  EXPECT_EQ(u32(read(4), 0), 1u);
  // An object record is 293 bytes without padding: the 256 byte key, 12 of position, 4 + 4, 1 + 1,
  // 8 of data, 4, 1 and 2.
  const std::vector<std::uint8_t> key = read(256);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(key.data())), "HOUSE:BUILDINGS");
  const std::vector<std::uint8_t> position = read(12);
  EXPECT_EQ(u32(position, 0), 0x41800000u);   // 16.0f: the middle of tile 0
  EXPECT_EQ(u32(read(4), 0), 0x40000000u);    // scale
  EXPECT_EQ(u32(read(4), 0), 0x3E800000u);    // rotation
  EXPECT_EQ(read(1)[0], 1);
  EXPECT_EQ(read(1)[0], 2);
  const std::vector<std::uint8_t> data = read(8);
  EXPECT_EQ(u32(data, 0), 0xFFFFFFFEu);
  EXPECT_EQ(u32(data, 4), 0x11223344u);
  EXPECT_EQ(u32(read(4), 0), 5u);
  EXPECT_EQ(read(1)[0], 66);
  const std::vector<std::uint8_t> frame = read(2);
  EXPECT_EQ(frame[0], 0x02);
  EXPECT_EQ(frame[1], 0x01);

  const std::vector<std::uint8_t> teams = read(2752);
  // 2752 bytes are 16 records of 172, eight for each side. Side 1, team 7 is the last: it starts
  // at 15 * 172 = 2580, and its state[151] is the final byte of the block, 2751.
  const std::size_t team = (MAX_AI_TEAMS + 7) * 172;   // side 1, team 7
  EXPECT_EQ(u32(teams, team), 0x0A0B0C0Du);
  EXPECT_EQ(u32(teams, team + 16), 0xFFFFFFFFu);
  EXPECT_EQ(teams[team + 171], 0xEE);
}

TEST_F(MapStateTest, ObjectsAreRenumberedAndKeepTheirBattleValues) {
  auto sets = LoadSets(false);
  CBattleMap map;
  ASSERT_TRUE(map.ResizeMap(10, 10, 0, 0, "", false, Word("ALPHA", "GRASS", 0, false)));
  for (int i = 0; i < 4; ++i) map.AddObject(1.5f + i, 2.5f, i % 2 ? house : tree);
  map.DeleteObject(0);
  map.DeleteObject(2);   // ids 1 and 3 remain
  // The second of the two objects that remain. It must come back in second place but with id 1,
  // since reading numbers the objects from 0 without gaps.
  MapObject& second = map.GetObject(1);
  second.scale = 1.5f;
  second.rotation = 2.25f;
  second.drawFlag = 1;
  second.seenMask = 2;
  second.data[0] = -7;
  second.data[1] = 1 << 30;
  second.animMode = 66;
  second.animFrame = 513;
  second.recordIndex = 1;
  BattleState store;
  store.SetVersion(4100);
  map.WriteState(store);

  CBattleMap loaded;
  ASSERT_TRUE(loaded.ResizeMap(10, 10, 0, 0, "", false, 0));
  // An object the state knows nothing of: it has to be gone after reading, or the count would be
  // 3.
  loaded.AddObject(5.5f, 5.5f, tree);
  loaded.ReadState(store);
  ASSERT_EQ(loaded.GetObjectCount(), 2u);
  EXPECT_EQ(loaded.GetObject(0).id, 0u);
  EXPECT_EQ(loaded.GetObject(0).def, house);
  const MapObject& back = loaded.GetObject(1);
  EXPECT_EQ(back.id, 1u);
  EXPECT_EQ(back.def, house);
  EXPECT_FLOAT_EQ(back.X(), second.X());
  EXPECT_FLOAT_EQ(back.Z(), second.Z());
  EXPECT_FLOAT_EQ(back.scale, 1.5f);
  EXPECT_FLOAT_EQ(back.rotation, 2.25f);
  EXPECT_EQ(back.drawFlag, 1);
  EXPECT_EQ(back.seenMask, 2);
  EXPECT_EQ(back.data[0], -7);
  EXPECT_EQ(back.data[1], 1 << 30);
  EXPECT_EQ(back.recordIndex, 1);
  EXPECT_EQ(back.animMode, 66);
  EXPECT_EQ(back.animFrame, 513);
  // The matrix is not in the record. Reading rebuilds it from scale and rotation, and the expected
  // value uses FastCos so that both sides round alike.
  EXPECT_FLOAT_EQ(back.transform[0][0], 1.5f * FastCos(2.25f));

  // A version 1 store keeps the map file's objects and takes only their seen masks.
  // Its tile names come from "CORE/TILEINFO.TXT", here an empty table.
  std::string root = testsupport::MakeTempDir("tileinfo-empty");
  testsupport::WriteFileBytes(root + "/CORE/TILEINFO.TXT", "SETC 0\nDEFC 0\n");
  ScopedFolder inRoot(root);
  BattleState old;
  old.SetVersion(1);
  std::uint8_t tile[84] = {};
  KernelWriteLE32(tile, map.GetTile(0, 0).layers[0] + 0);   // a word beyond the empty table: kept, with a warning
  // A version 1 store has no name tables and no object count: 10 x 10 tile records, one seen byte
  // for each object the map already has, then the teams. The two bytes below therefore match the
  // two objects loaded above.
  for (int t = 0; t < 100; ++t) old.Write(tile, sizeof(tile));
  std::uint8_t seen[2] = {5, 6};
  old.Write(&seen[0], 1);
  old.Write(&seen[1], 1);
  std::vector<std::uint8_t> teams(2752, 0);
  KernelWriteLE32(&teams[172], 4);   // side 0, team 1
  old.Write(teams.data(), 2752);
  loaded.ReadState(old);
  ASSERT_EQ(loaded.GetObjectCount(), 2u);
  EXPECT_EQ(loaded.GetObject(0).seenMask, 5);
  EXPECT_EQ(loaded.GetObject(1).seenMask, 6);
  EXPECT_EQ(loaded.GetObject(1).animFrame, 513);
  EXPECT_EQ(loaded.GetTile(9, 9).layers[0], map.GetTile(0, 0).layers[0]);
  EXPECT_EQ(loaded.mAITeams[0][1].a, 4);
}

// A state for a 1 x 1 map with the given names and tile word, then the object records.
class StateBuilder {
 public:
  StateBuilder(const std::vector<std::string>& sets, const std::vector<std::pair<std::string, std::uint8_t>>& defs,
               std::uint32_t word) {
    store.SetVersion(4100);
    U32(static_cast<std::uint32_t>(sets.size()));
    for (const std::string& set : sets) Name(set, 32);
    U32(static_cast<std::uint32_t>(defs.size()));
    for (const auto& def : defs) {
      std::vector<std::uint8_t> record(33, 0);
      // A 33 character name fills the whole record, and the set index then overwrites its last
      // byte. That leaves 32 characters with no terminator, which the long name case needs.
      std::memcpy(record.data(), def.first.data(), std::min<std::size_t>(def.first.size(), 33));
      record[32] = def.second;
      store.Write(record.data(), 33);
    }
    std::uint8_t tile[84] = {};
    KernelWriteLE32(tile, word);
    store.Write(tile, sizeof(tile));
  }
  void U32(std::uint32_t v) {
    std::uint8_t bytes[4];
    KernelWriteLE32(bytes, v);
    store.Write(bytes, 4);
  }
  // Pads with zeros, but a name as long as the field gets no terminator, so tests can make one
  // that runs to the field's end.
  void Name(const std::string& name, std::size_t size) {
    std::vector<std::uint8_t> record(size, 0);
    std::memcpy(record.data(), name.data(), std::min(name.size(), size));
    store.Write(record.data(), static_cast<std::uint32_t>(size));
  }
  BattleState store;
};

TEST_F(MapStateTest, DamagedStatesAreRefusedOrMadeSafe) {
  auto sets = LoadSets(false);
  CBattleMap map;
  ASSERT_TRUE(map.ResizeMap(1, 1, 0, 0, "", false, 0));

  // The number in the message is the count of sets, not the highest index: with one set, only
  // index 0 is valid.
  StateBuilder badSet({"ALPHA"}, {{"GRASS", 1}}, 0);
  EXPECT_FATAL(map.ReadState(badSet.store), "Invalid set in tile def: 1 max is 1");
  // SNOW is loaded, but in BETA. The search must stay inside the named set and fail.
  StateBuilder unknown({"ALPHA"}, {{"SNOW", 0}}, 0);
  EXPECT_FATAL(map.ReadState(unknown.store), "found != -1");

  // Names that fill their fields are cut to end inside them, so they name nothing.
  StateBuilder longName({std::string(32, 'A')}, {{std::string(33, 'G'), 0}}, 0);
  EXPECT_FATAL(map.ReadState(longName.store), "found != -1");

  // 8192 objects are still allowed. No object record follows the count, so the refusal has to come
  // from the number alone.
  StateBuilder tooMany({"ALPHA"}, {{"GRASS", 0}}, 0);
  tooMany.U32(MAX_MAP_OBJECTS + 1);
  EXPECT_FATAL(map.ReadState(tooMany.store), "Too many objects in the saved state: 8193, max is 8192");

  StateBuilder unterminated({"ALPHA"}, {{"GRASS", 0}}, 0);
  unterminated.U32(1);
  // The key has no colon to part name from set. It is cut to 255 characters before it is quoted,
  // as the expected message shows.
  unterminated.Name(std::string(256, 'K'), 256);
  EXPECT_FATAL(map.ReadState(unterminated.store), "Malformed OBJ entry " + std::string(255, 'K') + " in state");

  // An empty upper layer is not looked up; the stored name is found in its set.
  StateBuilder good({"BETA", "ALPHA"}, {{"GRASS", 1}, {"GRASS", 0}}, TilePackId(1, 1, 0));
  good.U32(1);
  good.Name("HOUSE:buildings", 256);
  std::uint8_t zeros[12] = {};
  // The remaining 37 bytes of the object record in field order, all zero; the buffer is as long as
  // the largest field.
  for (std::uint32_t size : {12u, 4u, 4u, 1u, 1u, 8u, 4u, 1u, 2u}) good.store.Write(zeros, size);
  good.store.Write(std::vector<std::uint8_t>(2752, 0).data(), 2752);
  map.ReadState(good.store);
  EXPECT_EQ(Describe(map.GetTile(0, 0).layers[0]), "BETA/GRASS/1/0");
  EXPECT_EQ(map.GetTile(0, 0).layers[1], 0u);
  ASSERT_EQ(map.GetObjectCount(), 1u);
  EXPECT_EQ(map.GetObject(0).def, house);
}

TEST_F(MapStateTest, StatesFromOutsideAreRefusedAndTheMapIsPutBack) {
  auto sets = LoadSets(false);
  CBattleMap map;
  ASSERT_TRUE(map.ResizeMap(1, 1, 0, 0, "", false, Word("ALPHA", "MUD", 1, false)));
  map.AddObject(0.5f, 0.5f, tree);
  map.mAITeams[1][2].a = 9;
  struct Case {
    std::function<void(StateBuilder&)> more;
    std::vector<std::string> sets;
    std::vector<std::pair<std::string, std::uint8_t>> defs;
    // Left empty where the wording is not fixed; then the test asks only that some reason is
    // given.
    std::string reason;
  };
  std::vector<Case> cases = {
      {nullptr, {"ALPHA"}, {{"GRASS", 1}}, "Invalid set in tile def: 1 max is 1"},
      {[](StateBuilder& b) { b.U32(MAX_MAP_OBJECTS + 1); }, {"ALPHA"}, {{"GRASS", 0}},
       "Too many objects in the saved state: 8193, max is 8192"},
      // Two objects promised, the store ends after the first's name.
      {[](StateBuilder& b) {
         b.U32(2);
         b.Name("TREE:NATURE", 256);
       },
       {"ALPHA"}, {{"GRASS", 0}}, ""},
  };
  // All cases run on the same map, so each refusal must put back the tile, the object and the team
  // value or the next case fails too.
  for (const Case& k : cases) {
    StateBuilder state(k.sets, k.defs, 0);
    if (k.more) k.more(state);
    std::string reason;
    EXPECT_FALSE(map.ReadUntrustedState(state.store, reason));
    if (!k.reason.empty()) {
      EXPECT_EQ(reason, k.reason);
    }
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(Describe(map.GetTile(0, 0).layers[0]), "ALPHA/MUD/1/0");
    ASSERT_EQ(map.GetObjectCount(), 1u);
    EXPECT_EQ(map.GetObject(0).def, tree);
    EXPECT_EQ(map.mAITeams[1][2].a, 9);
    EXPECT_EQ(host.relinked, &map);
  }

  // A store older than version 3 names its tiles by a table the game does not ship.
  std::string root = testsupport::MakeTempDir("tileinfo-none");
  ScopedFolder inRoot(root);
  BattleState old;
  // Nothing is written after the version. The refusal has to come from the version and the absent
  // table, before any tile is read.
  old.SetVersion(2);
  std::string reason;
  EXPECT_FALSE(map.ReadUntrustedState(old, reason));
  EXPECT_EQ(reason,
            "The battle state is of version 2, older than this game reads (no CORE/TILEINFO.TXT names its tiles)");
  EXPECT_EQ(Describe(map.GetTile(0, 0).layers[0]), "ALPHA/MUD/1/0");
}

TEST_F(MapStateTest, OldStatesTakeTheirNamesFromTheTileInfoFile) {
  auto sets = LoadSets(false);
  std::string root = testsupport::MakeTempDir("tileinfo");
  // Definition 0 is LANE, and TS0 puts it into set 1, which is ALPHA by line S1. The words below
  // thus mean ALPHA/LANE although ALPHA stands second in this table and first among the loaded
  // sets.
  testsupport::WriteFileBytes(root + "/CORE/TILEINFO.TXT", "SETC 2\nS0 BETA\nS1 ALPHA\nDEFC 1\nTN0 LANE\nTS0 1\n");
  ScopedFolder inRoot(root);
  CBattleMap map;
  ASSERT_TRUE(map.ResizeMap(1, 1, 0, 0, "", false, 0));
  BattleState store;
  store.SetVersion(2);
  std::uint8_t tile[84] = {};
  KernelWriteLE32(tile, TilePackId(0, 1, 0));
  // The top bit is no part of the definition's index: it has to come through the translation
  // unchanged.
  KernelWriteLE32(tile + 4, TilePackId(0, 0, 0) | 0x80000000u);
  store.Write(tile, sizeof(tile));
  std::uint8_t zero[4] = {};
  store.Write(zero, 4);
  store.Write(std::vector<std::uint8_t>(2752, 0).data(), 2752);
  map.ReadState(store);
  EXPECT_EQ(Describe(map.GetTile(0, 0).layers[0]), "ALPHA/LANE/1/0");
  EXPECT_EQ(Describe(map.GetTile(0, 0).layers[1]), "ALPHA/LANE/0/1");

  // The table is read afresh by each ReadState, so the shortened file takes effect at once, and
  // its missing DEFC stops the reading.
  testsupport::WriteFileBytes(root + "/CORE/TILEINFO.TXT", "SETC 1\nS0 BETA\n");
  EXPECT_FATAL(map.ReadState(store), "Corrupt TILEINFO file DEFC");
}

}  // namespace
