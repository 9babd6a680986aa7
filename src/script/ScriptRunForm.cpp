// The run form of a compiled script, built once after the compile: each expression record
// becomes a node the interpreter evaluates directly (variables resolved to their values,
// literals to script-string handles, operators over two leaves fused), and each FUNCTION body
// becomes a straight run of operations with jumps (script/CScript.h).

#include "script/CScript.h"

#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptRecordGrowth.h"

#include <vector>

namespace {

uint8_t ArithmeticRun(int32_t op) {
  switch (op) {
    case eScriptArgSub: return eRunSub;
    case eScriptArgAdd: return eRunAdd;
    case eScriptArgMod: return eRunMod;
    case eScriptArgMul: return eRunMul;
    case eScriptArgDiv: return eRunDiv;
    case eScriptArgShiftLeft: return eRunShiftLeft;
    case eScriptArgShiftRight: return eRunShiftRight;
    case eScriptArgOr: return eRunOr;
    case eScriptArgAnd: return eRunAnd;
    default: return eRunBadOperator;
  }
}

// The test that holds exactly when `test` fails.
uint8_t OppositeTest(uint8_t test) {
  switch (test) {
    case eRunEqual: return eRunNotEqual;
    case eRunNotEqual: return eRunEqual;
    case eRunGreater: return eRunLessEqual;
    case eRunLess: return eRunGreaterEqual;
    case eRunGreaterEqual: return eRunLess;
    default: return eRunGreater;
  }
}

// ++ and -- add these.
const int32_t kPlusOne = 1;
const int32_t kMinusOne = -1;

bool Markable(uint8_t op) { return op < eOpJump; }

}  // namespace

// The node of an operand word: a nested record is its own node; anything else gets a new leaf.
int32_t CCScript::LeafNode(int32_t lhs) {
  if (lhs != SCRIPT_EXPR_CONSTANT && lhs < 0) return lhs & SCRIPT_EXPR_INDEX;
  TScriptNode node{};
  if (lhs & SCRIPT_EXPR_CALL) {
    node.run = eRunCall;
    node.a = lhs & SCRIPT_EXPR_INDEX;
  } else {
    node.run = eRunVariable;
    node.a = lhs;
  }
  return static_cast<int32_t>(ScriptAddRecord(mNodes, node));
}

// Where the value of a variable, constant or string node lives; null for anything to evaluate. Valid
// once the run form is complete: neither array moves after that.
const int32_t* CCScript::LeafValue(int32_t index) const {
  const TScriptNode& node = mNodes[static_cast<uint32_t>(index)];
  if (node.run == eRunVariable) return &mValues[node.a];
  if (node.run == eRunConstant || node.run == eRunString) return &node.a;
  return nullptr;
}

void CCScript::BuildNode(int32_t index) {
  const TScriptExpression& e = mHelper.Expressions()[static_cast<uint32_t>(index)];
  TScriptNode node{};
  if (e.arg == eScriptArgNone) {
    if (e.lhs == SCRIPT_EXPR_CONSTANT) {
      node = {eRunConstant, e.rhs, 0};
    } else if (e.lhs < 0) {
      node = mNodes[static_cast<uint32_t>(e.lhs & SCRIPT_EXPR_INDEX)];  // brackets alone change nothing
    } else if (e.lhs & SCRIPT_EXPR_CALL) {
      node = {eRunCall, e.lhs & SCRIPT_EXPR_INDEX, 0};
    } else if (e.lhs == SCRIPT_EXPR_LITERAL) {
      node = {eRunString, static_cast<int32_t>(mHelper.Literals().Handle(e.rhs)), 0};
    } else {
      node = {eRunVariable, e.lhs, 0};
    }
  } else if (e.arg >= eScriptArgEqual && e.arg <= eScriptArgLessEqual) {
    node = {static_cast<uint8_t>(eRunEqual + (e.arg - eScriptArgEqual)), LeafNode(e.lhs), e.rhs};
  } else if (e.arg >= eScriptArgAssign && e.arg <= eScriptArgDivAssign) {
    if (e.lhs < 0) {
      node = {eRunExpressionLhs, 0, 0};
    } else if (e.lhs & (SCRIPT_EXPR_CALL | SCRIPT_EXPR_LITERAL)) {
      node = {eRunBadAssign, e.lhs, e.arg};
    } else {
      const TScriptNode* right = e.arg == eScriptArgIncrement || e.arg == eScriptArgDecrement
                                     ? nullptr
                                     : &mNodes[static_cast<uint32_t>(e.rhs)];
      bool constant = right && right->run == eRunConstant;
      switch (e.arg) {
        case eScriptArgAssign:
          node = constant ? TScriptNode{eRunAssignConstant, e.lhs, right->a} : TScriptNode{eRunAssign, e.lhs, e.rhs};
          break;
        case eScriptArgDecrement: node = {eRunDecrement, e.lhs, 0}; break;
        case eScriptArgIncrement: node = {eRunIncrement, e.lhs, 0}; break;
        case eScriptArgAddAssign:
          node = constant ? TScriptNode{eRunAddAssignConstant, e.lhs, right->a}
                          : TScriptNode{eRunAddAssign, e.lhs, e.rhs};
          break;
        case eScriptArgSubAssign:
          // x -= c is x += -c in wrapping arithmetic.
          node = constant ? TScriptNode{eRunAddAssignConstant, e.lhs,
                                        static_cast<int32_t>(0u - static_cast<uint32_t>(right->a))}
                          : TScriptNode{eRunSubAssign, e.lhs, e.rhs};
          break;
        case eScriptArgMulAssign: node = {eRunMulAssign, e.lhs, e.rhs}; break;
        default: node = {eRunDivAssign, e.lhs, e.rhs}; break;
      }
    }
  } else {
    uint8_t run = ArithmeticRun(e.arg);
    if (run == eRunBadOperator) {
      node = {eRunBadOperator, e.arg, 0};
    } else {
      node = {run, LeafNode(e.lhs), e.rhs};
    }
  }
  mNodes[static_cast<uint32_t>(index)] = node;
}

