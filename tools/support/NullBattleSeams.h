/*
 * Lets battle code run with its outside services replaced by stubs that return fixed answers or
 * values built from the call's own arguments. The stub classes hold no fields of their own, so a
 * setter's value is forgotten and calls may come in any order or number without changing a later
 * answer. CNullBattleSeams owns one object of each class and hands out their addresses together.
 * Because every method is marked override, a changed signature in a base class fails to compile
 * here, and a new pure virtual must get an answer here before the bundle can be built.
 */
#pragma once
// Battle seams that do nothing: time stands at 0, the camera never moves, nothing is drawn or
// played (every bank is empty), every texture and font is 0 and no battle animation exists, no
// key or click is taken, the game is single-player with no campaign and no skirmish and every
// option 0, the lobby knows no one and sends nothing; scripts draw on a 1024 x 768 screen where
// every text measures 0 x 0 and no texture or list box exists. `Seams()` bundles one of each
// for a battle screen.
#include "battle/seams/BattleAssets.h"
#include "battle/seams/BattleClock.h"
#include "battle/seams/BattleInput.h"
#include "battle/seams/BattleLobby.h"
#include "battle/seams/BattleMetrics.h"
#include "battle/seams/BattlePresenter.h"
#include "battle/seams/BattleSeams.h"
#include "battle/seams/BattleSound.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/BattleView.h"
#include "battle/seams/GameContext.h"

class CNullBattleClock : public CBattleClock {
 public:
  // Two readings always differ by 0, so a duration measured with this clock never grows: a loop
  // that waits for time to pass would not end, and a timeout never falls due.
  std::uint32_t GetTimeMs() override { return 0; }
  // A frame lasts 0 ms, so movement scaled by it stays put, and code that divides by the frame
  // time has to handle zero first.
  std::uint32_t GetFrameTimeMs() override { return 0; }
};

class CNullBattleView : public CBattleView {
 public:
  void CreateCamera(float, float, float) override {}
  void SetFieldOfView(float) override {}
  void SetCameraRotation(float) override {}
  bool UpdateCameraFrame(float, float, bool, bool) override { return false; }
  // Overwrites the whole frame with a value-initialised one, so nothing the caller had in it
  // before the call survives.
  void GetCameraFrame(TBattleCameraFrame& frame) override { frame = TBattleCameraFrame{}; }
  // Answers true for any coordinates, even those outside a map, so code that asks first takes its
  // on-screen branch and goes on to call the other stubs.
  bool IsTileOnScreen(std::int32_t, std::int32_t) override { return true; }
};

class CNullBattlePresenter : public CBattlePresenter {
 public:
  void Render(float) override {}
  void StartSpotAnimation(const TSpotAnimation&) override {}
  void PlayManEffect(std::int32_t, std::uint32_t, const char*) override {}
  void RestartManTracer(std::int32_t, std::uint32_t) override {}
  std::uint32_t GetUnitIconSheet(std::int32_t) override { return 0; }
  void RefreshUnitIconSheets() override {}
  void CreateUnitVisual(std::int32_t, std::uint32_t) override {}
  void FreeUnitVisual(std::int32_t) override {}
  void SetUnitTexture(std::int32_t, std::uint32_t) override {}
  void AttachManEffect(std::int32_t, std::int32_t, std::uint32_t) override {}
  void DrawTexturedQuad(const TTexturedQuad&) override {}
  void PrepareBattle(const TBattlePresentationSetup&) override {}
  void PrepareMap() override {}
  void HideEffectMarker(std::int32_t) override {}
  void RefreshUnitTexture(std::int32_t) override {}
  void ClearOrderButtons() override {}
  void ShowForceStars(const TAchievementSlot*, std::uint32_t) override {}
  void FillScenarioList() override {}
  void OnBattleTick() override {}
};

