#include "ScriptTestSupport.h"

#include "data/Tweak.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptDebugger.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

using scripttest::CRun;
using scripttest::Handler;

namespace {

// A front end driven by a list of answers, one per wait step; it closes the debugger when the
// list runs out, so a test never hangs. Every wait notes the current row and the variables.
class CScriptedFrontEnd : public CScriptDebugFrontEnd {
 public:
  using TAnswer = std::function<void(CScriptDebugger&)>;
  CScriptedFrontEnd() { ScriptDebuggerInstall(this); }
  ~CScriptedFrontEnd() override { ScriptDebuggerInstall(nullptr); }

  void Opened(CScriptDebugger&) override { ++opened; }
  void Refresh(CScriptDebugger& debugger) override {
    ++refreshed;
    refreshedRow = debugger.CurrentRow();
  }
  void Closed(CScriptDebugger&) override { ++closed; }
  void Wait(CScriptDebugger& debugger) override {
    stops.push_back(debugger.CurrentRow());
    variables.push_back(debugger.Variables());
    printedAtStop.push_back(Handler().printed.size());
    if (answers.empty()) {
      debugger.Close();
      return;
    }
    TAnswer answer = answers.front();
    answers.pop_front();
    answer(debugger);
  }

  std::deque<TAnswer> answers;
  std::vector<int32_t> stops;
  std::vector<std::vector<std::string>> variables;
  std::vector<std::size_t> printedAtStop;
  int opened = 0;
  int refreshed = 0;
  int32_t refreshedRow = -2;  // the current row at the last refresh
  int closed = 0;
};

const CScriptedFrontEnd::TAnswer kStep = [](CScriptDebugger& d) { d.Step(); };
const CScriptedFrontEnd::TAnswer kRun = [](CScriptDebugger& d) { d.Run(); };

struct TDebugModeOn {
  TDebugModeOn() : saved(gTweak[TWEAK_DEBUG_MODE]) { gTweak.Set(TWEAK_DEBUG_MODE, 1); }
  ~TDebugModeOn() { gTweak.Set(TWEAK_DEBUG_MODE, saved); }
  int32_t saved;
};

// The value shown for a variable at a stop, or "" when it is not listed.
std::string Shown(const std::vector<std::string>& rows, const std::string& name) {
  for (const std::string& row : rows) {
    if (row.rfind(name + " ", 0) == 0) return row.substr(row.find(" : ") + 3);
  }
  return "";
}

std::vector<std::string> gLogged;
void KeepLine(const char* text) { gLogged.push_back(text); }

// Rows 0-based: row 4 is the first BREAK, row 8 the second.
const char* const kTwoBreaks =
    "FUNCTION Main(A)\n"
    "{\n"
    "  INT B\n"
    "  B = A + 1\n"
    "  BREAK\n"
    "  B = B * 2\n"
    "  Print(B)\n"
    "  B = B + 3\n"
    "  BREAK\n"
    "  RETURN B\n"
    "}\n";

TEST(ScriptDebuggerTest, BreakStopsOnItsLineStepRunsOneStatementAndRunGoesToTheNextBreak) {
  TDebugModeOn debugMode;
  CScriptedFrontEnd frontEnd;
  CRun run(kTwoBreaks);
  Handler().printed.clear();
  frontEnd.answers = {kStep, kStep, kRun, kRun};
  EXPECT_EQ(run("Main", {5}), 15);

  EXPECT_EQ(frontEnd.stops, (std::vector<int32_t>{4, 5, 6, 8}));
  EXPECT_EQ(Shown(frontEnd.variables[0], "B"), "6");
  EXPECT_EQ(Shown(frontEnd.variables[1], "B"), "6");   // the stop comes before B = B * 2
  EXPECT_EQ(Shown(frontEnd.variables[2], "B"), "12");
  EXPECT_EQ(frontEnd.printedAtStop[2], 0u);            // stopped before Print ran
  EXPECT_EQ(Shown(frontEnd.variables[3], "B"), "15");
  EXPECT_EQ(Handler().printed.size(), 1u);
  // Run leaves the front end open, showing no line as waiting; the second BREAK opens it again.
  EXPECT_EQ(frontEnd.opened, 2);
  EXPECT_EQ(frontEnd.closed, 0);
  EXPECT_EQ(frontEnd.refreshedRow, -1);
  EXPECT_FALSE(run.script->Debugger().IsWatching());
}

TEST(ScriptDebuggerTest, RowsCarryTheMarksAndVariablesTheirColumns) {
  TDebugModeOn debugMode;
  CScriptedFrontEnd frontEnd;
  CRun run("FUNCTION Main(LongerName)\n{\n\tBREAK\n\tRETURN LongerName\n}\n");
  std::vector<std::string> rows;
  frontEnd.answers = {[&](CScriptDebugger& d) {
    for (int32_t r = 0; r < d.RowCount(); ++r) rows.push_back(d.Row(r));
    d.Run();
  }};
  run("Main", {-7});
  EXPECT_EQ(rows, (std::vector<std::string>{"  FUNCTION Main(LongerName)", "  {", "B>    BREAK",
                                            "      RETURN LongerName", "  }"}));
  ASSERT_FALSE(frontEnd.variables[0].empty());
  EXPECT_EQ(frontEnd.variables[0][0], "LongerName                     : -7");
}

TEST(ScriptDebuggerTest, ToggleBreakActsOnlyOnLinesWithAStatement) {
  TDebugModeOn debugMode;
  CScriptedFrontEnd frontEnd;
  CRun run(kTwoBreaks);
  CScriptDebugger& debugger = run.script->Debugger();
  struct TCase {
    int32_t row;
    bool toggles;
  } cases[] = {{0, false}, {1, false}, {2, false}, {3, true}, {10, false}, {-1, false}, {99, false}};
  debugger.Open();
  for (const TCase& c : cases) {
    debugger.SelectRow(c.row);
    const int32_t selected = debugger.SelectedRow();
    const std::string before = debugger.Row(c.row);
    EXPECT_EQ(debugger.ToggleBreak(), c.toggles) << c.row;
    EXPECT_EQ(debugger.Row(c.row) != before, c.toggles) << c.row;
    EXPECT_EQ(debugger.SelectedRow(), selected) << c.row;
  }
  EXPECT_EQ(debugger.Row(3).substr(0, 2), "B ");
  debugger.Close();

  // The toggled breakpoint stops the next run on its line; the two BREAKs, one toggled off, stop
  // once more.
  debugger.SelectRow(8);
  EXPECT_TRUE(debugger.ToggleBreak());
  EXPECT_TRUE(debugger.IsWatching());
  frontEnd.answers = {kRun, kRun, kRun};
  EXPECT_EQ(run("Main", {1}), 7);
  EXPECT_EQ(frontEnd.stops, (std::vector<int32_t>{3, 4}));
  debugger.SelectRow(3);
  debugger.ToggleBreak();
  EXPECT_FALSE(debugger.IsWatching());
}

TEST(ScriptDebuggerTest, SearchFindsOnwardsCaseSensitivelyAndKeepsTheSelectionOnAMiss) {
  CScriptedFrontEnd frontEnd;
  CRun run(kTwoBreaks);
  CScriptDebugger& debugger = run.script->Debugger();
  struct TCase {
    const char* text;
    bool found;
    int32_t selected;  // after the search
  } cases[] = {
      {"BREAK", true, 4},     {"BREAK", true, 8},  {"BREAK", true, 4},  // wraps to the start
      {"break", false, 4},    {"Nowhere", false, 4}, {"", false, 4},    {"RETURN B", true, 9},
      {"B = B", true, 5},     {"B = B", true, 7},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(debugger.Search(c.text), c.found) << c.text;
    EXPECT_EQ(debugger.SelectedRow(), c.selected) << c.text;
  }
  // A click on a row moves the search there.
  debugger.SelectRow(6);
  EXPECT_TRUE(debugger.Search("B"));
  EXPECT_EQ(debugger.SelectedRow(), 6);
  // Only the first 200 characters of a search count.
  const std::string longText = "RETURN B" + std::string(300, 'x');
  EXPECT_FALSE(debugger.Search(longText.c_str()));
}

TEST(ScriptDebuggerTest, WithoutAFrontEndOrDebugModeBreakIsLoggedAndTheScriptRunsOn) {
  CRun run(kTwoBreaks);
  gLogged.clear();
  KernelLogHook previous = KernelGetLogHook();
  KernelSetLogHook(&KeepLine);
  {
    TDebugModeOn debugMode;
    EXPECT_EQ(run("Main", {5}), 15);  // no front end
  }
  {
    CScriptedFrontEnd frontEnd;
    gTweak.Set(TWEAK_DEBUG_MODE, 0);
    EXPECT_EQ(run("Main", {5}), 15);
    EXPECT_EQ(frontEnd.opened, 0);
  }
  KernelSetLogHook(previous);
  std::vector<std::string> breaks;
  for (const std::string& line : gLogged) {
    if (line.rfind("BREAK: ", 0) == 0) breaks.push_back(line);
  }
  EXPECT_EQ(breaks, (std::vector<std::string>{"BREAK: TEST.BSF line 5", "BREAK: TEST.BSF line 9",
                                              "BREAK: TEST.BSF line 5", "BREAK: TEST.BSF line 9"}));
}

TEST(ScriptDebuggerTest, ClosingEndsDebuggingAndAScriptThatGoesClosesItsDebugger) {
  TDebugModeOn debugMode;
  CScriptedFrontEnd frontEnd;
  {
    CRun run(kTwoBreaks);
    // No answers: the front end closes at the first stop; the second BREAK opens it again.
    EXPECT_EQ(run("Main", {2}), 9);
    EXPECT_EQ(frontEnd.stops, (std::vector<int32_t>{4, 8}));
    EXPECT_EQ(frontEnd.closed, 2);

    // Opened from outside a run (a debug key), it stops the script's first statement.
    run.script->Debugger().Open();
    frontEnd.stops.clear();
    frontEnd.answers = {kRun, kRun, kRun};
    run("Main", {2});
    EXPECT_EQ(frontEnd.stops, (std::vector<int32_t>{3, 4, 8}));
    run.script->Debugger().Open();
    EXPECT_TRUE(run.script->Debugger().IsWatching());
  }
  EXPECT_EQ(frontEnd.closed, 3);
}

}  // namespace
