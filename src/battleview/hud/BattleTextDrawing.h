#pragma once
// The battle texts (markers and floating texts) measured and drawn through the UI manager.
#include "world/map/BattleTextManager.h"

class CBattleTextDrawing final : public CBattleTextRenderer {
 public:
  void MeasureText(const char16_t* text, std::uint16_t font, std::int32_t (&rect)[4]) override;
  void DrawTextUnscaled(const char16_t* text, const std::int32_t (&rect)[4], std::uint16_t font,
                        std::uint32_t colour) override;
  void DrawTextEx(const char16_t* text, const std::int32_t (&rect)[4], std::uint16_t font, std::uint32_t colour,
                  std::uint32_t shadowColour, float scale) override;
};
