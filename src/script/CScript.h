#pragma once
// CCScript: one compiled .BSF file, shared by every instance made from the same path. It is
// compiled once, in its constructor, and then only read while it runs: FUNCTIONs are found by
// name (ignoring case) and called by index. It is also the "local" handler of its own calls:
// its FUNCTIONs, and the two pseudo-functions GetGlobal and SetGlobal over the globals of the
// calling instance.
//
// Running a FUNCTION allocates nothing: a call saves the values of its parameters and locals in
// fixed arrays on the stack and puts them back in reverse order when it returns, which is what
// makes recursion work with variables that live in the script.

#include "kernel/containers/KernelArray.h"
#include "script/ScriptFunctionHandler.h"
#include "script/ScriptHelper.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCampaignAccess;
class CScriptDebugger;

inline constexpr int SCRIPT_PATH_MAX = 260;
inline constexpr int SCRIPT_FUNCTION_NAME_MAX = 63;
inline constexpr int SCRIPT_PARAM_NAME_MAX = 31;
inline constexpr int SCRIPT_MAX_LOCALS = 32;
inline constexpr int SCRIPT_MAX_META = 16;
inline constexpr int SCRIPT_META_TEXT_MAX = 63;
inline constexpr int SCRIPT_MAX_INCLUDES = 64;
inline constexpr int SCRIPT_MAX_GLOBAL_NAMES = 64;
// IF, ELSE and FOR blocks nest at most this deep inside a FUNCTION's body.
inline constexpr int SCRIPT_MAX_BLOCK_DEPTH = 64;
inline constexpr int SCRIPT_FUNCTION_BUCKETS = 64;
inline constexpr uint16_t SCRIPT_FUNCTION_NONE = 0xFFFF;

// Block condition words: none (runs once: FUNCTION bodies, ELSE blocks), a FOR loop
// (SCRIPT_BLOCK_FOR + FOR index), or else the index of an IF's condition.
inline constexpr uint32_t SCRIPT_BLOCK_NONE = 0xF0000000;
inline constexpr uint32_t SCRIPT_BLOCK_FOR = 0x0F000000;
// Statement codes: up to 0x1FFFFFFF an assignment or call (its expression record); BREAK;
// RETURN + expression; BLOCK + nested block.
inline constexpr int32_t SCRIPT_STATEMENT_BREAK = 0x20000000;
inline constexpr int32_t SCRIPT_STATEMENT_RETURN = 0x40000000;
inline constexpr uint32_t SCRIPT_STATEMENT_BLOCK = 0x80000000;
inline constexpr uint32_t SCRIPT_STATEMENT_BREAKPOINT = 1;  // statement flag
// Condition test words: a test expression record, or SCRIPT_CONDITION_SUB + a bracketed
// sub-condition.
inline constexpr uint32_t SCRIPT_CONDITION_SUB = 0xF0000000;
inline constexpr int32_t SCRIPT_JOIN_NONE = 0;
inline constexpr int32_t SCRIPT_JOIN_AND = 1;
inline constexpr int32_t SCRIPT_JOIN_OR = 2;

struct TScriptFunction {
  char name[SCRIPT_FUNCTION_NAME_MAX + 1];
  char paramNames[SCRIPT_MAX_PARAMS][SCRIPT_PARAM_NAME_MAX + 1];
  int32_t paramVariables[SCRIPT_MAX_PARAMS];
  int32_t body;  // block index + 1; 0 = no body
  int32_t paramCount;
  int32_t localCount;
  int32_t localVariables[SCRIPT_MAX_LOCALS];
  uint16_t hash;  // KernelStringHash of the upper-cased name
  uint16_t next;  // next FUNCTION of the same hash bucket; 0 ends the chain
  int32_t stackWeight;  // the weight of its deepest point (script/ScriptRunState.h)
  int32_t code;         // where its body's operations start
};

