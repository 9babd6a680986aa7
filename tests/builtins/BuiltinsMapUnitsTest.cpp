/*
 * Exercises the script calls that add, read, change and remove map unit placements, against a real
 * 40 x 40 map. The fixture loads terrain and squads, then puts the map into the script context; a
 * test issues calls by name, checks the results and then compares the collected warnings. A
 * placement's id is its side times 1000 plus its index in that side's list, so 1000 is the first
 * placement of side 1. Reading Warnings() also empties the list, so each comparison covers just
 * the calls made since the last one.
 */
#include "BuiltinsTestSupport.h"

#include "world/WorldFixtures.h"

#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using builtinstest::Lines;

// A 40 x 40 map with squad templates RIFLES (0) and TANK (1) and no placements.
class MapUnitsTest : public builtinstest::BuiltinsTest {
 protected:
  void SetUp() override {
    BuiltinsTest::SetUp();
    worldtest::LoadTerrainText(worldtest::kSmallTerrain);
    {
      // The squad folder lives only as long as this block, so the arena has to be built inside it.
      // Template indices follow row order from 0, although the ID column holds 1 and 2.
      worldtest::ScopedFolder folder(worldtest::MakeSquadFolder(
          "mapunits", std::string("squads\nType,Name,ID,MadeBy,") + worldtest::kRequiredColumns + "\n" +
                          "FOOT,Rifles,1,ALPHA," + worldtest::kRequiredValues + "\n" +
                          "WHEELS,Tank,2,BRAVO," + worldtest::kRequiredValues + "\n"));
      arena_ = std::make_unique<CSideArena>(nullptr);
    }
    map_ = std::make_unique<CBattleMap>();
    // A failed ASSERT in SetUp skips the test body but still runs TearDown, which only clears and
    // resets pointers and so copes with a half-built fixture.
    ASSERT_TRUE(map_->ResizeMap(40, 40, 0, 0, nullptr, false, 0));
    context_.context.map = map_.get();
  }
  void TearDown() override {
    // The context holds a raw pointer to the map, so it is cleared before the map is destroyed.
    context_.context.map = nullptr;
    map_.reset();
    arena_.reset();
    BuiltinsTest::TearDown();
  }
  // Gives the new placement's id, or -1 when the call refuses.
  int32_t Add(int32_t side, int32_t x, int32_t y, const char* type, int32_t facing = 90) {
    return Call("AddMapUnit", {side, x, y, Str(type), facing});
  }

  std::unique_ptr<CSideArena> arena_;
  std::unique_ptr<CBattleMap> map_;
  ScopedBattleContext context_;
};

