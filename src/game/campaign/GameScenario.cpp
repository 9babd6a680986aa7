// The game object's way into a battle: a campaign folder made the current data folder, and a
// scenario's map loaded into the battle screen behind the battle loading screen.
#include "battle/BattleDisplay.h"
#include "data/StringStore.h"
#include "data/Tweak.h"
#include "data/UserFile.h"
#include "game/campaign/Campaign.h"
#include "game/campaign/CampaignProgress.h"
#include "game/battle/CommandLineBattle.h"
#include "game/Game.h"
#include "game/cards/GlobalValueTable.h"
#include "game/battle/GameBattleSeams.h"
#include "game/GameRequests.h"
#include "game/campaign/PlayerScenario.h"
#include "game/skirmish/SkirmishInfo.h"
#include "game/view/UIGameView.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "platform/os/WinMessages.h"
#include "shell/core/GameSound.h"
#include "shell/core/KeyStateTable.h"
#include "ui/manager/UIManager.h"
#include "ui/files/UIScript.h"
#include "ui/widgets/UIProgressBar.h"
#include "world/content/ObjectManager.h"
#include "world/content/TerrainTypes.h"
#include "world/content/TileSets.h"
#include "world/units/SideArena.h"

#include <filesystem>
#include <string>

namespace {

// Music tracks: the front end, a battle begun, a battle resumed from a save.
constexpr int32_t kMenuTrack = 1;
constexpr int32_t kBattleTrack = 2;

std::string FolderFile(const char* folder, const char* name) { return std::string(folder) + "/" + name; }

}  // namespace

bool CGame::SetCampaignPaths(const char* folder, bool fresh, std::unique_ptr<CCampaign> resumed) {
  if (!folder) folder = "";
  mCampaignProgress = 0;
  mCompletedMask = 0;
  if (mBattleDisplay) mBattleDisplay->ClearBattleFlags();
  if (fresh) mSaveHeader = TSaveHeader{};
  if (mBattleDisplay) mBattleDisplay->CloseBattle();
  // The screens of the folder before (and of data/'s battle UI) go; the folder's own and the
  // core battle screens are loaded again below.
  mUI->RemoveTemporaryScreens();
  LoadSettings(FolderFile(folder, "SETTINGS.TXT").c_str());
  LoadBonusValues(folder);
  if (gSoundSystem) {
    const std::string data = FolderFile(folder, "DATA");
    gSoundSystem->LoadSfxFiles(data.c_str(), FolderFile(data.c_str(), "SOUNDS").c_str());
    gSoundSystem->LoadMusicDefs("DATA/MUSIC.TXT", nullptr);
    gSoundSystem->LoadMusicDefs(FolderFile(data.c_str(), "MUSIC.TXT").c_str(), folder);
    gSoundSystem->RestartMusic(kMenuTrack);
  }
  // The campaign's script reaches the battle's built-ins; a refused campaign leaves none.
  // The campaign view opens it and shows its missions.
  CUIGameView* view = GetUIGameView();
  CCampaign* campaign =
      view ? view->OpenCampaign(folder, std::move(resumed)) : CreateCampaign(folder, std::move(resumed));
  LoadTerrainTypes(folder);
  // The squads and sides are the folder's: the store is made again for it.
  delete gSideArena;
  new CSideArena(folder);
  // The battle's screens: the folder's own first, so that a campaign's copy of a screen is the
  // one found; data/'s for the rest. A broken file of either is skipped with a warning.
  {
    CUIScript screens(*mUI);
    screens.LoadFolder(FolderFile(folder, "DATA/UI").c_str());
    screens.LoadFolder("DATA/UI");
  }
  mUI->ShowLoading();
  mTileSets->LoadAll(FolderFile(folder, "TILES").c_str());
  gTileSets = mTileSets.get();
  mObjects->Load(folder, mTileSets.get(), mStart.scripts, GetScriptHandler());
  gObjectManager = mObjects.get();
  ProgramSkirmishInfo().LoadArmyList(folder, false);
  mSaveHeader.SetCampaign(folder);
  ReadProgress(folder, campaign && campaign->CarriesOver());
  mCampaignWin = [this] { return mCampaign && OnCampaignBattleWon(CampaignWinFacts()); };
  return campaign != nullptr;
}

