/*
 * Binds a compiled script to one set of globals and runs its functions by index or by name. A
 * named call goes through FindNamedCall to get an index, BindNamedValues to put the values in
 * parameter order, and CallFunction to run it. Splitting these steps lets a caller keep the index
 * and repeat only the later ones.
 */
#include "script/ScriptInstance.h"

#include "kernel/text/KernelText.h"
#include "script/CScript.h"
#include "script/ScriptRunState.h"

CScriptInstance::CScriptInstance(CCScript* script, uint32_t id) : mScript(script), mId(id) {}

int32_t CScriptInstance::FindFunction(const char* name, int32_t& paramCount) const {
  int32_t minParams = 0, maxParams = 0;
  int32_t index = mScript->FindFunction(name, minParams, maxParams);
  // Left untouched when the name is unknown.
  if (index >= 0) paramCount = maxParams;
  return index;
}

int32_t CScriptInstance::CallFunction(int32_t index, const int32_t* values, int32_t count) {
  // Set before the call, so that the script is already the running one when its code starts.
  ScriptSetRunningScript(mScript);
  return mScript->CallWithContext(index, values, count, this);
}

int32_t CScriptInstance::CallFunctionNamed(const char* name, const TScriptNamedValue* values, bool* found) {
  const int32_t index = FindNamedCall(name, found);
  // A 0 may also be the function's own result; only *found tells the two apart.
  return index < 0 ? 0 : CallFunctionNamedAt(index, values);
}

int32_t CScriptInstance::FindNamedCall(const char* name, bool* found) const {
  if (found) *found = false;
  int32_t paramCount = 0;
  const int32_t index = FindFunction(name, paramCount);
  // FindFunction can also give indexes past the script's own functions, those of GetGlobal and
  // SetGlobal.
  if (index < 0 || index >= mScript->GetFunctionCount()) return -1;
  if (found) *found = true;
  return index;
}

int32_t CScriptInstance::BindNamedValues(int32_t index, const TScriptNamedValue* values,
                                         int32_t (&args)[SCRIPT_MAX_PARAMS]) const {
  // Zeroed before the index is checked, so the array is filled even when -1 is returned.
  for (int32_t& arg : args) arg = 0;
  if (index < 0 || index >= mScript->GetFunctionCount()) return -1;
  for (const TScriptNamedValue* v = values; v && v->name[0]; ++v) {
    const int32_t p = FindParam(index, v->name);
    // With parameters a and b, the values B = 5 and c = 7 give 0, 5 and a count of 2. If a name is
    // repeated, the last value wins.
    if (p >= 0) args[p] = v->value;
  }
  return mScript->GetFunction(index).paramCount;
}

int32_t CScriptInstance::FindParam(int32_t index, const char* name) const {
  if (index < 0 || index >= mScript->GetFunctionCount()) return -1;
  const TScriptFunction& function = mScript->GetFunction(index);
  for (int32_t p = 0; p < function.paramCount; ++p) {
    if (KernelStricmp(function.paramNames[p], name) == 0) return p;
  }
  return -1;
}

int32_t CScriptInstance::CallFunctionNamedAt(int32_t index, const TScriptNamedValue* values) {
  int32_t args[SCRIPT_MAX_PARAMS];
  int32_t paramCount = BindNamedValues(index, values, args);
  return paramCount < 0 ? 0 : CallFunction(index, args, paramCount);
}

// The handler's default: every call runs.
int32_t CScriptFunctionHandler::CallRemembered(CScriptInstance* script, const char* name,
                                               const TScriptNamedValue* values, bool* found) {
  // Cleared here as well, so that a null script also reports false.
  if (found) *found = false;
  return script ? script->CallFunctionNamed(name, values, found) : 0;
}
