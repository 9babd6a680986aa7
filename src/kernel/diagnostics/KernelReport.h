#pragma once
// Reports: information lines, warnings and fatal errors, to the debugger output (standard
// error here) and to the error log. A fatal report never returns.
//
// Formatting is thread-safe: the HTTP worker reports from its own thread. Each thread
// formats into its own buffer and the log append is serialised by one lock.

#include <cstddef>

inline constexpr std::size_t KERNEL_REPORT_BUFFER = 1024;   // formatted reports are cut at 1023 bytes
inline constexpr std::size_t KERNEL_FATAL_BUFFER = 2048;    // fatal messages are cut at 2047 bytes
inline constexpr std::size_t KERNEL_LOG_PATH_MAX = 260;

void KernelDebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void KernelWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void KernelFatalError(const char* message, const char* sourceFile, int line);
[[noreturn]] void KernelFatalErrorF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Called with each information line (not warnings), without its newline, on the reporting thread.
using KernelLogHook = void (*)(const char* text);
void KernelSetLogHook(KernelLogHook hook);
KernelLogHook KernelGetLogHook();

// The one writer of the log file. The first successful open of a run empties the file;
// every later write appends, even after an open that failed, so a run never loses its
// own earlier lines. The file is held open between writes while the path still names it,
// and each write is flushed before it returns.
void KernelLogAppend(const char* text);
void KernelSetLogPath(const char* path);
const char* KernelGetLogPath();

// Where a fatal report goes once it has been logged. The program's hook shows the box and
// aborts; tests install one that throws. A hook that returns is followed by abort().
using KernelFatalHook = void (*)(const char* message, const char* sourceFile, int line);
void KernelSetFatalHook(KernelFatalHook hook);
[[noreturn]] void KernelDefaultFatalHook(const char* message, const char* sourceFile, int line);

// The debugger output: standard error here. Tests may silence it.
void KernelDebuggerOutput(const char* text);
void KernelSetDebuggerOutputEnabled(bool enabled);

// Assertions are active in every build; the expression text is the message, and is often
// written as (expr && "explanation").
#define KASSERT(expr) \
  do { if (!(expr)) ::KernelFatalError(#expr, __FILE__, __LINE__); } while (0)
