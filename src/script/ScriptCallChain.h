#pragma once
// The script FUNCTION calls running now. The trace of synchronised draws records this chain for
// every draw of the battle's generator: it names scripts, FUNCTIONs and lines only, so two
// machines that run the same turn write the same text.

#include "script/ScriptRunState.h"

#include <cstdint>
#include <string>

class CCScript;

struct TScriptCallFrame {
  const CCScript* script;
  int32_t function;                // index of the FUNCTION
  const TScriptStatement* caller;  // the statement being run when the call was made
};

// One frame per active FUNCTION call, outermost first; gScriptCallDepth of them are valid.
extern TScriptCallFrame gScriptCallFrames[SCRIPT_MAX_CALL_DEPTH];

// Called by the interpreter as a FUNCTION starts, before the call depth rises; the frame is
// dropped when the depth falls again.
inline void ScriptCallChainEnter(const CCScript* script, int32_t function) {
  gScriptCallFrames[gScriptCallDepth] = {script, function, gScriptCurrentStatement};
}

// "FILE.BSF FUNCTION (line n)\n" for each active call, outermost first, where n is the line
// that call is running; "" outside any script.
std::string ScriptCallChainText();
