#pragma once
// What widgets share for drawing: the UI tick count (highlight spin, cursor blink), the length
// of the last frame in seconds (model time), colours multiplied channel by channel, and text
// with an outline.
#include "kernel/maths/KernelRect.h"

#include <cstdint>

uint32_t UITickCount();
float UIFrameSeconds();

// Each of the four channels of two ARGB colours multiplied, as 0..255 fractions.
uint32_t UIModulateColour(uint32_t a, uint32_t b);

// The text in its colour, after its outline in the border colour when that is not 0.
void UIDrawBorderedText(const char16_t* text, const KernelRect& rect, uint32_t flags, int32_t font, uint32_t colour,
                        uint32_t border, float scale);
