#pragma once
// The program's face of the script debugger: the "ScriptDebugger" screen of the core UI
// folder, with the source of the stopped script, its variables, and the buttons Step, Run,
// Toggle Break, Find (the search box's text) and Close; a click on a source row selects it.
// While a script waits no game frame runs: a wait step takes one window message (which may
// press a button here) and, when none waited, draws this screen alone, so that drawing the
// battle never runs other scripts inside the waiting one. A window closed meanwhile ends
// debugging and the program quits once the script returns.
#include "script/ScriptDebugger.h"

#include <cstdint>
#include <functional>

class CUIManager;
class CUIObject;
struct CUIEvent;

// Names of the screen's objects.
inline constexpr const char* SCRIPT_DEBUGGER_SCREEN = "ScriptDebugger";

class CGameScriptDebugger final : public CScriptDebugFrontEnd {
 public:
  // What a wait step needs of the shell.
  struct TWaitSteps {
    std::function<int()> takeMessage;     // 0 none waited, 1 one was handled, -1 the quit message
    std::function<void()> drawFrame;      // one frame of the UI as it stands
    std::function<void(uint32_t)> sleep;  // milliseconds
    std::function<void()> postQuit;       // the quit message again, for the main loop
  };

  CGameScriptDebugger(CUIManager& ui, TWaitSteps steps);
  ~CGameScriptDebugger() override;
  CGameScriptDebugger(const CGameScriptDebugger&) = delete;
  CGameScriptDebugger& operator=(const CGameScriptDebugger&) = delete;

  void Opened(CScriptDebugger& debugger) override;
  void Refresh(CScriptDebugger& debugger) override;
  void Wait(CScriptDebugger& debugger) override;
  void Closed(CScriptDebugger& debugger) override;

 private:
  static bool OnEvent(const CUIEvent* event);
  bool HandleEvent(const CUIEvent& event);
  CUIObject* Find(const char* suffix);

  CUIManager& mUI;
  TWaitSteps mSteps;
  CScriptDebugger* mDebugger = nullptr;
  // The screen's root that carries this front end's event handler.
  CUIObject* mHookedRoot = nullptr;
  bool mQuitAsked = false;
  bool mQuitPosted = false;
};
