// Running a compiled FUNCTION: a walk over the run form of its blocks, statements, conditions
// and expressions (script/ScriptRunForm.cpp). All values are signed 32-bit integers and all
// arithmetic wraps at 32 bits; dividing by 0 gives the left value.

#include "script/CScript.h"

#include "kernel/KernelReport.h"
#include "script/ScriptCallChain.h"
#include "script/ScriptError.h"
#include "script/ScriptInstance.h"
#include "script/ScriptProfiler.h"
#include "script/ScriptRunState.h"
#include "script/ScriptStrings.h"

#include <cstdio>

namespace {

inline int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }
inline int32_t Add(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t Sub(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t Mul(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
// By 0 the left value; the smallest value by -1 wraps back to itself.
inline int32_t Div(int32_t a, int32_t b) {
  if (b == 0) return a;
  if (b == -1) return Wrap(0u - static_cast<uint32_t>(a));
  return a / b;
}
inline int32_t Mod(int32_t a, int32_t b) {
  if (b == 0) return a;
  if (b == -1) return 0;
  return a % b;
}
inline int32_t ShiftLeft(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) << (b & 31)); }
inline int32_t ShiftRight(int32_t a, int32_t b) { return a >> (b & 31); }

struct TCallDepth {
  TCallDepth(const CCScript* script, int32_t function, int32_t stackWeight) : weight(stackWeight) {
    ScriptCallChainEnter(script, function);
    ++gScriptCallDepth;
    gScriptStackUse += weight;
  }
  ~TCallDepth() {
    --gScriptCallDepth;
    gScriptStackUse -= weight;
  }
  int32_t weight;
};

// The key of a global: the text of a script string, with "#index" for an indexed name.
bool GlobalKey(int32_t text, const int32_t* index, char* key, std::size_t size) {
  uint32_t handle = static_cast<uint32_t>(text);
  if (!ScriptStringIsValid(handle)) {
    ScriptStringText(handle);  // reports the bad handle
    return false;
  }
  if (index) {
    std::snprintf(key, size, "%s#%d", ScriptStringText(handle), *index);
  } else {
    std::snprintf(key, size, "%s", ScriptStringText(handle));
  }
  return true;
}

}  // namespace

#define SCRIPT_HOT inline __attribute__((always_inline))

SCRIPT_HOT int32_t CCScript::Eval(int32_t index) {
  const TScriptNode& n = mNodes.mArray[index];
  switch (n.run) {
    case eRunVariable: return mValues[n.a];
    case eRunConstant: return n.a;
    case eRunAddLeaves: return Add(*n.left, *n.right);
    case eRunSubLeaves: return Sub(*n.left, *n.right);
    case eRunCall: return CallRecord(n.a);
    // Sums and differences of calls and nested records, the commonest operators, without a
    // second dispatch; the left operand is taken first.
    case eRunAdd: {
      int32_t l = n.left ? *n.left : EvalOperand(n.a);
      return Add(l, n.right ? *n.right : EvalOperand(n.b));
    }
    case eRunSub: {
      int32_t l = n.left ? *n.left : EvalOperand(n.a);
      return Sub(l, n.right ? *n.right : EvalOperand(n.b));
    }
    default: return EvalNode(n);
  }
}

int32_t CCScript::EvalOperand(int32_t index) { return Eval(index); }

int32_t CCScript::CallRecord(int32_t index) { return CallRecordInline(index); }

SCRIPT_HOT int32_t CCScript::CallRecordInline(int32_t index) {
  const TScriptCall& call = mHelper.Calls().mArray[index];
  int32_t args[SCRIPT_MAX_PARAMS];
  for (int32_t i = 0; i < call.count; ++i) args[i] = Eval(call.args[i]);
  if (int32_t function = mCallBodies.mArray[index]; function >= 0) return RunBody(function, args);
  if (call.id & SCRIPT_LOCAL_CALL) return RunFunctionInline(call.id - SCRIPT_LOCAL_CALL, args, call.count);
  if (!mSystemHandler) return 0;
  return mSystemHandler->CallFunction(call.id, args, call.count, mCurrentInstance);
}

// The left operand is always taken before the right one is evaluated.
#define SCRIPT_LEFT(n) ((n).left ? *(n).left : Eval((n).a))
#define SCRIPT_RIGHT(n) ((n).right ? *(n).right : Eval((n).b))
#define SCRIPT_BINARY(n, op)      \
  {                               \
    int32_t l = SCRIPT_LEFT(n);   \
    return op(l, SCRIPT_RIGHT(n)); \
  }

