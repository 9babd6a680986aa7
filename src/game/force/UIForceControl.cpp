/*
 * Shows the squads on sale as a fixed set of buttons and turns their events into buying and
 * selling. mPurchase holds the entries, and an entry's slot number ties it to its button, since
 * sorting changes an entry's position in the list. Refresh writes captions and visibility, Update
 * places the buttons after a short wait, and Render picks the hovered entry before showing its
 * details and the buy and sell buttons. List positions and slots are different numbers and must
 * not be mixed.
 */
#include "game/force/UIForceControl.h"

#include "battle/BattleDisplay.h"
#include "battle/SyncSeedGuard.h"
#include "data/StringStore.h"
#include "data/Tweak.h"
#include "game/Game.h"
#include "kernel/text/KernelText.h"
#include "script/ScriptInstance.h"
#include "ui/seams/UIInputState.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UIRenderer.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UITooltipRegions.h"
#include "world/units/SideArena.h"

#include <cstdio>
#include <string>

namespace {

CUIManager& UI() { return *GetUIManager(); }

std::u16string Widen(const char* text) {
  std::u16string out;
  // Through unsigned char first: byte 0xE9 becomes U+00E9, where a signed char would give U+FFE9.
  for (const char* c = text; *c; ++c) out += static_cast<char16_t>(static_cast<unsigned char>(*c));
  return out;
}

template <typename... T>
std::u16string Format(const char* format, T... values) {
  char text[64];
  // Text beyond 63 characters is cut by snprintf, so this is for short figures.
  std::snprintf(text, sizeof text, format, values...);
  return Widen(text);
}

// The object of the force screen with that name, found each time: the screen owns it.
CUIObject* Find(const char* name) { return GetUIManager() ? UI().FindObject(name) : nullptr; }

// Moves an object's top left to (x, y) keeping its size.
void MoveTo(CUIObject& object, std::int32_t x, std::int32_t y) {
  const KernelRect& r = object.GetRect();
  object.SetRect(KernelRect{x, y, x + (r.right - r.left), y + (r.bottom - r.top)});
}

}  // namespace

CUIForceControl::CUIForceControl(UIObjectId id, CUIObject* parent, const KernelRect& rect, std::int32_t font,
                                 std::uint32_t colour)
    : CUIObject(id, parent), mFont(font), mColour(colour) {
  mTypeId = UI_TYPE_FORCESELECTION;
  SetVirtualRect(rect, false);
  const std::int32_t width = gTweak[TWEAK_LAYOUT_FORCE_BUTTON_WIDTH];
  const std::int32_t height = gTweak[TWEAK_LAYOUT_FORCE_BUTTON_HEIGHT];
  for (std::uint32_t n = 0; n < MAX_FORCE_ENTRIES; ++n) {
    // The id carries the slot: DrawEntryText and HandleEvent subtract FORCE_BUTTON_FIRST_ID to get
    // n back.
    auto* button = new CUIButton(UIObjectId{FORCE_BUTTON_FIRST_ID + static_cast<std::int32_t>(n)}, this,
                                 KernelRect{0, 0, width, height}, "PLAIN_BUTTON.TGA");
    button->SetVisible(false, false);
    button->mDrawCallback = [this](CUIButton& drawn) { DrawEntryText(drawn); };
    // An oblong button shows its icon square.
    if (width > height) button->mIconScaleU = static_cast<float>(height) / static_cast<float>(width) * 0.5f;
    if (height > width) button->mIconScaleV = static_cast<float>(width) / static_cast<float>(height) * 0.5f;
    mButtons[n] = button;
  }
  // The size is read back from a button instead of the tweaks, so LayOut starts from the rectangle
  // the widget really has.
  const KernelRect& size = mButtons[0]->GetRect();
  mButtonWidth = size.right - size.left;
  mButtonHeight = size.bottom - size.top;
}

CUIObject* CUIForceControl::Make(const TUIObjectSpec& spec) {
  return new CUIForceControl(spec.id, spec.parent, spec.rect, spec.font, spec.colour);
}

bool CUIForceControl::IsPlacementPanel() const { return KernelStricmp(GetName(), "ForceControl") == 0; }

void CUIForceControl::Init(std::int32_t points) {
  CForcePurchasePanel::Init(points);
  for (CUIButton* button : mButtons) button->SetVisible(false, false);
  mAllBought = false;
  // Makes the next Update move the buttons off the screen and count the wait anew.
  mFrameCounter = 0;
}

