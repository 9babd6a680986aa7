#pragma once
// Scenarios of the player's folder (a campaign copied from another player, a download) are
// someone else's work: their maps are read in the refusing mode before a battle is set up on
// them. Only the game's own data may stop the program.
#include <string>

class CUIManager;

// True for a map of the game's own data, and for one of the player's folder that reads without
// a fault. Otherwise the player is told why in the error box (when there is a UI) and nothing
// of the game has changed: false. `campaign` is the folder whose archive the battle reads through.
bool AcceptPlayerScenarioMap(CUIManager* ui, const char* campaign, const std::string& mapPath);
