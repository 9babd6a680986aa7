// The battle screen's smaller panels: the briefing, the interface the scenario draws, the bonus
// cards' use and the system tips' column. They show the battle; what they change in it goes
// through orders (a bonus card's end) like any other player's act.
#include "battle/BattleDisplay.h"

#include "battle/SyncSeedGuard.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/GameContext.h"
#include "data/Tweak.h"
#include "data/StringStore.h"
#include "kernel/text/KernelText.h"
#include "script/ScriptInstance.h"
#include "script/ScriptStrings.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIButton.h"
#include "world/map/BattleMap.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr std::uint32_t kTipButtonFirstId = 0xBE00000u;
constexpr const char* kTipButtonTexture = "PLAIN_BUTTON.TGA";
constexpr const char* kTipPopup = "SystemTipPopup";
// A tip's animation, in frames: it rises to the middle, stands (longer when held), then goes
// to its place in the column.
constexpr std::int32_t kTipRise = 10;
constexpr std::int32_t kTipStand = 60;
constexpr std::int32_t kTipHeldStand = 135;
constexpr std::int32_t kTipTravel = 35;
constexpr std::int32_t kTipAtRest = -1;
// A card's icons: its usable BONUSICON_ orders, any cost up to this counting as usable.
constexpr const char* kBonusIconPrefix = "BONUSICON_";
constexpr std::int32_t kBonusIconPoints = 100000;
constexpr const char* kBonusButtonTexture = "PLAIN_BUTTON.TGA";

bool HasFunction(const CScriptInstance* script, const char* name) {
  std::int32_t count = 0;
  return script && script->FindFunction(name, count) >= 0;
}

// A briefing page: at most BRIEFING_ARG_SIZE - 1 characters of the text, taken as it is.
void SetPage(char (&page)[BRIEFING_ARG_SIZE], const char* text) { std::snprintf(page, sizeof page, "%s", text); }

// The tip buttons press as the battle's other controls do.
bool TipButtonEvent(const CUIEvent* event) {
  CBattleDisplay* battle = GetBattleDisplay();
  CUIManager* manager = GetUIManager();
  if (!battle || !manager || !event) return false;
  return battle->OnUICommand(*event, manager->FindObjectById(UIObjectId{event->ID}));
}

bool BonusButtonEvent(const CUIEvent* event) {
  CBattleDisplay* battle = GetBattleDisplay();
  return battle && event && battle->OnBonusButton(event->ID);
}

}  // namespace

// the briefing (flag 0 asks for it at the next quiet frame, 1 shows it now), once a frame its
// watch, the scenario's own interface, the bonus cards' use, the system tips' column.
void CBattleDisplay::ShowBriefing(std::int32_t flag) {
  UI().ShowBriefing(flag);
  if (flag == 0) {
    if (mBriefingStage == 0) mBriefingStage = 1;
    return;
  }
  if (HasFunction(mScenarioScript, "BRIEFING_CALLBACK")) {
    mBriefingCount = 0;
    const TScriptNamedValue values[] = {{"SIDE", mViewingSide}, {"", 0}};
    CallScriptFunction("BRIEFING_CALLBACK", mScenarioScript, values);
  } else if (mBriefingCount == 0) {
    const std::string name = GetScenarioName();
    SetPage(mBriefingArgs[0], (name + "_MAP").c_str());
    CUIManager* manager = GetUIManager();
    if (manager && manager->FindObject(mBriefingArgs[0])) {
      SetPage(mBriefingArgs[1], "Anim1");
      SetPage(mBriefingArgs[2], ("IDS_" + name + "_INTRO").c_str());
      mBriefingCount = 3;
    }
  }
  std::int32_t showIndex = -1;
  if (mBriefingCount == 3 || mBriefingCount == 4) {
    std::int32_t minParams = 0, maxParams = 0;
    showIndex = mBuiltins ? mBuiltins->FindFunction("ShowUIScreen", minParams, maxParams) : -1;
  }
  if (showIndex < 0) {
    mBriefingStage = 0;
    return;
  }
  mBriefingStage = 2;
  mBriefingZoom = mCameraZoom;
  mBriefingTarget[0] = mCameraTarget[0];
  mBriefingTarget[1] = mCameraTarget[1];
  mScenarioUIHiddenBefore = mScenarioUIHidden;
  mScenarioUIHidden = 1;
  std::int32_t pages[MAX_BRIEFING_ARGS] = {};
  for (std::int32_t i = 0; i < mBriefingCount; ++i) {
    mBriefingArgs[i][BRIEFING_ARG_SIZE - 1] = '\0';
    pages[i] = static_cast<std::int32_t>(ScriptStringTransient(mBriefingArgs[i]));
  }
  mBuiltins->CallFunction(showIndex, pages, mBriefingCount, nullptr);
}