void CUIForceControl::AddUnit(std::uint32_t squadTemplate, bool fixed) {
  if (mPurchase.AddUnit(squadTemplate, fixed)) Refresh();
}

void CUIForceControl::SetTemplateTooltip(std::uint32_t squadTemplate, const char16_t* text) {
  const std::int32_t entry = mPurchase.FindTemplate(squadTemplate);
  // The text goes to the slot's button; a template not on the list is ignored.
  if (entry >= 0) mButtons[mPurchase.GetEntry(static_cast<std::uint32_t>(entry)).slot]->SetTooltipText(text, 0);
}

void CUIForceControl::SetExclusionArea(const float (&corners)[4][2]) {
  // Copied, so the caller's array need not outlive the call; the next LayOut uses it.
  for (std::uint32_t i = 0; i < 4; ++i) {
    mExclusion[i][0] = corners[i][0];
    mExclusion[i][1] = corners[i][1];
  }
}

void CUIForceControl::Refresh() {
  // Kept for CountText and CostText, which drop the limits and prices once it is true.
  mAllBought = mPurchase.AllBought();
  if (CUIObject* done = Find("ForceDone")) done->SetEnabled(mPurchase.Begun(), false);
  // The points' label and count stand on their back: with nothing to sell they go with it.
  if (CUIObject* background = Find("ForcePointsBackground")) background->SetVisible(!mAllBought, true);
  CUIObject* points = Find("ForcePointsText");
  if (!points) points = Find("ForcePoints");
  if (points) points->SetText(Format("%d/%d", mPurchase.GetPointsLeft(), mPurchase.GetTotalPoints()).c_str());
  mPurchase.Sort();
  bool used[MAX_FORCE_ENTRIES] = {};
  for (std::uint32_t i = 0; i < mPurchase.GetEntryCount(); ++i) {
    const TForceEntry& entry = mPurchase.GetEntry(i);
    used[entry.slot] = true;
    CUIButton* button = mButtons[entry.slot];
    const std::uint32_t name = gSideArena ? gSideArena->GetSquadTemplate(entry.squadTemplate).mStringId : 0;
    button->SetText(gStringStore ? gStringStore->GetStringIndexed("IDS_UNITNAME", static_cast<std::int32_t>(name)) : u"");
  }
  // Slots without an entry are hidden, which also removes buttons left from earlier contents.
  for (std::uint32_t n = 0; n < MAX_FORCE_ENTRIES; ++n) mButtons[n]->SetVisible(used[n], false);
}

std::u16string CUIForceControl::CountText(const TForceEntry& e) const {
  if (mAllBought) return Format("%u", e.bought);
  // The bought number includes the fixed ones: fixed 2, bought 3 and available 5 show "2 + 1/3".
  if (e.fixed > 0 && e.fixed != e.available) return Format("%u + %u/%u", e.fixed, e.bought - e.fixed, e.available - e.fixed);
  if (e.fixed > 0) return Format("%u", e.fixed);
  return Format("%u/%u", e.bought, e.available);
}

std::u16string CUIForceControl::CostText(const TForceEntry& e) const {
  // Nothing is left to pay for here, and DrawEntryText skips an empty text.
  if (mAllBought || (e.fixed > 0 && e.fixed == e.available)) return u"";
  std::u16string text = gStringStore ? gStringStore->GetString("IDS_UNIT_COST") : u"";
  return text + Format(" %d", CForcePurchase::Cost(e.squadTemplate));
}

void CUIForceControl::DrawEntryText(CUIButton& button) {
  if (!button.IsVisible()) return;
  const std::uint32_t slot = static_cast<std::uint32_t>(button.GetId().value - FORCE_BUTTON_FIRST_ID);
  for (std::uint32_t i = 0; i < mPurchase.GetEntryCount(); ++i) {
    const TForceEntry& entry = mPurchase.GetEntry(i);
    // Sorting may have moved the entry, so it is searched for by slot.
    if (entry.slot != slot) continue;
    const KernelRect& r = button.GetRect();
    const std::int32_t pad = Pad();
    const std::int32_t lineHeight = LineHeight();
    // The count at the lower right and the cost on the same line at the left: a button at
    // the smallest screen has no room for a line above them that keeps clear of the name.
    const KernelRect line{r.left + pad, r.bottom - pad - lineHeight, r.right - pad, r.bottom - pad};
    UI().DrawTextEx(CountText(entry).c_str(), line, UI_TEXT_RIGHT | UI_TEXT_SINGLE_LINE, mFont, mColour, 0, 1.0f);
    const std::u16string cost = CostText(entry);
    if (!cost.empty()) UI().DrawTextEx(cost.c_str(), line, UI_TEXT_SINGLE_LINE, mFont, mColour, 0, 1.0f);
    return;
  }
}

