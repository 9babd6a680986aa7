// Running a compiled FUNCTION: a loop over the operations of its body, which evaluates the
// nodes of its expressions (script/ScriptRunForm.cpp). All values are signed 32-bit integers and
// all arithmetic wraps at 32 bits; dividing by 0 gives the left value.

#include "script/CScript.h"

#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptCallChain.h"
#include "script/ScriptDebugger.h"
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
    if (gScriptCallDepth++ == 0) ScriptStepOutermostCallSerial();
    gScriptStackUse += weight;
  }
  ~TCallDepth() {
    if (--gScriptCallDepth == 0) ScriptStepOutermostCallSerial();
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

namespace {
inline int32_t Or(int32_t a, int32_t b) { return a | b; }
inline int32_t And(int32_t a, int32_t b) { return a & b; }
}  // namespace

// The left operand is always taken before the right one is evaluated.
// (Plain reads here, not Operand: the nested expressions recurse through these, and each level's
// frame must stay as small as the stack weights count on.)
#define SCRIPT_LEFT(n) ((n).left ? *(n).left : Eval((n).a))
#define SCRIPT_RIGHT(n) ((n).right ? *(n).right : Eval((n).b))
#define SCRIPT_BINARY(kind, op)     \
  case eRun##kind: {                \
    int32_t l = SCRIPT_LEFT(n);     \
    return op(l, SCRIPT_RIGHT(n));  \
  }                                 \
  case eRun##kind##Leaves: return op(*n.left, *n.right);

// An operand: read straight from its variable or constant, or evaluated. A call, the commonest
// operand to evaluate, is made from here: a branch at each place that takes operands, which the
// processor predicts place by place, rather than through the one shared switch of Eval.
SCRIPT_HOT int32_t CCScript::Operand(const int32_t* value, int32_t index) {
  if (value) return *value;
  const TScriptNode& n = mNodes.mArray[index];
  if (static_cast<uint8_t>(n.run - eRunCall) > eRunArrayIndexed - eRunCall) return Eval(index);
  switch (n.run) {
    case eRunArrayEntry: return ArrayEntry(n);
    case eRunArrayIndexed: return ArrayIndexed(n);
    case eRunArrayLeaves: return ArrayLeaves(n.a);
    case eRunCall: return Call<false>(n.a);
    case eRunCallLeaves: return Call<true>(n.a);
    case eRunCallBody: return CallBody<false>(mCallRuns.mArray[n.a]);
    case eRunCallBodyLeaves: return CallBody<true>(mCallRuns.mArray[n.a]);
    default: return Eval(index);
  }
}

int32_t CCScript::Eval(int32_t index) {
  const TScriptNode& n = mNodes.mArray[index];
  switch (n.run) {
    case eRunVariable: return mValues[n.a];
    case eRunConstant: return n.a;
    case eRunString: return n.a;
    case eRunCall: return Call<false>(n.a);
    case eRunCallLeaves: return Call<true>(n.a);
    case eRunCallBody: return CallBody<false>(mCallRuns.mArray[n.a]);
    case eRunCallBodyLeaves: return CallBody<true>(mCallRuns.mArray[n.a]);
    case eRunArrayLeaves: return EvalArrayLeaves(n.a);
    case eRunArrayEntry: return ArrayEntry(n);
    case eRunArrayIndexed: return ArrayIndexed(n);
    case eRunSubCall ... eRunAndCall: return EvalCallLeft(n);
    SCRIPT_BINARY(Sub, Sub)
    SCRIPT_BINARY(Add, Add)
    SCRIPT_BINARY(Mod, Mod)
    SCRIPT_BINARY(Mul, Mul)
    SCRIPT_BINARY(Div, Div)
    SCRIPT_BINARY(ShiftLeft, ShiftLeft)
    SCRIPT_BINARY(ShiftRight, ShiftRight)
    SCRIPT_BINARY(Or, Or)
    SCRIPT_BINARY(And, And)
    default: break;
  }
  ReportScriptError("Invalid arg (%d) in expression.", n.run == eRunBadOperator ? n.a : -1);
}

// Apart from Eval, whose frame each level of a nested expression holds: the call first, then
// the right operand as it is after it.
int32_t CCScript::EvalCallLeft(const TScriptNode& n) {
  int32_t l = Call<true>(n.a);
  int32_t r = *n.right;
  switch (n.run) {
    case eRunSubCall: return Sub(l, r);
    case eRunAddCall: return Add(l, r);
    case eRunModCall: return Mod(l, r);
    case eRunMulCall: return Mul(l, r);
    case eRunDivCall: return Div(l, r);
    case eRunShiftLeftCall: return ShiftLeft(l, r);
    case eRunShiftRightCall: return ShiftRight(l, r);
    case eRunOrCall: return Or(l, r);
    default: return And(l, r);
  }
}

