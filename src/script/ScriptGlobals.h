#pragma once
// The 64 named globals of a script instance. Names are compared exactly (case matters) and
// hold at most 63 characters; a slot is free while its name is empty.

#include "script/ScriptFunctionHandler.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int SCRIPT_GLOBAL_SLOTS = 64;
inline constexpr int SCRIPT_GLOBAL_NAME_MAX = 63;

class CScriptGlobals {
 public:
  CScriptGlobals();

  bool HasGlobal(const char* name) const;
  // The value of a global the table holds, in one look: true with it, false (value untouched)
  // when the name is not there.
  bool ReadGlobal(const char* name, int32_t& value) const;
  // Reading a global that does not exist creates it with 0. With all 64 slots taken a new
  // name is not made: a warning, reads give 0 and writes are dropped.
  int32_t GetGlobal(const char* name);
  void SetGlobal(const char* name, int32_t value);
  // Whether setting every name of the list (a name may come more than once) would find a
  // slot: the table holds it already, or a free slot is left for it. A name over 63
  // characters never fits. Callers with names from a file ask first, so that a file is
  // refused whole rather than losing some of its names.
  bool CanTake(const std::vector<std::string>& names) const;

  const TScriptGlobal& GetSlot(int index) const { return mSlots[index]; }
  // Saving and loading with a battle: frees every slot; writes one slot (index below
  // SCRIPT_GLOBAL_SLOTS) with the name cut at 63 characters.
  void Clear();
  void SetSlot(int index, const char* name, int32_t value);

 private:
  int FindSlot(const char* name) const;
  // A free slot named `name`; -1, with a warning, when none is left.
  int TakeSlot(const char* name);

  TScriptGlobal mSlots[SCRIPT_GLOBAL_SLOTS];
};
