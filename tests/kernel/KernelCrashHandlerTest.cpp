/*
 * Checks what the program leaves behind when it dies: the stack walk, the memory report line, and
 * the log and standard error text of a crash. The stack and memory tests run in the test process
 * and read the log back from a temporary folder. The crash tests fork a child for each kind of
 * fault, let it die, then compare its wait status, log and error output. The expected texts are
 * matched closely, so a change of wording in the reports has to be made here too.
 */
#include "kernel/diagnostics/KernelCallstack.h"
#include "kernel/diagnostics/KernelCrashHandler.h"
#include "kernel/diagnostics/KernelMemory.h"
#include "kernel/diagnostics/KernelReport.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

namespace {

// Keeps a copy of the text, since the pointer need not stay valid after the call, and counts the
// calls so that a second report would show.
class CRecordingReporter : public CKernelDebuggerReporter {
 public:
  void Report(const char* text) override {
    ++calls;
    text_ = text;
  }
  int calls = 0;
  std::string text_;
};

// The log must name this function as frame 0, so it may not be inlined. The empty assembly
// statement after the call keeps the call from becoming a tail jump, which would drop this frame
// from the stack.
__attribute__((noinline)) void WalkFromHere(CKernelDebuggerReporter* reporter) {
  LogCurrentCallstack(reporter);
  __asm__ volatile("" ::: "memory");
}

// The search resumes one character after each hit, so overlapping matches count as well.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(KernelCallstackTest, WalkLogsSymbolisedFramesAndFeedsTheReporter) {
  std::string log = testsupport::MakeTempDir("callstack") + "/error.log";
  KernelSetLogPath(log.c_str());
  CRecordingReporter reporter;
  WalkFromHere(&reporter);
  // Without a reporter the walk must still reach the log. That is why the name is counted twice in
  // the log below, while the reporter sees one call.
  WalkFromHere(nullptr);
  std::string text = testsupport::ReadFileBytes(log);

