#include "kernel/diagnostics/KernelCrashHandler.h"

#include "kernel/diagnostics/KernelCallstack.h"
#include "kernel/diagnostics/KernelReport.h"
#include "platform/os/OsDialogs.h"

#include <execinfo.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace {

// The exception codes a crash line carries: one number per kind of fault, the same in every
// log whichever machine wrote it, so that reports from players can be sorted by kind.
constexpr uint32_t kAccessViolation = 0xC0000005;
constexpr uint32_t kStackOverflow = 0xC00000FD;
constexpr uint32_t kIllegalInstruction = 0xC000001D;
constexpr uint32_t kIntegerDivideByZero = 0xC0000094;
constexpr uint32_t kIntegerOverflow = 0xC0000095;
constexpr uint32_t kFloatDivideByZero = 0xC000008E;
constexpr uint32_t kFloatInexact = 0xC000008F;
constexpr uint32_t kFloatInvalid = 0xC0000090;
constexpr uint32_t kFloatOverflow = 0xC0000091;
constexpr uint32_t kFloatUnderflow = 0xC0000093;
constexpr uint32_t kFatalAppExit = 0x40000015;  // what abort() raises there

[[maybe_unused]] constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 64;
// A fault this close to the stack pointer is the stack running out.
constexpr uintptr_t kStackOverflowReach = 64 * 1024;

[[maybe_unused]] alignas(16) char gReserveStack[512 * 1024];
std::atomic<bool> gInstalled{false};
std::atomic<pid_t> gHandlingThread{0};

uint32_t ExceptionCode(int sig, const siginfo_t* info, const ucontext_t* context) {
  switch (sig) {
    case SIGSEGV: {
      uintptr_t fault = reinterpret_cast<uintptr_t>(info->si_addr);
      uintptr_t sp = static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
      uintptr_t distance = fault > sp ? fault - sp : sp - fault;
      return distance < kStackOverflowReach ? kStackOverflow : kAccessViolation;
    }
    case SIGBUS:
      return kAccessViolation;
    case SIGILL:
      return kIllegalInstruction;
    case SIGABRT:
      return kFatalAppExit;
    case SIGFPE:
      switch (info->si_code) {
        case FPE_INTDIV: return kIntegerDivideByZero;
        case FPE_INTOVF: return kIntegerOverflow;
        case FPE_FLTDIV: return kFloatDivideByZero;
        case FPE_FLTOVF: return kFloatOverflow;
        case FPE_FLTUND: return kFloatUnderflow;
        case FPE_FLTRES: return kFloatInexact;
        default: return kFloatInvalid;
      }
    default:
      return kAccessViolation;
  }
}

[[maybe_unused]] void OnCrash(int sig, siginfo_t* info, void* raw) {
  // A second thread that faults meanwhile waits: the first one ends the process. A fault of
  // the handler itself ends the process at once.
  pid_t self = gettid();
  pid_t idle = 0;
  if (!gHandlingThread.compare_exchange_strong(idle, self)) {
    if (idle == self) {
      signal(sig, SIG_DFL);
      raise(sig);
      return;
    }
    for (;;) pause();
  }
  const auto* context = static_cast<const ucontext_t*>(raw);
  uint32_t code = ExceptionCode(sig, info, context);
  uintptr_t pc = static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
  KernelDebugPrint("######## EXCEPTION: 0x%8.8X at address: 0x%8.8llX", code, static_cast<unsigned long long>(pc));

  // The walk starts at the failing instruction: the frames of this handler come before it.
  void* frames[kMaxFrames + 1];
  int count = backtrace(frames + 1, kMaxFrames);
  int first = 1;
  while (first <= count && reinterpret_cast<uintptr_t>(frames[first]) != pc) ++first;
  if (first > count) {
    // Not on the unwound stack (a jump to address 0, for one): that address, then all frames.
    frames[0] = reinterpret_cast<void*>(pc);
    first = 0;
  }
  KernelLogCallstackFrames(frames + first, count + 1 - first, true, nullptr);

  char text[256];
  std::snprintf(text, sizeof text,
                "*** Unhandled Exception!\n   ExpCode: 0x%8.8X\n   ExpFlags: %d\n   ExpAddress: 0x%8.8llX\n   Please report!",
                code, 0, static_cast<unsigned long long>(pc));
  OsMessageBox(text, "Fatal Application Exit", OS_MB_OK | OS_MB_ICONERROR);

  // End with the signal itself, so that the exit status still tells what happened.
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

void InstallCrashHandler() {
#if defined(SALIENT_SANITIZE)
  // The sanitizer reports faults itself, with better detail.
  return;
#else
  if (gInstalled.exchange(true)) return;
  // The first backtrace loads the unwinder; done here, a crash need not load anything.
  void* warm[4];
  backtrace(warm, 4);

  stack_t reserve{};
  reserve.ss_sp = gReserveStack;
  reserve.ss_size = sizeof gReserveStack;
  sigaltstack(&reserve, nullptr);

  struct sigaction action {};
  action.sa_sigaction = &OnCrash;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int sig : kSignals) sigaction(sig, &action, nullptr);
#endif
}