TEST_F(MapUnitsTest, AddedPlacementsReadBackAndChange) {
  // Squad names match whatever their case. A facing outside 0 to 359 is stored as 0 and not
  // wrapped: -10 reads back as 0, not 350, and so does 360.
  EXPECT_EQ(Add(0, 20, 21, "rifles", 359), 0);
  EXPECT_EQ(Add(0, 22, 21, "Tank", -10), 1);
  EXPECT_EQ(Add(1, 5, 5, "TANK", 360), 1000);
  EXPECT_EQ(Call("GetMapUnitCount", {0}), 2);
  // Takes side and index, and gives the id that the other calls expect.
  EXPECT_EQ(Call("GetMapUnit", {1, 0}), 1000);

  // A new placement: team 0, status 0, not fixed, not carried over, nothing loaded.
  struct Read {
    const char* name;
    int32_t id, value;
  } reads[] = {
      {"GetMapUnitX", 0, 20},          {"GetMapUnitY", 0, 21},        {"GetMapUnitTypeIndex", 1, 1},
      {"GetMapUnitFacing", 0, 359},    {"GetMapUnitFacing", 1, 0},    {"GetMapUnitFacing", 1000, 0},
      {"GetMapUnitTeam", 0, 0},        {"GetMapUnitStatus", 0, 0},    {"IsMapUnitFixed", 0, 0},
      {"IsMapUnitCarryover", 0, 0},    {"GetMapUnitLoadedTypeIndex", 0, -1},
  };
  for (const Read& r : reads) EXPECT_EQ(Call(r.name, {r.id}), r.value) << r.name << " " << r.id;

  Call("SetMapUnitFacing", {0, 360});
  EXPECT_EQ(Call("GetMapUnitFacing", {0}), 0);
  Call("SetMapUnitFacing", {0, 359});
  EXPECT_EQ(Call("GetMapUnitFacing", {0}), 359);
  EXPECT_EQ(Call("SetMapUnitLoaded", {0, Str("tank")}), 1);
  EXPECT_EQ(Call("GetMapUnitLoadedTypeIndex", {0}), 1);
  // An unknown name gives -1, keeps the squad loaded before, and adds no warning to the list
  // compared below.
  EXPECT_EQ(Call("SetMapUnitLoaded", {0, Str("Jeep")}), -1);
  EXPECT_EQ(Call("GetMapUnitLoadedTypeIndex", {0}), 1);
  Call("SetMapUnitTeam", {0, 7});
  // Team and status treat bad values differently: team 8 is refused and 7 stays, while status is
  // clamped, so 5 becomes 2 and -3 becomes -1.
  Call("SetMapUnitTeam", {0, 8});
  EXPECT_EQ(Call("GetMapUnitTeam", {0}), 7);
  Call("SetMapUnitStatus", {0, 5});
  EXPECT_EQ(Call("GetMapUnitStatus", {0}), 2);
  Call("SetMapUnitStatus", {0, -3});
  EXPECT_EQ(Call("GetMapUnitStatus", {0}), -1);
  EXPECT_EQ(Warnings(), (Lines{"SetMapUnitTeam Invalid team value: 8", "SetMapUnitStatus Value 5 out of range.  Truncated to [-1, 2]",
                               "SetMapUnitStatus Value -3 out of range.  Truncated to [-1, 2]"}));

  // Fixed is bit 0 of the placement's flag byte; the reinforcement group above it stays.
  map_->mPlacements[0][0].flags = 6 << 1;
  // 5 counts as true and sets the single bit, taking the flags from 12 to 13; the 0 below brings
  // them back to 12.
  Call("SetMapUnitFixed", {0, 5});
  EXPECT_EQ(Call("IsMapUnitFixed", {0}), 1);
  EXPECT_EQ(map_->mPlacements[0][0].flags, (6 << 1) | 1);
  Call("SetMapUnitFixed", {0, 0});
  EXPECT_EQ(map_->mPlacements[0][0].flags, 6 << 1);
  // -1 counts as true as well, and reads back as 1.
  Call("SetMapUnitCarryover", {1, -1});
  EXPECT_EQ(Call("IsMapUnitCarryover", {1}), 1);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(MapUnitsTest, AddRefusesInItsOrder) {
  // Fills side 1 to its limit of 64 on rows 2 and 3: i = 31 lands on (31, 2) and i = 32 on (0, 3).
  // The ids run from 1000 to 1063.
  for (int32_t i = 0; i < 64; ++i) ASSERT_EQ(Add(1, i % 32, 2 + i / 32, "Rifles"), 1000 + i);
  EXPECT_EQ(Add(2, 10, 10, "Rifles"), -1);
  // This call is wrong twice, with a full side and an unknown name. The warning names the full
  // side, so that check comes first; side 0 has room, so the next call gets as far as the name.
  EXPECT_EQ(Add(1, 10, 10, "Nope"), -1);
  EXPECT_EQ(Add(0, 10, 10, "Nope"), -1);
  // Coordinates run from 0 to 39, so 40 is the first column off the map.
  EXPECT_EQ(Add(0, 40, 10, "Rifles"), -1);
  EXPECT_EQ(Add(0, 0, -1, "Rifles"), -1);
  // A tile held by the other side's placement.
  EXPECT_EQ(Add(0, 3, 2, "Rifles"), -1);
  // The refused calls used up no index, so the first placement accepted for side 0 gets id 0.
  EXPECT_EQ(Add(0, 0, 0, "Rifles"), 0);
  EXPECT_EQ(Warnings(), (Lines{"AddMapUnit Invalid side index: 2", "AddMapUnit Map Units side is full: 1",
                               "AddMapUnit Unknown squad name: Nope", "AddMapUnit Trying to add unit off map: 40,10",
                               "AddMapUnit Trying to add unit off map: 0,-1",
                               "AddMapUnit Trying to place a map unit on an occupied tile: 3,2"}));
}

TEST_F(MapUnitsTest, RemoveMovesLaterPlacementsDown) {
  Add(0, 10, 10, "Rifles");
  Add(0, 11, 10, "Tank");
  Add(0, 12, 10, "Rifles");
  // RemoveMapUnit takes side and index, not an id. Ids are positions in the list, so the Tank that
  // was id 1 becomes id 0, and an id kept across a removal then means another placement.
  Call("RemoveMapUnit", {0, 0});
  EXPECT_EQ(Call("GetMapUnitCount", {0}), 2);
  EXPECT_EQ(Call("GetMapUnitX", {0}), 11);
  EXPECT_EQ(Call("GetMapUnitX", {1}), 12);
  // The tile the removed placement held is free again.
  EXPECT_EQ(Add(1, 10, 10, "Rifles"), 1000);
  // Two placements are left, so index 2 is one past the end.
  Call("RemoveMapUnit", {0, 2});
  Call("RemoveMapUnit", {-1, 0});
  Call("RemoveMapUnit", {0, -1});
  EXPECT_EQ(Warnings(), (Lines{"RemoveMapUnit Invalid map unit index: 2", "RemoveMapUnit Invalid side index: -1",
                               "RemoveMapUnit Invalid map unit index: -1"}));
}

TEST_F(MapUnitsTest, BadIdsWarnAndChangeNothing) {
  Add(0, 10, 10, "Rifles");
  struct Case {
    const char* name;
    std::initializer_list<int32_t> args;
    int32_t result;
    const char* warning;
  } cases[] = {
      {"GetMapUnitX", {1}, 0, "GetMapUnitX Invalid map unit id: 1"},
      {"GetMapUnitY", {-1}, 0, "GetMapUnitY Invalid map unit id: -1"},
      {"GetMapUnitTeam", {1000}, 0, "GetMapUnitTeam Invalid map unit id: 1000"},
      {"IsMapUnitFixed", {2000}, 0, "IsMapUnitFixed Invalid map unit id: 2000"},
      {"GetMapUnitLoadedTypeIndex", {-1000}, 0, "GetMapUnitLoadedTypeIndex Invalid map unit id: -1000"},
      {"SetMapUnitFacing", {1, 90}, 0, "SetMapUnitFacing Invalid map unit id: 1"},
      {"GetMapUnitCount", {2}, 0, "GetMapUnitCount Invalid side index: 2"},
      {"GetMapUnit", {-1, 0}, -1, "GetMapUnit Invalid side index: -1"},
      {"GetMapUnit", {0, 1}, -1, "GetMapUnit index out of range for side: 0 (1)"},
      {"GetMapUnit", {1, -1}, -1, "GetMapUnit index out of range for side: 1 (-1)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(c.name, c.args), c.result) << c.name;
    // Read after every row, so each call must leave exactly its own warning.
    EXPECT_EQ(Warnings(), Lines{c.warning}) << c.name;
  }
  EXPECT_EQ(Call("GetMapUnitFacing", {0}), 90);
}

TEST_F(MapUnitsTest, NoMapMeansNoPlacements) {
  // The context pointer goes first here too. TearDown repeats both steps, which does no harm on
  // null pointers.
  context_.context.map = nullptr;
  map_.reset();
  EXPECT_EQ(Call("GetMapUnitCount", {0}), 0);
  EXPECT_EQ(Call("AddMapUnit", {0, 1, 1, Str("Rifles"), 0}), -1);
  EXPECT_EQ(Call("GetMapUnitX", {0}), 0);
  // Without a map even tile (1, 1) counts as off the map, while the count is 0 without a warning.
  EXPECT_EQ(Warnings(), (Lines{"AddMapUnit Trying to add unit off map: 1,1", "GetMapUnitX Invalid map unit id: 0"}));
}

}  // namespace
