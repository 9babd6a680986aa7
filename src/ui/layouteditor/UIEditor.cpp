/*
 * Turns the keys, clicks and drags handed on by the UI manager into changes to the selected
 * objects, and draws the editor's overlay. Moving, centring and aligning work on the selection,
 * while undo and revert put back recorded rectangles. An edit stores the present rectangles before
 * it touches them, and a run of small moves counts as one edit until its final call. Drawing also
 * rebuilds the list rows that later clicks are tested against. Records, selection and rows hold
 * bare pointers, so an object must be forgotten here before it is destroyed.
 */
#include "ui/layouteditor/UIEditor.h"

#include "kernel/text/KernelString.h"
#include "platform/os/WinMessages.h"
#include "ui/seams/UIInputState.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UITextMeasurer.h"

#include <algorithm>
#include <climits>

namespace {

constexpr const char* kHelp =
    "ESC: Deselect\nCTRL+C: Center Horz (+SHIFT: as group)\nCTRL+V: Center Vert (+SHIFT: as group)\n"
    "CTRL+A: Align to top of first selected\nCTRL+Q: Align to left of first selected\nCTRL+Z: Undo\n"
    "CTRL+R: revert selection (+SHIFT: all)\nTAB: change display mode\nPgDn: cycle all UI screens\n"
    "CTRL+S: Save to UI file";
constexpr uint32_t kBlack = 0xFF000000u;
// The message follows this many blanks on the status line.
constexpr int kMessageIndent = 16;

}  // namespace

CUIEditor::CUIEditor() { ShowMessage(UI_EDITOR_FIRST_MESSAGE); }

void CUIEditor::ForgetObject(const CUIObject* object) {
  std::erase_if(mRects, [object](const TRectRecord& r) { return r.object == object; });
  std::erase(mSelection, object);
  std::erase_if(mListRows, [object](const TListRow& r) { return r.object == object; });
  if (mCurrent == object) mCurrent = nullptr;
}

void CUIEditor::ForgetScreen(const TUIScreenRecord* record) {
  if (mCycledScreen == record) mCycledScreen = nullptr;
}

void CUIEditor::ShowMessage(const char* text) { mMessage = std::string(kMessageIndent, ' ') + text; }

bool CUIEditor::IsSelected(const CUIObject* object) const {
  return std::find(mSelection.begin(), mSelection.end(), object) != mSelection.end();
}

void CUIEditor::HandleKey(CUIManager& ui, int32_t keyCode, bool up) {
  const uint32_t key = static_cast<uint32_t>(keyCode);
  CUIInputState& input = ui.Input();
  bool ctrl = input.IsKeyDown(VK_CONTROL);
  bool shift = input.IsKeyDown(VK_SHIFT);
  // The keys act on their release; a modifier held when the key went down counts though it
  // was let go first, as a quick Ctrl+Z often is.
  if (!up) {
    // Ctrl down, Z down, Ctrl up, Z up: the press of Z stores {Z, ctrl}, the release of Ctrl has
    // another key and changes nothing, and the release of Z still finds ctrl set and undoes.
    mChord = {key, ctrl, shift};
  } else if (key == mChord.key) {
    ctrl = ctrl || mChord.ctrl;
    shift = shift || mChord.shift;
  }
  if (key == VK_SPACE) {
    // Space acts on the press, so its release must be swallowed here or the view would switch
    // straight back.
    if (!up) mActiveView = !mActiveView;
    return;
  }
  if (key == VK_ESCAPE) {
    ui.EditorSelectObject(nullptr, false);
    return;
  }
  // The virtual key codes of left, up, right and down are consecutive, so one range test covers
  // the four arrows.
  if (key >= VK_LEFT && key <= VK_DOWN) {
    if (up) {
      // A zero move that only closes the run: presses repeated while the key is held share one
      // undo state, and the next press saves a new one.
      MoveSelection(0, 0, true, false);
    } else {
      MoveSelection(key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : 0, key == VK_UP ? -1 : key == VK_DOWN ? 1 : 0, false,
                    false);
    }
    return;
  }
  if (!up) return;
  if (ctrl) {
    switch (key) {
      case 'S': ShowMessage(UI_EDITOR_SAVE_MESSAGE); break;
      case 'R': Revert(shift); break;
      case 'C': Centre(ui, true, shift); break;
      case 'V': Centre(ui, false, shift); break;
      case 'A': Align(true); break;
      case 'Q': Align(false); break;
      case 'Z': Undo(); break;
      default: break;
    }
    // With Ctrl held the plain keys below are out of reach, so Ctrl+H hides nothing.
    return;
  }
  switch (key) {
    case 'H':
      // Each object flips its own state, so a mixed selection swaps which objects are shown.
      for (CUIObject* object : mSelection) object->SetVisible(!object->IsVisible(), false);
      break;
    case VK_TAB: ui.Frame().editorFrames = (ui.Frame().editorFrames + 1) % 3; break;
    case VK_NEXT: CycleScreen(ui); break;
    default: break;
  }
}

