/*
 * Keeps the state of the running script in plain globals that other code sets, and one atomic
 * counter.
 */
#include "script/ScriptRunState.h"

#include "script/CScript.h"

#include <atomic>

namespace {
CCScript* gRunningScript = nullptr;
std::atomic<uint64_t> gOutermostCallSerial{0};
}

const TScriptStatement* gScriptCurrentStatement = nullptr;
int gScriptCallDepth = 0;
int32_t gScriptStackUse = 0;
int gScriptCompiling = 0;

CCScript* ScriptGetRunningScript() { return gRunningScript; }
void ScriptSetRunningScript(CCScript* script) { gRunningScript = script; }

uint32_t ScriptCurrentLine() { return gScriptCurrentStatement ? gScriptCurrentStatement->line : 0; }
const char* ScriptCurrentLineText() {
  return gScriptCurrentStatement ? gScriptCurrentStatement->lineText : "";
}

// Relaxed order keeps the count itself whole but orders no other memory, so a thread reading it
// learns nothing certain about the plain globals above.
uint64_t ScriptOutermostCallSerial() { return gOutermostCallSerial.load(std::memory_order_relaxed); }
void ScriptStepOutermostCallSerial() { gOutermostCallSerial.fetch_add(1, std::memory_order_relaxed); }