// How the interpreter evaluates an expression record. Each record is translated once, after the
// compile, into one of these forms with its operands resolved. The table defines every kind
// together with its class, in order: the translation maps operator codes onto kinds by offset
// within a class, so the order of a class is a contract the asserts below check.
#define SCRIPT_RUN_KINDS(X)                                                                       \
  X(Constant, Value) /* a */                                                                   \
  X(Variable, Value) /* variable a */                                                          \
  X(String, Value) /* script-string handle a */                                                \
  X(Call, Value) /* call record a */                                                           \
  X(CallLeaves, Value) /* call record a, whose arguments are all variables, constants or strings */ \
  X(CallBody, Value) /* call record a of one of the script's FUNCTIONs, with its body */       \
  X(CallBodyLeaves, Value) /* the same, its arguments all leaves */                            \
  X(ArrayLeaves, Value) /* call record a of an array entry's read or write, its arguments leaves */ \
  X(ArrayEntry, Value) /* entry *left of the array at right, of a entries; call record b outside */ \
  X(ArrayIndexed, Value) /* entry (node a) of the array at right; call record b outside */      \
  X(Sub, Arithmetic) /* node a <op> node b */                                                  \
  X(Add, Arithmetic)                                                                           \
  X(Mod, Arithmetic)                                                                           \
  X(Mul, Arithmetic)                                                                           \
  X(Div, Arithmetic)                                                                           \
  X(ShiftLeft, Arithmetic)                                                                     \
  X(ShiftRight, Arithmetic)                                                                    \
  X(Or, Arithmetic)                                                                            \
  X(And, Arithmetic)                                                                           \
  X(SubLeaves, Fused) /* *left <op> *right: both operands a variable, constant or string */  \
  X(AddLeaves, Fused)                                                                          \
  X(ModLeaves, Fused)                                                                          \
  X(MulLeaves, Fused)                                                                          \
  X(DivLeaves, Fused)                                                                          \
  X(ShiftLeftLeaves, Fused)                                                                    \
  X(ShiftRightLeaves, Fused)                                                                   \
  X(OrLeaves, Fused)                                                                           \
  X(AndLeaves, Fused)                                                                          \
  X(SubCall, CallLeft) /* call record a (its arguments all leaves) <op> *right */              \
  X(AddCall, CallLeft)                                                                         \
  X(ModCall, CallLeft)                                                                         \
  X(MulCall, CallLeft)                                                                         \
  X(DivCall, CallLeft)                                                                         \
  X(ShiftLeftCall, CallLeft)                                                                   \
  X(ShiftRightCall, CallLeft)                                                                  \
  X(OrCall, CallLeft)                                                                          \
  X(AndCall, CallLeft)                                                                         \
  X(BadOperator, Error) /* a = operator code */                                                \
  X(Equal, Test) /* node a <test> node b */                                                    \
  X(NotEqual, Test)                                                                            \
  X(Greater, Test)                                                                             \
  X(Less, Test)                                                                                \
  X(GreaterEqual, Test)                                                                        \
  X(LessEqual, Test)                                                                           \
  X(Assign, Assignment) /* variable a = node b (a call statement is Call) */                   \
  X(AssignConstant, Assignment) /* variable a = constant b */                                  \
  X(Decrement, Assignment)                                                                     \
  X(Increment, Assignment)                                                                     \
  X(AddAssign, Assignment)                                                                     \
  X(AddAssignConstant, Assignment)                                                             \
  X(SubAssign, Assignment)                                                                     \
  X(MulAssign, Assignment)                                                                     \
  X(DivAssign, Assignment)                                                                     \
  X(ExpressionLhs, Error) /* an expression on the left of an assignment */                     \
  X(BadAssign, Error) /* a = variable, b = operator code */

enum EScriptRun : uint8_t {
#define SCRIPT_RUN_ENUM(kind, kindClass) eRun##kind,
  SCRIPT_RUN_KINDS(SCRIPT_RUN_ENUM)
#undef SCRIPT_RUN_ENUM
  eRunKindCount
};

enum EScriptRunClass : uint8_t {
  eRunClassValue,
  eRunClassArithmetic,  // a binary operator: node a <op> node b
  eRunClassFused,       // a binary operator over two leaves
  eRunClassCallLeft,    // a binary operator over a call whose arguments are leaves, and a leaf
  eRunClassTest,        // node a <test> node b
  eRunClassAssignment,  // variable a <op>= node b
  eRunClassError,
};

inline constexpr EScriptRunClass kScriptRunClass[eRunKindCount] = {
#define SCRIPT_RUN_CLASS(kind, kindClass) eRunClass##kindClass,
    SCRIPT_RUN_KINDS(SCRIPT_RUN_CLASS)
#undef SCRIPT_RUN_CLASS
};

constexpr EScriptRunClass ScriptRunClass(uint8_t run) { return kScriptRunClass[run]; }

