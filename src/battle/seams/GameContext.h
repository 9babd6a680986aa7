#pragma once
// The game context seam: what the battle reads of the game that runs it (the game mode, the
// campaign, the player's options) and the requests it leaves for the game's next frame.
#include <cstdint>

class CScriptInstance;

// Game modes.
inline constexpr std::int32_t GAME_MODE_SINGLE = 0;    // against the computer, which plays side 1
inline constexpr std::int32_t GAME_MODE_LOCAL = 1;     // turns handed over through the replay
inline constexpr std::int32_t GAME_MODE_VERSUS = 2;    // multiplayer
inline constexpr std::int32_t GAME_MODE_COOP = 3;      // two players share side 0 against the computer

class CGameContext {
 public:
  virtual ~CGameContext() = default;
  virtual std::int32_t GetGameMode() = 0;
  // The loaded campaign's folder, "" when none is loaded.
  virtual const char* GetCampaignFolder() = 0;
  // The campaign's script, or null.
  virtual CScriptInstance* GetCampaignScript() = 0;
  // A user option by name; the editor's no-fill choice is "EditorNoFill".
  virtual std::int32_t GetOption(const char* name) = 0;
  // A request code the game acts on at the start of its next frame (10: back to the lobby).
  virtual void SetPendingRequest(std::int32_t code) = 0;

  // The loaded campaign's variable of that name (its eight values), or its array (a name that
  // begins with "$", 256 values), found without regard to case; null when the campaign has
  // none of that name or no campaign is loaded.
  virtual std::int32_t* FindCampaignVar(const char* name) = 0;
  virtual std::int32_t* FindCampaignArray(const char* name) = 0;

  // The named bonus values of each side (0 or 1): the base value, and the current one with the
  // side's bonus cards; with a base name, the value named base followed by name. A name the
  // game does not know is reported by the game; reading it gives 0.
  virtual void SetBonusBaseValue(const char* name, std::int32_t side, std::int32_t value) = 0;
  virtual std::int32_t GetBonusBaseValue(const char* name, std::int32_t side) = 0;
  virtual std::int32_t GetBonusValue(const char* name, std::int32_t side, const char* base) = 0;
};
