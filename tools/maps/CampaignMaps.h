#pragma once
// The Aster Valley's second and third scenarios, built through the game's own map code like
// the Crossing (tools/maps/SampleMap.h):
// - "ORCHARD": Valdora holds an orchard and a farm against a Kessian attack from the east.
//   The Valdoran survivors stand in the orchard (their tiles marked for units carried over
//   from the Crossing), a scout car towing an AT gun and a rifle squad come up the road on
//   turn 3, a Kessian carrier brings its rifles and a heavy tank arrives on turn 4. Valdora
//   deploys in the western half.
// - "RIDGE": Valdora attacks a wooded ridge, a crossroads and a village at dusk with two fixed
//   tanks and a force bought from its points, deployed in the western third; the Kessians lie
//   in ambush and a carrier group comes on turn 6.
//
// The world data (terrain, tile sets, objects, squads and sides) must be loaded.
#include <cstdint>

class CBattleMap;

inline constexpr const char* ORCHARD_MAP_PATH = "CAMPAIGNS/ASTERVALLEY/SCENARIOS/ORCHARD.RKM";
inline constexpr std::int32_t ORCHARD_MAP_PLAY_SIZE = 40;
void BuildOrchardMap(CBattleMap& map);

inline constexpr const char* RIDGE_MAP_PATH = "CAMPAIGNS/ASTERVALLEY/SCENARIOS/RIDGE.RKM";
inline constexpr std::int32_t RIDGE_MAP_PLAY_SIZE = 48;
void BuildRidgeMap(CBattleMap& map);
