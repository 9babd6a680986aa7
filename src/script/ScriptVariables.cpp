/*
 * Keeps script variable names in a chained hash table of records, with each value in a second
 * array under the same index. Chains link 16-bit record indices, and no record is removed or
 * renumbered here, so an index stays good once Find has returned it. Hiding changes only what a
 * non-creating Find sees, and PushContext and PopContext bracket such changes.
 */
#include "script/ScriptVariables.h"

#include "kernel/hash/KernelHash.h"
#include "kernel/text/KernelText.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptError.h"
#include "script/ScriptRecordGrowth.h"

#include <cstdio>
#include <cstring>

CScriptVariables::CScriptVariables() {
  for (uint16_t& head : mHeads) head = SCRIPT_VARIABLE_NONE;
}

int32_t CScriptVariables::Find(const char* name, bool mayCreate) {
  uint32_t hash = KernelStringHashNoCase(name);
  uint32_t bucket = hash & (SCRIPT_VARIABLE_BUCKETS - 1);
  // Ends as the tail of the bucket's chain, or -1 for an empty bucket, so a new record is linked
  // without a second walk.
  int32_t last = -1;
  for (uint32_t i = mHeads[bucket]; i != SCRIPT_VARIABLE_NONE;) {
    const TScriptVariable& v = mVariables[i];
    if (v.hash == hash && KernelStricmp(v.name, name) == 0 && (!v.hidden || mayCreate)) {
      return static_cast<int32_t>(i);
    }
    last = static_cast<int32_t>(i);
    // Zero can end a chain because record 0 is the first one created: it heads its bucket and
    // follows no other record.
    if (!v.next) break;
    i = v.next;
  }
  if (!mayCreate) return -1;

  if (std::strlen(name) > SCRIPT_VARIABLE_NAME_MAX) {
    ReportScriptError("Variable name is too long (max is %d chars): %s", SCRIPT_VARIABLE_NAME_MAX, name);
  }
  // The last usable index is 0xFFFE, since 0xFFFF marks an empty bucket.
  if (mVariables.mArrayCount >= SCRIPT_VARIABLE_NONE) {
    ReportScriptError("Too many variables in the script (max is %d)", SCRIPT_VARIABLE_NONE);
  }
  TScriptVariable v{};
  std::snprintf(v.name, sizeof v.name, "%s", name);
  v.hash = hash;
  int32_t index = static_cast<int32_t>(ScriptAddRecord(mVariables, v));
  ScriptAddRecord(mValues, 0);
  if (last < 0) {
    mHeads[bucket] = static_cast<uint16_t>(index);
  } else {
    mVariables[last].next = static_cast<uint16_t>(index);
  }
  return index;
}

void CScriptVariables::PushContext() {
  std::vector<uint8_t> flags(mVariables.mArrayCount);
  for (uint32_t i = 0; i < mVariables.mArrayCount; ++i) flags[i] = mVariables[i].hidden;
  mContexts.push_back(std::move(flags));
}

void CScriptVariables::PopContext() {
  KASSERT(!mContexts.empty() && "PopContext");
  const std::vector<uint8_t>& flags = mContexts.back();
  // Bounded by the saved size, not the present count: with 5 flags saved and 8 records now,
  // records 5 to 7 are left alone.
  for (uint32_t i = 0; i < flags.size(); ++i) mVariables[i].hidden = flags[i];
  mContexts.pop_back();
}

void CScriptVariables::HideLocals() {
  for (TScriptVariable& v : mVariables) {
    if (v.local) v.hidden = 1;
  }
}

void CScriptVariables::ClearHidden() {
  for (TScriptVariable& v : mVariables) v.hidden = 0;
}