void CBattleDisplay::UpdateBriefing() {
  CUIManager* manager = GetUIManager();
  const bool animating = manager && manager->IsTransitionRunning();
  if (mBriefingStage == 1) {
    if (!animating && mReplayPosition == -1) ShowBriefing(1);
  } else if (mBriefingStage >= 2 && !animating && !UI().IsScreenShown(mBriefingArgs[0])) {
    mBriefingStage = 0;
    if (mPhase != BATTLE_PHASE_NO_MAP_INPUT) {
      mCameraZoom = mBriefingZoom;
      mCameraTarget[0] = mBriefingTarget[0];
      mCameraTarget[1] = mBriefingTarget[1];
    }
    if (!mScenarioUIHiddenBefore) mScenarioUIHidden = 0;
  }
  // The screens under the briefing wait while it is up.
  const std::uint8_t waiting = mBriefingStage != 0 ? 1 : 0;
  if (waiting != mBriefingScreensWaiting) {
    mBriefingScreensWaiting = waiting;
    UI().SetScreenStateFlag("BattleCommon", waiting);
    UI().SetScreenStateFlag("Force", waiting);
  }
}

void CBattleDisplay::DrawScenarioUI() {
  // The area the scripts draw over grows from nothing each frame.
  mScenarioUIRect = KernelRect{};
  if (mEditorMode || mPhase == BATTLE_PHASE_NO_MAP_INPUT || mScenarioUIHidden) return;
  struct TDrawing {
    std::uint8_t& flag;
    explicit TDrawing(std::uint8_t& f) : flag(f) { flag = 1; }
    ~TDrawing() { flag = 0; }
  } drawing(mScenarioUIDrawing);
  if (mInterfaceShown) {
    CallScriptFunction("DrawScenarioUI", mScenarioScript, nullptr);
    CallScriptFunction("DrawScenarioUI", mCoreScript, nullptr);
    CallScriptFunction("DrawScenarioUI_AUTOACH", mScenarioScript, nullptr);
    for (const TBattlePlugin& plugin : mPlugins)
      if (plugin.active) CallScriptFunction("DrawScenarioUI", plugin.script, nullptr);
  }
  // The toggle stays while there is something to toggle, whether shown or not.
  bool drawn = HasFunction(mScenarioScript, "DrawScenarioUI") || HasFunction(mCoreScript, "DrawScenarioUI");
  for (const TBattlePlugin& plugin : mPlugins) drawn = drawn || (plugin.active && HasFunction(plugin.script, "DrawScenarioUI"));
  const bool briefing = mBriefingCount > 0 && mReplayPosition == -1;
  UI().ShowObject("BattleToggleUI", drawn, false);
  UI().ShowObject("BattleShowBriefing", briefing, false);
  UI().ShowObject("BattleToggleUIBack", drawn || briefing, false);

  const std::int32_t mode = Game().GetGameMode();
  if ((mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP) && mSideToMove != mViewingSide) return;
  CUnit* selected = GetSelectedUnit();
  if (selected && (selected->mDead || selected->IsCarried() || selected->mRemoved)) selected = nullptr;
  if (selected) {
    const TScriptNamedValue values[] = {{"ME", selected->GetId()}, {"", 0}};
    CallScriptFunction("DrawSelectedUI", selected->mScript, values);
  }
  std::int32_t x = mTargetX, y = mTargetY;
  if (x < 0) {
    x = mPointerTile[0];
    y = mPointerTile[1];
  }
  if (!mMap || !mMap->IsOnMap(x, y)) return;
  CUnit* target = GetUnit(mOrders.TargetTileUnit(x, y));
  if (!target || target == selected || !HasFunction(target->mScript, "DrawTargetUI")) return;
  const TScriptNamedValue values[] = {{"ME", selected ? selected->GetId() : -1}, {"TARGET", target->GetId()}, {"", 0}};
  CallScriptFunction("DrawTargetUI", target->mScript, values);
}

