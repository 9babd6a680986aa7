// The UI manager's frame: the update with its frame limiter and UI tick, and the
// frames-per-second count at the frame's start.
#include "data/Tweak.h"
#include "kernel/GamepadState.h"
#include "kernel/text/KernelWideText.h"
#include "script/ScriptProfiler.h"
#include "ui/seams/UIClock.h"
#include "ui/seams/UIInputState.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UISound.h"

namespace {

// Virtual-key codes of the keys the update reads.
constexpr int32_t kKeyShift = 0x10;
constexpr int32_t kKeyControl = 0x11;
constexpr int32_t kKeyQ = 'Q';
constexpr int32_t kKeyU = 'U';
constexpr int32_t kKeyF8 = 0x77;
constexpr int32_t kKeyEnd = 0x23;
constexpr int32_t kKeyHome = 0x24;

// b - a in milliseconds, right across the 32-bit wrap.
int32_t Since(uint32_t a, uint32_t b) { return static_cast<int32_t>(b - a); }

}  // namespace

void CUIManager::Update() {
  TUIFrameState& f = mFrame;
  CUIClock& clock = Clock();
  CUIInputState& input = Input();

  // The script profiler's keys, for script writers: Shift+Home starts or stops profiling,
  // Shift+End writes the report to the log.
  if (gTweak[TWEAK_DEBUG_MODE] != 0 && input.IsKeyDown(kKeyShift)) {
    if (input.WasKeyPressed(kKeyHome)) ScriptProfilerSwitch(!gScriptProfiling);
    if (input.WasKeyPressed(kKeyEnd)) ScriptProfilerWriteLog();
  }

  f.ticked = false;
  uint32_t now = clock.GetTimeMs();
  if (f.frameCapture) now = f.lastFrameTime + UI_TICK_MS;

  // A frame shorter than the limit is stretched to it; the limiter sleeps rather than spins.
  // The frame begins when the sleep ends: measured from before it, the next frame would count
  // the sleep as its own length and run unlimited, every other frame. A frame begun in the
  // same millisecond as the last is the shortest there is and sleeps the whole limit: held
  // frames (a still menu or battle) take less than a millisecond, and would otherwise all pass
  // unlimited until the clock's millisecond turned.
  const int32_t since = Since(f.lastFrameTime, now);
  const int32_t limit = gTweak[TWEAK_FPS_LIMIT];
  if (since > 0 || (since == 0 && limit > 0)) {
    f.frameLength = static_cast<uint32_t>(since);
    if (limit > 0 && f.frameLength <= static_cast<uint32_t>(limit)) {
      clock.Sleep(static_cast<uint32_t>(limit) - f.frameLength);
      f.frameLength = static_cast<uint32_t>(limit);
      if (!f.frameCapture) now = clock.GetTimeMs();
    }
  }

  const int32_t sinceTick = Since(f.lastTickTime, now);
  const bool tick = f.stepMode ? input.WasKeyPressed(kKeyF8)
                               : sinceTick >= static_cast<int32_t>(UI_TICK_MS) || sinceTick < 0;
  if (tick) {
    if (f.frameCapture) ++f.capturedFrames;
    f.lastTickTime = now;
    ++f.tickCount;
    f.ticked = true;
    Tick();
  }

  int32_t mouseX = 0, mouseY = 0;
  input.GetMousePosition(mouseX, mouseY);
  UpdateHover(mouseX, mouseY);

  f.frameSeconds = static_cast<float>(f.frameLength) / 1000.0f;
  f.lastFrameTime = now;

  UpdateScreens(f.ticked);

  if (f.triggerId != UI_TRIGGER_NONE) {
    const UIObjectId id{f.triggerId};
    const int32_t eventCode = f.triggerEvent;
    f.triggerId = UI_TRIGGER_NONE;
    if (CUIObject* object = FindObjectById(id)) object->Click(eventCode, 1);
  }
  f.objectMoving = mObjectMoved;

  if (input.IsKeyDown(kKeyShift)) {
    if (input.WasKeyPressed(kKeyQ)) f.statistics = !f.statistics;
    if (input.IsKeyDown(kKeyControl) && input.WasKeyPressed(kKeyU)) f.editorMode = !f.editorMode;
  }

  CUIObject* under = HitTestScreens(mouseX, mouseY);
  f.cursorIndex = under ? static_cast<int32_t>(static_cast<uint32_t>(under->GetCursorIndex()) % UI_CURSOR_SLOTS) : 0;

  if (mContext.sound) mContext.sound->Update();
}

void CUIManager::BeginFrame() {
  TUIFrameState& f = mFrame;
  const uint32_t now = Clock().GetTimeMs();
  const int32_t since = Since(f.secondStart, now);
  if (since < 0) {
    f.secondStart = now;
    f.framesThisSecond = 0;
  } else if (since >= 1000) {
    f.framesPerSecond = f.framesThisSecond;
    f.secondStart = now;
    f.framesThisSecond = 0;
  }
  ++f.framesThisSecond;
}

void CUIManager::SetPendingTrigger(UIObjectId id, int32_t eventCode) {
  mFrame.triggerId = id.value;
  mFrame.triggerEvent = eventCode;
}

void CUIManager::SetScreenMessage(const char16_t* text) {
  mFrame.message = text ? text : u"";
  int32_t lines = 0;
  const char16_t* at = mFrame.message.GetText();
  if (*at) {
    lines = 1;
    for (; *at; ++at) {
      if (*at == u'\n') ++lines;
    }
  }
  mFrame.messageLines = lines;
}
