#pragma once
// The variables of one compiled script. Variables live in the script, not in a call frame: a
// FUNCTION's parameters and locals are records here, shared by every FUNCTION that uses the same
// name, and the interpreter saves and restores their values around each call. Names ignore case.
// While compiling, a hidden record is out of scope (another FUNCTION's parameter or local).

#include "kernel/containers/KernelArray.h"

#include <cstdint>
#include <vector>

inline constexpr int SCRIPT_VARIABLE_NAME_MAX = 63;
inline constexpr int SCRIPT_VARIABLE_BUCKETS = 64;
inline constexpr uint16_t SCRIPT_VARIABLE_NONE = 0xFFFF;

struct TScriptVariable {
  char name[SCRIPT_VARIABLE_NAME_MAX + 1];
  uint32_t hash;   // KernelStringHashNoCase of the name
  uint8_t hidden;
  uint8_t local;   // declared with INT
  uint16_t next;   // next record of the same bucket; 0 ends the chain
};

class CScriptVariables {
 public:
  CScriptVariables();

  // The record of that name, or -1. A hidden record is found only by a lookup that may create;
  // a creating lookup that finds nothing appends a visible record with the value 0. A name
  // longer than 63 characters cannot be created (a script error).
  int32_t Find(const char* name, bool mayCreate);

  int32_t Count() const { return static_cast<int32_t>(mVariables.mArrayCount); }
  TScriptVariable& Get(int32_t index) { return mVariables[index]; }
  const TScriptVariable& Get(int32_t index) const { return mVariables[index]; }
  // The values, one per record, addressed by record index.
  int32_t* Values() { return mValues.mArray; }
  const int32_t* Values() const { return mValues.mArray; }

  // Saves every record's hidden flag; PopContext restores those of the records that existed at
  // the push (records created since keep their own).
  void PushContext();
  void PopContext();
  void HideLocals();
  void ClearHidden();

 private:
  uint16_t mHeads[SCRIPT_VARIABLE_BUCKETS];
  CKArray<TScriptVariable> mVariables{0, 32};
  CKArray<int32_t> mValues{0, 32};
  std::vector<std::vector<uint8_t>> mContexts;
};
