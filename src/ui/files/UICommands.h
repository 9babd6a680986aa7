#pragma once
// The COMMAND language of UI files: a button runs its command list when clicked, an edit box
// when Return is pressed. Key names serve both KEY commands and HOTKEY values.
#include <cstdint>

enum EUICommand : int32_t {
  UI_COMMAND_ENABLE = 0,     // ENABLE screen [CLEAR]
  UI_COMMAND_DISABLE = 1,    // DISABLE screen
  UI_COMMAND_PRESS = 2,      // PRESS object
  UI_COMMAND_SHOWBOX = 3,    // SHOWBOX tag
  UI_COMMAND_OPENLINK = 4,   // CLOSEGAMEANDOPENLINK path
  UI_COMMAND_CUSTOM = 5,     // CUSTOM number
  UI_COMMAND_KEY = 6,        // KEY keyname
  UI_COMMAND_COUNT = 7
};

// The command whose name equals the word without regard to case; -1 when none.
int32_t UIFindCommand(const char* word);

// The key code of a key name (any case): a single character is its upper-case code; TAB 9,
// SPACE 32, RETURN 13, LEFT 37, RIGHT 39, UP 38, DOWN 40, BACKSPACE 8, ESCAPE 27; -1 for
// anything else.
int32_t ParseKeyName(const char* name);

// A path that a link may carry after the game's web address: letters, digits and "/_.-"
// only, and never "..".
bool IsSafeLinkPath(const char* path);
