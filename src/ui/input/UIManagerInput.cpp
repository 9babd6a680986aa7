// Input routing: every window message reaches CUIManager::HandleInput before the window
// procedure does anything else with it. Keys go to the focus object, then hot keys, then the
// keyboard target; the mouse goes to the focus object (which is also the object being
// dragged), drives title-band dragging and list-box resizing, and otherwise reaches the
// object the hit test finds. Also the hover object and the gamepad's choice of button.
#include "kernel/GamepadState.h"
#include "kernel/maths/KernelFastMath.h"
#include "kernel/diagnostics/KernelReport.h"
#include "platform/os/WinMessages.h"
#include "ui/seams/UIInputState.h"
#include "ui/manager/UIManager.h"
#include "ui/objects/UIScriptValues.h"
#include "ui/widgets/UIButton.h"

#include <cstdlib>

namespace {

bool IsKeyMessage(uint32_t message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR || message == WM_SYSKEYDOWN ||
         message == WM_SYSKEYUP;
}

bool HasTooltip(const CUIObject* object) {
  for (uint32_t c = 0; c < UI_TOOLTIP_COLUMNS; ++c) {
    if (!object->GetTooltipText(c).IsEmpty()) return true;
  }
  return false;
}

// The hit within a tree: the children first, the last one hit winning; the object itself
// only when no child is hit and the mouse has a reason to stop on it (in the layout editor,
// any object does).
CUIObject* HitTree(CUIObject* object, int32_t x, int32_t y, bool editor) {
  CUIObject* found = nullptr;
  for (CUIObject* child = object->GetFirstChild(); child; child = child->GetNextSibling()) {
    if (CUIObject* hit = HitTree(child, x, y, editor)) found = hit;
  }
  if (found) return found;
  if (object->HitTest(x, y) && object->IsVisible() &&
      (editor || object->IsFocusable() || HasTooltip(object) || object->mDragBand != 0)) {
    return object;
  }
  return nullptr;
}

// Pre-order: the object before its children.
template <class Test>
CUIObject* FindFirst(CUIObject* object, Test&& test) {
  if (test(object)) return object;
  for (CUIObject* child = object->GetFirstChild(); child; child = child->GetNextSibling()) {
    if (CUIObject* found = FindFirst(child, test)) return found;
  }
  return nullptr;
}

// The first object of the shown screens that passes the test: the top screen first, each tree
// in pre-order; a modal screen without one ends the search.
template <class Test>
CUIObject* FindFromTop(TUIScreenRecord* const* stack, Test&& test) {
  for (int32_t level = UI_LEVEL_COUNT - 1; level >= 0; --level) {
    TUIScreenRecord* record = stack[level];
    if (!record) continue;
    if (CUIObject* found = FindFirst(record->root.get(), test)) return found;
    if (record->flags.IsModal()) return nullptr;
  }
  return nullptr;
}

template <class Visit>
void VisitTree(CUIObject* object, Visit&& visit) {
  visit(object);
  for (CUIObject* child = object->GetFirstChild(); child; child = child->GetNextSibling()) VisitTree(child, visit);
}

}  // namespace

bool CUIManager::HandleInput(uint32_t message, UIWParam wParam, UILParam lParam, bool enabled) {
  // While the level-0 screen changes nothing reaches anyone.
  if (IsTransitionRunning()) return true;
  if (mFocus && mFocus->IsEnabled() && mFocus->HandleMessage(message, wParam, lParam)) return true;
  if (message == WM_ACTIVATEAPP) {
    if (mFocus && mFocus->IsEnabled()) {
      if (wParam == 0) {
        mFocus->OnFocusLost();
      } else {
        mFocus->OnFocusGained();
      }
    }
    return false;
  }
  if (IsKeyMessage(message)) return enabled && HandleKeyMessage(message, wParam, lParam);
  if (message < WM_MOUSEFIRST || message > WM_MOUSELAST) return false;
  if (!enabled || !mMouseInputEnabled) return false;
  return HandleMouseMessage(message, wParam, lParam);
}

bool CUIManager::HandleKeyMessage(uint32_t message, UIWParam wParam, UILParam lParam) {
  // The layout editor takes every key going down or up; the window still sees them.
  if (mFrame.editorMode && (message == WM_KEYDOWN || message == WM_KEYUP)) {
    mEditor.HandleKey(*this, static_cast<int32_t>(wParam), message == WM_KEYUP);
    return false;
  }
  if (mFocus && mFocus->IsEnabled() && mFocus->HandleKeyboard(message, wParam, lParam)) return true;
  if (message == WM_KEYDOWN) {
    // What is typed into a text field never presses a hot key; Esc is never typed, and closes
    // the top screen from a text field as from anywhere else.
    bool typing = mFocus && (mFocus->GetTypeId() == UI_TYPE_EDITBOX || mFocus->GetTypeId() == UI_TYPE_IMEEDITBOX);
    if ((!typing || wParam == VK_ESCAPE) && PressHotkeys(static_cast<int32_t>(wParam))) return true;
  }
  CUIObject* target = GetKeyboardTarget();
  return target && target->HandleKeyboard(message, wParam, lParam);
}

