#pragma once
// CBattleScriptHandler: the system handler of every script the game compiles (battle, unit,
// UI, map-object and campaign scripts). It holds the table of the 429 built-in functions,
// resolves a name to its index when a script is compiled, and carries out a call when the
// interpreter reaches one. It also keeps what built-ins share between calls and scripts:
// four work arrays, sixteen work strings, four UI strings, the image area of the next
// drawing, the chosen visual queue and the data files scripts opened.
//
// Whoever builds the battle builds one handler and hands it to the battle screen; UI scripts
// compile against the same one. Each family of built-ins lives in a source file of its own
// (builtins/BuiltinRegistry.h).

#include "battle/BattleDisplay.h"
#include "builtins/BattleScriptTable.h"
#include "builtins/BuiltinRegistry.h"
#include "kernel/containers/KernelArray.h"
#include "kernel/containers/KernelHashIndex.h"
#include "kernel/maths/KernelRect.h"
#include "kernel/text/KernelString.h"
#include "script/ScriptFunctionHandler.h"

#include <cstdint>
#include <vector>

class CBattleDisplay;
class CBattleMap;
class CCScript;
struct TScriptStatement;
class CParserChunk;
class CParserFile;
class CUnit;
struct MapUnitPlacement;

inline constexpr int32_t BUILTIN_WORK_ARRAYS = 4;
inline constexpr int32_t BUILTIN_WORK_ARRAY_SIZE = 256;
inline constexpr int32_t BUILTIN_WORK_STRINGS = 16;
inline constexpr int32_t BUILTIN_WORK_STRING_SIZE = 1024;  // at most 1023 characters
inline constexpr int32_t BUILTIN_UI_STRINGS = 4;
inline constexpr int32_t BUILTIN_UI_STRING_MAX = 4096;     // characters of one UI string
inline constexpr uint32_t BUILTIN_DEBUG_NAME_SIZE = 32;
inline constexpr uint32_t BUILTIN_MESSAGE_SIZE = 1024;     // warnings and log lines, terminator included
// How deeply built-ins that run script FUNCTIONs may nest inside each other.
inline constexpr int32_t BUILTIN_MAX_SCRIPT_NESTING = 64;
inline constexpr const char* BUILTIN_DOCS_FILE = "AUTODOCS/BATTLESCRIPT.TXT";

// A data file a script opened by name, and the handle the script holds for it.
struct TBuiltinFromFile {
  CParserFile* file;
  int32_t handle;
};

class CBattleScriptHandler final : public CScriptFunctionHandler {
 public:
  // Reads the table (relative to the working folder), binds every row to its family's
  // function and, with the AutoDocs setting on, writes AUTODOCS/BATTLESCRIPT.TXT.
  explicit CBattleScriptHandler(const char* tableFile = BATTLE_SCRIPT_TABLE_FILE);
  ~CBattleScriptHandler() override;
  CBattleScriptHandler(const CBattleScriptHandler&) = delete;
  CBattleScriptHandler& operator=(const CBattleScriptHandler&) = delete;

  // The dispatcher. A count outside the row's range, or an index outside the table, is fatal.
  int32_t CallFunction(int32_t index, const int32_t* values, int32_t count, CScriptInstance* context) override;
  // The row of exactly this name (case matters); -1, outputs untouched, when there is none.
  int32_t FindFunction(const char* name, int32_t& minParams, int32_t& maxParams) override;
  // A call whose index and count the table takes goes straight to its row, checked no more.
  ScriptCallEntry ResolveCall(int32_t index, int32_t count) override;
  // The row's way for a result only tested for being below 0, where a family binds one.
  ScriptCallEntry ResolveBelowZeroCall(int32_t index, int32_t count) override;
  // GetArray and SetArray: the script reads and writes the work arrays' entries in range itself.
  TScriptArrayCall ResolveArrayCall(int32_t index, int32_t count) override;
  // A route owed to the query list is worked out before the program goes on.
  void ProgramCallEnded() override;
  // The last call's answer stands while the same FUNCTION is called with the same values, the
  // script's variables, its instance's globals and the work arrays are as they were, and each
  // built-in the call made gives again what it gave then; the call may have made only
  // built-ins that read and change nothing, without a warning, and left all of that as it
  // found it. Anything else runs the FUNCTION (builtins/BattleScriptMemo.cpp).
  int32_t CallRemembered(CScriptInstance* script, const char* name, const TScriptNamedValue* values,
                         bool* found) override;

