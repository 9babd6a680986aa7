#include "lobby/LobbyGameHost.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/GameContext.h"
#include "data/StringStore.h"
#include "game/campaign/CampaignEntry.h"
#include "game/Game.h"
#include "game/battle/GameBattleSeams.h"
#include "game/skirmish/SkirmishInfo.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/files/KernelPath.h"
#include "lobby/LobbyCatalogue.h"
#include "ui/manager/UIManager.h"

std::u16string CLobbyGameHost::GetString(const char* tag) {
  return gStringStore ? std::u16string(gStringStore->GetString(tag)) : std::u16string();
}

void CLobbyGameHost::ShowError(const std::u16string& text) { mGame.UI().ShowError(text.c_str()); }

void CLobbyGameHost::HideScreen(const char* name) { mGame.UI().HideScreen(name); }

bool CLobbyGameHost::StartGame(const std::string& entryText, const void* turn, size_t size, int32_t side,
                               bool over) {
  TCampaignEntry entry;
  if (!mGame.StartCampaignScenario(entryText.c_str(), entry, turn, size, side, over)) return false;
  mGame.SetFromLobby(true);
  return true;
}

int32_t CLobbyGameHost::StartSkirmishGame(const char* text, size_t length) {
  CSkirmishInfo& skirmish = ProgramSkirmishInfo();
  if (!skirmish.ReadSettingsText(text, length)) return -1;
  if (!mGame.StartSkirmish()) return -1;
  mGame.SetFromLobby(true);
  return skirmish.mCampaignKind;
}

bool CLobbyGameHost::HasCampaignRecord(const std::string& entryText, bool skirmish) {
  if (mCatalogue) return mCatalogue->Find(entryText, skirmish) != nullptr;
  TCampaignEntry entry;
  if (!ParseCampaignEntry(entryText.c_str(), entry) || entry.kind > 3 ||
      !KernelIsPlainFileName(entry.campaign.c_str()) || !KernelIsPlainFileName(entry.scenario.c_str())) {
    return false;
  }
  const std::string folder = CampaignEntryFolder(entry);
  if (skirmish) return CGame::IsFolder(folder.c_str());
  return FileExists((folder + "/SCENARIOS/" + entry.scenario + ".RKM").c_str());
}

int32_t CLobbyGameHost::BattleSide() {
  // In co-operative play the lobby's two sides are the partners, who both move the battle's
  // side 0: the turn going up is always this machine's partner's phase (with the computer's
  // after the second partner's), whatever the battle's side to move or co-op phase has become
  // since. The battle's own slot is no guide here: a received turn brings its sender's.
  if (mGame.GetGameType() == GAME_MODE_COOP) {
    CBattleLobby* lobby = GetGameBattleLobby();
    return lobby && lobby->GetLocalSide() == 1 ? 1 : 0;
  }
  const CBattleDisplay* battle = mGame.GetBattleDisplay();
  return battle && battle->State().mSideToMove == 1 ? 1 : 0;
}
