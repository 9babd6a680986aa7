/*
 * Keeps the account of a force being bought: Init sets the points, AddUnit fills the entries, and
 * Buy and Sell then move an entry's bought count and the points together. In placement mode a
 * trade must also find a placement to mark or free, and the count and points change only once that
 * has succeeded. Throughout, an entry keeps fixed <= bought <= available. Fixed units cost no
 * points here, since AddUnit counts them without charging.
 */
#include "battle/force/ForcePurchase.h"

#include "kernel/diagnostics/KernelReport.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <algorithm>

namespace {

// The selection value sits in bits 1 and 2 of the field, and bit 0 is ignored: a stored 5 gives 2,
// bought on its tile.
std::int32_t SelectionOf(const MapUnitPlacement& p) { return (p.selection >> 1) & 3; }

// Panel order: templates made only of fixed units, then those with some, then the rest.
std::int64_t SortKey(const TForceEntry& e) {
  // The offset of 1000 keeps the three groups apart while template indexes stay below 1000:
  // template 5 with all units fixed gives -995, template 7 with some fixed gives 7, template 3
  // with none gives 1003.
  const std::int64_t t = e.squadTemplate;
  if (e.fixed > 0) return e.fixed == e.available ? t - 1000 : t;
  return t + 1000;
}

// The bound comes first because the mask has 64 bits and a longer shift is undefined; placements
// from 64 on therefore never match.
bool Matches(const TForcePlacements& placements, std::uint32_t i, std::uint32_t squadTemplate) {
  return i < 64 && ((placements.accepted >> i) & 1u) != 0 && placements.list[i].squadTemplate == squadTemplate;
}

}  // namespace

std::int32_t CForcePurchase::Cost(std::uint32_t squadTemplate) {
  KASSERT(gSideArena && "no squad templates");
  return gSideArena->GetSquadTemplate(squadTemplate).mCost;
}

void CForcePurchase::Init(std::int32_t points, bool placementMode) {
  mPlacementMode = placementMode;
  mSelectedEntry = mSelectedPosition = -1;
  mTotalPoints = mPointsLeft = points;
  mEntryCount = 0;
  for (TForceEntry& entry : mEntries) entry = TForceEntry{};
}

bool CForcePurchase::AddUnit(std::uint32_t squadTemplate, bool fixed) {
  KASSERT(gSideArena && "no squad templates");
  if (!(squadTemplate < gSideArena->mNumSquadTemplates)) KernelFatalError("index < mNumSquadTemplates", __FILE__, __LINE__);
  const std::uint32_t add = fixed ? 1 : 0;
  const std::int32_t found = FindTemplate(squadTemplate);
  if (found >= 0) {
    TForceEntry& entry = mEntries[found];
    ++entry.available;
    entry.bought += add;
    entry.fixed += add;
    return true;
  }
  // The limit stops only a new template; one already listed has gained its unit above, even with
  // the table full.
  if (mEntryCount >= MAX_FORCE_ENTRIES) return false;
  TForceEntry& entry = mEntries[mEntryCount];
  entry = TForceEntry{squadTemplate, 1, add, add, mEntryCount, mEntryCount};
  ++mEntryCount;
  if (mSelectedEntry < 0) mSelectedEntry = 0;
  return true;
}

// Turns a negative index into the selected entry; -1 comes back when nothing is selected or the
// index is past the entries.
std::int32_t CForcePurchase::Resolve(std::int32_t entry) const {
  if (entry < 0) entry = mSelectedEntry;
  return entry >= 0 && static_cast<std::uint32_t>(entry) < mEntryCount ? entry : -1;
}

bool CForcePurchase::Buy(std::int32_t index, std::int32_t tileX, std::int32_t tileY,
                         const TForcePlacements& placements) {
  index = Resolve(index);
  if (index < 0) return false;
  TForceEntry& entry = mEntries[index];
  const std::int32_t cost = Cost(entry.squadTemplate);
  if (entry.bought >= entry.available || mPointsLeft < cost) return false;
  // Outside placement mode the counts and points alone decide. In placement mode this starts
  // false, so a missing list refuses the purchase.
  bool bought = !mPlacementMode;
  if (mPlacementMode && placements.list) {
    for (std::uint32_t i = 0; i < placements.count; ++i) {
      if (!Matches(placements, i, entry.squadTemplate)) continue;
      MapUnitPlacement& p = placements.list[i];
      if (tileX >= 0) {
        if (p.x != tileX || p.y != tileY) continue;
        // The old value is read before it is overwritten. A placement already bought from the
        // panel becomes bought on its tile, but the call returns false and charges nothing more.
        bought = SelectionOf(p) == FORCE_NOT_BOUGHT;
        p.SetSelectionValue(FORCE_BOUGHT_ON_TILE);
        break;
      }
      if (SelectionOf(p) != FORCE_NOT_BOUGHT) continue;
      p.SetSelectionValue(FORCE_BOUGHT_FROM_PANEL);
      bought = true;
      break;
    }
  }
  if (!bought) return false;
  ++entry.bought;
  mPointsLeft -= cost;
  return true;
}

