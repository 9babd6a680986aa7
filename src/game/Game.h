#pragma once
// CGame: the game's one top-level object. The shell makes it last in start-up (CreateGame),
// runs one game frame per loop step through Update and deletes it at shutdown. It makes the
// UI manager, the battle screen, the sound system and the world's shared definitions, loads
// the core screens, shows the main menu and from then on drives the front end: the pending
// request that other parts leave for the start of the next frame, the server-message popup,
// the lobby wait panel and the front-end hot keys.
//
// Main thread only. While it lives it is the one game (GetGame).
#include "game/campaign/CampaignEntry.h"
#include "game/downloads/ContentCatalogue.h"
#include "game/GameRequests.h"
#include "game/saves/SaveHeader.h"
#include "game/achievements/Achievements.h"
#include "shell/core/ShellGame.h"
#include "ui/seams/UIHooks.h"
#include "ui/files/UIObjectSpec.h"
#include "ui/widgets/UIListBox.h"
#include "world/BattleContext.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CBattleDisplay;
class CCampaign;
class CClipboard;
class IDirect3D9;
class CCommandLineBattle;
class CDownloadInstallJob;
class CParserFile;
class CSavedGame;
class CGameBattleSeams;
class CGameScriptDebugger;
class CUITooltipRegions;
class CObjectManager;
class CTileSets;
class CUIManager;
class CUIObject;
class CUIScript;
class CScriptFunctionHandler;
class CScriptManager;
class CSoundUISound;
struct CLightingSettings;
struct HTTPResult;
struct TCampaignAutosave;
struct TCampaignWinFacts;
struct TDownloadOutcome;

// The per-frame hot keys (virtual-key codes).
inline constexpr int32_t GAME_KEY_F1 = 0x70;
inline constexpr int32_t GAME_KEY_F2 = 0x71;
// The lobby wait panel offers Cancel once the player waited this long.
inline constexpr uint32_t GAME_LOBBY_WAIT_CANCEL_MS = 60000;
inline constexpr const char* GAME_MESSAGES_FILE = "MESSAGES.DAT";

// A message of the game's server, shown once in a popup.
struct TServerMessage {
  int32_t id = 0;
  std::u16string subject;
  std::u16string text;
  bool fromPrivateList = false;  // the server is told when it has been shown
};

// What the battle's SETTINGS.TXT switches: the battle and its map objects are drawn flat.
extern bool gUse2D;

class CGame final : public IShellGame, public CUIHooks {
 public:
  // Builds everything in start-up order (the "TS:" stages of the log). A core UI without a
  // "GAMEVIEW" object is fatal.
  explicit CGame(const TShellGameStart& start);
  ~CGame() override;
  CGame(const CGame&) = delete;
  CGame& operator=(const CGame&) = delete;

  // IShellGame. One frame of the whole game; always true.
  bool Update() override;
  bool MayClose() override { return true; }

  // CUIHooks of the "ARMYLIST" screen: sets up its panel.
  void OnScreenShown(int32_t value) override;

  // The request acted on at the start of the next frame; a later one replaces an earlier one.
  void SetPendingRequest(int32_t code) { mPendingRequest = code; }
  int32_t GetPendingRequest() const { return mPendingRequest; }

  // Draws the loading screen during a long load: lets waiting window messages through, sets
  // the "LoadingBar" (clamped to 0..100) and runs the UI's update and frame.
  void SetLoadingBar(int32_t percent);

  // "TS: <stage>" to the log.
  static void LogTimestamp(const char* stage);

  // "CORE/SETTINGS.TXT", then the campaign's settings file when given: a later file
  // overrides an earlier one only for the keys it holds.
  static void LoadSettings(const char* campaignSettings);
  // Asks the device for a screenshot at the end of this frame: a single one (frame -1) as the
  // first free "SCREENS/Screen_%08d" of the user folder, or a captured movie frame. Does
  // nothing without a device. Returns the path asked for ("" when none could be made).
  std::string TakeScreenshot(int32_t frame);
  // The file the last screenshot or movie frame was asked as.
  const std::string& GetLastScreenshot() const { return mLastScreenshot; }
  // Movie frames are written every frame while capture is on; each frame then lasts one UI tick.
  bool IsCapturing() const { return mCapturing; }