  // "**WARNING**: <built-in> <message>" to the battle's log and the error log; the built-in
  // named is the one entered last. The message is cut to fit 1024 bytes.
  void Warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A line for the debug list box that SetDebugUIObject named; nowhere without one.
  void LogLine(const char* text);
  // Before a built-in draws from the battle's synchronised generator: when the battle keeps a
  // script trace, the draw is recorded there (the built-in, the running script's line, the
  // seed before the draw).
  void TraceSynchronisedDraw();
  // The text of a script-string handle; a bad handle reads "" after the warning
  // "Invalid string reference: %d".
  const char* Text(int32_t handle);

  const TBattleScriptFunction& GetRow(uint32_t index) const { return mTable[index]; }
  int32_t GetCurrentFunction() const { return mCurrentFunction; }

  // Built-ins that run script FUNCTIONs enter through this guard: beyond 64 nested calls it
  // warns and the built-in gives 0 without calling.
  class CScriptNesting {
   public:
    explicit CScriptNesting(CBattleScriptHandler& handler);
    ~CScriptNesting();
    CScriptNesting(const CScriptNesting&) = delete;
    CScriptNesting& operator=(const CScriptNesting&) = delete;
    bool Entered() const { return mEntered; }

   private:
    CBattleScriptHandler& mHandler;
    bool mEntered;
  };

  // Work strings: 8-bit texts passed to any built-in that takes a text.
  char* WorkString(int32_t index) { return mWorkStrings[index]; }
  uint32_t WorkStringHandle(int32_t index) const { return mWorkStringHandles[index]; }
  // Copies a text into a work string, cut at 1023 characters.
  void SetWorkString(int32_t index, const char* text);

  // The battle screen, null before the game made it (UI scripts may run without one).
  static CBattleDisplay* Battle();
  // The battle's unit of an id (side * 1000 + index), or null (also without a battle screen).
  static CUnit* Unit(int32_t id);
  // The battle map, or null when no battle runs.
  static CBattleMap* Map();
  // Whether x, y is a tile of the map (border included); false without a map.
  static bool IsTileInMap(int32_t x, int32_t y);
  // A threat map as the route built-ins take it: 0..2, or -1 for none; any other value
  // becomes -1 after the warning "Ignoring invalid threat map %d".
  int32_t ThreatMap(int32_t index);
  // The scenario's unit placement side * 1000 + index; null after the warning
  // "Invalid map unit id: %d" when there is none.
  MapUnitPlacement* GetMapUnit(int32_t id);

  // The chunk named `key` of the data file a script opened as `handle`, or the file's
  // default chunk (its lines before the first named chunk) for an empty key; null when no
  // open file has the handle or the file has no chunk of that name.
  CParserChunk* GetFromFileValue(int32_t handle, const char* key);

  // Draws an image in 1024 x 768 units: the named one (from `path`, or DATA/UI/TEXTURES when
  // null), or with no name the icon of unit `unit`. A negative width or height mirrors it.
  // The part mImageArea names is drawn, and mImageArea is the whole image again afterwards.
  void RenderImage(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour, const char* imageName,
                   const char* path, int32_t unit);

  // Sorts the first `count` rows of four-integer rows by their first value, upwards; rows
  // with equal first values keep their order.
  static void SortRows(int32_t (*rows)[4], int32_t count);

  // Shared state of the built-ins.
  CKString mUIStrings[BUILTIN_UI_STRINGS];
  char mDebugUIObjectName[BUILTIN_DEBUG_NAME_SIZE] = {};
  CKArray<TBuiltinFromFile> mFromFiles{0, 32};
  int32_t mNextFromFileHandle = 1;
  int32_t mWorkArrays[BUILTIN_WORK_ARRAYS][BUILTIN_WORK_ARRAY_SIZE] = {};
  KernelRect mImageArea{0, 0, 1000, 1000};
  int32_t mVizQueue = 0;
  bool mImageSquare = false;