// Whether the kinds first..last are exactly the kinds of the class, in one run.
constexpr bool ScriptRunClassSpans(EScriptRunClass kindClass, EScriptRun first, EScriptRun last) {
  for (int run = 0; run < eRunKindCount; ++run) {
    if ((kScriptRunClass[run] == kindClass) != (run >= first && run <= last)) return false;
  }
  return true;
}
// The operator codes map onto these classes by offset (ScriptRunForm.cpp).
static_assert(ScriptRunClassSpans(eRunClassTest, eRunEqual, eRunLessEqual));
static_assert(eRunNotEqual - eRunEqual == eScriptArgNotEqual - eScriptArgEqual &&
              eRunGreater - eRunEqual == eScriptArgGreater - eScriptArgEqual &&
              eRunLess - eRunEqual == eScriptArgLess - eScriptArgEqual &&
              eRunGreaterEqual - eRunEqual == eScriptArgGreaterEqual - eScriptArgEqual &&
              eRunLessEqual - eRunEqual == eScriptArgLessEqual - eScriptArgEqual);
static_assert(ScriptRunClassSpans(eRunClassArithmetic, eRunSub, eRunAnd));
// An arithmetic kind becomes its fused kind by offset.
static_assert(ScriptRunClassSpans(eRunClassFused, eRunSubLeaves, eRunAndLeaves) &&
              eRunAndLeaves - eRunSubLeaves == eRunAnd - eRunSub && eRunModLeaves - eRunSubLeaves == eRunMod - eRunSub);
static_assert(ScriptRunClassSpans(eRunClassCallLeft, eRunSubCall, eRunAndCall) &&
              eRunAndCall - eRunSubCall == eRunAnd - eRunSub && eRunModCall - eRunSubCall == eRunMod - eRunSub);
static_assert(ScriptRunClassSpans(eRunClassAssignment, eRunAssign, eRunDivAssign));

// Operands that are a variable or a constant are also reached straight through a pointer to
// their value (`left` for a, `right` for b), without a visit to their node.
struct TScriptNode {
  uint8_t run = eRunConstant;
  int32_t a = 0;
  int32_t b = 0;
  const int32_t* left = nullptr;
  const int32_t* right = nullptr;
};

struct TScriptStatement {
  int32_t code;
  uint32_t line;        // 1-based, in the preprocessed source
  uint32_t flags;       // SCRIPT_STATEMENT_BREAKPOINT
  const char* lineText; // start of the statement's line in the source
};

struct TScriptBlock {
  uint32_t condition = SCRIPT_BLOCK_NONE;
  int32_t statementCount = 0;
  uint32_t elseBlock = SCRIPT_BLOCK_NONE;
  CKArray<TScriptStatement> statements{0, 8};
};

struct TScriptCondition {
  uint32_t test;  // test expression record, or SCRIPT_CONDITION_SUB + condition
  int32_t join;   // SCRIPT_JOIN_*
  int32_t next;   // the next condition, with a join
};

struct TScriptFor {
  int32_t init;       // assignment expression record
  int32_t test;       // condition
  int32_t increment;  // assignment expression record
};

