#pragma once
// The battle screen's presenter in a window: each frame of the battle drawn through the
// engine in the battle frame's order, and the combat sounds kept up with the battle.
#include "battle/seams/BattlePresenter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class CBattleDisplay;
class CBattleEnginePasses;
class CBattleFramePasses;
class CBattleViewInput;
class CSFXCombat;
class CSquadManager;
class CSquadModelSet;

// The award folder of a player (0, 1, or 2 for the co-operative partner) that holds an image
// of that name, "" when none does: the game knows its players' awards.
using TUnitIconAwardLookup = std::function<std::string(std::int32_t player, const char* name)>;

// "UNITICONS<side id>.TGA", the unit icon sheet of a side id.
std::string UnitIconSheetName(std::int32_t sideId);

class CBattleViewPresenter final : public CBattlePresenter {
 public:
  CBattleViewPresenter();
  ~CBattleViewPresenter() override;

  // The battle screen it draws (null: none, nothing is drawn) and its passes; the passes are
  // made with the battle screen.
  void Attach(CBattleDisplay* battle);
  CBattleEnginePasses* Passes() { return mEngine.get(); }
  // Passes that stand in front of the engine's (a benchmark's probe that forwards to them),
  // null for the engine's own.
  void WatchPasses(CBattleFramePasses* watcher) { mWatcher = watcher; }
  // The attached battle screen's mouse, keys and order bar (null without one).
  CBattleViewInput* Input() { return mInput.get(); }
  // The combat sounds: their channels follow every frame and their unit loops every tick.
  void SetSounds(CSFXCombat* sounds) { mSounds = sounds; }
  // The USE2D setting the units are made under (null: off), and the players' award images.
  void SetUse2DSetting(const bool* use2D) { mUse2D = use2D; }
  void SetIconAwardLookup(TUnitIconAwardLookup lookup) { mAwardLookup = std::move(lookup); }
  // The meshes and textures of the attached battle's squad templates (null before one).
  CSquadManager* Squads() { return mSquads.get(); }
  // A unit's model set; null when it has none.
  CSquadModelSet* GetUnitVisual(std::int32_t unitId);

  void Render(float value) override;
  bool IsWatched() const override { return true; }
  void OnBattleTick() override;
  // Spot animations, markers, stars and the scenario list come with the battle's effects
  // and panels; an animation's particles follow the battle's effect that it started. One that
  // is neither a visual step nor a marker (a crater's smoke) has no slot in the battle: its
  // name is an effect played where it stands, for looks only.
  void StartSpotAnimation(const TSpotAnimation& animation) override;
  // The named effect's particles on the man (for looks only).
  void PlayManEffect(std::int32_t unitId, std::uint32_t man, const char* effect) override;
  void RestartManTracer(std::int32_t unitId, std::uint32_t man) override;
  // The sheets of side 0's and side 1's side ids and of the co-operative partner (in game mode
  // 3; else side 0's), each from its player's award folder when it has one, else from the UI
  // textures; chosen on first use and again after a refresh.
  std::uint32_t GetUnitIconSheet(std::int32_t sheet) override;
  void RefreshUnitIconSheets() override;
  // A unit's model set: flat under USE2D when its template has flat art, else its template's
  // squad mesh (loaded with a device only) in the map's texture variant, with its turret frame.
  void CreateUnitVisual(std::int32_t unitId, std::uint32_t squadTemplate) override;
  void FreeUnitVisual(std::int32_t unitId) override;
  void SetUnitTexture(std::int32_t unitId, std::uint32_t texture) override;
  // The battle's new effect on a man emits its particles from now on.
  void AttachManEffect(std::int32_t instance, std::int32_t unitId, std::uint32_t man) override;
  void DrawTexturedQuad(const TTexturedQuad& quad) override;
  // Each battle starts with the visibility mask and the minimap to build, and no particles.
  void PrepareBattle(const TBattlePresentationSetup& setup) override;
  void PrepareMap() override {}
  void HideEffectMarker(std::int32_t) override {}
  void RefreshUnitTexture(std::int32_t unitId) override;
  void ClearOrderButtons() override;
  // "ForceAchStar0" to 4, as the results screen's stars show.
  void ShowForceStars(const TAchievementSlot* slots, std::uint32_t count) override;
  void FillScenarioList() override {}

 private:
  // A flat unit's pictures and their placement (from its description when it has one).
  void SetFlatArt(CSquadModelSet& set, std::int32_t unitId, const std::string& asset);

  CBattleDisplay* mBattle = nullptr;
  std::unique_ptr<CBattleEnginePasses> mEngine;
  CBattleFramePasses* mWatcher = nullptr;
  std::unique_ptr<CBattleViewInput> mInput;
  CSFXCombat* mSounds = nullptr;
  std::unique_ptr<CSquadManager> mSquads;
  // By unit id: presentation only, never iterated for anything the battle decides.
  std::map<std::int32_t, std::unique_ptr<CSquadModelSet>> mUnitVisuals;
  const bool* mUse2D = nullptr;
  TUnitIconAwardLookup mAwardLookup;
  std::uint32_t mIconSheets[3] = {};
  bool mIconSheetsChosen = false;
  bool mFirstFrame = true;
  // The battle tick the unit loops last followed: half-turn and turn tick.
  std::int32_t mLoopHalfTurn = -1;
  std::int32_t mLoopTick = -1;
};
