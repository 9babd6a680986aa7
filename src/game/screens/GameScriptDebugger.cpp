/*
 * Shows a stopped script in the debugger screen and turns presses on that screen into debugger
 * commands. Opened labels and activates the screen, Refresh fills the source and variable lists,
 * Wait runs one step of the waiting loop, and Closed takes the screen down. Presses come back
 * through the static OnEvent, which reaches the object through gShown, and HandleEvent then acts
 * on mDebugger. Both pointers are set by Opened and again by Wait, so a press counts only between
 * an opening and the matching Closed.
 */
#include "game/screens/GameScriptDebugger.h"

#include "kernel/text/KernelString.h"
#include "script/CScript.h"
#include "ui/manager/UIManager.h"
#include "ui/objects/UIObject.h"
#include "ui/widgets/UIListBox.h"

#include <string>

namespace {

// Milliseconds between two frames of the screen while nothing happens.
constexpr uint32_t kIdleSleep = 20;

// OnEvent is static and gets no object, so the front end that last opened or waited is kept here.
CGameScriptDebugger* gShown = nullptr;

// The suffix is appended to the screen's name: "Step" gives "ScriptDebuggerStep", and an empty
// suffix names the root itself.
std::string ObjectName(const char* suffix) { return std::string(SCRIPT_DEBUGGER_SCREEN) + suffix; }

// Keeps the row in sight without moving the list when it already shows.
void Reveal(CUIListBox& list, int32_t row) {
  if (row < 0) return;
  if (row < list.GetFirstRow() || row >= list.GetFirstRow() + list.GetVisibleRows()) {
    // Leaves two rows of context above: with rows 10 to 29 in sight, row 40 makes 38 the first
    // row, and row 1 makes it 0.
    list.SetFirstRow(row > 2 ? row - 2 : 0);
  }
}

}  // namespace

CGameScriptDebugger::CGameScriptDebugger(CUIManager& ui, TWaitSteps steps) : mUI(ui), mSteps(std::move(steps)) {}

CGameScriptDebugger::~CGameScriptDebugger() {
  // Another front end may have taken the place since, and its entry must stay.
  if (gShown == this) gShown = nullptr;
  if (mUI.mSoloScreen) mUI.mSoloScreen = nullptr;
}

CUIObject* CGameScriptDebugger::Find(const char* suffix) { return mUI.FindObject(ObjectName(suffix).c_str()); }

void CGameScriptDebugger::Opened(CScriptDebugger& debugger) {
  mDebugger = &debugger;
  gShown = this;
  CUIObject* root = Find("");
  if (!root) return;
  static const struct {
    const char* suffix;
    const char16_t* label;
  } kLabels[] = {{"Step", u"Step"}, {"Run", u"Run"}, {"Toggle", u"Toggle Break"}, {"Find", u"Find"}, {"Close", u"Close"}};
  for (const auto& label : kLabels) mUI.SetObjectText(ObjectName(label.suffix).c_str(), label.label);
  mUI.SetObjectText(SCRIPT_DEBUGGER_SCREEN, CKString(debugger.Script().GetPath()).GetText());
  // The handler is hooked once for a root, however often the screen opens; a root at another
  // address gets its own.
  if (root != mHookedRoot) {
    root->AddEventHandler(&OnEvent);
    mHookedRoot = root;
  }
  mUI.ActivateScreen(root->GetId(), true);
  mUI.Frame().showCursor = true;
  Refresh(debugger);
}

void CGameScriptDebugger::Refresh(CScriptDebugger& debugger) {
  // A control that is missing or is no list box gives null here, and its list is left out.
  auto* source = dynamic_cast<CUIListBox*>(Find("Source"));
  auto* variables = dynamic_cast<CUIListBox*>(Find("Variables"));
  if (source) {
    // Clearing and refilling would lose the scroll position, so it is kept and put back. Reveal
    // comes last and moves the list only when the selected row lies outside it.
    const int32_t first = source->GetFirstRow();
    source->Clear();
    for (int32_t row = 0; row < debugger.RowCount(); ++row) {
      source->AddItem(CKString(debugger.Row(row).c_str()).GetText(), row, 0, TUITexture{}, nullptr);
    }
    source->SetFirstRow(first);
    source->SetSelected(debugger.SelectedRow());
    Reveal(*source, debugger.SelectedRow());
  }
  if (variables) {
    const int32_t first = variables->GetFirstRow();
    variables->Clear();
    int32_t index = 0;
    for (const std::string& row : debugger.Variables()) {
      variables->AddItem(CKString(row.c_str()).GetText(), index++, 0, TUITexture{}, nullptr);
    }
    variables->SetFirstRow(first);
  }
}

void CGameScriptDebugger::Wait(CScriptDebugger& debugger) {
  mDebugger = &debugger;
  gShown = this;
  // Once the window went, no script stops again: the program is on its way out.
  if (mQuitAsked) {
    debugger.Close();
    return;
  }
  // Without a message source the step counts as quit, so that a wait which no press could end does
  // not go on.
  const int taken = mSteps.takeMessage ? mSteps.takeMessage() : -1;
  if (taken == -1) {
    mQuitAsked = true;
    debugger.Close();
    return;
  }
  // The message may have pressed a button, so control goes back to the debugger before anything is
  // drawn.
  if (taken == 1) return;
  TUIScreenRecord* screen = nullptr;
  if (CUIObject* root = Find("")) {
    screen = mUI.FindScreenOfObject(root);
    mUI.UpdateObjectTree(root, true, false);
  }
  mUI.mSoloScreen = screen;
  if (mSteps.drawFrame) mSteps.drawFrame();
  // The restriction to one screen holds for this single frame; left set, it would carry over into
  // later ones.
  mUI.mSoloScreen = nullptr;
  if (mSteps.sleep) mSteps.sleep(kIdleSleep);
}

void CGameScriptDebugger::Closed(CScriptDebugger& debugger) {
  if (mDebugger == &debugger) mDebugger = nullptr;
  if (CUIObject* root = Find("")) mUI.CloseScreen(root->GetId());
  // The wait step took the quit message out of the queue, so the main loop has to get it again. It
  // is posted once, even if further scripts open and close before the program ends.
  if (mQuitAsked && !mQuitPosted && mSteps.postQuit) {
    mQuitPosted = true;
    mSteps.postQuit();
  }
}

bool CGameScriptDebugger::OnEvent(const CUIEvent* event) {
  return gShown && event && gShown->HandleEvent(*event);
}

bool CGameScriptDebugger::HandleEvent(const CUIEvent& event) {
  CUIObject* sender = mUI.FindObjectById(UIObjectId{event.ID});
  if (!sender || !mDebugger) return false;
  CScriptDebugger& debugger = *mDebugger;
  if (sender == Find("Step")) {
    debugger.Step();
  } else if (sender == Find("Run")) {
    debugger.Run();
  } else if (sender == Find("Toggle")) {
    debugger.ToggleBreak();
  } else if (sender == Find("Find")) {
    CKString text;
    if (CUIObject* box = Find("Search")) box->GetText(text);
    // One more than the longest search text, for the terminator. Without a search box the text
    // stays empty.
    char narrow[SCRIPT_DEBUG_SEARCH_MAX + 1];
    debugger.Search(text.ToAnsi(narrow, sizeof narrow));
  } else if (sender == Find("Close")) {
    debugger.Close();
  } else if (sender == Find("Source")) {
    debugger.SelectRow(event.DATA);
  } else {
    return false;
  }
  return true;
}
