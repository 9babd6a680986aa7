#include "battleview/hud/BattleTextDrawing.h"

#include "ui/UIManager.h"

namespace {

KernelRect Rect(const std::int32_t (&rect)[4]) { return KernelRect{rect[0], rect[1], rect[2], rect[3]}; }

}  // namespace

void CBattleTextDrawing::MeasureText(const char16_t* text, std::uint16_t font, std::int32_t (&rect)[4]) {
  KernelRect box{0, 0, 1024, 1024};
  if (CUIManager* ui = GetUIManager()) ui->MeasureText(text, box, 0, font);
  rect[0] = 0;
  rect[1] = 0;
  rect[2] = box.right - box.left;
  rect[3] = box.bottom - box.top;
}

void CBattleTextDrawing::DrawTextUnscaled(const char16_t* text, const std::int32_t (&rect)[4], std::uint16_t font,
                                          std::uint32_t colour) {
  KernelRect box = Rect(rect);
  if (CUIManager* ui = GetUIManager()) ui->DrawTextUnscaled(text, box, 0, font, colour);
}

void CBattleTextDrawing::DrawTextEx(const char16_t* text, const std::int32_t (&rect)[4], std::uint16_t font,
                                    std::uint32_t colour, std::uint32_t shadowColour, float scale) {
  if (CUIManager* ui = GetUIManager()) ui->DrawTextEx(text, Rect(rect), 0, font, colour, shadowColour, scale);
}