  // Leaves the main menu for the campaign view.
  void ShowCampaignView(bool fromLobby, int32_t flag);
  void ShowMainMenu();
  void ShowGameView();
  void ShowLobbyTalking();
  void ApplySceneLights(const CLightingSettings& lights);

  // The first texture of the name, and the second one when asked, in the award folders of the
  // side's award bits, from the highest bit down; false (textures cleared) when none has it.
  bool FindAwardTextures(int32_t side, int32_t turn, const char* name, uint32_t& texture, const char* secondName,
                         uint32_t* secondTexture);
  // The award folder ("CORE/AWARDS/<bit>") of the side's highest award bit whose folder holds
  // an image of the name (the campaign's copy or the core's); "" when none does.
  std::string FindAwardFolder(int32_t side, int32_t turn, const char* name) const;
  uint32_t GetAwardMask(int32_t side, int32_t turn) const;
  void SetAwardMask(uint32_t mask) { mAwardMask = mask; }
  static bool IsFolder(const char* path);

  // The battle screen's built-ins, every UI script's system handler.
  CScriptFunctionHandler* GetScriptHandler() const;
  CBattleDisplay* GetBattleDisplay() const { return mBattleDisplay; }
  CUIManager& UI() const { return *mUI; }
  // The screen areas with tooltips that the battle's scripts claim while it is drawn.
  const CUITooltipRegions* GetTooltipRegions() const;
  CUIObject* GetGameView() const { return mGameView; }
  // 0 single player, 1 single player in debug mode, 2 and 3 multiplayer (a scenario of
  // "MULTIPLAYER/" or of "CAMPAIGNS/").
  int32_t GetGameType() const { return mGameType; }
  void SetGameType(int32_t type) { mGameType = type; }
  bool IsFromLobby() const { return mFromLobby; }
  // The lobby started the game being played: the way out of it leads back to the lobby.
  void SetFromLobby(bool fromLobby) { mFromLobby = fromLobby; }

  // Starting a scenario (GameScenario.cpp). Makes a campaign folder the current data folder:
  // its settings, sounds, campaign object, terrain, squads, tile and object sets, and its
  // progress; a fresh start clears the save header first. False when the folder's campaign
  // was refused (the rest of the folder is loaded all the same). A withdrawn campaign object
  // of the folder, when given, is resumed instead of a new one made.
  bool SetCampaignPaths(const char* folder, bool fresh, std::unique_ptr<CCampaign> resumed = nullptr);
  // Loads a scenario's map into the battle screen behind "LOADINGBATTLE": the scenario
  // selected in the campaign (none given), a map file by its path without ".RKM" (fullPath), or
  // a scenario of the campaign by name. `mapPath` is a skirmish's map restored from a save.
  // A battle read back from a save, or a campaign battle, opens its force selection. False
  // when no battle could be set up.
  bool LoadBattle(bool fromSave, int32_t playerSide, const char* scenario, bool forEditor, bool fullPath,
                  const char* options, bool skirmish, const char* mapPath = nullptr);
  // The scenario selected in the campaign, as a single-player game (in debug mode with Shift
  // held, a debug game).
  bool StartSelectedScenario();
  // A play-by-mail game from its campaign entry ("<entry>?<options>"): a new game when no turn
  // body is given, else the game the body holds, for the local player's side (-1 none); with
  // `replay` the body's turn is played again. The parsed entry goes to `entry`. False when
  // refused: the entry is not plain, its campaign lacks the scenario (the player is told) or
  // the body is not the entry's game; the caller goes back to the lobby.
  bool StartCampaignScenario(const char* entryText, TCampaignEntry& entry, const void* body, size_t size,
                             int32_t playerSide, bool replay);
  // The script's StartBattle: a scenario of the loaded campaign; nothing without a campaign.
  bool StartBattleFromScript(const char* name);
  // Presses "ok" on the question waiting: false when none waits.
  bool AnswerConfirmYes();
  // Skirmishes (GameSkirmish.cpp). The skirmish of the set-up (ProgramSkirmishInfo): its sides
  // swapped when it asks, single play, its map built by the "SKIRMISH" scenario. False, with
  // the player told, when there is no such scenario or no battle could be set up.
  bool StartSkirmish();
  // The "SKIRMISH" scenario's map for the set-up's campaign, without ".RKM": the campaign's
  // own, else the core's ("CORE/SCENARIOS/SKIRMISH"); "" when neither exists.
  std::string FindSkirmishScenario() const;
  // Sets the battle up on that scenario as a skirmish (the battle asks for it as it starts).
  bool LoadSkirmishBattle();
  // The skirmish screen, its army lists loaded first when none are (it opens only where the UI
  // has one).
  void OpenSkirmishScreen();
  // The campaign scenario the player has chosen (until the campaign view keeps it).
  void SetSelectedScenario(int32_t index);
  // Bit s: the computer plays side s of the battles started from now on.
  // Until one is set, the game mode decides (the computer plays side 1 of a single-player game).
  void SetAISideMask(uint32_t mask) {
    mAISideMask = mask;
    mAISidesGiven = true;
  }
  bool HasAISideMask() const { return mAISidesGiven; }
  // Battles started from now on take `seed` as their first seed instead of the clock's: a test
  // plays a battle begun from the menus as the headless runner plays it.
  void SetBattleSeed(uint32_t seed);
  uint32_t GetAISideMask() const { return mAISideMask; }

