// Orders: what the selected unit or bonus card is offered, which units its orders could
// target, how a choice, a scripted controller or a script issues one onto the pending list,
// and how a record runs. Every order of a battle passes ExecuteOrder, fresh or replayed.
#include "battle/orders/BattleOrders.h"

#include "battle/BattleDisplay.h"

#include "battle/SyncSeedGuard.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/GameContext.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/units/Unit.h"
#include "data/StringStore.h"
#include "ui/objects/UIObject.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

namespace {

constexpr const char* kUnitOrderPrefix = "UNIT_";
constexpr const char* kTileOrderPrefix = "TILE_";
constexpr const char* kAllOrderPrefix = "ALL_";
constexpr const char* kBonusOrderPrefix = "BONUS_";

// The companion that checks an order: "CHECK_" or, in deployment, "DEPLOYCHECK_" and the name.
std::string CheckName(const char* function, bool deployment) {
  return std::string(deployment ? "DEPLOYCHECK_" : "CHECK_") + function;
}

// An order the unit cannot pay for is shown greyed: its button's tooltip says why, with the
// cost and the points left ("%d" in the text, in that order).
void ExplainShortfall(CUIObject& button, std::int32_t cost, std::int32_t left) {
  const char16_t* format = gStringStore ? gStringStore->GetString("IDS_ORDER_WHY_AP") : u"";
  std::u16string why;
  const std::int32_t numbers[2] = {cost, left};
  std::size_t used = 0;
  for (const char16_t* c = format; *c; ++c) {
    if (c[0] == u'%' && c[1] == u'd' && used < 2) {
      for (char digit : std::to_string(numbers[used++])) why += static_cast<char16_t>(digit);
      ++c;
    } else {
      why += *c;
    }
  }
  if (why.empty()) return;
  std::u16string text = button.GetTooltipText(0).GetText();
  text += why;
  button.SetTooltipText(text.c_str(), 0);
}

}  // namespace

// The record onto the pending list unless it is full; false when it was dropped.
bool CBattleOrders::PendRecord(const TOrderRecord& record) {
  // mDroppedOrders counts the records dropped since the list last took one, so that a
  // script's runaway loop is warned about once, not on every pass of the loop.
  if (mState.mPendingOrders.size() >= MAX_PENDING_ORDERS) {
    if (mState.mDroppedOrders != UINT32_MAX) ++mState.mDroppedOrders;
    return false;
  }
  mState.mPendingOrders.push_back(record);
  mState.mDroppedOrders = 0;
  return true;
}

// The order choices of a script: one for each FUNCTION whose name begins with `prefix`, in script
// order, at most `maximum`, checked by its CHECK_ (DEPLOYCHECK_ in deployment) companion against
// the target. `usable` counts those whose check gave 0 or more. Each check runs on a button (the UI
// built-ins' current object): choice i's on `buttons`[i] when given, else on the order button of
// its slot.
std::vector<TOrderChoice> CBattleOrders::BuildOrderChoices(std::int32_t kind, std::int32_t owner, std::int32_t limit,
                                                           CScriptInstance* script, const char* prefix,
                                                           std::int32_t targetUnit, std::int32_t targetX,
                                                           std::int32_t targetY, std::uint32_t maximum,
                                                           std::int32_t* usable, CUIObject* const* buttons) {
  std::vector<TOrderChoice> choices;
  if (usable) *usable = 0;
  if (!script) return choices;
  const CUnit* selected = mBattle.GetSelectedUnit();
  const std::int32_t me = selected ? selected->GetId() : -1;
  const bool deployment = mState.mPhase == BATTLE_PHASE_DEPLOYMENT;
  const CCScript& compiled = *script->GetScript();
  const std::size_t prefixLength = std::strlen(prefix);

  for (std::int32_t f = 0; f < compiled.GetFunctionCount() && choices.size() < maximum; ++f) {
    const char* name = compiled.GetFunction(f).name;
    if (!KernelHasPrefix(name, prefix)) continue;
    std::string check = CheckName(name, deployment);
    std::int32_t paramCount = 0;
    std::int32_t checkFunction = script->FindFunction(check.c_str(), paramCount);
    std::int32_t result = -2;
    std::int32_t value = 0;
    std::int32_t priority = 0;
    // The choices before these took the first buttons: a pass for the room left starts after them.
    const std::uint32_t slot = static_cast<std::uint32_t>(choices.size()) +
                               (maximum < MAX_ORDER_CHOICES ? MAX_ORDER_CHOICES - maximum : 0);
    if (checkFunction >= 0) {
      const TScriptNamedValue values[] = {
          {"TILEX", targetX}, {"TILEY", targetY}, {"UNIT", targetUnit}, {"ME", me}, {"", 0}};
      mState.mIconMask = 0;
      mState.mIconPriority = 0;
      if (buttons) {
        mState.mCurrentUIObject = buttons[choices.size()];
      } else {
        mState.mCurrentUIObject = slot < MAX_ORDER_CHOICES ? mState.mOrderButtons[slot] : nullptr;
      }
      CUIObject* const button = mState.mCurrentUIObject;
      CSyncSeedGuard guard("CHECK_");
      result = script->CallFunctionNamedAt(checkFunction, values);
      mState.mCurrentUIObject = nullptr;
      if (button && result > limit) ExplainShortfall(*button, result, limit);
      value = mState.mIconMask;
      priority = mState.mIconPriority;
    } else if (!deployment) {
      KernelFatalErrorF("Failed to find function %s", check.c_str());
    }
    if (result < -1) continue;

    TOrderChoice choice;
    choice.result = result;
    choice.function = f;
    choice.kind = kind;
    choice.owner = owner;
    choice.value = value;
    choice.priority = priority;
    choice.slot = slot;
    choice.enabled = result >= 0 && result <= limit;
    const char* shortName = name + prefixLength;
    if (result >= 0) {
      char label[SCRIPT_FUNCTION_NAME_MAX + 32];
      std::snprintf(label, sizeof label, "%s (%d/%d)", shortName, result, limit);
      choice.label = label;
      if (usable) ++*usable;
    } else {
      choice.label = shortName;
    }
    choices.push_back(std::move(choice));
  }
  return choices;
}

