#include "kernel/diagnostics/KernelReport.h"

#include "kernel/diagnostics/KernelMessageBox.h"
#include "kernel/diagnostics/KernelRefusal.h"
#include "platform/os/OsDialogs.h"
#include "platform/os/OsFiles.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>

namespace {

std::recursive_mutex& LogLock() {
  static std::recursive_mutex lock;
  return lock;
}

char gLogPath[KERNEL_LOG_PATH_MAX] = "error.log";
bool gLogEmptied = false;
// The log stays open between lines (a busy battle reports thousands), and is let go when the
// path no longer names it: moved, deleted or replaced, or a relative path after a change of
// working folder. Every line is flushed before its report returns, so none is lost when the
// game dies.
std::FILE* gLogFile = nullptr;
OsFileIdentity gLogIdentity;
std::atomic<KernelLogHook> gLogHook{nullptr};
std::atomic<KernelFatalHook> gFatalHook{&KernelDefaultFatalHook};
std::atomic<bool> gDebuggerOutput{true};

thread_local char tReportBuffer[KERNEL_REPORT_BUFFER];

const char* FormatReport(const char* format, va_list args) {
  std::vsnprintf(tReportBuffer, sizeof tReportBuffer, format, args);
  return tReportBuffer;
}

}  // namespace

void KernelDebuggerOutput(const char* text) {
  if (gDebuggerOutput.load(std::memory_order_relaxed)) {
    std::fputs(text, stderr);
  }
}

void KernelSetDebuggerOutputEnabled(bool enabled) { gDebuggerOutput = enabled; }

namespace {

void CloseLog() {
  if (gLogFile) std::fclose(gLogFile);
  gLogFile = nullptr;
}

// The held log, when the path still names it; else the path opened anew. The first open of
// a run empties the file; later ones append.
std::FILE* OpenLog() {
  if (gLogFile) {
    OsFileIdentity named;
    if (OsGetFileIdentity(gLogPath, named) && named == gLogIdentity) return gLogFile;
    CloseLog();
  }
  if (!gLogEmptied) {
    std::FILE* emptied = std::fopen(gLogPath, "w");
    if (!emptied) return nullptr;
    std::fclose(emptied);
    gLogEmptied = true;
  }
  gLogFile = std::fopen(gLogPath, "a");
  if (gLogFile && !OsGetOpenFileIdentity(gLogFile, gLogIdentity)) CloseLog();
  return gLogFile;
}

// One line, in pieces, written and flushed as one.
void AppendLine(std::initializer_list<const char*> pieces) {
  std::lock_guard<std::recursive_mutex> guard(LogLock());
  std::FILE* f = OpenLog();
  if (!f) return;
  for (const char* piece : pieces) std::fputs(piece, f);
  std::fflush(f);
}

}  // namespace

void KernelLogAppend(const char* text) { AppendLine({text}); }

void KernelSetLogPath(const char* path) {
  std::lock_guard<std::recursive_mutex> guard(LogLock());
  CloseLog();
  std::snprintf(gLogPath, sizeof gLogPath, "%s", path ? path : "");
  gLogEmptied = false;
}

const char* KernelGetLogPath() { return gLogPath; }

void KernelSetLogHook(KernelLogHook hook) { gLogHook = hook; }
KernelLogHook KernelGetLogHook() { return gLogHook.load(); }

void KernelSetFatalHook(KernelFatalHook hook) {
  gFatalHook = hook ? hook : &KernelDefaultFatalHook;
}

void KernelDebugPrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const char* text = FormatReport(format, args);
  va_end(args);
  {
    std::lock_guard<std::recursive_mutex> guard(LogLock());
    KernelDebuggerOutput(text);
    KernelDebuggerOutput("\n");
    AppendLine({text, "\n"});
  }
  if (KernelLogHook hook = gLogHook.load()) hook(text);
}

void KernelWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const char* text = FormatReport(format, args);
  va_end(args);
  std::lock_guard<std::recursive_mutex> guard(LogLock());
  KernelDebuggerOutput("WARNING: ");
  KernelDebuggerOutput(text);
  KernelDebuggerOutput("\n");
  AppendLine({"WARNING: ", text, "\n"});
}

void KernelFatalError(const char* message, const char* sourceFile, int line) {
  // The message may live in this thread's report buffer, which the lines below reuse.
  char saved[KERNEL_FATAL_BUFFER];
  std::snprintf(saved, sizeof saved, "%s", message ? message : "");
  // Content from outside is refused, not fatal (kernel/diagnostics/KernelRefusal.h).
  if (KernelIsRefusing()) KernelRefuse(saved);
  const char* file = sourceFile ? sourceFile : "";
  {
    std::lock_guard<std::recursive_mutex> guard(LogLock());
    KernelDebuggerOutput("ERROR\n");
    KernelDebuggerOutput(saved);
    KernelDebuggerOutput("\n");
    AppendLine({"ERROR\n", saved, "\n"});
    char where[KERNEL_REPORT_BUFFER];
    std::snprintf(where, sizeof where, "%s(%d) : Failed\nERROR\n", file, line);
    KernelDebuggerOutput(where);
    AppendLine({where, "\n"});
  }
  gFatalHook.load()(saved, file, line);
  std::abort();
}

void KernelFatalErrorF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const char* text = FormatReport(format, args);
  va_end(args);
  KernelFatalError(text, "", 0);
}

void KernelDefaultFatalHook(const char* message, const char* sourceFile, int line) {
  char box[KERNEL_FATAL_BUFFER + KERNEL_REPORT_BUFFER];
  std::snprintf(box, sizeof box, "%s\n%s(%d)", message, sourceFile, line);
  OsShowCursor(true);
  KernelMessageBoxA(box, "ERROR", 0);
  // With no debugger attached the trap is a crash that the crash handler reports.
  __builtin_trap();
}
