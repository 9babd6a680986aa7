#pragma once
// CMapPinPanel: the map pins panel "MapPins": the pins the players put on the map, with their
// texts, and the markers that show them over the tiles.
#include "battle/state/BattleScreenPart.h"

#include <cstdint>

class CUIObject;
struct CUIEvent;

class CMapPinPanel : public CBattleScreenPart {
 public:
  using CBattleScreenPart::CBattleScreenPart;

  // battle/screen/MapPinPanel.cpp.
  void UpdateMapPins(std::int32_t x, std::int32_t y);
  bool OnMapPinsCommand(const CUIEvent& event, CUIObject* control);
  void RebuildMapPinMarker(std::int32_t side, std::int32_t index);
  void TileMarkerPoint(std::int32_t x, std::int32_t y, float lift, float (&point)[3]) const;
  void UpdateMapPinMarkers();
  void ToggleMapPins();
  void ReleaseMapPinFocus();
};
