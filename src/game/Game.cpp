#include "game/Game.h"
#include "game/skirmish/SkirmishInfo.h"

#include "battle/BattleDisplay.h"
#include "builtins/BattleScriptHandler.h"
#include "data/Options.h"
#include "data/StringStore.h"
#include "data/Tweak.h"
#include "game/campaign/Campaign.h"
#include "game/cards/BonusControl.h"
#include "game/downloads/DownloadInstall.h"
#include "game/downloads/DownloadInstallJob.h"
#include "game/battle/CommandLineBattle.h"
#include "game/battle/GameBattleSeams.h"
#include "game/screens/GameScriptDebugger.h"
#include "game/UIHandlerTable.h"
#include "game/force/UIForceControl.h"
#include "game/view/UIGameView.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/KernelVersion.h"
#include "kernel/text/KernelWideText.h"
#include "platform/os/WinMessages.h"
#include "script/ScriptManager.h"
#include "shell/core/GameSound.h"
#include "shell/core/KeyStateTable.h"
#include "shell/core/SoundSeams.h"
#include "ui/seams/UIClock.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UIWindow.h"
#include "ui/files/UIScript.h"
#include "ui/widgets/UIEditBox.h"
#include "ui/widgets/UIProgressBar.h"
#include "world/content/ObjectManager.h"
#include "world/content/TerrainTypes.h"
#include "world/content/TileSets.h"
#include "world/units/SideArena.h"

#include <cstdio>

namespace {

CGame* gGame = nullptr;

std::u16string& AppendAscii(std::u16string& text, const char* ascii) {
  for (; *ascii; ++ascii) text += static_cast<char16_t>(static_cast<unsigned char>(*ascii));
  return text;
}

// Lets waiting window messages through while a long load runs; a quit taken here is posted
// again so that the main loop still ends.
void LetMessagesThrough(const TShellLinks& links) {
  if (!links.takeMessage) return;
  for (int i = 0; i < 100; ++i) {
    const int handled = links.takeMessage();
    if (handled == 0) break;
    if (handled < 0) {
      if (links.postQuit) links.postQuit(0);
      break;
    }
  }
}

}  // namespace

CGame* GetGame() { return gGame; }

namespace {
UITypeFactory gExtraFactories[UI_TYPE_COUNT] = {};
}  // namespace

void SetGameUITypeFactory(int32_t typeId, UITypeFactory factory) {
  if (typeId >= 0 && typeId < UI_TYPE_COUNT) gExtraFactories[typeId] = factory;
}

std::unique_ptr<IShellGame> CreateGame(const TShellGameStart& start) { return std::make_unique<CGame>(start); }

void CGame::LogTimestamp(const char* stage) { KernelDebugPrint("TS: %s", stage); }

CGame::CGame(const TShellGameStart& start) : mStart(start) {
  gGame = this;
  try {
    Construct();
  } catch (...) {
    // A fatal report that returns (tests) leaves nothing of the game installed.
    TearDown();
    throw;
  }
  mConstructed = true;
  if (mStart.battle.battle.empty()) return;
  // Asked for on the command line: the battle begins over the main menu the game has built.
  if (!StartCommandLineBattle(mStart.battle) && !mStart.battle.digestFile.empty()) {
    KernelWarning("No digest: the battle %s could not start", mStart.battle.battle.c_str());
    mPendingRequest = GAME_REQUEST_QUIT;
  }
}

