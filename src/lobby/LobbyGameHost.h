#pragma once
// The lobby's host in the program: the game object's UI manager, string store, skirmish set-up
// and scenario start.
#include "lobby/LobbyHost.h"

class CGame;
class CLobbyCatalogue;

class CLobbyGameHost final : public CLobbyHost {
 public:
  explicit CLobbyGameHost(CGame& game) : mGame(game) {}
  std::u16string GetString(const char* tag) override;
  void ShowError(const std::u16string& text) override;
  void HideScreen(const char* name) override;
  bool StartGame(const std::string& entryText, const void* turn, size_t size, int32_t side, bool over) override;
  int32_t StartSkirmishGame(const char* text, size_t length) override;
  // With a catalogue, an entry is held when the catalogue has its record. Without one, when its
  // campaign folder has the scenario's map (a skirmish entry: when the folder exists).
  bool HasCampaignRecord(const std::string& entryText, bool skirmish) override;
  // The lobby's new-game catalogue (null: none); it must outlive its use here.
  void SetCatalogue(const CLobbyCatalogue* catalogue) { mCatalogue = catalogue; }
  // The battle's side to move; in a co-operative game this machine's partner (the lobby's own
  // side), so that an upload hands the move to the other partner.
  int32_t BattleSide() override;

 private:
  CGame& mGame;
  const CLobbyCatalogue* mCatalogue = nullptr;
};
