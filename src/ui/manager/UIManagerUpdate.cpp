// The per-frame pieces of the UI manager that run without drawing: the UI tick and the
// update of the shown objects with their UI scripts.
#include "ui/seams/UIInputState.h"
#include "ui/manager/UIManager.h"
#include "ui/objects/UIScriptValues.h"

void CUIManager::Tick() {
  if (mLoadingTipCountdown > 0) --mLoadingTipCountdown;
  StepTransition();
  mFrame.arrows.clear();
  // Whether objects move is asked of the time since the last tick.
  mObjectMoved = false;
  mAnimPlayer.Update();
}

void CUIManager::UpdateScreens(bool animate) {
  bool active = true;
  for (int32_t level = UI_LEVEL_COUNT - 1; level >= 0; --level) {
    TUIScreenRecord* record = mStack[level];
    if (!record) continue;
    bool screenActive = active;
    if (record->flags.IsModal()) active = false;
    UpdateObjectTree(record->root.get(), screenActive, animate);
  }
}

void CUIManager::UpdateObjectTree(CUIObject* object, bool active, bool animate) {
  object->Update(active, animate);
  if (object->HasScriptFunction(UI_SCRIPT_UPDATE)) {
    int32_t x = 0, y = 0;
    GetMouseVirtual(x, y);
    CUIObject* over = GetObjectUnderMouse();
    CUIScriptValues values;
    values.Add("MOUSEX", x);
    values.Add("MOUSEY", y);
    values.Add("BUTTONS", GetMouseButtons());
    values.Add("OVER", over ? over->GetId().value : -1);
    values.Add("DRAGGING", mDragState == 2 && mFocus ? mFocus->GetId().value : -1);
    values.Add("FLAGS", 0);
    object->RunScriptFunction(UI_SCRIPT_UPDATE, values.Get());
  }
  for (CUIObject* child = object->GetFirstChild(); child; child = child->GetNextSibling()) {
    UpdateObjectTree(child, active, animate);
  }
}

namespace {

// The last object in pre-order that the point hits and that is visible, other than `skip`.
void LastHit(CUIObject* object, int32_t x, int32_t y, const CUIObject* skip, CUIObject*& result) {
  if (object != skip && object->HitTest(x, y) && object->IsVisible()) result = object;
  for (CUIObject* child = object->GetFirstChild(); child; child = child->GetNextSibling()) {
    LastHit(child, x, y, skip, result);
  }
}

}  // namespace

CUIObject* CUIManager::GetObjectUnderMouse() {
  int32_t x = 0, y = 0;
  Input().GetMousePosition(x, y);
  return GetObjectUnderPoint(x, y);
}

CUIObject* CUIManager::GetObjectUnderPoint(int32_t x, int32_t y) {
  for (int32_t level = UI_LEVEL_COUNT - 1; level >= 0; --level) {
    TUIScreenRecord* record = mStack[level];
    if (!record || record->suspended) continue;
    CUIObject* result = nullptr;
    LastHit(record->root.get(), x, y, mDragged, result);
    if (result) return result;
    if (record->flags.IsModal()) return nullptr;
  }
  return nullptr;
}

void CUIManager::GetMouseVirtual(int32_t& x, int32_t& y) {
  Input().GetMousePosition(x, y);
  x = x * UI_VIRTUAL_WIDTH / GetScreenWidth();
  y = y * UI_VIRTUAL_HEIGHT / GetScreenHeight();
}

int32_t CUIManager::GetMouseButtons() {
  return (Input().IsMouseButtonDown(UI_MOUSE_LEFT) ? 1 : 0) | (Input().IsMouseButtonDown(UI_MOUSE_RIGHT) ? 2 : 0);
}
