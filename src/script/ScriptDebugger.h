#pragma once
// The script debugger: one per compiled script, made the first time it is asked for. It stops a
// script at a BREAK statement or a toggled breakpoint, steps it statement by statement and shows
// its source lines and variables. What the player sees and types goes through a front end: the
// program installs its debugger screen, the headless runner a terminal, tests a scripted one.
// With no front end installed, or with the DebugMode setting off, a breakpoint only writes the
// script and line to the log and the script runs on.
//
// A script whose debugger is neither active nor holding a toggled breakpoint runs as fast as
// one without: only then do its statements go past the debugger (and BREAK always does).
//
// Main thread only: the wait runs inside the script call.

#include <cstdint>
#include <string>
#include <vector>

class CCScript;
class CScriptDebugger;
struct TScriptStatement;

// The longest search text; longer texts are cut.
inline constexpr std::size_t SCRIPT_DEBUG_SEARCH_MAX = 200;
// A source row shows at most this many characters of its line.
inline constexpr std::size_t SCRIPT_DEBUG_ROW_TEXT_MAX = 256;

class CScriptDebugFrontEnd {
 public:
  virtual ~CScriptDebugFrontEnd() = default;
  // The debugger of a script was opened (or opened again while it was open).
  virtual void Opened(CScriptDebugger& debugger) = 0;
  // What it shows changed: the current line, the selection or a breakpoint.
  virtual void Refresh(CScriptDebugger& debugger) = 0;
  // One step of the wait before a statement: take at most one input and act on it through the
  // debugger's commands. The debugger calls it again until Step, Run or Close.
  virtual void Wait(CScriptDebugger& debugger) = 0;
  // The debugger closed: by the player, or because its script goes.
  virtual void Closed(CScriptDebugger& debugger) = 0;
};

// The front end every debugger talks to; null uninstalls. The caller keeps ownership.
void ScriptDebuggerInstall(CScriptDebugFrontEnd* frontEnd);
CScriptDebugFrontEnd* ScriptDebuggerFrontEnd();
// Whether a breakpoint opens the debugger: a front end is installed and DebugMode is on.
bool ScriptDebuggerCanOpen();

// Before each statement of a watched script, and at every BREAK: a breakpoint opens the
// script's debugger (or is logged), and an active debugger waits.
void ScriptDebugStatement(CCScript* script, const TScriptStatement* statement);

class CScriptDebugger {
 public:
  explicit CScriptDebugger(CCScript& script);
  // A debugger that goes closes first.
  ~CScriptDebugger();
  CScriptDebugger(const CScriptDebugger&) = delete;
  CScriptDebugger& operator=(const CScriptDebugger&) = delete;

  CCScript& Script() { return mScript; }
  const CCScript& Script() const { return mScript; }

  // Activates the debugger: the next statement of its script waits.
  void Open();
  bool IsActive() const { return mActive; }
  // Whether its script's statements go past it: while active or holding a toggled breakpoint.
  bool IsWatching() const { return mWatching; }

  // Commands of the front end.
  // Runs one statement.
  void Step();
  // Runs on to the next breakpoint; the front end stays open.
  void Run();
  // Flips the breakpoint of the selected row; false (nothing changes) when no statement was
  // compiled from that line.
  bool ToggleBreak();
  // Looks for the text (case-sensitive, at most 200 characters) after the last match, or else
  // from the start; selects the row of a match. False, the selection unchanged, when the text
  // is nowhere in the source.
  bool Search(const char* text);
  // Selects a row (ignored outside the rows); the next search starts at its line.
  void SelectRow(int32_t row);
  // Ends debugging; the script runs on.
  void Close();

  // What it shows. Rows are the source lines, 0-based: "B" when the line's statement has a
  // breakpoint, ">" when it is the current line, a blank for either mark that is not there,
  // then the text with each tab as four blanks.
  int32_t RowCount() const { return static_cast<int32_t>(mLines.size()); }
  std::string Row(int32_t row) const;
  bool RowHasBreakpoint(int32_t row) const;
  bool RowHasStatement(int32_t row) const;
  // The row of the statement waiting, -1 when none waits.
  int32_t CurrentRow() const { return mCurrentRow; }
  int32_t SelectedRow() const { return mSelectedRow; }
  // One line per variable of the script, "%-30s : %d".
  std::vector<std::string> Variables() const;

  // The interpreter's wait before `statement` (the debugger is active).
  void Wait(const TScriptStatement* statement);

 private:
  struct TLine {
    const char* start;
    std::size_t length;
    TScriptStatement* statement;
  };
  void BuildLines();
  void SetActive(bool active);
  void UpdateWatch();

  CCScript& mScript;
  std::vector<TLine> mLines;
  bool mActive = false;
  bool mOpenedOnce = false;
  uint32_t mCommand = 0;
  bool mWatching = false;
  int32_t mCurrentRow = -1;
  int32_t mShownRow = -1;
  int32_t mSelectedRow = -1;
  std::size_t mFindPosition = 0;
  // Toggled breakpoints on statements other than BREAK.
  int32_t mWatchedBreakpoints = 0;
};