// The orders of the selected unit (FUNCTIONs "UNIT_") against the target tile, its action points
// the limit; they become the offered choices.
void CBattleOrders::BuildUnitOrderChoices(std::int32_t targetX, std::int32_t targetY) {
  mState.mOrderChoices.clear();
  mState.mTargetX = targetX;
  mState.mTargetY = targetY;
  AppendUnitOrderChoices(targetX, targetY);
  SortOrderChoices();
}

// The orders offered against tile (x, y), the target left as it is: the selected unit's, or with no
// unit selected the selected bonus card's BONUS_ orders (enabled for any cost up to
// BONUS_ORDER_POINTS). The single-click allowance starts cleared and is the checks' to set.
void CBattleOrders::OfferOrders(std::int32_t x, std::int32_t y) {
  mState.mOrderChoices.clear();
  mState.mSingleClick = 0;
  // The checks leave their icon mask behind; what the player points at must not change it.
  const std::uint8_t savedMask = mState.mIconMask;
  if (mBattle.GetSelectedUnit()) {
    mState.mSelectedBonus = -1;
    AppendUnitOrderChoices(x, y);
  } else if (mState.mSelectedBonus >= 0 && mState.mSideToMove >= 0 &&
             mState.mSideToMove < static_cast<std::int32_t>(MAX_BATTLE_SIDES) &&
             mState.mSelectedBonus < static_cast<std::int32_t>(mState.mBonusScriptCount[mState.mSideToMove])) {
    mState.mOrderChoices =
        BuildOrderChoices(ORDER_KIND_BONUS, mState.mSideToMove << 8 | mState.mSelectedBonus, BONUS_ORDER_POINTS,
                          mState.mBonusScripts[mState.mSideToMove][mState.mSelectedBonus], kBonusOrderPrefix,
                          TargetTileUnit(x, y), x, y, MAX_ORDER_CHOICES);
  }
  mState.mIconMask = savedMask;
  SortOrderChoices();
}

// The offered choices, the highest icon priority first; equal priorities keep script order.
void CBattleOrders::SortOrderChoices() {
  std::stable_sort(mState.mOrderChoices.begin(), mState.mOrderChoices.end(),
                   [](const TOrderChoice& a, const TOrderChoice& b) { return a.priority > b.priority; });
}

