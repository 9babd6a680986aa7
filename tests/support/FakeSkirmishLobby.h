#pragma once
// A lobby as the skirmish set-up sees it: campaign records of its new-game catalogue, keyed by
// the campaign entry text they answer (without regard to case), and the kind of game it has
// open. Installed as the set-up's lobby while it lives (the one before comes back afterwards);
// it keeps the entry texts it was asked for.
#include "game/skirmish/SkirmishInfo.h"
#include "kernel/text/KernelText.h"

#include <string>
#include <utility>
#include <vector>

class CFakeSkirmishLobby final : public CSkirmishLobbyRecords {
 public:
  CFakeSkirmishLobby() : mPrevious(gSkirmishLobby) { gSkirmishLobby = this; }
  ~CFakeSkirmishLobby() override { gSkirmishLobby = mPrevious; }
  CFakeSkirmishLobby(const CFakeSkirmishLobby&) = delete;
  CFakeSkirmishLobby& operator=(const CFakeSkirmishLobby&) = delete;

  // A record for the entry text, with its campaign armies' names and display texts.
  void AddRecord(const std::string& entryText, std::vector<TSkirmishRecordArmy> armies) {
    TSkirmishCampaignRecord record;
    record.armies = std::move(armies);
    records.emplace_back(entryText, std::move(record));
  }

  const TSkirmishCampaignRecord* FindSkirmishRecord(const char* entryText) override {
    asked.emplace_back(entryText);
    for (const auto& [text, record] : records)
      if (KernelStricmp(text.c_str(), entryText) == 0) return &record;
    return nullptr;
  }
  bool IsVersusGame() override { return versus; }
  bool IsCoopGame() override { return coop; }

  std::vector<std::pair<std::string, TSkirmishCampaignRecord>> records;
  std::vector<std::string> asked;
  bool versus = false;
  bool coop = false;

 private:
  CSkirmishLobbyRecords* mPrevious;
};
