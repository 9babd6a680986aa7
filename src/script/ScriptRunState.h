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
// Goes up by one as the outermost call begins and again as it ends, so it is odd while a
// script runs. It is the one piece of this state another thread may read: a watchdog that
// tells a script caught in a loop from a long battle.
uint64_t ScriptOutermostCallSerial();
void ScriptStepOutermostCallSerial();
// Deeper nesting of FUNCTION calls than this is a script error: a runaway recursion would
// otherwise overflow the program's stack.
inline constexpr int SCRIPT_MAX_CALL_DEPTH = 1000;

// The interpreter recurses through expressions and calls, so a thousand calls each nested deeply
// would still overflow the stack. (It once recursed through blocks too; their weights stay as they
// were, so that a script stops where it always stopped.) The compiler weighs every point of a
// FUNCTION by the stack the interpreter holds there, in units of about 64 bytes of the hungriest
// build (the one with the address sanitizer): a call, counted where it is made, holds 32; a FOR
// block 24; an IF or ELSE block 12; a bracketed test 3; an expression level 1. A call is charged
// the weight of the deepest point of its FUNCTION, and the calls running at once together hold at
// most SCRIPT_STACK_BUDGET (about 6.4 MB of that build's stack, less in any other). The weights
// depend only on the source, so every machine stops the same script at the same call.
inline constexpr int32_t SCRIPT_STACK_CALL = 32;
inline constexpr int32_t SCRIPT_STACK_FOR = 24;
inline constexpr int32_t SCRIPT_STACK_IF = 12;
inline constexpr int32_t SCRIPT_STACK_CONDITION = 3;
inline constexpr int32_t SCRIPT_STACK_EXPRESSION = 1;
inline constexpr int32_t SCRIPT_STACK_BUDGET = 100000;
// The weight the running calls hold now.
extern int32_t gScriptStackUse;

// Whether a compile is in progress (CCScript's constructor); reports then name the file being
// compiled and its compile context.
extern int gScriptCompiling;
