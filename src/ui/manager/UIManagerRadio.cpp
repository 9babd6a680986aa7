// Radio groups of buttons: a group's choice is the radio value of its selected buttons.
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIButton.h"

namespace {

// Every button of the group in the tree, depth first, the object before its children, until
// `visit` answers true.
template <class F>
bool ForGroup(CUIObject* object, uint16_t group, F&& visit) {
  auto* button = object->GetTypeId() == UI_TYPE_BUTTON ? dynamic_cast<CUIButton*>(object) : nullptr;
  if (button && button->mRadioGroup == group && visit(*button)) return true;
  for (CUIObject* child = object->GetFirstChild(); child; child = child->GetNextSibling()) {
    if (ForGroup(child, group, visit)) return true;
  }
  return false;
}

}  // namespace

void CUIManager::SetRadioValue(CUIObject* object, uint16_t group, int16_t value) {
  if (!object) return;
  ForGroup(object->GetRoot(), group, [value](CUIButton& button) {
    button.mSelected = button.mRadioValue == value;
    return false;
  });
}

int32_t CUIManager::GetRadioValue(CUIObject* object, uint16_t group) {
  int32_t value = 0;
  if (object) {
    ForGroup(object->GetRoot(), group, [&value](CUIButton& button) {
      if (button.mSelected) value = button.mRadioValue;
      return button.mSelected;
    });
  }
  return value;
}

void CUIManager::PressRadioButton(CUIButton* button) { SetRadioValue(button, button->mRadioGroup, button->mRadioValue); }
