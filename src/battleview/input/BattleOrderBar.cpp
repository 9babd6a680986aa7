/*
 * Turns the orders the battle offers on a tile into a row or column of buttons, and passes presses
 * and drawing back to the battle and the order's script. Rebuild fills the battle's choice list,
 * lays the buttons out and gives button i choice i. OnButton and RunHook later use the button's
 * slot as an index into that same list, so list, count and buttons have to change together. The UI
 * calls plain functions, which find the bar through gOrderBar and the slot through the button's
 * id, so the ids must stay consecutive from BATTLE_ORDER_BUTTON_ID.
 */
#include "battleview/input/BattleOrderBar.h"

#include "battle/BattleDisplay.h"
#include "battle/SyncSeedGuard.h"
#include "battle/seams/BattlePresenter.h"
#include "data/Tweak.h"
#include "kernel/maths/KernelFastMath.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIWidgetTextures.h"
#include "world/units/Unit.h"

#include <algorithm>
#include <string>

namespace {

// The bar the buttons' hooks and events reach: the one made last (the game has one).
CBattleOrderBar* gOrderBar = nullptr;

void OrderButtonRenderHook(CUIObject* object, std::int32_t pass) {
  auto* button = dynamic_cast<CUIButton*>(object);
  if (gOrderBar && button) gOrderBar->RunHook(*button, pass);
}

bool OrderButtonEvent(const CUIEvent* event) {
  if (!gOrderBar || !event) return false;
  // An id below the first button's wraps round to a huge unsigned value, so the one test below
  // turns away ids on both sides of the range.
  const std::uint32_t slot = static_cast<std::uint32_t>(event->ID) - BATTLE_ORDER_BUTTON_ID;
  if (slot >= ORDER_BAR_BUTTONS) return false;
  gOrderBar->OnButton(slot, event->EVENT);
  return true;
}

// A value between closed (step 0) and open (step ORDER_BAR_STEPS).
std::int32_t Blend(std::int32_t closed, std::int32_t open, std::int32_t step) {
  // The weights add up to ORDER_BAR_STEPS, so both ends come out exact and only the steps between
  // are truncated: alpha at step 2 is (2 * 128 + 2 * 255) / 4 = 191.
  return ((ORDER_BAR_STEPS - step) * closed + step * open) / ORDER_BAR_STEPS;
}

// A length of the 1024-wide layout in pixels.
std::int32_t ScaleX(std::int32_t value, std::int32_t width) { return (value * width) >> 10; }

}  // namespace

std::int32_t OrderBarPulse(std::uint32_t frame) {
  // The squared cosine repeats every pi, so at 0.4 a frame one beat lasts about 7.85 frames.
  const float c = FastCos(0.4f * static_cast<float>(frame));
  return static_cast<std::int32_t>(5.0f * c * c);
}

