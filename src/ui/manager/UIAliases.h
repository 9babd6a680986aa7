#pragma once
// The battle, the front end and the editor name a few UI operations differently from the UI
// itself, or pass their arguments in another order. Each of those names is mapped here onto
// the UI operation it means, so callers can keep their own names and nothing is duplicated.
#include "ui/manager/UIManager.h"
#include "ui/objects/UIObject.h"

namespace uialias {

// AddScreen (object, flags, level): the manager's AddScreen (root, level, flags).
inline TUIScreenRecord* AddScreen(CUIManager& manager, CUIObject* object, UIScreenFlags flags, UILevel level) {
  return manager.AddScreen(object, level, flags);
}

// SetTexture (text, layer) and SetColour (colour, layer): the three layers are the tooltip
// columns.
inline void SetTexture(CUIObject& object, const char16_t* text, uint32_t layer) {
  object.SetTooltipText(text, layer);
}
inline void SetColour(CUIObject& object, uint32_t colour, uint32_t layer) { object.SetTooltipColour(colour, layer); }

// AddChild (parent, child) and RemoveChild (parent, child).
inline void AddChild(CUIObject& parent, CUIObject* child) { parent.AddChild(child); }
inline void RemoveChild(CUIObject& parent, CUIObject* child) { parent.RemoveChild(child); }

}  // namespace uialias