// How a FUNCTION's body runs: its blocks, statements and conditions are laid out once, after
// the compile, as one straight run of operations with jumps (script/ScriptRunForm.cpp), which
// the interpreter steps through in one loop. An IF is its tests jumping past the block, a FOR
// its start, its test, the block, and its step with the test again jumping back.
//
// Operations that begin a statement make that statement the current one (script/ScriptRunState.h)
// before they do anything else; each of them has a second, "Marked" form for that. The same
// operation without the mark runs a FOR's step and its test after the first pass, which see
// the statement last run, as they always have.
//
// Fields: `slot` is the variable written; `left` and `right` point at operand values (a
// variable or a constant); `a` is a node, a call record or the jump target; `b` a node.
#define SCRIPT_OPS(PLAIN, MARKABLE)                                                              \
  MARKABLE(Nop)         /* a block without a condition */                                        \
  MARKABLE(Break)       /* BREAK: the debugger's stop, always marked */                          \
  MARKABLE(Assign)      /* *slot = node a */                                                     \
  MARKABLE(AssignValue) /* *slot = *right */                                                     \
  MARKABLE(AssignSub)   /* *slot = *left <op> *right, in the order of the arithmetic kinds */    \
  MARKABLE(AssignAdd)                                                                            \
  MARKABLE(AssignMod)                                                                            \
  MARKABLE(AssignMul)                                                                            \
  MARKABLE(AssignDiv)                                                                            \
  MARKABLE(AssignShiftLeft)                                                                      \
  MARKABLE(AssignShiftRight)                                                                     \
  MARKABLE(AssignOr)                                                                             \
  MARKABLE(AssignAnd)                                                                            \
  MARKABLE(AddValue)  /* *slot += *right (also ++, --, -= a constant) */                         \
  MARKABLE(AddAssign) /* *slot <op>= (right ? *right : node a) */                                \
  MARKABLE(SubAssign)                                                                            \
  MARKABLE(MulAssign)                                                                            \
  MARKABLE(DivAssign)                                                                            \
  MARKABLE(Call)   /* call record a, its result dropped */                                       \
  MARKABLE(CallLeaves) /* the same, its arguments all leaves */                                  \
  MARKABLE(ArrayGet) /* *slot = entry *left of the array at right, of a entries (else call b) */ \
  MARKABLE(ArraySet) /* entry *left of the array at slot, of a entries, = *right (else call b) */ \
  MARKABLE(ArraySetIndexed) /* the same for call record a whose index or value is worked out */ \
  MARKABLE(Fail)   /* the error of the assignment node a */                                      \
  MARKABLE(Return) /* ends the FUNCTION with right ? *right : node a */                          \
  MARKABLE(IfEqual) /* jump to a when *left <test> *right, in the order of the test kinds */     \
  MARKABLE(IfNotEqual)                                                                           \
  MARKABLE(IfGreater)                                                                            \
  MARKABLE(IfLess)                                                                               \
  MARKABLE(IfGreaterEqual)                                                                       \
  MARKABLE(IfLessEqual)                                                                          \
  MARKABLE(IfTest)     /* jump to a when test node b holds */                                    \
  MARKABLE(UnlessTest) /* jump to a when test node b fails */                                    \
  PLAIN(Jump)          /* jump to a */                                                           \
  PLAIN(End)           /* ends the FUNCTION with 0 */                                            \
  PLAIN(StepEqual) /* a FOR's step and test: *slot += *left, then jump to a when *slot <test> */ \
  PLAIN(StepNotEqual) /* *right */                                                               \
  PLAIN(StepGreater)                                                                             \
  PLAIN(StepLess)                                                                                \
  PLAIN(StepGreaterEqual)                                                                        \
  PLAIN(StepLessEqual)

enum EScriptOp : uint8_t {
#define SCRIPT_OP_PLAIN(name) eOp##name,
#define SCRIPT_OP_MARKABLE(name) eOp##name, eOp##name##Marked,
  SCRIPT_OPS(SCRIPT_OP_PLAIN, SCRIPT_OP_MARKABLE)
#undef SCRIPT_OP_PLAIN
#undef SCRIPT_OP_MARKABLE
  eOpCount
};
// Kinds map onto operations by offset.
static_assert(eOpAssignAnd - eOpAssignSub == 2 * (eRunAnd - eRunSub) &&
              eOpAssignMod - eOpAssignSub == 2 * (eRunMod - eRunSub));
static_assert(eOpIfLessEqual - eOpIfEqual == 2 * (eRunLessEqual - eRunEqual) &&
              eOpIfLess - eOpIfEqual == 2 * (eRunLess - eRunEqual));
static_assert(eOpStepLessEqual - eOpStepEqual == eRunLessEqual - eRunEqual &&
              eOpStepLess - eOpStepEqual == eRunLess - eRunEqual);

struct TScriptOp {
  uint8_t op = eOpNop;
  int32_t a = 0;
  int32_t b = 0;
  int32_t* slot = nullptr;
  const int32_t* left = nullptr;
  const int32_t* right = nullptr;
  const TScriptStatement* statement = nullptr;  // the statement a Marked operation makes current
  const void* code = nullptr;                   // where the interpreter's code for `op` starts
  const TScriptOp* target = nullptr;            // a jump's operation a, once laid out
};

// A call record with its operands resolved: each argument read straight from its variable or
// constant where it is one, evaluated otherwise.
struct TScriptCallRun {
  // The FUNCTION it runs when it is one of this script's own, with a body and as many arguments as
  // parameters (checked once here, not on every call); otherwise -1.
  int32_t body = -1;
  // Otherwise what runs it: entry(handler, id, ...), the system handler's entry for its
  // built-in, or the script's own way to GetGlobal, SetGlobal and the calls it reports.
  int32_t id = 0;
  ScriptCallEntry entry = nullptr;
  CScriptFunctionHandler* handler = nullptr;
  int32_t count = 0;
  // A built-in that reads or writes an array entry, which the interpreter makes itself in range.
  TScriptArrayCall array;
  int32_t nodes[SCRIPT_MAX_PARAMS] = {};
  const int32_t* values[SCRIPT_MAX_PARAMS] = {};
};

