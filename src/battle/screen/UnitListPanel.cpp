// The unit list "UnitList": the viewing side's units in the list box "UnitListList", one row
// each with the unit's id as its value and its name as its text, grouped by squad type
// with destroyed units last. A click on a row selects the unit and brings the camera to it.
// The list is this player's view: it issues no order, and the UI script's UNITLIST_VALIDATE,
// which decides which units it shows, runs where no synchronised draw may happen.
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
void CBattleDisplay::RefreshUnitList() {
  CUIListBox* list = FindList();
  if (!list || !mMap) return;
  CUIObject* panel = GetUIManager()->FindObject(kPanel);
  CScriptInstance* script = panel ? panel->GetScript() : nullptr;
  std::int32_t params = 0;
  const std::int32_t validate = script ? script->FindFunction("UNITLIST_VALIDATE", params) : -1;
  const std::int32_t local = mViewingSide & 1;
  const CUnit* selected = local == mSideToMove ? GetSelectedUnit() : nullptr;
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
    const CSide& side = mSides[local];
    for (std::uint32_t i = 0; i < side.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) {
      const CUnit& unit = side.mUnits[i];
      if (validate >= 0) {
        const TScriptNamedValue values[] = {{"ME", unit.GetId()}, {"", 0}};
        if (script->CallFunctionNamedAt(validate, values) != 1) continue;
      } else if (unit.mRemoved && !unit.mDead) {
        continue;
      }
      if (!IsLocalCoopOwner(unit.mTeam)) continue;
      const CUnit* standing = unit.IsCarried() && static_cast<std::uint32_t>(unit.mCarrier) < side.mUnitCount
                                  ? &side.mUnits[unit.mCarrier]
                                  : &unit;
      if (!mMap->IsPlayable(standing->mTileX, standing->mTileY)) continue;
      if (!gSideArena || unit.mSquadTemplate >= gSideArena->GetSquadTemplateCount()) continue;
      // Templates and units carry no list order of their own here: the squad type groups them.
      const std::int32_t group = gSideArena->GetSquadTemplate(unit.mSquadTemplate).mSquadType;
      entries.push_back({group * kGroupStep + (unit.mDead ? kDestroyedKey : 0), unit.GetId()});
    }
  }
  std::stable_sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.key < b.key; });
  for (const TEntry& entry : entries) {
    // The unit's name, for the list's own drawing when no UI script draws the rows.
    const CUnit& unit = *GetUnit(entry.id);
    const char16_t* name =
        gStringStore ? gStringStore->GetStringIndexed("IDS_UNITNAME", unit.GetSquadTemplate().mStringId) : u"";
    const std::int32_t row = list->AddItem(name, entry.id, 0, TUITexture{}, nullptr);
    if (entry.id == keep) list->SetSelected(row);
  }
}

void CBattleDisplay::ToggleUnitList() {
  if (UI().IsScreenShown(kPanel)) {
    UI().HideScreen(kPanel);
    return;
  }
  UI().ShowScreen(kPanel);
  RefreshUnitList();
}

// A click on a row of "UnitListList": true when it selected a unit.
bool CBattleDisplay::OnUnitListCommand(const CUIEvent& event, CUIObject* control) {
  if (!control || control->GetTypeId() != UI_TYPE_LISTBOX || KernelStricmp(control->GetName(), kList) != 0) return false;
  auto& list = static_cast<CUIListBox&>(*control);
  if (!IsInputBlocked() && (mViewingSide & 1) == mSideToMove && event.DATA >= 0 && event.DATA < list.GetItemCount()) {
    CUnit* unit = GetUnit(list.GetItem(event.DATA).data);
    if (unit && unit->mSide == mSideToMove && IsLocalCoopOwner(unit->mTeam)) {
      CSide& side = mSides[unit->mSide];
      if (unit->IsCarried() && static_cast<std::uint32_t>(unit->mCarrier) < side.mUnitCount &&
          IsLocalCoopOwner(side.mUnits[unit->mCarrier].mTeam)) {
        unit = &side.mUnits[unit->mCarrier];
      }
      if (!unit->IsCarried() && !unit->mRemoved && !unit->mDead) {
        SetCurrentSelectedUnit(unit->GetId() % 1000);
        mCameraTarget[0] = static_cast<float>(unit->mTileX) + 0.5f;
        mCameraTarget[1] = static_cast<float>(unit->mTileY) + 0.5f;
        return true;
      }
    }
  }
  list.SetSelected(-1);
  return false;
}

// Once per battle update: the shown list rebuilt when the units it depends on changed.
void CBattleDisplay::FollowUnitListChanges() {
  if (!UI().IsScreenShown(kPanel)) return;
  // What the rows depend on, folded into one number: a change of any of it rebuilds them.
  std::uint64_t stamp = 0xcbf29ce484222325ull;
  const auto fold = [&stamp](std::int64_t value) { stamp = (stamp ^ static_cast<std::uint64_t>(value)) * 0x100000001b3ull; };
  fold(mViewingSide);
  fold(mSideToMove);
  const CSide& side = mSides[mViewingSide & 1];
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
  if (stamp == mUnitListStamp) return;
  mUnitListStamp = stamp;
  RefreshUnitList();
}
