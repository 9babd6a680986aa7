#pragma once
// The battle screen's presenter in a window: each frame of the battle drawn through the
// engine in the battle frame's order, and the combat sounds kept up with the battle.
#include "battle/seams/BattlePresenter.h"

#include <cstdint>
#include <memory>

class CBattleDisplay;
class CBattleEnginePasses;
class CSFXCombat;

class CBattleViewPresenter final : public CBattlePresenter {
 public:
  CBattleViewPresenter();
  ~CBattleViewPresenter() override;

  // The battle screen it draws (null: none, nothing is drawn) and its passes; the passes are
  // made with the battle screen.
  void Attach(CBattleDisplay* battle);
  CBattleEnginePasses* Passes() { return mEngine.get(); }
  // The combat sounds: their channels follow every frame and their unit loops every tick.
  void SetSounds(CSFXCombat* sounds) { mSounds = sounds; }

  void Render(float value) override;
  void OnBattleTick() override;
  // Spot animations, man effects, unit visuals and icon sheets, order buttons, markers, stars
  // and the scenario list come with the unit visuals and the battle panels.
  void StartSpotAnimation(const TSpotAnimation&) override {}
  void PlayManEffect(std::int32_t, std::uint32_t, const char*) override {}
  std::uint32_t GetUnitIconSheet(std::int32_t) override { return 0; }
  void RefreshUnitIconSheets() override {}
  void CreateUnitVisual(std::int32_t, std::uint32_t) override {}
  void FreeUnitVisual(std::int32_t) override {}
  void SetUnitTexture(std::int32_t, std::uint32_t) override {}
  void AttachManEffect(std::int32_t, std::int32_t, std::uint32_t) override {}
  void DrawTexturedQuad(const TTexturedQuad& quad) override;
  // Each battle starts with the visibility mask and the minimap to build.
  void PrepareBattle(const TBattlePresentationSetup& setup) override;
  void PrepareMap() override {}
  void HideEffectMarker(std::int32_t) override {}
  void RefreshUnitTexture(std::int32_t) override {}
  void ClearOrderButtons() override {}
  void ShowForceStars(const TAchievementSlot*, std::uint32_t) override {}
  void FillScenarioList() override {}

 private:
  CBattleDisplay* mBattle = nullptr;
  std::unique_ptr<CBattleEnginePasses> mEngine;
  CSFXCombat* mSounds = nullptr;
  bool mFirstFrame = true;
  // The battle tick the unit loops last followed: half-turn and turn tick.
  std::int32_t mLoopHalfTurn = -1;
  std::int32_t mLoopTick = -1;
};
