#pragma once
// CForcePurchase: what the player buys before a battle, one entry per squad template on offer
// (at most 64), each with how many units are fixed, bought and available, and the points left.
// It decides who fights: in placement mode every purchase and sale takes or frees one of the
// map's unit placements of the side choosing, and the battle makes units of the taken ones.
// The force panel of the front end shows it and forwards the player's clicks.
#include <cstdint>

struct MapUnitPlacement;

inline constexpr std::uint32_t MAX_FORCE_ENTRIES = 64;
// A placement's selection value: not bought, bought from the panel, bought on its tile.
inline constexpr std::int32_t FORCE_NOT_BOUGHT = 0;
inline constexpr std::int32_t FORCE_BOUGHT_FROM_PANEL = 1;
inline constexpr std::int32_t FORCE_BOUGHT_ON_TILE = 2;

// An entry as scripts read and write it in one value: the fixed count in bits 24-30, the
// count bought beyond the fixed ones in bits 16-23, the squad template in the low 16 bits.
inline constexpr std::uint32_t PackForceEntry(std::uint32_t squadTemplate, std::uint32_t fixed,
                                              std::uint32_t boughtBeyondFixed) {
  return (squadTemplate & 0xFFFFu) | (fixed & 127u) << 24 | (boughtBeyondFixed & 255u) << 16;
}
inline constexpr std::uint32_t ForceEntryTemplate(std::uint32_t packed) { return packed & 0xFFFFu; }
inline constexpr std::uint32_t ForceEntryFixed(std::uint32_t packed) { return (packed >> 24) & 127u; }
inline constexpr std::uint32_t ForceEntryBought(std::uint32_t packed) { return (packed >> 16) & 255u; }

struct TForceEntry {
  std::uint32_t squadTemplate = 0;
  std::uint32_t available = 0;  // how many units of the template may be had
  std::uint32_t bought = 0;     // taken now, the fixed ones included
  std::uint32_t fixed = 0;      // counted as bought, never sold
  std::uint32_t order = 0;      // position on the panel, rewritten by Sort
  std::uint32_t slot = 0;       // the panel's button of the entry; travels with it through sorts
};

// The placements a purchase may take: the side's list, and which of them the battle still
// accepts (see CBattleDisplay::ForcePlacements). No list: outside placement mode.
struct TForcePlacements {
  MapUnitPlacement* list = nullptr;
  std::uint32_t count = 0;
  std::uint64_t accepted = 0;  // bit i: placement i may be bought
};

class CForcePurchase {
 public:
  // A new purchase with the points to spend; no entries, nothing selected.
  void Init(std::int32_t points, bool placementMode);
  // One more unit of the template on offer; a fixed one counts as bought. A 65th template is
  // ignored (false). The template must be one of the side store's.
  bool AddUnit(std::uint32_t squadTemplate, bool fixed);

  // One unit more or less of an entry (-1: the selected one), on a tile (x, y) or, with a
  // tile below 0, from the panel; true when the purchase or sale happened.
  bool Buy(std::int32_t entry, std::int32_t tileX, std::int32_t tileY, const TForcePlacements& placements);
  bool Sell(std::int32_t entry, std::int32_t tileX, std::int32_t tileY, const TForcePlacements& placements);

  // Puts the entries in their panel order (templates made only of fixed units first, then
  // those with fixed units, then the rest, each by template) and keeps the selected
  // position's entry selected.
  void Sort();
  // Every entry has all it may have (also when there are none).
  bool AllBought() const;
  // Something is bought, or there is nothing to buy: the player may be done.
  bool Begun() const;

  // The entry of a template becomes the selected one; none found leaves the selection.
  void SelectTemplate(std::uint32_t squadTemplate);
  void SelectPosition(std::int32_t position);
  // The entry index of a template, -1 when it is not on offer.
  std::int32_t FindTemplate(std::uint32_t squadTemplate) const;
  // An entry as scripts see it: bits 24-30 fixed, 16-23 bought beyond the fixed, 0-15 the
  // template.
  std::uint32_t Pack(std::uint32_t entry) const;

  std::uint32_t GetEntryCount() const { return mEntryCount; }
  const TForceEntry& GetEntry(std::uint32_t entry) const { return mEntries[entry]; }
  std::int32_t GetPointsLeft() const { return mPointsLeft; }
  std::int32_t GetTotalPoints() const { return mTotalPoints; }
  std::int32_t GetSelectedEntry() const { return mSelectedEntry; }
  std::int32_t GetSelectedPosition() const { return mSelectedPosition; }
  bool IsPlacementMode() const { return mPlacementMode; }
  // The template's Cost attribute.
  static std::int32_t Cost(std::uint32_t squadTemplate);

 private:
  std::int32_t Resolve(std::int32_t entry) const;

  TForceEntry mEntries[MAX_FORCE_ENTRIES];
  std::uint32_t mEntryCount = 0;
  std::int32_t mPointsLeft = 0;
  std::int32_t mTotalPoints = 0;
  std::int32_t mSelectedEntry = -1;
  std::int32_t mSelectedPosition = -1;
  bool mPlacementMode = false;
};
