#pragma once
// The battle screen's own pictures and what it shows beside the map and the units: its
// textures, the system tips, the lighting list the editor offers, the tiles on screen, the
// reinforcement pop-up's texts.
// Part of the battle screen's state (BattleScreenState.h), private to CBattleDisplay.
#include "battle/screen/SystemTip.h"
#include "battle/state/BattleLimits.h"
#include "battle/view/VisibleTiles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CReinforcementPopupTexts;

struct TBattleVisualState {
  // Made once with the screen: the battle's UI textures (kBattleUITextures) and its solid
  // ones; loaded with each battle: the shots' tracer and the reaction-chance dial.
  std::uint32_t mUITextures[BATTLE_UI_TEXTURE_COUNT] = {};
  std::uint32_t mSolidTextures[BATTLE_SOLID_TEXTURE_COUNT] = {};
  std::uint32_t mTracerTexture = 0;
  std::uint32_t mReactTexture = 0;
  TSystemTip mSystemTips[MAX_SYSTEM_TIPS];
  std::uint32_t mSystemTipCount = 0;
  std::vector<std::string> mLightingList;
  CVisibleTiles mVisibleTiles;
  std::unique_ptr<CReinforcementPopupTexts> mPopupTexts;
};
