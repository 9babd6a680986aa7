// Every map the core data's skirmish builder makes, over the presets, both styles, every map
// type and two seeds: placements, objectives and deployment zones lie inside the playable area
// on tiles their units may enter, a man on foot can walk from one side's zone to the other's,
// and a build does not depend on the shared (visual) generator.
#include "battle/state/BattleStateAccess.h"
#include "content/SkirmishField.h"

#include "world/state/BattleState.h"
#include "kernel/maths/KernelRandom.h"
#include "world/combat/Combat.h"
#include "world/content/TerrainTypes.h"
#include "world/map/BattleMap.h"
#include "world/routes/RouteFinder.h"
#include "world/units/SideArena.h"
#include "world/units/Unit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using contenttest::CSkirmishField;
using contenttest::SkirmishKeys;

// Move costs of 9998 and above count as closed: Enterable accepts 9997 and rejects 9998.
constexpr std::uint16_t kImpassable = 9998;
// The tile byte that holds the zone: 1 for side 0, 2 for side 1, 0 for no zone. A 3 would be both
// sides' bits on one tile, which MapFaults reports.
constexpr std::uint32_t kZoneSlot = 1;

// The terrain number is checked against MAX_TERRAIN_ROWS before it indexes the rows, so an unknown
// terrain counts as closed. squadType is not checked and must be a valid index into moveCost.
bool Enterable(const CBattleMap& map, std::int32_t x, std::int32_t y, std::uint32_t squadType) {
  const std::uint32_t terrain = const_cast<CBattleMap&>(map).GetTile(x, y).terrain;
  return terrain < MAX_TERRAIN_ROWS && gTerrain.rows[terrain].moveCost[squadType] < kImpassable;
}

// What is wrong with the built map, one line each; empty when nothing is.
std::vector<std::string> MapFaults(CBattleDisplay& battle) {
  // Faults are gathered instead of asserted, so one run lists everything wrong with a map. The
  // battle must have begun with its forces, since the walk at the end needs a unit of side 0.
  std::vector<std::string> faults;
  CBattleMap& map = *battle.GetMap();
  const std::uint32_t foot = static_cast<std::uint32_t>(gSideArena->FindSquadType("INFANTRY"));
  auto at = [](std::int32_t x, std::int32_t y) { return " at " + std::to_string(x) + "," + std::to_string(y); };
  for (std::uint32_t side = 0; side < 2; ++side) {
    if (map.mPlacementCount[side] == 0) faults.push_back("side " + std::to_string(side) + " has no placements");
    for (std::uint32_t i = 0; i < map.mPlacementCount[side]; ++i) {
      const MapUnitPlacement& p = map.mPlacements[side][i];
      const std::uint32_t type = gSideArena->GetSquadTemplate(p.squadTemplate).mSquadType;
      if (!map.IsPlayable(p.x, p.y)) faults.push_back("placement outside the playable area" + at(p.x, p.y));
      if (!Enterable(map, p.x, p.y, type)) faults.push_back("placement on a tile its unit cannot enter" + at(p.x, p.y));
      if (map.GetTileDataByte(p.x, p.y, kZoneSlot) != side + 1)
        faults.push_back("placement outside its side's zone" + at(p.x, p.y));
    }
  }
  const std::int32_t objectives = ScreenState(battle).mUniversalVars.GetGlobal("ObjCount");
  if (objectives != 3) faults.push_back("objectives: " + std::to_string(objectives));
  // The cap of 8 bounds the reads when the count itself is wrong: a count of 12 gives one fault
  // above and only the first 8 entries are looked at.
  for (std::int32_t i = 0; i < objectives && i < 8; ++i) {
    const std::int32_t x = ScreenState(battle).mUniversalArrays[i].GetGlobal("OBJX");
    const std::int32_t y = ScreenState(battle).mUniversalArrays[i].GetGlobal("OBJY");
    if (!map.IsPlayable(x, y)) faults.push_back("objective outside the playable area" + at(x, y));
    if (!Enterable(map, x, y, foot)) faults.push_back("objective on a tile men cannot enter" + at(x, y));
    // The centre line is a row: y must be 22 on a map 44 high and 32 on one 64 high, while x is
    // free.
    if (y != map.GetHeight() / 2) faults.push_back("objective off the centre line" + at(x, y));
  }
  std::int32_t zoneTiles[2] = {0, 0};
  std::int32_t target[2] = {-1, -1};
  for (std::int32_t y = 0; y < map.GetHeight(); ++y) {
    for (std::int32_t x = 0; x < map.GetWidth(); ++x) {
      const std::uint8_t zone = map.GetTileDataByte(x, y, kZoneSlot);
      if (zone == 0) continue;
      if (zone > 2) faults.push_back("zone of both sides" + at(x, y));
      if (!map.IsPlayable(x, y)) faults.push_back("deployment tile outside the playable area" + at(x, y));
      if (!Enterable(map, x, y, foot)) faults.push_back("deployment tile men cannot enter" + at(x, y));
      // Zones 1 and 3 count for side 0 and zone 2 for side 1.
      ++zoneTiles[zone & 1 ? 0 : 1];
      // Rows are scanned from the top, so the target is the leftmost zone 2 tile of the topmost
      // row that has one. It stays at -1 when there is none, and the walk is then skipped.
      if (zone == 2 && target[0] < 0) {
        target[0] = x;
        target[1] = y;
      }
    }
  }
  if (zoneTiles[0] == 0 || zoneTiles[1] == 0) faults.push_back("a side without a deployment zone");
  // A man of side 0 walks from his zone to the first tile of side 1's.
  CUnit* walker = nullptr;
  CSide& side0 = battle.GetSide(0);
  for (std::uint32_t i = 0; i < side0.mUnitCount && !walker; ++i)
    if (side0.mUnits[i].GetSquadTemplate().mSquadType == foot) walker = &side0.mUnits[i];
  if (!walker) {
    faults.push_back("side 0 has no men");
  } else if (target[0] >= 0) {
    // The walk leads from one zone into the other, so a cost of zero or less is as much a fault as
    // ROUTE_NOT_FOUND.
    const std::int32_t cost = battle.GetCombat()->SetRoute(*walker, target[0], target[1], false, true, -1,
                                                           OCCUPANCY_IGNORE, true, REACT_MODE_NORMAL);
    if (cost == ROUTE_NOT_FOUND || cost <= 0) faults.push_back("no foot route between the zones");
  }
  return faults;
}