void CUIForceControl::Update(bool active, bool animate) {
  CUIObject::Update(active, animate);
  if (mFrameCounter == 0) {
    // Just off the top left of the screen until the layout starts.
    for (CUIButton* button : mButtons) {
      const KernelRect& r = button->GetRect();
      button->SetRect(KernelRect{-(r.right - r.left), -(r.bottom - r.top), 0, 0});
    }
  } else if (mFrameCounter > 10) {
    // Counts 1 to 10 leave the buttons parked; from 11 on they are laid out on each Update, so a
    // changed area or list takes effect without a further call.
    LayOut();
  }
  ++mFrameCounter;
}

void CUIForceControl::LayOut() {
  CUIButton* shown[MAX_FORCE_ENTRIES];
  std::uint32_t count = 0;
  for (std::uint32_t i = 0; i < mPurchase.GetEntryCount(); ++i) {
    CUIButton* button = mButtons[mPurchase.GetEntry(i).slot];
    // The array is packed: shown[i] gets rectangle i, in the order of the entries and without gaps
    // for hidden buttons.
    if (button->IsVisible()) shown[count++] = button;
  }
  mLayout.Layout(count, UI().GetScreenWidth(), UI().GetScreenHeight(), mButtonWidth, mButtonHeight, mExclusion);
  // The name stands above the line of the count and the cost.
  const std::int32_t lift = Pad() + LineHeight();
  for (std::uint32_t i = 0; i < count; ++i) {
    shown[i]->SetRect(mLayout.GetRects()[i]);
    shown[i]->mCaptionLift = lift;
  }
}

// 4 pixels on a screen 768 high, and 5 at 1080, as the division drops the fraction.
std::int32_t CUIForceControl::Pad() const { return 4 * UI().GetScreenHeight() / 768; }

std::int32_t CUIForceControl::LineHeight() const {
  KernelRect line{0, 0, UI().GetScreenWidth(), UI().GetScreenHeight()};
  // The screen-sized rectangle is only the room offered; the height is taken from what MeasureText
  // writes back.
  UI().MeasureText(u"0", line, UI_TEXT_SINGLE_LINE, mFont);
  return line.bottom - line.top;
}

void CUIForceControl::Render(float) {
  // Hovering only chooses what the panel shows: it must not touch the battle's generator.
  CSyncSeedGuard guard("DrawForceSelectionUI");
  for (std::uint32_t i = 0; i < mPurchase.GetEntryCount(); ++i) {
    // The first hovered entry wins; with none hovered the earlier selection stays.
    if (!mButtons[mPurchase.GetEntry(i).slot]->mHovered) continue;
    mPurchase.SelectPosition(static_cast<std::int32_t>(i));
    break;
  }
  // This and PlaceBuySellButtons read the selection, so they come after it is set.
  ShowSelectedUnit();
  DrawRegionTooltip();
  PlaceBuySellButtons();
}

void CUIForceControl::ShowSelectedUnit() {
  const std::int32_t selected = mPurchase.GetSelectedEntry();
  if (selected < 0 || static_cast<std::uint32_t>(selected) >= mPurchase.GetEntryCount() || !mPurchase.IsPlacementMode() ||
      UI().IsDrawingLoadingFrame() || !gSideArena)
    return;
  const std::uint32_t squadTemplate = mPurchase.GetEntry(static_cast<std::uint32_t>(selected)).squadTemplate;
  // The text is the template's: the units bought are made only when the battle begins, so
  // none of the template need stand on the map while the player chooses.
  const std::int32_t type = gSideArena->GetSquadTemplate(squadTemplate).mSquadType;
  if (gStringStore) UI().SetObjectText("ForceUnitInfo", gStringStore->GetStringIndexed("IDS_UNITINFO", type));
  // The script's own drawing needs a unit of the template to be its ME.
  CBattleDisplay* battle = GetBattleDisplay();
  if (!battle || !battle->GetMap()) return;
  CSide& side = battle->GetSide(static_cast<std::uint32_t>(battle->State().mSideToMove & 1));
  for (std::uint32_t i = 0; i < side.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) {
    CUnit& unit = side.mUnits[i];
    if (unit.mSquadTemplate != squadTemplate) continue;
    std::int32_t params = 0;
    // A negative result means the script has no such function, and the call is left out.
    if (unit.mScript && unit.mScript->FindFunction("DrawForceSelectionUI", params) >= 0) {
      const TScriptNamedValue values[] = {{"ME", unit.GetId()}, {"", 0}};
      battle->CallScriptFunction("DrawForceSelectionUI", unit.mScript, values);
    }
    // One unit is enough: the first of the template ends the search, whether or not its script
    // drew.
    return;
  }
}