// The arguments in order, each read or evaluated straight into the array the call is given; or,
// when they are all leaves, only read, with no script code run before the call.
template <bool kLeaves>
SCRIPT_HOT void CCScript::Arguments(const TScriptCallRun& run, int32_t* args) {
  if constexpr (kLeaves) {
    for (int32_t i = 0; i < run.count; ++i) args[i] = *run.values[i];
  } else {
#pragma GCC unroll 12
    for (int32_t i = 0; i < run.count; ++i) args[i] = Operand(run.values[i], run.nodes[i]);
  }
}

// A built-in's call stays short; a FUNCTION's, with its saved variables, is made apart.
template <bool kLeaves>
int32_t CCScript::Call(int32_t index) {
  const TScriptCallRun& run = mCallRuns.mArray[index];
  if (run.body >= 0) return CallBody<kLeaves>(run);
  int32_t args[SCRIPT_MAX_PARAMS];
  Arguments<kLeaves>(run, args);
  // An array entry in range is read or written here, as ArrayLeaves does, once the arguments
  // are worked out: a modder indexes with expressions (GetArray(j + 1)) and nests calls
  // (SetArray(j, GetArray(j + 1))) as often as with plain variables.
  const TScriptArrayCall& array = run.array;
  if (array.entries) {
    const auto entry = static_cast<uint32_t>(args[0]);
    const auto which = array.arrayArg < 0 ? 0u : static_cast<uint32_t>(args[array.arrayArg]);
    if (entry < array.length && which < array.arrays && !gScriptProfiling) {
      int32_t& value = array.entries[which * array.length + entry];
      if (array.valueArg < 0) return value;
      value = args[array.valueArg];
      return 0;
    }
  }
  return run.entry(run.handler, run.id, args, run.count, mCurrentInstance);
}

// An array entry in range is read or written here, without a call: scripts that keep their
// data in the handler's arrays (sorts, searches, tables) spend most of their time on these.
// Out of range, or while calls are profiled, the built-in itself is called.
SCRIPT_HOT int32_t CCScript::ArrayLeaves(int32_t index) {
  const TScriptCallRun& run = mCallRuns.mArray[index];
  const TScriptArrayCall& array = run.array;
  const auto entry = static_cast<uint32_t>(*run.values[0]);
  const auto which = array.arrayArg < 0 ? 0u : static_cast<uint32_t>(*run.values[array.arrayArg]);
  if (entry < array.length && which < array.arrays && !gScriptProfiling) {
    int32_t& value = array.entries[which * array.length + entry];
    if (array.valueArg < 0) return value;
    value = *run.values[array.valueArg];
    return 0;
  }
  return Call<true>(index);
}

int32_t CCScript::EvalArrayLeaves(int32_t index) { return ArrayLeaves(index); }

// An entry of an array known before the script runs: its index checked against the length, and
// read where it lies, as a variable is; outside, or while calls are profiled, the built-in is called.
SCRIPT_HOT int32_t CCScript::ArrayEntry(const TScriptNode& n) {
  const auto entry = static_cast<uint32_t>(*n.left);
  if (entry < static_cast<uint32_t>(n.a) && !gScriptProfiling) [[likely]] return n.right[entry];
  return Call<true>(n.b);
}

// The same with the index worked out first (GetArray(j + 1)); the record's other arguments are
// leaves. Outside, the built-in is called with the index as it came out, never evaluated again.
int32_t CCScript::ArrayIndexed(const TScriptNode& n) {
  // An index next to a variable (j + 1, j - 1) is the common one: worked out here, without Eval.
  const TScriptNode& index = mNodes.mArray[n.a];
  uint32_t entry;
  if (index.run == eRunAddLeaves) {
    entry = static_cast<uint32_t>(*index.left) + static_cast<uint32_t>(*index.right);
  } else if (index.run == eRunSubLeaves) {
    entry = static_cast<uint32_t>(*index.left) - static_cast<uint32_t>(*index.right);
  } else {
    entry = static_cast<uint32_t>(Eval(n.a));
  }
  const TScriptCallRun& run = mCallRuns.mArray[n.b];
  if (entry < run.array.length && !gScriptProfiling) [[likely]] return n.right[entry];
  int32_t args[SCRIPT_MAX_PARAMS];
  args[0] = static_cast<int32_t>(entry);
  for (int32_t i = 1; i < run.count; ++i) args[i] = *run.values[i];
  return run.entry(run.handler, run.id, args, run.count, mCurrentInstance);
}

