#include "script/ScriptRunState.h"

#include "script/CScript.h"

namespace {
CCScript* gRunningScript = nullptr;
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
