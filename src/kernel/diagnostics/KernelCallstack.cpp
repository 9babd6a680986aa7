/*
 * Turns raw return addresses into log lines with file, line and function. LogCurrentCallstack
 * gathers the addresses and drops its own frames; KernelLogCallstackFrames then finds each
 * address's module with dladdr, runs addr2line once per module and prints the result. The steps
 * share one array of Frame on the stack: dladdr fills in a name first, and addr2line overwrites it
 * where it knows better, so a failed run still leaves the dladdr name.
 */
#include "kernel/diagnostics/KernelCallstack.h"

#include "kernel/diagnostics/KernelReport.h"

#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

constexpr int kMaxFrames = 64;
constexpr size_t kNameMax = 512;
constexpr size_t kPathMax = 512;

std::atomic<bool> gSearchPathLogged{false};

struct Frame {
  uintptr_t pc = 0;
  uintptr_t lookup = 0;      // the address handed to addr2line
  const char* module = nullptr;
  uintptr_t symbolAddress = 0;
  char function[kNameMax] = "??";
  char file[kPathMax] = "??";
  unsigned long line = 0;
};

void CopyText(char* to, size_t size, const char* from, size_t length) {
  // Longer text is cut to leave room for the terminator, so size must be at least 1.
  if (length >= size) length = size - 1;
  std::memcpy(to, from, length);
  to[length] = '\0';
}

// The running program's path; "" when it cannot be read.
void ProgramPath(char* out, size_t size) {
  // readlink writes no terminator, hence the byte held back for it.
  ssize_t n = readlink("/proc/self/exe", out, size - 1);
  out[n > 0 ? n : 0] = '\0';
}

void LogSearchPathOnce() {
  if (gSearchPathLogged.exchange(true)) return;
  char cwd[kPathMax] = "";
  if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
  char program[kPathMax];
  ProgramPath(program, sizeof program);
  char* slash = std::strrchr(program, '/');
  if (slash) *slash = '\0';
  KernelDebugPrint("SEARCHING: %s;%s", cwd, program);
}

// Fills function, file and line of the frames that belong to `module` with one run of
// addr2line. False when addr2line could not be run.
bool Addr2Line(const char* module, Frame* frames, int count) {
  char addresses[kMaxFrames][24];
  // Five fixed arguments, up to 64 addresses and the closing null make 70, within the 72 slots.
  char* argv[kMaxFrames + 8];
  int argc = 0;
  argv[argc++] = const_cast<char*>("addr2line");
  argv[argc++] = const_cast<char*>("-f");
  argv[argc++] = const_cast<char*>("-C");
  argv[argc++] = const_cast<char*>("-e");
  argv[argc++] = const_cast<char*>(module);
  int used[kMaxFrames];
  int n = 0;
  for (int i = 0; i < count && n < kMaxFrames; ++i) {
    // Modules are matched by pointer, not by text; the caller passes a pointer taken from one of
    // these frames.
    if (frames[i].module != module) continue;
    std::snprintf(addresses[n], sizeof addresses[n], "0x%lx", static_cast<unsigned long>(frames[i].lookup));
    argv[argc++] = addresses[n];
    used[n++] = i;
  }
  argv[argc] = nullptr;
  if (n == 0) return true;

  int pipeFds[2];
  // Close-on-exec keeps the pipe's own descriptors out of addr2line; the copy made on descriptor 1
  // stays open there.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  int rc = posix_spawnp(&child, "addr2line", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or the read loop below would never see the end of the
  // output.
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    return false;
  }

  // Two lines per address: the function, then "file:line" (maybe followed by " (discriminator n)").
  char buffer[kMaxFrames * 2 * 160];
  size_t filled = 0;
  for (;;) {
    // Once the buffer is full the rest is read and thrown away, so that addr2line does not block
    // on a full pipe while waitpid waits for it.
    if (filled == sizeof buffer - 1) {
      char sink[512];
      if (read(pipeFds[0], sink, sizeof sink) <= 0) break;
      continue;
    }
    ssize_t got = read(pipeFds[0], buffer + filled, sizeof buffer - 1 - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<size_t>(got);
  }
  buffer[filled] = '\0';
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }

  const char* p = buffer;
  for (int k = 0; k < n && *p; ++k) {
    const char* end = std::strchr(p, '\n');
    if (!end) break;
    Frame& f = frames[used[k]];
    if (!(end - p == 2 && p[0] == '?' && p[1] == '?')) CopyText(f.function, sizeof f.function, p, static_cast<size_t>(end - p));
    p = end + 1;
    end = std::strchr(p, '\n');
    if (!end) end = p + std::strlen(p);
    const char* blank = static_cast<const char*>(std::memchr(p, ' ', static_cast<size_t>(end - p)));
    const char* stop = blank ? blank : end;
    const char* colon = nullptr;
    // The last colon is the one before the line number; earlier ones belong to the path.
    for (const char* c = p; c < stop; ++c) {
      if (*c == ':') colon = c;
    }
    if (colon) {
      CopyText(f.file, sizeof f.file, p, static_cast<size_t>(colon - p));
      // An unknown line printed as "?" converts to 0.
      f.line = std::strtoul(colon + 1, nullptr, 10);
    }
    p = *end ? end + 1 : end;
  }
  return true;
}

}  // namespace

