/*
 * Names the running FUNCTION calls as text, read from the shared frame stack and call depth.
 */
#include "script/ScriptCallChain.h"

#include "script/CScript.h"

#include <cstdio>
#include <cstring>

TScriptCallFrame gScriptCallFrames[SCRIPT_MAX_CALL_DEPTH];

std::string ScriptCallChainText() {
  std::string text;
  for (int i = 0; i < gScriptCallDepth; ++i) {
    const TScriptCallFrame& frame = gScriptCallFrames[i];
    // The file name only: the folder a game is installed in differs between machines.
    const char* path = frame.script->GetPath();
    const char* slash = std::strrchr(path, '/');
    // A frame stores the statement its caller was running, so a call's own line comes from the
    // frame above it; the innermost call uses gScriptCurrentStatement.
    const TScriptStatement* running = i + 1 < gScriptCallDepth ? gScriptCallFrames[i + 1].caller : gScriptCurrentStatement;
    uint32_t line = running ? running->line : 0;
    char entry[SCRIPT_PATH_MAX + SCRIPT_FUNCTION_NAME_MAX + 32];
    std::snprintf(entry, sizeof(entry), "%s %s (line %u)\n", slash ? slash + 1 : path,
                  frame.script->GetFunction(frame.function).name, line);
    text += entry;
  }
  return text;
}
