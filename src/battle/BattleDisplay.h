#pragma once
// CBattleDisplay: the owner of a battle. It is the battle screen of the UI (id 32768, named
// "BATTLEDISPLAY"), made once with the game and reused for every battle: a battle is set up
// into it and closed again. It holds the battle's sides, scripts, queues and counters, and
// runs headless: what it shows, how it is looked at and what it plays go through the seams
// it is handed (battle/seams/), which the presentation implements and tests replace.
//
// While it lives it is the battle of the battle context it is given (world/BattleContext.h):
// the map, the combat object and the map host that the world's code reaches go through
// that context, which the battle installs.
//
// Main thread only.
#include "battle/BattleVizQueues.h"
#include "battle/ai/BattleComputer.h"
#include "battle/editor/BattleEditMode.h"
#include "battle/effects/BattleEffects.h"
#include "battle/effects/BattleEffectState.h"
#include "battle/flow/ReactionEntry.h"
#include "battle/force/ForcePurchase.h"
#include "battle/orders/BattleOrders.h"
#include "battle/save/BattleSaveGame.h"
#include "battle/screen/BattleResults.h"
#include "battle/screen/MPChatPanel.h"
#include "battle/screen/MapPinPanel.h"
#include "battle/screen/UnitListPanel.h"
#include "battle/seams/AchievementSlot.h"
#include "battle/seams/BattleSeams.h"
#include "battle/setup/BattleSetupRecord.h"
#include "battle/state/BattleLimits.h"
#include "battle/state/BattleScreenState.h"
#include "battle/state/BattleStateStore.h"
#include "battle/turns/BattleTurnFiles.h"
#include "battle/units/CarryoverRecord.h"
#include "battle/units/UnitPictures2D.h"
#include "battle/view/BattleCameraMoves.h"
#include "battle/view/UnitPoses.h"
#include "script/ScriptFunctionHandler.h"
#include "script/ScriptGlobals.h"
#include "ui/manager/UIKeptButtons.h"
#include "ui/objects/UIObject.h"
#include "world/BattleContext.h"
#include "world/map/MapHost.h"
#include "world/units/Side.h"
#include "world/units/SquadAppearance.h"
#include "world/units/UnitBattle.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CBattleMap;
class CBattleTextManager;
class CCampaignAccess;
class CCombat;
class CForceControlPanel;
class CParserChunk;
class CScriptInstance;
class CScriptManager;
class CScriptTrace;
struct MapUnitPlacement;
struct TBattleText;
struct TSkirmishSettings;

