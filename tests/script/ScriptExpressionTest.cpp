#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

using scripttest::CRun;

namespace {

struct TExpressionCase {
  const char* expression;
  int32_t value;
};

// One precedence level, grouping from the right; 32-bit wrapping; division by 0 gives the
// left value.
const TExpressionCase kExpressions[] = {
    {"2 * 3 + 4", 14},
    {"-5 + 3", -8},
    {"10 - 2 - 3", 11},
    {"10 - 4 - 3", 9},
    {"(10 - 4) - 3", 3},
    {"(2 * 3) + 4", 10},
    {"x * 100 + y", 3 * 107},
    {"(x * 100) + y", 307},
    {"7 / 0", 7},
    {"7 % 0", 7},
    {"-7 / 2", -3},
    {"0 - 7 % 2", 0 - 1},
    {"(0 - 7) % 2", -1},
    {"1 << 33", 2},
    {"-8 >> 1", -4},
    {"(0 - 8) >> 1", -4},
    {"6 | 9", 15},
    {"6 & 3", 2},
    {"2147483647 + 1", INT_MIN},
    {"0 - 2147483648", INT_MIN},
    {"65536 * 65536", 0},
    {"m / -1", INT_MIN},
    {"m % -1", 0},
    {"(m / -1) - 1", INT_MAX},
    {"x + y", 10},
    {"x - y", -4},
    {"Add(x, 4) * 2", 14},
    {"Add(2, 3) - Add(1, 1)", 3},
    {"Twice(x) + Twice(y)", 6 + 14},
    // A call whose arguments are all variables or constants, on the left of each operator.
    {"Add(x, 4) - y", 0},
    {"Add(x, y) + 1", 11},
    {"Add(x, 0) % 2", 1},
    {"Add(x, y) * y", 70},
    {"Add(m, 0) / -1", INT_MIN},
    {"Add(m, 0) % -1", 0},
    {"Add(x, 4) / 0", 7},
    {"Add(x, 4) % 0", 7},
    {"Add(1, 0) << 33", 2},
    {"Add(m, 0) >> 31", -1},
    {"Add(6, 0) | 9", 15},
    {"Add(6, 0) & 3", 2},
    {"Add(2147483647, 0) + 1", INT_MIN},
    {"Twice(x) - y", -1},
    {"Twice(x - 1) + y", 11},
    {"Add(x, Twice(y)) - 1", 16},
    {"((((1))))", 1},
    {"x", 3},
    {"0", 0},
};

TEST(ScriptExpressionTest, ValuesOfExpressions) {
  for (const TExpressionCase& c : kExpressions) {
    std::string text =
        "FUNCTION Twice(n)\n{\n  RETURN n * 2\n}\n"
        "FUNCTION Value()\n{\n  INT x\n  INT y\n  INT m\n  x = 3\n  y = 7\n  m = 0 - 2147483648\n  RETURN " +
        std::string(c.expression) + "\n}\n";
    CRun run(text);
    EXPECT_EQ(run("Value"), c.value) << c.expression;
  }
}

struct TAssignCase {
  const char* statement;
  int32_t value;  // x after x = 12 and the statement
};

const TAssignCase kAssignments[] = {
    {"x = 5", 5},      {"x++", 13},        {"x--", 11},        {"x += 3", 15},    {"x -= 3", 9},
    {"x *= 3", 36},    {"x /= 5", 2},      {"x /= 0", 12},     {"x = -5", -5},    {"x = x - 1 - 1", 12},
    {"x += x", 24},    {"x = Add(x, x)", 24},
    // Brackets nested to the left: worked out into x step by step, x itself read first.
    {"x = (x + 1) * 2", 26},  {"x = ((x * 3) + 4) % 7", 5},   {"x = ((3 - x) >> 1) << 2", -20},
    {"x = (x + 1) / 0", 13},  {"x = (x - 2) / x", 0},           {"x = ((x + x) - 1) - x", 11},
};

TEST(ScriptExpressionTest, Assignments) {
  for (const TAssignCase& c : kAssignments) {
    std::string text = "FUNCTION Value()\n{\n  INT x\n  x = 12\n  " + std::string(c.statement) + "\n  RETURN x\n}\n";
    CRun run(text);
    EXPECT_EQ(run("Value"), c.value) << c.statement;
  }
}

TEST(ScriptExpressionTest, IntMinDividedInPlaceWraps) {
  CRun run("FUNCTION Value()\n{\n  INT x\n  x = 0 - 2147483648\n  x /= -1\n  RETURN x\n}\n");
  EXPECT_EQ(run("Value"), INT_MIN);
}

TEST(ScriptExpressionTest, CompoundAssignmentReadsTheVariableAfterItsRightSide) {
  // A local declared in a nested block is one record with every other x and is not restored
  // after the call, so Bump changes the caller's x; += then adds to the changed value.
  CRun run(
      "FUNCTION Bump()\n{\n  IF (Touch(1) == 1)\n  {\n    INT x\n    x = 100\n  }\n  RETURN 1\n}\n"
      "FUNCTION Value()\n{\n  INT x\n  x = 5\n  x += Bump()\n  RETURN x\n}\n"
      "FUNCTION Left()\n{\n  INT x\n  x = 5\n  RETURN x + Bump()\n}\n"
      "FUNCTION Right()\n{\n  INT x\n  x = 5\n  RETURN Bump() + x\n}\n"
      "FUNCTION Arguments()\n{\n  INT x\n  x = 5\n  Print(x, Bump(), x)\n  Print(x, x)\n  RETURN 0\n}\n");
  EXPECT_EQ(run("Value"), 101);
  EXPECT_EQ(run("Left"), 6);  // the left operand is read before the right is evaluated
  EXPECT_EQ(run("Right"), 101);  // and a call on the left runs before the right is read
  scripttest::Handler().printed.clear();
  run("Arguments");
  // Arguments are taken in order, each as it is when its turn comes.
  EXPECT_EQ(scripttest::Handler().printed, (std::vector<std::vector<int32_t>>{{5, 1, 100}, {100, 100}}));
}

}  // namespace
