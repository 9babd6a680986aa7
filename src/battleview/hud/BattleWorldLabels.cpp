/*
 * Keeps a text and a world position for each unit slot and draws them as screen text in the
 * editor. SetLabel fills the slots, DrawEditorUnitLabels later picks the ones to show, and each
 * goes through DrawWorldLabel, which keeps no state and can place any other text too.
 */
#include "battleview/hud/BattleWorldLabels.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/BattleUI.h"
#include "engine/scene/Camera.h"
#include "engine/maths/Matrix.h"
#include "engine/maths/Vector4.h"

namespace {

constexpr std::int32_t kHalfWidth = 150;
constexpr std::int32_t kHalfHeight = 60;
constexpr std::uint32_t kCentred = 1;

}  // namespace

void CBattleWorldLabels::SetLabel(std::uint32_t side, std::uint32_t index, const char16_t* text,
                                  const float (&position)[3]) {
  if (side >= 2 || index >= MAX_UNITS_PER_SIDE) return;
  TLabel& label = mLabels[side][index];
  label.text = text ? text : u"";
  for (int i = 0; i < 3; ++i) label.position[i] = position[i];
}

void CBattleWorldLabels::DrawWorldLabel(CBattleUI& ui, const CMCamera& camera, std::int32_t screenWidth,
                                        std::int32_t screenHeight, const float (&position)[3],
                                        const char16_t* text, std::int32_t font, std::uint32_t colour) {
  CMMatrix viewProjection;
  viewProjection.Multiply(camera.mView, camera.mProjection);
  CMVector4 point(position[0], position[1], position[2], 1.0f);
  // The test below needs both z and w from this call, so it has to come first.
  point.TransformProject(viewProjection);
  // Behind the camera (or on its plane) the projection may still land on screen.
  if (!(point.z * point.w > 0.0f)) return;
  // Maps -1..1 to pixels, with y flipped because screen rows count downwards: on a 1280 x 720
  // screen, (0.5, 0.5) gives (960, 180), and the text box spans 810..1110 by 120..240.
  const auto sx = static_cast<std::int32_t>((point.x + 1.0f) / 2.0f * static_cast<float>(screenWidth));
  const auto sy = static_cast<std::int32_t>((1.0f - point.y) / 2.0f * static_cast<float>(screenHeight));
  ui.DrawText(text, KernelRect{sx - kHalfWidth, sy - kHalfHeight, sx + kHalfWidth, sy + kHalfHeight}, kCentred, font,
              colour, 0, 1.0f);
}

void CBattleWorldLabels::DrawEditorUnitLabels(CBattleDisplay& battle, const CMCamera& camera,
                                              std::int32_t screenWidth, std::int32_t screenHeight) const {
  if (!battle.State().mEditorMode) return;
  const CVisibleTiles& visible = battle.GetVisibleTiles();
  for (std::uint32_t s = 0; s < 2; ++s) {
    const CSide& side = battle.GetSide(s);
    // The second bound keeps i inside mLabels, whatever the side's unit count.
    for (std::uint32_t i = 0; i < side.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) {
      const CUnit& unit = side.mUnits[i];
      const TLabel& label = mLabels[s][i];
      // Visibility goes by the unit's current tile, but the text is drawn at the position last
      // given to SetLabel.
      if (unit.mRemoved || label.text.IsEmpty() || !visible.IsVisible(unit.mTileX, unit.mTileY)) continue;
      DrawWorldLabel(battle.UI(), camera, screenWidth, screenHeight, label.position, label.text.GetText(), 0);
    }
  }
}