// What a call of a FUNCTION with a body binds, laid out for the call alone: where its parameters'
// values live, then its locals', and the few numbers the call checks, on one or two cache lines
// instead of the FUNCTION record's many.
struct TScriptFrame {
  int32_t code = 0;         // where its body's operations start
  int32_t stackWeight = 0;  // as the FUNCTION's
  int32_t paramCount = 0;
  int32_t slotCount = 0;    // parameters and locals
  int32_t* slots[SCRIPT_MAX_PARAMS + SCRIPT_MAX_LOCALS] = {};
};

struct TScriptMeta {
  char tag[SCRIPT_META_TEXT_MAX + 1];
  char value[SCRIPT_META_TEXT_MAX + 1];
};

class CCScript final : public CScriptFunctionHandler {
 public:
  // Compiles `text`, the source of the file at `path`, against the system handler. The content
  // folder (or null) is a campaign's or content package's folder for the INCLUDE search.
  // Compile errors go to the script error report (script/ScriptError.h).
  CCScript(const char* path, std::string text, CScriptFunctionHandler* systemHandler, const char* contentFolder);
  ~CCScript() override;
  CCScript(const CCScript&) = delete;
  CCScript& operator=(const CCScript&) = delete;

  // Reads a script file (script/ScriptFile.h) and compiles it. A compile error answered Yes
  // reads and compiles the file again from the start, as often as the player asks. Null, with
  // nothing reported, when no source was found.
  static std::unique_ptr<CCScript> Load(const char* path, CScriptFunctionHandler* systemHandler,
                                        CCampaignAccess* archive, const char* contentFolder,
                                        const char* const* extraFiles);

  // Index = FUNCTION count runs GetGlobal, FUNCTION count + 1 SetGlobal, a smaller index that
  // FUNCTION; the globals are those of the current instance (set by CallWithContext).
  int32_t CallFunction(int32_t index, const int32_t* values, int32_t count, CScriptInstance* context) override;
  // A FUNCTION by name without regard to case (min = max = its parameter count); "GetGlobal"
  // (1..2) and "SetGlobal" (2..3) only in exactly that form.
  int32_t FindFunction(const char* name, int32_t& minParams, int32_t& maxParams) override;
  // The entry of compiled code (through CScriptInstance::CallFunction): runs with `instance`
  // as the current instance, and puts the previous one back afterwards.
  int32_t CallWithContext(int32_t index, const int32_t* values, int32_t count, CScriptInstance* instance);

  int32_t GetFunctionCount() const { return static_cast<int32_t>(mFunctions.mArrayCount); }
  const TScriptFunction& GetFunction(int32_t index) const;
  const char* GetPath() const { return mPath; }
  // The script manager names a compiled script by its full path once it is loaded.
  void SetPath(const char* path);
  uint32_t GetCRC() const { return mCRC; }
  // The preprocessed source (INCLUDEs expanded).
  const char* GetSource() const { return mSource.c_str(); }
  int32_t GetMetaCount() const { return mMetaCount; }
  const TScriptMeta& GetMeta(int32_t index) const;
  const CScriptHelper& GetHelper() const { return mHelper; }
  // The script's debugger (script/ScriptDebugger.h), made the first time it is asked for.
  CScriptDebugger& Debugger();
  CScriptDebugger* FindDebugger() const { return mDebugger.get(); }

 private:
  friend class CScriptCompiler;
  friend class CScriptDebugger;

  void BuildRunForm();
  void BuildNode(int32_t index);
  int32_t LeafNode(int32_t lhs);
  const int32_t* LeafValue(int32_t node) const;
  // Laying out the operations (script/ScriptRunForm.cpp). `mark` is the statement the next
  // operation makes current, or null; Emit clears it.
  int32_t Emit(TScriptOp op, const TScriptStatement*& mark);
  void EmitBlock(int32_t block);
  void EmitStatement(const TScriptStatement& statement);
  void EmitFor(const TScriptBlock& block, const TScriptStatement*& mark);
  TScriptOp ActionOp(int32_t node) const;
  void EmitTestJump(uint32_t test, bool when, std::vector<int32_t>& jumps, const TScriptStatement*& mark);
  bool EmitArithmeticChain(int32_t index, const TScriptStatement*& mark);
  void EmitConditionJumps(int32_t condition, bool when, std::vector<int32_t>& jumps, const TScriptStatement*& mark);
  void Land(std::vector<int32_t>& jumps);

