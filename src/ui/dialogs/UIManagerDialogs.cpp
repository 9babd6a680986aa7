// The standard dialogs (error, confirm, text entry, information) and the loading screen.
// The dialogs are ordinary screens of the core UI files under fixed names; the manager fills
// their texts, shows them and keeps one pending answer for the confirm dialog and one for the
// text entry.
#include "data/StringStore.h"
#include "kernel/maths/KernelRandom.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UIRenderer.h"
#include "ui/seams/UIWindow.h"
#include "ui/widgets/UIEditBox.h"
#include "ui/widgets/UIProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The objects every game's core UI files must hold.
const char* const kNeededObjects[] = {"GETSTRING", "GETSTRINGCANCEL", "GETSTRINGOK",    "GETSTRINGEDITBOX",
                                      "GETSTRINGPASTE", "ERROR",      "ERRORTEXT", "SHOWINFO", "SHOWINFOSTRING"};

// Tips are numbered from 0 without gaps; a table never holds more than this.
constexpr int32_t kMaxTips = 10000;

// Visits the object first and then its children, so the commands of a whole screen are checked.
void ValidateTree(CUIObject* object) {
  object->ValidateCommands();
  for (CUIObject* child = object->GetFirstChild(); child; child = child->GetNextSibling()) ValidateTree(child);
}

bool IsName(const CUIObject* object, const char* name) { return KernelStricmp(object->GetName(), name) == 0; }

}  // namespace

// Needs the core UI files loaded already: it walks the records present now and stops with a fatal
// error at the first needed name it cannot find.
void CUIManager::CheckDialogObjects() {
  for (const auto& record : mRecords) ValidateTree(record->root.get());
  for (const char* name : kNeededObjects) {
    if (!FindObject(name)) KernelFatalErrorF("Failed to find needed UI object %s", name);
  }
}

void CUIManager::ShowError(const char16_t* text) {
  CUIObject* screen = FindObject("ERROR");
  // The string literal is always true; it only puts the object's name into the assertion's text.
  KASSERT(screen && "ERROR");
  SetObjectText("ERRORTEXT", text);
  ActivateScreen(screen->GetId(), false);
}

void CUIManager::ShowConfirm(const char16_t* text, UIConfirmCallback callback, uint32_t flags) {
  // Only one confirm can be pending. The earlier one must have been answered or closed with
  // CloseConfirm before the next is shown.
  KASSERT(!mConfirmCallback && "mConfirmCallback == NULL");
  ShowScreen("Confirm");
  // The whole dialog is shown first and the buttons without a flag are hidden afterwards, so a
  // button hidden by an earlier call can come back. Flags of 0 leave neither button.
  ShowObject("Confirm", true, true);
  if ((flags & UI_CONFIRM_OK) == 0) ShowObject("ConfirmOK", false, true);
  if ((flags & UI_CONFIRM_CANCEL) == 0) ShowObject("ConfirmCancel", false, true);
  SetObjectText("CONFIRMTEXT", text);
  mConfirmCallback = std::move(callback);
}

// Drops the pending answer without calling it.
void CUIManager::CloseConfirm() {
  HideScreen("CONFIRM");
  mConfirmCallback = nullptr;
}

void CUIManager::ShowGetString(const char16_t* title, const char16_t* text, UIGetStringCallback callback,
                               const char16_t* info, bool masked) {
  // A pending text entry must be finished first; its callback is cleared only once it accepts an
  // answer.
  KASSERT(!mGetStringCallback && "mGetStringCallback == NULL");
  SetObjectText("GetStringInfo", info ? info : u"");
  ShowScreen("GETSTRING");
  SetObjectText("GETSTRING", title);
  mGetStringCallback = std::move(callback);
  if (CUIObject* box = FindObject("GetStringEditBox")) {
    // The UI file decides what kind of object bears this name, so the type is checked before the
    // cast. The mask is written on every call, so a masked entry does not leave the next one
    // masked.
    if (box->GetTypeId() == UI_TYPE_EDITBOX) static_cast<CUIEditBox*>(box)->mMasked = masked;
    SetFocus(box);
  }
  SetObjectText("GETSTRINGEDITBOX", text);
}

void CUIManager::ShowInfo(const char16_t* text) {
  SetObjectText("SHOWINFOSTRING", text);
  ShowScreen("SHOWINFO");
}

// Returns false whatever happens; the manager does the work, and without a manager the event is
// dropped.
bool CommonUIHandler(const CUIEvent* event) {
  if (CUIManager* manager = GetUIManager()) manager->HandleCommonEvent(event);
  return false;
}

