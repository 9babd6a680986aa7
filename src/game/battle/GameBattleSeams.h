#pragma once
// The battle screen's seams as the game gives them: time from the UI's clock, keys from the
// shell's key table, screens and objects through the UI manager, combat sounds through the
// sound system, metrics through the kernel's sink, and the game object as the game context.
// The lobby sends nothing until it exists. The view is the battle's camera, its listener the
// combat sounds'; the battle is drawn by battleview/'s presenter with the UI's textures and fonts.
#include "battle/seams/BattleAssets.h"
#include "battle/seams/BattleClock.h"
#include "battle/seams/BattleInput.h"
#include "battle/seams/BattleLobby.h"
#include "battle/seams/BattleMetrics.h"
#include "battle/seams/BattlePresenter.h"
#include "battle/seams/BattleSeams.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/BattleView.h"
#include "battle/seams/GameContext.h"
#include "battleview/frame/BattleCamera.h"
#include "battleview/BattleViewAssets.h"
#include "battleview/BattleViewPresenter.h"
#include "battleview/sound/SFXCombat.h"
#include "battleview/sound/SfxWorld.h"
#include "shell/core/SoundSeams.h"
#include "ui/widgets/UITooltipRegions.h"

#include <memory>

class CBattleDisplay;
class CGame;
class CKString;
class CUIClock;
class CUIManager;
class CUnit;

class CGameBattleClock final : public CBattleClock {
 public:
  explicit CGameBattleClock(CUIClock& clock) : mClock(clock) {}
  std::uint32_t GetTimeMs() override;
  std::uint32_t GetFrameTimeMs() override { return mFrameMs; }
  // The game's frame start: the length of the frame that ended.
  void StartFrame();
  // The battle reads this time, its first seed among it, instead of the clock's: a seeded
  // battle plays as the headless runner plays it.
  void SetFixedTime(std::uint32_t time) {
    mFixed = true;
    mFixedTime = time;
  }

 private:
  CUIClock& mClock;
  std::uint32_t mFrameStart = 0;
  std::uint32_t mFrameMs = 0;
  bool mStarted = false;
  bool mFixed = false;
  std::uint32_t mFixedTime = 0;
};

// Held keys and pressed edges of the shell's key table; messages are the battle view's.
class CGameBattleInput final : public CBattleInput {
 public:
  // The messages go to the presenter's input handlers (none without a presenter).
  explicit CGameBattleInput(CBattleViewPresenter* presenter = nullptr) : mPresenter(presenter) {}
  bool HandleKeyboard(std::uint32_t message, UIWParam wParam, UILParam lParam) override;
  bool HandleMouse(std::uint32_t message, std::int32_t x, std::int32_t y, UIWParam wParam, UILParam lParam) override;
  bool IsKeyDown(std::int32_t key) override;
  bool WasKeyPressed(std::int32_t key) override;
  bool AnyKeyPressed() override;

 private:
  CBattleViewPresenter* mPresenter;
};

