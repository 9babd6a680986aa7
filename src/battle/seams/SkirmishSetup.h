#pragma once
// The skirmish set-up as the script built-ins reach it: the front end's one set-up (the game
// registers it) that a campaign screen's script prepares before it starts a skirmish, and
// whose random-map hooks turn presets into sizes and points. The built-ins check every value
// before they hand it over; the set-up only stores it (and runs its hooks where said).
#include <cstdint>

class CSkirmishSetup {
 public:
  virtual ~CSkirmishSetup() = default;
  // Every value back to its default.
  virtual void ResetSettings() = 0;
  virtual void SetMapType(std::int32_t type) = 0;
  // A preset 0..4, or 99 with the width and height; then the map-size hook runs.
  virtual void SetMapSize(std::int32_t preset, std::int32_t width, std::int32_t height) = 0;
  // The number of tile styles; styles 0 and 1 are never offered.
  virtual std::int32_t GetStyleCount() = 0;
  // The style index, and its name taken from the tile sets.
  virtual void SetStyle(std::int32_t style) = 0;
  virtual void SetFortifications(std::int32_t value) = 0;
  virtual void SetOpenness(std::int32_t value) = 0;
  virtual void SetDamage(std::int32_t value) = 0;
  virtual void SetScenarioType(std::int32_t type) = 0;
  // A preset 0..4, or 99 with both sides' points; then the force-points hook runs.
  virtual void SetForceSize(std::int32_t preset, std::int32_t points0, std::int32_t points1) = 0;
  virtual void SetForceSelection(std::int32_t selection) = 0;
  virtual void SetTurnLimit(std::int32_t limit) = 0;
  virtual void SetReinforcements(bool on) = 0;
  // year * 12 + month.
  virtual void SetDate(std::int32_t date) = 0;
  // The two armies by their names in the army lists; a name the lists lack selects none.
  virtual void SelectArmiesByName(const char* army0, const char* army1) = 0;
};

// The registered set-up, or null (the built-ins then do nothing).
extern CSkirmishSetup* gSkirmishSetup;
