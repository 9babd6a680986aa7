/*
 * Registers the pop-up's four fixed texts and a key buffer per side and group as script strings on
 * construction, and releases each handle once on destruction.
 */
#include "battle/units/ReinforcementPopupTexts.h"

#include "script/ScriptStrings.h"

CReinforcementPopupTexts::CReinforcementPopupTexts()
    : screen(ScriptStringRegisterFixed("BattlePop0")),
      anim(ScriptStringRegisterFixed("Anim1")),
      pictureTag(ScriptStringRegisterFixed("BP0Image:")),
      emptyPicture(ScriptStringRegisterFixed("BP0Image:empty_icon")) {
  // The member initialiser has already zeroed the key buffers when they are registered here.
  for (std::uint32_t side = 0; side < POPUP_TEXT_SIDES; ++side)
    for (std::uint32_t g = 0; g < MAX_REINFORCEMENTS; ++g) keyHandles[side][g] = ScriptStringRegisterFixed(keys[side][g]);
}

CReinforcementPopupTexts::~CReinforcementPopupTexts() {
  for (auto& side : keyHandles)
    for (std::uint32_t handle : side) ScriptStringRelease(handle);
  for (std::uint32_t handle : {screen, anim, pictureTag, emptyPicture}) ScriptStringRelease(handle);
}