void CBattleDisplay::SelectBonus(std::int32_t index) {
  const std::int32_t side = mSideToMove;
  if (side < 0 || side >= static_cast<std::int32_t>(MAX_BATTLE_SIDES) || index < 0 ||
      index >= static_cast<std::int32_t>(mBonusScriptCount[side]))
    return;
  CScriptInstance* card = mBonusScripts[side][index];
  const std::int32_t before = mSelectedBonus;
  mSelectedBonus = index;
  std::u16string text = gStringStore ? gStringStore->GetString("IDS_BONUS_CANCEL_CHECK") : u"";
  text += u"\n\n";
  // The card's text: its string when the tables have one, else its name.
  if (mMap) {
    const char* name = mMap->mBonusNames[side][index];
    if (gStringStore && gStringStore->HasString(name)) {
      text += gStringStore->GetString(name);
    } else {
      for (const char* c = name; *c && c < name + sizeof mMap->mBonusNames[side][index]; ++c) text += static_cast<char16_t>(static_cast<unsigned char>(*c));
    }
  }
  UI().SetObjectText("CancelBonusText", text.c_str());
  std::int32_t result = 0;
  {
    // The player's choice of a card is local until one of its orders is issued.
    CSyncSeedGuard guard("SELECT_BONUS");
    result = CallScriptFunction("SELECT_BONUS", card, nullptr);
  }
  if (result < 0) return;
  if (result == 0) {
    mSelectedBonus = -1;
    return;
  }
  if (before == index) {
    // The same card again: it is put down and the unit chosen before it comes back.
    mSelectedBonus = -1;
    SetCurrentSelectedUnit(mBonusPutAside);
    mBonusPutAside = -1;
  } else {
    // Its orders take over from the unit's; from one card to another the unit stays aside.
    if (mSelectedUnit >= 0) mBonusPutAside = mSelectedUnit;
    SetCurrentSelectedUnit(-1);
  }
}