int32_t CCScript::Emit(TScriptOp op, const TScriptStatement*& mark) {
  if (mark) {
    KASSERT(Markable(op.op));
    op.op = static_cast<uint8_t>(op.op + 1);
    op.statement = mark;
    mark = nullptr;
  }
  return static_cast<int32_t>(ScriptAddRecord(mCode, op));
}

// Points the jumps at the next operation.
void CCScript::Land(std::vector<int32_t>& jumps) {
  for (int32_t jump : jumps) mCode[static_cast<uint32_t>(jump)].a = static_cast<int32_t>(mCode.mArrayCount);
  jumps.clear();
}

// An assignment or call record as the operation that runs it.
TScriptOp CCScript::ActionOp(int32_t index) const {
  const TScriptNode& node = mNodes[static_cast<uint32_t>(index)];
  TScriptOp op;
  const bool assignment = ScriptRunClass(node.run) == eRunClassAssignment;
  if (assignment) op.slot = &mValues[node.a];
  // The right side, when it is a variable or a constant.
  const int32_t* right = nullptr;
  if (assignment && node.run != eRunIncrement && node.run != eRunDecrement && node.run != eRunAssignConstant &&
      node.run != eRunAddAssignConstant) {
    right = LeafValue(node.b);
  }
  switch (node.run) {
    case eRunAssign: {
      const TScriptNode& value = mNodes[static_cast<uint32_t>(node.b)];
      op.a = node.b;
      if (right) {
        op.op = eOpAssignValue;
        op.right = right;
      } else if (value.run == eRunArrayEntry) {
        op.op = eOpArrayGet;
        op.left = value.left;
        op.right = value.right;
        op.a = value.a;
        op.b = value.b;
      } else if (ScriptRunClass(value.run) == eRunClassFused) {
        op.left = value.left;
        op.right = value.right;
        if (value.run == eRunAddLeaves && (value.left == op.slot || value.right == op.slot)) {
          // v = v + x and v = x + v add to v in place.
          op.op = eOpAddValue;
          op.right = value.left == op.slot ? value.right : value.left;
        } else {
          op.op = static_cast<uint8_t>(eOpAssignSub + 2 * (value.run - eRunSubLeaves));
        }
      } else {
        op.op = eOpAssign;
      }
      break;
    }
    case eRunAssignConstant:
      op.op = eOpAssignValue;
      op.right = &node.b;
      break;
    case eRunIncrement:
      op.op = eOpAddValue;
      op.right = &kPlusOne;
      break;
    case eRunDecrement:
      op.op = eOpAddValue;
      op.right = &kMinusOne;
      break;
    case eRunAddAssignConstant:
      op.op = eOpAddValue;
      op.right = &node.b;
      break;
    case eRunAddAssign:
    case eRunSubAssign:
    case eRunMulAssign:
    case eRunDivAssign:
      op.op = static_cast<uint8_t>(eOpAddAssign + 2 * (node.run == eRunAddAssign   ? 0
                                                       : node.run == eRunSubAssign ? 1
                                                       : node.run == eRunMulAssign ? 2
                                                                                   : 3));
      if (node.run == eRunAddAssign && right) op.op = eOpAddValue;
      op.a = node.b;
      op.right = right;
      break;
    case eRunCall:
    case eRunCallBody:
    case eRunCallLeaves:
    case eRunCallBodyLeaves:
    case eRunArrayLeaves:
      op.op = node.run == eRunCall || node.run == eRunCallBody ? eOpCall : eOpCallLeaves;
      op.a = node.a;
      if (node.run == eRunCall) {
        // An entry written into an array known now, its index or value worked out
        // (SetArray(j + 1, keep), SetArray(j, GetArray(j + 1))), is written where it lies.
        const TScriptCallRun& run = mCallRuns[static_cast<uint32_t>(node.a)];
        int32_t* entries = ArrayEntries(run);
        bool rest = run.array.valueArg > 0 && run.body < 0;
        for (int32_t i = 1; rest && i < run.count; ++i) rest = i == run.array.valueArg || run.values[i];
        if (entries && rest) {
          op.op = eOpArraySetIndexed;
          op.slot = entries;
          op.left = run.values[0];
          op.right = run.values[run.array.valueArg];
        }
      }
      if (node.run == eRunArrayLeaves) {
        // An entry written into an array known now is written straight from its index.
        const TScriptCallRun& run = mCallRuns[static_cast<uint32_t>(node.a)];
        int32_t* entries = ArrayEntries(run);
        if (entries && run.array.valueArg >= 0) {
          op.op = eOpArraySet;
          op.slot = entries;
          op.left = run.values[0];
          op.right = run.values[run.array.valueArg];
          op.a = static_cast<int32_t>(run.array.length);
          op.b = node.a;
        }
      }
      break;
    case eRunArrayEntry:
      // Read and dropped: only its call, out of range, does anything.
      op.op = eOpCallLeaves;
      op.a = node.b;
      break;
    case eRunArrayIndexed:
      // The same, its index worked out as the call does.
      op.op = eOpCall;
      op.a = node.b;
      break;
    default:
      op.op = eOpFail;
      op.a = index;
      break;
  }
  return op;
}

