#pragma once
// The game context seam: what the battle reads of the game that runs it (the game mode, the
// campaign with its missions, carried-over units and progress, the player's options) and the
// requests it leaves for the game: the next frame's request code, battles started from a
// campaign screen.
#include <cstdint>
#include <cstdio>

class CAchievementRecord;
class CScriptInstance;

// Game modes.
inline constexpr std::int32_t GAME_MODE_SINGLE = 0;    // against the computer, which plays side 1
inline constexpr std::int32_t GAME_MODE_LOCAL = 1;     // turns handed over through the replay
inline constexpr std::int32_t GAME_MODE_VERSUS = 2;    // multiplayer
inline constexpr std::int32_t GAME_MODE_COOP = 3;      // two players share side 0 against the computer

// A campaign keeps, per mission and side, this many slots of units carried over; a slot holds
// the squad template + 1 (0 empty), the icon row + 1 (bit 31: data follows), the men count
// and 7 carried values.
inline constexpr std::int32_t CARRYOVER_SLOTS = 64;
inline constexpr std::int32_t CARRYOVER_SLOT_VALUES = 10;
// Requests the battle leaves for the game: back to the lobby; a single-player battle's end is
// the winner + 1.
inline constexpr std::int32_t GAME_REQUEST_LOBBY = 10;

class CGameContext {
 public:
  virtual ~CGameContext() = default;
  virtual std::int32_t GetGameMode() = 0;
  // The sides the computer plays, bit s for side s: side 1 in single-player and co-operative
  // play. A game (or the headless runner) may hand it both sides, or none.
  virtual std::uint32_t GetAISideMask() {
    std::int32_t mode = GetGameMode();
    return mode == GAME_MODE_SINGLE || mode == GAME_MODE_COOP ? 2u : 0u;
  }
  // The loaded campaign's folder, "" when none is loaded.
  virtual const char* GetCampaignFolder() = 0;
  // The USE2D setting: battles drawn with flat pictures, seen from straight above.
  virtual bool UsesFlatUnits() { return false; }
  // The campaign's script, or null.
  virtual CScriptInstance* GetCampaignScript() = 0;
  // A user option by name; the editor's no-fill choice is "EditorNoFill".
  virtual std::int32_t GetOption(const char* name) = 0;
  virtual void SetOption(const char* name, std::int32_t value) = 0;
  // The campaign's carry-over area of the side for the current scenario, the slots
  // GetCarryoverSlot reads back (CARRYOVER_SLOTS of CARRYOVER_SLOT_VALUES words); null when the
  // campaign carries no units over.
  virtual std::int32_t* GetCarryoverArea(std::int32_t /*side*/) { return nullptr; }
  // Leaves for the game's main menu (the editor's exit).
  virtual void ShowMainMenu() {}
  // Loads a scenario file (a name of the campaign's SCENARIOS folder), to play or to edit.
  virtual void LoadScenarioFile(const char* /*file*/, bool /*editing*/) {}
  // Saves the game as the debug save of a side's turn: file in the user folder, save name.
  virtual void WriteDebugSave(const char* /*file*/, const char* /*name*/) {}
  // Writes the saved game (the game's own keys, then the battle's sections) onto an open text
  // file; false when it was not written.
  virtual bool WriteSavedGame(std::FILE* /*file*/) { return false; }
  // A request code the game acts on at the start of its next frame (10: back to the lobby).
  virtual void SetPendingRequest(std::int32_t code) = 0;
  // The lobby's wait panel over the battle while a sent turn waits for the server, its clock
  // started now; the battle hides it through the UI when the answer came.
  virtual void ShowLobbyTalking() {}

  // The loaded campaign's variable of that name (its eight values), or its array (a name that
  // begins with "$", 256 values), found without regard to case; null when the campaign has
  // none of that name or no campaign is loaded.
  virtual std::int32_t* FindCampaignVar(const char* name) = 0;
  virtual std::int32_t* FindCampaignArray(const char* name) = 0;

  // The automatic achievements start again for a battle: with the scenario file of a battle
  // set up in the scenario editor, or with none (null) for a battle that is played.
  virtual void ResetAutoAchievements(const char* scenarioPath) = 0;

  // The named bonus values of each side (0 or 1): the base value, and the current one with the
  // side's bonus cards; with a base name, the value named base followed by name. A name the
  // game does not know is reported by the game; reading it gives 0.
  virtual void SetBonusBaseValue(const char* name, std::int32_t side, std::int32_t value) = 0;
  virtual std::int32_t GetBonusBaseValue(const char* name, std::int32_t side) = 0;
  virtual std::int32_t GetBonusValue(const char* name, std::int32_t side, const char* base) = 0;
  // The bonus values are read again from the campaign's card file (a battle's set-up).
  virtual void ReloadBonusValues() {}
  // Checksums of the game's data files that a battle's state records, so that a state read
  // with other files is noticed: the bonus values' card file as read, and the army lists
  // (loaded first when none are).
  virtual std::uint32_t GetBonusValuesChecksum() = 0;
  virtual std::uint32_t GetArmyListChecksum() = 0;
  // The campaign screen lists only the campaigns of this TYPE from now on.
  virtual void SetCampaignScreenFilter(std::int32_t /*type*/) {}
  virtual void SetGameMode(std::int32_t mode) = 0;
  // The player's record of met achievements; null when there is none.
  virtual CAchievementRecord* GetAchievementRecord() = 0;
  // Whether the game asks for the scenario selection (a scenario previewed for the editor).
  virtual bool IsScenarioSelection() = 0;
  // Whether the battle is a skirmish.
  virtual bool IsSkirmish() = 0;
  // The loaded campaign's missions: their count (-1 when no campaign is loaded) and names.
  virtual std::int32_t GetMissionCount() = 0;
  virtual const char* GetMissionName(std::int32_t mission) = 0;
  // Bit i set: mission i of the campaign has been completed.
  virtual std::uint32_t GetCompletedMissions() = 0;
  // The CARRYOVER_SLOT_VALUES values of one carry-over slot, or null outside the campaign's
  // missions, sides 0..1 and slots 0..63.
  virtual const std::int32_t* GetCarryoverSlot(std::int32_t mission, std::int32_t side, std::int32_t slot) = 0;

  // Battles a campaign screen starts: a scenario of the campaign by name; the skirmish set up
  // beforehand, on a generated map, marked as started from a script; the choice of the saved
  // force to carry into a mission (the mission to start, then the load-and-save screen made
  // ready in a mode for a list object).
  virtual void StartBattleFromScript(const char* scenario) = 0;
  virtual void StartSkirmishFromScript() = 0;
  // Loads and sets up the battle "SKIRMISH" of the campaign as a skirmish (the game's battle
  // loader sets the battle screen up from it).
  virtual void LoadSkirmishBattle() = 0;
  virtual void SetChosenMission(std::int32_t mission) = 0;
  virtual void InitLoadSave(std::int32_t mode, std::int32_t flag, const char* listObject) = 0;
};