// On a 1024 x 768 screen, three 64-unit buttons with the mouse at (500, 300) stand closed at x
// 404, 468 and 532, y 330. Open at 128 units round the same point, they stand at x 436 and y 236,
// 364 and 492.
TOrderBarLayout LayOutOrderBar(const TOrderBarPlacement& p) {
  TOrderBarLayout out;
  const std::int32_t s = std::clamp(p.step, 0, ORDER_BAR_STEPS);
  const std::int32_t n = std::clamp(p.count, 0, static_cast<std::int32_t>(ORDER_BAR_BUTTONS));
  const std::int32_t w = p.screenWidth, h = p.screenHeight;
  out.alpha = static_cast<std::uint32_t>(Blend(128, 255, s));
  out.side = ScaleX(Blend(p.closedSide, p.openSide, s) + p.pulse, w);
  const std::int32_t side = out.side;
  // The row's pitch leaves the pulse out, so the beat changes the button's size but not where the
  // row starts across the screen.
  const std::int32_t closedSide = ScaleX(p.closedSide, w);
  const std::int32_t openSide = ScaleX(p.openSide, w);
  const std::int32_t qx = Blend(p.mouseX, p.menuX, s);
  const std::int32_t qy = Blend(p.mouseY, p.menuY, s);

  // Closed: a row under the anchor, kept on the screen.
  const std::int32_t rowWidth = n * closedSide;
  std::int32_t x0 = qx - rowWidth / 2;
  if (x0 + rowWidth > w) x0 = w - rowWidth;
  // Applied last, so a row wider than the screen keeps its left end visible.
  x0 = std::max(x0, 0);
  std::int32_t y0 = qy + 30 * h / 768;
  if (y0 + side >= h) y0 = h - side;

  // Open: a column centred on the anchor, above the close view's band when it is on.
  std::int32_t x1 = std::max(qx - openSide / 2, 0);
  if (x1 + side > w) x1 = w - side;
  const std::int32_t usable = p.unitCamera ? h - 100 * h / 768 : h;
  std::int32_t y1 = qy - side / 2;
  if (y1 + n * side > usable) y1 = usable - n * side;
  // The top edge wins over the bottom one when the column is taller than the usable height, so the
  // first orders stay on the screen.
  y1 = std::max(y1, 0);

  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t x = Blend(x0 + i * closedSide, x1, s);
    const std::int32_t y = Blend(y0, y1 + i * side, s);
    out.rects[i] = KernelRect{x, y, x + side, y + side};
  }
  return out;
}

void ApplyDrawnObjectTexture(CUIObject& object, const char* folder, const char* name, std::uint32_t colour) {
  if (auto* button = dynamic_cast<CUIButton*>(&object)) {
    button->mSecondaryColour = colour;
    button->SetImage(UIFindTexture(folder, name));
  } else if (auto* image = dynamic_cast<CUIImage*>(&object)) {
    image->SetTexture(UIFindTexture(folder, name));
  }
}

CBattleOrderBar::CBattleOrderBar(CBattleDisplay& battle) : mBattle(battle) { gOrderBar = this; }

// The battle screen may be gone already (the game deletes it before its seams): its buttons
// were its own children and went with it, and it is not touched here.
CBattleOrderBar::~CBattleOrderBar() {
  // A newer bar may have taken the pointer over; clearing it then would cut that bar's buttons off
  // from their hooks and events.
  if (gOrderBar == this) gOrderBar = nullptr;
}

// The kept lookup is given a maker for the buttons it lacks; FindButtons uses the same lookup with
// a maker that returns null. Both then hand the battle's orders the pointers again, so those do
// not hold on to a button that has gone.
void CBattleOrderBar::EnsureButtons() {
  CUIManager* manager = GetUIManager();
  auto make = [this, manager](std::size_t, UIObjectId id) {
    CUIObject* holder = manager ? manager->FindObject(BATTLE_BUTTON_HOLDER) : nullptr;
    // Their holder owns them: they go when it goes, and are made again here when missing.
    auto* button = new CUIButton(id, holder ? holder : &mBattle, KernelRect{0, 0, 64, 64}, ORDER_BUTTON_TEXTURE);
    button->mRenderCallback = OrderButtonRenderHook;
    button->AddEventHandler(OrderButtonEvent);
    button->SetVisible(false, true);
    return button;
  };
  if (manager) {
    std::copy_n(mKept.Get(*manager, static_cast<std::int32_t>(BATTLE_ORDER_BUTTON_ID), make), ORDER_BAR_BUTTONS,
                mButtons);
  } else {
    for (std::uint32_t i = 0; i < ORDER_BAR_BUTTONS; ++i) {
      mButtons[i] = make(i, UIObjectId{static_cast<std::int32_t>(BATTLE_ORDER_BUTTON_ID + i)});
    }
  }
  for (std::uint32_t i = 0; i < ORDER_BAR_BUTTONS; ++i) mBattle.Orders().SetOrderButton(i, mButtons[i]);
}

