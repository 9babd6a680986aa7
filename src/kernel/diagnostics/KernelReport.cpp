#include "kernel/diagnostics/KernelReport.h"

#include "kernel/diagnostics/KernelLogCap.h"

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
#include <map>
#include <mutex>
#include <string>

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

// The log's bounds (KernelLogCap.h): a script that warns on every pass of a loop would
// otherwise fill the disk.
std::size_t gQuietBytes = KERNEL_LOG_QUIET_BYTES;
std::size_t gFullBytes = KERNEL_LOG_FULL_BYTES;
std::size_t gLogBytes = 0;
struct TLogCount {
  std::string first;  // the first line held back, as it would have been written
  unsigned long long count = 0;
};
// The places that reported past the quiet size, and how many of their lines were held back;
// a place beyond the table's size is counted under the null key.
constexpr std::size_t kCountedPlaces = 1024;
std::map<const char*, TLogCount>* gHeldBack = nullptr;
bool gCountsAtExit = false;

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
    gLogBytes = 0;
  }
  gLogFile = std::fopen(gLogPath, "a");
  if (gLogFile && !OsGetOpenFileIdentity(gLogFile, gLogIdentity)) CloseLog();
  if (OsFileInfo info; gLogFile && OsGetFileInfo(gLogPath, info)) gLogBytes = info.size;
  return gLogFile;
}

// One line, in pieces, written and flushed as one.
void AppendLine(std::initializer_list<const char*> pieces) {
  std::lock_guard<std::recursive_mutex> guard(LogLock());
  std::FILE* f = OpenLog();
  if (!f) return;
  for (const char* piece : pieces) {
    std::fputs(piece, f);
    gLogBytes += std::strlen(piece);
  }
  std::fflush(f);
}

void WriteHeldBackCounts();

// Whether a report of the place `format` goes into the log; false when it was counted instead.
// Under the log's lock.
bool LogTakes(const char* format, const char* prefix, const char* text) {
  if (gLogBytes < gQuietBytes) return true;
  // The size is the file's: a log emptied or replaced behind the game's back is small again.
  if (OsFileInfo info; OsGetFileInfo(gLogPath, info) && info.size < gLogBytes) gLogBytes = info.size;
  if (gLogBytes < gQuietBytes) return true;
  if (!gHeldBack) gHeldBack = new std::map<const char*, TLogCount>();
  if (!gCountsAtExit) {
    gCountsAtExit = true;
    std::atexit([] {
      std::lock_guard<std::recursive_mutex> guard(LogLock());
      WriteHeldBackCounts();
    });
  }
  if (gHeldBack->empty()) {
    AppendLine({"The log is past its quiet size: each place that reports writes its first line from here, and "
                "its later lines are counted\n"});
  }
  const char* key = gHeldBack->size() < kCountedPlaces || gHeldBack->count(format) ? format : nullptr;
  const bool first = gHeldBack->count(key) == 0;
  TLogCount& counted = (*gHeldBack)[key];
  if (first && key && gLogBytes < gFullBytes) return true;
  if (counted.count++ == 0) counted.first = std::string(prefix) + text;
  return false;
}

// "N more lines like: <first one held back>" for each place that had lines held back.
void WriteHeldBackCounts() {
  if (!gHeldBack) return;
  std::map<const char*, TLogCount> counts;
  counts.swap(*gHeldBack);
  for (const auto& [place, counted] : counts) {
    if (counted.count == 0) continue;
    char line[KERNEL_REPORT_BUFFER + 64];
    std::snprintf(line, sizeof line, "Not written: %llu lines%s like: %s\n", counted.count,
                  place ? "" : " of many places", counted.first.c_str());
    AppendLine({line});
  }
}

}  // namespace

void KernelLogAppend(const char* text) { AppendLine({text}); }

void KernelSetLogCap(std::size_t quietBytes, std::size_t fullBytes) {
  std::lock_guard<std::recursive_mutex> guard(LogLock());
  gQuietBytes = quietBytes;
  gFullBytes = fullBytes < quietBytes ? quietBytes : fullBytes;
}

void KernelSetLogPath(const char* path) {
  std::lock_guard<std::recursive_mutex> guard(LogLock());
  // The counts of the log let go belong in it.
  WriteHeldBackCounts();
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
    if (LogTakes(format, "", text)) AppendLine({text, "\n"});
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
  if (LogTakes(format, "WARNING: ", text)) AppendLine({"WARNING: ", text, "\n"});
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
    WriteHeldBackCounts();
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