TCampaignWinFacts CGame::CampaignWinFacts() const {
  TCampaignWinFacts facts;
  if (!mCampaign) return facts;
  facts.folder = mCampaign->GetFolder();
  for (uint32_t i = 0; i < mCampaign->GetScenarioCount(); ++i)
    facts.scenarios.emplace_back(mCampaign->GetScenarioName(static_cast<int32_t>(i)));
  facts.playedScenario = mBattleDisplay ? mBattleDisplay->GetScenarioName() : "";
  facts.selectedScenario = mSelectedScenario;
  facts.carryOver = mCampaign->CarriesOver();
  facts.highestSaveSlot = HighestSaveNumber();
  facts.autoValue = mSaveHeader.autoNumber;
  return facts;
}

int32_t CGame::HighestSaveNumber() {
  // The autosave takes the number after the highest in use: it never replaces a player's save.
  char path[KERNEL_MAX_PATH];
  if (!UserFilePath("SAVES", path)) return 0;
  int32_t highest = 0;
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator(path, failed)) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 5 || name.size() > 13 || KernelStricmp(name.c_str() + name.size() - 4, ".LSF") != 0) continue;
    int32_t number = 0;
    bool digits = true;
    for (size_t i = 0; i + 4 < name.size(); ++i) {
      digits = digits && name[i] >= '0' && name[i] <= '9';
      if (digits) number = number * 10 + (name[i] - '0');
    }
    if (digits && number > highest) highest = number;
  }
  return highest;
}

bool CGame::LoadBattle(bool fromSave, int32_t playerSide, const char* scenario, bool forEditor, bool fullPath,
                       const char* options, bool skirmish, const char* mapPath) {
  TBattleSetupRecord record;
  const char* folder = mSaveHeader.campaign;
  int32_t tutorialTag = 0;
  if (!scenario) {
    const int32_t selected = mSelectedScenario;
    const char* name = mCampaign ? mCampaign->GetScenarioName(selected) : nullptr;
    if (!name) {
      KernelWarning("No scenario is selected in the campaign %s", folder);
      return false;
    }
    record.scenarioName = name;
    // Tutorial entries bound to a tag appear only in the battles of that tag.
    tutorialTag = mCampaign->GetScenarioTag(selected);
  } else if (fullPath) {
    const std::string path = scenario;
    const size_t slash = path.find_last_of("/\\");
    record.scenarioName = slash == std::string::npos ? path : path.substr(slash + 1);
    record.scenarioPath = path + ".RKM";
  } else {
    record.scenarioName = scenario;
  }
  if (record.scenarioPath.empty()) record.scenarioPath = FolderFile(folder, "SCENARIOS/") + record.scenarioName + ".RKM";
  if (mapPath && *mapPath) record.mapPath = mapPath;
  if (!AcceptPlayerScenarioMap(mUI.get(), folder, record.mapPath.empty() ? record.scenarioPath : record.mapPath))
    return false;

  mUI->CloseScreensFrom(UILevel{1});
  mUI->ShowScreen("LOADINGBATTLE");
  mUI->SetLoadingTip("LoadingBattle");
  mUI->GetTutorial().mCurrentTag = tutorialTag;
  SetBattleLoadingBar(0, !fromSave && !forEditor);
  mIsSkirmish = skirmish;
  if (options) record.sourceText = options;
  record.playerSide = playerSide != -1 ? playerSide : 0;
  record.online = !forEditor && (mGameType == 2 || mGameType == 3);
  SetBattleLoadingBar(10, true);

  mBattleDisplay->InitBattle(record, fromSave, forEditor);

  SetBattleLoadingBar(55, true);
  SetBattleLoadingBar(65, false);
  SetBattleLoadingBar(100, true);
  mUI->HideScreen("LOADINGBATTLE");
  mUI->ActivateScreen(mBattleDisplay->GetId(), true);
  if (!forEditor) mUI->ShowScreen("battlecommon");
  // The editor places every unit itself: no force is bought for it.
  if (!forEditor && (fromSave || !skirmish)) OpenForceSelection(fromSave);
  if (!fromSave && gSoundSystem) gSoundSystem->PlayMusic(kBattleTrack);
  return mBattleDisplay->HasBattle();
}