class CNullBattleSound : public CBattleSound {
 public:
  void FadeOutMusic() override {}
  void SwitchMusicChannel(std::int32_t) override {}
  void PlayMusic(std::int32_t) override {}
  void PlayUnitSound(std::int32_t, std::int32_t) override {}
  void PlayUnitSFX(std::int32_t, std::int32_t, std::int32_t) override {}
  void PlayUnitUISFX(std::int32_t, std::int32_t, std::int32_t) override {}
  void PlaySFX(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
  void PlayUISFX(std::int32_t, std::int32_t) override {}
  // With a count of 0 there is no valid sample index; a caller that picks one by remainder must
  // test the count before dividing.
  std::int32_t GetSampleCount(std::int32_t) override { return 0; }
  void PlayManSound(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
};

class CNullBattleAssets : public CBattleAssets {
 public:
  std::uint32_t LoadTexture(const char*) override { return 0; }
  std::uint32_t CreateSolidTexture(std::uint32_t, std::int32_t, std::int32_t) override { return 0; }
  void ReleaseTexture(std::uint32_t) override {}
  // Both sizes are set even though the result is false, so a caller that ignores the result reads
  // 0 and not an uninitialised variable.
  bool GetTextureSize(std::uint32_t, std::int32_t& width, std::int32_t& height) override {
    width = height = 0;
    return false;
  }
  std::int32_t FindFont(const char*) override { return 0; }
  // The answer is -1 and not 0, a value no real tick count can have, so it cannot be mistaken for
  // an animation of zero length.
  std::int32_t GetBattleAnimTicks(const char*) override { return -1; }
  const CBattleAnimRegistry* LoadBattleAnims(const char*) override { return nullptr; }
  void PushTextureFolder(const char*) override {}
  void PopTextureFolder() override {}
  void SetTextureFallbackFolder(const char*) override {}
};

class CNullBattleUI : public CBattleUI {
 public:
  void ShowScreen(const char*) override {}
  void HideScreen(const char*) override {}
  void ShowObject(const char*, bool, bool) override {}
  void SetScreenStateFlag(const char*, std::uint8_t) override {}
  void SetObjectText(const char*, const char16_t*) override {}
  // The callback is dropped without being called, neither now nor later, so steps that run only
  // from it do not happen under this stub.
  void ShowConfirm(const char16_t*, BattleConfirmCallback) override {}
  void ShowError(const char16_t*) override {}
  void ShowLoading() override {}
  void GetScreenSize(std::int32_t& width, std::int32_t& height) override {
    width = 1024;
    height = 768;
  }
  // Collapses the box onto its top left corner, keeping the position but no extent: a box with
  // left 10 and top 20 gives {10, 20, 10, 20}, whatever the text, its length or the font.
  KernelRect MeasureText(const char16_t*, std::int32_t, const KernelRect& box, std::uint32_t) override {
    return KernelRect{box.left, box.top, box.left, box.top};
  }
  void DrawText(const char16_t*, const KernelRect&, std::uint32_t, std::int32_t, std::uint32_t, std::uint32_t, float) override {}
  std::uint32_t FindTexture(const char*, const char*) override { return 0; }
  void DrawQuad(std::uint32_t, const KernelRect&, float, float, float, float, std::uint32_t) override {}
  void ExtendDirtyRect(const KernelRect&) override {}
  void AddTooltipRegion(const KernelRect&, const char16_t*, std::uint8_t) override {}
  void SetDrawnObjectTooltip(const char16_t*) override {}
  void SetDrawnObjectTexture(const char*, const char*, std::uint32_t) override {}
  void AddLogLine(const char*, const char*) override {}
  void AddTileQuad(std::uint32_t, std::int32_t, std::int32_t, std::int32_t, float, float, float, float,
                   std::uint32_t) override {}
};

class CNullBattleInput : public CBattleInput {
 public:
  bool HandleKeyboard(std::uint32_t, UIWParam, UILParam) override { return false; }
  bool HandleMouse(std::uint32_t, std::int32_t, std::int32_t, UIWParam, UILParam) override { return false; }
  bool IsKeyDown(std::int32_t) override { return false; }
  bool WasKeyPressed(std::int32_t) override { return false; }
  bool AnyKeyPressed() override { return false; }
};

class CNullGameContext : public CGameContext {
 public:
  // Stays GAME_MODE_SINGLE even after SetGameMode, which discards its argument; a test that needs
  // another mode must override this method.
  std::int32_t GetGameMode() override { return GAME_MODE_SINGLE; }
  const char* GetCampaignFolder() override { return ""; }
  CScriptInstance* GetCampaignScript() override { return nullptr; }
  // Reads 0 for every name, also straight after SetOption wrote something else to it.
  std::int32_t GetOption(const char*) override { return 0; }
  void SetOption(const char*, std::int32_t) override {}
  void SetPendingRequest(std::int32_t) override {}
  // Null means there is no variable to read or write through, so callers must check the pointer
  // before using it; FindCampaignArray answers the same way.
  std::int32_t* FindCampaignVar(const char*) override { return nullptr; }
  std::int32_t* FindCampaignArray(const char*) override { return nullptr; }
  void ResetAutoAchievements(const char*) override {}
  void SetBonusBaseValue(const char*, std::int32_t, std::int32_t) override {}
  std::int32_t GetBonusBaseValue(const char*, std::int32_t) override { return 0; }
  std::int32_t GetBonusValue(const char*, std::int32_t, const char*) override { return 0; }
  std::uint32_t GetBonusValuesChecksum() override { return 0; }
  std::uint32_t GetArmyListChecksum() override { return 0; }
  void SetGameMode(std::int32_t) override {}
  CAchievementRecord* GetAchievementRecord() override { return nullptr; }
  bool IsScenarioSelection() override { return false; }
  bool IsSkirmish() override { return false; }
  // A signed loop from 0 up to -1 runs no times, but a comparison with 0 does not match, and
  // converted to a 32-bit unsigned type the count becomes 4294967295.
  std::int32_t GetMissionCount() override { return -1; }
  const char* GetMissionName(std::int32_t) override { return ""; }
  std::uint32_t GetCompletedMissions() override { return 0; }
  const std::int32_t* GetCarryoverSlot(std::int32_t, std::int32_t, std::int32_t) override { return nullptr; }
  void StartBattleFromScript(const char*) override {}
  void StartSkirmishFromScript() override {}
  void LoadSkirmishBattle() override {}
  void SetChosenMission(std::int32_t) override {}
  void InitLoadSave(std::int32_t, std::int32_t, const char*) override {}
};

class CNullBattleLobby : public CBattleLobby {
 public:
  const char* GetPlayerName(std::int32_t) override { return ""; }
  bool IsReplayable() override { return false; }
  // Reports failure and leaves the turn's bytes unused, so a caller sees a turn that was not sent.
  bool SendTurn(const std::vector<std::uint8_t>&, bool, bool) override { return false; }
  std::int32_t ProcessReplies() override { return 0; }
  const char* GetLocalPlayerName() override { return ""; }
  std::int32_t GetLocalSide() override { return 0; }
};

class CNullBattleMetrics : public CBattleMetrics {
 public:
  void SendMetric(const char*, std::int32_t, std::int32_t) override {}
  void UploadErrorLog() override {}
};

// Holds the stubs by value, so they live exactly as long as this struct.
struct CNullBattleSeams {
  CNullBattleClock clock;
  CNullBattleView view;
  CNullBattlePresenter presenter;
  CNullBattleSound sound;
  CNullBattleAssets assets;
  CNullBattleUI ui;
  CNullBattleInput input;
  CNullGameContext game;
  CNullBattleLobby lobby;
  CNullBattleMetrics metrics;

  // The bundle is made of the addresses of this object's members, so the object must outlive
  // whatever uses the result; calling this on a temporary leaves dangling pointers. A copy of the
  // struct has members of its own, and its bundle points to those. The initialisers are positional
  // and must follow the order TBattleSeams expects.
  TBattleSeams Seams() {
    return TBattleSeams{&clock, &view, &presenter, &sound, &assets, &ui, &input, &game, &lobby, &metrics};
  }
};
