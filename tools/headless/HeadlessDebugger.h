#pragma once
// The script debugger on a terminal, for `battle_headless --debug`: each stop prints the rows
// around the statement waiting and the script's variables, and one line of input answers it:
//   s        Step: run one statement
//   r        Run: go on to the next breakpoint
//   b LINE   Toggle Break on the 1-based source line
//   /TEXT    search the source for TEXT (case-sensitive) and show the row found
// The end of the input closes the debugger; the script runs on (and a later BREAK opens it
// again, to find the input still ended). What it prints goes to its own stream, never into
// the digest.
#include "script/ScriptDebugger.h"

#include <cstdio>

class CTerminalDebugFrontEnd final : public CScriptDebugFrontEnd {
 public:
  CTerminalDebugFrontEnd(std::FILE* in, std::FILE* out) : mIn(in), mOut(out) {}

  void Opened(CScriptDebugger& debugger) override;
  void Refresh(CScriptDebugger& debugger) override;
  void Wait(CScriptDebugger& debugger) override;
  void Closed(CScriptDebugger& debugger) override;

 private:
  void PrintRow(const CScriptDebugger& debugger, int32_t row);

  std::FILE* mIn;
  std::FILE* mOut;
};