void CUIForceControl::DrawRegionTooltip() {
  const CGame* game = GetGame();
  const CUITooltipRegions* regions = game ? game->GetTooltipRegions() : nullptr;
  if (!regions) return;
  std::int32_t x = 0, y = 0;
  UI().Input().GetMousePosition(x, y);
  CKString text;
  regions->GetTooltip(x, y, text);
  if (text.IsEmpty()) return;
  // 32 pixels right of and below the pointer at 1024 by 768, scaled to other sizes.
  DrawTooltip(x + 32 * UI().GetScreenWidth() / 1024, y + 32 * UI().GetScreenHeight() / 768, text.GetText(),
              UI().mTooltipFont, nullptr, -1, -1);
}

void CUIForceControl::PlaceBuySellButtons() {
  CUIObject* buy = Find("ForceBuyButton");
  CUIObject* sell = Find("ForceSellButton");
  // Hidden first, so the returns below leave both hidden, and they show only for an entry that can
  // be traded.
  if (buy) buy->SetVisible(false, false);
  if (sell) sell->SetVisible(false, false);
  const std::int32_t position = mPurchase.GetSelectedPosition();
  if (position < 0 || static_cast<std::uint32_t>(position) >= mPurchase.GetEntryCount()) return;
  const TForceEntry& entry = mPurchase.GetEntry(static_cast<std::uint32_t>(position));
  // With every unit fixed there is nothing to buy or sell.
  if (entry.available == entry.fixed) return;
  CUIButton* button = mButtons[entry.slot];
  const KernelRect& r = button->GetRect();
  const std::int32_t top = r.top + 12 * UI().GetScreenHeight() / 768;
  // They ride on the entry's button: its events reach this panel through it.
  if (sell) {
    sell->SetVisible(true, false);
    // This runs on every Render, so the child is added only when the entry's button has changed.
    if (sell->GetParent() != button) button->AddChild(sell);
    // On a button 120 wide whose left is 10 it stands at x = 50.
    MoveTo(*sell, r.left + (r.right - r.left) / 3, top);
  }
  if (buy) {
    buy->SetVisible(true, false);
    if (buy->GetParent() != button) button->AddChild(buy);
    MoveTo(*buy, r.right - 32 * UI().GetScreenWidth() / 1024, top);
  }
}

bool CUIForceControl::HandleEvent(const CUIEvent* event) {
  if (!event) return false;
  const std::int32_t slot = event->ID - FORCE_BUTTON_FIRST_ID;
  // Ids of other widgets fall outside the slots and go on to the tests below.
  if (slot >= 0 && slot < static_cast<std::int32_t>(MAX_FORCE_ENTRIES)) {
    for (std::uint32_t i = 0; i < mPurchase.GetEntryCount(); ++i) {
      if (mPurchase.GetEntry(i).slot != static_cast<std::uint32_t>(slot)) continue;
      // Event 0 buys and 1 sells; other events on an entry do nothing. Trade is given the list
      // position, not the slot.
      if (event->EVENT == 0 || event->EVENT == 1) Trade(static_cast<std::int32_t>(i), event->EVENT == 0);
      break;
    }
    // False even after a trade, unlike the events of the buy and sell buttons below, which are
    // reported as handled.
    return false;
  }
  CUIObject* buy = Find("ForceBuyButton");
  CUIObject* sell = Find("ForceSellButton");
  if (buy && event->ID == buy->GetId().value) {
    // -1 stands where an entry's list position would; the button rides on the selected entry.
    Trade(-1, true);
    return true;
  }
  if (sell && event->ID == sell->GetId().value) {
    Trade(-1, false);
    return true;
  }
  return false;
}
