#pragma once
// The first sample scenario, "CROSSING" of the Aster Valley campaign, built through the
// game's own map code: a stream with a ford where the valley road crosses it, a Kessian
// outpost (chapel in a walled yard, houses, the mill, a trench) east of it, hedged fields,
// woods and a hill on the Valdoran side, both sides' units in two computer teams each, and a
// Kessian carrier group arriving on turn 5.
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

// "DUEL", a 12 x 12 field for fast battles: a farm on a low rise in the middle, a wood and a
// hedge on either flank, a rifle squad and a machine gun a side placed mirrored about the
// rise, and an attacking AI team a side with its AI point on the crest beside the farm. Its
// folder holds no CAMPAIGN.TXT.
inline constexpr const char* DUEL_MAP_PATH = "CAMPAIGNS/SAMPLES/SCENARIOS/DUEL.RKM";
inline constexpr std::int32_t DUEL_MAP_PLAY_SIZE = 12;
void BuildDuelMap(CBattleMap& map);
