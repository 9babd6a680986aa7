/*
 * Keeps a scrolling list of text rows, draws it with its scroll bar, and turns mouse input into
 * scrolling, selection and events. mItems holds the rows as shown; with word wrap on, mSourceItems
 * holds the whole texts and the rows are rebuilt from them. SetFont derives the number of visible
 * rows from the row height and mScrollRect, so it has to run again whenever one of these changes.
 * Drawing and hit tests share the same row walk, so a row is hit where it is drawn. A button held
 * on the bar, or a scroll target, sets mScrollStep, which Update applies through ClampScroll.
 */
#include "ui/widgets/UIListBox.h"

#include "kernel/diagnostics/KernelReport.h"
#include "platform/os/WinMessages.h"
#include "script/ScriptInstance.h"
#include "ui/seams/UIContext.h"
#include "ui/seams/UIInputState.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UIRenderer.h"
#include "ui/objects/UIScriptValues.h"
#include "ui/seams/UIWindow.h"
#include "ui/widgets/UITextWrap.h"
#include "ui/widgets/UIWidgetTextures.h"

#include <algorithm>
#include <utility>

namespace {

// Row texts stand on one line and may run past the row (0x100: not clipped to it).
constexpr uint32_t kRowTextFlags = UI_TEXT_SINGLE_LINE | 0x100;
// Rows scrolled by one notch of the wheel.
constexpr int32_t kWheelLines = 3;
// The height of a script-drawn row when the script does not give one, in 768-units.
constexpr int32_t kScriptRowHeight = 32;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

bool Contains(const KernelRect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// An empty text first, then without regard to case.
bool TextBefore(const CUIListBoxItem& a, const CUIListBoxItem& b) {
  // Two empty texts are equal, neither standing before the other. The scans in QuickSort rely on
  // this: a text that came before itself would let them run past the pivot and out of the range.
  if (a.text.IsEmpty() || b.text.IsEmpty()) return a.text.IsEmpty() && !b.text.IsEmpty();
  return a.text.CompareNoCase(b.text) < 0;
}

// A quick sort on the middle element: rows of equal texts end in no particular order.
void QuickSort(std::vector<CUIListBoxItem>& items, int32_t low, int32_t high) {
  while (low < high) {
    // A copy, because the swaps below move the elements and a reference would soon name another
    // row.
    const CUIListBoxItem pivot = items[static_cast<size_t>(low + (high - low) / 2)];
    int32_t i = low, j = high;
    while (i <= j) {
      while (TextBefore(items[static_cast<size_t>(i)], pivot)) ++i;
      while (TextBefore(pivot, items[static_cast<size_t>(j)])) --j;
      if (i <= j) std::swap(items[static_cast<size_t>(i++)], items[static_cast<size_t>(j--)]);
    }
    // The smaller side by recursion, the larger by the loop: the depth stays logarithmic.
    if (j - low < high - i) {
      QuickSort(items, low, j);
      low = i;
    } else {
      QuickSort(items, i, high);
      high = j;
    }
  }
}

// The UI script that draws the rows of the list: its own, or the nearest ancestor's.
CScriptInstance* NearestScript(CUIObject* object) {
  for (; object; object = object->GetParent()) {
    if (object->GetScript()) return object->GetScript();
  }
  return nullptr;
}

bool DrawsRows(CScriptInstance* script) {
  int32_t params = 0;
  return script && (script->FindFunction("UI_ITEM_RENDER", params) >= 0 || script->FindFunction("UI_ITEM_HEIGHT", params) >= 0);
}

// The row callback of a list whose UI script draws its rows.
int32_t ScriptRow(CUIListBox& list, const CUIListBoxItem* item, KernelRect& rect, int32_t mode, int32_t) {
  CScriptInstance* script = NearestScript(&list);
  if (!script) return -1;
  bool found = false;
  const int32_t w = UIScreenWidth(), h = UIScreenHeight();
  if (mode == UI_ROW_HEIGHT) {
    const int32_t height = script->CallFunctionNamed("UI_ITEM_HEIGHT", nullptr, &found);
    // Scaled in 64 bits and held to a screen: a script's height is any number it returns.
    const int64_t pixels = static_cast<int64_t>(found ? height : kScriptRowHeight) * h / UI_VIRTUAL_HEIGHT;
    // A result of 0 or less makes GetRowHeight keep the font's height. The default of 32 gives 45
    // pixels on a screen 1080 high.
    return static_cast<int32_t>(std::min<int64_t>(pixels, h));
  }
  // 0 lets DrawRow go on with selection, icon and text; the script then draws on top in the call
  // after them.
  if (mode == UI_ROW_DRAW_BEFORE) return 0;
  if (mode != UI_ROW_DRAW_AFTER || !item) return -1;
  CUIScriptValues values;
  // Pixels go back to the script's 1024 x 768 units: x = 960 on a screen 1920 wide becomes 512.
  // Past an icon, the rectangle starts at the icon's right edge.
  values.Add("X", rect.left * UI_VIRTUAL_WIDTH / w);
  values.Add("Y", rect.top * UI_VIRTUAL_HEIGHT / h);
  values.Add("WIDTH", (rect.right - rect.left) * UI_VIRTUAL_WIDTH / w);
  values.Add("HEIGHT", (rect.bottom - rect.top) * UI_VIRTUAL_HEIGHT / h);
  values.Add("ME", item->data);
  int32_t result = script->CallFunctionNamed("UI_ITEM_RENDER", values.Get(), &found);
  return found ? result : -1;
}

}  // namespace

CUIListBox::CUIListBox(UIObjectId id, CUIObject* parent, const KernelRect& rect, const KernelRect& scrollRect,
                       const char* frameTexture, const char* controlTexture, const char* selectionTexture)
    : CUIObject(id, parent), mScrollRect(scrollRect) {
  mTypeId = UI_TYPE_LISTBOX;
  SetVirtualRect(rect, false);
  ScaleRectToScreen(&mScrollRect, false);
  mFrameTexture = UIFindTexture(UI_TEXTURE_FOLDER, frameTexture);
  mControlTexture = UIFindTexture(UI_TEXTURE_FOLDER, controlTexture);
  mSelectionTexture = UIFindTexture(UI_TEXTURE_FOLDER, selectionTexture);
  // The bar's pieces are quarters of the control texture, so the bar is half the texture wide;
  // without a texture width the default stays.
  if (mControlTexture.width > 0) mScrollBarWidth = mControlTexture.width / 2;
  SetFont(0);
}

// Rows.

int32_t CUIListBox::AddItem(const char16_t* text, int32_t data, uint32_t colour, const TUITexture& icon,
                            const char16_t* tooltip) {
  const int32_t before = GetItemCount();
  CUIListBoxItem item;
  item.text = text ? text : u"";
  item.data = data;
  item.colour = colour;
  item.icon = icon;
  item.tooltip = tooltip ? tooltip : u"";
  item.order = before;
  if (mWordWrap) {
    WrapItem(item);
    mSourceItems.push_back(std::move(item));
  } else {
    mItems.push_back(std::move(item));
  }
  if (mAutoScrollToEnd && IsScrollBarNeeded()) {
    mFirstRow = GetItemCount();
    ClampScroll();
  }
  return before;
}

void CUIListBox::Clear() {
  mItems.clear();
  mSourceItems.clear();
}

const CUIListBoxItem& CUIListBox::GetItem(int32_t index) const {
  KASSERT(index >= 0 && index < GetItemCount());
  return mItems[static_cast<size_t>(index)];
}

const CUIListBoxItem* CUIListBox::GetSelectedItem() const {
  if (mSelected < 0 || mSelected >= GetItemCount()) return nullptr;
  return &mItems[static_cast<size_t>(mSelected)];
}

void CUIListBox::SetSelected(int32_t index) {
  if (index != -1 && (index < 0 || index >= GetItemCount())) return;
  mPrevSelected = mSelected;
  mSelected = index;
}

void CUIListBox::Sort() {
  // With word wrap the whole texts are sorted and wrapped again, since sorting the rows would tear
  // the lines of one text apart.
  std::vector<CUIListBoxItem>& items = mWordWrap ? mSourceItems : mItems;
  if (items.size() > 1) QuickSort(items, 0, static_cast<int32_t>(items.size()) - 1);
  if (mWordWrap) Rewrap();
}

void CUIListBox::SetWordWrap(bool wrap) {
  if (wrap == mWordWrap) return;
  mWordWrap = wrap;
  if (wrap) {
    mSourceItems = std::move(mItems);
    Rewrap();
  } else {
    mItems = std::move(mSourceItems);
    mSourceItems.clear();
  }
}

void CUIListBox::WrapItem(const CUIListBoxItem& item) {
  CUIManager* manager = GetUIManager();
  const int32_t width =
      mScrollRect.right - mScrollRect.left - (mAlwaysShowBar ? mScrollBarWidth : 0);
  const char16_t* text = item.text.GetText();
  std::vector<TUITextLine> lines;
  if (manager) {
    lines = UIWrapText(text, item.text.GetLength(), mFont, width, UI_LIST_WRAP_MAX_CHARS, manager->TextMeasurer());
  } else {
    lines.push_back(TUITextLine{0, item.text.GetLength()});
  }
  for (const TUITextLine& line : lines) {
    // A wrapped row receives only its piece of the text and its row number; data, colour, icon and
    // tooltip stay with the source item.
    CUIListBoxItem row;
    row.text = item.text.Mid(line.start, line.end - line.start);
    row.order = GetItemCount();
    mItems.push_back(std::move(row));
  }
}

void CUIListBox::Rewrap() {
  mItems.clear();
  for (const CUIListBoxItem& item : mSourceItems) WrapItem(item);
}

// Sizes.

int32_t CUIListBox::GetRowHeight() {
  // The callback is asked with a null item, so it must accept one in this mode. A result that is
  // not positive leaves the font's height. Layout and row walk ask again on each pass, so the
  // callback runs several times a frame.
  int32_t height = UIFontHeight(mFont);
  if (mRowCallback) {
    KernelRect rect = mScrollRect;
    const int32_t asked = mRowCallback(*this, nullptr, rect, UI_ROW_HEIGHT, 0);
    if (asked > 0) height = asked;
  }
  // A font without height still gives rows of a pixel, so that rows can be counted.
  return std::max(height, 1);
}

void CUIListBox::SetFont(int32_t font) {
  mFont = font;
  const int32_t height = GetRowHeight();
  const int32_t area = mScrollRect.bottom - mScrollRect.top;
  // Rounded up, so a row cut by the edge counts: an area of 100 with rows of 30 gives 4 visible
  // rows, 120 high together, and no exact fit; an area of 90 gives 3 and an exact fit.
  mVisibleRows = area > 0 ? (area + height - 1) / height : 0;
  mExactFit = area > 0 && area % height == 0;
  mRowsHeight = mVisibleRows * height;
}

void CUIListBox::SetRowCallback(UIListRowCallback callback) {
  mRowCallback = std::move(callback);
  // Marks the callback as game code's own, which OnActivate then leaves in place; after an empty
  // callback, the next activation may install the script's.
  mScriptRowCallback = false;
  SetFont(mFont);
}

bool CUIListBox::UsesScriptRows() const {
  return DrawsRows(NearestScript(const_cast<CUIListBox*>(this)));
}

void CUIListBox::OnActivate(int32_t value) {
  CUIObject::OnActivate(value);
  // Game code's own callback stays; the script's follows what the script offers now.
  if (mRowCallback && !mScriptRowCallback) return;
  const bool scripted = UsesScriptRows();
  if (scripted == mScriptRowCallback) return;
  mRowCallback = scripted ? UIListRowCallback(ScriptRow) : UIListRowCallback();
  mScriptRowCallback = scripted;
  SetFont(mFont);
}

// Scrolling.

bool CUIListBox::IsScrollBarNeeded() const {
  // The limit is the number of rows shown whole. With 4 visible rows of which one is cut, the
  // limit is 3, so a fourth row already needs the bar.
  const int32_t limit = mExactFit ? mVisibleRows : mVisibleRows - 1;
  return mAlwaysShowBar || GetItemCount() > limit;
}

void CUIListBox::ClampScroll() {
  const int32_t count = GetItemCount();
  if (mFirstRow < 0 || count < mVisibleRows) mFirstRow = 0;
  const int32_t limit = mExactFit ? mVisibleRows : mVisibleRows - 1;
  // The last full page is the furthest position: 10 rows with a limit of 3 allow a first row of at
  // most 7.
  if (mFirstRow > 0 && count - mFirstRow < limit) mFirstRow = std::max(0, count - limit);
}

void CUIListBox::Scroll(int32_t rows) {
  mFirstRow += rows;
  ClampScroll();
}

void CUIListBox::SetFirstRow(int32_t row) {
  mFirstRow = row;
  ClampScroll();
}

// A negative row cancels the target. Update moves one row on every second call: from row 0 to row
// 3 it scrolls on calls 1, 3 and 5, and call 7 finds the target reached and clears it.
void CUIListBox::ScrollTo(int32_t row) {
  mScrollTarget = row < 0 ? -1 : row;
  mScrollDelay = 0;
}

// The length is the travel of the thumb's top edge, not the height of the track. For a scroll
// rectangle from 0 to 200 and a bar width of 16, top is 16 and length 152, so the lowest thumb
// spans 168..184 and touches the lower button. The range is the greatest first row, the same limit
// ClampScroll keeps.
void CUIListBox::GetTrack(int32_t& top, int32_t& length, int32_t& range) const {
  top = mScrollRect.top + mScrollBarWidth;
  length = mScrollRect.bottom - 2 * mScrollBarWidth - top;
  range = GetItemCount() - mVisibleRows + (mExactFit ? 0 : 1);
}

KernelRect CUIListBox::GetThumbRect() const {
  int32_t top = 0, length = 0, range = 0;
  GetTrack(top, length, range);
  if (range > 0) top += mFirstRow * length / range;
  return KernelRect{mScrollRect.right - mScrollBarWidth, top, mScrollRect.right, top + mScrollBarWidth};
}

void CUIListBox::DragThumb(int32_t y) {
  int32_t top = 0, length = 0, range = 0;
  GetTrack(top, length, range);
  // A track with no length maps no position to a row.
  if (length <= 0) return;
  const int32_t at = std::clamp(y - mDragOffset, top, top + length);
  // The inverse of GetThumbRect: with top 16, length 152 and range 7, a thumb edge at 92 gives 76
  // * 7 / 152, which is row 3. When few rows make the range negative, ClampScroll brings the
  // result back to 0.
  mFirstRow = (at - top) * range / length;
  ClampScroll();
}

// Layout.

void CUIListBox::LayoutRows(int32_t& first, int32_t& origin) {
  const int32_t count = GetItemCount();
  first = mFirstRow;
  origin = mScrollRect.top;
  // At the end of the list the rows are aligned to the bottom, so the cut row moves to the top. In
  // an area of 0..100 with rows of 30, 10 rows and first row 7, drawing starts with row 6 at -20
  // and row 9 ends exactly at 100. A list shorter than the area gives a negative first row and
  // returns to the top below.
  if (first + mVisibleRows > count) {
    origin = mScrollRect.bottom - mRowsHeight;
    first = count - mVisibleRows;
  }
  if (first < 0) {
    first = 0;
    origin = mScrollRect.top;
  }
  if (mAlignment == UI_ALIGN_CENTRE && count < mVisibleRows) {
    origin = mScrollRect.top + (mScrollRect.bottom - mScrollRect.top) / 2 - (count * GetRowHeight()) / 2;
  }
}

KernelRect CUIListBox::RowRect(int32_t index, int32_t first, int32_t origin, int32_t height) const {
  KernelRect rect{mScrollRect.left, origin + (index - first) * height, mScrollRect.right,
                  origin + (index - first + 1) * height};
  // Rows end where a drawn bar begins, so a point on the bar hits no row.
  if (IsScrollBarNeeded() && !mHideBar) rect.right -= mScrollBarWidth;
  rect.top = std::max(rect.top, mScrollRect.top);
  rect.bottom = std::min(rect.bottom, mScrollRect.bottom);
  return rect;
}

// Walks the rows from the first one shown down to the bottom of the area, giving each its clipped
// rectangle, and stops at the first for which `visit` returns true. That row's index is the
// result, or -1 when the walk runs out; DrawRow's visitor returns false so that the walk covers
// every shown row.
template <class F>
int32_t CUIListBox::VisitShownRows(F&& visit) {
  int32_t first = 0, origin = 0;
  LayoutRows(first, origin);
  const int32_t height = GetRowHeight();
  for (int32_t i = first; i < GetItemCount(); ++i) {
    const KernelRect rect = RowRect(i, first, origin, height);
    if (rect.top >= mScrollRect.bottom) break;
    if (visit(i, rect)) return i;
  }
  return -1;
}

int32_t CUIListBox::RowAt(int32_t x, int32_t y) {
  return VisitShownRows([x, y](int32_t, const KernelRect& rect) { return Contains(rect, x, y); });
}

// The frame.

void CUIListBox::Update(bool active, bool animate) {
  CUIObject::Update(active, animate);
  bool scripted = false;
  if (mScrollTarget >= 0) {
    const int32_t count = GetItemCount();
    if (mScrollTarget > count - 1) mScrollTarget = std::max(count - 1, 0);
    if (mScrollDelay < 1) {
      // While a target is set, this replaces a step left by a held scroll button.
      mScrollStep = mFirstRow > mScrollTarget ? -1 : mFirstRow < mScrollTarget ? 1 : 0;
      if (mScrollStep == 0) mScrollTarget = -1;
      mScrollDelay = 1;
      scripted = mScrollStep != 0;
    } else {
      --mScrollDelay;
      mScrollStep = 0;
    }
  }
  if (mScrollStep != 0) {
    const int32_t before = mFirstRow;
    Scroll(mScrollStep);
    // A target the scroll cannot reach (past the last full page) ends where the scroll stops,
    // so that the player can scroll away from it afterwards.
    if (scripted && mFirstRow == before) {
      mScrollTarget = -1;
      mScrollStep = 0;
    }
  }
  if (active) {
    CUIManager* manager = GetUIManager();
    int32_t x = 0, y = 0;
    if (manager && manager->GetContext().input) manager->Input().GetMousePosition(x, y);
    const int32_t row = manager ? RowAt(x, y) : -1;
    SetTooltipText(row >= 0 ? mItems[static_cast<size_t>(row)].tooltip.GetText() : u"", 0);
  }
}

void CUIListBox::Render(float value) {
  (void)value;
  if (!IsVisible() && !mDrawWhenHidden) return;
  CUIManager* manager = GetUIManager();
  if (!manager) return;
  // Adding or clearing rows can leave mFirstRow out of range, so it is corrected before the layout
  // uses it.
  ClampScroll();
  manager->DrawQuad(mRect, mFrameTexture, 0.0f, 0.0f, 1.0f, 1.0f, kWhite);

  int32_t mouseX = 0, mouseY = 0;
  if (manager->GetContext().input) manager->Input().GetMousePosition(mouseX, mouseY);
  mHoverRow = RowAt(mouseX, mouseY);
  const TUIClip previous = manager->NarrowClip(mScrollRect);
  VisitShownRows([this](int32_t row, const KernelRect& rect) {
    DrawRow(row, rect);
    return false;
  });
  manager->RestoreClip(previous);

  if (!IsScrollBarNeeded() || mHideBar) return;
  const int32_t w = mScrollBarWidth, right = mScrollRect.right, top = mScrollRect.top, bottom = mScrollRect.bottom;
  const TUITexture& t = mControlTexture;
  // The quarters of the texture are the track (lower left), upper button (upper left), lower
  // button (upper right) and thumb (lower right). The thumb comes last because it lies on the
  // track.
  manager->DrawQuad(KernelRect{right - w, top + w, right, bottom - w}, t, 0.0f, 0.5f, 0.5f, 1.0f, kWhite);
  manager->DrawQuad(KernelRect{right - w, top, right, top + w}, t, 0.0f, 0.0f, 0.5f, 0.5f, kWhite);
  manager->DrawQuad(KernelRect{right - w, bottom - w, right, bottom}, t, 0.5f, 0.0f, 1.0f, 0.5f, kWhite);
  manager->DrawQuad(GetThumbRect(), t, 0.5f, 0.5f, 1.0f, 1.0f, kWhite);
}

void CUIListBox::DrawRow(int32_t row, const KernelRect& rect) {
  const CUIListBoxItem& item = mItems[static_cast<size_t>(row)];
  const int32_t state = (row == mSelected && mShowSelection ? UI_ROW_SELECTED : 0) | (row == mHoverRow ? UI_ROW_HOVERED : 0);
  KernelRect r = rect;
  // A result other than 0 ends the row here, without selection, icon, text or the later callback.
  // The callback gets `r` by reference, so changes it makes carry over to the steps below.
  if (mRowCallback && mRowCallback(*this, &item, r, UI_ROW_DRAW_BEFORE, state) != 0) return;
  CUIManager* manager = GetUIManager();
  if (state & UI_ROW_SELECTED) manager->DrawQuad(r, mSelectionTexture, 0.0f, 0.0f, 1.0f, 1.0f, kWhite);
  if (item.icon.handle) {
    const int32_t side = r.bottom - r.top + 1;
    manager->DrawQuad(KernelRect{r.left, r.top, r.left + side, r.top + side}, item.icon, 0.0f, 0.0f, 1.0f, 1.0f, kWhite);
    r.left += side;
  }
  KernelRect textRect = r;
  // An item colour of 0 stands for the list's default colour. The text is drawn with a copy of the
  // rectangle, so the last callback still gets `r` itself.
  manager->DrawTextUnscaled(item.text.GetText(), textRect, kRowTextFlags | (mLiteralRows ? UI_TEXT_LITERAL : 0u), mFont,
                            item.colour ? item.colour : mDefaultColour);
  if (mRowCallback) mRowCallback(*this, &item, r, UI_ROW_DRAW_AFTER, state);
}

// The mouse.

bool CUIListBox::HandleMouse(uint32_t message, int32_t x, int32_t y, UIWParam wParam, UILParam lParam) {
  (void)lParam;
  if (!IsEnabled() || !IsVisible()) return false;
  CUIManager* manager = GetUIManager();
  if (!manager) return false;
  switch (message) {
    case WM_MOUSEMOVE:
      if (!mDraggingThumb) return false;
      DragThumb(y);
      return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: {
      if (!HitTest(x, y)) return false;
      mPressed = true;
      // With the mouse captured, the release that ends a drag or a held button also arrives when
      // the pointer has left the box.
      manager->Window().CaptureMouse();
      manager->SetFocus(this);
      const int32_t w = mScrollBarWidth;
      if (IsScrollBarNeeded() && !mHideBar && mScrollStep == 0 && x >= mScrollRect.right - w &&
          x < mScrollRect.right) {
        int32_t trackTop = 0, trackLength = 0, range = 0;
        GetTrack(trackTop, trackLength, range);
        const KernelRect thumb = GetThumbRect();
        if (y >= mScrollRect.top && y < mScrollRect.top + w) {
          mScrollStep = -1;
        } else if (y >= mScrollRect.bottom - w && y < mScrollRect.bottom) {
          mScrollStep = 1;
        } else if (Contains(thumb, x, y) && trackLength > 0) {
          mDraggingThumb = true;
          // Remembers where the thumb was gripped, so that the first move does not make it jump to
          // the pointer.
          mDragOffset = y - thumb.top;
        }
        // One row at once; the step stays set, so Update goes on scrolling a row per call until a
        // button is released.
        if (mScrollStep != 0) Scroll(mScrollStep);
      }
      return true;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      mScrollStep = 0;
      mDraggingThumb = false;
      if (!mPressed) return false;
      mPressed = false;
      manager->ReleaseFocus();
      // The row under the release is selected, not the one under the press, so sliding off the
      // rows before letting go selects nothing.
      const int32_t row = RowAt(x, y);
      if (row >= 0) {
        mPrevSelected = mSelected;
        mSelected = row;
        // Fired after the selection is stored, so a handler sees the new row. The left button
        // sends event 0, the right one event 1.
        FireEvent(GetId(), message == WM_LBUTTONUP ? 0 : 1, row);
      }
      return true;
    }
    case WM_MOUSEWHEEL:
      if (mScrollStep == 0 && !mDraggingThumb) {
        // The high word is signed: 0xFF88 is -120, one notch towards the user, and scrolls 3 rows
        // down. The division drops movements smaller than a notch.
        const int32_t delta = static_cast<int16_t>(static_cast<uint16_t>(wParam >> 16));
        Scroll(-(delta / WHEEL_DELTA) * kWheelLines);
      }
      return true;
    default:
      return false;
  }
}

// Geometry.

void CUIListBox::Move(int32_t dx, int32_t dy) {
  CUIObject::Move(dx, dy);
  mScrollRect.left += dx;
  mScrollRect.right += dx;
  mScrollRect.top += dy;
  mScrollRect.bottom += dy;
}

void CUIListBox::Resize(int32_t dw, int32_t dh) {
  CUIObject::Resize(dw, dh);
  mScrollRect.right += dw;
  mScrollRect.bottom += dh;
  // The new height changes the number of visible rows, and the new width changes where the lines
  // break.
  SetFont(mFont);
  if (mWordWrap) Rewrap();
}

void CUIListBox::SetItemText(int32_t index, const char16_t* text) {
  // An index out of range is ignored. In a wrapped list this changes just the row shown, and the
  // next Rewrap builds the rows from the source items again.
  if (index < 0 || index >= GetItemCount()) return;
  mItems[static_cast<size_t>(index)].text = text;
}