  // A battle the command line asks for (--battle): its campaign made current, the computer on
  // the sides of the mask, the first seed given; with a digest file the program quits once the
  // digest is written. False (with a warning) when the battle is not one of a campaign folder.
  bool StartCommandLineBattle(const TBattleOptions& start);
  // A request the battle leaves for the game; a command-line battle's digest lists them.
  void OnBattleRequest(int32_t code);

  // The campaign's win step after a won single-player battle: true when the campaign is
  // finished. SetCampaignPaths sets the loaded campaign's (OnCampaignBattleWon); before any
  // campaign no step is set and the campaign view is shown.
  void SetCampaignWinStep(std::function<bool()> step) { mCampaignWin = std::move(step); }
  // Records a won campaign battle in the progress file and leaves the carry-over autosave:
  // true when the campaign is finished.
  bool OnCampaignBattleWon(const TCampaignWinFacts& facts);

  // The loaded campaign's progress file (in SAVES, named after the campaign's folder).
  void ReadProgress(const char* folder, bool carryOver);
  bool WriteProgress(const char* folder, bool carryOver);
  static std::string GetProgressFileName(const char* folder);

  // The player's record of met achievements: the loaded campaign's (its progress name), read
  // as the campaign is made.
  CAchievements& Achievements() { return mAchievements; }

  // The downloadable content, and its lists as they arrive from the server.
  const CContentCatalogue& GetCatalogue() const { return mCatalogue; }
  void OnMainCatalogueReceived(const HTTPResult& result);
  // False when the reply holds no list that reads (nothing changes).
  bool OnExtraCatalogueReceived(const HTTPResult& result);
  // The main menu pulses its content buttons while the list holds something new.
  bool IsAnnouncingNewContent() const { return mPulseNewContent; }
  // Meanwhile the campaign screen's download button bobs this far either side of its middle
  // place, in pixels from the screen's top, once every 32 frames.
  static constexpr int32_t kDownloadBobMiddle = 16;
  static constexpr int32_t kDownloadBobReach = 12;

  // "CampSelList": a row "CAMPAIGNS/<name>" or "MULTIPLAYER/<name>" for every campaign folder of
  // the working folder.
  void FillCampaignFolderList();
  // "NewCampCopy" names the campaign a new one copies (none when the name is empty or null);
  // "NewCampCopyLess" is shown only while one is chosen.
  void UpdateNewCampaignCopyLabel(const char* copySourceName);

