#pragma once
// What the UI manager keeps from frame to frame: the frame limiter's and the UI tick's
// times (32-bit milliseconds, compared wrap-safe), the frames-per-second count, the cursor,
// the overlays and the queue of arrows that scripts draw.
#include "kernel/maths/KernelRect.h"
#include "kernel/text/KernelString.h"
#include "ui/seams/UITextures.h"

#include <cstdint>
#include <vector>

// Milliseconds between two UI ticks: animations, transitions and tips advance on them.
inline constexpr uint32_t UI_TICK_MS = 33;
inline constexpr int32_t UI_CURSOR_SLOTS = 32;
inline constexpr int32_t UI_TRIGGER_NONE = -1;

// An arrow queued by a script: fill and border colours (ARGB), the two end points in pixels,
// and the strip's size, flare, curve and extent.
struct TUIArrow {
  uint32_t fill = 0;
  uint32_t border = 0;
  float startX = 0.0f;
  float startY = 0.0f;
  float endX = 0.0f;
  float endY = 0.0f;
  float size = 0.0f;
  float flare = 0.0f;
  float curve = 0.0f;
  float extent = 0.0f;
};

struct TUIFrameState {
  uint32_t lastFrameTime = 0;
  uint32_t frameLength = UI_TICK_MS;
  float frameSeconds = static_cast<float>(UI_TICK_MS) / 1000.0f;
  uint32_t lastTickTime = 0;
  uint32_t tickCount = 0;
  bool ticked = false;

  uint32_t secondStart = 0;
  int32_t framesThisSecond = 0;
  int32_t framesPerSecond = 0;

  // Frame capture: every frame lasts 33 ms and is a tick.
  bool frameCapture = false;
  uint32_t capturedFrames = 0;
  // Animation step mode: a tick only when F8 was pressed.
  bool stepMode = false;

  int32_t cursorIndex = 0;
  TUITexture cursors[UI_CURSOR_SLOTS];
  bool showCursor = true;

  bool statistics = false;
  bool editorMode = false;
  // 0 no frames round objects in editor mode, 1 white, 2 magenta.
  int32_t editorFrames = 0;
  TUITexture editorFrameTexture;
  // Whether an object moved since the last UI tick, as of the last update.
  bool objectMoving = false;

  // The click a script asked for: object id and event, or UI_TRIGGER_NONE.
  int32_t triggerId = UI_TRIGGER_NONE;
  int32_t triggerEvent = 0;

  std::vector<TUIArrow> arrows;
  CKString message;
  int32_t messageLines = 0;
};
