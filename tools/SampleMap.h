#pragma once
// The first sample scenario, "CROSSING" of the Aster Valley campaign, built through the
// game's own map code: a stream with a ford where the valley road crosses it, a Kessian
// outpost (chapel in a walled yard, houses, the mill, a trench) east of it, hedged fields,
// woods and a hill on the Valdoran side, both sides' units and a Kessian carrier group
// arriving on turn 5.
//
// The world data (terrain, tile sets, objects, squads and sides) must be loaded.
#include <cstdint>

class CBattleMap;

// Where the map lives under the data folder.
inline constexpr const char* SAMPLE_MAP_PATH = "CAMPAIGNS/ASTERVALLEY/SCENARIOS/CROSSING.RKM";

// The playable area is this many tiles square, inside the 16-tile border on every side.
inline constexpr std::int32_t SAMPLE_MAP_PLAY_SIZE = 44;

// Fills the map with the scenario; the same data always gives the same map.
void BuildSampleMap(CBattleMap& map);