  // Saved games (GameSaves.cpp). The campaign object of a folder, in place of the one before
  // (null when the folder's content is refused); `resumed` (withdrawn) instead of a new one.
  CCampaign* CreateCampaign(const char* folder, std::unique_ptr<CCampaign> resumed = nullptr);
  CCampaign* GetCampaignObject() const { return mCampaign.get(); }
  // The campaign view's list goes back to no campaign.
  void CloseCampaign();
  // The campaign list shows the campaigns of this TYPE (0 at start).
  int32_t GetCampaignScreenFilter() const { return mCampaignScreenFilter; }
  void SetCampaignScreenFilter(int32_t type) { mCampaignScreenFilter = type; }
  TSaveHeader& SaveHeader() { return mSaveHeader; }
  int32_t GetCampaignProgress() const { return mCampaignProgress; }
  void SetCampaignProgress(int32_t progress) { mCampaignProgress = progress; }
  // Bit i: scenario i of the campaign has been won.
  uint32_t GetCompletedMask() const { return mCompletedMask; }
  bool IsSkirmish() const { return mIsSkirmish; }
  void SetSkirmish(bool skirmish) { mIsSkirmish = skirmish; }
  // The game's keys, the [CAMPAIGN] chunk and the battle's sections onto an open file (a save
  // or a turn body); false when something was not written.
  bool WriteSaveGame(std::FILE* file);
  // Saves the game to a file of the user folder under a display name (cut to 31 characters).
  // Nothing is written without a campaign unless the game is a skirmish (true: nothing to
  // save). A save that fails is reported to the player; false then.
  bool SaveGameToFile(const char* name, const char16_t* displayName);
  // Reads a save of the user folder and starts it; false when it could not be read or was
  // refused (the player is told, the game is as it was).
  bool LoadSaveGame(const char* name);
  // Starts the game a parsed save or turn body holds: its header and campaign, then the
  // campaign view (between scenarios) or its battle. False when refused, also when
  // `gameFolder` is given and the game is not one of that campaign folder.
  bool StartScenario(CParserFile& file, int32_t playerSide, const char* scenario, const char* gameFolder = nullptr);
  // Sets the battle of a scenario up for a save's battle sections to be read into: the
  // scenario's name, the map file when it is a skirmish's ("" otherwise), the local player's
  // side (-1 for none). The game's own LoadBattle unless another loader is set.
  using BattleLoader = std::function<bool(const char* scenario, const char* mapPath, int32_t playerSide)>;
  void SetBattleLoader(BattleLoader loader) { mBattleLoader = std::move(loader); }

  // Downloads and server messages (GameDownloads.cpp). Takes every reply of the game's
  // requester tag, each once, in arrival order: the content lists, a package download and its
  // progress, the messages, the version check and the award list.
  void PollDownloads();
  // The private server messages, asked by the lobby once the player has logged in.
  void RequestPrivateMessages();
  // The answer to the news of a newer version: OK quits, and the maker's page of extras for
  // this product opens in the browser once the program has gone.
  void OnNewVersionConfirmed(int32_t ok);
  // The downloads screen's controls; true when the event was consumed.
  bool HandleDownload(const CUIEvent* event);
  // "DownloadList" from the catalogue, by the two toggles.
  void RebuildDownloadList();
  // The custom list dialog's answer: true when accepted (Cancel always is).
  bool CheckCustomDownloadUrl(int32_t ok, const char16_t* text);
  // The catalogue entry being downloaded; -1 when none.
  int32_t GetDownloadingEntry() const { return mDownloadActive ? mDownloadIndex : -1; }

  // A server message waits for the popup, behind those that came before it.
  void AddServerMessage(TServerMessage message) { mServerMessages.push_back(std::move(message)); }
  size_t GetWaitingMessageCount() const { return mServerMessages.size(); }

  // The server messages already seen, as MESSAGES.DAT holds them.
  const std::vector<int32_t>& GetSeenMessageIds() const { return mSeenMessageIds; }
  void AddSeenMessageId(int32_t id) { mSeenMessageIds.push_back(id); }