// An order record of the FUNCTION onto the pending list, its arguments bound by name to the target
// tile, the unit on it and the selected unit. The selected unit's choices against (x, y) appended
// to the offered ones, unsorted.
void CBattleOrders::AppendUnitOrderChoices(std::int32_t targetX, std::int32_t targetY) {
  CUnit* unit = mBattle.GetSelectedUnit();
  if (!unit || !unit->mScript || unit->mDead || unit->mCannotControl || !Map() || !Map()->IsOnMap(targetX, targetY))
    return;
  // UNIT_ orders aim at a unit the side to move sees on the tile; without one (or with one
  // unseen) the tile is the target. ALL_ orders are offered either way, after them.
  const std::int32_t target = TargetTileUnit(targetX, targetY);
  const CUnit* targetUnit = target >= 0 ? mBattle.GetUnit(target) : nullptr;
  const std::uint32_t sight = Map()->GetTile(targetX, targetY).sight;
  const bool seen = targetUnit && (targetUnit->mForceVisible || ((sight >> (8 * mState.mSideToMove)) & 0xFF) == 1);
  for (const char* prefix : {seen ? kUnitOrderPrefix : kTileOrderPrefix, kAllOrderPrefix}) {
    const std::uint32_t room = MAX_ORDER_CHOICES - static_cast<std::uint32_t>(mState.mOrderChoices.size());
    std::vector<TOrderChoice> pass = BuildOrderChoices(ORDER_KIND_UNIT, unit->GetId(), unit->GetSquadDef(esaAP),
                                                       unit->mScript, prefix, target, targetX, targetY, room);
    for (TOrderChoice& choice : pass) mState.mOrderChoices.push_back(std::move(choice));
  }
}

// The id of the unit on the tile (its occupant, else its wreck), -1 for none.
std::int32_t CBattleOrders::TargetTileUnit(std::int32_t x, std::int32_t y) {
  if (!Map() || !Map()->IsOnMap(x, y)) return -1;
  // The tile's occupant, else the wreck left on it.
  const MapTile& tile = Map()->GetTile(x, y);
  if (tile.unit) return tile.unit->GetId();
  if (tile.wreck) return tile.wreck->GetId();
  return -1;
}

// On every visible unit, which of the selected unit's orders could target it. The checks run for
// the selection, which is this machine's alone: they act on no UI object and must leave the battle
// as they found it.
void CBattleOrders::CheckUnitOrders() {
  for (auto& side : mState.mTargetMarks)
    for (std::uint8_t& marks : side) marks = 0;
  CUnit* selected = mBattle.GetSelectedUnit();
  if (!selected || !selected->mScript || !Map()) return;
  CScriptInstance& script = *selected->mScript;
  const CCScript& compiled = *script.GetScript();
  const std::uint8_t savedMask = mState.mIconMask;
  CUIObject* const savedObject = mState.mCurrentUIObject;
  mState.mCurrentUIObject = nullptr;
  for (std::int32_t f = 0; f < compiled.GetFunctionCount(); ++f) {
    const char* name = compiled.GetFunction(f).name;
    if (!KernelHasPrefix(name, kUnitOrderPrefix)) continue;
    std::string check = CheckName(name, false);
    std::int32_t paramCount = 0;
    std::int32_t checkFunction = script.FindFunction(check.c_str(), paramCount);
    if (checkFunction < 0) KernelFatalErrorF("Failed to find function %s", check.c_str());
    // The check runs for every unit in sight after every sight pass, the computer's turn
    // included: its parameters are matched by name once, not on every call.
    const TScriptNamedValue me[] = {{"ME", selected->GetId()}, {"", 0}};
    std::int32_t base[SCRIPT_MAX_PARAMS];
    const std::int32_t params = script.BindNamedValues(checkFunction, me, base);
    const std::int32_t tileXSlot = script.FindParam(checkFunction, "TILEX");
    const std::int32_t tileYSlot = script.FindParam(checkFunction, "TILEY");
    const std::int32_t unitSlot = script.FindParam(checkFunction, "UNIT");
    for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
      for (std::uint32_t i = 0; i < Sides()[s].mUnitCount; ++i) {
        CUnit& target = Sides()[s].mUnits[i];
        if (target.IsCarried() || target.mRemoved || target.mDead) continue;
        if (!Map()->IsOnMap(target.mTileX, target.mTileY)) continue;
        const MapTile& tile = std::as_const(*Map()).GetTile(target.mTileX, target.mTileY);
        bool seen = target.mForceVisible || ((tile.sight >> (8 * mState.mSideToMove)) & 0xFF) == 1;
        if (!seen) continue;
        std::int32_t args[SCRIPT_MAX_PARAMS];
        std::copy(std::begin(base), std::end(base), std::begin(args));
        if (tileXSlot >= 0) args[tileXSlot] = target.mTileX;
        if (tileYSlot >= 0) args[tileYSlot] = target.mTileY;
        if (unitSlot >= 0) args[unitSlot] = target.GetId();
        mState.mIconMask = 0;
        std::int32_t result;
        {
          CSyncSeedGuard guard("CHECK_");
          result = params < 0 ? 0 : script.CallFunction(checkFunction, args, params);
        }
        if (result >= 0 && mState.mViewingSide == mState.mSideToMove) mState.mTargetMarks[s][i] |= mState.mIconMask;
      }
    }
  }
  mState.mIconMask = savedMask;
  mState.mCurrentUIObject = savedObject;
}