class CGameBattleUI final : public CBattleUI {
 public:
  // The presenter draws the quads scripts lay on tiles (none without one).
  explicit CGameBattleUI(CUIManager& ui, CBattleViewPresenter* presenter = nullptr) : mUI(ui), mPresenter(presenter) {}
  void ShowScreen(const char* name) override;
  void HideScreen(const char* name) override;
  void ShowObject(const char* name, bool visible, bool recurse) override;
  void SetScreenStateFlag(const char* name, std::uint8_t value) override;
  void SetObjectText(const char* name, const char16_t* text) override;
  void ShowConfirm(const char16_t* text, BattleConfirmCallback callback) override;
  void ShowError(const char16_t* text) override;
  void ShowLoading() override;
  bool IsScreenShown(const char* name) override;
  void CloseScreensFrom(std::int32_t level) override;
  void GetScreenSize(std::int32_t& width, std::int32_t& height) override;
  KernelRect MeasureText(const char16_t* text, std::int32_t font, const KernelRect& box, std::uint32_t flags) override;
  void DrawText(const char16_t* text, const KernelRect& rect, std::uint32_t flags, std::int32_t font,
                std::uint32_t colour, std::uint32_t shadowColour, float scale) override;
  std::uint32_t FindTexture(const char* folder, const char* name) override;
  void DrawQuad(std::uint32_t texture, const KernelRect& rect, float u0, float v0, float u1, float v1,
                std::uint32_t colour) override;
  // The battle's scenario-UI area grows by what the scripts draw.
  void ExtendDirtyRect(const KernelRect& area) override;
  // Areas of the screen with their tooltips, for the battle's tooltip (in 1024 x 768 units).
  void AddTooltipRegion(const KernelRect& area, const char16_t* tooltip, std::uint8_t id) override;
  CUITooltipRegions& Regions() { return mRegions; }
  // A font of the UI by name (font 0 when there is none).
  std::int32_t FindFont(const char* name);
  // On the battle's current UI object (an order button while its hooks run).
  void SetDrawnObjectTooltip(const char16_t* text) override;
  void SetDrawnObjectTexture(const char* folder, const char* name, std::uint32_t colour) override;
  void AddLogLine(const char* listName, const char* text) override;
  // Into the tile marks of the frame being drawn, while its unit-tile hooks run.
  void AddTileQuad(std::uint32_t texture, std::int32_t x, std::int32_t y, std::int32_t mode, float u0, float v0,
                   float u1, float v1, std::uint32_t colour) override;

 private:
  CUIManager& mUI;
  CBattleViewPresenter* mPresenter;
  CUITooltipRegions mRegions;
};

// The play-by-mail lobby the battle talks to, installed by the lobby screen while it exists;
// null leaves the battle with a lobby of no game.
void SetGameBattleLobby(CBattleLobby* lobby);
CBattleLobby* GetGameBattleLobby();

class CGameBattleLobby final : public CBattleLobby {
 public:
  const char* GetPlayerName(std::int32_t side) override { return L() ? L()->GetPlayerName(side) : ""; }
  const char* GetLocalPlayerName() override { return L() ? L()->GetLocalPlayerName() : ""; }
  std::int32_t GetLocalSide() override { return L() ? L()->GetLocalSide() : 0; }
  std::int32_t GetSideToMove() override { return L() ? L()->GetSideToMove() : -1; }
  std::int32_t GetGameSide() override { return L() ? L()->GetGameSide() : -1; }
  bool IsOnlineVersusGame() override { return L() && L()->IsOnlineVersusGame(); }
  bool IsReplayable() override { return L() && L()->IsReplayable(); }
  bool HasDownloadedTurn() override { return L() && L()->HasDownloadedTurn(); }
  bool LoadDownloadedTurn() override { return L() && L()->LoadDownloadedTurn(); }
  bool SendTurn(const std::vector<std::uint8_t>& turnFile, bool chatOnly, bool winnerSet) override {
    return L() && L()->SendTurn(turnFile, chatOnly, winnerSet);
  }
  void KeepSentTurnNote(const std::string& note) override {
    if (L()) L()->KeepSentTurnNote(note);
  }
  bool SentTurnNote(std::string& note) override { return L() && L()->SentTurnNote(note); }
  void LogGameInfo() override {
    if (L()) L()->LogGameInfo();
  }
  std::int32_t ProcessReplies() override { return L() ? L()->ProcessReplies() : 0; }

 private:
  static CBattleLobby* L() { return GetGameBattleLobby(); }
};

class CGameBattleMetrics final : public CBattleMetrics {
 public:
  void SendMetric(const char* name, std::int32_t value, std::int32_t flag) override;
  void UploadErrorLog() override;
};

// The combat sounds' world: the battle's map, ground and units. A unit's looping sounds are
// the ambient list of its men's animation, its varied sounds its squad template's lists.
class CGameSfxWorld final : public ISfxWorld {
 public:
  explicit CGameSfxWorld(CGame& game) : mGame(game) {}
  int32_t MapWidth() const override;
  int32_t MapHeight() const override;
  float GroundHeight(float x, float y) const override;
  uint32_t UnitCount() const override;
  int32_t UnitIdAt(uint32_t index) const override;
  bool UnitTile(int32_t unit, int32_t& x, int32_t& y) const override;
  bool UnitLoopHas(int32_t unit, int32_t sample) const override;
  int32_t UnitPickLoop(int32_t unit) override;
  int32_t UnitRandomSfx(int32_t unit, uint32_t type) override;

