/*
 * Compiles small broken scripts and compares the complete error text with the expected one, which
 * fixes the wording, the reported line numbers and the length of quoted source. Helpers build the
 * scripts, by wrapping a few lines in a FUNCTION or by repeating an element n times, so that a
 * limit can be tried at its maximum and one past it. Most cases go through CompileError, where an
 * empty result stands for a script that compiles. Expected line numbers count the fixed lines the
 * helpers put first.
 */
#include "ScriptTestSupport.h"
#include "support/Fatal.h"

#include "data/Tweak.h"
#include "script/ScriptError.h"

#include <gtest/gtest.h>

using scripttest::Compile;
using scripttest::CompileError;
using scripttest::CompileReport;
using scripttest::Repeat;

namespace {

// A FUNCTION around a few lines of body.
std::string Body(const std::string& lines) { return "FUNCTION F(a)\n{\n  INT x\n" + lines + "\n}\n"; }

std::string Params(int n) {
  std::string list;
  for (int i = 0; i < n; ++i) list += (i ? ", p" : "p") + std::to_string(i);
  return "FUNCTION F(" + list + ")\n{\n  RETURN 0\n}\n";
}

std::string Locals(int n) {
  std::string text = "FUNCTION F()\n{\n";
  for (int i = 0; i < n; ++i) text += "  INT v" + std::to_string(i) + "\n";
  return text + "}\n";
}

// META is only valid outside a block, so these lines have no FUNCTION around them; the number
// keeps the tags distinct.
std::string Metas(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "META TAG" + std::to_string(i) + " \"v\"\n";
  return text;
}

struct TErrorCase {
  std::string script;
  std::string message;
};

TEST(ScriptCompileErrorTest, FirstMessageOfEachBrokenScript) {
  // These four strings are each one character over a limit: a name may have 63 characters, a
  // parameter 31, a literal 1022 and bracketed text 128.
  const std::string longName(64, 'A');
  const std::string longParam(32, 'p');
  const std::string longLiteral(1023, 'z');
  const std::string longBracket(129, '1');
  // A quoted source line has lost its indentation. A // cuts the line even inside a string, so
  // Echo("a // b") is left with the unclosed "a. A new FUNCTION name is checked for clashes
  // without regard to case, as f after F and setglobal show, and globals that differ only in case
  // are refused too.
  const TErrorCase cases[] = {
      // variables and assignments
      {"x = 1\n", "Failed to find variable x:  Did you forget to predefine it?"},
      {Body("  x=-5"), "Invalid operator in assignment x=-5"},
      {Body("  x ! 3"), "Invalid operator in assignment x ! 3"},
      {Body("  x"), "Invalid operator in assignment x"},
      {Body("  y = 1"), "Failed to find variable y:  Did you forget to predefine it?"},
      {Body("  5 = x"), "Missing LHS variable in 5 = x"},
      {Body("  x = \"abc\""), "Badly formed string expression:\nx = \"abc\""},
      {Body("  x = 1 2"), "Invalid expression argument in x = 1 2"},
      {Body("  x = 1 +"), "Missing RHS for expression x = 1 +"},
      {Body("  x = +"), "Invalid LHS for expression x = +"},
      {Body("  x = (1 + 2"), "Bracketed expression missing closing bracket\nx = (1 + 2"},
      {Body("  x = (" + longBracket + ")"), "Bracketed expression too long: max is 128\nx = (" + longBracket + ")"},
      {Body("  x = a*(2)"), "Invalid expression argument in x = a*(2)"},
      {Body("  RETURN"), "Invalid LHS for expression RETURN"},
      {Body("  INT " + std::string(64, 'v')), "Variable name is too long (max is 63 chars): " + std::string(64, 'v')},
      // calls
      {Body("  Add(1, 2) x"), "Unexpected chars after function call...:\nAdd(1, 2) x"},
      {Body("  x = Add"), "Missing opening ( for function call:\nx = Add"},
      {Body("  x = Add(1)"),
       "Function call Add has incorrect number of parameters (has 1 expected 2):\nx = Add(1)"},
      {Body("  x = GetGlobal(\"a\", 1, 2)"),
       "Function call GetGlobal has incorrect number of parameters (has 3 expected range [1, 2]):\n"
       "x = GetGlobal(\"a\", 1, 2)"},
      {Body("  Print(1,2,3,4,5,6,7,8,9,10,11,12,13)"),
       "Too many params for function call Print\nmax is 12:\nPrint(1,2,3,4,5,6,7,8,9,10,11,12,13)"},
      {Body("  Echo(\"abc)"), "Unexpected end of file in string entry.  Missing closing \"?\n\"abc)"},
      {Body("  Echo(\"a // b\")"), "Unexpected end of file in string entry.  Missing closing \"?\n\"a"},
      {Body("  Echo(\"" + longLiteral + "\")"),
       "Literal string is too long (>1023 chars).  Starts:\n\"" + longLiteral.substr(0, 127)},
      {"FUNCTION Print()\n{\n  RETURN 0\n}\nFUNCTION G()\n{\n  Print()\n}\n",
       "Found a duplicate function name in local and system functions:  Print"},
      {"FUNCTION G(Touch)\n{\n  RETURN Touch(1)\n}\n", "Found a variable and function with the same name: Touch"},
      // tests and conditions
      {Body("  IF (Touch(1))\n  {\n  }"), "Invalid operator in test:\nTouch(1)"},
      {Body("  IF (x & 4 == 4)\n  {\n  }"), "Invalid operator in test:\nx "},
      {Body("  IF (Unknown(1) == 2)\n  {\n  }"),
       "Invalid operator in test.  Found (, is function call not recognised?\nUnknown(1) == 2"},
      {Body("  IF (5 == x)\n  {\n  }"), "Missing LHS variable in 5 == x"},
      {Body("  IF (x == 1 && a == 2 && x == 3)\n  {\n  }"),
       "Too many && or || on line.  Use brakets\nIF (x == 1 && a == 2 && x == 3)"},
      {Body("  IF (x == 1 && a == 2 || x == 3)\n  {\n  }"),
       "Too many && or || on line.  Use brakets\nIF (x == 1 && a == 2 || x == 3)"},
      {Body("  IF (x == 1"), "Failed to find end of conditional line IF (x == 1"},
      {Body("  IF (Add(x & 1, 2) == 1)\n  {\n  }"), "Misplaced & in test line:\nIF (Add(x & 1, 2) == 1)"},
      {Body("  IF (Add(x | 1, 2) == 1)\n  {\n  }"), "Misplaced | in test line:\nIF (Add(x | 1, 2) == 1)"},
      {Body("  IF ((x == 1) x)\n  {\n  }"), "Unexpected tokens or missing brackets in conditional line:\nIF ((x == 1) x)"},
      {Body("  IF (x == 1) x\n  {\n  }"), "Unexpected tokens or missing brackets at end of IF statement\nIF (x == 1) x"},
      // FOR
      {Body("  FOR (x = 0; x < 3; x++"), "Unexpected end of file in FOR loop [missing end ) ??]:\nFOR (x = 0; x < 3; x++"},
      {Body("  FOR (x = 0; x < 3; x++; a)"), "Found an unexpected 3rd ; in a for loop:\nFOR (x = 0; x < 3; x++; a)"},
      {Body("  FOR (x = 0; x < 3; x += (1))"),
       "Not allowed bracketed statements in the increment segment of a loop:\nFOR (x = 0; x < 3; x += (1))"},
      {Body("  FOR (x = 0 " + std::string(260, ' ') + "; x < 3; x++)"),
       "FOR loop element too long:\nFOR (x = 0 " + std::string(260, ' ') + "; x < 3; x++)"},
      {Body("  FOR (; x < 3; x++)\n  {\n  }"), "Missing LHS variable in "},
      // blocks
      {"FUNCTION F()\nRETURN 1\n}\n", "Missing opening { on block"},
      {"FUNCTION F()\n", "Missing opening { on block:"},
      {"FUNCTION F()\n{ RETURN 1\n}\n", "Characters found after { opening block.  Must be on its own line"},
      {"}\n", "Found unexpected } in nest 0\n}"},
      {Body("  ELSE\n  {\n  }"), "ELSE found without corresponding IF statement:\nELSE"},
      {Body("  FOR (x = 0; x < 3; x++)\n  {\n  }\n  ELSE\n  {\n  }"),
       "Found ELSE statement attached to FOR loop block:\nELSE"},
      {Body("  IF (x == 1)\n  {\n  }\n  ELSE\n  {\n  }\n  ELSE\n  {\n  }"),
       "ELSE found without corresponding IF statement:\nELSE"},
      {"FUNCTION F()\n{\n}\nELSE\n{\n}\n", "ELSE found without corresponding IF statement:\nELSE"},
      {"FUNCTION F()\n{\n  FUNCTION G()\n  {\n  }\n}\n", "Local function definitions are not allowed.\nFUNCTION G()"},
      // locals
      {"INT x\n", "Trying to define a local variable without a function:\nLine INT x"},
      {Body("  INT x"), "Redefinition of variable x"},
      {Body("  INT a"), "Redefinition of variable a"},
      {Body("  INT Print"), "Variable with the same name as a function: Print"},
      {Body("  INT"), "Invalid variable name in definition:\nLine INT"},
      {Body("  INT 5"), "Invalid variable name in definition:\nLine INT 5"},
      {Locals(33), "Too many local vars defined in block:\nLine 35"},
      // FUNCTION headers
      {"FUNCTION\n", "Missing FUNCTION name.\nFUNCTION"},
      {"FUNCTION " + longName + "()\n{\n}\n", "FUNCTION name is too long (max is 63 chars).\nFUNCTION " + longName + "()"},
      {"FUNCTION F\n", "Failed to find the end of FUNCTION definition: F"},
      {"FUNCTION F(a,\n", "Failed to find the end of FUNCTION definition: F"},
      {"FUNCTION F x\n", "Failed to find opening ( for FUNCTION F"},
      {"FUNCTION F(,a)\n", "Unexpected , in FUNCTION F"},
      {"FUNCTION F(a,)\n", "Unexpected ) in FUNCTION F"},
      {"FUNCTION F(a b)\n", "Failed to find , in FUNCTION F"},
      {"FUNCTION F(" + longParam + ")\n", "Param " + longParam + " is too long (max 31 chars) in FUNCTION F"},
      {Params(13), "Too many params in FUNCTION F (max is 12)"},
      {"FUNCTION F()\n{\n}\nFUNCTION f()\n{\n}\n", "Duplicate function body for FUNCTION f"},
      {"FUNCTION GetGlobal(a)\n{\n}\n",
       "FUNCTION GetGlobal has the name of a script globals function.\nFUNCTION GetGlobal(a)"},
      {"FUNCTION setglobal(a)\n{\n}\n",
       "FUNCTION setglobal has the name of a script globals function.\nFUNCTION setglobal(a)"},
      // META
      {"FUNCTION F()\n{\n  META A \"b\"\n}\n", "META tag found inside a block.  Only valid outside:\nLine: 3"},
      {"\nMETA\n", "Missing META tag:\nLine: 2"},
      {"META " + longName + " \"v\"\n", "META tag too long: " + longName + ":\nLine: 1"},
      {"META TAG \"" + std::string(62, 'v') + "\"\n",
       "META string too long: TAG \"" + std::string(62, 'v') + "\":\nLine: 1"},
      {Metas(17), "Too many META entries found.  Max is 16"},
      // global names
      {Body("  x = GetGlobal(\"Score\")\n  SetGlobal(\"score\", 1)"), "Globals differ only in case: Score != score"},
  };
  for (const TErrorCase& c : cases) {
    EXPECT_EQ(CompileError(c.script), c.message) << c.script;
  }
}

// The accepted side of the limits in the table above: 12 parameters pass and 13 fail, 32 locals
// pass and 33 fail, 16 META entries pass and 17 fail.
TEST(ScriptCompileErrorTest, LimitsThatStillCompile) {
  EXPECT_EQ(CompileError(Params(12)), "");
  EXPECT_EQ(CompileError(Locals(32)), "");
  EXPECT_EQ(CompileError(Metas(16)), "");
  EXPECT_EQ(CompileError("FUNCTION " + std::string(63, 'A') + "()\n{\n}\n"), "");
  // Three conditions in a row are refused without brackets; bracketing two of them leaves a single
  // && or || at each level.
  EXPECT_EQ(CompileError(Body("  IF ((x == 1 && a == 2) && x == 3)\n  {\n  }")), "");
  EXPECT_EQ(CompileError(Body("  IF (x == 1 && (a == 2 || x == 3))\n  {\n  }")), "");
  EXPECT_EQ(CompileError(Body("  Echo(\"" + std::string(1022, 'z') + "\")")), "");
  // The 128 digits make a number far beyond 32 bits, but the script is only compiled, so it is the
  // length that counts.
  EXPECT_EQ(CompileError(Body("  x = (" + std::string(128, '1') + ")")), "");
  // 64 distinct global names fit the 64 globals of an instance; the 65th does not.
  std::string globals;
  for (int i = 0; i < 64; ++i) globals += "  SetGlobal(\"G" + std::to_string(i) + "\", 1)\n";
  // G0 read with an index still counts as the name G0, so the total stays at 64.
  EXPECT_EQ(CompileError(Body(globals + "  x = GetGlobal(\"G0\", 3)")), "");
  EXPECT_EQ(CompileError(Body(globals + "  SetGlobal(\"G64\", 1)")), "Too many globals in script TEST.BSF, max is 64");
}

// `count` blocks of one kind, each inside the one before, around a RETURN.
std::string NestedBlocks(const std::string& open, int count) {
  std::string text = "FUNCTION F(a)\n{\n  INT i\n";
  for (int k = 0; k < count; ++k) text += open + "\n{\n";
  text += "RETURN 1\n";
  for (int k = 0; k < count; ++k) text += "}\n";
  return text + "}\n";
}

// Compiling and running both recurse once per level of nesting: a line or a nest of blocks of
// any depth must end in an error that names the line, never in a stack overflow.
TEST(ScriptCompileErrorTest, NestingBeyondTheLimitsNamesTheLine) {
  const std::string sum8000 = "x = 1" + Repeat("+1", 8000);
  // The RETURN case below swaps the first four characters, "x = ", for the seven of "RETURN ", so
  // 121 characters of the calls fill the 128 that a message quotes.
  const std::string calls = "x = " + Repeat("Add(1, ", 20000) + "1" + Repeat(")", 20000);
  const std::string brackets = "IF (" + Repeat("(", 20000) + "a > 0" + Repeat(")", 20000) + ")";
  const std::string deepIf = "Blocks nested too deeply on line 132 (max is 64):\n";
  // The depths of 6000 to 20000 matter: the compiler has to stop on its way down, because a check
  // made after the descent would come too late for the stack.
  const TErrorCase cases[] = {
      {Body("  " + sum8000), "Expression nested too deeply on line 4 (max is 100 levels):\n" + sum8000.substr(0, 128)},
      {Body("  " + calls), "Expression nested too deeply on line 4 (max is 100 levels):\n" + calls.substr(0, 128)},
      {Body("  RETURN " + calls.substr(4)),
       "Expression nested too deeply on line 4 (max is 100 levels):\nRETURN " + calls.substr(4, 121)},
      {Body("  " + brackets + "\n  {\n  }"),
       "Expression nested too deeply on line 4 (max is 100 levels):\n" + brackets.substr(0, 128)},
      {NestedBlocks("IF (a > 0)", 20000), deepIf + "IF (a > 0)"},
      {NestedBlocks("FOR (i = 0; i < 1; i++)", 6000), deepIf + "FOR (i = 0; i < 1; i++)"},
      {NestedBlocks("IF (a < 0)\n{\n}\nELSE", 6000), "Blocks nested too deeply on line 324 (max is 64):\nIF (a < 0)"},
  };
  for (const TErrorCase& c : cases) {
    EXPECT_EQ(CompileError(c.script), c.message) << c.script.substr(0, 200);
  }
  // A deep FOR header is weighed on its own line.
  const std::string step = " x = " + Repeat("1+", 100) + "1";
  // The increment has 101 terms, one too many. The message quotes that segment alone, leading
  // space included, while the line number is that of the whole header.
  EXPECT_EQ(CompileError(Body("  FOR (x = 0; x < 1;" + step + ")\n  {\n  }")),
            "Expression nested too deeply on line 4 (max is 100 levels):\n" + step.substr(0, 128));

  // The deepest nesting allowed compiles and runs.
  EXPECT_EQ(CompileError(NestedBlocks("IF (a > 0)", 64)), "");
  EXPECT_EQ(CompileError(NestedBlocks("FOR (i = 0; i < 1; i++)", 65)), deepIf + "FOR (i = 0; i < 1; i++)");
  // All 64 loops share i, which does not matter here: the RETURN in the innermost block leaves
  // them all on the first pass.
  scripttest::CRun blocks(NestedBlocks("FOR (i = 0; i < 1; i++)", 64));
  EXPECT_EQ(blocks("F", {1}), 1);
  // One term and 99 additions make 100 terms, exactly the limit; the result 100 shows that none
  // was lost.
  scripttest::CRun sum(Body("  x = 1" + Repeat(" + 1", 99) + "\n  RETURN x"));
  EXPECT_EQ(sum("F", {0}), 100);
  const std::string over = "x = 1" + Repeat(" + 1", 100);
  EXPECT_EQ(CompileError(Body("  " + over)),
            "Expression nested too deeply on line 4 (max is 100 levels):\n" + over.substr(0, 128));
  // 99 nested calls around the last 1 reach the limit as well, and each adds 1, so the result is
  // 99 + 1.
  scripttest::CRun nested(Body("  RETURN " + Repeat("Add(1, ", 99) + "1" + Repeat(")", 99)));
  EXPECT_EQ(nested("F", {0}), 100);
}

TEST(ScriptCompileErrorTest, FatalStructuralErrors) {
  // Declared before the compiles so that a box put up during them would show in asked, which must
  // stay empty.
  scripttest::CBoxAnswers box;
  EXPECT_FATAL(Compile("FUNCTION F()\n{\n  RETURN 1\n"), "Missing closing } on block");
  EXPECT_FATAL(Compile(Body("  IF x == 1\n  {\n  }")), "Missing start ( for IF");
  EXPECT_FATAL(Compile(Body("  FOR x = 0; x < 1; x++)\n  {\n  }")), "Missing start ( for FOR");
  EXPECT_TRUE(box.asked.empty());
}

// The context starts at the beginning of the line in error and runs on through the source after
// it. It is the text as written, so the // comment is still there.
TEST(ScriptCompileErrorTest, ReportNamesTheFileAndShowsTheContext) {
  std::string report = CompileReport("FUNCTION F()\n{\n  INT x\n  x = y // no y\n  RETURN x\n}\n", "DATA/T.BSF");
  EXPECT_EQ(report,
            "Script Error in DATA/T.BSF:\nFailed to find variable y:  Did you forget to predefine it?\n"
            "Context:\n  x = y // no y\n  RETURN x\n}\n");
  // Before the block pass the context is the preprocessing.
  EXPECT_EQ(CompileReport("FUNCTION F(,)\n"), "Script Error in TEST.BSF:\nUnexpected , in FUNCTION F\nContext:\n<Preprocess>");
}

TEST(ScriptCompileErrorTest, ReportIsCut) {
  // 2000 letters overrun both limits at once: the message quotes this line and the context starts
  // with it.
  const std::string longLine = "x = " + std::string(2000, 'q');
  std::string report = CompileReport(Body("  " + longLine));
  std::string header = "Script Error in TEST.BSF:\n";
  // Expression errors cut header and message at 1024 characters, the context at 255.
  std::size_t context = report.find("\nContext:\n");
  ASSERT_NE(context, std::string::npos);
  EXPECT_EQ(context, 1024u);
  // The 10 is the length of "\nContext:\n" with both line breaks, so what remains is the context
  // alone.
  EXPECT_EQ(report.size() - context - 10, 255u);
}

TEST(ScriptCompileErrorTest, ExtraTokensAfterALocalWarnOutsideDebugMode) {
  // INT x = 5 declares x, leaves it 0 and goes on.
  const std::string text = "FUNCTION F()\n{\n  INT x = 5\n  RETURN x\n}\n";
  // Outside debug mode the extra tokens do not stop the compile, and x keeps the 0 that locals
  // start with instead of taking 5.
  scripttest::CRun run(text);
  EXPECT_EQ(run("F"), 0);
  // gTweak is global and outlives this test, so debug mode is switched off again below. EXPECT_EQ
  // does not leave the test on a mismatch, so that reset is reached then too.
  gTweak.Set(TWEAK_DEBUG_MODE, 1);
  EXPECT_EQ(CompileError(text), "Unexpected tokens after a variable definition:\nINT x = 5 (File: TEST.BSF)");
  gTweak.Set(TWEAK_DEBUG_MODE, 0);
}

}  // namespace
