#pragma once
// The texts a reinforcement pop-up hands to the pop-up built-in: script strings (handles, never
// addresses) whose buffers live as long as the battle screen, one message key per side and
// group, so a pop-up queued now still reads its texts when it shows.
#include "world/map/BattleMap.h"

#include <cstdint>

inline constexpr std::uint32_t POPUP_TEXT_SIDES = 2;

class CReinforcementPopupTexts {
 public:
  CReinforcementPopupTexts();
  ~CReinforcementPopupTexts();
  CReinforcementPopupTexts(const CReinforcementPopupTexts&) = delete;
  CReinforcementPopupTexts& operator=(const CReinforcementPopupTexts&) = delete;

  std::uint32_t screen;        // "BattlePop0"
  std::uint32_t anim;          // "Anim1"
  std::uint32_t pictureTag;    // "BP0Image:"
  std::uint32_t emptyPicture;  // "BP0Image:empty_icon"
  char keys[POPUP_TEXT_SIDES][MAX_REINFORCEMENTS][sizeof(ReinforcementEntry::tag)] = {};
  std::uint32_t keyHandles[POPUP_TEXT_SIDES][MAX_REINFORCEMENTS] = {};
};