bool CForcePurchase::Sell(std::int32_t index, std::int32_t tileX, std::int32_t tileY,
                          const TForcePlacements& placements) {
  index = Resolve(index);
  if (index < 0) return false;
  TForceEntry& entry = mEntries[index];
  // Fixed units are part of bought, so with 2 fixed and 3 bought just one can be sold.
  if (entry.bought <= entry.fixed) return false;
  bool sold = !mPlacementMode;
  if (mPlacementMode && placements.list) {
    MapUnitPlacement* freed = nullptr;
    if (tileX >= 0) {
      for (std::uint32_t i = 0; i < placements.count && !freed; ++i) {
        MapUnitPlacement& p = placements.list[i];
        if (Matches(placements, i, entry.squadTemplate) && p.x == tileX && p.y == tileY) freed = &p;
      }
      sold = freed && SelectionOf(*freed) != FORCE_NOT_BOUGHT;
    } else {
      // What the panel bought goes back before what was chosen on the map, the latest first.
      for (std::int32_t want : {FORCE_BOUGHT_FROM_PANEL, FORCE_BOUGHT_ON_TILE}) {
        // The index drops inside the test, so a count of 3 tries 2, 1, 0 and a count of 0 tries
        // nothing. Once a placement is found, the pass for the next value ends at once.
        for (std::uint32_t i = placements.count; i-- > 0 && !freed;) {
          if (Matches(placements, i, entry.squadTemplate) && SelectionOf(placements.list[i]) == want)
            freed = &placements.list[i];
        }
      }
      sold = freed != nullptr;
    }
    if (freed) freed->SetSelectionValue(FORCE_NOT_BOUGHT);
  }
  if (!sold) return false;
  mPointsLeft += Cost(entry.squadTemplate);
  --entry.bought;
  return true;
}

void CForcePurchase::Sort() {
  // Stable, so that entries of equal keys keep their places on every machine.
  std::stable_sort(mEntries, mEntries + mEntryCount,
                   [](const TForceEntry& a, const TForceEntry& b) { return SortKey(a) < SortKey(b); });
  // The order equals the index again after this, which SelectPosition relies on; slot is left
  // alone.
  for (std::uint32_t i = 0; i < mEntryCount; ++i) mEntries[i].order = i;
  // The position is what is kept: the entry the sort has put there becomes the selected one.
  if (mSelectedPosition >= 0 && static_cast<std::uint32_t>(mSelectedPosition) < mEntryCount)
    mSelectedEntry = static_cast<std::int32_t>(mEntries[mSelectedPosition].order);
}

bool CForcePurchase::AllBought() const {
  for (std::uint32_t i = 0; i < mEntryCount; ++i) {
    if (mEntries[i].bought != mEntries[i].available) return false;
  }
  return true;
}

// Fixed units count as bought, so a single one is enough for true.
bool CForcePurchase::Begun() const {
  if (mEntryCount == 0) return true;
  for (std::uint32_t i = 0; i < mEntryCount; ++i) {
    if (mEntries[i].bought > 0) return true;
  }
  return false;
}

void CForcePurchase::SelectTemplate(std::uint32_t squadTemplate) {
  const std::int32_t found = FindTemplate(squadTemplate);
  if (found >= 0) mSelectedEntry = found;
}

void CForcePurchase::SelectPosition(std::int32_t position) {
  if (position < 0 || static_cast<std::uint32_t>(position) >= mEntryCount) return;
  mSelectedPosition = position;
  mSelectedEntry = static_cast<std::int32_t>(mEntries[position].order);
}

std::int32_t CForcePurchase::FindTemplate(std::uint32_t squadTemplate) const {
  for (std::uint32_t i = 0; i < mEntryCount; ++i) {
    if (mEntries[i].squadTemplate == squadTemplate) return static_cast<std::int32_t>(i);
  }
  return -1;
}

// The subtraction cannot wrap, as bought is at least fixed. Template 12 with 2 fixed and 5 bought
// packs to 0x0203000C. The index is not checked here.
std::uint32_t CForcePurchase::Pack(std::uint32_t index) const {
  const TForceEntry& e = mEntries[index];
  return PackForceEntry(e.squadTemplate, e.fixed, e.bought - e.fixed);
}
