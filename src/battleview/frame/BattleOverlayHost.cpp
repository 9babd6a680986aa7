/*
 * Answers the tile overlay from the battle's visible tiles and the map's corners, giving height 0
 * without a map.
 */
#include "battleview/frame/BattleOverlayHost.h"

#include "battle/BattleDisplay.h"
#include "world/map/BattleMap.h"

bool CBattleOverlayHost::IsTileDrawn(std::int32_t x, std::int32_t y) const {
  return mBattle.GetVisibleTiles().IsVisible(x, y);
}

std::int16_t CBattleOverlayHost::CornerHeight(std::int32_t x, std::int32_t y) const {
  const CBattleMap* map = mBattle.GetMap();
  return map ? map->GetCorner(false, x, y) : 0;
}
