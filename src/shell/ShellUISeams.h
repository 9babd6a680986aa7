#pragma once
// The shell's side of the UI manager's window, input and clock seams: key-downs and the quit
// request go to the main window and the loop, the link to open after exit is kept for
// shutdown, the mouse and the keys are what the window procedure last wrote. And the hook
// through which every window message reaches the installed UI manager first.
#include "shell/core/KeyStateTable.h"
#include "shell/core/ShellGame.h"
#include "ui/seams/UIClock.h"
#include "ui/seams/UIInputState.h"
#include "ui/seams/UITextures.h"
#include "ui/seams/UIWindow.h"

class CShellUIWindow final : public CUIWindow {
 public:
  void SendKeyDown(int32_t key) override;
  void RequestQuit() override;
  void SetRunAfterExit(const char* link) override;
  void CaptureMouse() override;
  void ReleaseMouseCapture() override;
  bool GetClipboardText(std::u16string& text) override;
};

// Owns the mouse position record the window procedure writes while this object lives.
class CShellUIInput final : public CUIInputState {
 public:
  CShellUIInput();
  ~CShellUIInput() override;
  CShellUIInput(const CShellUIInput&) = delete;
  CShellUIInput& operator=(const CShellUIInput&) = delete;

  bool IsMouseButtonDown(int32_t button) const override;
  void GetMousePosition(int32_t& x, int32_t& y) const override;
  bool IsKeyDown(int32_t key) const override;
  bool WasKeyPressed(int32_t key) const override;

 private:
  TMousePosition mPosition;
};

class CShellUIClock final : public CUIClock {
 public:
  uint32_t GetTimeMs() override;
  void Sleep(uint32_t milliseconds) override;
};

class CShellUIInputHook final : public IWindowInputHook {
 public:
  // False when no UI manager is installed.
  bool HandleInput(uint32_t message, uint32_t wParam, int32_t lParam, bool enabled) override;
};

// The UI's textures as the engine gives them, but no cursor pictures while the cursor art
// (DATA/UI/MOUSE/MOUSE.TGA) is missing: the UI then draws no cursor of its own, where it would
// draw the missing-texture pattern, and the system's cursor stands in until the art arrives.
class CShellUITextures final : public CUITextures {
 public:
  explicit CShellUITextures(CUITextures& engine);
  TUITexture FindTexture(const char* folder, const char* name) override;
  CUITextures& HandleOwner() override { return mEngine.HandleOwner(); }
  bool LoadImagePixels(const char* folder, const char* name, TUIImagePixels& out) override {
    return mEngine.LoadImagePixels(folder, name, out);
  }
  uint32_t CreateSquareTexture(int32_t side) override { return mEngine.CreateSquareTexture(side); }
  void FillSquareTexture(uint32_t handle, const uint32_t* pixels, int32_t width, int32_t height) override {
    mEngine.FillSquareTexture(handle, pixels, width, height);
  }
  void ReleaseSquareTexture(uint32_t handle) override { mEngine.ReleaseSquareTexture(handle); }
  bool IsOpaque(uint32_t handle) override { return mEngine.IsOpaque(handle); }
  bool HasCursorArt() const { return mCursorArt; }

 private:
  CUITextures& mEngine;
  bool mCursorArt;
};
