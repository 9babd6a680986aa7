// The game object's saved games: writing the current game into a save or turn body, and
// starting the game one holds, or a play-by-mail game from its campaign entry.
#include "battle/BattleDisplay.h"
#include "battle/save/SkirmishMapBlocks.h"
#include "battle/turns/TurnTextBounds.h"
#include "data/CampPackageManager.h"
#include "data/FileBytes.h"
#include "data/ParserFile.h"
#include "data/StringStore.h"
#include "data/UserFile.h"
#include "game/campaign/Campaign.h"
#include "game/campaign/CampaignProgress.h"
#include "game/Game.h"
#include "game/GameText.h"
#include "game/saves/SavedGame.h"
#include "game/skirmish/SkirmishInfo.h"
#include "game/view/UIGameView.h"
#include "kernel/files/KernelPath.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "kernel/files/KernelUserFolder.h"
#include "platform/os/OsFolders.h"
#include "shell/core/GameSound.h"
#include "ui/manager/UIManager.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <cstdio>
#include <string>
#include <vector>

CCampaign* CGame::CreateCampaign(const char* folder, std::unique_ptr<CCampaign> resumed) {
  // The old campaign goes first: its script and strings share the new one's id and group.
  mCampaign.reset();
  if (resumed) {
    mCampaign = std::move(resumed);
    mCampaign->Resume();
  } else {
    mCampaign = CCampaign::Create(folder, TCampaignHost{mStart.scripts, GetScriptHandler()});
  }
  // The achievements met are kept per campaign, under its progress name (a record kept under
  // the name the whole path gave is still found).
  mAchievements.Load(GetProgressFileName(folder).c_str(), CCampaignProgress::FormerFileName(folder).c_str());
  return mCampaign.get();
}

bool CGame::WriteSaveGame(std::FILE* file) {
  return CSavedGame::Write(file, mGameType, mCampaign.get(), mCampaignProgress, mSaveHeader, mBattleDisplay,
                           mIsSkirmish);
}