bool CUIManager::HandleMouseMessage(uint32_t message, UIWParam wParam, UILParam lParam) {
  int32_t x = WinPointX(lParam), y = WinPointY(lParam);
  const bool editor = mFrame.editorMode;
  const bool ctrl = Input().IsKeyDown(VK_CONTROL);
  // The editor's object list takes the mouse while it shows: a click on a row selects.
  if (editor && mEditor.mActiveView) {
    mEditor.mMouseX = x;
    mEditor.mMouseY = y;
    if (message == WM_LBUTTONUP) EditorSelectObject(mEditor.HitTestList(x, y), ctrl);
    return false;
  }
  // A drag lives only through moves and the left button's release.
  if (mDragState != 0 && message != WM_MOUSEMOVE && message != WM_LBUTTONUP) {
    mFocus = nullptr;
    EndDrag();
  }

  CUIObject* target = nullptr;
  if (mDragState == 0) {
    if (mFocus && mFocus->IsEnabled()) {
      if (mFocus->mDragBand != 0 || editor) {
        target = mFocus;
      } else if (mFocus->HandleMouse(message, x, y, wParam, lParam)) {
        return true;
      }
    }
    return RouteToTarget(target ? target : HitTestScreens(x, y), message, x, y, wParam, lParam);
  }

  if (mDragState == 1 &&
      (std::abs(x - mDragPressX) >= UI_DRAG_THRESHOLD || std::abs(y - mDragPressY) >= UI_DRAG_THRESHOLD)) {
    mDragState = 2;
    mDragged = mFocus;
  }
  if (mDragState == 2) {
    int32_t dx = x - mDragLastX, dy = y - mDragLastY;
    if ((dx != 0 || dy != 0) && mFocus) {
      if (mDragResize) {
        mFocus->Resize(dx, dy);
      } else if (editor) {
        mEditor.MoveSelection(dx, dy, false, false);
      } else {
        mFocus->Move(dx, dy);
      }
    }
    mDragLastX = x;
    mDragLastY = y;
  }
  if (message == WM_MOUSEMOVE) return false;

  // The left button's release ends the press: a drop after a drag, otherwise a click.
  if (editor) {
    mEditor.MoveSelection(0, 0, true, false);
    EditorSelectObject(mFocus, ctrl || mDragState == 2);
  }
  if (mDragState == 2) {
    NotifyDrop(x, y);
  } else if (mFocus) {
    mFocus->HandleMouse(WM_LBUTTONUP, x, y, wParam, lParam);
  }
  mFocus = nullptr;
  EndDrag();
  return false;
}

bool CUIManager::RouteToTarget(CUIObject* target, uint32_t message, int32_t x, int32_t y, UIWParam wParam,
                               UILParam lParam) {
  if (target && !target->IsEnabled()) target = nullptr;
  if (!target) {
    // A press on nothing takes the focus away.
    if (message == WM_LBUTTONDOWN && mFocus) {
      CUIObject* old = mFocus;
      mFocus = nullptr;
      old->OnFocusLost();
    }
    return false;
  }
  int32_t band = target->mDragBand;
  const bool editor = mFrame.editorMode;
  if ((band == 0 && !editor) || (message != WM_MOUSEMOVE && message != WM_LBUTTONDOWN)) {
    return target->HandleMouse(message, x, y, wParam, lParam);
  }

  int32_t height = GetScreenHeight();
  bool pressed = message == WM_LBUTTONDOWN;
  // In the layout editor every object drags by its whole height and resizes by a small corner.
  int32_t bandHeight = std::abs(band) * height / UI_VIRTUAL_HEIGHT;
  int32_t corner = band > 0 ? band * height / UI_VIRTUAL_HEIGHT : 0;
  if (editor) {
    bandHeight = target->GetHeight();
    corner = UI_EDITOR_CORNER * GetScreenWidth() / UI_VIRTUAL_WIDTH;
    if (pressed) EditorSelectObject(target, mEditor.IsSelected(target) || Input().IsKeyDown(VK_CONTROL));
  }
  int32_t left = target->GetX(), top = target->GetY();
  if (y > top + target->GetHeight() - corner && x > left + target->GetWidth() - corner) {
    // Only a list box is resized by its corner; elsewhere the corner takes the press silently.
    if (pressed && (editor || target->GetTypeId() == UI_TYPE_LISTBOX)) StartPress(target, x, y, true);
    return false;
  }
  if (y - top >= bandHeight) return target->HandleMouse(message, x, y, wParam, lParam);
  if (pressed) StartPress(target, x, y, false);
  return false;
}

void CUIManager::StartPress(CUIObject* target, int32_t x, int32_t y, bool resize) {
  mDragState = 1;
  mDragResize = resize;
  mDragPressX = mDragLastX = x;
  mDragPressY = mDragLastY = y;
  // The pressed object becomes the focus without hearing of it: it is only the drag's.
  mFocus = target;
}