void CGame::OpenForceSelection(bool fromSave) {
  // With the computer on side 0 no player chooses a force: the force screen's stars are
  // filled (the scenario's achievements are watched from then on), the side takes the
  // scenario's default force and the battle begins as the force panel's "done" begins it.
  if (!fromSave && (mBattleDisplay->Game().GetAISideMask() & 1u) != 0) {
    mBattleDisplay->ShowForceSelect(true);
    mBattleDisplay->ApplyDefaultForce();
    mBattleDisplay->FinishForceSelection();
    return;
  }
  mBattleDisplay->ShowForceSelect(fromSave);
}

void CGame::SetBattleLoadingBar(int32_t percent, bool draw) {
  CUIObject* bar = mUI->FindObject("LoadingBattleBar");
  if (bar && bar->GetTypeId() == UI_TYPE_PROGRESSBAR) static_cast<CUIProgressBar*>(bar)->SetValue(percent);
  if (!draw) return;
  mUI->Update();
  DrawFrame();
}

bool CGame::StartSelectedScenario() {
  mGameType = gTweak[TWEAK_DEBUG_MODE] != 0 && IsKeyDown(VK_SHIFT) ? 1 : 0;
  return LoadBattle(false, -1, nullptr, false, false, nullptr, false);
}

bool CGame::StartBattleFromScript(const char* name) {
  if (!mCampaign || !name) return false;
  return LoadBattle(false, -1, name, false, false, nullptr, false);
}

void CGame::SetSelectedScenario(int32_t index) { mSelectedScenario = index; }

bool CGame::StartCommandLineBattle(const TBattleOptions& start) {
  std::string folder;
  std::string scenario;
  if (!CCommandLineBattle::SplitBattle(start.battle, folder, scenario)) {
    KernelWarning("The battle %s is not <campaign>/<scenario>", start.battle.c_str());
    return false;
  }
  const std::string map = FolderFile(folder.c_str(), "SCENARIOS/") + scenario + ".RKM";
  if (!std::filesystem::is_regular_file(map)) {
    KernelWarning("No scenario %s", map.c_str());
    return false;
  }
  SetAISideMask(start.aiSides);
  if (start.seeded) mSeams->Clock().SetFixedTime(start.seed);
  mGameType = 0;
  SetCampaignPaths(folder.c_str(), true);
  mBattleRequests.clear();
  mCommandLineBattle = std::make_unique<CCommandLineBattle>(*mBattleDisplay, start, [this] { return AnswerConfirmYes(); });
  if (std::string error; !mCommandLineBattle->ReadInput(mStart.links.postMessage, error)) {
    KernelWarning("%s", error.c_str());
    mCommandLineBattle.reset();
    return false;
  }
  // Nobody watches a battle played for its digest or for a picture of one frame: every frame is
  // a UI tick of its own, as when frames are captured, instead of waiting for the clock. The
  // battle counts ticks, never time.
  const bool unpaced = start.unpaced || !start.digestFile.empty();
  if (unpaced) mUI->Frame().frameCapture = true;
  if (!LoadBattle(false, -1, scenario.c_str(), false, false, nullptr, false)) {
    if (unpaced) mUI->Frame().frameCapture = mCapturing;
    mCommandLineBattle.reset();
    return false;
  }
  mCommandLineBattle->Begun();
  return true;
}

void CGame::SetBattleSeed(uint32_t seed) { mSeams->Clock().SetFixedTime(seed); }

void CGame::OnBattleRequest(int32_t code) {
  if (mCommandLineBattle) mBattleRequests.push_back(code);
  SetPendingRequest(code);
}

bool CGame::AnswerConfirmYes() {
  CUIObject* ok = mUI->HasPendingConfirm() ? mUI->FindObject("CONFIRMOK") : nullptr;
  if (!ok) return false;
  CUIEvent event;
  event.ID = ok->GetId().value;
  mUI->HandleCommonEvent(&event);
  return true;
}

void CGame::CommandLineBattleBeforeFrame() {
  if (mCommandLineBattle) mCommandLineBattle->BeforeFrame();
}

void CGame::CommandLineBattleEndFrame() {
  if (mCommandLineBattle) mCommandLineBattle->EndFrame();
}

void CGame::CommandLineBattleAfterFrame() {
  bool written = true;
  if (!mCommandLineBattle || !mCommandLineBattle->AfterFrame(mBattleRequests, written)) return;
  const bool quit = !mCommandLineBattle->DigestFile().empty();
  mCommandLineBattle.reset();
  if (!quit) return;
  // The digest is the run's answer: the program ends without acting on the battle's end.
  mPendingRequest = GAME_REQUEST_QUIT;
}