// Picks the action by the name of the object the event came from. An event whose object no longer
// exists is ignored.
void CUIManager::HandleCommonEvent(const CUIEvent* event) {
  CUIObject* object = FindObjectById(UIObjectId{event->ID});
  if (!object) return;
  CUIObject* box = FindObject("GETSTRINGEDITBOX");
  CKString text;
  if (box) box->GetText(text);

  bool ok = IsName(object, "GETSTRINGOK");
  if (ok || IsName(object, "GETSTRINGCANCEL")) {
    // Without a pending answer there is nobody to tell: the dialog only goes away.
    if (!mGetStringCallback) {
      HideScreen("GETSTRING");
      return;
    }
    // A copy: the answer may replace what is pending.
    UIGetStringCallback callback = mGetStringCallback;
    // A callback that returns false keeps the dialog open and itself pending, so the player can
    // correct the text and press again. Cancel passes 0 along with the current text, and can be
    // refused the same way.
    if (callback(ok ? 1 : 0, text.GetText())) {
      HideScreen("GETSTRING");
      mGetStringCallback = nullptr;
    }
  } else if (IsName(object, "GETSTRINGPASTE")) {
    std::u16string clipboard;
    if (box && Window().GetClipboardText(clipboard)) {
      // An edit box takes the clipboard through its own Paste; any other type has its whole text
      // replaced.
      if (box->GetTypeId() == UI_TYPE_EDITBOX) {
        static_cast<CUIEditBox*>(box)->Paste(clipboard.c_str());
      } else {
        box->SetText(clipboard.c_str());
      }
    }
  } else if (IsName(object, "CONFIRMOK") || IsName(object, "CONFIRMCANCEL")) {
    // Dropped before it runs, so that the answer may open another confirm dialog.
    UIConfirmCallback callback = std::move(mConfirmCallback);
    // Moving from the callback does not promise to leave it empty, and ShowConfirm asserts that
    // nothing is pending.
    mConfirmCallback = nullptr;
    // Hidden before the callback runs, or a confirm dialog opened by the answer would be hidden
    // again.
    HideScreen("CONFIRM");
    if (callback) callback(IsName(object, "CONFIRMOK") ? 1 : 0);
  } else if (IsName(object, "DISCONNECTOK")) {
    CloseAllScreens();
    if (mMainMenu) mMainMenu(0);
  }
}

void CUIManager::ShowLoading() {
  // A custom loading screen takes precedence; the names of its bar and tip objects are built from
  // the chosen name.
  const char* screenName = FindObject("LoadingShowCustom") ? "LoadingShowCustom" : "LoadingShow";
  SetLoadingTip(screenName);
  mLoadingFrame = true;
  ++mLoadingCounter;
  Renderer().BeginLoadingFrame();
  std::string bar = std::string(screenName) + "Bar";
  CUIObject* barObject = FindObject(bar.c_str());
  if (barObject && barObject->GetTypeId() == UI_TYPE_PROGRESSBAR) {
    // The bar shows that something is moving, not how much is loaded: calls 1 to 10 give 10 to
    // 100, and call 11 gives 110 % 101 = 9.
    static_cast<CUIProgressBar*>(barObject)->SetValue(mLoadingCounter * 10 % 101);
  }
  if (CUIObject* screen = FindObject(screenName)) {
    DrawObjectTree(screen);
    Renderer().PresentLoadingFrame();
  }
  mLoadingFrame = false;
}

void CUIManager::SetLoadingTip(const char* screenName) {
  // A new tip is chosen only when the countdown stands at 0. Until then mLoadingTip keeps the old
  // one, and the text is set again on every call because the screen name may differ.
  if (mLoadingTipCountdown == 0) {
    mLoadingTipCountdown = UI_LOADING_TIP_TICKS;
    char tag[32];
    int32_t count = 0;
    // Counts the tips up to the first missing number. With IDS_LTIP0 to IDS_LTIP2 present the
    // count is 3, and a tip after a gap is not reached.
    while (gStringStore && count < kMaxTips) {
      std::snprintf(tag, sizeof tag, "IDS_LTIP%d", count);
      if (!gStringStore->HasString(tag)) break;
      ++count;
    }
    if (count > 0) {
      std::snprintf(tag, sizeof tag, "IDS_LTIP%d", RandomNumber() % count);
      mLoadingTip = gStringStore->GetString(tag);
    }
  }
  std::string tip = std::string(screenName) + "Tip";
  SetObjectText(tip.c_str(), mLoadingTip.GetText());
}

// Draws the parent before its children, so children lie on top and later siblings cover earlier
// ones. The narrowed clip applies to the children, not to the object itself, and is restored
// afterwards so that it does not reach the object's siblings.
void CUIManager::DrawObjectTree(CUIObject* object) {
  object->Draw(0.0f);
  DrawEditorFrame(object);
  const bool clips = (object->mStyle & UI_STYLE_CLIPPING) != 0;
  TUIClip previous;
  if (clips) previous = NarrowClip(object->GetRect());
  for (CUIObject* child = object->GetFirstChild(); child; child = child->GetNextSibling()) DrawObjectTree(child);
  if (clips) RestoreClip(previous);
}
