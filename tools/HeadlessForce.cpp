/*
 * Reads a headless player's shopping list and buys it through the force panel. ReadForceLines
 * checks the form of each line, and BuyLines then checks side and template against the running
 * battle. Both stop at the first bad line and keep what was added or bought before it.
 */
#include "tools/HeadlessForce.h"

#include "battle/BattleDisplay.h"
#include "world/units/SideArena.h"

#include <fstream>
#include <sstream>

bool ReadForceLines(const std::string& path, std::vector<TForceLine>& lines, std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = "no force file " + path;
    return false;
  }
  std::uint32_t number = 0;
  for (std::string text; std::getline(file, text);) {
    ++number;
    std::istringstream words(text);
    TForceLine line;
    std::string first;
    if (!(words >> first) || first[0] == '#') continue;
    std::string rest;
    // The side is parsed from the whole first word: "1a" gives 1 but leaves the "a", so eof() is
    // false and the line is refused.
    std::istringstream side(first);
    if (!(side >> line.side) || !side.eof() || !(words >> line.squadTemplate >> line.count) || (words >> rest) ||
        line.side < 0 || line.side > 1 || line.count < 1 || line.count > 64) {
      error = path + " line " + std::to_string(number) + ": not \"side name count\" (side 0 or 1, count 1 to 64)";
      return false;
    }
    lines.push_back(line);
  }
  return true;
}

CHeadlessForcePanel::CHeadlessForcePanel(UIObjectId id, CUIObject* parent) : CUIObject(id, parent) {
  SetName("ForceControl");
}

bool CHeadlessForcePanel::BuyLines(CBattleDisplay& battle, const std::vector<TForceLine>& lines, std::string& error) {
  for (const TForceLine& line : lines) {
    // Only the low bit of mSideToMove counts, which matches the 0 or 1 a line may name.
    if (line.side != (battle.mSideToMove & 1)) {
      error = "--force: side " + std::to_string(line.side) + " does not choose a force here";
      return false;
    }
    // Without a side arena the squad stays -1 and the line fails as not on offer.
    const std::int32_t squad = gSideArena ? gSideArena->FindSquadTemplate(line.squadTemplate.c_str()) : -1;
    const std::int32_t entry = squad >= 0 ? mPurchase.FindTemplate(static_cast<std::uint32_t>(squad)) : -1;
    if (entry < 0) {
      error = "--force: " + line.squadTemplate + " is not on offer";
      return false;
    }
    // The entry is looked up again before each unit, so no index is carried over from one trade to
    // the next.
    for (std::int32_t n = 0; n < line.count; ++n) Trade(mPurchase.FindTemplate(static_cast<std::uint32_t>(squad)), true);
  }
  return true;
}