int32_t* CCScript::ArrayEntries(const TScriptCallRun& run) const {
  const TScriptArrayCall& array = run.array;
  if (!array.entries) return nullptr;
  if (array.arrayArg < 0) return array.entries;
  const TScriptNode& which = mNodes[static_cast<uint32_t>(run.nodes[array.arrayArg])];
  if (which.run != eRunConstant || static_cast<uint32_t>(which.a) >= array.arrays) return nullptr;
  return array.entries + static_cast<std::size_t>(which.a) * array.length;
}

// Emits a jump taken when one test word of a condition (a test record or a bracketed
// sub-condition) comes out as `when`; control falls through otherwise.
void CCScript::EmitTestJump(uint32_t test, bool when, std::vector<int32_t>& jumps, const TScriptStatement*& mark) {
  if (test >= SCRIPT_CONDITION_SUB) {
    EmitConditionJumps(static_cast<int32_t>(test - SCRIPT_CONDITION_SUB), when, jumps, mark);
    return;
  }
  const TScriptNode& node = mNodes[test];
  TScriptOp op;
  if (ScriptRunClass(node.run) == eRunClassTest && node.left && node.right) {
    // Two leaves: compared straight away, the test turned round to jump when it fails.
    uint8_t kind = when ? node.run : OppositeTest(node.run);
    op.op = static_cast<uint8_t>(eOpIfEqual + 2 * (kind - eRunEqual));
    op.left = node.left;
    op.right = node.right;
  } else {
    op.op = when ? eOpIfTest : eOpUnlessTest;
    op.b = static_cast<int32_t>(test);
  }
  jumps.push_back(Emit(op, mark));
}