// The bonus card buttons of the side to move, again: one for each usable BONUSICON_ order of its
// cards against the hovered tile (checked on that button, which the check may give its image), in
// card and script order; none in the clean view or on the other player's turn.
void CBattleDisplay::UpdateBonusIcons() {
  CUIManager* manager = GetUIManager();
  if (!manager) return;
  // The grid of the bonus area: columns x rows buttons of the 1024 x 768 layout, row by row.
  const std::int32_t across = std::max(gTweak[TWEAK_LAYOUT_BONUS_BUTTONS_ACROSS], 1);
  const std::uint32_t grid = static_cast<std::uint32_t>(std::clamp(
      gTweak[TWEAK_LAYOUT_BONUS_BUTTONS_ACROSS] * gTweak[TWEAK_LAYOUT_BONUS_BUTTONS_DOWN], 0,
      static_cast<std::int32_t>(BATTLE_MAX_BONUS_BUTTONS)));
  const std::int32_t width = std::max(UIScreenWidth(), 1), height = std::max(UIScreenHeight(), 1);
  CUIButton* const* found = mBonusButtonsKept.Get(
      *manager, static_cast<std::int32_t>(BATTLE_BONUS_BUTTON_ID), [&](std::size_t i, UIObjectId id) -> CUIButton* {
        if (i >= grid) return nullptr;
        CUIObject* holder = manager->FindObject(BATTLE_BUTTON_HOLDER);
        // Their holder owns them: they go when it goes, and are made again here when missing.
        auto* made = new CUIButton(id, holder ? holder : this, KernelRect{0, 0, 64, 64}, kBonusButtonTexture);
        made->AddEventHandler(BonusButtonEvent);
        return made;
      });
  for (std::uint32_t i = 0; i < BATTLE_MAX_BONUS_BUTTONS; ++i) {
    CUIButton* button = found[i];
    mBonusButtons[i] = i < grid ? button : nullptr;
    if (!button) continue;
    button->SetVisible(false, true);
    const std::int32_t column = static_cast<std::int32_t>(i) % across, row = static_cast<std::int32_t>(i) / across;
    const std::int32_t x = gTweak[TWEAK_LAYOUT_BONUS_AREA_X] + column * gTweak[TWEAK_LAYOUT_BONUS_BUTTON_WIDTH];
    const std::int32_t y = gTweak[TWEAK_LAYOUT_BONUS_AREA_Y] + row * gTweak[TWEAK_LAYOUT_BONUS_BUTTON_HEIGHT];
    button->SetRect(KernelRect{x * width / UI_VIRTUAL_WIDTH, y * height / UI_VIRTUAL_HEIGHT,
                               (x + gTweak[TWEAK_LAYOUT_BONUS_BUTTON_WIDTH]) * width / UI_VIRTUAL_WIDTH,
                               (y + gTweak[TWEAK_LAYOUT_BONUS_BUTTON_HEIGHT]) * height / UI_VIRTUAL_HEIGHT});
  }
  mBonusButtonCount = 0;
  const std::int32_t side = mSideToMove;
  const std::int32_t mode = Game().GetGameMode();
  const bool othersTurn = IsAITurn() || ((mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP) && side != mViewingSide);
  if (mInterfaceHidden || othersTurn || side < 0 || side >= static_cast<std::int32_t>(MAX_BATTLE_SIDES) || !mMap) return;

  // The unit on the hovered tile, when the side to move sees it, is the icons' target.
  const std::int32_t x = mPointerTile[0], y = mPointerTile[1];
  std::int32_t target = -1;
  if (mMap->IsOnMap(x, y)) {
    const CUnit* unit = mMap->GetTile(x, y).unit;
    const std::uint32_t sight = mMap->GetTile(x, y).sight;
    if (unit && (unit->mForceVisible || ((sight >> (8 * side)) & 0xFF) == 1)) target = unit->GetId();
  }
  const std::uint8_t savedMask = mIconMask;
  for (std::uint32_t card = 0; card < mBonusScriptCount[side] && card < MAX_BONUS_SCRIPTS; ++card) {
    const std::uint32_t room = grid - mBonusButtonCount;
    if (room == 0) break;
    CUIObject* const* buttons = mBonusButtons + mBonusButtonCount;
    const std::vector<TOrderChoice> choices =
        mOrders.BuildOrderChoices(ORDER_KIND_BONUS, side << 8 | static_cast<std::int32_t>(card), kBonusIconPoints,
                                  mBonusScripts[side][card], kBonusIconPrefix, target, x, y, room, nullptr, buttons);
    // Each usable icon keeps a button, with the image its check gave the button it ran on.
    const std::uint32_t first = mBonusButtonCount;
    for (std::size_t i = 0; i < choices.size(); ++i) {
      if (!choices[i].enabled) continue;
      auto* from = dynamic_cast<CUIButton*>(mBonusButtons[first + i]);
      auto* to = dynamic_cast<CUIButton*>(mBonusButtons[mBonusButtonCount]);
      if (!from || !to) continue;
      if (to != from) {
        to->mImage = from->mImage;
        to->SetTooltipText(from->GetTooltipText(0).GetText(), 0);
      }
      to->SetVisible(true, false);
      mBonusButtonCard[mBonusButtonCount++] = static_cast<std::int32_t>(card);
    }
  }
  mIconMask = savedMask;
}

// A press of the bonus button with that UI id: its card is chosen (SelectBonus).
bool CBattleDisplay::OnBonusButton(std::int32_t id) {
  for (std::uint32_t i = 0; i < mBonusButtonCount; ++i) {
    if (!mBonusButtons[i] || mBonusButtons[i]->GetId().value != id) continue;
    SelectBonus(mBonusButtonCard[i]);
    return true;
  }
  return false;
}