namespace {
inline int32_t Or(int32_t a, int32_t b) { return a | b; }
inline int32_t And(int32_t a, int32_t b) { return a & b; }
}  // namespace

int32_t CCScript::EvalNode(const TScriptNode& n) {
  switch (n.run) {
    case eRunConstant: return n.a;
    case eRunVariable: return mValues[n.a];
    case eRunString: return n.a;
    case eRunCall: return CallRecordInline(n.a);
    case eRunAddLeaves: return Add(*n.left, *n.right);
    case eRunSubLeaves: return Sub(*n.left, *n.right);
    case eRunSub: SCRIPT_BINARY(n, Sub)
    case eRunAdd: SCRIPT_BINARY(n, Add)
    case eRunMod: SCRIPT_BINARY(n, Mod)
    case eRunMul: SCRIPT_BINARY(n, Mul)
    case eRunDiv: SCRIPT_BINARY(n, Div)
    case eRunShiftLeft: SCRIPT_BINARY(n, ShiftLeft)
    case eRunShiftRight: SCRIPT_BINARY(n, ShiftRight)
    case eRunOr: SCRIPT_BINARY(n, Or)
    case eRunAnd: SCRIPT_BINARY(n, And)
    default: break;
  }
  ReportScriptError("Invalid arg (%d) in expression.", n.run == eRunBadOperator ? n.a : -1);
}

SCRIPT_HOT bool CCScript::Test(int32_t index) {
  const TScriptNode& n = mNodes.mArray[index];
  int32_t l = SCRIPT_LEFT(n);
  int32_t r = SCRIPT_RIGHT(n);
  switch (n.run) {
    case eRunEqual: return l == r;
    case eRunNotEqual: return l != r;
    case eRunGreater: return l > r;
    case eRunLess: return l < r;
    case eRunGreaterEqual: return l >= r;
    case eRunLessEqual: return l <= r;
    default: ReportScriptError("Cannot test against result arg: %s (%d)", "?", n.run);
  }
}

bool CCScript::EvaluateCondition(int32_t index) {
  for (;;) {
    const TScriptCondition& c = mConditions.mArray[index];
    bool result = c.test < SCRIPT_CONDITION_SUB ? Test(static_cast<int32_t>(c.test))
                                                : EvaluateCondition(static_cast<int32_t>(c.test - SCRIPT_CONDITION_SUB));
    switch (c.join) {
      case SCRIPT_JOIN_NONE: return result;
      case SCRIPT_JOIN_AND:
        if (!result) return false;
        break;
      case SCRIPT_JOIN_OR:
        if (result) return true;
        break;
      default: KernelFatalError("t.op == 2", __FILE__, __LINE__);
    }
    index = c.next;
  }
}

#define SCRIPT_VALUE(right, b) ((right) ? *(right) : Eval(b))

SCRIPT_HOT void CCScript::ExecuteAction(uint8_t run, int32_t a, int32_t b, const int32_t* right) {
  switch (run) {
    case eRunAssign: {
      int32_t v = SCRIPT_VALUE(right, b);
      mValues[a] = v;
      return;
    }
    case eRunAssignConstant: mValues[a] = b; return;
    case eRunIncrement: mValues[a] = Add(mValues[a], 1); return;
    case eRunDecrement: mValues[a] = Sub(mValues[a], 1); return;
    case eRunAddAssignConstant: mValues[a] = Add(mValues[a], b); return;
    // The right side first, then the variable as it is after that.
    case eRunAddAssign: {
      int32_t v = SCRIPT_VALUE(right, b);
      mValues[a] = Add(mValues[a], v);
      return;
    }
    case eRunSubAssign: {
      int32_t v = SCRIPT_VALUE(right, b);
      mValues[a] = Sub(mValues[a], v);
      return;
    }
    case eRunMulAssign: {
      int32_t v = SCRIPT_VALUE(right, b);
      mValues[a] = Mul(mValues[a], v);
      return;
    }
    case eRunDivAssign: {
      int32_t v = SCRIPT_VALUE(right, b);
      mValues[a] = Div(mValues[a], v);
      return;
    }
    case eRunCall: CallRecord(a); return;
    case eRunExpressionLhs: ReportScriptError("Expression on the lhs of an assignment!!");
    case eRunBadAssign:
      ReportScriptError("Cannot execute a prereq arg: %s (%d)", ScriptOperatorText(b), b);
    default: ReportScriptError("Cannot execute a prereq arg: %s (%d)", "?", 0);
  }
}

CCScript::TRun CCScript::RunStatements(TScriptBlock& block) { return RunStatementsInline(block); }

