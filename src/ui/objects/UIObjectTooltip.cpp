// The tooltip box of a UI object: its columns side by side, each in a nine-part frame.
#include "ui/objects/UIObject.h"

#include "ui/manager/UIManager.h"
#include "ui/manager/UIScreenRecord.h"
#include "ui/seams/UIRenderer.h"
#include "ui/seams/UITextMeasurer.h"

#include <vector>

namespace {

constexpr int32_t kTooltipMargin = 8;

struct TColumn {
  CKString text;
  int32_t font;
  uint32_t colour;
  int32_t offset;
  TUITextSize size;
};

uint32_t WithAlpha(uint32_t colour, int32_t alpha) {
  if (alpha < 0) return colour;
  return (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha & 0xFF) << 24);
}

// A dialog is a screen whose root is a panel smaller than the screen. The tooltip of what lies
// beside it, on a screen below, would hide its words: it is left out while they would meet.
bool CoversDialogAbove(CUIManager& manager, CUIObject* object, const KernelRect& box) {
  const TUIScreenRecord* own = manager.FindScreenOfObject(object);
  const int32_t ownLevel = own ? own->level.value : -1;
  const KernelRect screen{0, 0, manager.GetScreenWidth(), manager.GetScreenHeight()};
  for (int32_t i = 0; i < manager.GetScreenCount(); ++i) {
    const TUIScreenRecord* record = manager.GetScreenRecord(i);
    if (!record || record == own || record->level.value <= ownLevel || !manager.IsScreenDrawn(record)) continue;
    CUIObject* root = record->root.get();
    if (!root->IsVisible() || !manager.IsScreenActive(root->GetName())) continue;
    const KernelRect& panel = root->GetRect();
    const bool wholeScreen = panel.left <= screen.left && panel.top <= screen.top && panel.right >= screen.right &&
                             panel.bottom >= screen.bottom;
    if (panel.right <= panel.left || panel.bottom <= panel.top || wholeScreen) continue;
    if (box.left < panel.right && panel.left < box.right && box.top < panel.bottom && panel.top < box.bottom) return true;
  }
  return false;
}

}  // namespace

void CUIObject::DrawTooltip(int32_t x, int32_t y, const char16_t* text, int32_t font, const KernelRect* bounds,
                            int32_t widthLimit, int32_t alpha) {
  if (mAlwaysTooltip) return;
  CUIManager* manager = GetUIManager();
  if (!manager) return;
  int32_t screenWidth = manager->GetScreenWidth(), screenHeight = manager->GetScreenHeight();
  KernelRect area = bounds ? *bounds : KernelRect{0, 0, screenWidth, screenHeight};

  std::vector<TColumn> columns;
  if (text) {
    columns.push_back(TColumn{CKString(text), font, manager->mDefaultTextColour, 0, {}});
  } else {
    for (uint32_t c = 0; c < UI_TOOLTIP_COLUMNS; ++c) {
      if (mTooltipText[c].IsEmpty()) continue;
      TColumn column{mTooltipText[c], mTooltipFont[c] < 0 ? manager->mTooltipFont : mTooltipFont[c],
                     mTooltipColour[c], mTooltipOffset[c], {}};
      if (c == 0 && mExtraTooltip && !mExtraTooltip->IsEmpty()) {
        column.text += u"\n";
        column.text += *mExtraTooltip;
      }
      columns.push_back(std::move(column));
    }
  }
  if (columns.empty()) return;

  int32_t limit = widthLimit != -1 ? widthLimit : screenWidth * 512 / UI_VIRTUAL_WIDTH;
  int32_t boxWidth = 0, boxHeight = 0;
  CUITextMeasurer& measurer = manager->TextMeasurer();
  for (TColumn& column : columns) {
    column.size = measurer.MeasureText(column.text.GetText(), column.font, 0);
    if (column.size.width > limit) column.size = measurer.MeasureText(column.text.GetText(), column.font, limit);
    if (widthLimit != -1) column.size.width = widthLimit;
    column.size.width += 2 * kTooltipMargin;
    column.size.height += 2 * kTooltipMargin;
    boxWidth += column.size.width;
    if (column.size.height > boxHeight) boxHeight = column.size.height;
  }

  // The box ends inside the area; one larger than the area starts at its left and top edges,
  // where it is read from, rather than off the screen.
  int32_t left = x, top = y;
  if (left + boxWidth > area.right) left = area.right - boxWidth;
  if (top + boxHeight > area.bottom) top = area.bottom - boxHeight;
  if (left < area.left) left = area.left;
  if (top < area.top) top = area.top;
  // The object's own tooltip, shown for the pointer over it; a text given here is its caller's
  // to place (a script's region, a text box that is itself a tooltip).
  if (!text && CoversDialogAbove(*manager, this, KernelRect{left, top, left + boxWidth, top + boxHeight})) return;

  TUITexture background = manager->GetTooltipTexture();
  uint32_t frameColour = WithAlpha(0xFFFFFFFFu, alpha);
  int32_t columnLeft = left;
  for (const TColumn& column : columns) {
    KernelRect box{columnLeft, top + column.offset, columnLeft + column.size.width,
                   top + column.size.height + column.offset};
    manager->DrawFrame(box, &background, frameColour);
    KernelRect inner{box.left + kTooltipMargin, box.top + kTooltipMargin, box.right - kTooltipMargin,
                     box.bottom - kTooltipMargin};
    manager->Renderer().DrawText(column.text.GetText(), inner, UI_TEXT_WORD_WRAP, column.font,
                                 WithAlpha(column.colour, alpha), 1.0f);
    columnLeft += column.size.width;
  }
  manager->mLastTooltipRect = KernelRect{left, top, left + boxWidth, top + boxHeight};
}