  // The load/save screen and the options screen (GameLoadSave.cpp). Modes: 0 saved games,
  // 1 the campaign's scenario maps, 2 the running campaign's saves in a given list (the screen
  // itself stays hidden), 3 map clipboards; -1 once the screen is left. Flags bit 0: load
  // only. A null list is "LSLIST".
  void InitLoadSave(int32_t mode, int32_t flags, CUIListBox* list);
  // The "LOADSAVE" handler of both screens; never consumes the event.
  bool HandleLoadSave(const CUIEvent* event);
  void ToggleOptions();
  // Shows the option values on the options screen and applies the two volumes.
  void RefreshOptions();
  // The battle screen's scroll speed and game-speed factor from the options.
  void ApplySpeedOptions();
  int32_t GetLoadSaveMode() const { return mLoadSaveMode; }
  int32_t GetHighestSaveSlot() const { return mHighestSaveSlot; }
  int32_t GetHighestAuto() const { return mHighestAuto; }
  int32_t GetAutosaveSlot() const { return mAutosaveSlot; }
  // The campaign view lets the player save between its battles (nothing sets it until the
  // campaign view is built).
  void SetCampaignViewAllowsSaving(bool allowed) { mCampaignViewAllowsSaving = allowed; }
  // The map clipboard the editor keeps (null until the scenario editor is built); mode 3 reads
  // and writes it, and does nothing without one.
  void SetClipboard(CClipboard* clipboard) { mClipboard = clipboard; }
  // The 32-bit screen sizes of the adapter of at least 640 x 480, each once, sorted.
  static std::vector<std::pair<int32_t, int32_t>> ListScreenModes(IDirect3D9* d3d);
  // The rows "<w>x<h>" of value (h << 16) | w, the current size among them and selected.
  static void FillScreenModes(CUIListBox& rows, const std::vector<std::pair<int32_t, int32_t>>& modes, int32_t width,
                              int32_t height);
  // A scenario map of a campaign ("<campaign folder>::<name>", or a name of the current
  // campaign) opened for the editor, or to play.
  void LoadScenarioFile(const char* entry, bool forEditor = true);
  // Shows "NEWCAMP" for a new campaign folder, its three choices off and no copy source.
  void OpenNewCampaignDialog();
  // A check box of the campaign dialogs shows its state: a button (it takes clicks) or an image.
  static void SetCheckbox(CUIManager& ui, const char* name, bool on);
  // The campaign dialogs' handler (GameCampaignScreens.cpp); true when the event was consumed.
  bool HandleCampaignScreens(const CUIEvent* event);
  // "LanguageList": a row " <name>" for each language of CORE/LANG.TXT, its three-letter code
  // as the value.
  void FillLanguageList();
  // "ChooseCampList" with the campaign folders of the user folder (the installed ones in
  // debug mode with Shift held), then "ChooseCamp"; with none, the new-campaign dialog.
  void OpenCampaignChooser();
  // Opens a scenario of the campaign folder (prefix + campaign) in the scenario editor.
  void CreateEditorScenario(const char* campaign, const char* prefix);
  // What opens the editor once it exists; tests set their own.
  using EditorStarter = std::function<void(const char* campaign, const char* prefix)>;
  void SetEditorStarter(EditorStarter starter) { mEditorStarter = std::move(starter); }
  // What the scenario editor does for the game once installed: save the scenario being edited
  // as a map file (true when it was written), and start its achievements again when a battle
  // is set up (with the scenario file of a battle set up for editing, else null).
  using ScenarioSaver = std::function<bool(const char* mapPath)>;
  using AchievementReset = std::function<void(const char* scenarioPath)>;
  void SetScenarioEditorHooks(ScenarioSaver saver, AchievementReset reset) {
    mScenarioSaver = std::move(saver);
    mAchievementReset = std::move(reset);
  }
  void ResetAutoAchievements(const char* scenarioPath) {
    if (mAchievementReset) mAchievementReset(scenarioPath);
  }