void CBattleOrderBar::FindButtons() {
  // The holder's screens are loaded again with a campaign: a button kept from before may be gone.
  CUIManager* manager = GetUIManager();
  if (manager) {
    std::copy_n(mKept.Get(*manager, static_cast<std::int32_t>(BATTLE_ORDER_BUTTON_ID),
                          [](std::size_t, UIObjectId) -> CUIButton* { return nullptr; }),
                ORDER_BAR_BUTTONS, mButtons);
  } else {
    std::fill(std::begin(mButtons), std::end(mButtons), nullptr);
  }
  for (std::uint32_t i = 0; i < ORDER_BAR_BUTTONS; ++i) mBattle.Orders().SetOrderButton(i, mButtons[i]);
}

bool CBattleOrderBar::IsBarButton(const CUIObject* object) const {
  // Empty slots in mButtons are null, so a null object would otherwise pass for a button.
  if (!object) return false;
  return std::find(std::begin(mButtons), std::end(mButtons), object) != std::end(mButtons);
}

// Image and tooltip go back to plain too, so what a check gave a button at the last rebuild does
// not carry over to another order. With the count at 0, OnButton and RunHook turn every slot away.
void CBattleOrderBar::HideAll() {
  FindButtons();
  CUIManager* manager = GetUIManager();
  const std::uint32_t colour = manager ? manager->mDefaultTextColour : 0xFFFFFFFFu;
  for (CUIButton* button : mButtons) {
    if (!button) continue;
    button->SetImageByName(ORDER_BUTTON_TEXTURE);
    button->SetVisible(false, true);
    button->SetTooltipText(u"", 0);
    button->SetTooltipColour(colour, 0);
  }
  mCount = 0;
}

void CBattleOrderBar::Clear() {
  HideAll();
  mBattle.Orders().ClearOrderChoices();
}

// A set target lifts the minimap test and the need for a hovered tile, so an open bar stays while
// the pointer is on its buttons. The tests on the battle's state, the object under the mouse and
// the script areas hold either way.
bool CBattleOrderBar::MayOffer(std::int32_t mouseX, std::int32_t mouseY) const {
  CBattleDisplay& b = mBattle;
  if (b.IsInputBlocked() || b.State().mReplayPosition != -1 || b.State().mShowAll || b.State().mBattleEnded || b.State().mEditorMode ||
      b.IsAITurn() || b.State().mMapPinMode) {
    return false;
  }
  // Only while the mouse is over the map itself (or the bar): another UI object there takes it.
  CUIManager* manager = GetUIManager();
  CUIObject* under = manager ? manager->GetObjectUnderMouse() : nullptr;
  if (under != &mBattle && !IsBarButton(under)) return false;
  const bool targeted = b.State().mTargetX >= 0 && b.State().mTargetY >= 0;
  if (!targeted && onMinimap && onMinimap(mouseX, mouseY)) return false;
  if (inScriptArea) {
    // The size is raised to at least 1 so that the scaling to virtual units cannot divide by zero.
    // On a screen 2048 pixels wide, x 1000 becomes 500.
    const std::int32_t w = std::max(UIScreenWidth(), 1), h = std::max(UIScreenHeight(), 1);
    if (inScriptArea(mouseX * UI_VIRTUAL_WIDTH / w, mouseY * UI_VIRTUAL_HEIGHT / h)) return false;
  }
  return targeted || (b.State().mPointerTile[0] >= 0 && b.State().mPointerTile[1] >= 0);
}