// Emits the tests of a condition chain, left to right as far as they decide it: the jumps
// added to `jumps` are taken when the condition comes out as `when`; control falls through
// when it comes out the other way.
void CCScript::EmitConditionJumps(int32_t condition, bool when, std::vector<int32_t>& jumps,
                                  const TScriptStatement*& mark) {
  // The tests that settle the condition the other way jump past the rest.
  std::vector<int32_t> settled;
  for (int32_t index = condition;;) {
    const TScriptCondition& c = mConditions[static_cast<uint32_t>(index)];
    switch (c.join) {
      case SCRIPT_JOIN_NONE: EmitTestJump(c.test, when, jumps, mark); break;
      // A failed test settles an AND chain, a test that holds an OR chain.
      case SCRIPT_JOIN_AND: EmitTestJump(c.test, false, when ? settled : jumps, mark); break;
      case SCRIPT_JOIN_OR: EmitTestJump(c.test, true, when ? jumps : settled, mark); break;
      default: KernelFatalError("t.op == 2", __FILE__, __LINE__);
    }
    if (c.join == SCRIPT_JOIN_NONE) break;
    index = c.next;
  }
  Land(settled);
}

void CCScript::EmitFor(const TScriptBlock& block, const TScriptStatement*& mark) {
  const TScriptFor& f = mFors[block.condition - SCRIPT_BLOCK_FOR];
  Emit(ActionOp(f.init), mark);
  std::vector<int32_t> exits;
  EmitConditionJumps(f.test, false, exits, mark);
  const int32_t body = static_cast<int32_t>(mCode.mArrayCount);
  for (int32_t i = 0; i < block.statementCount; ++i) EmitStatement(block.statements[static_cast<uint32_t>(i)]);
  // A step that adds to the variable the one test compares with a leaf is one operation.
  TScriptOp step = ActionOp(f.increment);
  const TScriptCondition& c = mConditions[static_cast<uint32_t>(f.test)];
  if (step.op == eOpAddValue && c.join == SCRIPT_JOIN_NONE && c.test < SCRIPT_CONDITION_SUB) {
    const TScriptNode& test = mNodes[c.test];
    if (ScriptRunClass(test.run) == eRunClassTest && test.left == step.slot && test.right) {
      step.op = static_cast<uint8_t>(eOpStepEqual + (test.run - eRunEqual));
      step.left = step.right;
      step.right = test.right;
      step.a = body;
      Emit(step, mark);
      Land(exits);
      return;
    }
  }
  Emit(step, mark);
  std::vector<int32_t> again;
  EmitConditionJumps(f.test, true, again, mark);
  for (int32_t jump : again) mCode[static_cast<uint32_t>(jump)].a = body;
  Land(exits);
}

void CCScript::EmitStatement(const TScriptStatement& s) {
  const TScriptStatement* mark = &s;
  const uint32_t code = static_cast<uint32_t>(s.code);
  if (code & SCRIPT_STATEMENT_BLOCK) {
    const TScriptBlock& block = mBlocks[code & ~SCRIPT_STATEMENT_BLOCK];
    if (block.condition == SCRIPT_BLOCK_NONE) {
      Emit({}, mark);  // eOpNop
      EmitBlock(static_cast<int32_t>(code & ~SCRIPT_STATEMENT_BLOCK));
    } else if (block.condition >= SCRIPT_BLOCK_FOR) {
      EmitFor(block, mark);
    } else {
      std::vector<int32_t> skips;
      EmitConditionJumps(static_cast<int32_t>(block.condition), false, skips, mark);
      EmitBlock(static_cast<int32_t>(code & ~SCRIPT_STATEMENT_BLOCK));
      if (block.elseBlock != SCRIPT_BLOCK_NONE) {
        TScriptOp jump;
        jump.op = eOpJump;
        std::vector<int32_t> over{Emit(jump, mark)};
        Land(skips);
        EmitBlock(static_cast<int32_t>(block.elseBlock));
        Land(over);
      }
      Land(skips);
    }
  } else if (code & SCRIPT_STATEMENT_RETURN) {
    TScriptOp op;
    op.op = eOpReturn;
    op.a = static_cast<int32_t>(code - SCRIPT_STATEMENT_RETURN);
    op.right = LeafValue(op.a);
    Emit(op, mark);
  } else if (code == SCRIPT_STATEMENT_BREAK) {
    // A breakpoint for the debugger; it does not leave loops.
    TScriptOp op;
    op.op = eOpBreak;
    Emit(op, mark);
  } else if (!EmitArithmeticChain(static_cast<int32_t>(code), mark)) {
    Emit(ActionOp(static_cast<int32_t>(code)), mark);
  }
}

