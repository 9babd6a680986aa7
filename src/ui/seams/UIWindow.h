#pragma once
// The window seam: what UI commands ask of the program's main window.
#include <cstdint>
#include <string>

class CUIWindow {
 public:
  virtual ~CUIWindow() = default;
  // A key-down message (256) with the key code and lParam 0, delivered synchronously: the
  // UI's input hook has seen it when this returns.
  virtual void SendKeyDown(int32_t key) = 0;
  // Asks the main loop to end.
  virtual void RequestQuit() = 0;
  // The link the shell opens once the program has shut down ("#" and an address).
  virtual void SetRunAfterExit(const char* link) = 0;
  // Keeps the mouse's messages coming to the window while a button is held, wherever the
  // mouse goes.
  virtual void CaptureMouse() = 0;
  // Gives the mouse back after a press captured it for the window.
  virtual void ReleaseMouseCapture() = 0;
  // The clipboard's text, decoded from the platform's UTF-8; false (and nothing pasted) when
  // the clipboard is empty or holds no text.
  virtual bool GetClipboardText(std::u16string& text) = 0;
};