void CBattleOrderBar::Rebuild(std::int32_t mouseX, std::int32_t mouseY) {
  // The buttons have to exist before the orders are offered, as the looks the checks leave on them
  // are read back below.
  EnsureButtons();
  // Reset before the checks run, so that a single-click flag found set further down belongs to
  // this rebuild.
  mBattle.Orders().SetSingleClick(false);
  mBattle.UpdateBonusIcons();
  HideAll();
  // No bar while the selected unit walks or the computer plays.
  const CUnit* selected = mBattle.GetSelectedUnit();
  // Leaving here keeps mStep, so the bar goes on from the step it had. Without a UI manager
  // MayOffer is false, so the null buttons HideAll then leaves are not read below.
  if ((selected && selected->HasRoute()) || !MayOffer(mouseX, mouseY)) {
    mBattle.Orders().ClearOrderChoices();
    return;
  }
  const bool targeted = mBattle.State().mTargetX >= 0 && mBattle.State().mTargetY >= 0;
  const std::int32_t tx = targeted ? mBattle.State().mTargetX : mBattle.State().mPointerTile[0];
  const std::int32_t ty = targeted ? mBattle.State().mTargetY : mBattle.State().mPointerTile[1];
  // The images and tooltips the checks gave their buttons follow their choices through the sort.
  struct TChecked {
    TUITexture image;
    CKString tooltip;
    std::uint32_t colour = 0;
  } checked[ORDER_BAR_BUTTONS];
  mBattle.Orders().OfferOrders(tx, ty);
  // All looks are copied before any button is written. If choice 0 came from slot 2 and choice 1
  // from slot 0, filling button 0 first would destroy the look choice 1 still needs.
  for (std::uint32_t i = 0; i < ORDER_BAR_BUTTONS; ++i) {
    checked[i].image = mButtons[i]->mImage;
    checked[i].tooltip = mButtons[i]->GetTooltipText(0);
    checked[i].colour = mButtons[i]->GetTooltipColour(0);
  }

  // One step a rebuild: a target set or cleared midway turns the bar round from where it is,
  // without a jump.
  mStep = std::clamp(mStep + (targeted ? 1 : -1), 0, ORDER_BAR_STEPS);
  const std::vector<TOrderChoice>& choices = mBattle.State().mOrderChoices;
  mCount = static_cast<std::int32_t>(std::min<std::size_t>(choices.size(), ORDER_BAR_BUTTONS));

  TOrderBarPlacement placement;
  placement.count = mCount;
  placement.step = mStep;
  placement.mouseX = mouseX;
  placement.mouseY = mouseY;
  placement.menuX = mMenuX;
  placement.menuY = mMenuY;
  placement.screenWidth = std::max(UIScreenWidth(), 1);
  placement.screenHeight = std::max(UIScreenHeight(), 1);
  placement.closedSide = gTweak[TWEAK_LAYOUT_UNIT_BUTTON_WIDTH];
  placement.openSide = gTweak[TWEAK_LAYOUT_UNIT_BUTTON_WIDTH_EX];
  placement.unitCamera = mBattle.State().mUnitCamera;
  // The count is tested first, as choices[0] exists only when something was offered. A disabled
  // order does not beat.
  const bool single = mCount == 1 && mBattle.State().mSingleClick && choices[0].enabled;
  if (single) placement.pulse = OrderBarPulse(GetUIManager() ? GetUIManager()->Frame().tickCount : 0);
  const TOrderBarLayout layout = LayOutOrderBar(placement);

  for (std::int32_t i = 0; i < mCount; ++i) {
    const TOrderChoice& choice = choices[static_cast<std::size_t>(i)];
    CUIButton& button = *mButtons[i];
    if (choice.slot < ORDER_BAR_BUTTONS) {
      const TChecked& own = checked[choice.slot];
      button.mImage = own.image;
      button.SetTooltipText(own.tooltip.GetText(), 0);
      button.SetTooltipColour(own.colour, 0);
    }
    button.SetVisible(true, false);
    button.SetEnabled(choice.enabled, false);
    button.SetRect(layout.rects[i]);
    // Scaled from a 768-high layout in whole pixels: at 1080 the offset is -14.
    button.mTooltipOffsetY = -(10 * placement.screenHeight / 768);
    // The alpha goes in the top byte over white, so the bar fades without a tint.
    button.mDrawColour = layout.alpha << 24 | 0xFFFFFFu;
    // Set on each rebuild, so a colour given through ApplyDrawnObjectTexture lasts only until the
    // button is next laid out.
    button.mSecondaryColour = 0xFF000000u;
    button.mUseSecondaryColour = true;
  }
}