 private:
  void Construct();
  void TearDown();
  uint32_t Now() const;
  void RequestStartupInfo();
  void InitDownloadUI();
  void StartDownload(int32_t index);
  void OnPackageReceived(const HTTPResult& result);
  void ShowDownloadProgress(const HTTPResult& progress);
  // The install of a received package, polled once a frame; its outcome shown when it ends.
  void PollDownloadInstall();
  void ShowInstallProgress(int32_t percent);
  void ShowDownloadOutcome(const TDownloadOutcome& outcome);
  int32_t DrawDownloadRow(CUIListBox& list, const CUIListBoxItem* item, KernelRect& rect, int32_t mode,
                          int32_t state);
  void LoadCoreUI();
  void FindGameViewObjects();
  void SetLoadingTexts();
  void DrawFrame();
  void ApplyLanguageSelector(bool consultSwitch);
  // True when the frame ends with the request (the language change).
  bool ActOnRequest();
  void EndBattle(int32_t code);
  void ChangeLanguage();
  void ShowServerMessage();
  void UpdateLobbyWait();
  void PulseNewContent();
  void AnnounceNewContent();
  // The saved game that carries the units on: written by the saved-game writer.
  bool WriteCampaignAutosave(const TCampaignAutosave& autosave);
  void HandleHotKeys();
  void ReadSeenMessages();
  void WriteSeenMessages() const;
  void RefuseSavedGame();
  // StartScenario's work once the save was read; false when refused (the caller puts back
  // what it replaced).
  bool StartSavedGame(CParserFile& file, const CSavedGame& saved, int32_t playerSide, const char* scenario);
  // A loaded skirmish's sides as its map names them: the side store swapped (and the set-up
  // told so) when the player had taken the second side.
  void TakeSkirmishSides();
  void SetBattleLoadingBar(int32_t percent, bool draw);
  void OpenForceSelection(bool fromSave);
  // Around the frame's UI update: the command-line battle's steps.
  void CommandLineBattleBeforeFrame();
  void CommandLineBattleAfterFrame();
  void CommandLineBattleEndFrame();
  // What the win step needs of the loaded campaign and the battle just won.
  TCampaignWinFacts CampaignWinFacts() const;
  // The highest number N of the "SAVES/N.LSF" files of the user folder; 0 for none.
  static int32_t HighestSaveNumber();
  // The saved games of the user folder, oldest first (only the running campaign's, when asked):
  // each row's text and number and the file it was listed from, the highest number below the
  // limit, and among the campaign's the highest AUTO and the run's own autosave.
  struct TSaveScan {
    struct TRow {
      std::u16string text;
      int32_t number = 0;
      std::string file;
    };
    std::vector<TRow> rows;
    int32_t highestSlot = 0;
    int32_t highestAuto = 0;
    int32_t autosaveSlot = 0;
  };
  TSaveScan ScanSaves(bool campaignOnly) const;
  // The file a load/save row acts on: the one it was listed from, or "SAVES/<n>.LSF" for the
  // new-file row.
  std::string LoadSaveRowFile(UIObjectId list, const CUIListBoxItem& row) const;
  void SaveFromScreen();
  // After a scenario or map clipboard was written: the load/save list again, the file's row chosen.
  void ShowSavedFileRow(const std::string& name, const char* extension);
  void OnOverwriteAnswer(int32_t ok);
  void LoadClipboardFile(const char* name);
  // NEWCAMPOK: the new campaign's folder from the dialog, then its first scenario.
  void CreateNewCampaign();
  // A game of the lobby is being played.
  bool IsLobbyGame() const { return mFromLobby && mGameType >= 2; }

