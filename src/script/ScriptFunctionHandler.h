#pragma once
// How a script reaches anything that is not plain arithmetic: the built-ins of its system
// handler, and its own FUNCTIONs (the compiled script is its own "local" handler). Names are
// resolved to a call id once, when the script is compiled; at run time calls go by index.

#include <cstdint>

class CScriptFunctionHandler;
class CScriptInstance;
struct TScriptNamedValue;

// A call resolved once, when a script's run form is laid out: the interpreter runs it as
// entry(handler, index, values, count, context), with the handler and index it was resolved for.
using ScriptCallEntry = int32_t (*)(CScriptFunctionHandler* handler, int32_t index, const int32_t* values,
                                    int32_t count, CScriptInstance* context);

// Set in a call id for the calling script's own FUNCTIONs (and GetGlobal / SetGlobal); a system
// handler's indexes are therefore below this bit.
inline constexpr int32_t SCRIPT_LOCAL_CALL = 0x800000;
// Most arguments a call may pass, and most parameters a FUNCTION may declare.
inline constexpr int SCRIPT_MAX_PARAMS = 12;

// A built-in call that only reads or writes one entry of the handler's integer arrays, as
// GetArray(index[, array]) and SetArray(index, value[, array]) do: the interpreter reads or
// writes an entry in range itself, and makes the call for any other, so that what the handler
// does with a bad index or array (its warning, its result) stays its own.
struct TScriptArrayCall {
  int32_t* entries = nullptr;  // the first array's first entry; null: the call is no such access
  uint32_t length = 0;         // entries of each array
  uint32_t arrays = 0;         // arrays, laid one after another
  int32_t arrayArg = -1;       // the argument naming the array; -1: always the first
  int32_t valueArg = -1;       // the argument written; -1: a read, whose result is the entry
};

class CScriptFunctionHandler {
 public:
  virtual ~CScriptFunctionHandler() = default;
  // Runs function `index` with `count` argument values. `context` is the instance whose script
  // made the call (null when compiled code calls in directly). A string argument arrives as a
  // script-string handle (script/ScriptStrings.h), never as an address.
  virtual int32_t CallFunction(int32_t index, const int32_t* values, int32_t count,
                               CScriptInstance* context) = 0;
  // The index of the named function, or -1 (the range outputs are then left untouched). On
  // success, writes the range of argument counts the function accepts.
  virtual int32_t FindFunction(const char* name, int32_t& minParams, int32_t& maxParams) = 0;
  // The entry a compiled script calls function `index` with `count` arguments through, asked
  // once per call the script makes. This one goes through CallFunction; a handler may hand out
  // a shorter way in for a call whose index and count it has checked here.
  virtual ScriptCallEntry ResolveCall(int32_t /*index*/, int32_t /*count*/) { return &CallThroughHandler; }
  // The entry for a call whose result the script only tests for being below 0, where the
  // handler has a quicker way to that answer (it may then give 0 for any result not below 0);
  // null keeps the call's own entry.
  virtual ScriptCallEntry ResolveBelowZeroCall(int32_t /*index*/, int32_t /*count*/) { return nullptr; }
  // Whether function `index` with `count` arguments is an array entry's read or write that the
  // interpreter may make itself (see TScriptArrayCall), asked once per call the script makes.
  virtual TScriptArrayCall ResolveArrayCall(int32_t /*index*/, int32_t /*count*/) { return {}; }
  // Told when a call the program made into a script has returned (or left by an error).
  virtual void ProgramCallEnded() {}
  // The program's call of FUNCTION `name` of `script` by named values, as
  // CScriptInstance::CallFunctionNamed makes it (null script: 0, not found). A handler may give
  // the answer of its last such call instead of running the FUNCTION again, where it can tell
  // that nothing the FUNCTION reads has changed since and that the call changed nothing.
  virtual int32_t CallRemembered(CScriptInstance* script, const char* name, const TScriptNamedValue* values,
                                 bool* found);

 protected:
  static int32_t CallThroughHandler(CScriptFunctionHandler* handler, int32_t index, const int32_t* values,
                                    int32_t count, CScriptInstance* context) {
    return handler->CallFunction(index, values, count, context);
  }
};

// A named argument: compiled code calls a FUNCTION by name with a list of these, ended by an
// entry whose name is empty; each value goes to the first parameter of the same name (compared
// without regard to case), and a parameter no value names gets 0.
struct TScriptNamedValue {
  char name[32];  // up to 31 characters
  int32_t value;
};
static_assert(sizeof(TScriptNamedValue) == 36);

// One named global of a script instance; a list ended by an empty name can preset them.
struct TScriptGlobal {
  char name[64];  // up to 63 characters; empty = free slot
  int32_t value;
};
static_assert(sizeof(TScriptGlobal) == 68);
