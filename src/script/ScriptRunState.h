#pragma once
// What is running right now, for reports, the trace and the profiler. Scripts run on the main
// thread only, so this is plain global state.

#include <cstdint>

class CCScript;
struct TScriptStatement;

// The script most recently entered through CScriptInstance::CallFunction (null before any).
CCScript* ScriptGetRunningScript();
void ScriptSetRunningScript(CCScript* script);

// The statement being run (null before any), set before each statement.
extern const TScriptStatement* gScriptCurrentStatement;
// Its 1-based line number in the preprocessed source (0 before any statement ran) and the source
// text from the start of its line on (the rest of the source follows; "" before any).
uint32_t ScriptCurrentLine();
const char* ScriptCurrentLineText();

// How many FUNCTION calls are active; above 0 while any script runs.
extern int gScriptCallDepth;
// Deeper nesting of FUNCTION calls than this is a script error: a runaway recursion would
// otherwise overflow the program's stack.
inline constexpr int SCRIPT_MAX_CALL_DEPTH = 1000;

// Whether a compile is in progress (CCScript's constructor); reports then name the file being
// compiled and its compile context.
extern int gScriptCompiling;
