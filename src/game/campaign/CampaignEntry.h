#pragma once
// The text that names a play-by-mail game's scenario: a prefix for its kind, the campaign
// folder's name, "*", the scenario's name. Kinds 0 and 1 are versus games of MULTIPLAYER, 2
// and 3 co-operative games of CAMPAIGNS; the odd kinds lie in the user folder.
#include <cstdint>
#include <string>

struct TCampaignEntry {
  std::uint32_t kind = 0;
  std::string campaign;
  std::string scenario;
};

// Clears the entry, then reads the text: both names upper-cased. False (with a warning, the
// names empty) when the text has no "*".
bool ParseCampaignEntry(const char* text, TCampaignEntry& entry);
// The text form; empty for a kind above 3.
std::string FormatCampaignEntry(const TCampaignEntry& entry);
// The entry's campaign folder: "MULTIPLAYER/<campaign>" for versus kinds, "CAMPAIGNS/<campaign>"
// for co-operative ones, in the user folder for the odd kinds.
std::string CampaignEntryFolder(const TCampaignEntry& entry);
