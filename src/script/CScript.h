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

#include "kernel/KernelArray.h"
#include "script/ScriptFunctionHandler.h"
#include "script/ScriptHelper.h"

#include <cstdint>
#include <memory>
#include <string>

class CCampaignAccess;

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
};

// How the interpreter runs a statement or an expression record. Each record is translated
// once, after the compile, into one of these forms with its operands resolved. The table defines
// every kind together with its class, in order: the translation maps operator codes onto kinds by
// offset within a class, so the order of a class is a contract the asserts below check.
#define SCRIPT_RUN_KINDS(X)                                                                       \
  X(Constant, Value) /* a */                                                                   \
  X(Variable, Value) /* variable a */                                                          \
  X(String, Value) /* script-string handle a */                                                \
  X(Call, Value) /* call record a */                                                           \
  X(Sub, Arithmetic) /* node a <op> node b */                                                  \
  X(Add, Arithmetic)                                                                           \
  X(Mod, Arithmetic)                                                                           \
  X(Mul, Arithmetic)                                                                           \
  X(Div, Arithmetic)                                                                           \
  X(ShiftLeft, Arithmetic)                                                                     \
  X(ShiftRight, Arithmetic)                                                                    \
  X(Or, Arithmetic)                                                                            \
  X(And, Arithmetic)                                                                           \
  X(AddLeaves, Fused) /* *left + *right: both operands a variable or a constant */             \
  X(SubLeaves, Fused)                                                                          \
  X(BadOperator, Error) /* a = operator code */                                                \
  X(Equal, Test) /* node a <test> node b */                                                    \
  X(NotEqual, Test)                                                                            \
  X(Greater, Test)                                                                             \
  X(Less, Test)                                                                                \
  X(GreaterEqual, Test)                                                                        \
  X(LessEqual, Test)                                                                           \
  X(Assign, Assignment) /* variable a = node b (also statements; a call statement is Call) */  \
  X(AssignConstant, Assignment) /* variable a = constant b */                                  \
  X(Decrement, Assignment)                                                                     \
  X(Increment, Assignment)                                                                     \
  X(AddAssign, Assignment)                                                                     \
  X(AddAssignConstant, Assignment)                                                             \
  X(SubAssign, Assignment)                                                                     \
  X(MulAssign, Assignment)                                                                     \
  X(DivAssign, Assignment)                                                                     \
  X(ExpressionLhs, Error) /* an expression on the left of an assignment */                     \
  X(BadAssign, Error) /* a = variable, b = operator code */                                    \
  X(Block, Statement) /* block a */                                                            \
  X(If, Statement) /* block a, whose condition is the one test node b */                       \
  X(Return, Statement) /* node a */                                                            \
  X(Break, Statement)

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
  eRunClassTest,        // node a <test> node b
  eRunClassAssignment,  // variable a <op>= node b
  eRunClassStatement,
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

// An assignment or call with its operands resolved, as a statement or a FOR's init and step run.
struct TScriptAction {
  uint8_t run = eRunBreak;  // run form: EScriptRun with its operands
  int32_t a = 0;
  int32_t b = 0;
  const int32_t* right = nullptr;  // the value of node b when it is a variable or a constant
};

struct TScriptStatement {
  int32_t code;
  uint32_t line;        // 1-based, in the preprocessed source
  uint32_t flags;       // SCRIPT_STATEMENT_BREAKPOINT
  const char* lineText; // start of the statement's line in the source
  uint8_t run;          // run form: EScriptRun with its operands
  int32_t a;
  int32_t b;
  const int32_t* right; // the value of node b when it is a variable or a constant
};

enum EScriptBlockRun : uint8_t {
  eBlockOnce,     // no condition
  eBlockIf,       // condition
  eBlockFor,      // FOR record
  eBlockCounted,  // FOR (v = ...; v < bound; v++) and its kin: the loop variable and test inline
};

struct TScriptBlock {
  uint32_t condition = SCRIPT_BLOCK_NONE;
  int32_t statementCount = 0;
  uint32_t elseBlock = SCRIPT_BLOCK_NONE;
  CKArray<TScriptStatement> statements{0, 8};
  // run form
  uint8_t run = eBlockOnce;
  uint8_t loopTest = eRunLess;  // eBlockCounted: the test of the loop variable against the bound
  int8_t loopStep = 1;          // eBlockCounted: +1 or -1
  bool actionsOnly = false;     // only assignments and calls: nothing can leave the block early
  int32_t loopVariable = 0;
  int32_t loopBound = 0;        // node
  const int32_t* loopBoundValue = nullptr;  // its value, when a variable or a constant
  int32_t testNode = -1;        // eBlockIf, eBlockFor: the condition's one test, or -1 to evaluate it
  TScriptAction init;           // eBlockFor, eBlockCounted
  TScriptAction step;           // eBlockFor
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
  CScriptInstance* GetCurrentInstance() const { return mCurrentInstance; }
  const CScriptHelper& GetHelper() const { return mHelper; }
  const CKArray<TScriptBlock>& GetBlocks() const { return mBlocks; }

 private:
  friend class CScriptCompiler;

  void BuildRunForm();
  void BuildNode(int32_t index);
  int32_t LeafNode(int32_t lhs);
  const int32_t* LeafValue(int32_t node);
  void BuildBlock(TScriptBlock& block);

  // What running statements gave: the RETURN value, and whether a RETURN ran (which ends the
  // FUNCTION). Small enough to come back in a register.
  struct TRun {
    int32_t value;
    bool returned;
  };
  int32_t RunFunction(int32_t index, const int32_t* values, int32_t count);
  int32_t RunFunctionInline(int32_t index, const int32_t* values, int32_t count);
  int32_t RunBody(int32_t index, const int32_t* values);
  TRun RunBlock(int32_t index);
  TRun RunStatements(TScriptBlock& block);
  TRun RunStatementsInline(TScriptBlock& block);
  void RunActions(const TScriptBlock& block);
  template <uint8_t kTest>
  TRun RunCounted(TScriptBlock& block);
  bool EvaluateCondition(int32_t index);
  bool Test(int32_t node);
  int32_t Eval(int32_t node);
  int32_t EvalOperand(int32_t node);
  int32_t EvalNode(const TScriptNode& node);
  void ExecuteAction(uint8_t run, int32_t a, int32_t b, const int32_t* right);
  void ExecuteAction(const TScriptAction& action) { ExecuteAction(action.run, action.a, action.b, action.right); }
  TScriptAction Action(int32_t node) const;
  int32_t CallRecord(int32_t index);
  int32_t CallRecordInline(int32_t index);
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
  // Per call record: the FUNCTION it runs when it is one of this script's own, with a body and as
  // many arguments as parameters (checked once here, not on every call); otherwise -1.
  CKArray<int32_t> mCallBodies{0, 256};
  int32_t* mValues = nullptr;
};
