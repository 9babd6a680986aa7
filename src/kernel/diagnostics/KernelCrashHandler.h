#pragma once
// The crash handler: when the program faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, which
// includes the trap that ends a fatal report), the exception and a symbolised call stack go to
// the log and the process ends with a short message for the player. A stack overflow is
// handled on a reserve stack. Under AddressSanitizer the sanitizer's own handler stays in charge
// and this one is not installed.

// Installs the handler for the process, and the reserve stack for the calling (main) thread.
// Early in start-up, once; later calls do nothing.
void InstallCrashHandler();
