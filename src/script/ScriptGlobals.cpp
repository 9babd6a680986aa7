/*
 * Keeps a fixed table of named 32-bit values, searched slot by slot. Reads and writes check the
 * length of the name first, then look for its slot; GetGlobal and SetGlobal claim the first free
 * slot when the name has none. No call gives back a single name, so a slot stays taken until Clear
 * empties the table or SetSlot overwrites it. CanTake works out whether a list of names would fit
 * and changes nothing.
 */
#include "script/ScriptGlobals.h"

#include "kernel/diagnostics/KernelReport.h"

#include <cstring>

namespace {

void CheckName(const char* name) {
  if (std::strlen(name) > SCRIPT_GLOBAL_NAME_MAX) {
    KernelFatalErrorF("Global name too long: %s (max is %d)", name, SCRIPT_GLOBAL_NAME_MAX);
  }
}

}  // namespace

CScriptGlobals::CScriptGlobals() : mSlots{} {}

int CScriptGlobals::FindSlot(const char* name) const {
  // Names that differ mostly differ in their first letter: that alone is compared in place.
  const char first = name[0];
  for (int i = 0; i < SCRIPT_GLOBAL_SLOTS; ++i) {
    // Free slots are passed over, so an empty `name` matches nothing.
    if (mSlots[i].name[0] && mSlots[i].name[0] == first && std::strcmp(mSlots[i].name, name) == 0) return i;
  }
  return -1;
}

int CScriptGlobals::TakeSlot(const char* name) {
  for (int i = 0; i < SCRIPT_GLOBAL_SLOTS; ++i) {
    if (!mSlots[i].name[0]) {
      // The callers have run CheckName by now, which bounds the length; the + 1 copies the
      // terminator too.
      std::memcpy(mSlots[i].name, name, std::strlen(name) + 1);
      mSlots[i].value = 0;
      return i;
    }
  }
  // A table filled to its last slot, by the script itself or by a battle state that came
  // from another player, costs the new global, not the game: both machines drop it alike.
  KernelWarning("Failed to find space for new Script Instance global %s", name);
  return -1;
}

bool CScriptGlobals::HasGlobal(const char* name) const {
  CheckName(name);
  return FindSlot(name) >= 0;
}

bool CScriptGlobals::ReadGlobal(const char* name, int32_t& value) const {
  CheckName(name);
  const int slot = FindSlot(name);
  if (slot < 0) return false;
  value = mSlots[slot].value;
  return true;
}

int32_t CScriptGlobals::GetGlobal(const char* name) {
  CheckName(name);
  int slot = FindSlot(name);
  if (slot < 0) slot = TakeSlot(name);
  return slot < 0 ? 0 : mSlots[slot].value;
}

void CScriptGlobals::SetGlobal(const char* name, int32_t value) {
  CheckName(name);
  int slot = FindSlot(name);
  if (slot < 0) slot = TakeSlot(name);
  if (slot >= 0) mSlots[slot].value = value;
}

bool CScriptGlobals::CanTake(const std::vector<std::string>& names) const {
  int free = 0;
  for (const TScriptGlobal& slot : mSlots) free += slot.name[0] == '\0';
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (name.size() > SCRIPT_GLOBAL_NAME_MAX) return false;
    if (name.empty() || FindSlot(name.c_str()) >= 0) continue;
    bool repeated = false;
    for (std::size_t j = 0; j < i && !repeated; ++j) repeated = names[j] == name;
    // Only the first appearance of a new name uses up a slot. With one slot free, the list a, a
    // fits (free goes to 0 and stays there), while a, b takes it to -1 and is refused.
    if (!repeated && --free < 0) return false;
  }
  return true;
}

void CScriptGlobals::Clear() {
  for (TScriptGlobal& slot : mSlots) slot = TScriptGlobal{};
}

void CScriptGlobals::SetSlot(int index, const char* name, int32_t value) {
  KASSERT(index >= 0 && index < SCRIPT_GLOBAL_SLOTS);
  TScriptGlobal& slot = mSlots[index];
  // Zeroing first supplies the terminator, which the copy below leaves out.
  slot = TScriptGlobal{};
  std::memcpy(slot.name, name, strnlen(name, SCRIPT_GLOBAL_NAME_MAX));
  slot.value = value;
}
