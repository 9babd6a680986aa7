#pragma once
// The core data's "SKIRMISH" scenario map (CORE/SCENARIOS/SKIRMISH.RKM): the smallest map a
// skirmish starts from. The start gives it the chosen size and style and the scenario's
// RandomMap_Build makes the field and the forces on it, so it holds only what the build keeps:
// the two sides (Valdora and Kessia) and deployment by both sides.
//
// The world data (terrain, tile sets, objects, squads and sides) must be loaded.
#include <cstdint>

class CBattleMap;

inline constexpr const char* SKIRMISH_MAP_PATH = "CORE/SCENARIOS/SKIRMISH.RKM";
inline constexpr std::int32_t SKIRMISH_MAP_PLAY_SIZE = 12;
void BuildSkirmishMap(CBattleMap& map);