void CBattleOrderBar::OnButton(std::uint32_t slot, std::int32_t event) {
  // Both limits count: mCount is 0 while the bar is hidden, and the list belongs to the battle's
  // state, not to the bar.
  if (slot >= static_cast<std::uint32_t>(mCount) || slot >= mBattle.State().mOrderChoices.size()) return;
  if (event == 0 || mBattle.GetControlMode() == 0) {
    mBattle.Orders().IssueOrder(static_cast<std::int32_t>(slot), mBattle.State().mTargetX, mBattle.State().mTargetY);
  } else {
    mBattle.SetCurrentSelectedUnit(-1);
  }
  // Cleared only after the order has been given the target; the following rebuilds then step the
  // bar closed.
  mBattle.Orders().ClearOrderTarget();
}

void CBattleOrderBar::RunHook(CUIButton& button, std::int32_t pass) {
  if (!button.IsVisible()) return;
  const std::uint32_t slot = static_cast<std::uint32_t>(button.GetId().value) - BATTLE_ORDER_BUTTON_ID;
  if (slot >= static_cast<std::uint32_t>(mCount) || slot >= mBattle.State().mOrderChoices.size()) return;
  const TOrderChoice& choice = mBattle.State().mOrderChoices[slot];
  CScriptInstance* script = mBattle.Orders().GetOrderScript(choice);
  if (!script || choice.function < 0 || choice.function >= script->GetScript()->GetFunctionCount()) return;
  // The hook is named after the order's own function: one called FIRE would have UISETUP_FIRE and
  // UIBUTTON_FIRE.
  const std::string name = std::string(pass == 0 ? "UISETUP_" : "UIBUTTON_") +
                           script->GetScript()->GetFunction(choice.function).name;
  std::int32_t params = 0;
  const std::int32_t hook = script->FindFunction(name.c_str(), params);
  if (hook < 0) {
    // Only the drawing hook is required; an order without a UISETUP_ function is passed over
    // quietly.
    if (pass != 0) KernelFatalErrorF("Missing UIBUTTON function %s", name.c_str());
    return;
  }
  const std::int32_t w = std::max(UIScreenWidth(), 1), h = std::max(UIScreenHeight(), 1);
  const KernelRect& r = button.GetRect();
  const bool targeted = mBattle.State().mTargetX >= 0 && mBattle.State().mTargetY >= 0;
  const CUnit* selected = mBattle.GetSelectedUnit();
  // The tile is chosen as in Rebuild, target before hovered tile, so the hook draws for the tile
  // the orders were offered on.
  const TScriptNamedValue values[] = {
      {"X", r.left * UI_VIRTUAL_WIDTH / w},
      {"Y", r.top * UI_VIRTUAL_HEIGHT / h},
      {"WIDTH", (r.right - r.left) * UI_VIRTUAL_WIDTH / w},
      {"HEIGHT", (r.bottom - r.top) * UI_VIRTUAL_HEIGHT / h},
      {"TILEX", targeted ? mBattle.State().mTargetX : mBattle.State().mPointerTile[0]},
      {"TILEY", targeted ? mBattle.State().mTargetY : mBattle.State().mPointerTile[1]},
      {"ME", selected ? selected->GetId() : -1},
      {"", 0}};
  // A hook that asks the order's check again for its cost sets the check's own tooltip: the one
  // the bar gave the button (with why an order costs too much) stays.
  const CKString tooltip = button.GetTooltipText(0);
  // Set just for the call, so that script calls made outside a hook do not find this button as the
  // current object.
  mBattle.Orders().SetCurrentUIObject(&button);
  {
    CSyncSeedGuard guard(pass == 0 ? "UISETUP_" : "UIBUTTON_");
    script->CallFunctionNamedAt(hook, values);
  }
  mBattle.Orders().SetCurrentUIObject(nullptr);
  button.SetTooltipText(tooltip.GetText(), 0);
}
