/*
 * Turns the text of one script line into linked expression and call records by recursive descent.
 * ParseAssignment and ParseTest read the left side and the operator, then ParseExpression reads
 * the rest, with ParseNested and ParseOperand calling each other for operators, brackets and call
 * arguments. Records refer to one another by index, and operands are stored before the record that
 * uses them. Names are tried as functions before they are read as variables. StartLine has to come
 * before each line is parsed, because it sets the line number, depth and stack weight that the
 * nesting checks work from.
 */
#include "script/ScriptHelper.h"

#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptError.h"
#include "script/ScriptRecordGrowth.h"
#include "script/ScriptRunState.h"
#include "script/ScriptToken.h"

#include <cstring>

namespace {

// The position in this table is the operator code, so the order must match EScriptArg: "+=" stands
// at 10, which is eScriptArgAddAssign.
const char* const kOperators[eScriptArgCount] = {
    "",   "==", "!=", ">",  "<",  ">=", "<=", "=",  "--", "++", "+=", "-=",
    "*=", "/=", "-",  "+",  "%",  "*",  "/",  "<<", ">>", "|",  "&"};

// The length test keeps a longer token that starts with the same character from matching.
bool Is(const TScriptToken& token, char c) { return token.length == 1 && token.text[0] == c; }

}  // namespace

int32_t ScriptOperatorCode(const char* text) {
  for (int32_t code = 1; code < eScriptArgCount; ++code) {
    if (std::strcmp(text, kOperators[code]) == 0) return code;
  }
  return eScriptArgNone;
}

const char* ScriptOperatorText(int32_t code) {
  // Code 0, which means no operator, gives "?" just as a code out of range does.
  return code > 0 && code < eScriptArgCount ? kOperators[code] : "?";
}

CScriptHelper::CScriptHelper(CScriptFunctionHandler* systemHandler, CScriptFunctionHandler* localHandler)
    : mSystemHandler(systemHandler), mLocalHandler(localHandler) {}

int32_t CScriptHelper::AddExpression(const TScriptExpression& e) {
  // An index has to stay below the flag bits that lhs packs above it. The cap also keeps bit 31
  // plus an index from ever equalling -1, which would read as a constant.
  if (mExpressions.mArrayCount >= SCRIPT_EXPR_INDEX) {
    ReportScriptError("Too many expressions in the script (max is %d)", SCRIPT_EXPR_INDEX);
  }
  return static_cast<int32_t>(ScriptAddRecord(mExpressions, e));
}

void CScriptHelper::StartLine(uint32_t number, int32_t blockWeight) {
  mLine = number;
  mDepth = 0;
  mWeight = blockWeight;
  // Counts the weight of the blocks even when the line itself holds no expression.
  NoteWeight(blockWeight);
}

int32_t CScriptHelper::TakeDeepestWeight() {
  int32_t deepest = mDeepestWeight;
  mDeepestWeight = 0;
  return deepest;
}

CScriptHelper::CNesting::CNesting(CScriptHelper& helper, int32_t weight, const char* text)
    : mHelper(helper), mWeight(weight) {
  // Tested before anything is counted, so level 100 is accepted and level 101 refused. The
  // destructor takes back exactly what is added here, so the next argument of a call starts again
  // from the weight of the call's own level.
  if (helper.mDepth == SCRIPT_MAX_EXPRESSION_DEPTH) {
    ReportScriptError("Expression nested too deeply on line %u (max is %d levels):\n%.128s", helper.mLine,
                      SCRIPT_MAX_EXPRESSION_DEPTH, text);
  }
  ++helper.mDepth;
  helper.mWeight += weight;
  helper.NoteWeight(helper.mWeight);
}

int32_t CScriptHelper::VisibleVariable(const char* name) {
  int32_t v = mVariables.Find(name, false);
  if (v < 0) ReportScriptError("Failed to find variable %s:  Did you forget to predefine it?", name);
  return v;
}

