// The unit list "UnitList": the viewing side's units in the list box "UnitListList", one row
// each with the unit's id as its value and its name as its text, grouped by squad type
// with destroyed units last. A click on a row selects the unit and brings the camera to it.
// The list is this player's view: it issues no order, and the UI script's UNITLIST_VALIDATE,
// which decides which units it shows, runs where no synchronised draw may happen.
#include "battle/screen/UnitListPanel.h"

#include "battle/BattleDisplay.h"

#include "battle/SyncSeedGuard.h"
#include "battle/seams/BattleUI.h"
#include "data/StringStore.h"
#include "kernel/text/KernelText.h"
#include "script/ScriptInstance.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIListBox.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char* kPanel = "UnitList";
constexpr const char* kList = "UnitListList";
// A destroyed unit's key lies past every living unit's.
constexpr std::int32_t kDestroyedKey = 0x1000000;
constexpr std::int32_t kGroupStep = 65536;

CUIListBox* FindList() {
  CUIManager* manager = GetUIManager();
  return manager ? dynamic_cast<CUIListBox*>(manager->FindObject(kList)) : nullptr;
}

}  // namespace

// the viewing side's units, a row selecting its unit. Its UI script's UNITLIST_VALIDATE may leave
// units out.
void CUnitListPanel::RefreshUnitList() {
  CUIListBox* list = FindList();
  if (!list || !Map()) return;
  CUIObject* panel = GetUIManager()->FindObject(kPanel);
  CScriptInstance* script = panel ? panel->GetScript() : nullptr;
  std::int32_t params = 0;
  const std::int32_t validate = script ? script->FindFunction("UNITLIST_VALIDATE", params) : -1;
  const std::int32_t local = mState.mViewingSide & 1;
  const CUnit* selected = local == mState.mSideToMove ? mBattle.GetSelectedUnit() : nullptr;
  const std::int32_t keep = selected ? selected->GetId() : -1;

  list->Clear();
  list->SetSelected(-1);
  struct TEntry {
    std::int32_t key;
    std::int32_t id;
  };
  std::vector<TEntry> entries;
  {
    CSyncSeedGuard guard("UNITLIST_VALIDATE");
    const CSide& side = Sides()[local];
    for (std::uint32_t i = 0; i < side.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) {
      const CUnit& unit = side.mUnits[i];
      if (validate >= 0) {
        const TScriptNamedValue values[] = {{"ME", unit.GetId()}, {"", 0}};
        if (script->CallFunctionNamedAt(validate, values) != 1) continue;
      } else if (unit.mRemoved && !unit.mDead) {
        continue;
      }
      if (!mBattle.IsLocalCoopOwner(unit.mTeam)) continue;
      const CUnit* standing = unit.IsCarried() && static_cast<std::uint32_t>(unit.mCarrier) < side.mUnitCount
                                  ? &side.mUnits[unit.mCarrier]
                                  : &unit;
      if (!Map()->IsPlayable(standing->mTileX, standing->mTileY)) continue;
      if (!gSideArena || unit.mSquadTemplate >= gSideArena->GetSquadTemplateCount()) continue;
      // Templates and units carry no list order of their own here: the squad type groups them.
      const std::int32_t group = gSideArena->GetSquadTemplate(unit.mSquadTemplate).mSquadType;
      entries.push_back({group * kGroupStep + (unit.mDead ? kDestroyedKey : 0), unit.GetId()});
    }
  }
  std::stable_sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.key < b.key; });
  for (const TEntry& entry : entries) {
    // The unit's name, for the list's own drawing when no UI script draws the rows.
    const CUnit& unit = *mBattle.GetUnit(entry.id);
    const char16_t* name =
        gStringStore ? gStringStore->GetStringIndexed("IDS_UNITNAME", unit.GetSquadTemplate().mStringId) : u"";
    const std::int32_t row = list->AddItem(name, entry.id, 0, TUITexture{}, nullptr);
    if (entry.id == keep) list->SetSelected(row);
  }
}

void CUnitListPanel::ToggleUnitList() {
  if (mBattle.UI().IsScreenShown(kPanel)) {
    mBattle.UI().HideScreen(kPanel);
    return;
  }
  mBattle.UI().ShowScreen(kPanel);
  RefreshUnitList();
}

// A click on a row of "UnitListList": true when it selected a unit.
bool CUnitListPanel::OnUnitListCommand(const CUIEvent& event, CUIObject* control) {
  if (!control || control->GetTypeId() != UI_TYPE_LISTBOX || KernelStricmp(control->GetName(), kList) != 0) return false;
  auto& list = static_cast<CUIListBox&>(*control);
  if (!mBattle.IsInputBlocked() && (mState.mViewingSide & 1) == mState.mSideToMove && event.DATA >= 0 && event.DATA < list.GetItemCount()) {
    CUnit* unit = mBattle.GetUnit(list.GetItem(event.DATA).data);
    if (unit && unit->mSide == mState.mSideToMove && mBattle.IsLocalCoopOwner(unit->mTeam)) {
      CSide& side = Sides()[unit->mSide];
      if (unit->IsCarried() && static_cast<std::uint32_t>(unit->mCarrier) < side.mUnitCount &&
          mBattle.IsLocalCoopOwner(side.mUnits[unit->mCarrier].mTeam)) {
        unit = &side.mUnits[unit->mCarrier];
      }
      if (!unit->IsCarried() && !unit->mRemoved && !unit->mDead) {
        mBattle.SetCurrentSelectedUnit(unit->GetId() % 1000);
        mState.mCameraTarget[0] = static_cast<float>(unit->mTileX) + 0.5f;
        mState.mCameraTarget[1] = static_cast<float>(unit->mTileY) + 0.5f;
        return true;
      }
    }
  }
  list.SetSelected(-1);
  return false;
}

// Once per battle update: the shown list rebuilt when the units it depends on changed.
void CUnitListPanel::FollowUnitListChanges() {
  if (!mBattle.UI().IsScreenShown(kPanel)) return;
  // What the rows depend on, folded into one number: a change of any of it rebuilds them.
  std::uint64_t stamp = 0xcbf29ce484222325ull;
  const auto fold = [&stamp](std::int64_t value) { stamp = (stamp ^ static_cast<std::uint64_t>(value)) * 0x100000001b3ull; };
  fold(mState.mViewingSide);
  fold(mState.mSideToMove);
  const CSide& side = Sides()[mState.mViewingSide & 1];
  fold(side.mUnitCount);
  for (std::uint32_t i = 0; i < side.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) {
    const CUnit& unit = side.mUnits[i];
    fold(unit.mTileX);
    fold(unit.mTileY);
    fold(unit.mCarrier);
    fold(unit.mDead | unit.mRemoved << 1);
    fold(unit.mSquadTemplate);
    fold(unit.mTeam);
  }
  if (stamp == mState.mUnitListStamp) return;
  mState.mUnitListStamp = stamp;
  RefreshUnitList();
}