void CGame::Construct() {
  LogTimestamp("Start");
  LoadSettings(nullptr);
  mSeenMessageIds.clear();
  mCampaignProgress = 0;
  mCompletedMask = 0;

  RequestStartupInfo();

  CUIClock* clock = mStart.ui.clock;
  mStartMs = clock ? clock->GetTimeMs() : 0;
  mPulseNewContent = false;
  mWaitStartMs = mStartMs;
  mBattleDisplay = nullptr;
  mLoadSaveMode = -1;
  mIsSkirmish = false;
  mFromLobby = false;
  mCaptureFrame = 0;
  mCapturing = gTweak[TWEAK_FORCE_MOVIE] != 0;
  mPendingRequest = GAME_REQUEST_NONE;

  if (!mStart.scripts) {
    mOwnScripts = std::make_unique<CScriptManager>();
    mStart.scripts = mOwnScripts.get();
  }
  if (!mStart.ui.scripts) mStart.ui.scripts = mStart.scripts;
  // The sound system is made before anything that plays through it (the UI's clicks, the
  // battle's combat sounds); its banks load with the loading bar below.
  if (!gSoundSystem) {
    KASSERT(mStart.links.makeSound && "the game object is made with the shell's links");
    mOwnSound = mStart.links.makeSound();
    gSoundSystem = mOwnSound.get();
  }
  mUISound = std::make_unique<CSoundUISound>(*gSoundSystem);
  if (!mStart.ui.sound) mStart.ui.sound = mUISound.get();
  mUI = std::make_unique<CUIManager>(mStart.ui);
  SetUIManager(mUI.get());
  mUI->SetHandlerLookup(LookupUIHandler);
  mUI->SetTypeFactory(UI_TYPE_GAMEVIEW, &CUIGameView::Make);
  mUI->SetTypeFactory(UI_TYPE_BONUSCONTROL, &CBonusControl::Make);
  mUI->SetTypeFactory(UI_TYPE_FORCESELECTION, &CUIForceControl::Make);
  for (int32_t type = 0; type < UI_TYPE_COUNT; ++type) {
    if (gExtraFactories[type]) mUI->SetTypeFactory(type, gExtraFactories[type]);
  }

  mSeams = std::make_unique<CGameBattleSeams>(*this, *mUI, mUI->Clock(), *gSoundSystem);
  auto builtins = std::make_unique<CBattleScriptHandler>();
  CKString* tooltipText = &builtins->mUIStrings[0];
  mUI->GetContext().scriptHandler = builtins.get();
  mBattleDisplay = new CBattleDisplay(nullptr, KernelRect{0, 0, UI_VIRTUAL_WIDTH, UI_VIRTUAL_HEIGHT}, mBattleContext,
                                      mSeams->Seams(), *mStart.scripts, std::move(builtins));
  mSeams->Camera().Attach(mBattleDisplay);
  mUI->AddScreen(mBattleDisplay, UILevel{0}, UI_SCREEN_PLAIN);
  mSeams->AttachBattle(mBattleDisplay, tooltipText);
  // The skirmish set-up's random-map tool runs against the battle's built-ins.
  ProgramSkirmishInfo().SetScriptHost(mStart.scripts, mBattleDisplay->GetBuiltinHandler());

  LoadCoreUI();
  LogTimestamp("UILoaded");
  // A script stopped in the debugger waits on its screen: one window message a step, and the
  // screen alone drawn between them.
  CGameScriptDebugger::TWaitSteps steps;
  steps.takeMessage = mStart.links.takeMessage;
  steps.drawFrame = [this] { DrawFrame(); };
  steps.sleep = mStart.links.sleep;
  if (mStart.links.postQuit) steps.postQuit = [postQuit = mStart.links.postQuit] { postQuit(0); };
  mScriptDebugger = std::make_unique<CGameScriptDebugger>(*mUI, std::move(steps));
  ScriptDebuggerInstall(mScriptDebugger.get());
  SetLoadingTexts();

  SetLoadingBar(10);
  gSoundSystem->LoadSfxFiles(nullptr, nullptr);
  // The options screen is filled from the options with the load/save screens; the speeds the
  // player chose last time are the battle screen's from the start.
  ApplySpeedOptions();

  SetLoadingBar(30);
  gSoundSystem->LoadMusicDefs("DATA/MUSIC.TXT", nullptr);
  gSoundSystem->RestartMusic(0);

  SetLoadingBar(50);
  KernelDebugPrint("INITIAL LOAD %d", static_cast<int>(Now() - mStartMs));

  // The unit texture set comes with the battle's drawing.
  SetLoadingBar(60);
  mUI->SetScreenHooks("ARMYLIST", this);
  LogTimestamp("BattleObj");

  LoadTerrainTypes(nullptr);
  mTileSets = std::make_unique<CTileSets>();
  SetLoadingBar(80);

  mObjects = std::make_unique<CObjectManager>();
  SetLoadingBar(100);
  LogTimestamp("Managers");

  ApplyLanguageSelector(false);
  mUI->ShowScreen("MAINMENU");
  mUI->ShowScreen("MAINMENUOVERLAY");
  FindGameViewObjects();

  LogTimestamp("LT");
  mUI->LoadTutorialInfo("DATA/TUT.TXT");
  CUIObject* campaignName = mUI->FindObject("NewCampName");
  if (campaignName && campaignName->GetTypeId() == UI_TYPE_EDITBOX) {
    static_cast<CUIEditBox*>(campaignName)->mNoSpaces = true;
  }

  LogTimestamp("InitDLUI");
  // An install killed halfway must not cost the player the campaign it was replacing.
  RecoverDownloadInstall();
  InitDownloadUI();

  LogTimestamp("Messages");
  ReadSeenMessages();
  LogTimestamp("Ended");
}