// A block of assignments and calls only: nothing in it can leave early.
SCRIPT_HOT void CCScript::RunActions(const TScriptBlock& block) {
  TScriptStatement* s = block.statements.mArray;
  for (TScriptStatement* end = s + block.statementCount; s != end; ++s) {
    gScriptCurrentStatement = s;
    ExecuteAction(s->run, s->a, s->b, s->right);
  }
}

SCRIPT_HOT CCScript::TRun CCScript::RunStatementsInline(TScriptBlock& block) {
  TScriptStatement* s = block.statements.mArray;
  TScriptStatement* end = s + block.statementCount;
  for (; s != end; ++s) {
    gScriptCurrentStatement = s;
    switch (s->run) {
      case eRunIf: {
        TScriptBlock& nested = mBlocks.mArray[s->a];
        TRun run;
        if (Test(s->b)) {
          // A guard that only returns, the commonest IF of all, runs here.
          if (nested.statementCount == 1 && nested.statements.mArray[0].run == eRunReturn) {
            gScriptCurrentStatement = nested.statements.mArray;
            return {Eval(nested.statements.mArray[0].a), true};
          }
          run = RunStatements(nested);
        } else if (nested.elseBlock != SCRIPT_BLOCK_NONE) {
          // An ELSE block has no condition of its own.
          run = RunStatements(mBlocks.mArray[nested.elseBlock]);
        } else {
          break;
        }
        if (run.returned) return run;
        break;
      }
      case eRunBlock: {
        TRun run = RunBlock(s->a);
        if (run.returned) return run;
        break;
      }
      case eRunReturn: return {Eval(s->a), true};
      case eRunBreak:
        // A breakpoint for the debugger; it does not leave loops.
        break;
      default: ExecuteAction(s->run, s->a, s->b, s->right); break;
    }
  }
  return {0, false};
}

template <uint8_t kTest>
CCScript::TRun CCScript::RunCounted(TScriptBlock& block) {
  int32_t* variable = &mValues[block.loopVariable];
  const int32_t* bound = block.loopBoundValue;
  for (;;) {
    int32_t l = *variable;
    int32_t r = bound ? *bound : Eval(block.loopBound);
    bool pass;
    if constexpr (kTest == eRunLess) pass = l < r;
    if constexpr (kTest == eRunLessEqual) pass = l <= r;
    if constexpr (kTest == eRunGreater) pass = l > r;
    if constexpr (kTest == eRunGreaterEqual) pass = l >= r;
    if constexpr (kTest == eRunNotEqual) pass = l != r;
    if constexpr (kTest == eRunEqual) pass = l == r;
    if (!pass) return {0, false};
    if (block.actionsOnly) {
      RunActions(block);
    } else {
      TRun run = RunStatements(block);
      if (run.returned) return run;
    }
    *variable = Add(*variable, block.loopStep);
  }
}

CCScript::TRun CCScript::RunBlock(int32_t index) {
  TScriptBlock& block = mBlocks.mArray[index];
  switch (block.run) {
    case eBlockOnce: return RunStatements(block);
    case eBlockIf:
      if (EvaluateCondition(static_cast<int32_t>(block.condition))) return RunStatements(block);
      if (block.elseBlock != SCRIPT_BLOCK_NONE) return RunBlock(static_cast<int32_t>(block.elseBlock));
      return {0, false};
    case eBlockFor: {
      const int32_t test = block.testNode;
      const int32_t condition = mFors.mArray[block.condition - SCRIPT_BLOCK_FOR].test;
      ExecuteAction(block.init);
      while (test >= 0 ? Test(test) : EvaluateCondition(condition)) {
        if (block.actionsOnly) {
          RunActions(block);
        } else {
          TRun run = RunStatements(block);
          if (run.returned) return run;
        }
        ExecuteAction(block.step);
      }
      return {0, false};
    }
    default: {
      ExecuteAction(block.init);
      switch (block.loopTest) {
        case eRunLess: return RunCounted<eRunLess>(block);
        case eRunLessEqual: return RunCounted<eRunLessEqual>(block);
        case eRunGreater: return RunCounted<eRunGreater>(block);
        case eRunGreaterEqual: return RunCounted<eRunGreaterEqual>(block);
        case eRunNotEqual: return RunCounted<eRunNotEqual>(block);
        default: return RunCounted<eRunEqual>(block);
      }
    }
  }
}

int32_t CCScript::RunFunction(int32_t index, const int32_t* values, int32_t count) {
  return RunFunctionInline(index, values, count);
}

