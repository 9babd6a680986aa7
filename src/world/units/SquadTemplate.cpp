/*
 * Holds the name and description of each squad attribute and reads a template's value for the
 * required ones. An attribute number is an index into the table here. FinishSquadFile uses the
 * names to find the slot of each required column, and GetSquadDef goes through that slot to the
 * template's own value, so the squads files must be read first.
 */
#include "world/units/SquadTemplate.h"

#include "kernel/diagnostics/KernelReport.h"
#include "world/units/SideArena.h"

namespace {

struct SquadAttribText {
  const char* name;
  const char* doc;
};

// Rows must stand in the order of the attribute enum, since nothing else links a row to its
// number. A row placed after REQUIRED makes its column mandatory: FinishSquadFile stops with a
// fatal error when no such column was read.
const SquadAttribText kSquadAttribs[esaNumberOfSquadAttributes] = {
    {"Type", "Squad Type as defined in the proxysquad file"},
    {"Name", "A tag to identify the squad"},
    {"ID", "The string ID index used for this squad"},
    {"IconID", "the name of the unit icon file"},
    {"SFX", "* the sound type followed by up to 3 samples which can be used for it"},
    {"AssetFilename", "The base filename of the main unit asset files"},
    {"MadeBy", "A side which can use these units"},
    {"Cost", "Cost in points of this unit"},
    {"DeathAngle", "Amount this unit will twist when they die.  Units with turrets only twist their turret."},
    {"REQUIRED", "Not a real value, just a marker, everything below is a required attrib"},
    {"Speed", "The speed of the unit"},
    {"LOS", "The distance the unit can see (in tiles)"},
    {"CoverLOS", "The distance the unit can see (in tiles) units that are in cover"},
    {"AP", "The number of APs this unit has per turn"},
    {"ViewFlags", "Flags controlling what/how this unit can see or be seen. combination of:  1 = can see through cover"},
    {"MoveCost", "Multiplier for movement cost for this unit"},
    {"IconSize", "Size control for the icon above a unit"},
    {"IconHeight", "Height control for the icon above a unit"},
    {"ManCount", "How many men in this unit"},
    {"Blocking", "Does this unit block tiles when it dies.  If not, it can pass through blocked units when moving."},
    {"FireDirectionOffset", "Offset of the actual facing a unit needs to fire.  180 means it fires backwards from the turret/body"},
    {"TurnRate", "Rate a unit turns around"},
    {"SeasonalMultiplier", "AP multiplier when moving on seasonal terrain (%)"},
};

}  // namespace

// Out-of-range numbers give "" rather than null, so the result can be printed directly.
const char* GetSquadAttribName(std::int32_t attrib) {
  return attrib >= 0 && attrib < esaNumberOfSquadAttributes ? kSquadAttribs[attrib].name : "";
}

const char* GetSquadAttribDoc(std::int32_t attrib) {
  return attrib >= 0 && attrib < esaNumberOfSquadAttributes ? kSquadAttribs[attrib].doc : "";
}

// Accepts the numbers strictly between esaREQUIRED and the end. Entries above the marker, such as
// Cost, have fields of their own in the template and are refused here.
void CheckRequiredSquadAttrib(std::int32_t attrib) {
  if (!(attrib < esaNumberOfSquadAttributes))
    KernelFatalError("attrib < esaNumberOfSquadAttributes && \"GetSquadDef\"", __FILE__, __LINE__);
  if (!(attrib > esaREQUIRED)) KernelFatalError("attrib > esaREQUIRED && \"GetSquadDef\"", __FILE__, __LINE__);
}

std::int32_t CSquadTemplate::GetSquadDef(std::int32_t attrib) const {
  CheckRequiredSquadAttrib(attrib);
  // Slots are shared by all templates, while the values are held in each one. If Speed was given
  // slot 3, this reads mAttribs[3].
  std::int32_t slot = gSideArena ? gSideArena->mSlots[attrib] : -1;
  // Without an arena, or with a slot outside the value table, the answer is 0.
  if (slot < 0 || slot >= static_cast<std::int32_t>(MAX_VALUE_ATTRIBS)) return 0;
  return mAttribs[slot];
}
