#pragma once
// Everything the UI manager works with from outside: the screen size and the seams. A seam
// left null is a fatal report when the UI first needs it; headless uses that never draw
// (lookups, screens, events) can leave the drawing seams out.
#include <cstdint>

class CScriptFunctionHandler;
class CScriptManager;
class CUIClock;
class CUIInputState;
class CUIModels;
class CUIRenderer;
class CUISound;
class CUITextMeasurer;
class CUITextures;
class CUIWindow;

inline constexpr int32_t UI_VIRTUAL_WIDTH = 1024;
inline constexpr int32_t UI_VIRTUAL_HEIGHT = 768;

struct CUIContext {
  int32_t screenWidth = UI_VIRTUAL_WIDTH;  // back-buffer pixels
  int32_t screenHeight = UI_VIRTUAL_HEIGHT;
  CUIRenderer* renderer = nullptr;
  CUITextMeasurer* text = nullptr;
  CUITextures* textures = nullptr;
  CUISound* sound = nullptr;
  CUIWindow* window = nullptr;
  CUIInputState* input = nullptr;
  CUIClock* clock = nullptr;
  // UI scripts are compiled and kept by the script manager; they call the built-ins through
  // the battle screen's handler, the same ones battle scripts call.
  CScriptManager* scripts = nullptr;
  CScriptFunctionHandler* scriptHandler = nullptr;
  // Optional: without it, DISPLAY panels show no models.
  CUIModels* models = nullptr;
};
