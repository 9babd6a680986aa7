#pragma once
// CLobbyCatalogue: what the player can challenge with. The installed multiplayer campaigns (the
// program's, then the player's) and the co-operative scenarios of the campaigns (likewise),
// each campaign as one campaign-level record followed by its scenarios, and two records for a
// skirmish of the core data (against another player, and co-operative).
//
// The program's own campaigns are trusted: a broken one is fatal. Campaigns of the player's
// folder came from elsewhere: one that breaks a limit or cannot be read is left out with a
// warning.
#include "game/campaign/CampaignEntry.h"
#include "game/skirmish/SkirmishInfo.h"

#include <cstdint>
#include <string>
#include <vector>

// A campaign-level record's kind is its campaign's kind plus this.
inline constexpr uint32_t LOBBY_RECORD_CAMPAIGN = 128;
inline constexpr uint32_t LOBBY_MAX_SCENARIOS = 32;
inline constexpr size_t LOBBY_SCENARIO_NAME_LIMIT = 31;
inline constexpr size_t LOBBY_RECORD_TEXT_LIMIT = 63;
// The string group a campaign's tables are read into while its records are made.
inline constexpr uint32_t LOBBY_CATALOGUE_STRINGS = 998;

struct TLobbyRecord {
  TCampaignEntry entry;  // a campaign-level record: kind + 128, no scenario
  std::u16string displayName;
  std::u16string description;
  std::u16string sideNames[2];
  uint32_t mapCRC = 0;
  TSkirmishCampaignRecord campaign;  // campaign-level records: the campaign's own armies

  bool IsCampaign() const { return entry.kind >= LOBBY_RECORD_CAMPAIGN; }
  // The kind of the campaign the record belongs to (0..3, or a skirmish's mode value).
  uint32_t CampaignKind() const { return entry.kind & ~LOBBY_RECORD_CAMPAIGN; }
  bool IsCoop() const { return CampaignKind() == 2 || CampaignKind() == 3; }
};

class CLobbyCatalogue {
 public:
  // Empties the catalogue, reads the four sources in kind order and ends with the two
  // skirmish records.
  void Refresh();
  // The campaigns of one source: kind 0 "MULTIPLAYER" and 2 "CAMPAIGNS" of the data folder, 1
  // and 3 the same of the user folder. For kind 0 a "CORE/MANIFEST.TXT" names the campaigns
  // that count (the tags of its first chunk); kinds 2 and 3 list only scenarios whose chunk
  // says COOP, and only campaigns with one.
  void LoadCampaigns(uint32_t kind);
  void AddSkirmishRecords();
  void Clear() {
    mRecords.clear();
    ++mReading;
  }
  // Changes whenever the records are emptied: what was taken from them before may be gone.
  uint32_t Reading() const { return mReading; }

  // The first record of the entry's kind (plus 128 for a skirmish) and campaign, and unless a
  // skirmish is asked for, its scenario; null when none (or the text is no entry).
  const TLobbyRecord* Find(const std::string& entryText, bool skirmish) const;
  const std::vector<TLobbyRecord>& Records() const { return mRecords; }
  size_t Size() const { return mRecords.size(); }
  const TLobbyRecord& operator[](size_t index) const { return mRecords[index]; }

 private:
  void LoadCampaign(const std::string& folder, const char* name, uint32_t kind);

  std::vector<TLobbyRecord> mRecords;
  uint32_t mReading = 0;
};
