#pragma once
// CScriptTrace: finds where two runs of the same turn part ways.
//
// In the first run (phase 0) it records every synchronised draw that a script makes (a draw
// record) and, while the battle logs its generator, the script call chain of every draw of
// the battle's generator (a stack record). In the second run (phase 1) each new record is
// compared with the record at the same position of the first run; the first difference is
// reported once to the log, with the records around it. Turn files carry the records, so
// the two runs may be on two machines: nothing in a record depends on the machine.
//
// Draw and stack records share one entry counter. The battle owns the trace, sets its phase
// and fills or reads the record lists.

#include "kernel/containers/KernelArray.h"
#include "kernel/diagnostics/KernelCallstack.h"

#include <cstdint>

class CCScript;

// A draw record; 104 bytes in a turn file (see WriteScriptTraceEntry).
struct TScriptTraceEntry {
  uint32_t number;    // entry counter value
  uint32_t tick;      // battle turn tick when drawn
  uint32_t builtin;   // index of the built-in that drew
  uint32_t line;      // current script line number
  char name[32];      // the built-in's name; not stored in files (the file keeps a zero there)
  uint32_t seed;      // the synchronised seed of the draw (before it, for the built-ins)
  int32_t values[4];  // caller values, zero when none were given
  char text[64];      // the current script line, at most 63 characters
};

// A stack record; 520 bytes in a turn file, byte for byte.
struct TScriptTraceStack {
  uint32_t number;
  uint32_t tick;
  char text[512];  // the two context texts, then the call chain
};
static_assert(sizeof(TScriptTraceStack) == 520);

inline constexpr uint32_t SCRIPT_TRACE_ENTRY_SIZE = 104;
inline constexpr uint32_t SCRIPT_TRACE_STACK_SIZE = 520;

// Little-endian file forms. Readers terminate the texts, since turn files come from other
// players; a read entry has an empty name.
void WriteScriptTraceEntry(const TScriptTraceEntry& entry, uint8_t out[SCRIPT_TRACE_ENTRY_SIZE]);
void ReadScriptTraceEntry(const uint8_t in[SCRIPT_TRACE_ENTRY_SIZE], TScriptTraceEntry* entry);
void WriteScriptTraceStack(const TScriptTraceStack& stack, uint8_t out[SCRIPT_TRACE_STACK_SIZE]);
void ReadScriptTraceStack(const uint8_t in[SCRIPT_TRACE_STACK_SIZE], TScriptTraceStack* stack);

class CScriptTrace : public CKernelDebuggerReporter {
 public:
  // Lets the multiplayer lobby put the online game's details around a dump.
  using GameInfoLogger = void (*)();

  CScriptTrace();
  ~CScriptTrace() override;
  CScriptTrace(const CScriptTrace&) = delete;
  CScriptTrace& operator=(const CScriptTrace&) = delete;

  // A synchronised draw by a built-in. `script` is the running script (null outside any
  // script); `lineText` the current line (up to its end, at most 63 characters are kept);
  // `values` are four caller values or null. The seed is the synchronised seed as the caller
  // gives it: the built-ins give the one before their draw.
  void AddEntry(uint32_t tick, uint32_t seed, int32_t builtin, const char* name, const CCScript* script,
                const char* lineText, int32_t line, const int32_t* values);

  // Written by the battle before each stack report: the turn tick and the seed before the draw.
  void SetContext(uint32_t tick, uint32_t seed);
  // A stack report: `text` is the call chain of the draw.
  void Report(const char* text) override;

  // Logs the records of both phases from n - 20 to n + 19; -1 means the entry counter.
  void Dump(int32_t n);

  uint8_t GetPhase() const { return mPhase; }
  void SetPhase(uint8_t phase) { mPhase = phase; }
  uint32_t GetCount() const { return mCount; }
  void SetCount(uint32_t count) { mCount = count; }
  bool HasReported() const { return mReported; }

  // The record lists of a phase (0 or 1). A turn file's records are loaded into phase 0.
  CKArray<TScriptTraceEntry>& GetEntries(int phase) { return phase == 0 ? mEntries0 : mEntries1; }
  CKArray<TScriptTraceStack>& GetStacks(int phase) { return phase == 0 ? mStacks0 : mStacks1; }
  // Empties the four lists.
  void Clear();

  static void SetGameInfoLogger(GameInfoLogger logger);

 private:
  void LogDraws(const CKArray<TScriptTraceEntry>& entries, const CKArray<TScriptTraceStack>& stacks,
                uint32_t first, uint32_t last, bool ownNames);

  uint32_t mCount = 0;
  uint8_t mPhase = 0;
  char mContextTick[32];
  char mContextSeed[32];
  uint32_t mContextTickValue = 0;
  CKArray<TScriptTraceEntry> mEntries0;
  CKArray<TScriptTraceEntry> mEntries1;
  CKArray<TScriptTraceStack> mStacks0;
  CKArray<TScriptTraceStack> mStacks1;
  bool mReported = false;
};