void CUIManager::NotifyDrop(int32_t x, int32_t y) {
  CUIObject* dragged = mFocus;
  if (!dragged) return;
  CUIObject* root = dragged->GetRoot();
  if (!root->HasScriptFunction(UI_SCRIPT_UPDATE)) return;
  mDragged = dragged;
  CUIObject* over = GetObjectUnderPoint(x, y);
  CUIScriptValues values;
  values.Add("MOUSEX", x * UI_VIRTUAL_WIDTH / GetScreenWidth());
  values.Add("MOUSEY", y * UI_VIRTUAL_HEIGHT / GetScreenHeight());
  values.Add("BUTTONS", GetMouseButtons());
  values.Add("OVER", over ? over->GetId().value : -1);
  values.Add("DRAGGING", dragged->GetId().value);
  values.Add("FLAGS", 1);
  root->RunScriptFunction(UI_SCRIPT_UPDATE, values.Get());
}

void CUIManager::EndDrag() {
  mDragState = 0;
  mDragResize = false;
  mDragged = nullptr;
}

CUIObject* CUIManager::HitTestScreens(int32_t x, int32_t y) {
  for (int32_t level = UI_LEVEL_COUNT - 1; level >= 0; --level) {
    TUIScreenRecord* record = mStack[level];
    if (!record || record->suspended) continue;
    if (CUIObject* hit = HitTree(record->root.get(), x, y, mFrame.editorMode)) return hit;
    if (record->flags.IsModal()) return nullptr;
  }
  return nullptr;
}

void CUIManager::UpdateHover(int32_t x, int32_t y) {
  CUIObject* over = HitTestScreens(x, y);
  if (over == mHover) return;
  if (mHover && IsObjectShown(mHover)) mHover->OnMouseLeave();
  mHover = over;
  if (over) over->OnMouseEnter();
}

bool CUIManager::IsObjectShown(CUIObject* object) {
  if (!object) return false;
  CUIObject* root = object->GetRoot();
  for (int32_t level = UI_LEVEL_COUNT - 1; level >= 0; --level) {
    if (mStack[level] && mStack[level]->root.get() == root) return true;
  }
  return false;
}

CUIObject* CUIManager::GetKeyboardTarget() {
  return FindFromTop(mStack, [](CUIObject* o) {
    return (o->GetTypeId() == UI_TYPE_EDITBOX || o->WantsKeyboard()) && o->IsEnabled() && o->IsVisible();
  });
}

bool CUIManager::PressHotkeys(int32_t key) {
  // 0 is no hot key.
  if (key == 0) return false;
  CUIObject* object = FindFromTop(mStack, [key](CUIObject* o) { return o->mHotKey == key; });
  if (object) object->OnHotkey();
  return object != nullptr;
}

void CUIManager::SelectButton(int32_t dx, int32_t dy) {
  CUIObject* selected = mGamepadSelected;
  CUIObject* best = nullptr;
  float bestScore = -1.0f;
  float originX = 0.0f, originY = 0.0f;
  float dirX = static_cast<float>(dx), dirY = static_cast<float>(-dy);
  float dirLength = FastSqrt(dirX * dirX + dirY * dirY);
  if (dirLength > 0.0f) {
    dirX /= dirLength;
    dirY /= dirLength;
  }
  // Screen y grows downward; the selection works with y upward.
  auto centre = [](CUIObject* o, float& cx, float& cy) {
    cx = static_cast<float>(o->GetX() + o->GetWidth() / 2);
    cy = -static_cast<float>(o->GetY() + o->GetHeight() / 2);
  };
  if (selected) {
    KASSERT((dx || dy) && "SelectButton - needs to be called with real direction values");
    centre(selected, originX, originY);
  }

  int32_t top = -1;
  for (int32_t level = UI_LEVEL_COUNT - 1; level >= 0 && top < 0; --level) {
    if (mStack[level]) top = level;
  }
  if (top < 0) return;
  TUIScreenRecord* record = mStack[top];
  mGamepadNavigating = record->flags.HasDPad();
  if (dx == 0 && dy == 0 && record->firstPadControl) {
    best = record->firstPadControl;
  } else {
    VisitTree(record->root.get(), [&](CUIObject* o) {
      if (o == selected || o->GetTypeId() != UI_TYPE_BUTTON || !o->IsEnabled() || !o->IsVisible() ||
          !static_cast<CUIButton*>(o)->mGamepadSelectable) {
        return;
      }
      float cx = 0.0f, cy = 0.0f;
      centre(o, cx, cy);
      float ox = cx - originX, oy = cy - originY;
      float squared = ox * ox + oy * oy;
      float score = squared;
      if (selected) {
        // A button on the selected one's very centre lies in no direction from it.
        if (squared == 0.0f) return;
        float distance = FastSqrt(squared);
        float cosine = (ox * dirX + oy * dirY) / distance;
        if (cosine < 0.707f) return;
        score = squared / (cosine * cosine * cosine);
      }
      if (bestScore < 0.0f || score < bestScore) {
        bestScore = score;
        best = o;
      }
    });
  }
  if (best) mGamepadSelected = best;
}

void CUIManager::ActivateGamepadDefault() {
  mGamepadSelected = nullptr;
  if (gGamepadState.AnyPadActive()) SelectButton(0, 0);
}