// Steps to the next screen record and takes a null record as the end of the list: with three
// screens the index runs 0, 1, 2, then 3 finds nothing and wraps to 0. With no record at 0 either,
// the shown screens are left alone.
void CUIEditor::CycleScreen(CUIManager& ui) {
  mCycledIndex = mCycledIndex == -1 ? 0 : mCycledIndex + 1;
  TUIScreenRecord* record = ui.GetScreenRecord(mCycledIndex);
  if (!record) {
    mCycledIndex = 0;
    record = ui.GetScreenRecord(0);
  }
  if (!record) return;
  mCycledScreen = record;
  ui.CloseScreensFrom(UILevel{0});
  ui.ActivateScreen(record->GetId(), false);
}

// Tests the rows of the last Draw; drawing without the active view empties them, and then nothing
// is hit.
CUIObject* CUIEditor::HitTestList(int32_t x, int32_t y) const {
  for (const TListRow& row : mListRows) {
    if (x >= row.row.left && x < row.row.right && y >= row.row.top && y < row.row.bottom) return row.object;
  }
  return nullptr;
}

// Overwrites only `saved`, so there is a single level of undo, while `first` stays as the place
// Revert returns to.
void CUIEditor::SaveRects() {
  for (TRectRecord& record : mRects) record.saved = record.object->GetRect();
}

// Objects are put back through their own Move and Resize, which keep what a widget places
// inside its rectangle (a list's rows, a text's words) with it; setting the rectangle alone
// would leave those where the drag took them. Both carry the children along, so parents go
// first and each child then goes from where its parent left it.
void CUIEditor::PutBack(std::vector<std::pair<CUIObject*, KernelRect>> places) {
  const auto depth = [](const CUIObject* object) {
    int32_t d = 0;
    while ((object = object->GetParent())) ++d;
    return d;
  };
  std::stable_sort(places.begin(), places.end(),
                   [&](const auto& a, const auto& b) { return depth(a.first) < depth(b.first); });
  for (const auto& [object, target] : places) {
    // Read inside the loop, after the parents have been put back: a child that merely followed its
    // parent is then already in place and needs no call.
    const KernelRect now = object->GetRect();
    if (target.left != now.left || target.top != now.top) object->Move(target.left - now.left, target.top - now.top);
    // The size is compared after the move. From (30,20)-(150,80) to (10,20)-(110,70), the object
    // moves by -20, 0 and then resizes by -20, -10.
    const KernelRect moved = object->GetRect();
    const int32_t dw = (target.right - target.left) - (moved.right - moved.left);
    const int32_t dh = (target.bottom - target.top) - (moved.bottom - moved.top);
    if (dw != 0 || dh != 0) object->Resize(dw, dh);
  }
}

// Covers every recorded object, selected or not. `saved` is left unchanged, so a second undo in a
// row has nothing further to take back.
void CUIEditor::Undo() {
  std::vector<std::pair<CUIObject*, KernelRect>> places;
  for (const TRectRecord& record : mRects) places.emplace_back(record.object, record.saved);
  PutBack(std::move(places));
}

// A selected object's descendants were recorded with it and moved with it: they go back with
// it too.
void CUIEditor::Revert(bool all) {
  std::vector<std::pair<CUIObject*, KernelRect>> places;
  for (const TRectRecord& record : mRects) {
    bool selected = all;
    // Climbs from the object through its parents until one is selected; `all` skips the climb.
    for (const CUIObject* o = record.object; o && !selected; o = o->GetParent()) selected = IsSelected(o);
    if (selected) places.emplace_back(record.object, record.first);
  }
  PutBack(std::move(places));
}

void CUIEditor::MoveSelection(int32_t dx, int32_t dy, bool final, bool keep) {
  // Only the first move of a run saves. Moves of 5, 5 and 3 followed by the final call leave
  // `saved` at the start, so one undo takes back all 13.
  if (!mMoving && !final) {
    if (!keep) SaveRects();
    mMoving = true;
  }
  if (final) mMoving = false;
  for (CUIObject* object : mSelection) object->Move(dx, dy);
}