SCRIPT_HOT int32_t CCScript::RunFunctionInline(int32_t index, const int32_t* values, int32_t count) {
  int32_t functions = GetFunctionCount();
  if (index >= functions || index < 0) {
    if (index == functions) return GetGlobal(values, count);
    if (index == functions + 1) return SetGlobal(values, count);
    KernelFatalError("function < mFunctions.NumElements()", __FILE__, __LINE__);
  }
  const TScriptFunction& f = mFunctions.mArray[index];
  if (count != f.paramCount || !f.body) [[unlikely]] {
    if (gScriptProfiling) ScriptProfiler()->Begin(f.name, SCRIPT_PROFILE_FUNCTION, UINT32_MAX);
    if (count != f.paramCount) ReportScriptError("Failed to correctly call FUNCTION %s", f.name);
    ReportScriptError("Trying to call a FUNCTION (%s) which doesn't have an attached block", f.name);
  }
  return RunBody(index, values);
}

// A FUNCTION with a body, called with as many values as it has parameters.
SCRIPT_HOT int32_t CCScript::RunBody(int32_t index, const int32_t* values) {
  const TScriptFunction& f = mFunctions.mArray[index];
  bool profiled = gScriptProfiling;
  if (profiled) ScriptProfiler()->Begin(f.name, SCRIPT_PROFILE_FUNCTION, UINT32_MAX);
  if (gScriptCallDepth >= SCRIPT_MAX_CALL_DEPTH) {
    ReportScriptError("FUNCTION calls nested too deeply (max is %d): %s", SCRIPT_MAX_CALL_DEPTH, f.name);
  }
  if (gScriptStackUse + f.stackWeight > SCRIPT_STACK_BUDGET) {
    ReportScriptError("FUNCTION calls nested too deeply with their blocks and expressions: %s", f.name);
  }
  TCallDepth depth(this, index, f.stackWeight);

  // Parameters and locals live in the script: keep the caller's values and put them back in
  // reverse order, so a name saved twice (a parameter declared twice) ends as it began.
  int32_t saved[SCRIPT_MAX_PARAMS + SCRIPT_MAX_LOCALS];
  int32_t* v = mValues;
  int n = 0;
  for (int32_t i = 0; i < f.paramCount; ++i) {
    saved[n++] = v[f.paramVariables[i]];
    v[f.paramVariables[i]] = values[i];
  }
  for (int32_t i = 0; i < f.localCount; ++i) {
    saved[n++] = v[f.localVariables[i]];
    v[f.localVariables[i]] = 0;
  }
  int32_t result = RunStatementsInline(mBlocks.mArray[f.body - 1]).value;  // a body always runs once
  for (int32_t i = f.localCount; i-- > 0;) v[f.localVariables[i]] = saved[--n];
  for (int32_t i = f.paramCount; i-- > 0;) v[f.paramVariables[i]] = saved[--n];
  if (profiled) ScriptProfiler()->End();
  return result;
}

int32_t CCScript::CallFunction(int32_t index, const int32_t* values, int32_t count, CScriptInstance* /*context*/) {
  return RunFunction(index, values, count);
}

int32_t CCScript::CallWithContext(int32_t index, const int32_t* values, int32_t count, CScriptInstance* instance) {
  if (!instance) KernelFatalError("context", __FILE__, __LINE__);
  struct TRestore {
    CCScript* script;
    CScriptInstance* previous;
    ~TRestore() { script->mCurrentInstance = previous; }
  } restore{this, mCurrentInstance};
  mCurrentInstance = instance;
  return CallFunction(index, values, count, instance);
}

int32_t CCScript::GetGlobal(const int32_t* values, int32_t count) {
  if (!mCurrentInstance || count < 1) return 0;
  char key[SCRIPT_STRING_TRANSIENT_MAX + 16];
  if (!GlobalKey(values[0], count >= 2 ? &values[1] : nullptr, key, sizeof key)) return 0;
  return mCurrentInstance->GetGlobals().GetGlobal(key);
}

int32_t CCScript::SetGlobal(const int32_t* values, int32_t count) {
  if (!mCurrentInstance) return 0;
  if (count < 2) {
    KernelWarning("Invalid param count for SetGlobal.");
    return 0;
  }
  char key[SCRIPT_STRING_TRANSIENT_MAX + 16];
  if (!GlobalKey(values[0], count >= 3 ? &values[2] : nullptr, key, sizeof key)) return 0;
  mCurrentInstance->GetGlobals().SetGlobal(key, values[1]);
  return 0;
}