class CBattleDisplay : public CUIObject, public CUnitBattle, public CMapHost,
                       private TBattleScreenState {
 public:
  // The screen made once with the game; a battle is set up into it (battle/BattleDisplay.cpp).
  CBattleDisplay(CUIObject* parent, const KernelRect& rect, BattleContext& context, const TBattleSeams& seams,
                 CScriptManager& scripts, std::unique_ptr<CScriptFunctionHandler> builtins);
  ~CBattleDisplay() override;
  void MakeCurrent();

  // CUIObject: drawing and input go to the presenter and input seams (battle/flow/BattleUpdate.cpp).
  void Update(bool active, bool animate) override;
  void Render(float value) override;
  void OnDeactivate() override;
  bool HandleKeyboard(std::uint32_t message, UIWParam wParam, UILParam lParam) override;
  bool HandleMouse(std::uint32_t message, std::int32_t x, std::int32_t y, UIWParam wParam, UILParam lParam) override;
  bool WantsKeyboard() override { return true; }
  bool IsFocusable() override { return true; }

  // CUnitBattle.
  CScriptTrace* GetSyncTrace() override { return mTrace.get(); }
  std::uint32_t GetTurnTick() const override { return static_cast<std::uint32_t>(mTurnTick); }
  CScriptInstance* GetCampaignScript() override;
  void RemoveUnitReference(CUnit& unit) override;

  // CMapHost.
  bool IsPreviewOrEditor() const override { return mPreviewMode || mEditorMode; }
  std::int32_t GetCurrentTurn() const override { return mHalfTurn; }
  const char* GetCampaignFolder() const override;
  const char* GetScenarioName() const override { return mSetup.scenarioName.c_str(); }
  bool IsSkirmishMap() const override { return !mSetup.mapPath.empty(); }
  CBattleTextManager* GetTextManager() override { return mTextManager.get(); }
  // A map's squad texture variants by unit texture folder name.
  std::uint8_t FindSquadTexture(const char* name) override { return SquadAppearance().FindFolder(name); }
  const char* GetSquadTextureName(std::uint8_t index) override { return SquadAppearance().GetTextureName(index); }
  std::int32_t GetEditorRotation() const override { return mEditorBrush.rotation; }
  // The scenario's rain setting, kept to be written back with the map.
  std::int32_t GetRain() const override { return mRain; }
  void SetRain(std::int32_t rain) override { mRain = rain; }
  // The plug-ins' values the scenario editor saved with the map.
  void ReadPluginChunk(CParserChunk& chunk) override;
  // What the squad templates look like, listed for the battle's campaign.
  CSquadAppearance& SquadAppearance() {
    mSquadAppearance.Prepare(GetCampaignFolder());
    return mSquadAppearance;
  }

  // The objects of one battle (battle/BattleDisplay.cpp).
  void CreateCombat();
  void SetMap(std::unique_ptr<CBattleMap> map);
  void CreateTextManager();
  void CreateTrace();

  // Script hooks (battle/BattleDisplayHooks.cpp).
  std::int32_t CallScriptFunction(const char* name, CScriptInstance* script, const TScriptNamedValue* values,
                                  bool* found = nullptr);
  void StartTurnScripts(std::int32_t side);
  void StartTurnPostScripts(std::int32_t side);
  void PostLOSActions();
  void FlagTilesCallback();
  void AfterLOS();
  void BuildVisibilityMask();
  void ShowMoveRange();
  void SetupUnitScript(CUnit& unit, bool runInit);
  bool BlockClickCallback(std::int32_t kind, std::int32_t x, std::int32_t y);
  bool HelpersTakeClick(std::int32_t tileX, std::int32_t tileY);
  std::int32_t ScoreBattle();
  void CheckAchievements();
  std::int32_t TryToCallScenarioFunction(const char* name, const std::int32_t* args, std::int32_t count);
  std::int32_t CallBonusFunction(const char* name, std::int32_t side, std::int32_t x, std::int32_t y,
                                 std::int32_t unit);
  bool IsAITurn();
  CUnit* GetSelectedUnit();
  void SetCurrentSelectedUnit(std::int32_t index);

  // Back ends of built-ins and of the drawing (battle/screen/BattleScreenBackEnds.cpp).
  void ShowSystemTip(const CKString& a, const CKString& b);
  std::uint32_t GetSystemTipCount() const { return mSystemTipCount; }
  const TSystemTip& GetSystemTip(std::uint32_t index) const { return mSystemTips[index]; }
  std::int32_t GetCurrentSelectedUnit();
  void GetTeamPosition(std::int32_t side, std::int32_t team, std::int32_t& x, std::int32_t& y);
  void BuildLightingList();
  const std::vector<std::string>& GetLightingList() const { return mLightingList; }
  void RegisterAchievementFunctions(const CAchievementRecord* player,
                                    TAchievementSlot (&output)[MAX_SCENARIO_ACHIEVEMENTS]);
  void CollectVisibleTiles();
  const CVisibleTiles& GetVisibleTiles() const { return mVisibleTiles; }
  // One of the battle's UI textures (kBattleUITextures), 0 when it is not loaded.
  std::uint32_t GetUITexture(std::uint32_t index) const {
    return index < BATTLE_UI_TEXTURE_COUNT ? mUITextures[index] : 0;
  }
  // The reaction-chance dials and the shots' tracers (battle/screen/BattleScreenBackEnds.cpp).
  std::uint32_t ShowReactionChance(const CUnit& unit, TOverlayVertex* out);
  std::uint32_t GetReactTexture() const { return mReactTexture; }
  std::uint32_t GetTracerTexture() const { return mTracerTexture; }
  void SetUnitAnimation(const CUnit& unit, std::uint32_t man, const char* effect);

  // Bonus cards and unit scripts and pictures (battle/units/BattleUnitScripts.cpp).
  bool AddBonus(std::int32_t side, const char* bonusName);
  void LoadBonus();
  void ReleaseBonusScripts();
  CScriptInstance* LoadUnitScripts(CUnit& unit);
  void LoadUnitTextures2D(const CUnit& unit, TUnitPictures2D& record);
  void SetUnitTurret(CUnit& unit);
  void SetUnitTexture(CUnit& unit, const char* fileName, const char* folder);
  void LogMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A row for the script log: the battle's own log list when it has one, else the list a script
  // named (SetDebugUIObject), scrolled to the row; a row beginning "*" shows the list to a
  // developer.
  void AddLogRow(const char* scriptList, const char* line);
  // The list a script named for the log (SetDebugUIObject).
  void SetScriptLogList(const char* name) { mScriptLogList = name ? name : ""; }

  // The units' life cycle (battle/units/BattleUnitLifeCycle.cpp).
  CUnit* CreateUnit(std::int32_t side, std::uint32_t templateIndex, std::int32_t x, std::int32_t y,
                    std::int32_t heading, std::int32_t startState, std::int32_t menOverride, std::int32_t slot,
                    std::int32_t team);
  CUnit* SpawnUnitNear(std::int32_t side, std::uint32_t templateIndex, std::int32_t x, std::int32_t y,
                       std::int32_t heading, std::int32_t team, std::int32_t carriedTemplate, std::int32_t startState,
                       bool carryOver, std::int32_t radius);
  std::int32_t CreateUnitOnTile(std::int32_t x, std::int32_t y, std::int32_t side, const char* templateName,
                                std::int32_t menOverride, bool allowReplace);
  void CreateMapUnits();
  void SpawnReinforcements(std::int32_t side);
  std::int32_t PlaceCarryoverUnit(std::int32_t x, std::int32_t y, std::int32_t side, const TCarryoverRecord& record);
  void RelinkUnit(CUnit& unit, bool withVisual);
  void EndBattle(std::int32_t winner, std::int32_t delay);

  // Queries of the rest of the engine (battle/queries/BattleQueries.cpp).
  CUnit* FindUnitBySavedRef(std::int32_t value);
  CUnit* FindLoadedUnit(const CUnit& carrier);
  void KillLoadedUnits(const CUnit& carrier);
  bool HasPlacementFlags(const CUnit& unit);
  std::int32_t NextSelectableUnit(std::uint32_t flags, std::int32_t side = -1, std::int32_t after = -1);
  std::uint32_t RemapCarrier(const CUnit& unit) const;
  bool IsLocalCoopOwner(std::int32_t owner);
  std::int32_t GetCoopPhase();
  void SetCoopSide();
  void TakeLobbyCoopSlot();
  bool IsActionManagerIdle(bool log);
  bool IsInputBlocked();
  void UpdateTurnButtons(bool live, bool multiplayer);
  bool IsAnyUnitMoving();
  bool CanEndTurn();
  bool IsForcePurchaseNeeded();
  std::int32_t PlaceObject(std::int32_t x, std::int32_t y, const char* objectSet, const char* objectName);
  static bool IsTextTagOf(const char* tag, const char* name);
  std::int32_t GetControlMode();
  // The mouse button that gives orders went down or up. Held past the hold time over a target it
  // gives the target up, and held as long again it selects the player's unit under the pointer;
  // on the release, true when a hold had taken the press.
  bool OnOrderButton(bool down);
  void OnEffectEnded(std::uint32_t reference);

  void OnManFrameEvent(CUnit& unit, std::uint32_t man);
  bool IsTileHiddenFrom(std::int32_t x, std::int32_t y, std::int32_t side);
  bool IsTileSeenByViewer(std::int32_t x, std::int32_t y) const;

  // Small operations of the battle screen that built-ins call (battle/screen/).
  bool IsTileBlocked(std::uint32_t templateIndex, std::int32_t x, std::int32_t y);
  CBattleDisplay& RebuildTileOccupancy();
  void RemoveTile(std::int32_t x, std::int32_t y, std::uint32_t tileId, bool autoEdge);
  void AddTileTooltip(const CKString& text);
  std::int32_t AttachManEffect(CUnit& unit, std::uint32_t man, std::int32_t effect);
  std::int32_t CallPluginFunction(const char* name, const std::int32_t* args, std::int32_t count);
  CUIObject* GetScenarioList();
  bool CanBuyMoreForces();
  void OpenNewScenarioPanel();
  std::int32_t DrawTileListItem(std::int32_t defIndex, KernelRect& rect, std::uint32_t message);
  // One battle tick (battle/flow/BattleTick.cpp).
  std::int32_t Tick();
  void PlayManEvents();

  // The sight pass (battle/flow/BattleSightPass.cpp).
  void UpdateLineOfSight();

  // Reactions (battle/flow/BattleReactions.cpp).
  void CheckReactions();
  static void SortReactionQueue(TReactionEntry* entries, std::uint32_t count);
  void RunReaction();
  std::uint32_t GetReactionCount() const { return mReactionCount; }
  const TReactionEntry& GetReaction(std::uint32_t index) const { return mReactions[index]; }

  // Back ends of built-ins on tiles and markers (battle/screen/BattleDisplayBackEnds.cpp).
  std::int32_t PlaceTile(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t rotation, bool autoEdge);
  std::int32_t GetTileOnTile(std::int32_t layer, std::int32_t x, std::int32_t y) const;
  void ShowEffectMarker(float x, float y, const char* animFile, std::int32_t effect, std::int32_t id,
                        std::int32_t showSide, std::uint32_t minimapColour);
  void HideEffectMarker(std::int32_t id);

  // The battle's objects and seams (battle/BattleDisplay.cpp); a missing seam is a fatal report.
  void CloseBattle();
  bool HasBattle() const { return mMap != nullptr; }

  CBattleClock& Clock();
  CBattleView& View();
  CBattlePresenter& Presenter();
  CBattleSound& Sound();
  CBattleAssets& Assets();
  CBattleUI& UI();
  CBattleInput& Input();
  CGameContext& Game();
  CBattleLobby& Lobby();
  CBattleMetrics& Metrics();

  BattleContext& GetContext() { return mContext; }
  CScriptManager& GetScriptManager() { return mScripts; }
  CScriptFunctionHandler* GetBuiltinHandler() const { return mBuiltins.get(); }
  CBattleMap* GetMap() const { return mMap.get(); }
  CCombat* GetCombat() const { return mCombat.get(); }
  CSide& GetSide(std::uint32_t side) { return mSides[side]; }
  const CSide& GetSide(std::uint32_t side) const { return mSides[side]; }
  const CSide* GetSides() const { return mSides; }
  // The battle screen's state, to read (battle/state/): whatever changes it outside the battle
  // goes through a named method of the screen.
  const TBattleScreenState& State() const { return *this; }

  // What the rest of the program changes in that state, one named change each
  // (battle/BattleDisplayState.cpp), where no part of the screen (below) owns it.
  void SetOptionSpeeds(float scroll, float gameSpeed);
  void SetPointerTile(std::int32_t x, std::int32_t y);
  void SetUITooltipColour(std::uint32_t colour);
  // Switches and texts the scripts set.
  void ExtendScenarioUIRect(const KernelRect& area);
  void SetTileDisplay(bool on);
  void SetTileDisplayTexture(std::uint32_t index, std::uint32_t texture);
  void KeepTileDisplayOn(bool keep);
  void SetTransient(std::int32_t value);
  void MarkScriptSkirmish();
  void ClearStateWord();
  void SetCompassNorth(std::int32_t degrees);
  void SetNoStop(bool noStop);
  void SkipFirstPlayerTurn();
  void DisableStartTurnPanel();
  void SetWeather(std::int32_t weather);
  void SetStyleIndex(std::uint32_t style);
  void LockUI(bool locked);
  void HideCustomUI(bool hidden);
  void SetBriefingArgs(const char* const* texts, std::int32_t count);
  // The universal variables and arrays the scripts keep.
  CScriptGlobals& UniversalVars() { return mUniversalVars; }
  CScriptGlobals* UniversalArrays() { return mUniversalArrays; }
  void SetLightingSlot(std::uint32_t slot, std::int32_t choice);
  void SetScenarioNames(const char* name, const std::string& path);
  // The game's hold on a battle it loads or watches.
  void SetLobbyGame(bool lobbyGame);
  void ClearBattleFlags();
  // The headless runner's hold on a battle it plays, sends or replays.
  void SetSelectionIndex(std::int32_t index);
  void SetLocalCoopSlot(std::int32_t slot);
  // The unit of an id (side * 1000 + index), or null.
  CUnit* GetUnit(std::int32_t unitId);

  std::int32_t WeatherInForce() const { return mWeather == 1 || mWeather == 2 ? mWeather : 0; }

  // Set-up and the start of a battle (battle/setup/BattleSetup.cpp).
  void InitBattle(const TBattleSetupRecord& setup, bool fromSave, bool editor);
  void ReadMapView(const char* campaign);
  void ApplyMapView(CParserChunk* chunk);
  void SetupForcePurchase();
  // The points side `side` may spend on its force: the map's, or what FORCE_POINTS_CALLBACK gives.
  std::int32_t SideForcePoints(std::int32_t side);
  void ApplyDefaultForce();
  void BeginBattle();
  void LookAtFirstUnit();
  void FinishForceSelection();
  static void OnFinishForceConfirm(std::int32_t answer);
  void ShowForceSelect(bool skip);
  // A skirmish on a built map (battle/setup/SkirmishStart.cpp).
  bool StartSkirmish(const TSkirmishSettings& settings);
  std::int32_t CoopPointsShare(std::int32_t points) const;

  // The turn sequence (battle/turns/BattleTurns.cpp).
  void StartFirstTurn();
  void PlaceCarriedOverUnits();
  void StartSideTurn(std::int32_t side);
  void BeginTurn(std::int32_t side);
  void EndTurn();
  bool RequestEndTurn();
  void OnEndTurnButton();
  void EndDeployment();
  void AppendCoopEndRecord();
  void CoopEliminationCheck();
  bool CoopPhaseContinuesTurn();
  void EndCoopPhase();

  // The battle update (battle/flow/BattleUpdate.cpp).
  void RunUpdateTick();
  void StepHoldSelection();
  void RunUpdatePass(std::int32_t mode);
  std::int32_t DetectWinner();
  void OpenEndOfBattle();
  void CollectCarryover();
  void ShowScenarioTip();

  // The hot keys (battle/flow/BattleHotKeys.cpp).
  void HandleHotKeys();
  bool WriteEditorDump();
  void ForceWin();
  void DestroySideOne();

  // The confirmations (battle/turns/BattleConfirmations.cpp).
  void CompleteEndTurn();
  void UpdateForceControl();
  void Surrender();
  bool SurrendersOwnPartOnly();
  void ExitBattle();
  void OnBattleEnded();

  // The battle screen's controls, the UI files' DEPLOYHANDLER (battle/screen/BattleUICommands.cpp),
  // and the force panel (battle/setup/BattleSetup.cpp).
  bool OnUICommand(const CUIEvent& event, CUIObject* control);
  void OnScenarioEditorCommand(const CUIEvent& event, CUIObject& control);
  void OpenScenarioEditorPanel(const CUIEvent& event, CUIObject& control);
  void OnScenarioSelectCommand(const CUIEvent& event, CUIObject& control);
  void CompleteForcePurchase();
  TForcePlacements ForcePlacements();
  bool IsForceOffer(const MapUnitPlacement& placement);
  void StoreForceMapCorners();
  void FillForcePanel(std::int32_t side);
  CForceControlPanel* ForcePanel();

  // The parts of the screen, one concern each: the scenario editor's mode (battle/editor/), the
  // camera's moves (battle/view/), the results and the panels of pins, units and chat (battle/screen/),
  // the computer (battle/ai/), the queues, the effects, the byte store (battle/state/), the turn
  // files, their sending and their replay (battle/turns/), the orders (battle/orders/) and the
  // saved game's sections (battle/save/).
  CBattleEditMode& EditMode() { return mEditMode; }
  CBattleCameraMoves& CameraMoves() { return mCameraMoves; }
  const CBattleCameraMoves& CameraMoves() const { return mCameraMoves; }
  CBattleResults& Results() { return mResults; }
  CMapPinPanel& MapPins() { return mMapPinPanel; }
  const CMapPinPanel& MapPins() const { return mMapPinPanel; }
  CUnitListPanel& UnitList() { return mUnitListPanel; }
  CMPChatPanel& Chat() { return mChatPanel; }
  CBattleComputer& Computer() { return mComputer; }
  CBattleVizQueues& Viz() { return mViz; }
  const CBattleVizQueues& Viz() const { return mViz; }
  CBattleEffects& Effects() { return mEffects; }
  const CBattleEffects& Effects() const { return mEffects; }
  CBattleStateStore& StateStore() { return mStateStore; }
  CBattleTurnFiles& TurnFiles() { return mTurnFiles; }
  CBattleOrders& Orders() { return mOrders; }
  CBattleSaveGame& SaveGame() { return mSaveGame; }

  // The select lists and text markers (battle/screen/BattleSelectLists.cpp).
  void FillScenarioSelectList();
  void FillPluginSelectList();
  TBattleText* FindFreeTextMarker(std::int32_t id, bool create);

  // The battle screen's panels (battle/screen/BattlePanels.cpp).
  void ShowBriefing(std::int32_t flag);
  void UpdateBriefing();
  void DrawScenarioUI();
  void SelectBonus(std::int32_t index);
  void CancelBonus(bool send);
  void LayoutSystemTips();
  void UpdateBonusIcons();
  bool OnBonusButton(std::int32_t id);

  void FillScenEdBonusList();

  // Plug-ins (battle/plugins/BattlePlugins.cpp).
  void LoadPlugins(const char* folder);
  void ClosePlugin(const CScriptInstance* script);
  void ReleasePlugins();
  bool PluginClick(std::int32_t tileX, std::int32_t tileY, std::int32_t modifier);


  // The side whose view the battle's own state follows (objects seen, the scripts' show side):
  // while a received turn replays, the sender's, so that the replay keeps to his battle
  // whichever side this screen shows.
  std::int32_t StateViewingSide() const { return mReplayViewer >= 0 ? mReplayViewer : mViewingSide; }

 private:
  // The battle's own helpers and tests change the state directly (battle/state/BattleStateAccess.h).
  friend struct TBattleStateAccess;
  // The screen's parts change the map, the units and the state as the screen's own code does.
  friend class CBattleEditMode;
  friend class CBattleCameraMoves;
  friend class CBattleResults;
  friend class CMapPinPanel;
  friend class CUnitListPanel;
  friend class CMPChatPanel;
  friend class CBattleComputer;
  friend class CBattleVizQueues;
  friend class CBattleEffects;
  friend class CBattleStateStore;
  friend class CBattleTurnFiles;
  friend class CBattleOrders;
  friend class CBattleSaveGame;
  template <class T>
  T& Need(T* seam, const char* name);
  // Restoring a battle (battle/BattleDisplay.cpp).
  void ResetBattleState();
  void ReleaseBattleObjects();
  void ClearSides();
  // Parts of the unit life cycle (battle/units/).
  bool CanSpawnOn(std::uint32_t templateIndex, std::int32_t x, std::int32_t y);
  std::int64_t TerrainMoveCost(std::uint32_t templateIndex, std::int32_t x, std::int32_t y);
  void QueueReinforcementPopup(std::int32_t side, std::uint32_t group);
  bool IsReinforcementPopupShown(const TVizItem& item);
  void ReleaseUnitVisuals();
  void ReleaseUnit(CUnit& unit);
  void RemoveEditedUnit(CUnit& unit);
  std::uint32_t FindBattleTexture(const char* folder, const char* name, std::string* foundName = nullptr);
  // Parts of the set-up (battle/setup/BattleSetup.cpp).
  bool MultiplayerForcePurchase() const;
  void LoadBattleScripts(const TBattleSetupRecord& setup, const char* campaign, CCampaignAccess* archive);
  CScriptInstance* AddBattleScript(std::uint32_t id, const char* campaign, const char* campaignPath,
                                   const char* corePath);

  // What the screen works with: the battle's objects and seams, its sides and its parts. Its
  // state is TBattleScreenState's.
  BattleContext& mContext;
  BattleContext* mPreviousContext = nullptr;
  TBattleSeams mSeams;
  CScriptManager& mScripts;
  std::unique_ptr<CScriptFunctionHandler> mBuiltins;
  std::string mScriptLogList;
  std::unique_ptr<CBattleMap> mMap;
  std::unique_ptr<CCombat> mCombat;
  std::unique_ptr<CBattleTextManager> mTextManager;
  CSquadAppearance mSquadAppearance;
  std::unique_ptr<CScriptTrace> mTrace;
  // The battle's two sides: their units and placements.
  CSide mSides[MAX_BATTLE_SIDES];
  CBattleEditMode mEditMode{*this};
  CBattleCameraMoves mCameraMoves{*this};
  CBattleResults mResults{*this};
  CMapPinPanel mMapPinPanel{*this};
  CUnitListPanel mUnitListPanel{*this};
  CMPChatPanel mChatPanel{*this};
  CBattleComputer mComputer{*this};
  CBattleVizQueues mViz{*this};
  CBattleEffects mEffects{*this};
  CBattleStateStore mStateStore{*this};
  CBattleTurnFiles mTurnFiles{*this};
  CBattleOrders mOrders{*this};
  CBattleSaveGame mSaveGame{*this};
  // The system tips' and the bonus cards' buttons, laid out every frame.
  CUIKeptButtons<MAX_SYSTEM_TIPS> mTipButtons;
  CUIKeptButtons<BATTLE_MAX_BONUS_BUTTONS> mBonusButtonsKept;
};

// The answers to the battle's confirmations (1 yes): a multiplayer end of turn, a
// co-operative surrender, the battle's exit and the editor's exit.
void OnConfirmEndTurn(std::int32_t answer);
void OnConfirmSurrender(std::int32_t answer);
void OnConfirmExitBattle(std::int32_t answer);
void OnConfirmLeaveEditor(std::int32_t answer);

// The battle screen, set by its constructor; null before the game made it.
CBattleDisplay* GetBattleDisplay();
