#pragma once
// The named values a UI script FUNCTION is called with (at most 7), as a list ended by an
// empty name.
#include "script/ScriptFunctionHandler.h"

#include <cstdint>
#include <cstring>

class CUIScriptValues {
 public:
  // Adds a value and returns its position.
  int32_t Add(const char* name, int32_t value) {
    TScriptNamedValue& v = mValues[mCount];
    std::strncpy(v.name, name, sizeof(v.name) - 1);
    v.value = value;
    return mCount++;
  }
  void Set(int32_t position, int32_t value) { mValues[position].value = value; }
  const TScriptNamedValue* Get() const { return mValues; }

 private:
  TScriptNamedValue mValues[8] = {};
  int32_t mCount = 0;
};
