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
#include "battle/state/BattleScreenState.h"

class CBattleDisplay : public CUIObject, public CUnitBattle, public CMapHost,
                       private TBattleScreenState {
 public:
  // Builds the battle screen below `parent` (null for a screen of its own) over `rect` in
  // 1024 x 768 units. `context` becomes the battle context while the battle screen lives; the
  // seams and the script manager are the caller's; `builtins` is the system handler every
  // battle script is compiled against, and the battle screen keeps it. A UI manager must be
  // installed: the plug-in root is registered with it.
  CBattleDisplay(CUIObject* parent, const KernelRect& rect, BattleContext& context, const TBattleSeams& seams,
                 CScriptManager& scripts, std::unique_ptr<CScriptFunctionHandler> builtins);
  ~CBattleDisplay() override;
  // Makes this screen the battle again (its context installed, GetBattleDisplay): for a host
  // that keeps more than one battle screen and switches between them.
  void MakeCurrent();

  // CUIObject: the battle screen's drawing and input go to the presenter and input seams.
  void Update(bool active, bool animate) override;
  void Render(float value) override;
  // Hiding the battle screen closes the battle, unless the game asked to keep it once.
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
  // What the squad templates look like, listed for the battle's campaign.
  CSquadAppearance& SquadAppearance() {
    mSquadAppearance.Prepare(GetCampaignFolder());
    return mSquadAppearance;
  }

  // The next hide of the battle screen keeps the battle (the flag is used up by it).
  void KeepBattleOnNextHide() { mKeepBattle = true; }
  bool IsKeepingBattle() const { return mKeepBattle; }

  // The objects of one battle, made by the set-up and released by CloseBattle. The combat
  // object's first seed is the clock's time.
  void CreateCombat();
  void SetMap(std::unique_ptr<CBattleMap> map);
  void CreateTextManager();
  // A new, empty script trace of the battle's draws.
  void CreateTrace();
  // The two visualisation queues, made by the set-up; queue 0 alone takes camera steps.
  void CreateVizQueues();
  CVizQueue* GetVizQueue(std::uint32_t index) const { return mVizQueues[index].get(); }
  // Plays both queues for one battle tick: every step that is done at once and the first that
  // needs time. In the editor or the preview every step is dropped unseen.
  void PlayVizQueues();
  void PlayVizQueue(std::uint32_t index);
  // Ends the head step of whichever queue has the id at its head.
  void FinishVizItem(std::uint32_t sequenceId);
  // Once per battle tick while a camera step holds both queues: moves the camera one step and
  // ends the camera step when the camera has arrived.
  void StepCameraWait();
  bool IsCameraWaiting() const { return mCameraWait != 0; }
  // Once per battle tick: the tile text timers count down; a tile leaves the list when its
  // timer is out.
  void StepTileTimers();
  const std::vector<std::uint32_t>& GetTileTimers() const { return mTileTimers; }

  // Script hooks (battle/BattleDisplayHooks.cpp). The one calling convention: the FUNCTION
  // of that name (without regard to case) in the instance, each named value bound to the
  // first parameter of its name; 0 and *found false when the instance is null or lacks the
  // FUNCTION. `values` ends with an empty name, or is null.
  std::int32_t CallScriptFunction(const char* name, CScriptInstance* script, const TScriptNamedValue* values,
                                  bool* found = nullptr);
  // The start of a side's turn: the side's bonus scripts' STARTTURN_ FUNCTIONs, then STARTTURN
  // of the plug-ins, the core rules and the scenario, then the map objects' turn FUNCTIONs.
  void StartTurnScripts(std::int32_t side);
  // STARTTURNPOST of the plug-ins, the core rules and the scenario.
  void StartTurnPostScripts(std::int32_t side);
  // After a line-of-sight pass: POSTLOSACTIONS of the plug-ins and the scenario.
  void PostLOSActions();
  // Once per tick: FLAG_TILES_CALLBACK of the selected unit that may act.
  void FlagTilesCallback();
  // After a line-of-sight pass or a change of selection: the overlay marks, the move
  // display of the selected unit, the marks of what its orders could target and the fog mask.
  void AfterLOS();
  // The fog mask of what the viewing side sees now (mVisibilityMask), for the fog texture.
  void BuildVisibilityMask();
  // Marks the tiles the selected unit can reach (bit 0 of each tile's mark byte).
  void ShowMoveRange();
  // A unit joins the battle: its turn and trigger FUNCTIONs are found, and with `runInit`
  // its INIT_ FUNCTIONs run. A unit script without STARTTURN is a fatal report.
  void SetupUnitScript(CUnit& unit, bool runInit);
  // A click at screen pixels (x, y) offered to the selected unit's script; true when taken.
  bool BlockClickCallback(std::int32_t kind, std::int32_t x, std::int32_t y);
  // The battle's score for side 0, 0..100, kept in mScore.
  std::int32_t ScoreBattle();
  // Runs the scenario's achievement FUNCTIONs not yet met.
  void CheckAchievements();
  // The scenario's FUNCTION of that name, when it takes at most `count` values; else 0.
  std::int32_t TryToCallScenarioFunction(const char* name, const std::int32_t* args, std::int32_t count);
  // The FUNCTION in every bonus script of the side that has it; the last result, or
  // BONUS_FUNCTION_MISSING.
  std::int32_t CallBonusFunction(const char* name, std::int32_t side, std::int32_t x, std::int32_t y,
                                 std::int32_t unit);
  // Whether the computer moves now: in single-player and co-operative play while side 1 is to move.
  bool IsAITurn();
  // The selected unit of the side to move, or null.
  CUnit* GetSelectedUnit();
  // Selects unit `index` of the side to move, or nothing for -1 or an index beyond the side's
  // units; outside the deployment phase the selection's move display follows (AfterLOS).
  void SetCurrentSelectedUnit(std::int32_t index);

  // Back ends of built-ins and of the drawing (battle/screen/BattleScreenBackEnds.cpp).
  // A tip of two texts; beyond eight the oldest goes.
  void ShowSystemTip(const CKString& a, const CKString& b);
  std::uint32_t GetSystemTipCount() const { return mSystemTipCount; }
  const TSystemTip& GetSystemTip(std::uint32_t index) const { return mSystemTips[index]; }
  // The id of the selected unit of the side to move, -1 without a selection.
  std::int32_t GetCurrentSelectedUnit();
  // The average tile of the team's members that are alive, not carried and on the map (0, 0
  // when none), kept in the map's record of the team. Side and team out of range are fatal.
  void GetTeamPosition(std::int32_t side, std::int32_t team, std::int32_t& x, std::int32_t& y);
  // The lighting files a scenario may use: the campaign's, then the core's, by name once, and
  // the map's three lighting slots as positions in that list (from 1; 0 none).
  void BuildLightingList();
  const std::vector<std::string>& GetLightingList() const { return mLightingList; }
  // Registers the scenario's ACHIEVEMENT_ FUNCTIONs (at most five) and fills one slot for
  // each with its name and whether `player` has met it (none met without a record).
  void RegisterAchievementFunctions(const CAchievementRecord* player,
                                    TAchievementSlot (&output)[MAX_SCENARIO_ACHIEVEMENTS]);
  // The tiles the camera may see this frame, from the view seam's camera.
  void CollectVisibleTiles();
  const CVisibleTiles& GetVisibleTiles() const { return mVisibleTiles; }
  // The scenario editor's brush (battle/screen/BattleEditorBrush.cpp): a cell offset turned by
  // the brush's rotation, and the painting at the cursor once a frame in editor mode.
  void RotateEditorOffset(std::int32_t& x, std::int32_t& y) const;
  void EditorPaintStep();
  std::int32_t GetEditorRotation() const override { return mEditorBrush.rotation; }
  // The editor's operations at the cursor (battle/screen/BattleEditorMapOps.cpp). The brush's
  // object at its map point: snapped to the object's placement point (an edge object with Ctrl
  // held stays where it is put), turned and scaled; false when nothing was placed (no object,
  // an object without terrain, 8192 objects).
  bool PlaceMapObject();
  // The picked objects moved to the drag tile, each keeping its offset within its own tile.
  void DragMapObjects();
  // With Delete held the unit on the cursor tile goes (what it carries first); else a unit of
  // the brush's template is loaded into the unit there (when it carries none yet) or placed on
  // the empty tile for the editor's side; a side holds at most 64.
  void EditUnitAtCursor();
  // The reinforcement tool on the unit at (x, y) and the unit it carries: their group bits
  // become `code` (0 none, else group + 1); with `ownSideOnly` only a unit of the editor's side
  // is touched. Placements stored, the points shown again.
  void GroupUnitAtTile(std::int32_t x, std::int32_t y, std::uint8_t code, bool ownSideOnly);
  // The panels' team for the unit at (x, y) while a team panel is open: the AI data panel
  // (kind 1) gives its team to a unit of side 1, and to one of side 0 only with Ctrl held; the
  // co-op panel (kind 2) to any unit. Placements stored; true when a unit joined.
  bool AssignUnitTeam(std::int32_t x, std::int32_t y, std::int32_t kind, std::int32_t team, bool ctrl);
  // The clipboard put down centred on (x, y): its tiles, objects and units as the copy options
  // say; units only where the tile is free and the side has room. Placements stored.
  void PasteEditorClipboard(CClipboard& clipboard, std::int32_t x, std::int32_t y);
  // A new map of the new-scenario panel's size with a 16-tile border round it, its units made
  // from its placements; filled with the base tile of the editor's tile set unless the editor's
  // no-fill option is on or `keepTiles` keeps the old map's content (moved by the offsets).
  // False when the size is refused.
  bool NewScenario(bool keepTiles);
  // The texts the editor made for the scenario's markers and goals since its last save go, as
  // the edit is thrown away (a new scenario, leaving the editor, another scenario opened): the
  // next save must not write them into a campaign's table. Shared marker strings, the texts a
  // saved scenario keeps in its table and every other text stay.
  void DropUnsavedEditorTexts();
  // The tile a new scenario is filled with: the default ground when the editor's tile set (or
  // the default set) holds it, else the set's first tile; -1 without tiles.
  std::int32_t NewScenarioBaseTile() const;
  // One of the battle's UI textures (kBattleUITextures), 0 when it is not loaded.
  std::uint32_t GetUITexture(std::uint32_t index) const {
    return index < BATTLE_UI_TEXTURE_COUNT ? mUITextures[index] : 0;
  }
  // The results screen's casualty icons under the UI object of that name, made again on every
  // fill (battle/screen/BattleResultsDisplay.cpp); the deploy/fight button's background in the
  // side icon of the side to move.
  void FillKillsDisplay(const char* name);
  void ReleaseKillsDisplay();
  void DeployFightBack();
  // The results screen "Results" (same file): each squad type's kills and losses, the
  // scenario's achievement stars, and the achievements met in this battle added to the
  // player's record, which is saved. While the screen shows, the per-frame update turns the
  // met stars to done one by one, the last star first (AnimateResultsStar).
  void FillResults();
  // What the results add to the player's record: the scenario's achievements by slot, those
  // met in this battle added to the record once, and the record saved. False when the record
  // could not be written; true without a record.
  bool RecordAchievements(TAchievementSlot (&slots)[MAX_SCENARIO_ACHIEVEMENTS]);
  void AnimateResultsStar(std::int32_t star);
  void UpdateResultsStars();
  static constexpr UIObjectId KILLS_DISPLAY_FIRST_ID{static_cast<std::int32_t>(0xB5410111u)};
  // The reaction-chance dial of a unit, when the squads have REACTIONCHANCE, the unit stands
  // on the map alive and the battle is no editor or preview: its vertices (at most
  // REACTION_CHANCE_ENTRIES x REACTION_CHANCE_TRIANGLES x 3) and their count, else 0.
  std::uint32_t ShowReactionChance(const CUnit& unit, TOverlayVertex* out);
  // The dials' texture.
  std::uint32_t GetReactTexture() const { return mReactTexture; }
  // The shots' tracer texture.
  std::uint32_t GetTracerTexture() const { return mTracerTexture; }
  // Plays an effect on one man of the unit.
  void SetUnitAnimation(const CUnit& unit, std::uint32_t man, const char* effect);

  // Bonus cards and unit scripts and pictures (battle/units/BattleUnitScripts.cpp).
  // Gives the side the bonus card's script (campaign copy first) and runs its STARTTURN_
  // FUNCTIONs; false when the side has 16 already or the card does not exist.
  bool AddBonus(std::int32_t side, const char* bonusName);
  // Loads the bonus scripts the map names for both sides again, dropping (with a message)
  // names no bonus file has.
  void LoadBonus();
  // Releases every bonus script of both sides.
  void ReleaseBonusScripts();
  // The unit's script, found for its template in the campaign, then the core folder, then the
  // campaign's and the core $DEFAULT.BSF; none of them is a fatal report.
  CScriptInstance* LoadUnitScripts(CUnit& unit);
  // The flat pictures of the unit's template and their description (shipped data: a broken
  // description is fatal).
  void LoadUnitTextures2D(const CUnit& unit, TUnitPictures2D& record);
  // The unit's has-turret byte from its template's model frames, read without a device: how
  // its men turn to fire is the same with or without a window, whatever the USE2D setting.
  void SetUnitTurret(CUnit& unit);
  // The squad texture `fileName` for every man of the unit, from `folder` (null: the unit
  // texture folder). A name that is not one plain file name is refused: the unit's texture
  // then becomes none.
  void SetUnitTexture(CUnit& unit, const char* fileName, const char* folder);
  // A message line for the battle's log.
  void LogMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // The units' life cycle (battle/units/BattleUnitLifeCycle.cpp).
  // The one creation routine: a unit of the template on tile (x, y) of the side, at `slot` (or
  // appended for -1), its script loaded and set up. Not yet on the map. Null when the side is
  // full; more than 8 men is fatal.
  CUnit* CreateUnit(std::int32_t side, std::uint32_t templateIndex, std::int32_t x, std::int32_t y,
                    std::int32_t heading, std::int32_t startState, std::int32_t menOverride, std::int32_t slot,
                    std::int32_t team);
  // A unit on the tile or the nearest free one within `radius` rings, put on the map; with a
  // carried template a second unit loaded into it. Null when no tile or no slot is free.
  CUnit* SpawnUnitNear(std::int32_t side, std::uint32_t templateIndex, std::int32_t x, std::int32_t y,
                       std::int32_t heading, std::int32_t team, std::int32_t carriedTemplate, std::int32_t startState,
                       bool carryOver, std::int32_t radius);
  // A unit of the named template on the tile, put on the map; on a full side, with
  // `allowReplace`, it takes the slot of the first unit off the map, else of the first dead
  // one. Its id, or -1.
  std::int32_t CreateUnitOnTile(std::int32_t x, std::int32_t y, std::int32_t side, const char* templateName,
                                std::int32_t menOverride, bool allowReplace);
  // Both sides built from the map's placements.
  void CreateMapUnits();
  // The reinforcement groups of the side due at this half-turn.
  void SpawnReinforcements(std::int32_t side);
  // A campaign's carried-over unit on the tile; its index, or -1.
  std::int32_t PlaceCarryoverUnit(std::int32_t x, std::int32_t y, std::int32_t side, const TCarryoverRecord& record);
  // After a unit table was read back: the unit's script by its id, its carrier from its
  // stored reference, and with `withVisual` its model and script set up again.
  void RelinkUnit(CUnit& unit, bool withVisual);
  // The battle's result: the first winner stays. The end-of-battle screen follows after
  // `delay` ticks (the default when it is not above 0).
  void EndBattle(std::int32_t winner, std::int32_t delay);

  // Queries of the rest of the engine (battle/queries/BattleQueries.cpp).
  std::int32_t GetUnitId(const CUnit& unit) const { return unit.GetId(); }
  // The unit of either side whose saved self-reference is `value`, or null.
  CUnit* FindUnitBySavedRef(std::int32_t value);
  // The first unit loaded on the carrier, or null.
  CUnit* FindLoadedUnit(const CUnit& carrier);
  // Every unit loaded on the carrier loses all its men.
  void KillLoadedUnits(const CUnit& carrier);
  // The unit's own placement flag, or bits 1-2 of the flag byte of its side's placement at
  // its tile.
  bool HasPlacementFlags(const CUnit& unit);
  // The first unit after `after` (default the selected unit; wrapping to the first) of the side
  // (default the side to move) that stands in play, is this player's, is not loaded, removed
  // or dead, and (unless bit 0 of `flags`) has not acted this turn; -1 when none.
  std::int32_t NextSelectableUnit(std::uint32_t flags, std::int32_t side = -1, std::int32_t after = -1);
  // A loaded unit's carrier as the battle state stores it: side << 24 | (index + 1), 0 none.
  std::uint32_t RemapCarrier(const CUnit& unit) const;
  // Co-operative play: whether this player owns what the owner value names; the partner's
  // phase (0 or 1; -1 outside co-operative play and in the enemy's phase).
  bool IsLocalCoopOwner(std::int32_t owner);
  std::int32_t GetCoopPhase();
  // Picks this machine's side in multiplayer play.
  void SetCoopSide();
  // In co-operative play, this machine's partner is the side the lobby's record of the game
  // gives its player; without a lobby game the slot stays as it is.
  void TakeLobbyCoopSlot();
  // Whether the visual queues and reactions are done (a wait for a move counts as done).
  bool IsActionManagerIdle(bool log);
  bool IsInputBlocked();
  // The frame's show and hide of the retreat, multiplayer-save and deployment-hint objects.
  void UpdateTurnButtons(bool live, bool multiplayer);
  bool IsAnyUnitMoving();
  bool CanEndTurn();
  bool IsForcePurchaseNeeded();
  // A turn could not be sent: the message after the first two failures offers to try again
  // (RetrySend) or to cancel.
  void OnSendFailed();
  // A map object of the set placed at (x, y) in 1/100 tile; its id or -1.
  std::int32_t PlaceObject(std::int32_t x, std::int32_t y, const char* objectSet, const char* objectName);
  static bool IsTextTagOf(const char* tag, const char* name);
  std::int32_t GetControlMode();
  // An effect that ended reports its owner reference: a running battle animation's slot is
  // freed (unless it loops; it then plays on without the effect) and its visual step finished.
  void OnEffectEnded(std::uint32_t reference);

  // Running battle animations and effect markers (battle/effects/BattleAnimSlots.cpp).
  // Plays the registry's animation of that name at (x, y) in tiles with effect `effect` of the
  // animation's effect file (-1 none): false, with the visual step finished at once, when no
  // animation has the name, no slot is free or the effect does not start.
  bool PlayBattleAnim(float x, float y, const char* name, std::int32_t effect, std::int32_t finishTime,
                      std::uint32_t sequenceId, std::int32_t loop, std::int32_t side, std::uint32_t minimapColour,
                      std::int32_t heading);
  // Fills the first free slot; its index, or -1 (the visual step then finished) when none is
  // free or the effect (of effect slot `effectSlot`) does not start.
  std::int32_t PlaceEffectMarker(float x, float y, std::int32_t effectSlot, std::int32_t effect,
                                 std::int32_t finishTime, std::uint32_t sequenceId, std::int32_t loop,
                                 std::int32_t anim, std::uint8_t billboard, std::int32_t side,
                                 std::uint32_t minimapColour, std::int16_t heading);
  const TBattleAnimSlot& GetAnimSlot(std::uint32_t index) const { return mAnimSlots[index]; }
  // The registry the battle plays its animations from (null: none); every slot is freed and
  // the registry's effects are defined in the battle's effect state.
  void SetBattleAnims(const CBattleAnimRegistry* anims);
  // The minimap's view of a slot: its colour (0 none) and whether the viewing side sees it.
  std::uint32_t GetAnimSlotMinimapColour(std::uint32_t index) const { return mAnimSlots[index].minimapColour; }
  bool IsAnimSlotSeenBy(std::uint32_t index, std::int32_t viewingSide) const {
    return mAnimSlots[index].IsUsed() && mAnimSlots[index].IsSeenBy(viewingSide);
  }
  // The effect of an effect slot's file as the battle's effect state numbers it; -1 none.
  std::int32_t EffectOfSlot(std::int32_t slot, std::int32_t effect) const;
  // An animation frame event of a man: his heading gets its jitter.
  void OnManFrameEvent(CUnit& unit, std::uint32_t man);
  // Whether the side does not see the tile, or the tile lies in the border.
  bool IsTileHiddenFrom(std::int32_t x, std::int32_t y, std::int32_t side);

  // The whole battle state into the store, or into the battle's own store when none is given
  // (battle/state/BattleStateWriter.cpp). Only the current version is written.
  void WriteBattleState(BattleState* store = nullptr);
  // The battle written to a copy kept aside (to be read back), without the size log a save gets.
  void WriteBattleStateAside(BattleState& store);
  BattleState& GetStore() { return *mStore; }
  // The state back from the store, or from the battle's own store when none is given
  // (battle/state/BattleStateReader.cpp): the units relinked (with `withVisuals` their models
  // and scripts made again), their visual chains empty, the tiles' occupants rebuilt, the
  // winner none and "!gRangeDisplay" this player's option. Only the current version is read.
  // False, with a warning, for a state that is refused or ends early (a store in the
  // refusing mode); the battle is then partly overwritten, so callers read states they do not
  // trust into a scratch battle.
  bool ReadBattleState(BattleState* store, bool withVisuals);
  // Parts of it (battle/state/BattleStateSettings.cpp): the settings block with its data
  // checks, and the three lighting names (false when the store failed or a name is too long
  // to be one).
  void ReadBattleStateMisc(BattleState& store);
  bool ReadBattleStateNames(BattleState& store);
  // What each running effect follows, from the references the state stored (one an
  // instance): a man that exists, an animation slot, a map object; else nothing.
  void RelinkEmitterAttachments(const std::vector<std::uint32_t>& references);
  // The universal variable "!gRangeDisplay" as this player's ShowRatings setting says; false
  // (with a warning, nothing set) when the variables have no slot left for it.
  bool FollowRangeDisplayOption();

  // Saving and loading (battle/save/). SaveBattle writes the battle's sections onto an open
  // file: 1, or with `skirmish` whether the generated map went in whole. Nothing is written
  // (and 1 given) without a battle.
  std::uint8_t SaveBattle(std::FILE* file, bool skirmish);
  void WriteMapPins(std::FILE* file);
  bool PackSkirmishMap(std::FILE* file);
  void WritePluginChunk(std::FILE* file);
  // Reads a save or turn file into the battle set up from the same scenario and puts the
  // battle in its mode. False, with a warning, for a file that is refused: the battle is then
  // as it was.
  bool LoadBattle(CParserFile& file);
  // The [PLUGIN] section: the globals of each loaded plug-in, in load order.
  bool ReadSavedPluginChunk(CParserFile& file, std::vector<TPluginGlobals>& out);
  void ApplyPluginGlobals(const std::vector<TPluginGlobals>& globals);

  // Small operations of the battle screen that built-ins call (battle/screen/).
  // Whether a unit of the template could not stand on the tile: a unit is there, or a wreck
  // that the template may not share the tile with.
  bool IsTileBlocked(std::uint32_t templateIndex, std::int32_t x, std::int32_t y);
  // Every tile's occupant and wreck again from the units; the selection is cleared.
  CBattleDisplay& RebuildTileOccupancy();
  // Stops every running effect that follows a man of the unit.
  void StopUnitEffects(const CUnit& unit);
  CBattleEffectState* GetParticles() const { return mParticles.get(); }
  void CreateParticleManager();
  // The registry's effects defined in the battle's effect state, numbered per effect slot.
  void DefineAnimEffects();
  // Per tick: the slots' animations, the running effects' time, the map objects' animations.
  void UpdateEffectMarkers();
  void AdvanceEffects();
  void AnimateObject();
  // Frees a slot and stops its effect.
  void FreeAnimSlot(std::uint32_t index);
  // Whether the slot's id is a running effect that follows the slot.
  bool IsSlotEffect(std::uint32_t index) const;
  // Frees the effect markers (slots of no visual step) of that loop value, the marker's id.
  void HideAnimSlots(std::int32_t loop);
  // After a load: each used slot bound to the registry by name, or freed.
  void BindAnimSlots();
  // Clears layers 1 and 2 of the tile where they hold the tile id (bit 31 aside); with
  // `autoEdge`, the automatic tile variants around it are chosen again. Callers pass a tile on
  // the map.
  void RemoveTile(std::int32_t x, std::int32_t y, std::uint32_t tileId, bool autoEdge);
  // One more line of the tooltip shown over the map.
  void AddTileTooltip(const CKString& text);
  // Starts the effect and makes it follow the man; the instance, or -1 when it did not start.
  std::int32_t AttachManEffect(CUnit& unit, std::uint32_t man, std::int32_t effect);
  // The FUNCTION in every plug-in that has it and takes at most `count` values; the last
  // result, 0 when none ran.
  std::int32_t CallPluginFunction(const char* name, const std::int32_t* args, std::int32_t count);
  // Finds the scenario-selection list "ScenSelList" (fatal when the UI has none).
  CUIObject* GetScenarioList();
  // Whether the force panel offers a unit not yet bought up to its maximum that the points
  // left pay for; false without the panel.
  bool CanBuyMoreForces();
  // The new-scenario panel's starting values, then its screen.
  void OpenNewScenarioPanel();
  // The item-draw answer of the editor's tile list: message 16 gives -1 and message 1 gives
  // 0 without drawing; any other draws the thumbnail of tile definition `defIndex` in a square
  // at the left of the item (whose left edge moves past it) and gives 0.
  std::int32_t DrawTileListItem(std::int32_t defIndex, KernelRect& rect, std::uint32_t message);
  // One battle tick (battle/flow/BattleTick.cpp): script tick hooks, the sight pass when one
  // was asked for, tile timers, the computer opponent, the units, one reaction, the visual
  // queues and the men's animation events. Gives the combat object's per-tick result.
  std::int32_t Tick();
  // The men's animation events of this tick for every unit of both sides.
  void PlayManEvents();

  // The sight pass (battle/flow/BattleSightPass.cpp): both sides' sight from their units,
  // then the after-sight scripts, the reaction queue, spotting and the computer's rebuild.
  void UpdateLineOfSight();

  // Reactions (battle/flow/BattleReactions.cpp). CheckReactions queues the best reaction of
  // every reactor to the combat object's acting unit; RunReaction runs the first queued one.
  void CheckReactions();
  static void SortReactionQueue(TReactionEntry* entries, std::uint32_t count);
  void RunReaction();
  std::uint32_t GetReactionCount() const { return mReactionCount; }
  const TReactionEntry& GetReaction(std::uint32_t index) const { return mReactions[index]; }

  // The computer opponent's driver (battle/ai/BattleAIDriver.cpp).
  std::int32_t RunAITeamPass();
  void RebuildAI();
  std::int32_t NextAIUnit();
  void RunAIUnit();
  // The next unit of the list becomes the driven one; past its end, a further pass if one is left.
  void SelectNextAIUnit();
  // The computer script of the side to move: its own where one is given, else mAIScript.
  CScriptInstance* MoverAIScript() const;
  // Step 4 of the tick: one driver step when the battle is quiet, and the end of the
  // computer's turn once its units are done and the delay has run out.
  void DriveComputer();
  // Co-operative play: the local partner's yes to the end-turn question ends his phase; by
  // mail the phase goes to the server where its orders are complete.
  void EndCoopPhase();
  // Whether the tile is seen by the viewing side (sight byte 1 or a force-visible occupant).
  bool IsTileSeenByViewer(std::int32_t x, std::int32_t y) const;

  // What the computer opponent's scripts ask of teams and enemies (battle/ai/BattleAITeams.cpp).
  // Builds the closest-unit list of the team's members (or of `unit` alone) against the other
  // side's units; its count.
  std::int32_t MakeClosestUnitsList(std::int32_t side, std::int32_t team, bool includeHidden, const CUnit* unit);
  std::int32_t GetClosestUnitCount() const { return mClosestCount; }
  const TClosestUnit& GetClosestUnitEntry(std::int32_t index) const { return mClosestUnits[index]; }
  // The smallest distance in tiles from a member of the team to (x, y); -1 with no member.
  std::int32_t FindDistanceFromTeam(std::int32_t side, std::int32_t team, std::int32_t x, std::int32_t y);
  // Whether every member of the team has done what it can towards its own destination.
  bool CheckTeamDestination(std::int32_t side, std::int32_t team, std::int32_t x, std::int32_t y);
  std::int32_t GetCheckTeamTotal() const { return mCheckTeamTotal; }
  std::int32_t GetCheckTeamFailed() const { return mCheckTeamFailed; }
  // The presentation lets the player place AI point `point`; marker 0 is the default marker.
  void PlaceAIPoint(std::int32_t point, std::int32_t marker);

  // Back ends of built-ins on tiles and markers (battle/screen/BattleDisplayBackEnds.cpp).
  // Puts tile `id` (a tile definition index, or a packed tile id) at (x, y) in its layer, the
  // rotation taken modulo 4; PLACE_TILE_UNKNOWN (nothing placed) for an id no definition has,
  // else the number of its cells that fell off the map.
  std::int32_t PlaceTile(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t rotation, bool autoEdge);
  // The tile id in a layer of the tile; -1 off the map, for a layer other than 0..2 and for an
  // empty upper layer.
  std::int32_t GetTileOnTile(std::int32_t layer, std::int32_t x, std::int32_t y) const;
  // An animation shown at a map point (tiles) until hidden, as an effect marker of that id.
  void ShowEffectMarker(float x, float y, const char* animFile, std::int32_t effect, std::int32_t id,
                        std::int32_t showSide, std::uint32_t minimapColour);
  void HideEffectMarker(std::int32_t id);

  // Empties the battle again: the plug-ins and the battle's scripts are let go, and the screen
  // then holds no map, no combat object and no units.
  void CloseBattle();
  bool HasBattle() const { return mMap != nullptr; }

  // The seams; a missing one is a fatal report.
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

  // What the rest of the program changes in that state, one named change each.
  // The camera and view (drawing only).
  void SetCameraTarget(float x, float y) { mCameraTarget[0] = x, mCameraTarget[1] = y; }
  void ShiftCameraTarget(float dx, float dy) { mCameraTarget[0] += dx, mCameraTarget[1] += dy; }
  void SetCameraZoom(float zoom) { mCameraZoom = zoom; }
  // The heading the view looks along, its motion's copy with it.
  void SetCameraHeading(float degrees) { mCameraHeading = mCameraHeadingTarget = degrees; }
  void SetUnitCameraUnit(std::int32_t side, std::int32_t unit) { mUnitCameraUnit[side] = unit; }
  void ShakeScreen(std::int32_t frames, float scale) { mShakeTicks = frames, mShakeScale = scale; }
  void CountShakeFrame() { --mShakeTicks; }
  void SetOptionSpeeds(float scroll, float gameSpeed) { mScrollSpeed = scroll, mTickRate = gameSpeed; }
  // The pointer, and the target tile an order click fixes (-1 none).
  void SetPointerTile(std::int32_t x, std::int32_t y) { mPointerTile[0] = x, mPointerTile[1] = y; }
  void SetOrderTarget(std::int32_t x, std::int32_t y) { mTargetX = x, mTargetY = y; }
  void ClearOrderTarget() { SetOrderTarget(-1, -1); }
  // The order bar and what order checks set on it.
  void SetOrderButton(std::uint32_t slot, CUIObject* button) { mOrderButtons[slot] = button; }
  void ClearOrderChoices() { mOrderChoices.clear(); }
  void SetCurrentUIObject(CUIObject* object) { mCurrentUIObject = object; }
  void SetSingleClick(bool allowed) { mSingleClick = allowed ? 1 : 0; }
  void SetIconPriority(std::int32_t priority) { mIconPriority = priority; }
  void SetIconMask(std::uint8_t mask) { mIconMask = mask; }
  void SetUITooltipColour(std::uint32_t colour) { mUITooltipColour = colour; }
  // The scenario interface's drawn area grows by `area` while it draws.
  void ExtendScenarioUIRect(const KernelRect& area);
  // Switches scripts set.
  void SetTileDisplay(bool on) { mTileDisplayOn = on ? 1 : 0; }
  void SetTileDisplayTexture(std::uint32_t index, std::uint32_t texture) { mTileDisplayTextures[index] = texture; }
  void KeepTileDisplayOn(bool keep) { mTileDisplayKeepOn = keep ? 1 : 0; }
  void SetTransient(std::int32_t value) { mTransient = value; }
  void MarkScriptSkirmish() { mStateWord |= BATTLE_STATE_SCRIPT_SKIRMISH; }
  void ClearStateWord() { mStateWord = 0; }
  void SetCompassNorth(std::int32_t degrees) { mCompassNorth = degrees; }
  void SetNoStop(bool noStop) { mNoStop = noStop ? 1 : 0; }
  void SkipFirstPlayerTurn() { mSkipFirstPlayerTurn = 1; }
  void DisableStartTurnPanel() { mShowStartTurnPanel = 0; }
  void SetWeather(std::int32_t weather) { mWeather = weather; }
  void SetStyleIndex(std::uint32_t style) { mStyleIndex = style; }
  void LockUI(bool locked) { mUILocked = locked ? 1 : 0; }
  void HideCustomUI(bool hidden) { mCustomUIHidden = hidden ? 1 : 0; }
  // The briefing's texts (at most MAX_BRIEFING_ARGS, each shorter than BRIEFING_ARG_SIZE).
  void SetBriefingArgs(const char* const* texts, std::int32_t count);
  // The computer opponent's list and passes, as its scripts set them.
  void SetAIUnitListEntry(std::int32_t index, std::int32_t unit) { mAIUnitList[index] = unit; }
  void SetAIUnitCount(std::int32_t count) { mAIUnitCount = count; }
  void SetAIPassLimit(std::int32_t limit) { mAIPassLimit = limit; }
  void SetAIFastMove(bool fast) { mAIFastMove = fast ? 1 : 0; }
  // The universal variables and arrays the scripts keep.
  CScriptGlobals& UniversalVars() { return mUniversalVars; }
  CScriptGlobals* UniversalArrays() { return mUniversalArrays; }
  // The scenario editor's panels.
  void SetEditorUnsaved(bool unsaved) { mEditorUnsaved = unsaved ? 1 : 0; }
  void SetEditorSet(std::int32_t set) { mEditorSet = set; }
  void SetEditorTileDef(std::int32_t def) { mEditorTileDef = def; }
  void SetEditorBrushPoint(float x, float y) { mEditorBrush.pointX = x, mEditorBrush.pointY = y; }
  void ResetEditorBrushRotation() { mEditorBrush.rotation = 0; }
  void RestoreEditorTool() { mEditorTool = mEditorPreviousTool; }
  void NextEditorSide() { mEditorSide = (mEditorSide + 1) % 2; }
  void SetCopyCornerStep(std::int32_t step) { mCopyCornerStep = step; }
  void SetCopySelected(bool selected) { mCopySelected = selected; }
  void SetEditorPastePending() { mEditorPastePending = 1; }
  // The AI point the player places: `point`, or none when one is being placed already.
  void ToggleAIPointPlacing(std::int32_t point) { mAIPointPlacing = mAIPointPlacing >= 0 ? -1 : point; }
  void SetLightingSlot(std::uint32_t slot, std::int32_t choice) { mLightingSlots[slot] = choice; }
  void SetScenarioNames(const char* name, const std::string& path) { mSetup.scenarioName = name, mSetup.scenarioPath = path; }
  // The game's hold on a battle it loads or watches.
  void ForgetTurnRefusal() { mTurnRefusalShown = 0; }
  void SetLobbyGame(bool lobbyGame) { mLobbyGame = lobbyGame ? 1 : 0; }
  void ClearBattleFlags() { mBattleFlags = 0; }
  // What the headless runner sets on a battle it plays, sends or replays.
  void SetTurnOrdersObserver(TTurnOrdersObserver observer);
  TTurnOrdersObserver TakeTurnOrdersObserver();
  void SetLogStateSizes(bool log);
  void SetForcePhase(std::uint8_t phase);
  void SetSideAIScript(std::uint32_t side, CScriptInstance* script);
  void AddChatMessage(TChatMessage message);
  void HoldComputerEnd(std::int32_t ticks);
  void SetAnimSlot(std::uint32_t index, const TBattleAnimSlot& slot);
  void SetSelectionIndex(std::int32_t index);
  void SetLocalCoopSlot(std::int32_t slot);
  void FlipReplaySeed(std::size_t index, std::uint32_t bits);
  // The unit of an id (side * 1000 + index), or null when the id names none.
  CUnit* GetUnit(std::int32_t unitId);

  std::int32_t WeatherInForce() const { return mWeather == 1 || mWeather == 2 ? mWeather : 0; }

  // Moves the camera target by (dx, dy) in screen directions, then keeps the zoom in its limit
  // and the target off the map's edges (unless `noClamp`).
  void MoveCameraTarget(float dx, float dy, bool noClamp);
  // Adds to the zoom of the view in force: the close view's, else the map view's, else the
  // normal view's. No limit here.
  CBattleDisplay& ZoomCamera(float amount);
  // The screen pixel of a world point through the view seam's camera and the UI's screen size.
  void ProjectToScreen(const float (&point)[3], float (&screen)[2]);
  // Force selection, the briefing's whole map or the overview: the pre-battle view.
  bool IsPreBattleView() const;
  // Whether the camera's limits hold in this state: not in the editor, with NoZoomLimit, in
  // the pre-battle view or in the map view of X.
  bool CameraLimitsApply() const;
  // The zoom limits: the zoom raised to the zoom-in limit, and where the limits apply, lowered
  // to the zoom limit with the close view's distance and the map view's height in range.
  void ApplyCameraLimits();

  // The player's and the battle's moves of the camera between frames
  // (battle/view/BattleCameraControl.cpp). Drawing only: nothing a replay repeats reads them.
  // The camera keys held this frame pan, turn, tilt and zoom the view, `frameMs` long.
  void MoveCameraByKeys(float frameMs);
  // Pans the view for a frame of `frameMs` at the scroll speed: `right` across the screen and
  // `ahead` up it, each -1 .. 1.
  void PanCamera(float right, float ahead, float frameMs);
  // How much farther than at the start zoom a pan goes: the options' scroll speed, and more
  // when zoomed out.
  float PanScale() const;
  // X: the whole map in view (the camera and zoom kept to come back to), or back.
  void ToggleMapView();
  // Shift+3: the close view, low behind the target, with the interface cleared away.
  void ToggleCloseView();
  // Once an update after the tick: the camera goes with the selected unit while it walks, and
  // with the computer's unit while the player can see it; at the start of the player's turn it
  // comes back to the player's selection.
  void FollowWithCamera();
  // Once an update while nothing else moves the camera (no action running, the player's own
  // turn, no camera wait, map view or pre-battle view): a newly selected unit is brought into
  // the view's middle, a step an update, unless the player moves the camera first.
  void KeepSelectionInView();
  // The selection was made by pointing at the unit on the map: it is where the player looks,
  // and the view stays put under the pointer that goes on to its target.
  void SelectionSeen();
  // The player moved the camera himself: it stops going after the unit it follows until the
  // selection changes or the unit's walk ends, and leaves the selection where it is.
  void TakeCamera() {
    mCameraFollowHeld = 1;
    mSelectionInView = 1;
  }

  // Set-up and the start of a battle (battle/setup/BattleSetup.cpp).
  // Makes the battle screen one ready battle of the scenario the record names: its four fixed
  // scripts (the campaign's copy of each first), plug-ins (not in a headless or multiplayer
  // battle), map, camera and combat object, whose first seed is the clock's; a new battle then
  // gets PRESTARTBATTLE with MODE and its force points. It ends in phase 2 with side 0 to move.
  void InitBattle(const TBattleSetupRecord& setup, bool fromSave, bool editor);
  // The camera's values: the defaults, then MAPVIEW.TXT's first chunk (the campaign's copy
  // first).
  void ReadMapView(const char* campaign);
  // MAPVIEW.TXT's keys (null: none) over the camera's values, then the values that follow
  // from them. A campaign's file may come from anywhere: a value that is not a number, or far
  // out of any camera's range, is refused with a warning and the value before it stays.
  void ApplyMapView(CParserChunk* chunk);
  // The force points of the side to move (FORCE_POINTS_CALLBACK may replace the map's) and the
  // force panel's buttons; the camera looks at the map's centre.
  void SetupForcePurchase();
  // For a scripted or computer side: every placement the scenario offers by default (a
  // selection value, not fixed, not a reinforcement) joins its side's force while the side's
  // points pay for it.
  void ApplyDefaultForce();
  // Leaves force selection: the placements in the force become units and the first turn starts,
  // half-turn 0 with side 0 to move.
  void BeginBattle();
  // The camera at its stored rotation and on the first unit of the side to move.
  void LookAtFirstUnit();
  // The force panel's "done": BeginBattle, LookAtFirstUnit, the battle's screen resumed, the force screen hidden and the
  // battle's music. In force phases 1 and 2 it only asks; a yes commits the force and goes on
  // to the next phase (CompleteEndTurn).
  void FinishForceSelection();
  // The answer to a question that finishes the force selection: FinishForceSelection on yes (1).
  static void OnFinishForceConfirm(std::int32_t answer);
  // A battle just set up goes to its force selection: the force screen's achievement stars are
  // filled; a preview begins at once; outside the multiplayer modes, or in one of their force
  // steps, the "Force" screen shows with the force briefing; otherwise the battle begins with
  // its briefing. A preview the game opened for a scenario choice shows "ScenSel" too. With
  // `skip` (a battle read back from a save) only the stars are filled.
  void ShowForceSelect(bool skip);
  // A skirmish on a built map (battle/setup/SkirmishStart.cpp): the game sets the "SKIRMISH"
  // battle up, its map is made new in the settings' style and the scenario's RandomMap_Build
  // builds it from the settings; the extra points become the force points (in co-operative
  // play with the first partner's share), the force selection follows and the state is kept
  // as the initial state. False only when the game set no battle up.
  bool StartSkirmish(const TSkirmishSettings& settings);
  // Of side 0's force points, the part the first co-operative partner spends: half, but no
  // more than the even owners' entries still to be bought cost, and no less than what the
  // odd owners' entries cannot take.
  std::int32_t CoopPointsShare(std::int32_t points) const;

  // The turn sequence (battle/turns/BattleTurns.cpp).
  void StartFirstTurn();
  // Each in-use carry-over record of the campaign's groups whose scenario mark the map has
  // goes to the first free tile of its group and side, rows from the top; one without a tile
  // stays behind.
  void PlaceCarriedOverUnits();
  void StartSideTurn(std::int32_t side);
  void BeginTurn(std::int32_t side);
  // Ends the half-turn and begins the next side's (in co-operative play the next step of the
  // three-step cycle).
  void EndTurn();
  // The end-turn button: true when the request was taken (ended, asked or handed over), false
  // when refused (input blocked, the turn may not end, a replay runs).
  bool RequestEndTurn();
  // The end-turn or "done" button: in deployment it ends the deployment (and, by the game mode
  // and the skip flag, the turn); in battle turns it asks for the end of the turn.
  void OnEndTurnButton();
  void EndDeployment();
  // The co-operative end-of-turn record, straight into the replay list.
  void AppendCoopEndRecord();
  // Tells the co-operative player whose units are all gone, or who resigned.
  void CoopEliminationCheck();
  // The second partner's phase goes on with the side's turn the first one's began: no start
  // of a turn runs for it (unless the first partner has left the game).
  bool CoopPhaseContinuesTurn();

  // The battle update (battle/flow/BattleUpdate.cpp): one tick's pending orders, turn tick,
  // end countdown, busy timer, battle tick and end-of-battle detection.
  void RunUpdateTick();
  // One pass of the tick: pending orders, the turn tick, the end countdown, the busy timer, the
  // battle tick and the end-of-battle detection.
  void RunUpdatePass(std::int32_t mode);
  // The winner by elimination (1 when side 0 has nothing left standing, else 0 when side 1
  // has nothing, else -1), as WIN_SCENARIO_CALLBACK may replace it.
  std::int32_t DetectWinner();
  // The end-of-battle screen, once the countdown is out.
  void OpenEndOfBattle();
  // Each side's carried-over units into the campaign's area (40 bytes a unit).
  void CollectCarryover();
  // The scenario's tip, once a battle, on the first half-turn.
  void ShowScenarioTip();

  // The battle screen's hot keys (battle/flow/BattleHotKeys.cpp), read after a tick's work:
  // one table of keys for the battle and the editor.
  void HandleHotKeys();
  // The kills and losses by unit type ("BattleResults"), from its button or its keys.
  void ShowKillsResults();
  // The units on the map as script lines that place them again, in the user folder's
  // "EDITOR_DUMP.TXT"; false when it could not be written.
  bool WriteEditorDump();
  // The editor's keys (battle/screen/BattleEditorKeys.cpp). The unit they change: the
  // selected one, else the one under the pointer.
  CUnit* EditorKeyUnit();
  // The scenario as "<campaign>/SCENARIOS/<scenario>.RKM", through the editor's panels.
  bool SaveScenario(const char* mapPath);
  void SaveEditedScenario();
  void ToggleCopyPanel();
  void UpdateCopyPanel();
  // The map clipboard put down centred on the tile under the pointer.
  void PasteAtPointer();
  // Every tile seen by both sides again, as on entering the editor.
  void RefreshEditorVisibility();
  // The rectangle of the two corners chosen on the map: its tiles take the scenario mark the
  // scenario tool has chosen (the tiles where a campaign's carried-over units are put down),
  // or lose theirs.
  void FillChosenRectangleMarks();
  void ClearChosenRectangleMarks();
  void ToggleUnitCarryOver();
  void ToggleUnitFixed();
  // The unit's icon row, -1 to 2: the row of the icon sheet its icons are drawn from.
  void SetUnitIconRow(std::int32_t row);
  // The debug keys' forced win (WIN_SCENARIO_CALLBACK may refuse it) and the end of side 1.
  void ForceWin();
  void DestroySideOne();

  // The confirmations (battle/turns/BattleConfirmations.cpp).
  void CompleteEndTurn();
  void UpdateForceControl();
  void Surrender();
  // In co-operative play a partner gives up his own part and his ally fights on; once the ally
  // has given up his, a surrender ends the battle.
  bool SurrendersOwnPartOnly();
  void ExitBattle();
  void OnBattleEnded();

  // The battle screen's controls, the UI files' DEPLOYHANDLER (battle/screen/BattleUICommands.cpp):
  // the control is found by its name (without regard to case) and acts. True only when the
  // event is used up; false lets it go on to the control's UI script. A null control is false.
  bool OnUICommand(const CUIEvent& event, CUIObject* control);
  // The scenario editor's controls ("ScenEd..."): changes of the editor's state, and the
  // editor's panels opened.
  void OnScenarioEditorCommand(const CUIEvent& event, CUIObject& control);
  void OpenScenarioEditorPanel(const CUIEvent& event, CUIObject& control);
  // The scenario-selection list's controls ("ScenSelList", "ScenSelOK").
  void OnScenarioSelectCommand(const CUIEvent& event, CUIObject& control);
  // The force panel's "done" with the force the player has: what the panel bought, or, when no
  // panel offered the side's placements, the default force of the scenario (as the headless
  // runner takes it).
  void CompleteForcePurchase();
  // The side to move's placements a force purchase may take: not in the force already, not
  // reinforcements, not kept back, and in co-operative play the local partner's own.
  TForcePlacements ForcePlacements();
  bool IsForceOffer(const MapUnitPlacement& placement);
  // While a force is chosen, the map's projected corners go to the force panel, whose buttons
  // keep clear of them.
  void StoreForceMapCorners();
  // Offers the side's placements on the force panel with the points it may spend.
  void FillForcePanel(std::int32_t side);
  // The force panel, the UI object "ForceControl", when one is shown.
  CForceControlPanel* ForcePanel();

  // The editor's panels (none: the map is edited without them); the caller keeps them.
  void SetEditorPanels(CEditorPanels* panels) { mEditorPanels = panels; }
  CEditorPanels* GetEditorPanels() const { return mEditorPanels; }
  // Into editor mode: every tile seen by both sides, the order buttons hidden, "ScenEd"
  // shown and refreshed, the turn counter at -2.
  void EnterScenarioEditor();
  // The main panel's refresh and its points' (nothing without panels).
  void RefreshScenEdUI();
  void RefreshScenEdPoints();
  // A control of the editor's own handlers (the co-op, copy and map-wide panels), handed to
  // the panels; true when it was theirs.
  bool OnEditorPanelCommand(const CUIEvent& event, CUIObject* control);
  // The editor's map tools: a button pressed or released on the map with the hovered tile
  // (-1 none) and whether Ctrl is held; and, once a frame in editor mode, the brush follows
  // the pointer and paints while a button is held.
  void OnEditorClick(std::uint32_t message, std::int32_t tileX, std::int32_t tileY, bool ctrl);
  void EditorFrame();
  // MOUSE_CLICK_HANDLER of the helpers script with the tile (ACTION 0); true when it took the
  // click. The local player's click: it must leave the synchronised generator alone.
  bool HelpersTakeClick(std::int32_t tileX, std::int32_t tileY);

  // The scenarios: a first row "IDS_ED_NEW_SCENARIO" (value 1, selected), then one row of value 0
  // per "*.RKM" of the campaign's SCENARIOS folder, in name order; "ScenSelOK" shown; a plug-in mode ends.
  void FillScenarioSelectList();
  // The plug-ins: "[X] " or "[ ] " by whether each is shown, then its name, its description as
  // the row's tooltip, its index as the value; "ScenSelOK" hidden.
  void FillPluginSelectList();
  // The first text marker whose id is at least `id`; with `create`, a new empty marker (at no
  // place) with the id after the highest there is (`id` when there is none). Null when there
  // is none, or no room for a new one.
  TBattleText* FindFreeTextMarker(std::int32_t id, bool create);

  // The battle screen's panels (battle/screen/BattlePanels.cpp): the briefing (flag 0 asks for
  // it at the next quiet frame, 1 shows it now), once a frame its watch, the scenario's own
  // interface, the bonus cards' use, the system tips' column.
  void ShowBriefing(std::int32_t flag);
  void UpdateBriefing();
  void DrawScenarioUI();
  void SelectBonus(std::int32_t index);
  void CancelBonus(bool send);
  void LayoutSystemTips();
  // The bonus card buttons of the side to move, again: one for each usable BONUSICON_ order of
  // its cards against the hovered tile (checked on that button, which the check may give its
  // image), in card and script order; none in the clean view or on the other player's turn.
  void UpdateBonusIcons();
  // A press of the bonus button with that UI id: its card is chosen (SelectBonus).
  bool OnBonusButton(std::int32_t id);

  // The map pins panel "MapPins" (battle/screen/MapPinPanel.cpp). Pins are this player's
  // notes: nothing here issues an order or draws a number. UpdateMapPins shows the panel for
  // the viewing side's pins at tile (x, y), or for no tile with x below 0.
  void UpdateMapPins(std::int32_t x, std::int32_t y);
  // The panel's buttons, by the control's name; false for a control that is not one of them.
  bool OnMapPinsCommand(const CUIEvent& event, CUIObject* control);
  // The pin's text marker and model made again from the pin (removed for a free pin).
  void RebuildMapPinMarker(std::int32_t side, std::int32_t index);
  // The world point `lift` above the ground at the centre of tile (x, y): where a marker of
  // the tile is drawn.
  void TileMarkerPoint(std::int32_t x, std::int32_t y, float lift, float (&point)[3]) const;
  // Once per battle update: the markers rebuilt when asked for, and shown as the viewer may
  // see them.
  void UpdateMapPinMarkers();
  // The P key: the panel and map-pin mode on or off.
  void ToggleMapPins();
  // The pin text box gives its focus up while Tab or Enter is held.
  void ReleaseMapPinFocus();
  // The unit list "UnitList" (battle/screen/UnitListPanel.cpp): the viewing side's units, a
  // row selecting its unit. Its UI script's UNITLIST_VALIDATE may leave units out.
  void RefreshUnitList();
  void ToggleUnitList();
  // A click on a row of "UnitListList": true when it selected a unit.
  bool OnUnitListCommand(const CUIEvent& event, CUIObject* control);
  // Once per battle update: the shown list rebuilt when the units it depends on changed.
  void FollowUnitListChanges();
  // The play-by-mail chat "MPCHAT" (battle/screen/MPChatPanel.cpp): the battle's messages as
  // "name: text" rows, and in send mode the line that goes with the turn.
  void ShowChatPanel(bool sendMode);
  // Once per battle update: in a game by mail the panel is first shown, once, when no screen
  // moves.
  void UpdateChatPanel();
  // "MPChatOK": a typed text becomes the local player's message; in send mode the turn goes.
  void OnChatOK();
  // The chat list's rows, one a message: "name: text" as shown.
  std::vector<std::u16string> ChatRows();
  // The bonus cards the scenario editor offers: the campaign's, then the core's, each name
  // once, at most 48; filled at set-up.
  void FillScenEdBonusList();

  // Plug-ins (battle/plugins/BattlePlugins.cpp).
  // Scans the folder for plug-in folders (sorted) and loads each: its texts, its UI files, its
  // root object under "$PLUGINS$", and its PLUGIN_INIT, which must set the script global
  // PLUGIN_INIT (a fatal report otherwise).
  void LoadPlugins(const char* folder);
  // Closes the plug-in whose script is `script`: its UI is hidden and its script hears no
  // more calls. Nothing for a script no plug-in runs, or none.
  void ClosePlugin(const CScriptInstance* script);
  // Lets every plug-in go: their UI and scripts are deleted and their texts unloaded.
  void ReleasePlugins();
  // The editor's map click offered to the plug-ins in their order: PLUGIN_CLICK with TILEX,
  // TILEY and MODIFIER; true when one answers non-zero (the others then never hear it).
  // Nothing outside the editor.
  bool PluginClick(std::int32_t tileX, std::int32_t tileY, std::int32_t modifier);

  // Orders (battle/orders/).
  // The order choices of a script: one for each FUNCTION whose name begins with `prefix`, in
  // script order, at most `maximum`, checked by its CHECK_ (DEPLOYCHECK_ in deployment)
  // companion against the target. `usable` counts those whose check gave 0 or more. Each check
  // runs on a button (the UI built-ins' current object): choice i's on `buttons`[i] when given,
  // else on the order button of its slot.
  std::vector<TOrderChoice> BuildOrderChoices(std::int32_t kind, std::int32_t owner, std::int32_t limit,
                                              CScriptInstance* script, const char* prefix, std::int32_t targetUnit,
                                              std::int32_t targetX, std::int32_t targetY, std::uint32_t maximum,
                                              std::int32_t* usable = nullptr, CUIObject* const* buttons = nullptr);
  // The orders of the selected unit (FUNCTIONs "UNIT_") against the target tile, its action
  // points the limit; they become the offered choices.
  void BuildUnitOrderChoices(std::int32_t targetX, std::int32_t targetY);
  // The orders offered against tile (x, y), the target left as it is: the selected unit's, or
  // with no unit selected the selected bonus card's BONUS_ orders (enabled for any cost up to
  // BONUS_ORDER_POINTS). The single-click allowance starts cleared and is the checks' to set.
  void OfferOrders(std::int32_t x, std::int32_t y);
  // The offered choices, the highest icon priority first; equal priorities keep script order.
  void SortOrderChoices();
  // On every visible unit, which of the selected unit's orders could target it. The checks
  // run for the selection, which is this machine's alone: they act on no UI object and must
  // leave the battle as they found it.
  void CheckUnitOrders();
  // The script a choice runs in: a unit order's unit script, a bonus order's bonus script.
  CScriptInstance* GetOrderScript(const TOrderChoice& choice);
  // Issues offered choice `index` against tile (x, y) onto the pending list; nothing for a
  // tile below 0.
  void IssueOrder(std::int32_t index, std::int32_t x, std::int32_t y);
  // A scripted controller's order: the unit's FUNCTION at the tile, bound and checked as a
  // player's. False (nothing issued) when the unit, FUNCTION or tile is not valid or the
  // check refuses it. As after the order button's click, the unit stays selected, the choices
  // are those offered for the tile and the target is cleared.
  bool IssueUnitOrder(std::int32_t unitId, const char* function, std::int32_t x, std::int32_t y);
  // The unit a click on the tile selects: one of the side to move, not destroyed, that its
  // player sees and commands; its id, or -1.
  std::int32_t SelectableUnitOn(std::int32_t x, std::int32_t y);
  // A script's order: the FUNCTION of `script` (the scenario script when null) with the
  // values; 0, -1 when there is no script or no such FUNCTION, ORDER_LIST_FULL when the
  // pending list is full and the order dropped. While a replay runs it queues nothing and
  // answers 0 for a FUNCTION that exists.
  std::int32_t AddCustomOrder(const char* function, const std::int32_t* values, std::int32_t count,
                              CScriptInstance* script);
  // The end-of-turn record, straight into the replay list.
  void QueueEndTurnMessage();
  // Moves the unit being deployed to tile (x, y), or with x below 0 to the last tile it was
  // offered, when the unit may stand there, its action points pay for the terrain and its
  // DEPLOYCHECK_ALL_MOVE and DEPLOYCHECK_TILE_MOVE FUNCTIONs agree (without a script: the
  // side to move sees the tile; the editor asks neither). A move in the deployment phase
  // outside the editor is recorded in the replay list. True when the unit was moved.
  bool PlaceDeployingUnit(std::int32_t unitId, std::int32_t x, std::int32_t y);
  // The deployed unit, its placement entry and a unit loaded on it to tile (x, y); the tile is
  // the caller's to check.
  void MoveDeployedUnit(CUnit& unit, std::int32_t x, std::int32_t y);
  // Runs one record: its FUNCTION in its script with its arguments. A fresh record gets its
  // seeds and its name and joins the replay list; a replayed one keeps what it carries.
  void ExecuteOrder(TOrderRecord& record, bool replaying);
  // Every pending record in the order issued, and those they issue, until none is left.
  void ExecutePendingOrders();
  // Fills a record's script id again from its kind and owner (records read from files).
  void RelinkOrderScript(TOrderRecord& record);

  // The id of the unit on the tile (its occupant, else its wreck), -1 for none.
  std::int32_t TargetTileUnit(std::int32_t x, std::int32_t y);

  // Turn-file sections (battle/turns/BattleTurnFiles.cpp). The writers put the battle's
  // orders and trace, its chat and its force choices on an open file; WriteReplay reports
  // records out of tick order to the log and the error-log upload. The readers take a
  // received file (parsed in the untrusted mode): a damaged section changes nothing and gives
  // ETurnSection::Damaged with the reason in `error`.
  void WriteReplay(std::FILE* file);
  void WriteMPChat(std::FILE* file);
  void WriteMPForce(std::FILE* file);
  ETurnSection ReadReplay(CParserFile& file, std::string* error = nullptr);
  ETurnSection ReadMPChat(CParserFile& file, std::string* error = nullptr);
  ETurnSection ReadMPForce(CParserFile& file, std::string* error = nullptr);
  // Writes the turn as "SAVES/TEMP.TMP" in the user folder (the saved game, the orders, chat
  // and force choices, and unless `chatOnly` the state the turn started from) and hands it to
  // the lobby: 1 when the lobby took it, else 0 (with the error shown, and the send-failure
  // handling when the save or the lobby failed). The battle is left as it stood, whatever
  // happened; a turn saved but not written to the folder is kept to be sent again.
  std::int32_t SaveTurnForSending(bool chatOnly);
  // The turn file's bytes, made in memory from the battle, which is left as it stood (a
  // message-only file carries the turn's start): false when the game could not be written.
  bool WriteTurnBytes(bool chatOnly, std::vector<std::uint8_t>& bytes);
  // The kept turn (mUnsentTurn) into "SAVES/TEMP.TMP" when it is not there yet: false, with
  // the error shown and the turn still kept, when the user folder refuses it.
  bool StoreKeptTurn();
  // Sends the turn as a player does: the battle stands still (no ticks, no input) while the
  // lobby's wait panel is up, and the update watches the lobby's answer
  // (WaitForLobbyAnswer). False, with the battle live again, when it could not go. `again`
  // sends the turn kept from the last send (mUnsentTurn) when there is one; so does a co-op
  // phase the battle has moved past.
  bool SendTurnFile(bool chatOnly, bool again = false);
  // The update's step while a sent turn waits: a taken turn leads back to the lobby, a failed
  // one to the send-failure handling with the battle live again.
  void WaitForLobbyAnswer();
  // The question before a turn is sent (its answer 1 sends the whole turn).
  void AskToSendTurn();
  // Hands the kept turn (mUnsentTurn) to the lobby again, written to the user folder first
  // when it is not there yet: false, with the error or the send-failure handling shown, when
  // it could not go.
  bool SendKeptTurn();
  // The yes to the send-failure question: the same turn goes again; when the save itself
  // failed and nothing was kept, the turn is saved anew.
  void RetrySend();
  // One step of the replay of a turn's orders (battle/turns/BattleReplay.cpp), run by the
  // update while the replay position is not -1: at -2 it starts (restoring the turn's start
  // state and beginning the turn unless `keepState`), then each record runs at the turn tick
  // it was given, the synchronised seed forced before it and checked after it; 42 idle calls
  // after the last record the replayed side's turn ends. StartReplay sets it to start.
  void StartReplay();
  void ReplayTurn(bool keepState);
  // A turn by mail replays as the player's own side sees it: his side's sight, and the camera
  // over his own units rather than where the sender's file left it.
  void ViewReplayFromOwnSide();
  // The side whose view the battle's own state follows (objects seen, the scripts' show side):
  // while a received turn replays, the sender's, so that the replay keeps to his battle
  // whichever side this screen shows.
  std::int32_t StateViewingSide() const { return mReplayViewer >= 0 ? mReplayViewer : mViewingSide; }
  // A received record that cannot be what the sender's game did, or a seed that differs: the
  // battle is out of step. Once a battle; the version warning only when the sender's version
  // is not ours.
  void ReportOutOfStep();
  // Whether a unit order's record (kind 0) is one the order buttons could have issued on the
  // battle as it is now: its FUNCTION takes a target tile on the map, its arguments are those
  // the issue binds for that tile and unit, and its CHECK_ (DEPLOYCHECK_ while deploying)
  // FUNCTION allows it within the unit's action points. False with what was expected.
  bool CheckUnitOrderRecord(const TOrderRecord& record, std::string& expected);
  // The turn this machine sends and the other player's answer to it
  // (battle/turns/BattleReceivedTurn.cpp). The note of a turn: where it ended (`withEnd`, a turn
  // that passes the move from a battle under way) and the chat as this machine has it; the lobby
  // keeps it with the game. The units' digest: each unit's tile, men standing and whether it is
  // dead, gone or carried. The checks of an answer, given the note read back: its chat is the
  // kept chat with lines of its sender after it, and the battle, holding the state the answer
  // started from (`hasStart`), stands where the sent turn ended, up to a round later. A refusal
  // is logged and shown in a box.
  std::string UnitsDigest();
  std::string SentTurnNote(bool withEnd);
  bool ReadSentTurnNote(TSentTurnNote& out);
  bool CheckReceivedChat(const TSentTurnNote& note, const std::vector<TChatMessage>& chat, std::string& why);
  bool CheckReceivedStart(const TSentTurnNote& note, bool hasStart, std::string& why);
  void RefuseReceivedTurn(const std::string& why);

 private:
  // The battle's own helpers and tests change the state directly (battle/state/BattleStateAccess.h).
  friend struct TBattleStateAccess;
  // The order kinds' table names the handlers below (battle/orders/OrderKinds.h).
  friend const TOrderKind* FindOrderKind(std::int32_t kind);
  template <class T>
  T& Need(T* seam, const char* name);
  // The script an order's owner names, per kind: the unit's, the bonus card's (a fatal report
  // for a side or index past the cards), the script instance's.
  CScriptInstance* UnitOwnerScript(std::int32_t owner);
  CScriptInstance* BonusOwnerScript(std::int32_t owner);
  CScriptInstance* CustomOwnerScript(std::int32_t owner);
  // Parts of the replay. The script a received record of a unit, a bonus card or a script
  // runs in, or null; `expected` says what the record should have been when it names what the
  // replayed side could not have run (empty otherwise).
  CScriptInstance* VouchUnitRecord(const TOrderRecord& record, std::string& expected);
  CScriptInstance* VouchBonusRecord(const TOrderRecord& record, std::string& expected);
  CScriptInstance* VouchCustomRecord(const TOrderRecord& record, std::string& expected);
  // The records the battle plays itself: a surrender or a co-operative end of turn, and an end
  // of deployment or a placement.
  void PlayTurnControlRecord(TOrderRecord& record, bool last);
  void PlayNoFunctionRecord(TOrderRecord& record, bool last);
  // Whether a custom order of `side` may run in the script: a battle script or the
  // campaign's, the side's own units' and bonus cards', never a plug-in's.
  bool IsReplayableScript(const CScriptInstance& script, std::int32_t side);
  // Whether the record's arguments a FUNCTION of the script names TILEX and TILEY lie on the
  // map, and, for a unit's own script (`unit`), whether its ME is that unit. False with what
  // was expected.
  bool CheckOrderArguments(const TOrderRecord& record, const CScriptInstance& script, const CUnit* unit,
                           std::string& expected);
  // Whether a custom order's record is one the replayed side could have given: the same
  // record this machine's scripts issued at that tick as the replay ran (taken from
  // mReplayIssued), or else one its CHECK_ FUNCTION, run on the record's own arguments,
  // allows within the owning unit's action points (the computer's and the hot keys' orders).
  // False with what was expected.
  bool CheckCustomOrderRecord(const TOrderRecord& record, CScriptInstance& script, const CUnit* owner,
                              std::string& expected);
  // The cost an order's check gives on the battle as it stands, for the side to move: it
  // draws nothing and changes nothing the battle keeps. False, with what was expected, for a
  // cost outside 0 to `limit`.
  bool RunOrderCheck(CScriptInstance& script, std::int32_t checkFunction, const TScriptNamedValue* values,
                     const std::string& check, std::int32_t limit, std::string& expected);
  // A received record that is not run: the out-of-step event, logged once a battle.
  void RefuseReplayedRecord(const TOrderRecord& record, const std::string& expected);
  void ReplayScriptedRecord(TOrderRecord& record, CScriptInstance* script, const std::string& expected);
  void ReplayRecord(TOrderRecord& record, bool last);
  void ReplayPlacement(const TOrderRecord& record);
  // The trace compares the replayed draws with the received ones, numbered alike.
  void StartReplayTrace();
  // The battle back to the state its turn started from (the main store).
  void RestoreTurnStart();
  // Everything a battle fills, back to its state before the first set-up.
  void ResetBattleState();
  void ReleaseBattleObjects();
  void ClearSides();
  void StartVizItem(TVizItem& item);
  void ActOnVizHead(std::uint32_t queue, TVizItem& item);
  void StartSpotAnimation(TVizItem& item);
  void ShowTileText(TVizItem& item);
  void ShowUnitText(TVizItem& item);
  void RunVizCall(TVizItem& item);
  bool IsTileSeen(const MapTile& tile) const;
  void ShowVizText(std::int32_t x, std::int32_t y, const char* text, bool literal, std::uint32_t colour);
  // The unit a step names; null (with a warning, and the step done) when it has gone.
  CUnit* VizUnit(TVizItem& item);
  // Parts of the unit life cycle.
  bool CanSpawnOn(std::uint32_t templateIndex, std::int32_t x, std::int32_t y);
  // What entering the tile's terrain costs a unit of the template (0 when nothing is charged).
  std::int64_t TerrainMoveCost(std::uint32_t templateIndex, std::int32_t x, std::int32_t y);
  void QueueReinforcementPopup(std::int32_t side, std::uint32_t group);
  // Whether this machine shows the queued pop-up: it views the pop-up's side, and its string
  // tables have a text for the group's key.
  bool IsReinforcementPopupShown(const TVizItem& item);
  void ReleaseUnitVisuals();
  // Frees the unit's model and script.
  void ReleaseUnit(CUnit& unit);
  // A unit taken out of its side in the editor; the units after it keep their pictures.
  void RemoveEditedUnit(CUnit& unit);
  // A texture of `folder`, the campaign's copy first, .TGA before .DDS; 0 when none. The file
  // name found goes to `foundName` when given.
  std::uint32_t FindBattleTexture(const char* folder, const char* name, std::string* foundName = nullptr);
  std::unique_ptr<CReinforcementPopupTexts> mPopupTexts;
  // Set-up: PRESTARTBATTLE in the multiplayer modes only when the map has points to buy
  // with, its flag bit 0 set and a placement outside the reinforcement groups.
  bool MultiplayerForcePurchase() const;
  void LoadBattleScripts(const TBattleSetupRecord& setup, const char* campaign, CCampaignAccess* archive);
  CScriptInstance* AddBattleScript(std::uint32_t id, const char* campaign, const char* campaignPath,
                                   const char* corePath);
  std::uint32_t mTracerTexture = 0;
  std::uint32_t mReactTexture = 0;
  // An order record of the FUNCTION onto the pending list, its arguments bound by name to the
  // target tile, the unit on it and the selected unit.
  // The selected unit's choices against (x, y) appended to the offered ones, unsorted.
  void AppendUnitOrderChoices(std::int32_t x, std::int32_t y);
  void PendOrder(std::int32_t kind, std::int32_t owner, CScriptInstance& script, std::int32_t function,
                 std::int32_t x, std::int32_t y);
  // The record onto the pending list unless it is full; false when it was dropped.
  bool PendRecord(const TOrderRecord& record);

  BattleContext& mContext;
  BattleContext* mPreviousContext = nullptr;
  TBattleSeams mSeams;
  CEditorPanels* mEditorPanels = nullptr;
  CScriptManager& mScripts;
  std::unique_ptr<CScriptFunctionHandler> mBuiltins;
  std::unique_ptr<CBattleMap> mMap;
  std::unique_ptr<CCombat> mCombat;
  std::unique_ptr<CBattleTextManager> mTextManager;
  CSquadAppearance mSquadAppearance;
  std::unique_ptr<CBattleEffectState> mParticles;
  // The battle animations by name (the assets' registry, null without one), where each effect
  // slot's effects start in the battle's effect state, and the effects that ended in a tick.
  const CBattleAnimRegistry* mAnims = nullptr;
  struct TEffectSlotRange {
    std::int32_t first = 0;
    std::int32_t count = 0;
  };
  std::vector<TEffectSlotRange> mEffectSlots;
  std::vector<std::int32_t> mEndedEffects;
  std::unique_ptr<BattleState> mStore;
  std::unique_ptr<CVizQueue> mVizQueues[VIZ_QUEUE_COUNT];
  std::uint8_t mCameraWait = 0;
  TSystemTip mSystemTips[MAX_SYSTEM_TIPS];
  std::uint32_t mSystemTipCount = 0;
  std::vector<std::string> mLightingList;
  CVisibleTiles mVisibleTiles;
  std::vector<std::uint32_t> mTileTimers;  // y << 16 | x of every tile whose text timer runs
  std::unique_ptr<CScriptTrace> mTrace;
  bool mKeepBattle = false;
  std::uint32_t mUITextures[BATTLE_UI_TEXTURE_COUNT] = {};
  std::uint32_t mSolidTextures[BATTLE_SOLID_TEXTURE_COUNT] = {};
  // The battle's two sides: their units and placements.
  CSide mSides[MAX_BATTLE_SIDES];
};

// The answers to the battle's confirmations (1 yes): a multiplayer end of turn, a
// co-operative surrender, the battle's exit and the editor's exit.
void OnConfirmEndTurn(std::int32_t answer);
void OnConfirmSurrender(std::int32_t answer);
void OnConfirmExitBattle(std::int32_t answer);
void OnConfirmLeaveEditor(std::int32_t answer);

// The battle screen, set by its constructor; null before the game made it.
CBattleDisplay* GetBattleDisplay();
