#pragma once
// The words a skirmish challenge is shown with: a title line and its details, for a listed game
// (from what the lists keep of its keys) and for the skirmish being set up on the new-game
// screen. A detail whose control the skirmish screen "Skirmish" lacks (the UI files decide
// what a skirmish offers) is left out; the look-up is made each time.
#include "game/skirmish/SkirmishInfo.h"

#include <string>

struct TLobbyRecord;

struct TSkirmishDescription {
  std::u16string title;
  std::u16string detail;  // lines joined by line feeds
};

// A listed skirmish. `campaign` is the catalogue's record of its campaign, or null; its armies
// name the campaign's own armies and its display name ends the details.
TSkirmishDescription DescribeSkirmishSettings(const TSkirmishSummary& summary, bool coop, const TLobbyRecord* campaign);
// The set-up's skirmish, one part a line, with the map size, fortification and damage.
std::u16string DescribeScenario(const CSkirmishInfo& setup, bool coop, const TLobbyRecord* campaign);
