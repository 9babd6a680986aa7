/*
 * Wraps SDL's video side around two pieces of state, a started flag and one window pointer, which
 * most functions test first so that a call made too early does nothing or reports failure.
 * WinStartVideo has to come first, though WinCreateWindow runs it when needed, and WinStopVideo
 * undoes it so that it can run again. Each pump carries events from SDL's queue through the
 * translator into the program's message queue.
 */
#include "platform/win/WinWindow.h"

#include "platform/os/OsDialogs.h"
#include "platform/os/OsDriverAllocations.h"
#include "platform/os/OsText.h"
#include "platform/os/OsTime.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>

namespace {

bool gStarted = false;
SDL_Window* gWindow = nullptr;

// SDL names no driver until its video subsystem is up, so this is asked only after
// SDL_InitSubSystem has succeeded.
bool DriverHasDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// Each button's id is the OS_ID answer itself, so SDL's result goes back without a lookup. A plain
// OK box binds both Return and Escape to its one button.
int SdlMessageBox(const char* text, const char* caption, unsigned type) {
  SDL_MessageBoxButtonData buttons[3] = {};
  int count = 0;
  auto add = [&](int id, const char* label, uint32_t flags) { buttons[count++] = {flags, id, label}; };
  switch (type & OS_MB_TYPEMASK) {
    case OS_MB_OKCANCEL:
      add(OS_IDOK, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
      add(OS_IDCANCEL, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
    case OS_MB_YESNO:
      add(OS_IDYES, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
      add(OS_IDNO, "No", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
    case OS_MB_YESNOCANCEL:
      add(OS_IDYES, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
      add(OS_IDNO, "No", 0);
      add(OS_IDCANCEL, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
    default:
      add(OS_IDOK, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
  }
  uint32_t flags = SDL_MESSAGEBOX_INFORMATION;
  // The icon is one value held in bits 4 to 7, so the whole field is compared; an icon not tested
  // here shows as information.
  const unsigned icon = type & 0xF0;
  if (icon == OS_MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
  if (icon == OS_MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
  const SDL_MessageBoxData data{flags, gWindow, caption, text, count, buttons, nullptr};
  int answer = 0;
  // An answer still at 0, or a negative id for a box closed without a button, counts as no choice.
  if (SDL_ShowMessageBox(&data, &answer) != 0 || answer <= 0) {
    // The box could not be shown after all: answer as a machine without a display would.
    std::fprintf(stderr, "[%s]\n%s\n", caption, text);
    return OsMessageBoxDefaultAnswer(type & OS_MB_TYPEMASK);
  }
  return answer;
}

}  // namespace

bool WinStartVideo(std::string& error) {
  if (gStarted) return true;
  // Closing the window is the game's question (WM_CLOSE), never an automatic quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Failing here leaves gStarted false, so a later call tries again.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("SDL has no usable video driver (") + SDL_GetError() + ")";
    return false;
  }
  // A machine without game controller support still runs with mouse and keyboard.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  gStarted = true;
  OsSetCursorBackend(&WinShowCursor);
  if (DriverHasDisplay()) OsSetMessageBoxBackend(&SdlMessageBox);
  // SDL sends typed characters as SDL_TEXTINPUT events only while text input is on.
  SDL_StartTextInput();
  return true;
}

void WinStopVideo() {
  if (!gStarted) return;
  // The window has to go while the video subsystem still runs, and the backends are taken out
  // before SDL stops so that neither is called afterwards.
  WinDestroyWindow();
  OsSetCursorBackend(nullptr);
  OsSetMessageBoxBackend(nullptr);
  WinTranslator().Reset();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  gStarted = false;
}

SDL_Window* WinCreateWindow(const char* title, int width, int height, bool windowed, uint32_t sdlFlags,
                            std::string& error) {
  if (!gStarted && !WinStartVideo(error)) return nullptr;
  // With a window already open, the title, size and flags passed in are ignored.
  if (gWindow) return gWindow;
  uint32_t flags = sdlFlags | SDL_WINDOW_SHOWN;
  if (!windowed) flags |= SDL_WINDOW_FULLSCREEN;
  {
    // A window for OpenGL loads the system's GL libraries and driver.
    OsDriverAllocations driver;
    gWindow = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, flags);
  }
  if (!gWindow) {
    error = SDL_GetError();
    return nullptr;
  }
  WinTranslator().Reset();
  return gWindow;
}

bool WinGetDesktopSize(int& width, int& height) {
  SDL_DisplayMode mode;
  // On failure width and height keep the values the caller gave them.
  if (!gStarted || SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) return false;
  width = mode.w;
  height = mode.h;
  return true;
}

void WinShowWindow(bool show) {
  if (!gWindow) return;
  if (show) {
    SDL_ShowWindow(gWindow);
  } else {
    SDL_HideWindow(gWindow);
  }
}

void WinDestroyWindow() {
  if (!gWindow) return;
  SDL_CaptureMouse(SDL_FALSE);
  SDL_DestroyWindow(gWindow);
  // Null makes the window functions do nothing again and lets the next WinCreateWindow open a new
  // one.
  gWindow = nullptr;
}

int WinPumpEvents(CWinEventTranslator& translator, CWinMessageQueue& queue) {
  if (!gStarted) return 0;
  int count = 0;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    translator.Translate(event, queue);
    ++count;
  }
  return count;
}

bool WinWaitForEvent(uint32_t ms) {
  if (!gStarted) {
    OsSleepMs(ms);
    return false;
  }
  // The null event pointer makes SDL leave the event in its queue, where the next WinPumpEvents
  // finds it.
  return SDL_WaitEventTimeout(nullptr, static_cast<int>(ms)) != 0;
}

bool WinPushCloseEvent() {
  if (!gWindow) return false;
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  event.window.windowID = SDL_GetWindowID(gWindow);
  // SDL_PushEvent gives 1 when the event was queued, 0 when a filter dropped it and a negative
  // number on an error, so only 1 is success.
  return SDL_PushEvent(&event) == 1;
}

void WinSetCapture(bool capture) {
  if (gStarted) SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

void WinShowCursor(bool show) {
  if (gStarted) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool WinGetClipboardText(std::u16string& text) {
  text.clear();
  if (!gStarted || !SDL_HasClipboardText()) return false;
  char* utf8 = SDL_GetClipboardText();
  if (!utf8) return false;
  text = OsUtf8ToUtf16(utf8);
  // SDL allocated this buffer for the caller, so it goes back through SDL_free once converted. SDL
  // can also give an empty string on failure, which the last test turns into false.
  SDL_free(utf8);
  return !text.empty();
}

bool WinSetClipboardText(const char16_t* text) {
  if (!gStarted) return false;
  return SDL_SetClipboardText(OsUtf16ToUtf8(text).c_str()) == 0;
}

CWinEventTranslator& WinTranslator() {
  static CWinEventTranslator translator;
  return translator;
}