// The script an order's owner names, per kind: the unit's, the bonus card's (a fatal report for a
// side or index past the cards), the script instance's.
CScriptInstance* CBattleOrders::UnitOwnerScript(std::int32_t owner) {
  CUnit* unit = mBattle.GetUnit(owner);
  return unit ? unit->mScript : nullptr;
}

CScriptInstance* CBattleOrders::BonusOwnerScript(std::int32_t owner) {
  const std::int32_t side = owner >> 8;
  const std::int32_t index = owner & 255;
  if (side < 0 || side >= static_cast<std::int32_t>(MAX_BATTLE_SIDES) ||
      index >= static_cast<std::int32_t>(mState.mBonusScriptCount[side])) {
    KernelFatalErrorF("Invalid bonus index passed in option: %X", static_cast<unsigned>(owner));
  }
  return mState.mBonusScripts[side][index];
}

CScriptInstance* CBattleOrders::CustomOwnerScript(std::int32_t owner) {
  return mBattle.GetScriptManager().FindInstanceById(static_cast<std::uint32_t>(owner));
}

// The script a choice runs in: a unit order's unit script, a bonus order's bonus script.
CScriptInstance* CBattleOrders::GetOrderScript(const TOrderChoice& choice) {
  const TOrderKind* kind = FindOrderKind(choice.kind);
  return kind && kind->ownerScript ? (this->*kind->ownerScript)(choice.owner) : nullptr;
}

// Issues offered choice `index` against tile (x, y) onto the pending list; nothing for a tile below
// 0.
void CBattleOrders::IssueOrder(std::int32_t index, std::int32_t x, std::int32_t y) {
  if (x < 0 || y < 0) return;
  mBattle.UI().ShowObject("BattleReplayMP", false, false);
  if (index >= 0 && index < static_cast<std::int32_t>(mState.mOrderChoices.size())) {
    const TOrderChoice choice = mState.mOrderChoices[static_cast<std::size_t>(index)];
    CScriptInstance* script = GetOrderScript(choice);
    if (script && choice.function >= 0 && choice.function < script->GetScript()->GetFunctionCount()) {
      PendOrder(choice.kind, choice.owner, *script, choice.function, x, y);
    }
  }
  if (mState.mSelectedBonus >= 0) {
    mState.mSelectedBonus = -1;
    mState.mSelectedUnit = mState.mRememberedSelection[mState.mSideToMove & 1];
  }
}

void CBattleOrders::PendOrder(std::int32_t kind, std::int32_t owner, CScriptInstance& script, std::int32_t function,
                              std::int32_t x, std::int32_t y) {
  CUnit* selected = mBattle.GetSelectedUnit();
  const std::int32_t me = selected ? selected->GetId() : -1;
  if (selected) selected->mActed = 1;
  const TScriptNamedValue values[] = {{"TILEX", x}, {"TILEY", y}, {"UNIT", TargetTileUnit(x, y)}, {"ME", me}, {"", 0}};
  TOrderRecord record;
  record.kind = kind;
  record.tick = mState.mTurnTick;
  record.owner = kind == ORDER_KIND_UNIT ? me : owner;
  record.function = function;
  script.BindNamedValues(function, values, record.args);
  record.scriptId = script.GetId();
  if (!PendRecord(record) && mState.mDroppedOrders == 1) {
    KernelWarning("Too many orders pending, dropped: %s", script.GetScript()->GetFunction(function).name);
  }
}

