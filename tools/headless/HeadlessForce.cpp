/*
 * Turns force lines, or a battle's accepted placements, into trades of one unit each on the
 * inherited purchase.
 */
#include "tools/headless/HeadlessForce.h"

#include "battle/BattleDisplay.h"
#include "world/units/SideArena.h"

#include <cstdlib>

CHeadlessForcePanel::CHeadlessForcePanel(UIObjectId id, CUIObject* parent) : CUIObject(id, parent) {
  SetName("ForceControl");
}

// Lines are taken in order and the first bad one stops the work; trades already made for earlier
// lines stay made.
bool CHeadlessForcePanel::BuyLines(CBattleDisplay& battle, const std::vector<TForceLine>& lines, std::string& error) {
  for (const TForceLine& line : lines) {
    if (line.side != (battle.State().mSideToMove & 1)) {
      error = "--force: side " + std::to_string(line.side) + " does not choose a force here";
      return false;
    }
    // Without a side arena, or for an unknown template, the index is -1 and the line fails as not
    // on offer.
    const std::int32_t squad = gSideArena ? gSideArena->FindSquadTemplate(line.squadTemplate.c_str()) : -1;
    const std::int32_t entry = squad >= 0 ? mPurchase.FindTemplate(static_cast<std::uint32_t>(squad)) : -1;
    if (entry < 0) {
      error = "--force: " + line.squadTemplate + " is not on offer";
      return false;
    }
    // Each trade sorts the entries: the template's entry is looked up again.
    for (std::int32_t n = 0; n < std::abs(line.count); ++n)
      Trade(mPurchase.FindTemplate(static_cast<std::uint32_t>(squad)), line.count > 0);
  }
  return true;
}

// Bit i of the accepted mask belongs to list[i]: with a mask of 5, placements 0 and 2 are tried
// and 1 is skipped.
void CHeadlessForcePanel::BuyInOrder(CBattleDisplay& battle) {
  const TForcePlacements placements = battle.ForcePlacements();
  for (std::uint32_t i = 0; i < placements.count; ++i) {
    if (!((placements.accepted >> i) & 1)) continue;
    // Each trade sorts the entries: the template's entry is looked up each time.
    Trade(mPurchase.FindTemplate(placements.list[i].squadTemplate), true);
  }
}
