/*
 * Creates and destroys the main window and turns its messages into input state and quit requests.
 * The message loop calls MainWndProc, which shows each message to the UI hook and then updates the
 * key table, mouse buttons and mouse position that the game polls. Gamepads bypass the procedure
 * and reach gGamepadState through a listener set when the window is made. Both closing and
 * destroying end by posting a quit, which the loop takes later.
 */
#include "shell/MainWindow.h"

#include "engine/device/Device.h"
#include "engine/device/DeviceOwner.h"
#include "engine/device/ScreenGlobals.h"
#include "kernel/GamepadState.h"
#include "kernel/diagnostics/KernelReport.h"
#include "platform/os/OsDialogs.h"
#include "platform/win/WinWindow.h"
#include "shell/core/KeyStateTable.h"
#include "shell/core/ProductConfig.h"
#include "shell/core/ShellGame.h"

#include <cstring>
#include <string>

namespace {

constexpr std::size_t kClassNameSize = 64;  // 63 characters and the terminator

struct TMainWindow {
  SDL_Window* window = nullptr;
  char className[kClassNameSize] = {};
  char16_t wideClassName[kClassNameSize] = {};
  bool wideClass = false;
  bool windowed = true;
};

TMainWindow gMain;

// Pads reach the game's gamepad state through the window layer.
class CShellGamepadListener final : public IWinGamepadListener {
 public:
  void OnPadConnected(int pad, bool connected) override { gGamepadState.SetPadActive(pad, connected); }
  void OnPadControl(int pad, int control, bool down) override { gGamepadState.SetControl(pad, control, down); }
};

CShellGamepadListener gGamepadListener;

bool IsKeyMessage(uint32_t message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR || message == WM_SYSKEYDOWN ||
         message == WM_SYSKEYUP;
}

}  // namespace

SDL_Window* CreateMainWindow(bool windowed, uint32_t flags, uint32_t sdlFlags) {
  gMain.windowed = windowed;
  // Copies at most 63 characters. The last byte is never written and stays zero from the
  // initialiser, so a longer name is cut but still terminated.
  std::strncpy(gMain.className, ProductConfig().mSystemName, kClassNameSize - 1);
  for (std::size_t i = 0; i < kClassNameSize; ++i) {
    // The cast keeps a byte above 0x7F from being sign-extended where char is signed: 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    gMain.wideClassName[i] = static_cast<unsigned char>(gMain.className[i]);
  }
  gMain.wideClass = (flags & 1u) != 0;
  std::string error;
  gMain.window = WinCreateWindow(gMain.className, static_cast<int>(gScreenWidth), static_cast<int>(gScreenHeight),
                                 windowed, sdlFlags, error);
  // Returning here leaves the gamepad listener unset and the system cursor as it was.
  if (!gMain.window) {
    KernelDebugPrint("Can't create main window...");
    KernelDebugPrint("%s", error.c_str());
    return nullptr;
  }
  WinTranslator().Gamepads().SetListener(&gGamepadListener);
  // The game draws its own cursor.
  OsShowCursor(false);
  return gMain.window;
}

SDL_Window* GetMainWindow() { return gMain.window; }

void PostQuitMessage(int32_t exitCode) { WinMessageQueue().PostQuit(exitCode); }

// The pointer is cleared before the procedure runs, so whatever handles WM_DESTROY already gets
// null from GetMainWindow.
void DestroyMainWindow() {
  WinDestroyWindow();
  gMain.window = nullptr;
  MainWndProc(WM_DESTROY, 0, 0);
}

int32_t MainWndProc(uint32_t message, uint32_t wParam, int32_t lParam) {
  bool takenByUI = false;
  if (IWindowInputHook* hook = GetWindowInputHook()) {
    // The hook is called for each message, but its answer counts only for key messages. A mouse
    // click the UI has used still changes the button flags below.
    takenByUI = hook->HandleInput(message, wParam, lParam, true) && IsKeyMessage(message);
  }
  switch (message) {
    case WM_CREATE:
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_SETFOCUS:
      // Buffers the system may have dropped while the window was away are made again.
      if (gDevice && gDevice->GetDevice()) gDevice->GetDevice()->InvalidateVertexBuffers();
      return 0;
    case WM_CLOSE: {
      IShellGame* game = GetShellGame();
      // The window only hides: the device draws through it until shutdown has deleted the
      // game object and the device, and then destroys it. The quit ends the loop as
      // WM_DESTROY would.
      if (!game || game->MayClose()) {
        WinShowWindow(false);
        PostQuitMessage(0);
      }
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_KEYDOWN:
      // wParam is unsigned, so this one comparison covers the whole range that KeyStateEntry
      // asserts; larger codes are ignored.
      if (wParam < KEY_STATE_COUNT) {
        // Right Alt (AltGr) arrives behind a Control that was never pressed.
        if (wParam == VK_MENU && (lParam & KEY_LPARAM_EXTENDED) != 0) {
          KeyStateEntry(VK_CONTROL).held = 0;
          if (!takenByUI) KeyStateEntry(VK_CONTROL).pressed = 0;
        }
        TKeyState& entry = KeyStateEntry(static_cast<int32_t>(wParam));
        // A key the UI took still counts as held, and only its press is withheld: IsKeyDown then
        // answers true, while this message gives WasKeyPressed nothing new. Each further
        // WM_KEYDOWN for a key that stays down sets the press again unless the UI takes it.
        entry.held = 1;
        entry.releaseAtFrameEnd = 0;
        if (!takenByUI) entry.pressed = 1;
      }
      return 0;
    case WM_KEYUP:
      ReleaseKey(static_cast<int32_t>(wParam));
      return 0;
    case WM_CHAR:
      return 0;
    case WM_MOUSEMOVE:
      // While no record is set, mouse movement is dropped.
      if (TMousePosition* position = GetMousePositionRecord()) {
        position->x = WinPointX(lParam);
        position->y = WinPointY(lParam);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      // Down and up share the branch, and the comparison yields the new state: true for
      // WM_LBUTTONDOWN, false for WM_LBUTTONUP.
      SetMouseButton(0, message == WM_LBUTTONDOWN);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      SetMouseButton(1, message == WM_RBUTTONDOWN);
      return 0;
    default:
      return 0;
  }
}