// Asks both handlers, so that a name known to both is reported instead of one hiding the other.
// minParams and maxParams are written only when a function is found. A missing handler counts as
// not knowing the name.
int32_t CScriptHelper::FindFunction(const char* name, int32_t& minParams, int32_t& maxParams) {
  int32_t systemMin = 0, systemMax = 0, localMin = 0, localMax = 0;
  int32_t system = mSystemHandler ? mSystemHandler->FindFunction(name, systemMin, systemMax) : -1;
  int32_t local = mLocalHandler ? mLocalHandler->FindFunction(name, localMin, localMax) : -1;
  if (system >= 0 && local >= 0) {
    ReportScriptError("Found a duplicate function name in local and system functions:  %s", name);
  }
  int32_t id = -1;
  if (system >= 0) {
    // System ids must stay below SCRIPT_LOCAL_CALL, or they could not be told from local ones,
    // which have it added.
    KASSERT(system < SCRIPT_LOCAL_CALL);
    id = system;
    minParams = systemMin;
    maxParams = systemMax;
  } else if (local >= 0) {
    id = local + SCRIPT_LOCAL_CALL;
    minParams = localMin;
    maxParams = localMax;
  }
  if (id >= 0 && mVariables.Find(name, false) >= 0) {
    ReportScriptError("Found a variable and function with the same name: %s", name);
  }
  return id;
}

// Starts with the cursor just after the function name and ends after the closing bracket. Calls
// among the arguments add their own records first: in f(g(x)) the record of g comes before that of
// f.
int32_t CScriptHelper::MakeFunctionCall(const char*& cursor, const char* name, int32_t id, int32_t minParams,
                                        int32_t maxParams, const char* text) {
  KASSERT(mSystemHandler && "Missing function handler in MakeFunctionCall");
  TScriptToken token;
  if (!ScriptNextToken(cursor, token) || !Is(token, '(')) {
    ReportScriptError("Missing opening ( for function call:\n%s", text);
  }
  TScriptCall call{};
  call.id = id;
  // The call's own frame holds its arguments while they are worked out.
  NoteWeight(mWeight + SCRIPT_STACK_CALL);
  for (;;) {
    const char* before = cursor;
    if (!ScriptNextToken(cursor, token)) break;
    if (Is(token, ')')) break;
    // The token was read only to look for the closing bracket; it begins the argument, so the
    // cursor goes back to it.
    cursor = before;
    if (call.count == SCRIPT_MAX_PARAMS) {
      ReportScriptError("Too many params for function call %s\nmax is %d:\n%s", name, SCRIPT_MAX_PARAMS, text);
    }
    // ParseNested consumes the comma after an argument but leaves a closing bracket unread, which
    // is how this loop sees the end of the list.
    call.args[call.count++] = ParseNested(cursor, text, SCRIPT_STACK_CALL + SCRIPT_STACK_EXPRESSION);
  }
  if (call.count < minParams || call.count > maxParams) {
    if (minParams == maxParams) {
      ReportScriptError("Function call %s has incorrect number of parameters (has %d expected %d):\n%s", name,
                        call.count, minParams, text);
    }
    ReportScriptError("Function call %s has incorrect number of parameters (has %d expected range [%d, %d]):\n%s",
                      name, call.count, minParams, maxParams, text);
  }
  if (mCalls.mArrayCount >= SCRIPT_EXPR_INDEX) {
    ReportScriptError("Too many function calls in the script (max is %d)", SCRIPT_EXPR_INDEX);
  }
  // The index is below the flag bit, so adding works like setting the bit: record 3 gives
  // 0x40000003.
  return SCRIPT_EXPR_CALL + static_cast<int32_t>(ScriptAddRecord(mCalls, call));
}