void CBattleDisplay::CancelBonus(bool send) {
  const std::int32_t side = mSideToMove;
  const bool valid = side >= 0 && side < static_cast<std::int32_t>(MAX_BATTLE_SIDES) && mSelectedBonus >= 0 &&
                     mSelectedBonus < static_cast<std::int32_t>(mBonusScriptCount[side]);
  if (send && valid) {
    CScriptInstance* card = mBonusScripts[side][mSelectedBonus];
    std::int32_t paramCount = 0;
    const std::int32_t function = card ? card->FindFunction("CANCEL_BONUS", paramCount) : -1;
    if (function >= 0) {
      TOrderRecord record;
      record.kind = ORDER_KIND_BONUS;
      record.tick = mTurnTick;
      record.owner = side << 8 | mSelectedBonus;
      record.function = function;
      record.scriptId = card->GetId();
      mOrders.PendRecord(record);
    }
  }
  mSelectedBonus = -1;
  UI().HideScreen("CancelBonus");
}

void CBattleDisplay::LayoutSystemTips() {
  // A UI without textures is one nobody watches (the headless runner's): no column to lay out.
  CUIManager* manager = GetUIManager();
  if (!manager || !manager->GetContext().textures) return;
  UI().ShowObject(kTipPopup, false, false);
  std::int32_t width = 0, height = 0;
  UI().GetScreenSize(width, height);
  std::int32_t columnY = height * 7 / 768;
  if (CUIObject* advanced = manager->FindObject("BattleAdvancedButton"))
    columnY = std::max(columnY, advanced->GetY() + advanced->GetHeight());
  const std::int32_t stepX = std::max(1, width * 2 / 1024), stepY = std::max(1, height * 2 / 768);
  bool animated = false;
  CUIButton* const* buttons =
      mTipButtons.Get(*manager, static_cast<std::int32_t>(kTipButtonFirstId), [this](std::size_t, UIObjectId id) {
        // The battle screen owns its children: the buttons live as long as it does.
        auto* made = new CUIButton(id, this, KernelRect{0, 0, 192, 32}, kTipButtonTexture);
        made->AddEventHandler(TipButtonEvent);
        return made;
      });
  for (std::uint32_t i = 0; i < MAX_SYSTEM_TIPS; ++i) {
    CUIButton* button = buttons[i];
    button->SetVisible(false, true);
    if (i >= mSystemTipCount) continue;
    TSystemTip& tip = mSystemTips[i];
    button->SetText(tip.second.GetText());
    if (animated) continue;
    const std::int32_t w = button->GetWidth(), h = button->GetHeight();
    const std::int32_t restX = width - w - width * 7 / 1024, restY = columnY;
    columnY += h + height * 3 / 768;
    const std::int32_t middleX = (width - w) / 2, middleY = height / 3 - h / 2;
    std::int32_t x = button->GetX(), y = button->GetY();
    const std::int32_t stand = mTipHold ? kTipHeldStand : kTipStand;
    const std::int32_t phase = tip.shown;
    if (phase == kTipAtRest) {
      // At rest it keeps to its place as the column changes, a step a frame.
      x += std::clamp(restX - x, -stepX, stepX);
      y += std::clamp(restY - y, -stepY, stepY);
    } else {
      animated = true;
      if (phase < kTipRise) {
        x = middleX;
        y = (height / 3) * phase / kTipRise - h / 2;
      } else if (phase < kTipRise + stand) {
        x = middleX;
        y = middleY;
        UI().ShowObject(kTipPopup, true, false);
        UI().SetObjectText(kTipPopup, tip.first.GetText());
      } else if (phase < kTipRise + stand + kTipTravel) {
        // Straight from the middle to its place, an even part of the way each frame.
        const std::int32_t done = phase - kTipRise - stand + 1;
        x = middleX + (restX - middleX) * done / kTipTravel;
        y = middleY + (restY - middleY) * done / kTipTravel;
      } else {
        tip.shown = kTipAtRest;
        mTipHold = 0;
      }
      if (tip.shown != kTipAtRest) ++tip.shown;
    }
    button->SetRect(KernelRect{x, y, x + w, y + h});
    button->SetVisible(true, true);
  }
}