// v = ((a <op> b) <op> c) <op> ...: the innermost pair of leaves is worked out into v, then each
// operator further out applied to v in place, one operation each, instead of an evaluation that
// nests as deep as the brackets. Only leaves are read, none of them v after it is written.
bool CCScript::EmitArithmeticChain(int32_t index, const TScriptStatement*& mark) {
  const TScriptNode& node = mNodes[static_cast<uint32_t>(index)];
  if (node.run != eRunAssign) return false;
  int32_t* const slot = &mValues[node.a];
  std::vector<const TScriptNode*> outer;
  const TScriptNode* value = &mNodes[static_cast<uint32_t>(node.b)];
  while (ScriptRunClass(value->run) == eRunClassArithmetic && !value->left && value->right && value->right != slot) {
    outer.push_back(value);
    value = &mNodes[static_cast<uint32_t>(value->a)];
  }
  if (outer.empty() || ScriptRunClass(value->run) != eRunClassFused) return false;
  TScriptOp first;
  first.op = static_cast<uint8_t>(eOpAssignSub + 2 * (value->run - eRunSubLeaves));
  first.slot = slot;
  first.left = value->left;
  first.right = value->right;
  Emit(first, mark);
  for (auto it = outer.rbegin(); it != outer.rend(); ++it) {
    TScriptOp step;
    step.op = static_cast<uint8_t>(eOpAssignSub + 2 * ((*it)->run - eRunSub));
    step.slot = slot;
    step.left = slot;
    step.right = (*it)->right;
    Emit(step, mark);
  }
  return true;
}

void CCScript::EmitBlock(int32_t index) {
  const TScriptBlock& block = mBlocks[static_cast<uint32_t>(index)];
  for (int32_t i = 0; i < block.statementCount; ++i) EmitStatement(block.statements[static_cast<uint32_t>(i)]);
}

