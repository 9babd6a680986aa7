/*
 * Draws a mark at the right end of a button for as long as its toggle reads false, asking afresh
 * at each draw.
 */
#include "game/downloads/FilterButton.h"

#include "ui/manager/UIManager.h"
#include "ui/widgets/UIWidgetTextures.h"

KernelRect FilterMarkRect(const KernelRect& button, int32_t screenWidth) {
  const int32_t side = button.bottom - button.top;
  // On a screen 2048 wide the inset is 10, so a button 40 high gets a mark 20 by 20.
  const int32_t inset = 5 * screenWidth / 1024;
  return KernelRect{button.right - side + inset, button.top + inset, button.right - inset, button.bottom - inset};
}

UIButtonDrawCallback FilterButtonDrawCallback(std::function<bool()> isOn) {
  return [isOn = std::move(isOn)](CUIButton& button) {
    CUIManager* manager = GetUIManager();
    if (!manager || isOn()) return;
    const TUITexture mark = UIFindTexture(UI_TEXTURE_FOLDER, FILTER_BUTTON_MARK);
    manager->DrawQuad(FilterMarkRect(button.GetRect(), manager->GetScreenWidth()), mark, 0.0f, 0.0f, 1.0f, 1.0f,
                      0xFFFFFFFFu);
  };
}
