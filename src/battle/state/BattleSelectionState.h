#pragma once
// The battle screen's selection and pointer: the units and bonus card chosen, the tile under
// the pointer, the map pins and the unit list this player keeps.
// Part of the battle screen's state (BattleScreenState.h), private to CBattleDisplay.
#include "battle/screen/MapPin.h"
#include "battle/state/BattleLimits.h"
#include "world/units/Side.h"

#include <cstdint>

struct TBattleSelectionState {
  std::int32_t mRememberedSelection[MAX_BATTLE_SIDES] = {-1, -1};
  std::int32_t mSelectedUnit = -1;
  std::int32_t mActingUnit = -1;
  // The tooltip over the map, the scenario list, and the editor's choices the new-scenario
  // panel starts from: its tool (0 tiles), the chosen tile definition and the copy selection.
  CKString mTileTooltipText;
  // The selection a bonus card put aside (-1 none), and the tip that holds its place longer.
  std::int32_t mBonusPutAside = -1;
  // Ticks left of the Tab key's highlight on the selected unit; the debug display mode the
  // debug Tab key cycles (0..6).
  std::int32_t mSelectHighlight = 0;
  std::int32_t mDebugDisplayMode = 0;
  // Per viewing side, the players' map pins; the tile under the mouse pointer (x, y; -1
  // none); the compass of the battle screens (null when they have none); the side icons of
  // the map's two sides ("SIDEICON%d.TGA" by the side's id).
  TMapPin mMapPins[MAX_BATTLE_SIDES][MAX_MAP_PINS];
  std::int32_t mMapPinEditTile[2] = {-1, -1};
  std::uint8_t mMapPinMode = 0;
  std::uint8_t mMapPinRefresh = 0;
  std::uint64_t mUnitListStamp = 0;
  std::int32_t mPointerTile[2] = {-1, -1};
  // The last tile PlaceDeployingUnit was offered (-1 none).
  std::int32_t mDeployTile[2] = {-1, -1};
  // The bonus card selected instead of a unit, -1 none.
  std::int32_t mSelectedBonus = -1;
  // The order button held down: since when (the battle clock's ms), and the stage of its hold
  // (0 none; 1 the target was given up and the hold runs; 2 the hold chose a unit, and the
  // button's release does nothing more). How long each stage lasts. Each hold's choice restarts
  // the selection flash, which counts the restarts.
  std::uint32_t mOrderButtonSince = 0;
  std::uint8_t mOrderButtonHeld = 0;
  std::uint8_t mHoldStage = 0;
  std::uint32_t mHoldTimeMs = 500;
  std::uint32_t mSelectionFlashRestarts = 0;
  // Per unit, the marks of the selected unit's orders that could target it.
  std::uint8_t mTargetMarks[MAX_BATTLE_SIDES][MAX_UNITS_PER_SIDE] = {};
};
