#pragma once
// The main window and SDL's side of the window system: video start-up, the one window, the
// event pump that feeds the message queue, mouse capture, the cursor, the clipboard and
// message boxes. Everything here runs on the main thread.
//
// Without a display (SDL_VIDEODRIVER=offscreen or dummy) the window still exists and the
// loop runs, message boxes go to standard error (see platform/os/OsDialogs.h) and the
// clipboard is empty.
#include "platform/win/WinEventTranslator.h"
#include "platform/win/WinMessageQueue.h"

#include <cstdint>
#include <string>

struct SDL_Window;

// Starts SDL's video and game controller support once; false with a message naming what is
// missing. Installs the cursor backend, and message boxes through SDL when a display exists.
bool WinStartVideo(std::string& error);
// Closes the window and stops what WinStartVideo started.
void WinStopVideo();

// Opens the main window at the given client size, shown, with `title`; full screen takes the
// whole display. `sdlFlags` adds window flags (the graphics backend's). Null on failure, with
// the error in `error`.
SDL_Window* WinCreateWindow(const char* title, int width, int height, bool windowed, uint32_t sdlFlags,
                            std::string& error);
// The first display's desktop size; false before WinStartVideo or when the driver knows none.
bool WinGetDesktopSize(int& width, int& height);
void WinShowWindow(bool show);
void WinDestroyWindow();

// Moves every waiting SDL event through the translator into the queue and returns how many
// there were, those that post no message (the window uncovered, say) included. Does nothing
// before WinStartVideo.
int WinPumpEvents(CWinEventTranslator& translator, CWinMessageQueue& queue);
// Waits until an SDL event waits or `ms` milliseconds passed, and leaves the event waiting;
// true when one came. Before WinStartVideo it sleeps.
bool WinWaitForEvent(uint32_t ms);
// Pushes the event the window's close button gives into SDL's own queue.
bool WinPushCloseEvent();

// Mouse capture: while captured, the window keeps getting mouse positions outside itself.
void WinSetCapture(bool capture);
void WinShowCursor(bool show);

// The clipboard as UTF-16 text; false (and empty) when it holds no text.
bool WinGetClipboardText(std::u16string& text);
bool WinSetClipboardText(const char16_t* text);

// The main thread's translator.
CWinEventTranslator& WinTranslator();