  int32_t RunFunction(int32_t index, const int32_t* values, int32_t count);
  int32_t RunFunctionInline(int32_t index, const int32_t* values, int32_t count);
  int32_t RunBody(int32_t index, const int32_t* values);
  __attribute__((noinline)) int32_t RunBodyProfiled(int32_t index, const int32_t* values);
  // The checks, the binding of the FUNCTION's parameters and locals, its body, and their values
  // put back.
  int32_t BindAndRun(int32_t index, const int32_t* values);
  // A negative entry fills in each operation's code instead: SCRIPT_EXECUTE_WATCH sends each
  // statement past the debugger first.
  int32_t Execute(int32_t entry);
  static constexpr int32_t SCRIPT_EXECUTE_LAY_OUT = -1;
  static constexpr int32_t SCRIPT_EXECUTE_WATCH = -2;
  // Whether each statement goes past the debugger (script/ScriptDebugger.h) before it runs.
  void WatchStatements(bool on);
  bool Test(int32_t node);
  int32_t Operand(const int32_t* value, int32_t node);
  int32_t Eval(int32_t node);
  [[noreturn]] void ActionError(int32_t node);
  // Calls are made apart from Eval, never inlined into it: each level of a nested expression
  // holds Eval's frame, which must stay as small as the stack weights count on.
  // kLeaves: the call's arguments are all leaves, only read.
  template <bool kLeaves>
  __attribute__((noinline)) int32_t Call(int32_t index);
  template <bool kLeaves>
  __attribute__((noinline)) int32_t CallBody(const TScriptCallRun& run);
  template <bool kLeaves>
  void Arguments(const TScriptCallRun& run, int32_t* args);
  int32_t ArrayLeaves(int32_t index);
  int32_t ArrayEntry(const TScriptNode& n);
  // The index is itself evaluated: out of the frames of Eval and Execute, which each level of a
  // nested expression and each FUNCTION of a recursion hold.
  __attribute__((noinline)) int32_t ArrayIndexed(const TScriptNode& n);
  __attribute__((noinline)) void ArraySetIndexed(const TScriptOp& op);
  // The built-in of an array write whose index came out of range, called with the index and
  // value as they came out.
  __attribute__((noinline)) void ArraySetOutside(const TScriptCallRun& run, int32_t entry, int32_t value);
  // The entries of the array a call record reads or writes, when the record names it by a
  // constant or has only the one; null when the array is only known as the script runs.
  int32_t* ArrayEntries(const TScriptCallRun& run) const;
  // The same out of Eval's frame, which every level of a nested expression holds.
  __attribute__((noinline)) int32_t EvalArrayLeaves(int32_t index);
  __attribute__((noinline)) int32_t EvalCallLeft(const TScriptNode& n);
  static int32_t CallOwn(CScriptFunctionHandler* self, int32_t index, const int32_t* values, int32_t count,
                         CScriptInstance* context);
  static int32_t CallWithoutHandler(CScriptFunctionHandler* self, int32_t index, const int32_t* values,
                                    int32_t count, CScriptInstance* context);
  int32_t GetGlobal(const int32_t* values, int32_t count);
  int32_t SetGlobal(const int32_t* values, int32_t count);

  char mPath[SCRIPT_PATH_MAX] = {};
  CScriptHelper mHelper;
  CScriptFunctionHandler* mSystemHandler;
  CScriptInstance* mCurrentInstance = nullptr;
  std::string mSource;
  uint32_t mCRC = 0;
  uint16_t mFunctionHeads[SCRIPT_FUNCTION_BUCKETS];
  CKArray<TScriptBlock> mBlocks{0, 32};
  CKArray<TScriptCondition> mConditions{0, 32};
  CKArray<TScriptFor> mFors{0, 32};
  CKArray<TScriptFunction> mFunctions{0, 32};
  TScriptMeta mMeta[SCRIPT_MAX_META] = {};
  int32_t mMetaCount = 0;
  // Run form: one node per expression record (same index), then the leaves the translation adds.
  CKArray<TScriptNode> mNodes{0, 1024};
  // Per call record, resolved once: what it runs and where its arguments come from.
  CKArray<TScriptCallRun> mCallRuns{0, 256};
  // Per FUNCTION, what its calls bind (the same index).
  std::vector<TScriptFrame> mFrames;
  // The operations of every FUNCTION body, each body ending in End.
  CKArray<TScriptOp> mCode{0, 256};
  int32_t* mValues = nullptr;
  std::unique_ptr<CScriptDebugger> mDebugger;
};
