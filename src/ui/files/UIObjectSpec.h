#pragma once
// What the UI file loader knows of an object when it makes it: the common keywords of its
// chunk, already read, and the chunk itself for the keywords of its type. A type factory
// makes the object below its parent (none for a screen's root) from it, or reports an error
// and makes nothing.
#include "kernel/maths/KernelRect.h"
#include "ui/UITypes.h"

#include <cstdint>

class CParserChunk;
class CUILoadErrors;
class CUIObject;

struct TUIObjectSpec {
  UIObjectId id;
  CUIObject* parent = nullptr;  // null for the root of a screen
  const char* name = "";        // as the chunk names it
  const char* fileName = "";    // the UI file, for messages
  int32_t typeId = 0;
  KernelRect rect;              // X, Y, X + WIDTH, Y + HEIGHT, in 1024 x 768 units
  const char* file = nullptr;   // FILE, upper-cased, or null
  const char* stringTag = nullptr;  // STRING, or null
  uint32_t colour = 0xFFFFFFFF;     // COLOUR
  int32_t font = 0;                 // FONT, as a font index
  uint32_t border = 0;              // BORDER
  float radius = 10.0f;             // RADIUS
  CParserChunk* chunk = nullptr;
  CUILoadErrors* errors = nullptr;
  // The file's FIRSTPADCONTROL button so far; a button that claims it sets it.
  CUIObject** firstPadControl = nullptr;
};

using UITypeFactory = CUIObject* (*)(const TUIObjectSpec& spec);
