#pragma once
// The look of a toggle that filters a list (the downloads screen's two type buttons, the
// lobby's filters): while the toggle is off, a filter mark stands in a square at the button's
// right end, as high as the button and inset by 5/1024 of the screen width on every side.
#include "ui/widgets/UIButton.h"

#include <functional>

inline constexpr const char* FILTER_BUTTON_MARK = "LOBBY_FILTER.TGA";

// The button's draw callback; `isOn` gives the toggle's state when the button is drawn.
UIButtonDrawCallback FilterButtonDrawCallback(std::function<bool()> isOn);
// The mark's square for a button rectangle on a screen of the width.
KernelRect FilterMarkRect(const KernelRect& button, int32_t screenWidth);