int32_t CScriptHelper::ParseOperand(const char*& cursor, const char* text) {
  // Where an operand is expected a minus sign reads as 0 and stays for the operator: -x is 0 - x.
  if (ScriptSkipSeparators(cursor) == '-') return AddExpression({SCRIPT_EXPR_CONSTANT, 0, 0});

  TScriptToken token;
  if (!ScriptNextToken(cursor, token)) ReportScriptError("Invalid LHS for expression %s", text);
  char first = token.text[0];

  if (first >= '0' && first <= '9') {
    uint32_t value = 0;  // wraps like all script arithmetic
    for (const char* p = token.start; p < token.start + token.length; ++p) {
      // Unsigned arithmetic makes the overflow well defined: 4294967295 ends up as -1 and
      // 4294967296 as 0.
      value = value * 10u + static_cast<uint32_t>(*p - '0');
    }
    return AddExpression({SCRIPT_EXPR_CONSTANT, 0, static_cast<int32_t>(value)});
  }

  if (Is(token, '(')) {
    const char* close = cursor;
    // The opening bracket is already consumed, so the depth starts at 1 and the loop stops at the
    // bracket that matches it, not at an inner one.
    for (int depth = 1; *close; ++close) {
      if (*close == '(') ++depth;
      if (*close == ')' && --depth == 0) break;
    }
    if (!*close) ReportScriptError("Bracketed expression missing closing bracket\n%s", text);
    std::size_t length = static_cast<std::size_t>(close - cursor);
    if (length > SCRIPT_BRACKET_MAX) {
      ReportScriptError("Bracketed expression too long: max is %d\n%s", SCRIPT_BRACKET_MAX, text);
    }
    char inner[SCRIPT_BRACKET_MAX + 1];
    // The copy ends where the bracket closes, so the inner parse stops at the end of its text and
    // cannot take operators that follow. In (a + b) * c it sees only a + b, and the cursor moves
    // on to * c.
    std::memcpy(inner, cursor, length);
    inner[length] = 0;
    cursor = close + 1;
    const char* innerCursor = inner;
    int32_t e = ParseNested(innerCursor, inner, SCRIPT_STACK_EXPRESSION);
    return AddExpression({static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(e)), 0, 0});
  }

  if (first == '"') {
    if (token.length > SCRIPT_TOKEN_MAX) {
      ReportScriptError("Literal string is too long (>1023 chars).  Starts:\n%.128s", token.text);
    }
    TScriptToken next;
    // A string has to be the last thing in its argument, so no operator may follow it. Peeking
    // leaves the comma or bracket for ParseNested to handle.
    if (!ScriptPeekToken(cursor, next) || !(Is(next, ',') || Is(next, ')'))) {
      ReportScriptError("Badly formed string expression:\n%s", text);
    }
    // Leaves out the quote at each end.
    int32_t reference = mLiterals.Add(token.start + 1, token.length - 2);
    return AddExpression({SCRIPT_EXPR_LITERAL, 0, reference});
  }

  int32_t minParams = 0, maxParams = 0;
  int32_t id = FindFunction(token.text, minParams, maxParams);
  if (id >= 0) {
    int32_t call = MakeFunctionCall(cursor, token.text, id, minParams, maxParams, text);
    return AddExpression({call, 0, 0});
  }
  if (ScriptIsIdentifier(token.text)) return AddExpression({VisibleVariable(token.text), 0, 0});
  ReportScriptError("Invalid LHS for expression %s", text);
}

int32_t CScriptHelper::ParseExpression(const char*& cursor, const char* text) {
  return ParseNested(cursor, text, SCRIPT_STACK_EXPRESSION);
}

// Every operator takes the rest of the line as its right operand, one level deeper.
int32_t CScriptHelper::ParseNested(const char*& cursor, const char* text, int32_t weight) {
  CNesting level(*this, weight, text);
  int32_t left = ParseOperand(cursor, text);
  const char* before = cursor;
  TScriptToken token;
  // The comma is consumed here, once for the whole argument: the outer levels of a + b, c return
  // without reading further.
  if (!ScriptNextToken(cursor, token) || Is(token, ',')) return left;
  if (Is(token, ')')) {
    cursor = before;  // the caller's bracket
    return left;
  }
  int32_t op = ScriptOperatorCode(token.text);
  // Only codes 14 to 22 may join operands. A test such as == (code 1), an assignment or an unknown
  // token (code 0) is refused here.
  if (op < eScriptArgSub || op > eScriptArgAnd) ReportScriptError("Invalid expression argument in %s", text);
  if (!ScriptSkipSeparators(cursor)) ReportScriptError("Missing RHS for expression %s", text);
  int32_t right = ParseNested(cursor, text, SCRIPT_STACK_EXPRESSION);
  // Starting from an empty array, a - b - c stores a, b and c as records 0, 1 and 2, then b - c as
  // record 3 and a - (3) as record 4, whose index is returned.
  return AddExpression({static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(left)), op, right});
}

