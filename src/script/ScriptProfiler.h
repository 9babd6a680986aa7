#pragma once
// The script profiler: calls and time per script FUNCTION and per built-in, as a tree per
// script of who called what. It costs one test of gScriptProfiling per call while it is off.
// Times come from the monotonic clock in 64-bit nanoseconds (a 32-bit count of processor
// cycles wraps within minutes) and the report gives them in milliseconds.

#include <cstdint>
#include <string>

// Whether calls are being counted. Set through ScriptProfilerSwitch.
extern bool gScriptProfiling;

inline constexpr uint32_t SCRIPT_PROFILE_BUILTIN = 1;
inline constexpr uint32_t SCRIPT_PROFILE_FUNCTION = 2;

struct TScriptProfileNode {
  char name[64];
  uint32_t calls = 0;
  uint64_t total = 0;       // nanoseconds
  uint64_t start = 0;       // the clock at the open call's start
  uint32_t kind = 0;        // SCRIPT_PROFILE_*
  uint32_t index = 0;       // the built-in's index, or -1
  TScriptProfileNode* firstChild = nullptr;
  TScriptProfileNode* nextSibling = nullptr;
  TScriptProfileNode* parent = nullptr;
};

class CScriptProfiler {
 public:
  CScriptProfiler() = default;
  ~CScriptProfiler() { Clear(); }
  CScriptProfiler(const CScriptProfiler&) = delete;
  CScriptProfiler& operator=(const CScriptProfiler&) = delete;

  // Around every FUNCTION and built-in while profiling. Outside any node, Begin starts under
  // the running script's root.
  void Begin(const char* name, uint32_t kind, uint32_t index);
  void End();
  // The ranked report: scripts by falling time, each with its most expensive FUNCTIONs and
  // what they called.
  std::string Dump() const;
  void Clear();

  // The roots for tests and the report.
  struct TRoot {
    char path[260];
    TScriptProfileNode* first = nullptr;
    TRoot* next = nullptr;
  };
  const TRoot* FirstRoot() const { return mRoots; }

 private:
  TRoot* mRoots = nullptr;
  TScriptProfileNode* mCurrent = nullptr;
};

// The clock the profiler reads, in nanoseconds; tests put a clock of their own in its place
// (null puts the monotonic clock back).
using ScriptProfileClock = uint64_t (*)();
void ScriptProfilerSetClock(ScriptProfileClock clock);

// The one profiler: created by switching profiling on, deleted by switching it off.
CScriptProfiler* ScriptProfiler();
void ScriptProfilerSwitch(bool on);
// Writes the report to the log, a line at a time (a report runs longer than one log line may
// be); with profiling never switched on, a line that says so.
void ScriptProfilerWriteLog();
