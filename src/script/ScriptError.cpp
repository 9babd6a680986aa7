/*
 * Builds the report of a script error and leaves in one of two ways: an exception that makes the
 * load start over, or the fatal report. Both report functions format through ShowV into Show,
 * which takes path and context from the state set here during a compile, or from the running
 * script otherwise.
 */
#include "script/ScriptError.h"

#include "kernel/diagnostics/KernelReport.h"
#include "kernel/diagnostics/KernelMessageBox.h"
#include "kernel/diagnostics/KernelRefusal.h"
#include "script/CScript.h"
#include "script/ScriptRunState.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

char gCurrentPath[SCRIPT_PATH_MAX] = "";
char gContext[SCRIPT_ERROR_CONTEXT_MAX + 1] = "";
char gReport[SCRIPT_ERROR_CUT + 16 + SCRIPT_ERROR_CONTEXT_MAX + 1] = "";
int gLoadDepth = 0;

[[noreturn]] void Show(std::size_t cut, const char* message) {
  const char* path = gCurrentPath;
  const char* context = gContext;
  // Even while a script runs, an error raised during a compile names the file being loaded.
  if (!gScriptCompiling && gScriptCallDepth > 0) {
    if (CCScript* running = ScriptGetRunningScript()) path = running->GetPath();
    context = ScriptCurrentLineText();
  }
  std::string report = std::string("Script Error in ") + path + ":\n" + message;
  report.resize(std::min(report.size(), cut));
  // Added after the cut, so a long message cannot push the context out. At most 1024 + 10 + 255
  // characters and the NUL make 1290 bytes, within the 1296 of gReport.
  report += "\nContext:\n";
  report.append(context, strnlen(context, SCRIPT_ERROR_CONTEXT_MAX));
  std::memcpy(gReport, report.c_str(), report.size() + 1);

  // A script from outside is refused with the report; nobody is asked.
  if (KernelIsRefusing()) KernelFatalError(gReport, __FILE__, __LINE__);
  bool yes = KernelMessageBoxA(gReport, "Error", KERNEL_MB_YESNO);
  if (yes && gScriptCompiling > 0 && gLoadDepth > 0) throw CScriptRecompileRequest{};
  KernelFatalError(gReport, __FILE__, __LINE__);
}

[[noreturn]] void ShowV(std::size_t cut, const char* format, va_list args) {
  char message[SCRIPT_ERROR_CUT + 1];
  std::vsnprintf(message, sizeof message, format, args);
  // Must come before Show, which never returns here.
  va_end(args);
  Show(cut, message);
}

}  // namespace

void ReportScriptCompileError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ShowV(SCRIPT_ERROR_COMPILE_CUT, format, args);
}

void ReportScriptError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ShowV(SCRIPT_ERROR_CUT, format, args);
}

void ScriptSetCurrentPath(const char* path) {
  std::snprintf(gCurrentPath, sizeof gCurrentPath, "%s", path ? path : "");
}

void ScriptSetErrorContext(const char* text) {
  // The text runs on to the end of the script: only what the context keeps is read, or every
  // line the compiler passes would cost the rest of the script.
  std::snprintf(gContext, sizeof gContext, "%.*s", static_cast<int>(sizeof gContext - 1), text ? text : "");
}

// A count rather than a flag, so the end of a nested load leaves the outer one marked.
CScriptLoadScope::CScriptLoadScope() { ++gLoadDepth; }
CScriptLoadScope::~CScriptLoadScope() { --gLoadDepth; }