void KernelLogCallstackFrames(void* const* frames, int count, bool firstIsExact, CKernelDebuggerReporter* reporter) {
  if (count > kMaxFrames) count = kMaxFrames;
  LogSearchPathOnce();

  // With 8-byte pointers and longs a Frame takes 1064 bytes, so 64 of them take 68096 of the 98304
  // allowed.
  static_assert(sizeof(Frame) * kMaxFrames < 96 * 1024, "the walk must fit on the crash handler's stack");
  Frame info[kMaxFrames];
  char program[kPathMax];
  ProgramPath(program, sizeof program);
  Dl_info self{};
  const void* programBase = dladdr(reinterpret_cast<void*>(&KernelLogCallstackFrames), &self) ? self.dli_fbase : nullptr;

  for (int i = 0; i < count; ++i) {
    Frame& f = info[i];
    f.pc = reinterpret_cast<uintptr_t>(frames[i]);
    if (f.pc == 0) continue;
    // A return address points after the call; the call itself is one byte before it.
    uintptr_t at = (i == 0 && firstIsExact) ? f.pc : f.pc - 1;
    Dl_info dl{};
    if (!dladdr(reinterpret_cast<void*>(at), &dl) || !dl.dli_fbase) continue;
    // dladdr may name the main program as it was started, perhaps by a relative path, so frames in
    // this function's own module use the path from /proc/self/exe.
    f.module = (dl.dli_fbase == programBase && program[0]) ? program : dl.dli_fname;
    const auto* header = static_cast<const Elf64_Ehdr*>(dl.dli_fbase);
    // A position-independent module is looked up by its offset from the load address:
    // 0x555555555139 with base 0x555555554000 gives 0x1139. A fixed-address program is looked up
    // by the address itself.
    f.lookup = header->e_type == ET_DYN ? at - reinterpret_cast<uintptr_t>(dl.dli_fbase) : at;
    if (dl.dli_sname && dl.dli_saddr) {
      CopyText(f.function, sizeof f.function, dl.dli_sname, std::strlen(dl.dli_sname));
      f.symbolAddress = reinterpret_cast<uintptr_t>(dl.dli_saddr);
    }
  }
  for (int i = 0; i < count; ++i) {
    const char* module = info[i].module;
    if (!module || !module[0]) continue;
    bool seen = false;
    // A module already met in an earlier frame had all its frames filled by that run.
    for (int j = 0; j < i && !seen; ++j) seen = info[j].module == module;
    if (!seen) Addr2Line(module, info, count);
  }

  std::string report;
  for (int i = 0; i < count; ++i) {
    const Frame& f = info[i];
    unsigned long number = static_cast<unsigned long>(i);
    if (f.pc == 0) {
      KernelDebugPrint("%lu: (-nosymbols- PC == 0)", number);
      continue;
    }
    // Measured from the original pc, not the address moved back by one: pc 0x1139 in a symbol at
    // 0x1120 prints +25. Without a symbol it is 0.
    long displacement = f.symbolAddress ? static_cast<long>(f.pc - f.symbolAddress) : 0;
    KernelDebugPrint("%s(%lu) :  %+ld bytes (%s)  %lu", f.file, f.line, displacement, f.function, number);
    if (reporter) {
      char line[kPathMax + 32];
      std::snprintf(line, sizeof line, "%s(%lu) :\n", f.file, f.line);
      report += line;
    }
  }
  if (reporter) reporter->Report(report.c_str());
}

__attribute__((noinline)) void LogCurrentCallstack(CKernelDebuggerReporter* reporter) {
  // Four spare slots make up for the frames skipped below.
  void* frames[kMaxFrames + 4];
  int count = backtrace(frames, kMaxFrames + 4);
  // The walk starts in the caller: skip this function (and whatever wraps backtrace, as the
  // sanitizers do) up to the return address into the caller.
  void* caller = __builtin_return_address(0);
  int first = 0;
  while (first < count && frames[first] != caller) ++first;
  // If the caller's address was not found, only the first frame is dropped; an empty walk stays
  // empty.
  if (first == count) first = count > 0 ? 1 : 0;
  KernelLogCallstackFrames(frames + first, count - first, false, reporter);
  __asm__ volatile("" ::: "memory");  // keeps this frame from becoming a tail call
}
