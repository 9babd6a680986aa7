#pragma once
// CBattleWorldLabels: texts written at the screen point of a place in the world, and the
// editor's labels of the units (one record per side and unit index, set by the unit figures
// each frame; presentation only, never saved and never part of the battle).
#include "kernel/text/KernelString.h"
#include "world/units/Side.h"

#include <cstdint>

class CBattleDisplay;
class CBattleUI;
class CMCamera;

class CBattleWorldLabels {
 public:
  struct TLabel {
    CKString text;
    float position[3] = {0.0f, 0.0f, 0.0f};  // world units
  };

  // The label of a side's unit index (nothing for a side or index out of range).
  void SetLabel(std::uint32_t side, std::uint32_t index, const char16_t* text, const float (&position)[3]);
  const TLabel& GetLabel(std::uint32_t side, std::uint32_t index) const { return mLabels[side][index]; }

  // The text centred at the screen point of `position` through the camera; nothing for a point
  // behind the camera, wherever its projection lands.
  static void DrawWorldLabel(CBattleUI& ui, const CMCamera& camera, std::int32_t screenWidth,
                             std::int32_t screenHeight, const float (&position)[3], const char16_t* text,
                             std::int32_t font, std::uint32_t colour = 0xFFFFFFFFu);
  // In the editor only: the label of every unit that is still on the map, whose tile is in view
  // and whose label has a text.
  void DrawEditorUnitLabels(CBattleDisplay& battle, const CMCamera& camera, std::int32_t screenWidth,
                            std::int32_t screenHeight) const;

 private:
  TLabel mLabels[2][MAX_UNITS_PER_SIDE];
};
