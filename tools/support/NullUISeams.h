#pragma once
// UI seams that do nothing: nothing is drawn, every text measures 0 x 0 and every font is
// font 0, every texture is handle 0, no key reaches anyone and none is held, the clipboard is
// empty, the mouse rests at (0, 0) with no button held and time stands still.
#include "script/ScriptFunctionHandler.h"
#include "script/ScriptManager.h"
#include "ui/seams/UIClock.h"
#include "ui/seams/UIContext.h"
#include "ui/seams/UIInputState.h"
#include "ui/seams/UIRenderer.h"
#include "ui/seams/UISound.h"
#include "ui/seams/UITextMeasurer.h"
#include "ui/seams/UITextures.h"
#include "ui/seams/UIWindow.h"

class CNullUIRenderer : public CUIRenderer {
 public:
  void DrawQuad(const TUIQuad&) override {}
  void DrawText(const char16_t*, const KernelRect&, uint32_t, int32_t, uint32_t, float) override {}
  void SetClipRect(const KernelRect*) override {}
  void ClearDepth() override {}
  void BeginLoadingFrame() override {}
  void PresentLoadingFrame() override {}
  void DrawShapes(const KernelVec2*, uint32_t, uint32_t, EUIShapes) override {}
};

class CNullUITextMeasurer : public CUITextMeasurer {
 public:
  TUITextSize MeasureText(const char16_t*, int32_t, int32_t) override { return {}; }
  int32_t FindFont(const char*) override { return 0; }
  void MeasureTextRect(const char16_t*, KernelRect& rect, uint32_t, int32_t) override { rect.bottom = rect.top; }
  int32_t GetSmallestFont() override { return 0; }
};

class CNullUITextures : public CUITextures {
 public:
  TUITexture FindTexture(const char*, const char*) override { return {}; }
  // Every image is 64 x 64 transparent black pixels.
  bool LoadImagePixels(const char*, const char*, TUIImagePixels& out) override {
    out = TUIImagePixels{64, 64, std::vector<uint32_t>(64 * 64, 0u)};
    return true;
  }
};

class CNullUISound : public CUISound {
 public:
  void PlaySound(int32_t, int32_t) override {}
};

class CNullUIWindow : public CUIWindow {
 public:
  void SendKeyDown(int32_t) override {}
  void RequestQuit() override {}
  void SetRunAfterExit(const char*) override {}
  void CaptureMouse() override {}
  void ReleaseMouseCapture() override {}
  bool GetClipboardText(std::u16string&) override { return false; }
};

class CNullUIInputState : public CUIInputState {
 public:
  bool IsMouseButtonDown(int32_t) const override { return false; }
  void GetMousePosition(int32_t& x, int32_t& y) const override { x = y = 0; }
  bool IsKeyDown(int32_t) const override { return false; }
  bool WasKeyPressed(int32_t) const override { return false; }
};

class CNullUIClock : public CUIClock {
 public:
  uint32_t GetTimeMs() override { return 0; }
  void Sleep(uint32_t) override {}
};

// Scripts that find no built-ins.
class CNullScriptBuiltins : public CScriptFunctionHandler {
 public:
  int32_t CallFunction(int32_t, const int32_t*, int32_t, CScriptInstance*) override { return 0; }
  int32_t FindFunction(const char*, int32_t&, int32_t&) override { return -1; }
};

// Everything a UI manager needs to run headless with nothing to show for it: the seams above
// and a script manager of its own.
struct CNullUISetup {
  CUIContext Context(int32_t width = UI_VIRTUAL_WIDTH, int32_t height = UI_VIRTUAL_HEIGHT) {
    return CUIContext{width, height, &renderer, &text, &textures, &sound, &window, &input, &clock, &scripts, &builtins};
  }

  CNullUIRenderer renderer;
  CNullUITextMeasurer text;
  CNullUITextures textures;
  CNullUISound sound;
  CNullUIWindow window;
  CNullUIInputState input;
  CNullUIClock clock;
  CScriptManager scripts;
  CNullScriptBuiltins builtins;
};