  TShellGameStart mStart;
  int32_t mPendingRequest = 0;
  CUIObject* mGameView = nullptr;
  CUIObject* mFeedbackBox = nullptr;
  CBattleDisplay* mBattleDisplay = nullptr;
  uint32_t mWaitStartMs = 0;
  int32_t mCampaignProgress = 0;
  uint32_t mCompletedMask = 0;
  int32_t mLoadSaveMode = -1;
  int32_t mHighestSaveSlot = 0;
  int32_t mHighestAuto = 0;
  int32_t mAutosaveSlot = 0;
  bool mCampaignViewAllowsSaving = false;
  UIObjectId mLoadSaveList{};
  // The file each row was made from, by the row's order of addition, for each list filled
  // (keyed by the list's id): the carry-over list and LSLIST may both be open.
  std::map<int32_t, std::vector<std::string>> mLoadSaveFiles;
  CUIListBoxItem mSaveRow;
  std::string mDeletePath;
  CClipboard* mClipboard = nullptr;
  // The new-campaign dialog's three choices and copy source, and the chooser's folders.
  uint8_t mNewCampCarryover = 0;
  uint8_t mNewCampMultiplayer = 0;
  uint8_t mNewCampCopyLess = 0;
  std::string mCopySource;
  bool mChooserInstalled = false;
  EditorStarter mEditorStarter;
  ScenarioSaver mScenarioSaver;
  // Set when the load/save panel's Close shut the options in this frame (Esc presses it too).
  bool mOptionsClosedThisFrame = false;
  AchievementReset mAchievementReset;
  bool mPulseNewContent = false;
  CContentCatalogue mCatalogue;
  CAchievements mAchievements;
  // The download under way: a copy of its entry, so that a list arriving meanwhile changes
  // nothing of it.
  TContentEntry mDownloading;
  int32_t mDownloadIndex = -1;
  bool mDownloadActive = false;
  // The received package installing beside the frame; null when none is.
  std::unique_ptr<CDownloadInstallJob> mInstall;
  bool mHideSingleDownloads = false;
  bool mHideMultiDownloads = false;
  std::function<bool(const std::string&)> mDownloadFolderExists;
  int32_t mGameType = 0;
  bool mIsSkirmish = false;
  bool mFromLobby = false;
  uint32_t mCaptureFrame = 0;
  bool mCapturing = false;
  std::string mMovieFolder;
  std::string mLastScreenshot;
  std::deque<TServerMessage> mServerMessages;
  std::vector<int32_t> mSeenMessageIds;
  uint32_t mAwardMask = 0;
  uint32_t mStartMs = 0;
  bool mConstructed = false;
  // The army-list help opens by itself once a run.
  bool mArmyListHelpShown = false;

  std::function<bool()> mCampaignWin;
  BattleLoader mBattleLoader;
  int32_t mSelectedScenario = 0;
  int32_t mCampaignScreenFilter = 0;
  uint32_t mAISideMask = 0;
  bool mAISidesGiven = false;
  std::unique_ptr<CCommandLineBattle> mCommandLineBattle;
  std::vector<int32_t> mBattleRequests;
  TSaveHeader mSaveHeader;
  std::unique_ptr<CCampaign> mCampaign;
  BattleContext mBattleContext;

  std::unique_ptr<CScriptManager> mOwnScripts;
  std::unique_ptr<CUIManager> mUI;
  std::unique_ptr<CGameBattleSeams> mSeams;
  std::unique_ptr<CUIScript> mCoreUI;
  // The script debugger's screen, installed while the game lives.
  std::unique_ptr<CGameScriptDebugger> mScriptDebugger;
  std::unique_ptr<IGameSound> mOwnSound;
  std::unique_ptr<CSoundUISound> mUISound;
  std::unique_ptr<CTileSets> mTileSets;
  std::unique_ptr<CObjectManager> mObjects;
};

// The lobby wait panel's text: the "waiting" string, minutes and two-digit seconds.
std::u16string FormatLobbyWait(const char16_t* waiting, uint32_t waitedMs);

// The game while it lives, else null.
CGame* GetGame();

// Makes the game object (the program's ShellGameFactory).
std::unique_ptr<IShellGame> CreateGame(const TShellGameStart& start);

// A UI type whose objects come from a library above the game (the lobby screen): every game
// made from now on gives its UI manager this factory before it loads the UI files.
void SetGameUITypeFactory(int32_t typeId, UITypeFactory factory);
