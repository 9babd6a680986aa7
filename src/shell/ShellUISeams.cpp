/*
 * Connects the UI's window, input, clock and texture interfaces to the shell's and platform's
 * functions. Most calls pass straight through; the input object also lends out its own mouse
 * record, and the texture object filters one folder before asking the engine.
 */
#include "shell/ShellUISeams.h"

#include "platform/win/WinWindow.h"
#include "shell/MainLoop.h"
#include "shell/MainWindow.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/text/KernelText.h"
#include "shell/core/ShellServices.h"
#include "ui/manager/UIManager.h"

// This calls the window procedure directly, so the key has been handled by the time the call
// returns.
void CShellUIWindow::SendKeyDown(int32_t key) { MainWndProc(WM_KEYDOWN, static_cast<uint32_t>(key), 0); }

void CShellUIWindow::RequestQuit() { PostQuitMessage(0); }

// The leading :: picks the free function; without it the method would call itself without end.
void CShellUIWindow::SetRunAfterExit(const char* link) { ::SetRunAfterExit(link); }

void CShellUIWindow::CaptureMouse() { WinSetCapture(true); }
void CShellUIWindow::ReleaseMouseCapture() { WinSetCapture(false); }

bool CShellUIWindow::GetClipboardText(std::u16string& text) { return WinGetClipboardText(text); }

CShellUIInput::CShellUIInput() { SetMousePositionRecord(&mPosition); }

CShellUIInput::~CShellUIInput() {
  // The record is cleared only if it is still this object's, so one set later by another object
  // stays in place.
  if (GetMousePositionRecord() == &mPosition) SetMousePositionRecord(nullptr);
}

bool CShellUIInput::IsMouseButtonDown(int32_t button) const { return ::IsMouseButtonDown(button); }

void CShellUIInput::GetMousePosition(int32_t& x, int32_t& y) const {
  x = mPosition.x;
  y = mPosition.y;
}

bool CShellUIInput::IsKeyDown(int32_t key) const { return ::IsKeyDown(key); }

bool CShellUIInput::WasKeyPressed(int32_t key) const { return ::WasKeyPressed(key); }

bool CShellUIInputHook::HandleInput(uint32_t message, uint32_t wParam, int32_t lParam, bool enabled) {
  CUIManager* manager = GetUIManager();
  return manager && manager->HandleInput(message, wParam, lParam, enabled);
}

uint32_t CShellUIClock::GetTimeMs() { return ::GetTimeMs(); }

void CShellUIClock::Sleep(uint32_t milliseconds) { ShellWaitForInput(milliseconds); }

// The file is looked for once, here; art that arrives later is noticed only by a newly made
// object.
CShellUITextures::CShellUITextures(CUITextures& engine)
    : mEngine(engine), mCursorArt(FileExists("DATA/UI/MOUSE/MOUSE.TGA")) {}

TUITexture CShellUITextures::FindTexture(const char* folder, const char* name) {
  if (!mCursorArt && folder && KernelStricmp(folder, "DATA/UI/MOUSE") == 0) return TUITexture{};
  return mEngine.FindTexture(folder, name);
}
