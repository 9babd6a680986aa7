#pragma once
// The headless runner's battles read the cards' values from the game's table, as the game's
// battles do: the campaign's CARDS/CARDS.TXT, else the core's. For the runner and the tests
// and benchmarks that link the game.
#include "game/cards/GlobalValueTable.h"
#include "tools/headless/HeadlessBattle.h"

inline void UseGameCardValues() {
  gHeadlessCardValues.reload = [](const char* campaignFolder) { LoadBonusValues(campaignFolder); };
  gHeadlessCardValues.setBase = [](const char* name, std::int32_t side, std::int32_t value) {
    gGlobalValueTable.SetGlobalBaseValue(name, side, value);
  };
  gHeadlessCardValues.getBase = [](const char* name, std::int32_t side) {
    return gGlobalValueTable.GetGlobalBaseValue(name, side);
  };
  gHeadlessCardValues.get = [](const char* name, std::int32_t side, const char* base) {
    return gGlobalValueTable.GetGlobalValue(name, side, base);
  };
}