// Apart from Execute, whose frame each FUNCTION called in a script's own recursion holds.
void CCScript::ArraySetIndexed(const TScriptOp& op) {
  // The arguments in their order: the index, then the value (the others are leaves).
  const TScriptCallRun& run = mCallRuns.mArray[op.a];
  const int32_t entry = Operand(op.left, run.nodes[0]);
  const int32_t value = Operand(op.right, run.nodes[run.array.valueArg]);
  if (static_cast<uint32_t>(entry) < run.array.length && !gScriptProfiling) [[likely]] {
    op.slot[static_cast<uint32_t>(entry)] = value;
  } else {
    ArraySetOutside(run, entry, value);
  }
}

void CCScript::ArraySetOutside(const TScriptCallRun& run, int32_t entry, int32_t value) {
  int32_t args[SCRIPT_MAX_PARAMS];
  for (int32_t i = 0; i < run.count; ++i) args[i] = run.values[i] ? *run.values[i] : 0;
  args[0] = entry;
  args[run.array.valueArg] = value;
  run.entry(run.handler, run.id, args, run.count, mCurrentInstance);
}


template <bool kLeaves>
int32_t CCScript::CallBody(const TScriptCallRun& run) {
  int32_t args[SCRIPT_MAX_PARAMS];
  Arguments<kLeaves>(run, args);
  return RunBody(run.body, args);
}

// The script's own calls that are no plain FUNCTION call: GetGlobal, SetGlobal, and the calls
// that report their error when they are made.
int32_t CCScript::CallOwn(CScriptFunctionHandler* self, int32_t index, const int32_t* values, int32_t count,
                          CScriptInstance* /*context*/) {
  return static_cast<CCScript*>(self)->RunFunction(index, values, count);
}

// A script compiled without a system handler: a built-in call gives 0, as it always has.
int32_t CCScript::CallWithoutHandler(CScriptFunctionHandler*, int32_t, const int32_t*, int32_t, CScriptInstance*) {
  return 0;
}

