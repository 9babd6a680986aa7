#pragma once
// The expression side of a compiled script: it parses assignments, calls, tests and expressions
// into records and keeps the variables, the call records and the literal pool. The statement
// compiler (CScriptCompiler) hands it one line, or one part of a line, at a time.
//
// The language has one precedence level for every arithmetic operator, and an operator takes
// the whole rest of the expression as its right operand: a - b - c is a - (b - c), and
// 2 * 3 + 4 is 2 * (3 + 4). Brackets give any other order.

#include "kernel/containers/KernelArray.h"
#include "script/ScriptFunctionHandler.h"
#include "script/ScriptLiteralPool.h"
#include "script/ScriptVariables.h"

#include <cstdint>

struct TScriptToken;

// Operator codes: 1-6 tests, 7-13 assignments, 14-22 arithmetic.
enum EScriptArg : int32_t {
  eScriptArgNone = 0,
  eScriptArgEqual = 1,
  eScriptArgNotEqual,
  eScriptArgGreater,
  eScriptArgLess,
  eScriptArgGreaterEqual,
  eScriptArgLessEqual,
  eScriptArgAssign = 7,
  eScriptArgDecrement,
  eScriptArgIncrement,
  eScriptArgAddAssign,
  eScriptArgSubAssign,
  eScriptArgMulAssign,
  eScriptArgDivAssign,
  eScriptArgSub = 14,
  eScriptArgAdd,
  eScriptArgMod,
  eScriptArgMul,
  eScriptArgDiv,
  eScriptArgShiftLeft,
  eScriptArgShiftRight,
  eScriptArgOr,
  eScriptArgAnd,
  eScriptArgCount
};

// The operator code of a token's text, or eScriptArgNone.
int32_t ScriptOperatorCode(const char* text);
const char* ScriptOperatorText(int32_t code);

// lhs = -1: a constant whose value is rhs. lhs with bit 31 (not -1): the value of record
// lhs & 0x0FFFFFFF. Bit 30: the result of call record lhs & 0x0FFFFFFF. lhs = 0x20000000: the
// string literal whose pool reference is rhs. Otherwise the variable with index lhs. With an
// operator in arg, rhs is the index of the right operand's record.
struct TScriptExpression {
  int32_t lhs;
  int32_t arg;
  int32_t rhs;
};
static_assert(sizeof(TScriptExpression) == 12);

inline constexpr int32_t SCRIPT_EXPR_CONSTANT = -1;
inline constexpr int32_t SCRIPT_EXPR_NESTED = static_cast<int32_t>(0x80000000u);
inline constexpr int32_t SCRIPT_EXPR_CALL = 0x40000000;
inline constexpr int32_t SCRIPT_EXPR_LITERAL = 0x20000000;
inline constexpr int32_t SCRIPT_EXPR_INDEX = 0x0FFFFFFF;

struct TScriptCall {
  int32_t id;  // the handler's index, with SCRIPT_LOCAL_CALL for the script's own
  int32_t args[SCRIPT_MAX_PARAMS];  // expression record indexes
  int32_t count;
};

// The longest text between a pair of brackets in an expression.
inline constexpr int SCRIPT_BRACKET_MAX = 128;
// How deeply one line may nest its operators, brackets, call arguments and bracketed tests:
// a + b + c is a + (b + c), three levels. Parsing and running both recurse level by level.
inline constexpr int SCRIPT_MAX_EXPRESSION_DEPTH = 100;

class CScriptHelper {
 public:
  CScriptHelper(CScriptFunctionHandler* systemHandler, CScriptFunctionHandler* localHandler);

  // Expressions: the index of the topmost record. `text` is what messages quote.
  int32_t ParseExpression(const char*& cursor, const char* text);
  // A whole assignment or call statement line: {variable, operator, right} or {call, 0, 0}.
  TScriptExpression ParseAssignment(const char* line);
  // One test of a condition: {variable or call, test operator, right}.
  TScriptExpression ParseTest(const char* text);
  // The call whose name was just read: call record index + 0x40000000.
  int32_t MakeFunctionCall(const char*& cursor, const char* name, int32_t id, int32_t minParams,
                           int32_t maxParams, const char* text);
  // A name resolved against the system handler, then the script's own: the call id (local ones
  // with SCRIPT_LOCAL_CALL), or -1 when neither has it.
  int32_t FindFunction(const char* name, int32_t& minParams, int32_t& maxParams);
  // The variable a local declaration names (the token just read), found (also hidden) or
  // created, made visible and flagged local.
  int32_t DeclareVariable(const TScriptToken& name);

  int32_t AddExpression(const TScriptExpression& e);

  // The statement compiler hands over one line at a time: its number for messages, and the
  // stack weight (script/ScriptRunState.h) the blocks around it already hold.
  void StartLine(uint32_t number, int32_t blockWeight);
  // The greatest stack weight reached since the last call, which starts the count again.
  int32_t TakeDeepestWeight();
  void NoteWeight(int32_t weight) {
    if (weight > mDeepestWeight) mDeepestWeight = weight;
  }
  // One level of an expression or a condition while it is parsed, with the stack weight the
  // level takes when it runs. A level beyond SCRIPT_MAX_EXPRESSION_DEPTH is a compile error
  // quoting `text`.
  class CNesting {
   public:
    CNesting(CScriptHelper& helper, int32_t weight, const char* text);
    ~CNesting() {
      --mHelper.mDepth;
      mHelper.mWeight -= mWeight;
    }
    CNesting(const CNesting&) = delete;
    CNesting& operator=(const CNesting&) = delete;

   private:
    CScriptHelper& mHelper;
    int32_t mWeight;
  };

  CScriptVariables& Variables() { return mVariables; }
  const CScriptVariables& Variables() const { return mVariables; }
  const CKArray<TScriptExpression>& Expressions() const { return mExpressions; }
  const CKArray<TScriptCall>& Calls() const { return mCalls; }
  CScriptLiteralPool& Literals() { return mLiterals; }
  const CScriptLiteralPool& Literals() const { return mLiterals; }

 private:
  int32_t ParseOperand(const char*& cursor, const char* text);
  // An expression one level deeper, taking `weight` more of the stack.
  int32_t ParseNested(const char*& cursor, const char* text, int32_t weight);
  // The left side of an assignment, call statement or test: a call (its operand word), or -1
  // when `name` is an identifier to be read as a variable.
  int32_t ParseLeftSide(const char*& cursor, const char* text, TScriptToken& name);
  int32_t VisibleVariable(const char* name);

  CScriptVariables mVariables;
  CKArray<TScriptExpression> mExpressions{1024, 1024};
  CKArray<TScriptCall> mCalls{0, 256};
  CScriptLiteralPool mLiterals;
  CScriptFunctionHandler* mSystemHandler;
  CScriptFunctionHandler* mLocalHandler;
  uint32_t mLine = 0;
  int mDepth = 0;
  int32_t mWeight = 0;
  int32_t mDeepestWeight = 0;
};
