#pragma once
// The named values a UI script FUNCTION is called with (at most 7), as a list ended by an
// empty name.
#include "script/ScriptFunctionHandler.h"

#include <cstdint>
#include <cstring>

class CUIScriptValues {
 public:
  // Adds a value and returns its position; past the seventh nothing is added (-1).
  int32_t Add(const char* name, int32_t value) {
    if (mCount >= kMaxValues) return -1;
    TScriptNamedValue& v = mValues[mCount];
    std::strncpy(v.name, name, sizeof(v.name) - 1);
    v.value = value;
    return mCount++;
  }
  void Set(int32_t position, int32_t value) {
    if (position >= 0 && position < mCount) mValues[position].value = value;
  }
  const TScriptNamedValue* Get() const { return mValues; }

 private:
  static constexpr int32_t kMaxValues = 7;
  TScriptNamedValue mValues[kMaxValues + 1] = {};  // the last stays empty: the end of the list
  int32_t mCount = 0;
};
