#pragma once
// The main window and its window procedure. The procedure offers every message to the UI
// manager's input hook first, then keeps the key table (held flags and pressed edges), the
// two mouse-button flags and the mouse position; closing asks the game object first.
#include "platform/os/WinMessages.h"

#include <cstdint>

struct SDL_Window;

// Opens the main window at gScreenWidth x gScreenHeight, titled with the product's system
// name, hides the system cursor (the game draws its own) and routes gamepads into the game's
// gamepad state. Flag bit 0 asks for the wide class, which needs nothing different here.
// `sdlFlags` adds window flags (the graphics backend's). A window that cannot be made is
// logged ("Can't create main window...") and null is returned.
SDL_Window* CreateMainWindow(bool windowed, uint32_t flags, uint32_t sdlFlags = 0);
SDL_Window* GetMainWindow();

int32_t MainWndProc(uint32_t message, uint32_t wParam, int32_t lParam);
// Closes the window: the procedure gets WM_DESTROY, which asks the loop to end. Shutdown
// calls it once the device is gone; a granted close only hides the window and asks the loop
// to end.
void DestroyMainWindow();
// Asks the loop to end: WM_QUIT is taken once the messages before it are handled.
void PostQuitMessage(int32_t exitCode);
