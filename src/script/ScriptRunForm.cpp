// The run form of a compiled script: each expression record, statement and block translated
// once, after the compile, into a node the interpreter runs directly (variables resolved to
// indexes, literals to script-string handles, common shapes fused into one node).

#include "script/CScript.h"

#include "kernel/KernelReport.h"
#include "script/ScriptRecordGrowth.h"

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

// Where the value of a variable or constant node lives; null for anything to evaluate. Valid
// once the run form is complete: neither array moves after that.
const int32_t* CCScript::LeafValue(int32_t index) {
  const TScriptNode& node = mNodes[static_cast<uint32_t>(index)];
  if (node.run == eRunVariable) return &mValues[node.a];
  if (node.run == eRunConstant) return &node.a;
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

// The run form of an assignment or call record, as a statement runs it.
TScriptAction CCScript::Action(int32_t index) const {
  const TScriptNode& node = mNodes[static_cast<uint32_t>(index)];
  return {node.run, node.a, node.b, node.right};
}

void CCScript::BuildBlock(TScriptBlock& block) {
  block.actionsOnly = true;
  for (TScriptStatement& s : block.statements) {
    uint32_t code = static_cast<uint32_t>(s.code);
    if (code & SCRIPT_STATEMENT_BLOCK) {
      s.run = eRunBlock;
      s.a = static_cast<int32_t>(code & ~SCRIPT_STATEMENT_BLOCK);
      const TScriptBlock& nested = mBlocks[static_cast<uint32_t>(s.a)];
      if (nested.condition < SCRIPT_BLOCK_FOR) {
        const TScriptCondition& c = mConditions[nested.condition];
        if (c.join == SCRIPT_JOIN_NONE && c.test < SCRIPT_CONDITION_SUB) {
          s.run = eRunIf;
          s.b = static_cast<int32_t>(c.test);
        }
      }
    } else if (code & SCRIPT_STATEMENT_RETURN) {
      s.run = eRunReturn;
      s.a = static_cast<int32_t>(code - SCRIPT_STATEMENT_RETURN);
    } else if (code == SCRIPT_STATEMENT_BREAK) {
      s.run = eRunBreak;
    } else {
      TScriptAction action = Action(static_cast<int32_t>(code));
      s.run = action.run;
      s.a = action.a;
      s.b = action.b;
      s.right = action.right;
    }
    if (s.run == eRunBlock || s.run == eRunIf || s.run == eRunReturn || s.run == eRunBreak) block.actionsOnly = false;
  }

  uint32_t condition = block.condition;
  if (condition == SCRIPT_BLOCK_NONE) {
    block.run = eBlockOnce;
    return;
  }
  if (condition < SCRIPT_BLOCK_FOR) {
    block.run = eBlockIf;
    return;
  }
  block.run = eBlockFor;
  const TScriptFor& f = mFors[condition - SCRIPT_BLOCK_FOR];
  block.init = Action(f.init);
  block.step = Action(f.increment);
  // A condition of one test is tested straight away.
  const TScriptCondition& c = mConditions[static_cast<uint32_t>(f.test)];
  if (c.join != SCRIPT_JOIN_NONE || c.test >= SCRIPT_CONDITION_SUB) return;
  block.testNode = static_cast<int32_t>(c.test);
  // A loop that counts a variable up or down against a bound tests and steps it inline.
  const TScriptNode& test = mNodes[c.test];
  const TScriptNode& step = mNodes[static_cast<uint32_t>(f.increment)];
  if (ScriptRunClass(test.run) != eRunClassTest) return;
  const TScriptNode& left = mNodes[static_cast<uint32_t>(test.a)];
  if (left.run != eRunVariable || step.a != left.a) return;
  if (step.run != eRunIncrement && step.run != eRunDecrement) return;
  block.run = eBlockCounted;
  block.loopTest = test.run;
  block.loopStep = step.run == eRunIncrement ? 1 : -1;
  block.loopVariable = left.a;
  block.loopBound = test.b;
  block.loopBoundValue = LeafValue(test.b);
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
    bool binary = kind == eRunClassArithmetic || kind == eRunClassTest;
    bool assignment = node.run == eRunAssign || node.run == eRunAddAssign || node.run == eRunSubAssign ||
                      node.run == eRunMulAssign || node.run == eRunDivAssign;
    if (binary) node.left = LeafValue(node.a);
    if (binary || assignment) node.right = LeafValue(node.b);
    if (node.left && node.right && node.run == eRunAdd) node.run = eRunAddLeaves;
    if (node.left && node.right && node.run == eRunSub) node.run = eRunSubLeaves;
  }
  for (TScriptBlock& block : mBlocks) BuildBlock(block);
  const CKArray<TScriptCall>& calls = mHelper.Calls();
  mCallBodies.reset(calls.mArrayCount + 1);
  for (const TScriptCall& call : calls) {
    int32_t function = (call.id & SCRIPT_LOCAL_CALL) ? call.id - SCRIPT_LOCAL_CALL : -1;
    bool direct = function >= 0 && function < GetFunctionCount() && mFunctions[static_cast<uint32_t>(function)].body &&
                  mFunctions[static_cast<uint32_t>(function)].paramCount == call.count;
    mCallBodies.add(direct ? function : -1);
  }
}
