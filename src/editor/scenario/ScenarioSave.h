#pragma once
// Saving the scenario being edited: its generated achievement script, its map file and the
// texts the editor made, which go into the campaign's string table.
#include <string>
#include <vector>

class CAchievementScript;
class CBattleDisplay;

// Saves the battle's scenario as the map file `mapPath` (a campaign's SCENARIOS folder):
// first the achievement script of the map's goals (whose new checksum the map then keeps),
// then the map with the units' placements, the goals and the reinforcement groups, and the
// plug-ins' chunk; then the editor's texts; the battle's scenario is named after the file.
// A map that cannot be written shows IDS_SCEN_ED_ERROR_SAVE, and nothing more is written;
// a script left alone although one was written before (it was edited by hand) shows
// IDS_SCEN_ED_ERROR_AUTOACH once the rest is saved. True when the map was written.
// `removedTexts`: tags of the campaign's table that the saved map no longer uses, left out
// of the table once the map is written.
bool SaveScenario(CBattleDisplay& battle, CAchievementScript& script, const std::string& mapPath,
                  const std::vector<std::string>& removedTexts = {});

// The run-time strings the editor made go into the campaign's "TEXT9.TXT", without the
// strings removed from it, and the string store reads the campaign's tables again, so that
// they are the campaign's own from now on.
void SaveCampaignTexts(const std::string& campaignFolder);