struct TMapCase {
  std::int32_t preset;
  const char* style;
  std::int32_t type;
  std::int32_t custom;
  std::int32_t fort, open, damage;
};

std::string CaseKeys(const TMapCase& c) {
  // The preset serves as both map size and force size, so bigger maps carry bigger forces. Force
  // selection 0 makes all points fixed ones, so the battle can begin without a purchase. The extra
  // keys start with a comma because SkirmishKeys puts them straight before the closing brace.
  return SkirmishKeys(c.preset, c.style, c.type, c.preset, 0,
                      ",\"skCust\":" + std::to_string(c.custom) + ",\"skFort\":" + std::to_string(c.fort) +
                          ",\"skOpen\":" + std::to_string(c.open) + ",\"skDmg\":" + std::to_string(c.damage));
}

std::vector<TMapCase> EveryMap() {
  std::vector<TMapCase> cases;
  // The sliders run from one end to the other across the cases.
  const std::int32_t sliders[][3] = {{50, 50, 20}, {100, 0, 100}, {0, 100, 0}};
  // n runs from 0 to 29 over 5 presets, 2 styles and 3 types. As the types turn fastest, n % 3
  // equals the type and each type keeps one slider row, while n % 2 gives a type the other custom
  // option in the other style. Preset 1, WINTER, type 2 is n = 11: option 1 and the row 0, 100, 0.
  std::int32_t n = 0;
  for (std::int32_t preset = 0; preset <= 4; ++preset)
    for (const char* style : {"TEMPERATE", "WINTER"})
      for (std::int32_t type = 0; type <= 2; ++type, ++n)
        cases.push_back({preset, style, type, n % 2, sliders[n % 3][0], sliders[n % 3][1], sliders[n % 3][2]});
  return cases;
}

TEST(SkirmishMapCheck, EveryGeneratedMapKeepsItsForcesObjectivesAndZonesOnTheFieldWithARouteBetween) {
  for (const std::uint32_t seed : {7u, 8u}) {
    for (const TMapCase& c : EveryMap()) {
      const std::string keys = CaseKeys(c);
      SCOPED_TRACE("seed " + std::to_string(seed) + " " + keys);
      // The settings are shared by the whole program, and the field's destructor puts their
      // defaults back, so a fresh field for each case keeps one case's keys out of the next.
      CSkirmishField field(seed);
      field.Begin(keys);
      CBattleMap& map = *field.Battle().GetMap();
      // Sizes grow by 4 from 44 up to 56 for preset 3, but preset 4 jumps to 64, where the formula
      // would give 60.
      const std::int32_t size = c.preset == 4 ? 64 : 44 + 4 * c.preset;
      EXPECT_EQ(map.GetWidth(), size);
      EXPECT_EQ(map.GetHeight(), size);
      EXPECT_STREQ(map.mStyle, c.style);
      for (const std::string& fault : MapFaults(field.Battle())) ADD_FAILURE() << fault;
    }
  }
}

// The bytes are copied out, so they can be compared after the field and its battle are gone.
std::vector<std::uint8_t> StateBytes(CBattleDisplay& battle) {
  BattleState copy;
  battle.StateStore().GetStore().CopyTo(copy);
  return std::vector<std::uint8_t>(copy.GetData(), copy.GetData() + copy.GetDataSize());
}

TEST(SkirmishMapCheck, TheSameSettingsBuildTheSameBattleWhateverTheSharedGeneratorHolds) {
  const std::string keys = CaseKeys({3, "WINTER", 1, 1, 80, 30, 60});
  std::vector<std::uint8_t> built[3];
  // Runs 0 and 1 agree in both seeds and show that a build repeats; run 2 changes the shared seed
  // alone and shows that it has no effect.
  const std::uint32_t sharedSeeds[3] = {1, 1, 99991};
  for (int run = 0; run < 3; ++run) {
    CSkirmishField field(11);
    // Seeded after the field is set up, so the shared generator holds exactly this value when
    // Build starts.
    SetRandomSeed(sharedSeeds[run]);
    ASSERT_TRUE(field.Build(keys));
    built[run] = StateBytes(field.Battle());
  }
  // Empty states would compare equal and let the checks below pass without proving anything.
  ASSERT_FALSE(built[0].empty());
  EXPECT_TRUE(built[0] == built[1]);
  EXPECT_TRUE(built[0] == built[2]);
  // Another battle seed is another map.
  CSkirmishField other(12);
  ASSERT_TRUE(other.Build(keys));
  // This also shows that the compared bytes do change with the map, without which the equalities
  // above would mean little.
  EXPECT_FALSE(built[0] == StateBytes(other.Battle()));
}

}  // namespace
