#pragma once
// The table through which a UI file's HANDLER names reach the game's compiled code: 21 rows
// in a fixed order, ended by a row without a function. Handlers receive the control's event
// and return true when they consumed it; most return false so that the control's UI script
// still runs.
#include "ui/UITypes.h"

#include <cstdint>

inline constexpr uint32_t UI_HANDLER_NAME_SIZE = 32;
inline constexpr uint32_t UI_HANDLER_ROWS = 21;

struct UIHandlerEntry {
  UIEventHandler handler;  // null ends the table
  char name[UI_HANDLER_NAME_SIZE];
};

// The rows and their end.
extern const UIHandlerEntry kUIHandlerTable[UI_HANDLER_ROWS + 1];

// The handler of that name, found without regard to case; null when no row has it.
UIEventHandler LookupUIHandler(const char* name);

// The main menu's buttons, acted on by name.
bool MainMenuHandler(const CUIEvent* event);
