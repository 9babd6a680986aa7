// Running a compiled FUNCTION: a walk over the run form of its blocks, statements, conditions
// and expressions (script/ScriptRunForm.cpp). All values are signed 32-bit integers and all
// arithmetic wraps at 32 bits; dividing by 0 gives the left value.

#include "script/CScript.h"

#include "kernel/KernelReport.h"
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

inline bool Compare(uint8_t test, int32_t l, int32_t r) {
  switch (test) {
    case eRunEqual: return l == r;
    case eRunNotEqual: return l != r;
    case eRunGreater: return l > r;
    case eRunLess: return l < r;
    case eRunGreaterEqual: return l >= r;
    default: return l <= r;
  }
}

struct TCallDepth {
  TCallDepth() { ++gScriptCallDepth; }
  ~TCallDepth() { --gScriptCallDepth; }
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

inline int32_t CCScript::Eval(int32_t index) {
  const TScriptNode& n = mNodes.mArray[index];
  if (n.run == eRunVariable) return mValues[n.a];
  if (n.run == eRunConstant) return n.a;
  return EvalNode(n);
}

int32_t CCScript::EvalNode(const TScriptNode& n) {
  switch (n.run) {
    case eRunConstant: return n.a;
    case eRunVariable: return mValues[n.a];
    case eRunString: return n.a;
    case eRunCall: return CallRecord(n.a);
    case eRunVariableAddConstant: return Add(mValues[n.a], n.b);
    case eRunVariableSubConstant: return Sub(mValues[n.a], n.b);
    case eRunVariableAddVariable: return Add(mValues[n.a], mValues[n.b]);
    case eRunVariableSubVariable: return Sub(mValues[n.a], mValues[n.b]);
    default: break;
  }
  // The left operand is always taken before the right one is evaluated.
  int32_t l = Eval(n.a);
  switch (n.run) {
    case eRunSub: return Sub(l, Eval(n.b));
    case eRunAdd: return Add(l, Eval(n.b));
    case eRunMod: return Mod(l, Eval(n.b));
    case eRunMul: return Mul(l, Eval(n.b));
    case eRunDiv: return Div(l, Eval(n.b));
    case eRunShiftLeft: return ShiftLeft(l, Eval(n.b));
    case eRunShiftRight: return ShiftRight(l, Eval(n.b));
    case eRunOr: return l | Eval(n.b);
    case eRunAnd: return l & Eval(n.b);
    default: break;
  }
  ReportScriptError("Invalid arg (%d) in expression.", n.run == eRunBadOperator ? n.a : -1);
}

bool CCScript::Test(int32_t index) {
  const TScriptNode& n = mNodes.mArray[index];
  int32_t l = Eval(n.a);
  int32_t r = Eval(n.b);
  if (n.run < eRunEqual || n.run > eRunLessEqual) ReportScriptError("Cannot test against result arg: %s (%d)", "?", n.run);
  return Compare(n.run, l, r);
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

inline void CCScript::ExecuteAction(uint8_t run, int32_t a, int32_t b) {
  switch (run) {
    case eRunAssign: {
      int32_t v = Eval(b);
      mValues[a] = v;
      return;
    }
    case eRunAssignConstant: mValues[a] = b; return;
    case eRunIncrement: mValues[a] = Add(mValues[a], 1); return;
    case eRunDecrement: mValues[a] = Sub(mValues[a], 1); return;
    case eRunAddAssignConstant: mValues[a] = Add(mValues[a], b); return;
    // The right side first, then the variable as it is after that.
    case eRunAddAssign: {
      int32_t v = Eval(b);
      mValues[a] = Add(mValues[a], v);
      return;
    }
    case eRunSubAssign: {
      int32_t v = Eval(b);
      mValues[a] = Sub(mValues[a], v);
      return;
    }
    case eRunMulAssign: {
      int32_t v = Eval(b);
      mValues[a] = Mul(mValues[a], v);
      return;
    }
    case eRunDivAssign: {
      int32_t v = Eval(b);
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

void CCScript::Execute(int32_t index) {
  const TScriptNode& n = mNodes.mArray[index];
  ExecuteAction(n.run, n.a, n.b);
}

int32_t CCScript::RunStatements(TScriptBlock& block, bool& returned) {
  TScriptStatement* s = block.statements.mArray;
  TScriptStatement* end = s + block.statementCount;
  for (; s != end; ++s) {
    gScriptCurrentStatement = s;
    switch (s->run) {
      case eRunBlock: {
        int32_t result = RunBlock(s->a, returned);
        if (returned) return result;
        break;
      }
      case eRunReturn: {
        int32_t result = Eval(s->a);
        returned = true;
        return result;
      }
      case eRunBreak:
        // A breakpoint for the debugger; it does not leave loops.
        break;
      default: ExecuteAction(s->run, s->a, s->b); break;
    }
  }
  return 0;
}

int32_t CCScript::RunBlock(int32_t index, bool& returned) {
  TScriptBlock& block = mBlocks.mArray[index];
  switch (block.run) {
    case eBlockOnce: return RunStatements(block, returned);
    case eBlockIf:
      if (EvaluateCondition(static_cast<int32_t>(block.condition))) return RunStatements(block, returned);
      if (block.elseBlock != SCRIPT_BLOCK_NONE) return RunBlock(static_cast<int32_t>(block.elseBlock), returned);
      return 0;
    case eBlockFor: {
      const TScriptFor& f = mFors.mArray[block.condition - SCRIPT_BLOCK_FOR];
      Execute(f.init);
      while (EvaluateCondition(f.test)) {
        int32_t result = RunStatements(block, returned);
        if (returned) return result;
        Execute(f.increment);
      }
      return 0;
    }
    default: {
      const TScriptFor& f = mFors.mArray[block.condition - SCRIPT_BLOCK_FOR];
      Execute(f.init);
      int32_t* variable = &mValues[block.loopVariable];
      for (;;) {
        int32_t l = *variable;
        if (!Compare(block.loopTest, l, Eval(block.loopBound))) return 0;
        int32_t result = RunStatements(block, returned);
        if (returned) return result;
        *variable = Add(*variable, block.loopStep);
      }
    }
  }
}

int32_t CCScript::CallRecord(int32_t index) {
  const TScriptCall& call = mHelper.Calls().mArray[index];
  int32_t args[SCRIPT_MAX_PARAMS];
  for (int32_t i = 0; i < call.count; ++i) args[i] = Eval(call.args[i]);
  if (call.id & SCRIPT_LOCAL_CALL) return RunFunction(call.id - SCRIPT_LOCAL_CALL, args, call.count);
  if (!mSystemHandler) return 0;
  return mSystemHandler->CallFunction(call.id, args, call.count, mCurrentInstance);
}

int32_t CCScript::RunFunction(int32_t index, const int32_t* values, int32_t count) {
  int32_t functions = GetFunctionCount();
  if (index >= functions || index < 0) {
    if (index == functions) return GetGlobal(values, count);
    if (index == functions + 1) return SetGlobal(values, count);
    KernelFatalError("function < mFunctions.NumElements()", __FILE__, __LINE__);
  }
  const TScriptFunction& f = mFunctions.mArray[index];
  bool profiled = gScriptProfiling;
  if (profiled) ScriptProfiler()->Begin(f.name, SCRIPT_PROFILE_FUNCTION, UINT32_MAX);
  if (count != f.paramCount) ReportScriptError("Failed to correctly call FUNCTION %s", f.name);
  if (!f.body) ReportScriptError("Trying to call a FUNCTION (%s) which doesn't have an attached block", f.name);
  if (gScriptCallDepth >= SCRIPT_MAX_CALL_DEPTH) {
    ReportScriptError("FUNCTION calls nested too deeply (max is %d): %s", SCRIPT_MAX_CALL_DEPTH, f.name);
  }
  TCallDepth depth;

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
  bool returned = false;
  int32_t result = RunBlock(f.body - 1, returned);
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
