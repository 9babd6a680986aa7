/*
 * Drives a script debugger from lines of text, printing to one stream and reading commands from
 * another. Rows are zero-based inside and one-based in print, so the number after b is lowered by
 * one before it selects a row. Wait reads one command per call and passes it on; the debugger
 * itself does the stepping, running and searching.
 */
#include "tools/headless/HeadlessDebugger.h"

#include "script/CScript.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Rows shown before and after the statement waiting.
constexpr int32_t kContextRows = 2;

}  // namespace

void CTerminalDebugFrontEnd::Opened(CScriptDebugger& debugger) {
  std::fprintf(mOut, "debugger: %s\n", debugger.Script().GetPath());
}

void CTerminalDebugFrontEnd::PrintRow(const CScriptDebugger& debugger, int32_t row) {
  std::fprintf(mOut, "%5d %s\n", row + 1, debugger.Row(row).c_str());
}

void CTerminalDebugFrontEnd::Refresh(CScriptDebugger& debugger) {
  const int32_t current = debugger.CurrentRow();
  const int32_t selected = debugger.SelectedRow();
  if (current < 0 || selected != current) {
    // A search or a toggle outside the wait: only the row it concerns.
    if (selected >= 0) PrintRow(debugger, selected);
    return;
  }
  std::fprintf(mOut, "-- %s line %d\n", debugger.Script().GetPath(), current + 1);
  // Near either end of the source the window shrinks: with current 0, rows -2 and -1 are skipped
  // and rows 0 to 2 are printed, if the source has that many.
  for (int32_t row = current - kContextRows; row <= current + kContextRows; ++row) {
    if (row >= 0 && row < debugger.RowCount()) PrintRow(debugger, row);
  }
  for (const std::string& variable : debugger.Variables()) std::fprintf(mOut, "      %s\n", variable.c_str());
  std::fflush(mOut);
}

void CTerminalDebugFrontEnd::Wait(CScriptDebugger& debugger) {
  std::fputs("debug> ", mOut);
  std::fflush(mOut);
  char line[512];
  // Input longer than 511 characters arrives in pieces, the rest being read as the next command.
  if (!std::fgets(line, sizeof line, mIn)) {
    std::fputs("(end of input)\n", mOut);
    debugger.Close();
    return;
  }
  line[std::strcspn(line, "\r\n")] = '\0';
  if (std::strcmp(line, "s") == 0) {
    debugger.Step();
  } else if (std::strcmp(line, "r") == 0) {
    debugger.Run();
  } else if (line[0] == 'b' && line[1] == ' ') {
    char* end = nullptr;
    const long number = std::strtol(line + 2, &end, 10);
    // Turns away a missing number, trailing text such as 12x, and rows outside the source; the
    // range test also keeps the cast below from losing bits.
    if (end == line + 2 || *end != '\0' || number < 1 || number > debugger.RowCount()) {
      std::fprintf(mOut, "no line %s\n", line + 2);
      return;
    }
    debugger.SelectRow(static_cast<int32_t>(number - 1));
    if (!debugger.ToggleBreak()) std::fprintf(mOut, "no statement on line %ld\n", number);
  } else if (line[0] == '/') {
    if (!debugger.Search(line + 1)) std::fprintf(mOut, "not found: %s\n", line + 1);
  } else {
    std::fputs("s: step, r: run, b LINE: toggle a breakpoint, /TEXT: search\n", mOut);
  }
}

void CTerminalDebugFrontEnd::Closed(CScriptDebugger& debugger) {
  std::fprintf(mOut, "debugger closed: %s\n", debugger.Script().GetPath());
}