SCRIPT_HOT bool CCScript::Test(int32_t index) {
  const TScriptNode& n = mNodes.mArray[index];
  // A call on either side, an array entry above all, is made without Eval's dispatch.
  int32_t l = Operand(n.left, n.a);
  int32_t r = Operand(n.right, n.b);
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

void CCScript::ActionError(int32_t index) {
  const TScriptNode& n = mNodes.mArray[index];
  if (n.run == eRunExpressionLhs) ReportScriptError("Expression on the lhs of an assignment!!");
  if (n.run == eRunBadAssign) ReportScriptError("Cannot execute a prereq arg: %s (%d)", ScriptOperatorText(n.b), n.b);
  ReportScriptError("Cannot execute a prereq arg: %s (%d)", "?", 0);
}

// Steps through a FUNCTION body's operations from `entry` to its RETURN or its end. Each
// operation jumps straight to the next one's code (a jump per operation, which the processor
// predicts per operation, rather than one shared switch).
int32_t CCScript::Execute(int32_t entry) {
  static const void* const kLabels[eOpCount] = {
#define SCRIPT_OP_PLAIN(name) &&Op##name,
#define SCRIPT_OP_MARKABLE(name) &&Op##name, &&Op##name##Marked,
      SCRIPT_OPS(SCRIPT_OP_PLAIN, SCRIPT_OP_MARKABLE)
#undef SCRIPT_OP_PLAIN
#undef SCRIPT_OP_MARKABLE
  };
  if (entry < 0) {
    // Called once after the run form is laid out: each operation learns its code's address.
    // While the script's debugger watches, every statement's first operation goes past it
    // first; unwatched, a statement costs nothing more.
    for (TScriptOp& op : mCode) {
      op.code = kLabels[op.op];
      if (entry == SCRIPT_EXECUTE_WATCH && op.statement && op.op != eOpBreakMarked) op.code = &&OpWatched;
      const bool jumps = (op.op >= eOpIfEqual && op.op <= eOpJump) || op.op >= eOpStepEqual;
      if (jumps) op.target = mCode.mArray + op.a;
    }
    return 0;
  }
  const TScriptOp* const code = mCode.mArray;
  const TScriptOp* ip = code + entry;

#define SCRIPT_DISPATCH goto* ip->code
#define SCRIPT_NEXT \
  ++ip;             \
  SCRIPT_DISPATCH
#define SCRIPT_JUMP \
  ip = ip->target;  \
  SCRIPT_DISPATCH
// The Marked form makes its statement current and goes on as the plain form.
#define SCRIPT_MARKABLE(name)                   \
  Op##name##Marked:                             \
  gScriptCurrentStatement = ip->statement;      \
  Op##name:
#define SCRIPT_ASSIGN(kind)                                \
  SCRIPT_MARKABLE(Assign##kind)                            \
  *ip->slot = kind(*ip->left, *ip->right);                 \
  SCRIPT_NEXT;
#define SCRIPT_COMPOUND(kind)                                          \
  SCRIPT_MARKABLE(kind##Assign) {                                      \
    int32_t v = Operand(ip->right, ip->a);                  \
    *ip->slot = kind(*ip->slot, v);                                    \
    SCRIPT_NEXT;                                                       \
  }
#define SCRIPT_IF(kind, compare)                  \
  SCRIPT_MARKABLE(If##kind)                       \
  if (*ip->left compare *ip->right) {             \
    SCRIPT_JUMP;                                  \
  }                                               \
  SCRIPT_NEXT;
#define SCRIPT_STEP(kind, compare)                   \
  Op##Step##kind : {                                 \
    int32_t v = Add(*ip->slot, *ip->left);           \
    *ip->slot = v;                                   \
    if (v compare *ip->right) {                      \
      SCRIPT_JUMP;                                   \
    }                                                \
    SCRIPT_NEXT;                                     \
  }

  SCRIPT_DISPATCH;

  SCRIPT_MARKABLE(Nop)
  SCRIPT_NEXT;
OpWatched:
  gScriptCurrentStatement = ip->statement;
  ScriptDebugStatement(this, ip->statement);
  goto* kLabels[ip->op - 1];  // the operation's unmarked form
  // BREAK stops (or logs) on its own, whether a debugger watches or not.
OpBreakMarked:
  gScriptCurrentStatement = ip->statement;
  ScriptDebugStatement(this, ip->statement);
OpBreak:
  SCRIPT_NEXT;
  SCRIPT_MARKABLE(Assign) {
    int32_t v = Operand(nullptr, ip->a);
    *ip->slot = v;
    SCRIPT_NEXT;
  }
  SCRIPT_MARKABLE(AssignValue)
  *ip->slot = *ip->right;
  SCRIPT_NEXT;
  SCRIPT_ASSIGN(Sub)
  SCRIPT_ASSIGN(Add)
  SCRIPT_ASSIGN(Mod)
  SCRIPT_ASSIGN(Mul)
  SCRIPT_ASSIGN(Div)
  SCRIPT_ASSIGN(ShiftLeft)
  SCRIPT_ASSIGN(ShiftRight)
  SCRIPT_ASSIGN(Or)
  SCRIPT_ASSIGN(And)
  SCRIPT_MARKABLE(AddValue)
  *ip->slot = Add(*ip->slot, *ip->right);
  SCRIPT_NEXT;
  // The right side first, then the variable as it is after that.
  SCRIPT_COMPOUND(Add)
  SCRIPT_COMPOUND(Sub)
  SCRIPT_COMPOUND(Mul)
  SCRIPT_COMPOUND(Div)
  SCRIPT_MARKABLE(Call)
  Call<false>(ip->a);
  SCRIPT_NEXT;
  SCRIPT_MARKABLE(CallLeaves)
  if (mCallRuns.mArray[ip->a].array.entries) {
    ArrayLeaves(ip->a);
  } else {
    Call<true>(ip->a);
  }
  SCRIPT_NEXT;
  SCRIPT_MARKABLE(ArrayGet) {
    const auto entry = static_cast<uint32_t>(*ip->left);
    *ip->slot = entry < static_cast<uint32_t>(ip->a) && !gScriptProfiling ? ip->right[entry] : Call<true>(ip->b);
    SCRIPT_NEXT;
  }
  SCRIPT_MARKABLE(ArraySet) {
    const auto entry = static_cast<uint32_t>(*ip->left);
    if (entry < static_cast<uint32_t>(ip->a) && !gScriptProfiling) [[likely]] {
      ip->slot[entry] = *ip->right;
    } else {
      Call<true>(ip->b);
    }
    SCRIPT_NEXT;
  }
  SCRIPT_MARKABLE(ArraySetIndexed)
  ArraySetIndexed(*ip);
  SCRIPT_NEXT;
  SCRIPT_MARKABLE(Fail)
  ActionError(ip->a);
  SCRIPT_MARKABLE(Return)
  return Operand(ip->right, ip->a);
  SCRIPT_IF(Equal, ==)
  SCRIPT_IF(NotEqual, !=)
  SCRIPT_IF(Greater, >)
  SCRIPT_IF(Less, <)
  SCRIPT_IF(GreaterEqual, >=)
  SCRIPT_IF(LessEqual, <=)
  SCRIPT_MARKABLE(IfTest)
  if (Test(ip->b)) {
    SCRIPT_JUMP;
  }
  SCRIPT_NEXT;
  SCRIPT_MARKABLE(UnlessTest)
  if (!Test(ip->b)) {
    SCRIPT_JUMP;
  }
  SCRIPT_NEXT;
OpJump:
  SCRIPT_JUMP;
OpEnd:
  return 0;
  SCRIPT_STEP(Equal, ==)
  SCRIPT_STEP(NotEqual, !=)
  SCRIPT_STEP(Greater, >)
  SCRIPT_STEP(Less, <)
  SCRIPT_STEP(GreaterEqual, >=)
  SCRIPT_STEP(LessEqual, <=)

#undef SCRIPT_DISPATCH
#undef SCRIPT_NEXT
#undef SCRIPT_JUMP
#undef SCRIPT_MARKABLE
#undef SCRIPT_ASSIGN
#undef SCRIPT_COMPOUND
#undef SCRIPT_IF
#undef SCRIPT_STEP
}

void CCScript::WatchStatements(bool on) { Execute(on ? SCRIPT_EXECUTE_WATCH : SCRIPT_EXECUTE_LAY_OUT); }

int32_t CCScript::RunFunction(int32_t index, const int32_t* values, int32_t count) {
  struct TEnded {
    CScriptFunctionHandler* handler;
    ~TEnded() {
      if (handler) handler->ProgramCallEnded();
    }
  } ended{mSystemHandler};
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
  if (gScriptProfiling) [[unlikely]]
    return RunBodyProfiled(index, values);
  return BindAndRun(index, values);
}

SCRIPT_HOT int32_t CCScript::BindAndRun(int32_t index, const int32_t* values) {
  const TScriptFrame& frame = mFrames[static_cast<std::size_t>(index)];
  if (gScriptCallDepth >= SCRIPT_MAX_CALL_DEPTH || gScriptStackUse + frame.stackWeight > SCRIPT_STACK_BUDGET)
      [[unlikely]] {
    const char* name = mFunctions.mArray[index].name;
    if (gScriptCallDepth >= SCRIPT_MAX_CALL_DEPTH) {
      ReportScriptError("FUNCTION calls nested too deeply (max is %d): %s", SCRIPT_MAX_CALL_DEPTH, name);
    }
    ReportScriptError("FUNCTION calls nested too deeply with their blocks and expressions: %s", name);
  }
  TCallDepth depth(this, index, frame.stackWeight);

  // Parameters and locals live in the script: keep the caller's values and put them back in
  // reverse order, so a name saved twice (a parameter declared twice) ends as it began.
  int32_t saved[SCRIPT_MAX_PARAMS + SCRIPT_MAX_LOCALS];
  int32_t* const* const slots = frame.slots;
  const int32_t params = frame.paramCount, count = frame.slotCount;
#pragma GCC unroll 1
  for (int32_t i = 0; i < params; ++i) {
    saved[i] = *slots[i];
    *slots[i] = values[i];
  }
#pragma GCC unroll 1
  for (int32_t i = params; i < count; ++i) {
    saved[i] = *slots[i];
    *slots[i] = 0;
  }
  const int32_t result = Execute(frame.code);
#pragma GCC unroll 1
  for (int32_t i = count; i-- > 0;) *slots[i] = saved[i];
  return result;
}

// The same call while calls are profiled: timed from before its checks to after its values are
// put back.
int32_t CCScript::RunBodyProfiled(int32_t index, const int32_t* values) {
  ScriptProfiler()->Begin(mFunctions.mArray[index].name, SCRIPT_PROFILE_FUNCTION, UINT32_MAX);
  const int32_t result = BindAndRun(index, values);
  ScriptProfiler()->End();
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
