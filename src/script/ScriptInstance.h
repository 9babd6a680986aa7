#pragma once
// CScriptInstance: one use of a compiled script under a 32-bit id, with its own globals. Every
// unit using one unit script, for example, has an instance of its own over the one CCScript.
// Compiled code finds a FUNCTION by name and calls it through the instance.

#include "script/ScriptFunctionHandler.h"
#include "script/ScriptGlobals.h"

#include <cstdint>

class CCScript;

class CScriptInstance {
 public:
  CScriptInstance(CCScript* script, uint32_t id);

  CCScript* GetScript() const { return mScript; }
  uint32_t GetId() const { return mId; }
  CScriptGlobals& GetGlobals() { return mGlobals; }
  const CScriptGlobals& GetGlobals() const { return mGlobals; }

  // The FUNCTION's index and its parameter count, or -1.
  int32_t FindFunction(const char* name, int32_t& paramCount) const;
  // Runs a FUNCTION (or GetGlobal / SetGlobal) with this instance's globals; the script
  // becomes the running script.
  int32_t CallFunction(int32_t index, const int32_t* values, int32_t count);
  // Runs a FUNCTION by name with named values: each value goes to the first parameter of the
  // same name (ignoring case), a parameter no value names gets 0, a value no parameter takes
  // is ignored. A FUNCTION the script does not define is skipped: 0, and *found (when given)
  // is false. `values` is ended by an entry with an empty name, or null.
  int32_t CallFunctionNamed(const char* name, const TScriptNamedValue* values, bool* found = nullptr);
  // The FUNCTION such a call runs, or -1 for one the script does not define (GetGlobal and
  // SetGlobal have no parameter names to bind to, so a named call never runs them); *found
  // (when given) says which.
  int32_t FindNamedCall(const char* name, bool* found) const;
  // The same for a FUNCTION already found by FindFunction (an index of GetGlobal or SetGlobal,
  // which have no parameter names, runs nothing and gives 0).
  int32_t CallFunctionNamedAt(int32_t index, const TScriptNamedValue* values);
  // The arguments CallFunctionNamedAt would pass, zeroed first and bound by the same rule;
  // the FUNCTION's parameter count, or -1 (the arguments all 0) for an index that names none.
  int32_t BindNamedValues(int32_t index, const TScriptNamedValue* values, int32_t (&args)[SCRIPT_MAX_PARAMS]) const;
  // The parameter a value named `name` goes to by that rule, or -1; a caller that runs one
  // FUNCTION many times binds once and fills the slots itself.
  int32_t FindParam(int32_t index, const char* name) const;

 private:
  CCScript* mScript;
  uint32_t mId;
  CScriptGlobals mGlobals;
};
