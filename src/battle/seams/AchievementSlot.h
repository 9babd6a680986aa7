#pragma once
// A scenario's achievements as the battle hands them to the screens that show them, and the
// player's record of the ones met, which the achievement system keeps.
#include <cstdint>

// Achievement FUNCTIONs of a scenario script ("ACHIEVEMENT_..."), at most.
inline constexpr std::uint32_t MAX_SCENARIO_ACHIEVEMENTS = 5;
// What a scenario's achievement FUNCTION is called for a player: its name after the prefix,
// and whether the player has met it.
inline constexpr const char* ACHIEVEMENT_FUNCTION_PREFIX = "ACHIEVEMENT_";
// The string tag of an achievement's description for the player: this, then its name after
// ACHIEVEMENT_FUNCTION_PREFIX. The results, the editor and the generated script all use it.
inline constexpr const char* ACHIEVEMENT_STRING_PREFIX = "IDS_ACH_";
struct TAchievementSlot {
  char name[52];
  std::uint8_t met;
};
static_assert(sizeof(TAchievementSlot) == 53);
// A player's record of met achievements, as the achievement system keeps it. An achievement is
// named by its scenario's map path as the battle knows it (the campaign folder,
// "/SCENARIOS/", the scenario's name, ".RKM") and its FUNCTION's full name
// ("ACHIEVEMENT_...").
class CAchievementRecord {
 public:
  virtual ~CAchievementRecord() = default;
  // Whether the scenario's achievement of this full name is met.
  virtual bool HasMet(const char* scenarioPath, const char* name) const = 0;
  // Records the achievement of this full name as met in the scenario, where it is the
  // scenario's star `slot` (0..4, in the order of its FUNCTIONs) wherever its stars are shown.
  // Callers ask HasMet first: a key is never added twice.
  virtual void AddMet(const char* /*scenarioPath*/, const char* /*name*/, std::uint32_t /*slot*/) {}
  // Writes the record to the player's file; false when it could not be written.
  virtual bool Save() { return true; }
};