CGame::~CGame() { TearDown(); }

const CUITooltipRegions* CGame::GetTooltipRegions() const { return mSeams ? &mSeams->TooltipRegions() : nullptr; }

void CGame::TearDown() {
  // An install under way stops before the scripts its checks compile against go.
  mInstall.reset();
  if (mScriptDebugger && ScriptDebuggerFrontEnd() == mScriptDebugger.get()) ScriptDebuggerInstall(nullptr);
  mScriptDebugger.reset();
  if (mConstructed) WriteSeenMessages();
  // The set-up outlives the game: its tool script and its army list go now.
  ProgramSkirmishInfo().SetScriptHost(nullptr, nullptr);
  ProgramSkirmishInfo().FreeArmyList();
  mCampaign.reset();
  mSeenMessageIds.clear();
  // The globals a campaign's folder pointed at these go with them: a clipboard saved or a
  // game made after this one must never reach them.
  if (gObjectManager == mObjects.get()) gObjectManager = nullptr;
  if (gTileSets == mTileSets.get()) gTileSets = nullptr;
  mObjects.reset();
  mTileSets.reset();
  // The side and squad-template store a battle's loading made, when one did.
  delete gSideArena;
  // The sound stops here; the object goes once nothing that plays through it is left.
  if (mOwnSound) mOwnSound->Shutdown();
  mCoreUI.reset();
  // A battle played from the command line listens to the battle screen (its digest is the
  // screen's order observer): it stops before the screen goes, even when the program is told
  // to quit in the middle of the battle.
  mCommandLineBattle.reset();
  // The battle screen is one of the UI manager's screens and goes with it.
  if (GetUIManager() == mUI.get()) SetUIManager(nullptr);
  mUI.reset();
  mBattleDisplay = nullptr;
  mSeams.reset();
  mUISound.reset();
  if (mOwnSound && gSoundSystem == mOwnSound.get()) gSoundSystem = nullptr;
  mOwnSound.reset();
  if (gGame == this) gGame = nullptr;
}

uint32_t CGame::Now() const { return mStart.ui.clock ? mStart.ui.clock->GetTimeMs() : 0; }

CScriptFunctionHandler* CGame::GetScriptHandler() const {
  return mBattleDisplay ? mBattleDisplay->GetBuiltinHandler() : nullptr;
}

void CGame::LoadCoreUI() {
  mCoreUI = std::make_unique<CUIScript>(*mUI);
  mCoreUI->LoadAll("CORE/UI");
}