void CCScript::BuildRunForm() {
  const CKArray<TScriptExpression>& expressions = mHelper.Expressions();
  mNodes.reset(expressions.mArrayCount + 1024);
  for (uint32_t i = 0; i < expressions.mArrayCount; ++i) mNodes.addEmpty();
  for (uint32_t i = 0; i < expressions.mArrayCount; ++i) BuildNode(static_cast<int32_t>(i));
  mValues = mHelper.Variables().Values();
  // Operand values by pointer, now that no node array will move; tests and arithmetic take
  // both operands, assignments their right side.
  for (TScriptNode& node : mNodes) {
    const EScriptRunClass kind = ScriptRunClass(node.run);
    if (kind != eRunClassArithmetic && kind != eRunClassTest) continue;
    node.left = LeafValue(node.a);
    node.right = LeafValue(node.b);
    if (kind == eRunClassArithmetic && node.left && node.right) {
      node.run = static_cast<uint8_t>(eRunSubLeaves + (node.run - eRunSub));
    }
  }
  const CKArray<TScriptCall>& calls = mHelper.Calls();
  mCallRuns.reset(calls.mArrayCount + 1);
  for (const TScriptCall& call : calls) {
    TScriptCallRun run;
    if (call.id & SCRIPT_LOCAL_CALL) {
      int32_t function = call.id - SCRIPT_LOCAL_CALL;
      if (function < GetFunctionCount() && mFunctions[static_cast<uint32_t>(function)].body &&
          mFunctions[static_cast<uint32_t>(function)].paramCount == call.count) {
        run.body = function;
      }
      run.id = function;
      run.entry = &CallOwn;
      run.handler = this;
    } else {
      run.id = call.id;
      run.entry = mSystemHandler ? mSystemHandler->ResolveCall(call.id, call.count) : &CallWithoutHandler;
      run.handler = mSystemHandler;
      if (mSystemHandler) run.array = mSystemHandler->ResolveArrayCall(call.id, call.count);
    }
    run.count = call.count;
    for (int32_t i = 0; i < call.count; ++i) {
      run.nodes[i] = call.args[i];
      run.values[i] = LeafValue(call.args[i]);
    }
    mCallRuns.add(run);
  }
  // A call whose arguments are all leaves reads them without evaluating anything; a call of a
  // FUNCTION goes straight to its body.
  for (TScriptNode& node : mNodes) {
    if (node.run != eRunCall) continue;
    const TScriptCallRun& run = mCallRuns[static_cast<uint32_t>(node.a)];
    bool leaves = true;
    for (int32_t i = 0; i < run.count; ++i) leaves = leaves && run.values[i];
    if (run.body >= 0) {
      node.run = leaves ? eRunCallBodyLeaves : eRunCallBody;
    } else if (leaves) {
      node.run = eRunCallLeaves;
    }
  }
  // A built-in whose result is only tested for being below 0 may take the handler's quicker
  // way to that answer; a call record read anywhere else keeps its own.
  if (mSystemHandler) {
    std::vector<uint32_t> reads(mCallRuns.mArrayCount, 0);
    for (const TScriptNode& node : mNodes) {
      if (node.run == eRunCall || node.run == eRunCallLeaves) ++reads[static_cast<uint32_t>(node.a)];
    }
    for (const TScriptNode& node : mNodes) {
      if (node.run != eRunLess || node.left || !node.right) continue;
      const TScriptNode& right = mNodes[static_cast<uint32_t>(node.b)];
      const TScriptNode& left = mNodes[static_cast<uint32_t>(node.a)];
      if (right.run != eRunConstant || right.a != 0 || (left.run != eRunCall && left.run != eRunCallLeaves)) continue;
      TScriptCallRun& run = mCallRuns[static_cast<uint32_t>(left.a)];
      if (reads[static_cast<uint32_t>(left.a)] != 1 || run.body >= 0 || run.handler != mSystemHandler) continue;
      if (ScriptCallEntry entry = mSystemHandler->ResolveBelowZeroCall(run.id, run.count)) run.entry = entry;
    }
  }
  // Arithmetic on a call of leaves and a leaf makes the call itself.
  for (TScriptNode& node : mNodes) {
    if (ScriptRunClass(node.run) != eRunClassArithmetic || node.left || !node.right) continue;
    const TScriptNode& left = mNodes[static_cast<uint32_t>(node.a)];
    if (left.run != eRunCallLeaves && left.run != eRunCallBodyLeaves) continue;
    // (An array entry read in place is no call.)
    if (left.run == eRunCallLeaves && mCallRuns[static_cast<uint32_t>(left.a)].array.entries) continue;
    node.run = static_cast<uint8_t>(eRunSubCall + (node.run - eRunSub));
    node.a = left.a;
  }
  // An array entry's read or write whose arguments are leaves is made in place where it is read;
  // a read from an array known now takes the entry straight from its index, as a leaf is read.
  for (TScriptNode& node : mNodes) {
    if (node.run != eRunCallLeaves) continue;
    const TScriptCallRun& run = mCallRuns[static_cast<uint32_t>(node.a)];
    if (!run.array.entries) continue;
    node.run = eRunArrayLeaves;
    int32_t* entries = ArrayEntries(run);
    if (!entries || run.array.valueArg >= 0) continue;
    node = {eRunArrayEntry, static_cast<int32_t>(run.array.length), node.a, run.values[0], entries};
  }
  // A read from an array known now whose index is worked out (GetArray(j + 1)), as modders
  // write it, takes the entry the same way once the index is evaluated.
  for (TScriptNode& node : mNodes) {
    if (node.run != eRunCall) continue;
    const TScriptCallRun& run = mCallRuns[static_cast<uint32_t>(node.a)];
    if (!run.array.entries || run.array.valueArg >= 0 || run.body >= 0 || run.count < 1) continue;
    bool rest = true;
    for (int32_t i = 1; i < run.count; ++i) rest = rest && run.values[i];
    int32_t* entries = rest ? ArrayEntries(run) : nullptr;
    if (!entries) continue;
    node = {eRunArrayIndexed, run.nodes[0], node.a, nullptr, entries};
  }
  for (TScriptFunction& f : mFunctions) {
    f.code = static_cast<int32_t>(mCode.mArrayCount);
    if (!f.body) continue;
    EmitBlock(f.body - 1);
    const TScriptStatement* none = nullptr;
    TScriptOp end;
    end.op = eOpEnd;
    Emit(end, none);
  }
  mFrames.assign(mFunctions.mArrayCount, TScriptFrame{});
  for (uint32_t i = 0; i < mFunctions.mArrayCount; ++i) {
    const TScriptFunction& f = mFunctions[i];
    TScriptFrame& frame = mFrames[i];
    frame.code = f.code;
    frame.stackWeight = f.stackWeight;
    frame.paramCount = f.paramCount;
    for (int32_t p = 0; p < f.paramCount; ++p) frame.slots[frame.slotCount++] = &mValues[f.paramVariables[p]];
    for (int32_t l = 0; l < f.localCount; ++l) frame.slots[frame.slotCount++] = &mValues[f.localVariables[l]];
  }
  Execute(-1);
}