// A scripted controller's order: the unit's FUNCTION at the tile, bound and checked as a player's.
// False (nothing issued) when the unit, FUNCTION or tile is not valid or the check refuses it. As
// after the order button's click, the unit stays selected, the choices are those offered for the
// tile and the target is cleared.
bool CBattleOrders::IssueUnitOrder(std::int32_t unitId, const char* function, std::int32_t x, std::int32_t y) {
  CUnit* unit = mBattle.GetUnit(unitId);
  if (!unit || unit->mSide != mState.mSideToMove || !unit->mScript || !function) return false;
  // The controller's order passes through the player's path: the unit is selected as a click
  // selects it, and stays selected (a newly seen enemy stops the selected unit).
  mState.mSelectedUnit = unit->mIndex;
  mState.mSelectedBonus = -1;
  if (!Map() || !Map()->IsOnMap(x, y)) return false;
  BuildUnitOrderChoices(x, y);
  bool issued = false;
  for (std::size_t i = 0; i < mState.mOrderChoices.size(); ++i) {
    const TOrderChoice& choice = mState.mOrderChoices[i];
    if (KernelStricmp(unit->mScript->GetScript()->GetFunction(choice.function).name, function) != 0) continue;
    if (choice.enabled) {
      IssueOrder(static_cast<std::int32_t>(i), x, y);
      issued = true;
    }
    break;
  }
  mState.mTargetX = mState.mTargetY = -1;
  return issued;
}

// The unit a click on the tile selects: one of the side to move, not destroyed, that its player
// sees and commands; its id, or -1.
std::int32_t CBattleOrders::SelectableUnitOn(std::int32_t x, std::int32_t y) {
  if (!Map() || !Map()->IsOnMap(x, y)) return -1;
  const MapTile& tile = Map()->GetTile(x, y);
  const CUnit* unit = tile.unit;
  if (!unit) return -1;
  const bool seen = unit->mForceVisible || ((tile.sight >> (8 * mState.mSideToMove)) & 0xFF) == 1;
  if (!seen || unit->mDead || unit->mSide != mState.mSideToMove || !mBattle.IsLocalCoopOwner(unit->mTeam)) return -1;
  return unit->GetId();
}

// A script's order: the FUNCTION of `script` (the scenario script when null) with the values; 0, -1
// when there is no script or no such FUNCTION, ORDER_LIST_FULL when the pending list is full and
// the order dropped. While a replay runs it queues nothing and answers 0 for a FUNCTION that
// exists.
std::int32_t CBattleOrders::AddCustomOrder(const char* function, const std::int32_t* values, std::int32_t count,
                                           CScriptInstance* script) {
  if (!script) script = mState.mScenarioScript;
  if (!script || !function) return -1;
  std::int32_t paramCount = 0;
  std::int32_t index = script->FindFunction(function, paramCount);
  if (index < 0 || index >= script->GetScript()->GetFunctionCount()) return -1;
  TOrderRecord record;
  record.kind = ORDER_KIND_CUSTOM;
  record.tick = mState.mTurnTick;
  record.owner = static_cast<std::int32_t>(script->GetId());
  record.function = index;
  for (std::int32_t i = 0; i < count && i < ORDER_ARG_COUNT; ++i) record.args[i] = values[i];
  record.scriptId = script->GetId();
  // A replay holds every order of its turn, those that scripts issued while it was played
  // too: the script that issues one again as the replay runs it is answered as it was then,
  // and the order is not queued, or it would run a second time after the replay. What was
  // issued is kept to vouch for the received record that should be it; no more of it than a
  // pending list holds, as no played update ran more.
  if (mState.mReplayPosition != -1) {
    if (mState.mReplayIssued.size() < MAX_PENDING_ORDERS) mState.mReplayIssued.push_back(record);
    return 0;
  }
  return PendRecord(record) ? 0 : ORDER_LIST_FULL;
}

// The end-of-turn record, straight into the replay list.
void CBattleOrders::QueueEndTurnMessage() {
  TOrderRecord record;
  record.kind = ORDER_KIND_NO_FUNCTION;
  record.tick = mState.mTurnTick;
  record.owner = -1;
  record.seedBefore = record.seedAfter = CombatSeed();
  mState.mReplayOrders.push_back(record);
}

// Fills a record's script id again from its kind and owner (records read from files).
void CBattleOrders::RelinkOrderScript(TOrderRecord& record) {
  const TOrderKind* kind = FindOrderKind(record.kind);
  CScriptInstance* script = kind && kind->ownerScript ? (this->*kind->ownerScript)(record.owner) : nullptr;
  record.scriptId = script ? script->GetId() : 0;
}

