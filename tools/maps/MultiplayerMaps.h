#pragma once
// The scenarios for two players, built through the game's own map code like the campaign's
// (tools/maps/CampaignMaps.h):
// - "CROSSROADS" (MULTIPLAYER/CROSSROADS): two roads cross in a village in the middle of open
//   farmland, a wooded knoll to the north and a farm to the south on the same line. Each side
//   buys its force with 900 points from a pool of 20 placements standing in its third of the
//   map (Valdora west, Kessia east) and deploys there.
// - "STONEBRIDGE" (CAMPAIGNS/STONEBRIDGE), played together: two Valdoran companies, one for
//   each co-operating player (teams 0 and 1), hold the stone bridge and the mill beside it
//   against a Kessian attack from the east that the computer leads with its teams and points.
//
// The world data (terrain, tile sets, objects, squads and sides) must be loaded.
#include <cstdint>

class CBattleMap;

inline constexpr const char* CROSSROADS_MAP_PATH = "MULTIPLAYER/CROSSROADS/SCENARIOS/CROSSROADS.RKM";
inline constexpr std::int32_t CROSSROADS_MAP_PLAY_SIZE = 52;
// Each side's points and the size of its pool.
inline constexpr std::int32_t CROSSROADS_POINTS = 900;
inline constexpr std::uint32_t CROSSROADS_POOL_SIZE = 20;
void BuildCrossroadsMap(CBattleMap& map);

inline constexpr const char* STONEBRIDGE_MAP_PATH = "CAMPAIGNS/STONEBRIDGE/SCENARIOS/STONEBRIDGE.RKM";
inline constexpr std::int32_t STONEBRIDGE_MAP_PLAY_SIZE = 40;
void BuildStonebridgeMap(CBattleMap& map);
