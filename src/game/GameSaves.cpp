// The game object's saved games: writing the current game into a save or turn body, and
// starting the game one holds.
#include "battle/BattleDisplay.h"
#include "battle/save/SkirmishMapBlocks.h"
#include "data/FileBytes.h"
#include "data/ParserFile.h"
#include "data/StringStore.h"
#include "data/UserFile.h"
#include "game/Campaign.h"
#include "game/Game.h"
#include "game/SavedGame.h"
#include "kernel/KernelReport.h"
#include "kernel/KernelUserFolder.h"
#include "shell/SoundSystem.h"
#include "ui/UIManager.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char16_t* GameString(const char* tag) { return gStringStore ? gStringStore->GetString(tag) : u""; }

}  // namespace

CCampaign* CGame::CreateCampaign(const char* folder, std::unique_ptr<CCampaign> resumed) {
  // The old campaign goes first: its script and strings share the new one's id and group.
  mCampaign.reset();
  if (resumed) {
    mCampaign = std::move(resumed);
    mCampaign->Resume();
  } else {
    mCampaign = CCampaign::Create(folder, TCampaignHost{mStart.scripts, GetScriptHandler()});
  }
  return mCampaign.get();
}

bool CGame::WriteSaveGame(std::FILE* file) {
  return CSavedGame::Write(file, mGameType, mCampaign.get(), mCampaignProgress, mSaveHeader, mBattleDisplay,
                           mIsSkirmish);
}

bool CGame::SaveGameToFile(const char* name, const char16_t* displayName) {
  if (mSaveHeader.campaign[0] == 0 && !mIsSkirmish) return true;
  char path[KERNEL_MAX_PATH];
  bool saved = UserFilePath(name, path);
  if (saved) {
    // The folder of the save ("SAVES") may not be there yet on a new machine.
    const std::string file = name;
    const size_t slash = file.rfind('/');
    if (slash != std::string::npos) KernelCreateUserFolder(file.substr(0, slash).c_str(), UserFilesFolder());
    mSaveHeader.SetSaveName(displayName);
    CUserFileWriter writer(path);
    saved = writer.File() && WriteSaveGame(writer.File()) && writer.Commit();
  }
  if (!saved) {
    KernelWarning("Failed to save the game to %s", name);
    if (mUI) mUI->ShowError(GameString("IDS_FAILED_GAME_SAVE"));
  }
  return saved;
}

void CGame::RefuseSavedGame() {
  if (mUI) mUI->ShowError(GameString("IDS_FAILED_GAME_LOAD"));
}

bool CGame::LoadSaveGame(const char* name) {
  mFromLobby = false;
  char path[KERNEL_MAX_PATH];
  std::vector<char> bytes;
  if (!UserFilePath(name, path) || !ReadWholeFile(path, bytes)) return false;
  // A save may have come from another player: it is read in the refusing mode.
  CParserFile file(bytes.data(), bytes.size(), false, nullptr, PARSER_ERRORS_RETURN);
  if (file.HasError()) {
    KernelWarning("The saved game %s is refused: %s", name, file.GetError());
    RefuseSavedGame();
    return false;
  }
  return StartScenario(file, -1, nullptr);
}

bool CGame::StartScenario(CParserFile& file, int32_t playerSide, const char* scenario) {
  CSavedGame saved;
  if (!saved.Read(file) || (!saved.skirmish && !IsFolder(saved.header.campaign))) {
    RefuseSavedGame();
    return false;
  }
  // The campaign object before the start stays aside, whole, until the save is accepted: its
  // variables and carried units may be in no file yet. A refusal found once the start has
  // replaced it (a bad [CAMPAIGN] value, a battle that cannot be set up) brings it back, with
  // its folder's data, and the game's keys as they were.
  const int32_t gameType = mGameType;
  const TSaveHeader header = mSaveHeader;
  const bool skirmish = mIsSkirmish;
  const int32_t progress = mCampaignProgress;
  const uint32_t completed = mCompletedMask;
  std::unique_ptr<CCampaign> before = std::move(mCampaign);
  if (before) before->Withdraw();
  if (StartSavedGame(file, saved, playerSide, scenario)) return true;
  mCampaign.reset();
  if (before) {
    const std::string folder = before->GetFolder();
    SetCampaignPaths(folder.c_str(), false, std::move(before));
  }
  mGameType = gameType;
  mSaveHeader = header;
  mIsSkirmish = skirmish;
  mCampaignProgress = progress;
  mCompletedMask = completed;
  RefuseSavedGame();
  return false;
}

bool CGame::StartSavedGame(CParserFile& file, const CSavedGame& saved, int32_t playerSide, const char* scenario) {
  mGameType = saved.type;
  mSaveHeader = saved.header;
  mIsSkirmish = saved.skirmish;
  mCampaignProgress = 0;
  mCompletedMask = 0;
  const bool campaignFolder = saved.header.campaign[0] != 0 && !saved.skirmish;
  if (campaignFolder && !SetCampaignPaths(saved.header.campaign, false)) return false;
  if (mCampaign) {
    mCampaign->ReadSave(file);
    if (mCampaign->CarriesOver()) mCampaignProgress = 0;
    if (mCampaign->CarriesOver() && saved.hasCarryMission) {
      const int32_t index = mCampaign->FindScenario(saved.carryMission.c_str());
      if (index < 0) {
        KernelWarning("Failed to find the scenario we are trying to play in the current campaign...??\n%s",
                      saved.carryMission.c_str());
      }
      mCampaignProgress = index < 0 ? 0 : index;
    }
  }
  if (file.HasError()) {
    KernelWarning("The saved game is refused: %s", file.GetError());
    return false;
  }
  if (!saved.hasBattle) {
    ShowCampaignView(false, 1);
    return true;
  }
  const std::string name = scenario ? scenario : saved.scenario;
  std::string mapPath;
  if (saved.skirmish) {
    std::string reason;
    if (!SaveSkirmishMap(file, mapPath, reason)) return false;
  }
  if (gSoundSystem) gSoundSystem->PlayMusic(3);
  const bool loaded = mBattleLoader ? mBattleLoader(name.c_str(), mapPath.c_str(), playerSide)
                                    : LoadBattle(true, playerSide, name.c_str(), false, false, nullptr,
                                                 saved.skirmish, mapPath.c_str());
  // The battle has its map by now; no copy of it stays in the user folder.
  if (!mapPath.empty()) std::remove(mapPath.c_str());
  if (!loaded || !mBattleDisplay || !mBattleDisplay->LoadBattle(file)) {
    KernelWarning("The battle of the saved game could not be set up: %s", name.c_str());
    return false;
  }
  return true;
}
