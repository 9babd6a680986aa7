#pragma once
// UI seams that do nothing: nothing is drawn, every text measures 0 x 0, every texture is
// handle 0, no key reaches anyone, the mouse rests at (0, 0) with no button held and time
// stands still.
#include "ui/UIClock.h"
#include "ui/UIInputState.h"
#include "ui/UIRenderer.h"
#include "ui/UISound.h"
#include "ui/UITextMeasurer.h"
#include "ui/UITextures.h"
#include "ui/UIWindow.h"

class CNullUIRenderer : public CUIRenderer {
 public:
  void DrawQuad(const TUIQuad&) override {}
  void DrawText(const char16_t*, const KernelRect&, uint32_t, int32_t, uint32_t, float) override {}
  void SetClipRect(const KernelRect*) override {}
  void ClearDepth() override {}
};

class CNullUITextMeasurer : public CUITextMeasurer {
 public:
  TUITextSize MeasureText(const char16_t*, int32_t, int32_t) override { return {}; }
};

class CNullUITextures : public CUITextures {
 public:
  TUITexture FindTexture(const char*, const char*) override { return {}; }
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
  void ReleaseMouseCapture() override {}
};

class CNullUIInputState : public CUIInputState {
 public:
  bool IsMouseButtonDown(int32_t) const override { return false; }
  void GetMousePosition(int32_t& x, int32_t& y) const override { x = y = 0; }
};

class CNullUIClock : public CUIClock {
 public:
  uint32_t GetTimeMs() override { return 0; }
  void Sleep(uint32_t) override {}
};