 private:
  const CUnit* FindUnit(int32_t unit) const;

  CGame& mGame;
};

// What the battle reads of the game and leaves for it.
class CGameBattleContext final : public CGameContext {
 public:
  explicit CGameBattleContext(CGame& game) : mGame(game) {}
  std::int32_t GetGameMode() override;
  const char* GetCampaignFolder() override;
  bool UsesFlatUnits() override;
  CScriptInstance* GetCampaignScript() override;
  std::int32_t GetOption(const char* name) override;
  void SetOption(const char* name, std::int32_t value) override;
  void ShowMainMenu() override;
  void LoadScenarioFile(const char* file, bool editing) override;
  void SetPendingRequest(std::int32_t code) override;
  void ShowLobbyTalking() override;
  std::int32_t* FindCampaignVar(const char* name) override;
  std::int32_t* FindCampaignArray(const char* name) override;
  std::int32_t* GetCarryoverArea(std::int32_t side) override;
  void WriteDebugSave(const char* file, const char* name) override;
  bool WriteSavedGame(std::FILE* file) override;
  void ResetAutoAchievements(const char* scenarioPath) override;
  // The game's bonus-value table.
  void SetBonusBaseValue(const char* name, std::int32_t side, std::int32_t value) override;
  std::int32_t GetBonusBaseValue(const char* name, std::int32_t side) override;
  std::int32_t GetBonusValue(const char* name, std::int32_t side, const char* base) override;
  void ReloadBonusValues() override;
  std::uint32_t GetBonusValuesChecksum() override;
  std::uint32_t GetArmyListChecksum() override;
  void SetCampaignScreenFilter(std::int32_t type) override;
  void SetGameMode(std::int32_t mode) override;
  CAchievementRecord* GetAchievementRecord() override;
  bool IsScenarioSelection() override { return false; }
  bool IsSkirmish() override;
  std::int32_t GetMissionCount() override;
  const char* GetMissionName(std::int32_t mission) override;
  std::uint32_t GetCompletedMissions() override;
  const std::int32_t* GetCarryoverSlot(std::int32_t mission, std::int32_t side, std::int32_t slot) override;
  void StartBattleFromScript(const char* scenario) override;
  std::uint32_t GetAISideMask() override;
  void StartSkirmishFromScript() override;
  void LoadSkirmishBattle() override;
  void SetChosenMission(std::int32_t mission) override;
  void InitLoadSave(std::int32_t mode, std::int32_t flag, const char* listObject) override;

 private:
  CGame& mGame;
};

// One of each, for the game's battle screen.
class CGameBattleSeams {
 public:
  CGameBattleSeams(CGame& game, CUIManager& ui, CUIClock& clock, IGameSound& sound);
  TBattleSeams Seams();
  CGameBattleClock& Clock() { return mClock; }
  // The battle screen the presenter draws, and the text its tooltip FUNCTIONs write.
  void AttachBattle(CBattleDisplay* battle, CKString* scriptText);
  // The battle's camera, attached to the battle screen once the game has made it.
  CBattleCamera& Camera() { return mView; }
  CUITooltipRegions& TooltipRegions() { return mUI.Regions(); }

 private:
  CGame& mGameObject;
  CGameBattleClock mClock;
  CBattleCamera mView;
  CBattleViewPresenter mPresenter;
  CBattleViewAssets mAssets;
  CGameBattleUI mUI;
  CGameBattleInput mInput;
  CGameBattleContext mGame;
  CGameBattleLobby mLobby;
  CGameBattleMetrics mMetrics;
  CGameSfxWorld mSfxWorld;
  CSoundSfxChannels mChannels;
  CSFXCombat mCombat;
  CSoundBattleSound mSound;
};