  // The search path is told once per run.
  EXPECT_EQ(Count(text, "SEARCHING: "), 1u) << text;
  // Frame 0 is the function that asked for the walk, with its file, line and name.
  std::regex frame0(R"(KernelCrashHandlerTest\.cpp\((\d+)\) :  \+\d+ bytes \([^\n]*WalkFromHere[^\n]*\)  0\n)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(text, m, frame0)) << text;
  EXPECT_GT(std::stoul(m[1]), 0u);
  EXPECT_EQ(Count(text, "WalkFromHere"), 2u);

  EXPECT_EQ(reporter.calls, 1);
  // The line number captured from the log is put into this pattern, so the reporter's first line
  // has to point at the same source line as frame 0.
  std::regex first("^[^\n]*KernelCrashHandlerTest\\.cpp\\(" + m[1].str() + "\\) :\n");
  EXPECT_TRUE(std::regex_search(reporter.text_, first)) << reporter.text_;
  EXPECT_EQ(reporter.text_.back(), '\n');
}

TEST(KernelMemoryTest, ReportSaysCheckingIsOff) {
  std::string log = testsupport::MakeTempDir("memory") + "/error.log";
  KernelSetLogPath(log.c_str());
  ReportKernelMemory();
  EXPECT_EQ(testsupport::ReadFileBytes(log), "KERNEL MEMORY CHECKING IS **OFF**\n");
}

// Under the sanitizers their own handler reports faults and ours stays off.
#if defined(SALIENT_SANITIZE)
#define SKIP_UNDER_SANITIZER() GTEST_SKIP() << "the crash handler is off under the sanitizers"
#else
#define SKIP_UNDER_SANITIZER() (void)0
#endif

// Volatile, so that the compiler cannot see through the faults below.
volatile int gZero = 0;
volatile int gSeven = 7;
// Far deeper than the stack can go: 2^30 frames of at least 512 bytes each would need 512 GiB.
volatile int gDepthLimit = 1 << 30;
// The pointer itself is volatile, so its null value is read at run time. The cast in the function
// below makes the write volatile too, so it cannot be dropped.
int* volatile gNullPointer = nullptr;

__attribute__((noinline)) void CrashByNullPointer() { *static_cast<volatile int*>(gNullPointer) = 1; }

// The padding makes each frame large, and reading it after the inner call keeps the recursion from
// being turned into a loop that would never exhaust the stack.
__attribute__((noinline)) int Recurse(int depth) {
  volatile char pad[512];
  pad[0] = static_cast<char>(depth);
  if (depth >= gDepthLimit) return pad[0];
  return Recurse(depth + 1) + pad[0];
}

void CrashByStackOverflow() { Recurse(0); }
// Storing the quotient in a volatile keeps the division from being removed as unused.
__attribute__((noinline)) void CrashByDivision() { gDepthLimit = gSeven / gZero; }
__attribute__((noinline)) void CrashByAbort() { std::abort(); }
void CrashByFatalReport() {
  KernelSetFatalHook(nullptr);  // the program's own hook: box, then the trap
  KernelFatalError("bad", "Somewhere.cpp", 12);
}

// The status is the raw value from waitpid, to be read with the WIFSIGNALED and WTERMSIG macros
// and not as an exit code.
struct ChildRun {
  int status = 0;
  std::string log;
  std::string err;
};

// Runs `crash` in a child process with the crash handler installed; its log and standard
// error come back. The child is killed should it still run after 60 s.
ChildRun RunCrashingChild(void (*crash)(), const std::string& name) {
  std::string dir = testsupport::MakeTempDir("crash-" + name);
  std::string log = dir + "/error.log";
  std::string err = dir + "/stderr.txt";
  // Everything up to the crash is set in the child alone, so the handler and the log path never
  // take effect in the test process.
  pid_t child = fork();
  if (child == 0) {
    int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Standard error goes to a file, so that the text printed while dying can be read once the
    // process is gone.
    dup2(fd, 2);
    KernelSetLogPath(log.c_str());
    KernelSetDebuggerOutputEnabled(false);
    InstallCrashHandler();
    crash();
    // Reached only if the crash function returns. The child then ends normally, which the caller
    // sees as a failed WIFSIGNALED check, and _exit skips the exit handlers and buffers inherited
    // from the test process.
    _exit(0);
  }
  ChildRun run;
  for (int waited = 0;; waited += 10) {
    pid_t done = waitpid(child, &run.status, WNOHANG);
    if (done == child) break;
    if (waited > 60000) {
      kill(child, SIGKILL);
      // Collects the killed child. Its status then holds SIGKILL, which matches none of the
      // signals the tests expect, so a hang shows up as a failure.
      waitpid(child, &run.status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  run.log = testsupport::ReadFileBytes(log);
  run.err = testsupport::ReadFileBytes(err);
  return run;
}

TEST(KernelCrashHandlerTest, CrashesLogTheExceptionAndTheStackThenEnd) {
  SKIP_UNDER_SANITIZER();
  // Each kind of crash is paired with the signal that must end the process and the code that must
  // be logged. The null write and the stack overflow both end with SIGSEGV and are told apart by
  // the code alone.
  struct Case {
    const char* name;
    void (*crash)();
    int signal;
    const char* code;
    const char* frame;  // a function that must be named in the stack, or ""
  } cases[] = {
      {"null", &CrashByNullPointer, SIGSEGV, "0xC0000005", "CrashByNullPointer"},
      {"overflow", &CrashByStackOverflow, SIGSEGV, "0xC00000FD", "Recurse"},
      {"division", &CrashByDivision, SIGFPE, "0xC0000094", "CrashByDivision"},
      {"abort", &CrashByAbort, SIGABRT, "0x40000015", "CrashByAbort"},
      {"fatal", &CrashByFatalReport, SIGILL, "0xC000001D", "KernelDefaultFatalHook"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildRun run = RunCrashingChild(c.crash, c.name);
    // The handler may write its report but must not turn the crash into an ordinary exit: the
    // parent still has to see the original signal.
    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status << "\n" << run.log << run.err;
    EXPECT_EQ(WTERMSIG(run.status), c.signal);

    std::regex exception(std::string("######## EXCEPTION: ") + c.code + " at address: 0x([0-9A-F]{8,16})\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.log, m, exception)) << run.log;
    // The address differs from run to run, so it is taken from the log and must turn up unchanged
    // in the standard error text.
    std::string address = m[1];
    // At least one frame with a file, a line and the function's name.
    std::regex named(std::string(R"([^\n]+\.(cpp|h|c|cc)\(\d+\) :  [+-]\d+ bytes \([^\n]*)") + c.frame +
                     R"([^\n]*\)  \d+\n)");
    EXPECT_TRUE(std::regex_search(run.log, named)) << run.log;

    std::string exitText = std::string("*** Unhandled Exception!\n   ExpCode: ") + c.code +
                           "\n   ExpFlags: 0\n   ExpAddress: 0x" + address + "\n   Please report!";
    EXPECT_NE(run.err.find(exitText), std::string::npos) << run.err;
  }
}

TEST(KernelCrashHandlerTest, FatalReportEndsWithTheCrashLinesAfterItsOwn) {
  SKIP_UNDER_SANITIZER();
  // The fatal report is logged before the trap it ends in, so its block has to stand ahead of the
  // exception line.
  ChildRun run = RunCrashingChild(&CrashByFatalReport, "fatal-order");
  size_t error = run.log.find("ERROR\nbad\nSomewhere.cpp(12) : Failed\nERROR\n\n");
  size_t exception = run.log.find("######## EXCEPTION: ");
  ASSERT_NE(error, std::string::npos) << run.log;
  ASSERT_NE(exception, std::string::npos) << run.log;
  EXPECT_LT(error, exception);
}

}  // namespace
