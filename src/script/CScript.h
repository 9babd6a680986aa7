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
};

// How the interpreter runs a statement or an expression record. Each record is translated
// once, after the compile, into one of these forms with its operands resolved.
enum EScriptRun : uint8_t {
  // values
  eRunConstant,  // a
  eRunVariable,  // variable a
  eRunString,    // script-string handle a
  eRunCall,      // call record a
  eRunSub,       // node a <op> node b
  eRunAdd,
  eRunMod,
  eRunMul,
  eRunDiv,
  eRunShiftLeft,
  eRunShiftRight,
  eRunOr,
  eRunAnd,
  eRunAddLeaves,  // *left + *right: both operands a variable or a constant
  eRunSubLeaves,
  eRunBadOperator,  // a = operator code
  // tests: node a <test> node b
  eRunEqual,
  eRunNotEqual,
  eRunGreater,
  eRunLess,
  eRunGreaterEqual,
  eRunLessEqual,
  eRunBadTest,  // a = variable, b = operator code
  // assignments (also statements; a call statement is eRunCall with its result dropped)
  eRunAssign,         // variable a = node b
  eRunAssignConstant, // variable a = constant b
  eRunDecrement,
  eRunIncrement,
  eRunAddAssign,
  eRunAddAssignConstant,
  eRunSubAssign,
  eRunMulAssign,
  eRunDivAssign,
  eRunExpressionLhs,  // an expression on the left of an assignment
  eRunBadAssign,      // a = variable, b = operator code
  // statements only
  eRunBlock,   // block a
  eRunIf,      // block a, whose condition is the one test node b
  eRunReturn,  // node a
  eRunBreak,
};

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
  TRun RunBlock(int32_t index);
  TRun RunStatements(TScriptBlock& block);
  TRun RunStatementsInline(TScriptBlock& block);
  template <uint8_t kTest>
  TRun RunCounted(TScriptBlock& block);
  bool EvaluateCondition(int32_t index);
  bool Test(int32_t node);
  int32_t Eval(int32_t node);
  int32_t EvalNode(const TScriptNode& node);
  void Execute(int32_t node);
  void ExecuteAction(uint8_t run, int32_t a, int32_t b, const int32_t* right);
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
  int32_t* mValues = nullptr;
};
