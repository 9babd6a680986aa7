#include "battleview/hud/BattleTextDrawing.h"

#include "ui/manager/UIManager.h"
#include "ui/seams/UITextMeasurer.h"

namespace {

KernelRect Rect(const std::int32_t (&rect)[4]) { return KernelRect{rect[0], rect[1], rect[2], rect[3]}; }

}  // namespace

void CBattleTextDrawing::MeasureText(const char16_t* text, std::uint16_t font, std::int32_t (&rect)[4]) {
  // The text's own extent (its widest line, its lines' height): a marker is centred on its
  // point by it, so the width of a measuring box would put the text beside the point.
  TUITextSize size{};
  if (CUIManager* ui = GetUIManager()) size = ui->TextMeasurer().MeasureText(text, font, 0);
  rect[0] = 0;
  rect[1] = 0;
  rect[2] = size.width;
  rect[3] = size.height;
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
