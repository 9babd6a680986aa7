/*
 * Updates the compass object for a frame: it hides it or shows it, turns its picture and registers
 * its tooltip. Each step returns early when its condition fails, so a hidden compass gets neither
 * a turn nor a region.
 */
#include "battleview/hud/BattleCompass.h"

#include "data/StringStore.h"
#include "ui/objects/UIObject.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UITooltipRegions.h"

namespace {

constexpr float kPi = 3.1415927f;

}  // namespace

float CBattleCompass::Angle(const TBattleCompassInput& input) {
  const float north = static_cast<float>(input.north);
  // With north at 0 and the camera heading 90, the picture turns by -90 degrees.
  return input.mapView ? north : north - input.cameraHeading;
}

void CBattleCompass::Draw(CUIObject* compass, const TBattleCompassInput& input, CUITooltipRegions* regions) {
  if (!compass) return;
  if ((input.advancedOptions & BATTLE_COMPASS_HIDE_OPTION) != 0) {
    compass->SetVisible(false, true);
    return;
  }
  compass->SetVisible(true, true);
  // Only a picture can be turned; any other kind of object keeps its place.
  if (compass->GetTypeId() == UI_TYPE_IMAGE)
    static_cast<CUIImage*>(compass)->SetRotation(Angle(input) * kPi / 180.0f);
  // The screen size is a divisor below, so zero or less must stop here.
  if (!regions || !input.screenShown || !compass->IsEnabled() || input.screenWidth <= 0 || input.screenHeight <= 0)
    return;
  // The regions are given in 1024 x 768 units.
  const KernelRect& rect = compass->GetRect();
  // On a screen 1920 wide, a left edge at 1800 becomes 960.
  const std::int32_t left = rect.left * 1024 / input.screenWidth;
  const std::int32_t top = rect.top * 768 / input.screenHeight;
  const std::int32_t right = rect.right * 1024 / input.screenWidth;
  const std::int32_t bottom = rect.bottom * 768 / input.screenHeight;
  // The size is the difference of the converted edges, so rounding cannot move the far edge.
  regions->AddRegion(left, top, right - left, bottom - top, 1,
                     gStringStore ? gStringStore->GetString("IDS_TT_COMPASS") : nullptr);
}
