#pragma once
// The lobby's host in the program: the game object's UI manager, string store, skirmish set-up
// and scenario start.
#include "lobby/LobbyHost.h"

class CGame;

class CLobbyGameHost final : public CLobbyHost {
 public:
  explicit CLobbyGameHost(CGame& game) : mGame(game) {}
  std::u16string GetString(const char* tag) override;
  void ShowError(const std::u16string& text) override;
  void HideScreen(const char* name) override;
  bool StartGame(const std::string& entryText, const void* turn, size_t size, int32_t side, bool over) override;
  int32_t StartSkirmishGame(const char* text, size_t length) override;
  // Until the lobby keeps its new-game catalogue, an entry counts as held when its campaign
  // folder has the scenario's map (a skirmish entry: when the folder exists).
  bool HasCampaignRecord(const std::string& entryText, bool skirmish) override;
  int32_t BattleSide() override;

 private:
  CGame& mGame;
};
