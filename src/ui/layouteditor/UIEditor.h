#pragma once
// The layout editor, a developer mode of the UI manager (Shift+Ctrl+U): objects of the shown
// screens are selected with the mouse or from a list of the shown trees, moved with the mouse
// or the arrow keys, centred, aligned, hidden, and put back. It remembers the rectangles it
// recorded, the selection, the current object, the rows of its object list and the screen it
// cycled to; an object or screen that goes is forgotten here too. It saves nothing: Ctrl+S only
// says so.
#include "kernel/maths/KernelRect.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CUIManager;
class CUIObject;
struct TUIScreenRecord;

inline constexpr const char* UI_EDITOR_FIRST_MESSAGE = "Hold down F1 for shortcut and other help...";
inline constexpr const char* UI_EDITOR_SAVE_MESSAGE = "Saving of UI screens does not work in final release...";
inline constexpr uint32_t UI_EDITOR_STATUS_COLOUR = 0xFFFFFFDDu;
inline constexpr uint32_t UI_EDITOR_VIEW_COLOUR = 0x88000000u;
inline constexpr uint32_t UI_EDITOR_ROW_COLOUR = 0xFFFFFFFFu;
inline constexpr uint32_t UI_EDITOR_ROW_SELECTED_COLOUR = 0xFFFFFF00u;
inline constexpr uint32_t UI_EDITOR_ROW_HOVER_COLOUR = 0x991111CCu;
// Rows of the object list, in virtual units.
inline constexpr int32_t UI_EDITOR_ROW_HEIGHT = 18;
inline constexpr int32_t UI_EDITOR_ROW_INDENT = 16;
// The resize corner of any object in editor mode, in virtual units of the width.
inline constexpr int32_t UI_EDITOR_CORNER = 8;

class CUIEditor {
 public:
  struct TRectRecord {
    CUIObject* object;
    KernelRect first;
    KernelRect saved;
  };
  struct TListRow {
    CUIObject* object;
    KernelRect row;
  };

  CUIEditor();

  void ForgetObject(const CUIObject* object);
  void ForgetScreen(const TUIScreenRecord* record);

  // A key message in editor mode: `up` for the key's release.
  void HandleKey(CUIManager& ui, int32_t key, bool up);
  // The object of the list row holding the point (left and top inside, right and bottom
  // outside), or null.
  CUIObject* HitTestList(int32_t x, int32_t y) const;
  // Moves every selected object. The first move of a run (final 0) saves the rectangles for
  // undo unless `keep`; final 1 ends the run.
  void MoveSelection(int32_t dx, int32_t dy, bool final, bool keep);
  // The overlay: the status line, the help while F1 is held, and in the active view the list
  // of the shown trees over a darkened screen.
  void Draw(CUIManager& ui, bool active);
  void ShowMessage(const char* text);
  const std::string& GetMessage() const { return mMessage; }
  bool IsSelected(const CUIObject* object) const;

  // Every recorded object's rectangle: saved now; back to the saved one; back to the first one
  // (all recorded objects, or only the selected ones).
  void SaveRects();
  void Undo();
  void Revert(bool all);
  // Centres the selection on the back buffer, each object alone or as a group.
  void Centre(CUIManager& ui, bool horizontal, bool group);
  // Moves every selected object after the first to the first one's top (or left).
  void Align(bool top);

  std::vector<TRectRecord> mRects;
  std::vector<CUIObject*> mSelection;
  CUIObject* mCurrent = nullptr;
  std::vector<TListRow> mListRows;
  const TUIScreenRecord* mCycledScreen = nullptr;
  int32_t mCycledIndex = -1;
  // The object list over the darkened screen (Space).
  bool mActiveView = false;
  bool mMoving = false;
  int32_t mMouseX = 0;
  int32_t mMouseY = 0;

 private:
  void CycleScreen(CUIManager& ui);
  void ListTree(CUIManager& ui, CUIObject* object, int32_t depth, int32_t& y);
  void PutBack(std::vector<std::pair<CUIObject*, KernelRect>> places);

  std::string mMessage;
  // The last key that went down and the modifiers held then.
  struct TChord {
    uint32_t key = 0;
    bool ctrl = false;
    bool shift = false;
  } mChord;
};
