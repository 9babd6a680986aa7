#include "script/ScriptError.h"

#include "kernel/KernelReport.h"
#include "kernel/KernelMessageBox.h"
#include "script/CScript.h"
#include "script/ScriptRunState.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

char gCurrentPath[SCRIPT_PATH_MAX] = "";
char gContext[SCRIPT_ERROR_CONTEXT_MAX + 1] = "";
char gReport[SCRIPT_ERROR_CUT + 16 + SCRIPT_ERROR_CONTEXT_MAX + 1] = "";
int gLoadDepth = 0;

[[noreturn]] void Show(std::size_t cut, const char* message) {
  const char* path = gCurrentPath;
  const char* context = gContext;
  if (!gScriptCompiling && gScriptCallDepth > 0) {
    if (CCScript* running = ScriptGetRunningScript()) path = running->GetPath();
    context = ScriptCurrentLineText();
  }
  std::snprintf(gReport, cut + 1, "Script Error in %s:\n%s", path, message);
  std::size_t len = std::strlen(gReport);
  std::snprintf(gReport + len, sizeof gReport - len, "\nContext:\n%.*s",
                static_cast<int>(SCRIPT_ERROR_CONTEXT_MAX), context);

  bool yes = KernelMessageBoxA(gReport, "Error", KERNEL_MB_YESNO);
  if (yes && gScriptCompiling > 0 && gLoadDepth > 0) throw CScriptRecompileRequest{};
  KernelFatalError(gReport, __FILE__, __LINE__);
}

}  // namespace

void ReportScriptCompileError(const char* format, ...) {
  char message[SCRIPT_ERROR_CUT + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  Show(SCRIPT_ERROR_COMPILE_CUT, message);
}

void ReportScriptError(const char* format, ...) {
  char message[SCRIPT_ERROR_CUT + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  Show(SCRIPT_ERROR_CUT, message);
}

void ScriptSetCurrentPath(const char* path) {
  std::snprintf(gCurrentPath, sizeof gCurrentPath, "%s", path ? path : "");
}

const char* ScriptGetCurrentPath() { return gCurrentPath; }

void ScriptSetErrorContext(const char* text) {
  std::snprintf(gContext, sizeof gContext, "%s", text ? text : "");
}

const char* ScriptGetLastReport() { return gReport; }

CScriptLoadScope::CScriptLoadScope() { ++gLoadDepth; }
CScriptLoadScope::~CScriptLoadScope() { --gLoadDepth; }
