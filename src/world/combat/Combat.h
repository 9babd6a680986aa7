#pragma once
// The per-battle object: route costs over the map, the synchronised seed every random
// decision of the battle draws from, the casualty counters and the switches the battle
// engine sets while orders and moves are carried out.

#include "world/routes/RouteFinder.h"
#include "world/units/SquadTemplate.h"

#include <cstdint>

class CBattleState;
class CSyncLogSource;

class CCombat : public CRouteFinder {
 public:
  // The terrain table must hold a "Water" row (fatal otherwise); one whose WATERCOLOUR is 0
  // is made to count as water. The synchronised generator starts from `firstSeed`: the
  // battle takes it from its clock, tests fix it.
  explicit CCombat(std::uint32_t firstSeed);
  ~CCombat();
  CCombat(const CCombat&) = delete;
  CCombat& operator=(const CCombat&) = delete;

  // Keeps the map and sizes the cost map to it.
  void InitRouteGrid(CBattleMap* map);

  // The next synchronised value, 0..32767 (world/combat/CombatRandom.cpp). With sync logging on and a
  // trace lent by the battle, the draw and the script call chain that made it are reported to
  // the trace first.
  std::uint32_t Random();

  // The combat object's part of the battle state (world/combat/CombatState.cpp): the casualty
  // counters by squad type, then by squad template, each as its count and its values.
  void WriteState(class BattleState& store) const;
  void ReadState(class BattleState& store);
  // The same part for a battle without a combat object: every counter 0.
  static void WriteEmptyState(class BattleState& store);

  std::uint8_t mSyncLogging = 0;
  CSyncLogSource* mSyncLogSource = nullptr;
  CUnit* mActingUnit = nullptr;
  std::uint8_t mReactionMode = 255;
  std::uint8_t mFastMove = 0;
  std::uint8_t mLosRequest = 1;
  // Set (by scripts that move objects) to have the battle's derived data brought up to date in
  // full.
  std::uint8_t mUpdateAll = 0;
  std::int32_t mCasualtiesByType[2][MAX_SQUAD_TYPES] = {};
  std::int32_t mCasualtiesByTemplate[2][MAX_SQUAD_TEMPLATES] = {};
  std::uint32_t mSeed = 0;
  std::uint8_t mIdle = 0;
};