void CUIEditor::Centre(CUIManager& ui, bool horizontal, bool group) {
  // Leaving before SaveRects keeps the last undo state, and keeps the INT_MAX and INT_MIN starting
  // values out of the group's sum.
  if (mSelection.empty()) return;
  SaveRects();
  const int32_t size = horizontal ? ui.GetScreenWidth() : ui.GetScreenHeight();
  auto start = [horizontal](const CUIObject* o) { return horizontal ? o->GetRect().left : o->GetRect().top; };
  auto end = [horizontal](const CUIObject* o) { return horizontal ? o->GetRect().right : o->GetRect().bottom; };
  auto move = [horizontal](CUIObject* o, int32_t by) { horizontal ? o->Move(by, 0) : o->Move(0, by); };
  if (group) {
    int32_t low = INT_MAX, high = INT_MIN;
    for (const CUIObject* o : mSelection) {
      low = std::min(low, start(o));
      high = std::max(high, end(o));
    }
    // One shift for all keeps their spacing: on a width of 1024, a group from 100 to 300 gets
    // (1024 - 200) / 2 - 100 = 312 and ends up at 412 to 612.
    const int32_t by = (size - (high - low)) / 2 - low;
    for (CUIObject* o : mSelection) move(o, by);
    return;
  }
  for (CUIObject* o : mSelection) move(o, (size - (end(o) - start(o))) / 2 - start(o));
}

void CUIEditor::Align(bool top) {
  if (mSelection.size() < 2) return;
  SaveRects();
  const KernelRect& first = mSelection.front()->GetRect();
  // Copied before anything moves, so the goal stays fixed even if a later object carries the first
  // one along. With a goal of 40, an object whose top is 65 moves by -25.
  const int32_t to = top ? first.top : first.left;
  for (std::size_t i = 1; i < mSelection.size(); ++i) {
    CUIObject* o = mSelection[i];
    if (top) {
      o->Move(0, to - o->GetRect().top);
    } else {
      o->Move(to - o->GetRect().left, 0);
    }
  }
}

// Lists an object and then its children, one row each; `y` is shared by the whole recursion, so
// each row starts where the one before ended.
void CUIEditor::ListTree(CUIManager& ui, CUIObject* object, int32_t depth, int32_t& y) {
  const int32_t height = UI_EDITOR_ROW_HEIGHT * ui.GetScreenHeight() / UI_VIRTUAL_HEIGHT;
  const int32_t indent = depth * UI_EDITOR_ROW_INDENT * ui.GetScreenWidth() / UI_VIRTUAL_WIDTH;
  // The row spans the full width whatever the depth, so a click beside an indented name still
  // selects it.
  const KernelRect row{0, y, ui.GetScreenWidth(), y + height};
  mListRows.push_back({object, row});
  if (mMouseX >= row.left && mMouseX < row.right && mMouseY >= row.top && mMouseY < row.bottom) {
    ui.DrawQuad(row, TUITexture{}, 0.0f, 0.0f, 1.0f, 1.0f, UI_EDITOR_ROW_HOVER_COLOUR);
  }
  const char* name = object->GetName();
  const CKString text(name && *name ? name : "<unknown>");
  const KernelRect textRect{indent, y, ui.GetScreenWidth(), y + height};
  ui.DrawTextEx(text.GetText(), textRect, 0, ui.mTooltipFont,
                IsSelected(object) ? UI_EDITOR_ROW_SELECTED_COLOUR : UI_EDITOR_ROW_COLOUR, 0, 1.0f);
  y += height;
  for (CUIObject* child = object->GetFirstChild(); child; child = child->GetNextSibling()) {
    ListTree(ui, child, depth + 1, y);
  }
}

void CUIEditor::Draw(CUIManager& ui, bool active) {
  const KernelRect screen{0, 0, ui.GetScreenWidth(), ui.GetScreenHeight()};
  // Cleared even when the list is not shown, so no row outlives the picture it belonged to.
  mListRows.clear();
  if (active) {
    ui.DrawQuad(screen, TUITexture{}, 0.0f, 0.0f, 1.0f, 1.0f, UI_EDITOR_VIEW_COLOUR);
    int32_t y = 0;
    // Runs from the lowest level up with one running `y`, so the trees of all shown screens form a
    // single list.
    for (int32_t level = 0; level < UI_LEVEL_COUNT; ++level) {
      if (CUIObject* root = ui.GetLevelRoot(UILevel{level})) ListTree(ui, root, 0, y);
    }
  }
  std::string status = "UI Editor Mode: ";
  if (mCycledScreen) status += mCycledScreen->root->GetName();
  status += " >> ";
  if (mCurrent) status += mCurrent->GetName();
  status += "\n" + mMessage;
  if (ui.Input().IsKeyDown(VK_F1)) status += std::string("\n") + kHelp;
  ui.DrawTextEx(CKString(status.c_str()).GetText(), screen, 0, ui.mTooltipFont, UI_EDITOR_STATUS_COLOUR, kBlack, 1.0f);
}
