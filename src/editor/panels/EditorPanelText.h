#pragma once
// What the editor's panels write into their UI objects. A panel object that a UI file does
// not have is skipped: only the editor's lists are required.
#include "kernel/text/KernelString.h"

#include <cstdint>

class CUIManager;
class CUIObject;

// The string store's text of the tag ("MISSING_<tag>" for one it lacks), "" without a store.
const char16_t* EditorString(const char* tag);
// The store's text of "<format with name>" when the store has that tag, else the name itself.
CKString EditorStringOrName(const char* tagFormat, const char* name);
// "<text of tag>: <value>".
CKString EditorLabel(const char* tag, std::int32_t value);

// The object's text; empty for a missing object.
CKString PanelObjectText(CUIManager& ui, const char* name);
// Sets the object's text; with `onlyWhenDifferent` an equal text is left alone (an edit box
// keeps its cursor). Nothing for a missing object.
void SetPanelText(CUIManager& ui, const char* name, const CKString& text, bool onlyWhenDifferent = false);
// Enables or disables the object, when it has one.
void EnablePanelObject(CUIManager& ui, const char* name, bool enabled);
