#pragma once
// CUIPlaceholder: what a UI file's GAMEVIEW, LOBBY, FORCESELECTION or BONUSCONTROL object is
// made of until the game flow or the lobby installs its own class for the type
// (CUIManager::SetTypeFactory). It keeps the object's place in its tree, its rectangle and
// what the file gave for the type, and does nothing else.
#include "ui/objects/UIObject.h"

#include <cstdint>

inline constexpr int32_t UI_BOUNCE_VALUES = 9;

class CUIPlaceholder : public CUIObject {
 public:
  // The rectangle is given in 1024 x 768 units.
  CUIPlaceholder(UIObjectId id, CUIObject* parent, int32_t typeId, const KernelRect& rect);

  int32_t mFont = 0;                          // FORCESELECTION
  uint32_t mColour = 0xFFFFFFFF;              // FORCESELECTION
  int32_t mBounce[UI_BOUNCE_VALUES] = {};     // BONUSCONTROL's BOUNCE values
  int32_t mBounceCount = 0;
};