void CGame::FindGameViewObjects() {
  mGameView = mUI->FindObject("GAMEVIEW");
  if (!mGameView) KernelFatalError("Failed to find the GAMEVIEW object", __FILE__, __LINE__);
  // The campaign view shows the record's stars, and marks a star the results add.
  if (CUIGameView* view = GetUIGameView()) view->SetAchievementRecord(&mAchievements);
  mAchievements.SetMarkHook([](const char* scenario, uint32_t slot) {
    if (CUIGameView* view = GetUIGameView()) view->MarkAchievement(scenario, static_cast<int32_t>(slot));
  });
  LogTimestamp("BFBB");
  mFeedbackBox = mUI->FindObject("BETAFEEDBACKBOX");
  if (mFeedbackBox && mFeedbackBox->GetTypeId() == UI_TYPE_EDITBOX) {
    auto* box = static_cast<CUIEditBox*>(mFeedbackBox);
    box->mMultiLine = true;
    box->mMaxChars = 1000;
  }
}

void CGame::SetLoadingTexts() {
  mUI->SetLoadingTip("Loading");
  const uint32_t version = GetGameVersion();
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, " (%u.%u.%u)", (version >> 16) & 0xFFu, (version >> 8) & 0xFFu,
                version & 0xFFu);
  const char16_t* beta = gStringStore ? gStringStore->GetString("IDS_LOAD_BETA") : nullptr;
  std::u16string text = beta ? beta : u"";
  mUI->SetObjectText("LoadingBetaMessage", AppendAscii(text, numbers).c_str());
}

void CGame::SetLoadingBar(int32_t percent) {
  LetMessagesThrough(mStart.links);
  CUIObject* bar = mUI->FindObject("LoadingBar");
  if (bar && bar->GetTypeId() == UI_TYPE_PROGRESSBAR) static_cast<CUIProgressBar*>(bar)->SetValue(percent);
  mUI->Update();
  DrawFrame();
}

void CGame::DrawFrame() {
  mUI->BeginFrame();
  if (mStart.display) mStart.display->DrawFrame(*mUI);
}

bool CGame::Update() {
  mSeams->Clock().StartFrame();
  PollDownloads();
  if (mPendingRequest != GAME_REQUEST_NONE) {
    // The language change rebuilds the UI: the rest of the frame waits for the next one.
    if (ActOnRequest()) return true;
  }
  ShowServerMessage();
  CommandLineBattleBeforeFrame();
  mUI->Update();
  CommandLineBattleAfterFrame();
  DrawFrame();
  CommandLineBattleEndFrame();
  UpdateLobbyWait();
  PulseNewContent();
  HandleHotKeys();
  ClearKeyPresses();
  return true;
}

bool CGame::ActOnRequest() {
  // The battle screen's running flag is cleared here once battles run in the game.
  const int32_t code = mPendingRequest;
  switch (code) {
    case GAME_REQUEST_LANGUAGE:
      ChangeLanguage();
      return true;
    case GAME_REQUEST_LOBBY_CLOSE_ALL:
    case GAME_REQUEST_LOBBY_KEEP:
      if (code == GAME_REQUEST_LOBBY_CLOSE_ALL) mUI->CloseAllScreens();
      mUI->ShowScreen("LOBBY");
      break;
    case GAME_REQUEST_SIDE0_WON:
    case GAME_REQUEST_SIDE1_WON:
      EndBattle(code);
      break;
    case GAME_REQUEST_CAMPAIGN_VIEW:
      ShowCampaignView(false, 1);
      break;
    case GAME_REQUEST_QUIT:
      mUI->CloseAllScreens();
      mUI->Window().RequestQuit();
      break;
    default:
      break;
  }
  mPendingRequest = GAME_REQUEST_NONE;
  return false;
}

