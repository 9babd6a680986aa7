#pragma once
// The battle screen's effects: the running battle animations, the weather and the tile display.
// Part of the battle screen's state (BattleScreenState.h), private to CBattleDisplay.
#include "battle/effects/BattleAnimSlot.h"
#include "battle/state/BattleLimits.h"

#include <cstdint>
#include <memory>
#include <string>

class CBattleEffectState;

struct TBattleEffectsState {
  // The weather scripts set for the battle to show: 0 none, 1 rain, 2 snow. Scripts may store
  // any value; one outside 0..2 counts as none.
  std::int32_t mWeather = 0;
  std::uint8_t mPopupShown = 0;
  // Running battle animations.
  TBattleAnimSlot mAnimSlots[BATTLE_ANIM_SLOTS];
  // Set while a zone is drawn over the map; AfterLOS clears it.
  std::uint8_t mZoneOverlay = 0;
  std::uint8_t mTileDisplayOn = 0;
  std::uint32_t mTileDisplayTextures[TILE_DISPLAY_TEXTURES] = {};
  std::uint8_t mTileDisplayKeepOn = 0;
  // The particle effects file of the battle (the campaign's copy first), and the effects it
  // defines with those running (made with the battle, gone with it).
  std::string mEffectsFile;
  std::unique_ptr<CBattleEffectState> mParticles;
};
