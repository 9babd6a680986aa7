#pragma once
// The checksum a scenario challenge carries as its MiscData's mapCRC: the data-file checksum
// of the scenario's map "<campaign folder>/SCENARIOS/<scenario>.RKM", read from the folder's
// campaign archive when it holds the map, else from disk.
#include "game/campaign/CampaignEntry.h"

#include <cstdint>
#include <string>

class CCampaignAccess;

// "%08X" of the checksum ("00000000" when the map cannot be read). With `sideIds` the map is
// parsed up to its "RAIN" line and its SIDEID0 and SIDEID1 fill them (-1 when absent). An
// open archive of the folder may be given.
std::string GetScenarioMapCRC(const TCampaignEntry& entry, CCampaignAccess* access = nullptr,
                              int32_t* sideIds = nullptr);
