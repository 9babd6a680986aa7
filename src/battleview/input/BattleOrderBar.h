#pragma once
// The order bar: up to 16 buttons near the mouse, one for each order the selected unit (or the
// selected bonus card) offers on the tile the player points at or has targeted. It is rebuilt
// after every battle tick: closed it is a row under the mouse, half transparent; once a target
// is set it opens over four ticks into a column where the target was set. Each button is
// drawn by its order's script through the UISETUP_ (before) and UIBUTTON_ (after) hooks.
//
// Everything here is the local player's view: the checks run inside the seed guard, and
// nothing a replay must repeat is decided here; a pressed button hands its order to the battle.
#include "kernel/maths/KernelRect.h"
#include "ui/manager/UIKeptButtons.h"

#include <cstdint>
#include <functional>

class CBattleDisplay;
class CUIButton;
class CUIObject;

inline constexpr std::int32_t ORDER_BAR_STEPS = 4;
inline constexpr std::uint32_t ORDER_BAR_BUTTONS = 16;
inline constexpr const char* ORDER_BUTTON_TEXTURE = "PLAIN_BUTTON.TGA";

// Where the bar stands: the mouse and the point the target was set at, in screen pixels.
struct TOrderBarPlacement {
  std::int32_t count = 0;  // buttons shown
  std::int32_t step = 0;   // 0 closed .. ORDER_BAR_STEPS open
  std::int32_t mouseX = 0;
  std::int32_t mouseY = 0;
  std::int32_t menuX = 0;
  std::int32_t menuY = 0;
  std::int32_t screenWidth = 1024;
  std::int32_t screenHeight = 768;
  std::int32_t closedSide = 64;  // a button's side in 1024-wide units, closed and open
  std::int32_t openSide = 128;
  std::int32_t pulse = 0;        // added to the side (in 1024-wide units) of a lone single-click order
  bool unitCamera = false;       // the close view keeps the bottom band free
};

struct TOrderBarLayout {
  std::uint32_t alpha = 128;  // 128 closed .. 255 open
  std::int32_t side = 0;      // pixels
  KernelRect rects[ORDER_BAR_BUTTONS] = {};
};

TOrderBarLayout LayOutOrderBar(const TOrderBarPlacement& placement);
// What a script's SetUITexture does to the UI object it draws: a button takes the colour for
// its caption's outline and the image; an image takes the texture; other objects stay as
// they are.
void ApplyDrawnObjectTexture(CUIObject& object, const char* folder, const char* name, std::uint32_t colour);
// The lone single-click order's beat: 0..5 by the UI's frame counter.
std::int32_t OrderBarPulse(std::uint32_t frame);

class CBattleOrderBar {
 public:
  explicit CBattleOrderBar(CBattleDisplay& battle);
  ~CBattleOrderBar();
  CBattleOrderBar(const CBattleOrderBar&) = delete;
  CBattleOrderBar& operator=(const CBattleOrderBar&) = delete;

  // What the bar reads of the screen beside the battle: whether a screen point lies on the
  // minimap or in an area a script keeps for its own drawing (1024 x 768 units).
  std::function<bool(std::int32_t x, std::int32_t y)> onMinimap;
  std::function<bool(std::int32_t x, std::int32_t y)> inScriptArea;

  // After each battle tick: the orders offered again for the selection against the target
  // (or the hovered tile), and the buttons laid out round the mouse (screen pixels).
  void Rebuild(std::int32_t mouseX, std::int32_t mouseY);
  // Every button hidden and no order offered (until the next rebuild).
  void Clear();
  // The 16 buttons, held by the battle's bottom bar (by the battle screen when there is none),
  // made when missing (hidden).
  void EnsureButtons();
  CUIButton* Button(std::uint32_t slot) { return slot < ORDER_BAR_BUTTONS ? mButtons[slot] : nullptr; }
  // Whether the object is one of the bar's buttons.
  bool IsBarButton(const CUIObject* object) const;
  std::int32_t Step() const { return mStep; }
  // Where the bar opens: the mouse when the target was set (screen pixels).
  void SetMenuPosition(std::int32_t x, std::int32_t y) {
    mMenuX = x;
    mMenuY = y;
  }
  // Shown buttons (the battle's offered choices, in the same order).
  std::int32_t Count() const { return mCount; }

  // A press of button `slot`: a left click (event 0) issues its order; a right click issues it
  // in the right-button control mode, else drops the selection. The target is cleared.
  void OnButton(std::uint32_t slot, std::int32_t event);
  // The button's render hook: pass 0 before it is drawn (UISETUP_), pass 1 after (UIBUTTON_).
  void RunHook(CUIButton& button, std::int32_t pass);

 private:
  void HideAll();
  // The buttons as they are now, none made.
  void FindButtons();
  bool MayOffer(std::int32_t mouseX, std::int32_t mouseY) const;

  CBattleDisplay& mBattle;
  CUIButton* mButtons[ORDER_BAR_BUTTONS] = {};
  // The buttons as last looked up: a rebuild each tick walks no tree while the UI stays.
  CUIKeptButtons<ORDER_BAR_BUTTONS> mKept;
  std::int32_t mStep = 0;
  std::int32_t mCount = 0;
  std::int32_t mMenuX = 0;
  std::int32_t mMenuY = 0;
};
