// Built-ins of the campaign's front-end widgets: the region map (owners, tooltips, selection,
// centres, data values and the region under the mouse), the force-purchase panel that a
// campaign script fills and reads back, and the campaign screen's filter.
//
// A region map is found by name and must be a REGIONMAP; anything else makes the call do
// nothing and give 0, without a word. Regions and owners are the low 8 bits of what is given.
#include "builtins/BattleScriptHandler.h"
#include "builtins/BuiltinBattle.h"

#include "battle/BattleDisplay.h"
#include "battle/force/ForcePurchase.h"
#include "battle/seams/ForceControl.h"
#include "battle/seams/GameContext.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIRegionMap.h"
#include "world/units/SideArena.h"

namespace {

// The entries pass through a handler work array, so its size limits both what InitForceControl
// reads and what GetForceControlState writes.
constexpr int32_t kMostForceEntries = BUILTIN_WORK_ARRAY_SIZE;

// The type id is tested before the cast because static_cast checks nothing at run time. With no UI
// manager the result is null, as for an unknown name.
CUIRegionMap* RegionMap(TBuiltinCall& call) {
  CUIManager* manager = GetUIManager();
  CUIObject* object = manager ? manager->FindObject(call.Text(0)) : nullptr;
  return object && object->GetTypeId() == UI_TYPE_REGIONMAP ? static_cast<CUIRegionMap*>(object) : nullptr;
}

// Values wrap and are not refused: 256 becomes 0, 257 becomes 1 and -1 becomes 255.
uint8_t Byte(int32_t value) { return static_cast<uint8_t>(value); }

int32_t RegionMapGetOwner(TBuiltinCall& call) {
  CUIRegionMap* map = RegionMap(call);
  return map ? map->GetOwner(Byte(call[1])) : 0;
}

int32_t RegionMapSetOwner(TBuiltinCall& call) {
  if (CUIRegionMap* map = RegionMap(call)) map->SetOwner(Byte(call[1]), Byte(call[2]));
  return 0;
}

int32_t RegionMapSetTooltip(TBuiltinCall& call) {
  // The text comes from the handler's UI string 0, so a script has to fill that before the call.
  if (CUIRegionMap* map = RegionMap(call)) map->SetRegionTooltip(Byte(call[1]), call.handler.mUIStrings[0].GetText());
  return 0;
}

int32_t RegionMapGetSelected(TBuiltinCall& call) {
  CUIRegionMap* map = RegionMap(call);
  return map ? map->GetSelected() : 0;
}

int32_t RegionMapSetSelected(TBuiltinCall& call) {
  // Selecting goes through UpdateTexture, with the region to select as its argument.
  // RegionMapUpdate uses the same call with the current selection, which updates the texture and
  // leaves the selection alone.
  if (CUIRegionMap* map = RegionMap(call)) map->UpdateTexture(Byte(call[1]));
  return 0;
}

int32_t RegionMapUpdate(TBuiltinCall& call) {
  if (CUIRegionMap* map = RegionMap(call)) map->UpdateTexture(map->GetSelected());
  return 0;
}

// The region's centre on the screen in 1024 x 768 units, across or down.
int32_t RegionCentre(TBuiltinCall& call, bool across) {
  CUIRegionMap* map = RegionMap(call);
  if (!map) return 0;
  int32_t x = 0, y = 0;
  map->GetRegionCentre(Byte(call[1]), x, y);
  // The centre is relative to the widget, so its client position is added before scaling from
  // screen pixels. On a screen 1280 wide, centre 300 in a map at 340 gives 640 * 1024 / 1280 =
  // 512. The sum is done in 64 bits so that the product cannot overflow, and the division drops
  // any fraction.
  if (across) return static_cast<int32_t>((int64_t{x} + map->GetClientX()) * UI_VIRTUAL_WIDTH / UIScreenWidth());
  return static_cast<int32_t>((int64_t{y} + map->GetClientY()) * UI_VIRTUAL_HEIGHT / UIScreenHeight());
}

int32_t RegionMapGetX(TBuiltinCall& call) { return RegionCentre(call, true); }
int32_t RegionMapGetY(TBuiltinCall& call) { return RegionCentre(call, false); }

// Tests the region as given, before Byte cuts it to 8 bits, so an out-of-range region is reported
// here and not wrapped onto another one.
bool CheckDataIndex(TBuiltinCall& call, int32_t region, int32_t index) {
  if (region >= 0 && region < UI_REGION_COUNT && index >= 0 && index < UI_REGION_DATA_VALUES) return true;
  call.handler.Warning("Invalid index for region or data: %s (%d[%d])", call.Text(0), region, index);
  return false;
}

int32_t RegionMapGetData(TBuiltinCall& call) {
  CUIRegionMap* map = RegionMap(call);
  // The map is tested first, so a missing map stays silent and the warning is kept for bad indexes
  // on a real one.
  if (!map || !CheckDataIndex(call, call[1], call[2])) return 0;
  return map->GetData(Byte(call[1]), call[2]);
}

int32_t RegionMapSetData(TBuiltinCall& call) {
  CUIRegionMap* map = RegionMap(call);
  if (map && CheckDataIndex(call, call[1], call[2])) map->SetData(Byte(call[1]), call[2], call[3]);
  return 0;
}

int32_t RegionMapGetMouseRegion(TBuiltinCall& call) {
  CUIRegionMap* map = RegionMap(call);
  return map ? map->GetMouseRegion() : 0;
}

// The named FORCESELECTION object's panel, or null after a warning.
CForceControlPanel* ForcePanel(TBuiltinCall& call) {
  const char* name = call.Text(0);
  CUIManager* manager = GetUIManager();
  CUIObject* object = manager ? manager->FindObject(name) : nullptr;
  if (!object) {
    call.handler.Warning("Failed to find UI object %s", name);
    return nullptr;
  }
  // Both tests must pass: the object has to report the force-selection type and also be of the
  // panel class. dynamic_cast gives null for another class, so the pointer returned is of the
  // right type.
  auto* panel = dynamic_cast<CForceControlPanel*>(object);
  if (object->GetTypeId() != UI_TYPE_FORCESELECTION || !panel) {
    call.handler.Warning("UI Object is not FORCESELECTION: %s", name);
    return nullptr;
  }
  return panel;
}

int32_t InitForceControl(TBuiltinCall& call) {
  CForceControlPanel* panel = ForcePanel(call);
  if (!panel) return 0;
  const int32_t count = call[1];
  // Checked before Init, so a bad count leaves the panel's contents as they were. The limit also
  // keeps the loop below inside the work array.
  if (count < 0 || count > kMostForceEntries) {
    call.handler.Warning("InitForceControl: count %d is outside 0 to %d", count, kMostForceEntries);
    return 0;
  }
  panel->Init(call[2]);
  panel->Refresh();
  const int32_t* entries = call.handler.mWorkArrays[0];
  // Without an arena the number of templates is 0, so every entry is reported and skipped.
  const uint32_t templates = gSideArena ? gSideArena->GetSquadTemplateCount() : 0;
  int32_t last = 0;
  for (int32_t i = 0; i < count; ++i) {
    // Recorded before the entry is checked, so the call returns the last entry read even if that
    // one was skipped, and 0 when the count is 0.
    last = entries[i];
    const auto entry = static_cast<uint32_t>(last);
    const uint32_t squadTemplate = ForceEntryTemplate(entry);
    if (squadTemplate >= templates) {
      call.handler.Warning("InitForceControl: entry %d names no squad template (%u)", i, squadTemplate);
      continue;
    }
    // An entry packs a template with two amounts, and each unit is added by its own call. Fixed 2
    // and bought 3 make two calls with true, then three with false; an amount of 0 adds none.
    for (uint32_t n = ForceEntryFixed(entry); n > 0; --n) panel->AddUnit(squadTemplate, true);
    for (uint32_t n = ForceEntryBought(entry); n > 0; --n) panel->AddUnit(squadTemplate, false);
  }
  panel->Refresh();
  return last;
}

int32_t GetForceControlState(TBuiltinCall& call) {
  CForceControlPanel* panel = ForcePanel(call);
  if (!panel) return 0;
  // This is the array InitForceControl reads, so the call overwrites the entries a script put
  // there. The result can be handed back to InitForceControl with the returned count.
  int32_t* entries = call.handler.mWorkArrays[0];
  const uint32_t count = panel->GetOfferCount();
  uint32_t written = 0;
  // Stops at the end of the work array even if the panel has more offers. Places past the returned
  // count keep their old contents.
  for (; written < count && written < static_cast<uint32_t>(kMostForceEntries); ++written) {
    const TForceOffer offer = panel->GetOffer(written);
    // The panel's bought figure includes the fixed units, while an entry keeps the two apart. An
    // offer with bought 5 and fixed 2 is packed as 2 and 3, the same split InitForceControl takes.
    entries[written] = static_cast<int32_t>(PackForceEntry(static_cast<uint32_t>(offer.squadTemplate),
                                                           static_cast<uint32_t>(offer.fixed),
                                                           static_cast<uint32_t>(offer.bought - offer.fixed)));
  }
  return static_cast<int32_t>(written);
}

int32_t GetForceControlSelection(TBuiltinCall& call) {
  CForceControlPanel* panel = ForcePanel(call);
  // With no panel the result is -1, because 0 is a valid template index.
  return panel ? panel->GetSelectedTemplate() : -1;
}

int32_t SetForceControlTooltip(TBuiltinCall& call) {
  if (CForceControlPanel* panel = ForcePanel(call)) {
    panel->SetTemplateTooltip(static_cast<uint32_t>(call[1]), call.handler.mUIStrings[0].GetText());
  }
  return 0;
}

int32_t SetCampaignScreenFilter(TBuiltinCall& call) {
  if (CBattleDisplay* battle = BuiltinBattle()) battle->Game().SetCampaignScreenFilter(call[0]);
  return 0;
}

const TBuiltinBinding kBindings[] = {
    {"RegionMapGetOwner", RegionMapGetOwner},
    {"RegionMapSetOwner", RegionMapSetOwner},
    {"RegionMapSetTooltip", RegionMapSetTooltip},
    {"RegionMapGetSelected", RegionMapGetSelected},
    {"RegionMapSetSelected", RegionMapSetSelected},
    {"RegionMapUpdate", RegionMapUpdate},
    {"RegionMapGetX", RegionMapGetX},
    {"RegionMapGetY", RegionMapGetY},
    {"RegionMapGetData", RegionMapGetData},
    {"RegionMapSetData", RegionMapSetData},
    {"RegionMapGetMouseRegion", RegionMapGetMouseRegion},
    {"InitForceControl", InitForceControl},
    {"GetForceControlState", GetForceControlState},
    {"GetForceControlSelection", GetForceControlSelection},
    {"SetForceControlTooltip", SetForceControlTooltip},
    {"SetCampaignScreenFilter", SetCampaignScreenFilter},
};
// Takes its bindings from the table above, so a new built-in needs a row there as well as a
// function.
const CBuiltinFamily kFamily(kBindings);

}  // namespace
