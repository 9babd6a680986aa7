#pragma once
// What the skirmish set-up of the front end hands the battle to start a skirmish with: the
// random-map builder's values, the date, the turn limit, the two sides' points in two parts
// each, and the two armies chosen from the army lists (empty for random forces).
#include <cstdint>
#include <string>

struct TSkirmishSettings {
  std::int32_t skType = 0;    // the random-map builder's map type, 0..255
  // The new map's size in tiles; 0 keeps the size of the "SKIRMISH" scenario's own map.
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::string skSt;           // the tile style's name
  std::int32_t skFort = 0;    // fortification, openness and damage, 0..100
  std::int32_t skOpen = 0;
  std::int32_t skDmg = 0;
  std::int32_t skCust = 0;    // the map type's custom option
  std::int32_t skScen = 0;    // the scenario type, 0..255
  std::int32_t skTLim = 0;    // turns of the battle
  std::int32_t skDate = 0;    // year * 12 + month
  std::uint8_t skRein = 0;    // reinforcements on
  // Per side: its points and its extra points (its whole points are the sum of the two).
  std::int32_t skPoints[2][2] = {};
  std::string armyNames[2];
};