// Leaves the variable lookup to the caller, which still has the word in `name`.
int32_t CScriptHelper::ParseLeftSide(const char*& cursor, const char* text, TScriptToken& name) {
  if (!ScriptNextToken(cursor, name)) ReportScriptError("Missing LHS variable in %s", text);
  int32_t minParams = 0, maxParams = 0;
  int32_t id = FindFunction(name.text, minParams, maxParams);
  if (id >= 0) return MakeFunctionCall(cursor, name.text, id, minParams, maxParams, text);
  if (!ScriptIsIdentifier(name.text)) ReportScriptError("Missing LHS variable in %s", text);
  return -1;
}

// The top record is returned by value and not stored here, though the records of its right side
// already are. For x += 2 it is the index of x, code 10 and the index of the constant's record.
TScriptExpression CScriptHelper::ParseAssignment(const char* line) {
  const char* cursor = line;
  TScriptToken token;
  int32_t call = ParseLeftSide(cursor, line, token);
  if (call >= 0) {
    if (ScriptNextToken(cursor, token)) ReportScriptError("Unexpected chars after function call...:\n%s", line);
    return {call, eScriptArgNone, 0};
  }
  int32_t variable = VisibleVariable(token.text);
  TScriptToken op;
  int32_t code = ScriptNextToken(cursor, op) ? ScriptOperatorCode(op.text) : eScriptArgNone;
  if (code < eScriptArgAssign || code > eScriptArgDivAssign) ReportScriptError("Invalid operator in assignment %s", line);
  // These two have no right operand, so the 0 is not a record index.
  if (code == eScriptArgIncrement || code == eScriptArgDecrement) return {variable, code, 0};
  return {variable, code, ParseExpression(cursor, line)};
}

TScriptExpression CScriptHelper::ParseTest(const char* text) {
  const char* cursor = text;
  TScriptToken token;
  int32_t left = ParseLeftSide(cursor, text, token);
  TScriptToken op;
  bool haveOp = ScriptNextToken(cursor, op);
  // Reached when ParseLeftSide took an unknown function name for an identifier and left its
  // bracket unread.
  if (haveOp && Is(op, '(')) {
    ReportScriptError("Invalid operator in test.  Found (, is function call not recognised?\n%s", text);
  }
  int32_t code = haveOp ? ScriptOperatorCode(op.text) : eScriptArgNone;
  if (code < eScriptArgEqual || code > eScriptArgLessEqual) ReportScriptError("Invalid operator in test:\n%s", text);
  // A name that is no function was a variable all along; it is looked up only now, so that a
  // call to an unknown function gets the message that says so.
  if (left < 0) left = VisibleVariable(token.text);
  return {left, code, ParseExpression(cursor, text)};
}

int32_t CScriptHelper::DeclareVariable(const TScriptToken& name) {
  // Both checks come before the lookup that may create the variable, so a refused name leaves no
  // new record behind.
  if (mVariables.Find(name.text, false) >= 0) ReportScriptCompileError("Redefinition of variable %s", name.text);
  int32_t minParams = 0, maxParams = 0;
  if (FindFunction(name.text, minParams, maxParams) >= 0) {
    ReportScriptCompileError("Variable with the same name as a function: %s", name.text);
  }
  int32_t v = mVariables.Find(name.text, true);
  TScriptVariable& record = mVariables.Get(v);
  // Until this is cleared, a reused hidden variable would not be found by the expressions that
  // follow.
  record.hidden = 0;
  record.local = 1;
  return v;
}
