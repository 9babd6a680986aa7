/*
 * Stops a script before a statement and hands control to the installed front end until it steps,
 * runs on or closes. ScriptDebugStatement opens the debugger at a breakpoint and then blocks in
 * Wait; Step and Run only set bits, which that loop reads after each call of the front end. Rows
 * pair source lines with compiled statements and are built once, on the first Open or Search.
 */
#include "script/ScriptDebugger.h"

#include "data/Tweak.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/CScript.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kCommandStep = 1;
constexpr uint32_t kCommandRun = 2;

CScriptDebugFrontEnd* gFrontEnd = nullptr;

// BREAK statements stop through their own operation; only other statements need the watch.
bool IsBreakStatement(const TScriptStatement& statement) { return statement.code == SCRIPT_STATEMENT_BREAK; }

}  // namespace

void ScriptDebuggerInstall(CScriptDebugFrontEnd* frontEnd) { gFrontEnd = frontEnd; }
CScriptDebugFrontEnd* ScriptDebuggerFrontEnd() { return gFrontEnd; }
bool ScriptDebuggerCanOpen() { return gFrontEnd && gTweak[TWEAK_DEBUG_MODE] != 0; }

void ScriptDebugStatement(CCScript* script, const TScriptStatement* statement) {
  if (statement->flags & SCRIPT_STATEMENT_BREAKPOINT) {
    if (ScriptDebuggerCanOpen()) {
      script->Debugger().Open();
    } else {
      KernelDebugPrint("BREAK: %s line %u", script->GetPath(), static_cast<unsigned>(statement->line));
    }
  }
  // Looked up after Open, which activates the debugger, so the statement carrying the breakpoint
  // is itself the one that waits. While stepping, a statement waits here without the flag.
  CScriptDebugger* debugger = script->FindDebugger();
  if (debugger && debugger->IsActive()) debugger->Wait(statement);
}

CScriptDebugger::CScriptDebugger(CCScript& script) : mScript(script) {}

CScriptDebugger::~CScriptDebugger() {
  if (mOpenedOnce) Close();
}

// mWatching holds what the script was last told, so WatchStatements is called only on a change.
// The watch outlives Run and Close while a toggled breakpoint is left, or that breakpoint would
// not be reached.
void CScriptDebugger::UpdateWatch() {
  const bool watching = mActive || mWatchedBreakpoints > 0;
  if (watching == mWatching) return;
  mWatching = watching;
  mScript.WatchStatements(watching);
}

void CScriptDebugger::SetActive(bool active) {
  mActive = active;
  UpdateWatch();
}

// Cuts the source at line feeds: "a\nb\n" gives two rows, as the empty rest after the last feed is
// dropped, but an empty source still gives one. Rows point into the script's source and
// statements, so both must stay in place.
void CScriptDebugger::BuildLines() {
  const char* source = mScript.GetSource();
  for (const char* at = source;;) {
    const char* end = std::strchr(at, '\n');
    const std::size_t length = end ? static_cast<std::size_t>(end - at) : std::strlen(at);
    if (!end && length == 0 && at != source) break;
    mLines.push_back({at, length, nullptr});
    if (!end) break;
    at = end + 1;
  }
  for (TScriptBlock& block : mScript.mBlocks) {
    for (int32_t i = 0; i < block.statementCount; ++i) {
      TScriptStatement& statement = block.statements[static_cast<uint32_t>(i)];
      if (static_cast<uint32_t>(statement.code) & SCRIPT_STATEMENT_BLOCK) continue;
      const std::size_t row = statement.line - 1;
      if (statement.line >= 1 && row < mLines.size()) mLines[row].statement = &statement;
    }
  }
}

void CScriptDebugger::Open() {
  if (!gFrontEnd) return;
  if (mLines.empty()) BuildLines();
  mOpenedOnce = true;
  SetActive(true);
  mShownRow = -1;
  mSelectedRow = -1;
  gFrontEnd->Opened(*this);
}

void CScriptDebugger::Wait(const TScriptStatement* statement) {
  mCurrentRow = static_cast<int32_t>(statement->line) - 1;
  mSelectedRow = mCurrentRow;
  bool ran = false;
  while (mActive) {
    // Read again on each pass, as the front end may be uninstalled during its own Wait; the script
    // then runs on.
    CScriptDebugFrontEnd* frontEnd = gFrontEnd;
    if (!frontEnd) {
      SetActive(false);
      break;
    }
    if (mCurrentRow != mShownRow) {
      mShownRow = mCurrentRow;
      frontEnd->Refresh(*this);
    }
    mCommand = 0;
    frontEnd->Wait(*this);
    // Run ends the loop by clearing mActive; Step leaves it with mActive set, so the next
    // statement waits again. Close, called by the front end, also clears mActive.
    if (mCommand & kCommandRun) {
      SetActive(false);
      ran = true;
    }
    if (mCommand & kCommandStep) break;
  }
  if (!mActive) mCurrentRow = -1;
  // The front end stays open after Run: it shows no line as waiting while the script runs on.
  if (ran && gFrontEnd && mShownRow != -1) {
    mShownRow = -1;
    gFrontEnd->Refresh(*this);
  }
}

