#pragma once
// A UI manager that draws through the engine's UI drawing and reads the recording input and
// clock, made the current one; the cursor is hidden and the mouse stands off the screen so that
// nothing hovers and a read-back frame holds only the screens.
#include "engine/uidraw/UIDrawing.h"
#include "support/RecordingUISeams.h"
#include "ui/manager/UIManager.h"
#include "ui/objects/UIObject.h"

#include <memory>

inline std::unique_ptr<CUIManager> MakeEngineUIManager(CMUIDrawing& drawing, CRecordingUIInputState& input,
                                                       CRecordingUIClock& clock, int32_t screenWidth = UI_VIRTUAL_WIDTH,
                                                       int32_t screenHeight = UI_VIRTUAL_HEIGHT) {
  CUIContext context;
  context.screenWidth = screenWidth;
  context.screenHeight = screenHeight;
  drawing.FillContext(context);
  context.input = &input;
  context.clock = &clock;
  auto ui = std::make_unique<CUIManager>(context);
  SetUIManager(ui.get());
  ui->Frame().showCursor = false;
  input.mouseX = input.mouseY = -100;
  return ui;
}