bool CGame::SaveGameToFile(const char* name, const char16_t* displayName) {
  // Without a campaign or a skirmish there is nothing to save: no file is written, and the
  // caller must not count on one.
  if (mSaveHeader.campaign[0] == 0 && !mIsSkirmish) return false;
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
  // A received turn refused by the battle has said why in its own box.
  if (mBattleDisplay && mBattleDisplay->State().mTurnRefusalShown) {
    mBattleDisplay->ForgetTurnRefusal();
    return;
  }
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

bool CGame::StartCampaignScenario(const char* entryText, TCampaignEntry& entry, const void* body, size_t size,
                                  int32_t playerSide, bool replay) {
  // The entry and its options come from the other player or the server: outside input.
  std::string text = entryText ? std::string(entryText).substr(0, 255) : std::string();
  std::string options;
  if (const size_t mark = text.find('?'); mark != std::string::npos) {
    options = text.substr(mark + 1);
    text.resize(mark);
  }
  if (mIsSkirmish) {
    // A skirmish's entry names no campaign folder; skirmishes by mail start with the skirmish.
    KernelWarning("A skirmish cannot be started from a campaign entry");
    return false;
  }
  if (!ParseCampaignEntry(text.c_str(), entry) || entry.kind > 3 || !IsSafeFolderName(entry.campaign.c_str()) ||
      !KernelIsPlainFileName(entry.scenario.c_str())) {
    KernelWarning("The game's campaign entry is refused: %s", text.c_str());
    RefuseSavedGame();
    return false;
  }
  const bool versus = entry.kind < 2;
  const std::string folder = CampaignEntryFolder(entry);

  if (!body) {
    mGameType = versus ? 2 : 3;
    SetCampaignPaths(folder.c_str(), true);
    const int32_t index = mCampaign ? mCampaign->FindScenario(entry.scenario.c_str()) : -1;
    mCampaignProgress = index;
    if (index < 0) {
      // The other player's campaign differs from ours: the player is told and stays in the lobby.
      KernelWarning("Failed to find the scenario we are trying to play in the current campaign...??\n%s\n%s",
                    folder.c_str(), entry.scenario.c_str());
      if (mUI) mUI->ShowError(GameString("IDS_MP_MISSING_SCENARIO"));
      return false;
    }
    return LoadBattle(false, 0, entry.scenario.c_str(), false, false, options.c_str(), false);
  }

  CParserFile file(body, size, false, nullptr, PARSER_ERRORS_RETURN, TurnTextBounds(size));
  if (file.HasError()) {
    KernelWarning("The game's turn is refused: %s", file.GetError());
    RefuseSavedGame();
    return false;
  }
  // A turn body must be a game of the entry's own campaign folder.
  if (!StartScenario(file, playerSide, nullptr, folder.c_str())) return false;
  // A received turn replays from the state it began in, which its file carries; a finished
  // game's last turn replays for the player to watch.
  const bool replayTurn = mBattleDisplay && (replay || mBattleDisplay->State().mHasInitialState);
  if (replayTurn) mBattleDisplay->TurnFiles().StartReplay();
  // A finished game is only watched: its end leads back to the lobby, where a game still
  // running would send its last turn.
  if (mBattleDisplay) mBattleDisplay->SetLobbyGame(replay);
  return true;
}

bool CGame::StartScenario(CParserFile& file, int32_t playerSide, const char* scenario, const char* gameFolder) {
  CSavedGame saved;
  if (!saved.Read(file) || (!saved.skirmish && !IsFolder(saved.header.campaign))) {
    RefuseSavedGame();
    return false;
  }
  if (gameFolder && (saved.skirmish || KernelStricmp(saved.header.campaign, gameFolder) != 0)) {
    KernelWarning("The game's turn is refused: it is not a game of %s", gameFolder);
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

void CGame::TakeSkirmishSides() {
  const CBattleMap* map = mBattleDisplay ? mBattleDisplay->GetMap() : nullptr;
  if (!map || !gSideArena) return;
  if (gSideArena->GetSideCount() < 2) KernelFatalError("index<GetNumberOfSides()", __FILE__, __LINE__);
  // The side store is read unswapped; the map's first side tells whether the player took the
  // other one.
  const bool swapped = map->mSideId[0] == static_cast<int32_t>(gSideArena->GetSide(1).nation) &&
                       map->mSideId[0] != static_cast<int32_t>(gSideArena->GetSide(0).nation);
  ProgramSkirmishInfo().mSwapSides = swapped ? 1 : 0;
  if (swapped) gSideArena->SwapSides();
}

bool CGame::StartSavedGame(CParserFile& file, const CSavedGame& saved, int32_t playerSide, const char* scenario) {
  ProgramSkirmishInfo().mSwapSides = 0;
  mGameType = saved.type;
  mSaveHeader = saved.header;
  mIsSkirmish = saved.skirmish;
  mCampaignProgress = 0;
  mCompletedMask = 0;
  const bool campaignFolder = saved.header.campaign[0] != 0 && !saved.skirmish;
  if (campaignFolder && !SetCampaignPaths(saved.header.campaign, false)) return false;
  // A skirmish's squads, sides and army lists are those of the data it was set up on (the
  // core's for "||SKIRMISH", which has no campaign object): its map is read against them.
  if (saved.skirmish && saved.header.campaign[0] != 0) SetCampaignPaths(saved.header.campaign, false);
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
    // Between battles: the campaign's missions at the one it has reached.
    ShowGameView();
    if (CUIGameView* view = GetUIGameView(); view && mCampaign) view->ShowProgressPage();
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
  if (loaded && saved.skirmish) TakeSkirmishSides();
  if (!loaded || !mBattleDisplay || !mBattleDisplay->SaveGame().LoadBattle(file)) {
    KernelWarning("The battle of the saved game could not be set up: %s", name.c_str());
    return false;
  }
  return true;
}