void CScriptDebugger::Step() { mCommand |= kCommandStep; }

void CScriptDebugger::Run() { mCommand |= kCommandRun; }

bool CScriptDebugger::ToggleBreak() {
  if (mSelectedRow < 0 || mSelectedRow >= RowCount()) return false;
  TScriptStatement* statement = mLines[static_cast<std::size_t>(mSelectedRow)].statement;
  if (!statement) return false;
  statement->flags ^= SCRIPT_STATEMENT_BREAKPOINT;
  if (!IsBreakStatement(*statement)) {
    // The flag is already flipped here, so a set flag means one was just added. Toggling a row
    // twice brings the count back to where it was.
    const int32_t change = (statement->flags & SCRIPT_STATEMENT_BREAKPOINT) ? 1 : -1;
    mWatchedBreakpoints += change;
    UpdateWatch();
  }
  if (gFrontEnd) gFrontEnd->Refresh(*this);
  return true;
}

bool CScriptDebugger::Search(const char* text) {
  if (mLines.empty()) BuildLines();
  const std::string wanted(text, std::min(std::strlen(text), SCRIPT_DEBUG_SEARCH_MAX));
  if (wanted.empty()) return false;
  const std::string_view source = mScript.GetSource();
  std::size_t found = source.find(wanted, std::min(mFindPosition, source.size()));
  if (found == std::string_view::npos) found = source.find(wanted);
  if (found == std::string_view::npos) return false;
  const char* at = source.data() + found;
  // The first line starting after the match, less one, holds it: with lines starting at offsets 0,
  // 10 and 25, a match at 12 gives index 2, so row 1.
  auto after = std::upper_bound(mLines.begin(), mLines.end(), at,
                                [](const char* p, const TLine& line) { return p < line.start; });
  mSelectedRow = static_cast<int32_t>(after - mLines.begin()) - 1;
  mFindPosition = found + wanted.size();
  if (gFrontEnd) gFrontEnd->Refresh(*this);
  return true;
}

void CScriptDebugger::SelectRow(int32_t row) {
  if (row < 0 || row >= RowCount()) return;
  mSelectedRow = row;
  // Starts at the row's own first character, so a match on the selected line is found first.
  mFindPosition = static_cast<std::size_t>(mLines[static_cast<std::size_t>(row)].start - mScript.GetSource());
  if (gFrontEnd) gFrontEnd->Refresh(*this);
}

void CScriptDebugger::Close() {
  SetActive(false);
  mCurrentRow = -1;
  mCommand = 0;
  if (!mOpenedOnce) return;
  // Cleared before the front end is told, so another Close, or the destructor, does not report the
  // closing twice.
  mOpenedOnce = false;
  if (gFrontEnd) gFrontEnd->Closed(*this);
}

std::string CScriptDebugger::Row(int32_t row) const {
  std::string text;
  if (row < 0 || row >= RowCount()) return text;
  const TLine& line = mLines[static_cast<std::size_t>(row)];
  text += RowHasBreakpoint(row) ? 'B' : ' ';
  text += row == mCurrentRow ? '>' : ' ';
  // The cut counts source characters before tabs widen: 256 tabs still give 1024 blanks.
  const std::size_t length = std::min(line.length, SCRIPT_DEBUG_ROW_TEXT_MAX);
  for (std::size_t i = 0; i < length; ++i) {
    const char c = line.start[i];
    if (c == '\t') {
      text += "    ";
    } else if (c != '\r') {
      text += c;
    }
  }
  return text;
}

bool CScriptDebugger::RowHasStatement(int32_t row) const {
  return row >= 0 && row < RowCount() && mLines[static_cast<std::size_t>(row)].statement;
}

bool CScriptDebugger::RowHasBreakpoint(int32_t row) const {
  return RowHasStatement(row) &&
         (mLines[static_cast<std::size_t>(row)].statement->flags & SCRIPT_STATEMENT_BREAKPOINT) != 0;
}

std::vector<std::string> CScriptDebugger::Variables() const {
  const CScriptVariables& variables = mScript.GetHelper().Variables();
  const int32_t* values = variables.Values();
  std::vector<std::string> rows;
  char row[SCRIPT_VARIABLE_NAME_MAX + 32];
  for (int32_t i = 0; i < variables.Count(); ++i) {
    std::snprintf(row, sizeof row, "%-30s : %d", variables.Get(i).name, values[i]);
    rows.push_back(row);
  }
  return rows;
}