void CGame::EndBattle(int32_t code) {
  mUI->CloseAllScreens();
  // A battle the command line started belongs to no campaign the player chose: back to the
  // main menu.
  if (mCommandLineBattle) {
    ShowMainMenu();
    return;
  }
  // Only a won single-player battle moves a campaign on; a loss (code 2), a debug or a
  // multiplayer game never does.
  bool finished = false;
  if (mGameType == 0 && code == GAME_REQUEST_SIDE0_WON && mCampaignWin) finished = mCampaignWin();
  if (finished) {
    mUI->CloseScreensFrom(UILevel{1});
    mUI->ShowScreen("EndCampaign");
  } else {
    mUI->ShowScreen("GAMEVIEW");
    mUI->ShowScreen("GAMEVIEWINFO");
    mUI->ShowScreen("QUESTCONTROLS");
  }
  if (gSoundSystem && gSoundSystem->GetCurrentTrack() != 1) gSoundSystem->PlayMusic(1);
}

void CGame::ChangeLanguage() {
  mUI->ShowLoading();
  mUI->CloseAllScreens();
  // The battle screen is one of the two screens the reload keeps.
  mUI->Reload();
  delete gStringStore;
  gStringStore = new CStringStore("DATA/TEXT");
  mCoreUI.reset();
  LoadCoreUI();
  FindGameViewObjects();
  InitDownloadUI();
  if (gOptions) gOptions->Save();
  ShowMainMenu();
  mPendingRequest = GAME_REQUEST_NONE;
  ApplyLanguageSelector(false);
  mUI->ResetLoadingTip();
}

void CGame::UpdateLobbyWait() {
  if (!mUI->IsScreenActive("LobbyTalking")) return;
  const uint32_t waited = Now() - mWaitStartMs;
  if (waited > GAME_LOBBY_WAIT_CANCEL_MS) mUI->ShowObject("LobbyTalkingCancel", true, true);
  const std::u16string text = FormatLobbyWait(gStringStore ? gStringStore->GetString("IDS_WAITING") : nullptr, waited);
  mUI->SetObjectText("LobbyTalkingText", text.c_str());
}

std::u16string FormatLobbyWait(const char16_t* waiting, uint32_t waitedMs) {
  char time[32];
  std::snprintf(time, sizeof time, " %u:%02u", waitedMs / 60000u, waitedMs / 1000u % 60u);
  std::u16string text = waiting ? waiting : u"";
  return AppendAscii(text, time);
}

void CGame::HandleHotKeys() {
  if (mCapturing) {
    if (IsKeyDown(VK_CONTROL) && WasKeyPressed(GAME_KEY_F2)) mCapturing = false;
    TakeScreenshot(static_cast<int32_t>(mCaptureFrame));
    ++mCaptureFrame;
  } else if (WasKeyPressed(GAME_KEY_F2)) {
    if (IsKeyDown(VK_CONTROL)) {
      mCapturing = true;
    } else {
      TakeScreenshot(-1);
    }
  }
  // The lobby's debug turn (Ctrl+Shift+F1 in debug mode) comes with the lobby.
  if (WasKeyPressed(GAME_KEY_F1)) {
    mStart.scripts->SetScriptGlobal("BATTLEHELP", "gShowDebugShortcuts", gTweak[TWEAK_DEBUG_MODE] != 0 ? 1 : 0);
    mUI->ShowScreen("BattleHelpDisplay");
  }
  if (WasKeyPressed(VK_ESCAPE)) {
    if (mUI->IsScreenActive("Loadsave") || mUI->IsScreenActive("Options")) {
      mUI->HideScreen("Loadsave");
      mUI->HideScreen("Options");
    } else if (!mOptionsClosedThisFrame) {
      // Both halves, filled, as the battle's Menu button opens them.
      ToggleOptions();
    }
  }
  mOptionsClosedThisFrame = false;
  // L opens the saved games over the main menu once the load/save screen exists.
}
