// The resupply card in the core skirmish: at the start of its side's turns, the side's units
// with limited ammunition get two rounds more, up to what they carried into the battle; units
// without a limit, and the other side's, keep theirs.
#include "battle/state/BattleStateAccess.h"
#include "content/SkirmishField.h"

#include "battle/BattleDisplay.h"
#include "world/map/BattleMap.h"
#include "world/units/Unit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using contenttest::CSkirmishField;
using contenttest::SkirmishKeys;

// A unit of the template on the first free tile of the side's deployment zone.
CUnit& AddUnit(CBattleDisplay& battle, std::int32_t side, const char* squad) {
  CBattleMap& map = *battle.GetMap();
  for (std::int32_t y = 0; y < map.GetHeight(); ++y) {
    for (std::int32_t x = 0; x < map.GetWidth(); ++x) {
      if (map.GetTileDataByte(x, y, 1) != side + 1 || map.GetTile(x, y).unit) continue;
      if (CUnit* unit = battle.GetUnit(battle.CreateUnitOnTile(x, y, side, squad, -1, false))) return *unit;
    }
  }
  ADD_FAILURE() << "no room for " << squad;
  static CUnit none;
  return none;
}

TEST(ResupplyCard, TheSidesLimitedAmmunitionRisesAtItsTurnStartUpToItsLoad) {
  CSkirmishField field;
  field.Begin(SkirmishKeys(0, "TEMPERATE", 0, 1, 0));
  CBattleDisplay& battle = field.Battle();
  ASSERT_EQ(ScreenState(battle).mBonusScriptCount[0], 2u);
  // Against the computer only side 0 has cards.
  ASSERT_EQ(ScreenState(battle).mBonusScriptCount[1], 0u);
  struct TCase {
    std::int32_t side;
    const char* squad;
    std::int32_t before, afterOwnTurn;
  } cases[] = {{0, "VR_MORTAR", 10, 12}, {0, "VR_ATGUN", 19, 20}, {0, "VR_TANK", 0, 2},
               {0, "VR_RIFLES", -1, -1}, {1, "KS_ATROCKET", 2, 2}};
  CUnit* units[5] = {};
  for (int i = 0; i < 5; ++i) {
    units[i] = &AddUnit(battle, cases[i].side, cases[i].squad);
    units[i]->SetAttrib("Ammo1", cases[i].before);
  }
  battle.StartSideTurn(1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(units[i]->GetAttrib("Ammo1"), cases[i].before) << cases[i].squad;
  battle.StartSideTurn(0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(units[i]->GetAttrib("Ammo1"), cases[i].afterOwnTurn) << cases[i].squad;
}

}  // namespace