 private:
  void BindFamilies();
  // Runs the row's function, or its way for a result only tested for being below 0.
  template <bool BelowZero>
  static int32_t CallRow(CScriptFunctionHandler* self, int32_t index, const int32_t* values, int32_t count,
                         CScriptInstance* context);
  static void SettleRoutes();
  void WriteDocs() const;

  // One built-in call a remembered call made: its function, values and answer.
  struct TLoggedCall {
    BuiltinFunction function;
    CScriptInstance* context;
    int32_t row;
    int32_t count;
    int32_t values[SCRIPT_MAX_PARAMS];
    int32_t result;
  };
  // The remembered call: the FUNCTION and its values, what it read besides built-ins as it
  // found it, the built-ins it made and its answer; `holds` is false when it may not stand.
  struct TCallMemo {
    bool holds = false;
    CScriptInstance* script = nullptr;
    CCScript* code = nullptr;
    int32_t function = -1;
    int32_t count = 0;
    int32_t args[SCRIPT_MAX_PARAMS] = {};
    int32_t result = 0;
    const TScriptStatement* statement = nullptr;  // the statement the call left current
    std::vector<int32_t> variables;
    std::vector<TScriptGlobal> globals;
    std::vector<int32_t> workArrays;
    std::vector<TLoggedCall> calls;
    // What the built-ins the battle's snapshot covers read, as the call found it (see
    // WalkSnapshot): while all of it is as it was, their calls need not be made again.
    const void* battle = nullptr;
    const void* arena = nullptr;
    std::vector<int32_t> snapshot;
    bool readsSnapshot = false;      // some call was of a built-in the snapshot covers
    std::vector<uint32_t> remade;    // the calls that are made again, in order
  };
  // Whether the script's variables, its instance's globals and the work arrays are as the
  // memo holds them.
  bool MemoStateHolds(const TCallMemo& memo, const CScriptInstance& script) const;
  void TakeMemoState(TCallMemo& memo, const CScriptInstance& script) const;
  // Makes the memo's built-in calls again, without warnings: true when each gives its answer.
  // A call of a built-in the snapshot covers gives its answer again when the snapshot holds.
  bool MemoCallsHold(const TCallMemo& memo);
  // Gives `visit` each number the snapshot-covered built-ins read from the battle, in a fixed
  // order, until it returns false; false then.
  template <class Visit>
  static bool WalkSnapshot(Visit&& visit);
  void TakeSnapshot(TCallMemo& memo) const;
  bool SnapshotHolds(const TCallMemo& memo) const;

  TBattleScriptFunction mTable[BATTLE_SCRIPT_FUNCTION_COUNT + 1];
  BuiltinFunction mFunctions[BATTLE_SCRIPT_FUNCTION_COUNT];
  BuiltinFunction mBelowZero[BATTLE_SCRIPT_FUNCTION_COUNT];   // null where no family binds one
  bool mLeavesRoutes[BATTLE_SCRIPT_FUNCTION_COUNT];
  int32_t mCurrentFunction = BATTLE_SCRIPT_FUNCTION_COUNT;  // the closing row until a call
  CKHashIndex mNameIndex;
  char mWorkStrings[BUILTIN_WORK_STRINGS][BUILTIN_WORK_STRING_SIZE] = {};
  uint32_t mWorkStringHandles[BUILTIN_WORK_STRINGS] = {};
  int32_t mScriptNesting = 0;
  // Built-ins that only read the battle, never change it nor draw from its generator.
  bool mReadsOnly[BATTLE_SCRIPT_FUNCTION_COUNT];
  // Read-only built-ins whose answer is a function of their values and the battle's snapshot.
  bool mSnapshotCovers[BATTLE_SCRIPT_FUNCTION_COUNT];
  // Where CallRow logs the calls of a remembered call while it runs; null otherwise.
  std::vector<TLoggedCall>* mCallLog = nullptr;
  uint32_t mWarningCount = 0;
  bool mQuiet = false;  // no warning goes out while the memo's calls are made again
  TCallMemo mMemo;
};

// A built-in that gives one number the battle screen keeps, 0 without a battle screen.
template <auto Field>
int32_t BuiltinBattleValue(TBuiltinCall&) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  return battle ? battle->State().*Field : 0;
}
