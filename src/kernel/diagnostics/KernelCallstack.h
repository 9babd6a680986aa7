#pragma once
// Call stacks in the log: each frame as "file(line) :  +displacement bytes (function)  n",
// symbolised from the program's own debug information (addr2line from binutils, with the
// dynamic symbol table as a fallback).

// Receives the "file(line) :" list of one walk.
class CKernelDebuggerReporter {
 public:
  virtual ~CKernelDebuggerReporter() = default;
  virtual void Report(const char* text) = 0;
};

// Logs the calling thread's stack, from the caller of this function outwards; a reporter, when
// given, also receives the file-and-line list.
void LogCurrentCallstack(CKernelDebuggerReporter* reporter = nullptr);

// Logs the given frames (frame 0 first). With `firstIsExact` frame 0 is the address of the
// instruction that failed; all others are return addresses. Without a reporter it uses no heap
// memory of its own, so the crash handler can call it.
void KernelLogCallstackFrames(void* const* frames, int count, bool firstIsExact,
                              CKernelDebuggerReporter* reporter);