// Runs one record: its FUNCTION in its script with its arguments. A fresh record gets its seeds and
// its name and joins the replay list; a replayed one keeps what it carries.
void CBattleOrders::ExecuteOrder(TOrderRecord& record, bool replaying) {
  CScriptInstance* script = mBattle.GetScriptManager().FindInstanceById(record.scriptId);
  const char* name = "";
  if (script && record.function >= 0 && record.function < script->GetScript()->GetFunctionCount()) {
    name = script->GetScript()->GetFunction(record.function).name;
  } else {
    // A record that names no FUNCTION of a living script runs nothing, on every machine alike.
    KernelWarning("Order for a missing script or FUNCTION: script %X, FUNCTION %d", record.scriptId, record.function);
    return;
  }
  const std::int32_t mode = mBattle.Game().GetGameMode();
  if (mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP) {
    KernelDebugPrint("%d: %s : %d, %d, %d, %d : %X", record.tick, name, record.args[0], record.args[1], record.args[2],
                     record.args[3], CombatSeed());
  }
  if (!replaying) {
    // The replay runs a record at its tick: an order issued by another order's FUNCTION runs
    // in the same update, so it carries that update's tick, not the tick it was issued at.
    record.tick = mState.mTurnTick;
    if (const CCombat* combat = mBattle.GetCombat()) record.seedBefore = combat->mSeed;
  }
  script->CallFunction(record.function, record.args, script->GetScript()->GetFunction(record.function).paramCount);
  CCombat* combat = mBattle.GetCombat();
  if (!replaying && combat) record.seedAfter = combat->mSeed;
  if (!mState.mSightHold && combat) combat->mLosRequest = 1;
  if (!replaying) {
    std::snprintf(record.name, sizeof record.name, "%s", name);
    mState.mReplayOrders.push_back(record);
  }
  if (mBattle.Game().GetOption("DeselectMode")) mBattle.SetCurrentSelectedUnit(-1);
}

// Every pending record in the order issued, and those they issue, until none is left.
void CBattleOrders::ExecutePendingOrders() {
  // An order may issue further orders: they run in this update as well, after the orders
  // before them, until none is left. Records stay on the list until the last has run, so the
  // list's limit counts every order of the update and cuts a chain that would never end.
  for (std::size_t i = 0; i < mState.mPendingOrders.size(); ++i) {
    // A copy: the FUNCTION may append to the list and move it.
    TOrderRecord record = mState.mPendingOrders[i];
    // A unit order is checked again where it runs, as the other machine's replay checks it:
    // its button was offered frames ago, and a unit that moved or a point spent since may
    // have taken its target or its cost away.
    std::string expected;
    const TOrderKind* kind = FindOrderKind(record.kind);
    const CScriptInstance* script =
        kind && kind->recheck ? mBattle.GetScriptManager().FindInstanceById(record.scriptId) : nullptr;
    if (script && record.function >= 0 && record.function < script->GetScript()->GetFunctionCount()) {
      std::snprintf(record.name, sizeof record.name, "%s", script->GetScript()->GetFunction(record.function).name);
    }
    if (script && !(mBattle.TurnFiles().*kind->recheck)(record, expected)) {
      KernelDebugPrint("Order %s of unit %d no longer allowed: expecting %s", record.name, record.owner,
                       expected.c_str());
      continue;
    }
    ExecuteOrder(record, false);
  }
  mState.mPendingOrders.clear();
}

void CBattleOrders::SetOrderTarget(std::int32_t x, std::int32_t y) { mState.mTargetX = x, mState.mTargetY = y; }

void CBattleOrders::ClearOrderTarget() { SetOrderTarget(-1, -1); }

void CBattleOrders::SetOrderButton(std::uint32_t slot, CUIObject* button) { mState.mOrderButtons[slot] = button; }

void CBattleOrders::ClearOrderChoices() { mState.mOrderChoices.clear(); }

void CBattleOrders::SetCurrentUIObject(CUIObject* object) { mState.mCurrentUIObject = object; }

void CBattleOrders::SetSingleClick(bool allowed) { mState.mSingleClick = allowed ? 1 : 0; }

void CBattleOrders::SetIconPriority(std::int32_t priority) { mState.mIconPriority = priority; }

void CBattleOrders::SetIconMask(std::uint8_t mask) { mState.mIconMask = mask; }
