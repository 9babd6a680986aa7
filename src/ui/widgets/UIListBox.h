#pragma once
// CUIListBox (TYPE LISTBOX): the list widget of the front-end, lobby and battle screens. Rows
// of text with a value, a colour, an icon and a tooltip; one selected row, with the one before
// it remembered; a scroll bar with two arrows, a thumb and the mouse wheel; word wrap of long
// texts into several rows; sorting by text; and a row callback through which game code or a
// UI script sizes and draws the rows itself.
//
// The rows stand in the scroll rectangle; the scroll bar takes its right edge. Its texture of
// controls holds four quarters: the two arrows above, the track and the thumb below.
#include "kernel/text/KernelString.h"
#include "ui/objects/UIObject.h"
#include "ui/seams/UITextures.h"

#include <cstdint>
#include <functional>
#include <vector>

class CUIListBox;

struct CUIListBoxItem {
  CKString text;
  int32_t data = 0;      // the caller's value; a script-drawn row's ME
  uint32_t colour = 0;   // 0: the list's default colour
  TUITexture icon;       // drawn as a square at the row's left edge
  CKString tooltip;      // the list's tooltip while the mouse is over the row
  int32_t order = 0;     // the row count when the item was added
};

// Modes of the row callback.
inline constexpr int32_t UI_ROW_DRAW_BEFORE = 0;  // before the default drawing; non-zero: drawn
inline constexpr int32_t UI_ROW_DRAW_AFTER = 1;   // after it
inline constexpr int32_t UI_ROW_HEIGHT = 16;      // the row height in pixels; not above 0: the font's
// State bits of a drawn row.
inline constexpr int32_t UI_ROW_SELECTED = 1;
inline constexpr int32_t UI_ROW_HOVERED = 2;

// The row callback: the list, the row (null for UI_ROW_HEIGHT), the row's rectangle in pixels
// (the callback may change it: the default drawing then uses what it leaves), the mode and the
// state bits.
using UIListRowCallback =
    std::function<int32_t(CUIListBox& list, const CUIListBoxItem* item, KernelRect& rect, int32_t mode, int32_t state)>;

// Lines of a word-wrapped item beyond this many characters go on in the next row.
inline constexpr int32_t UI_LIST_WRAP_MAX_CHARS = 1001;

class CUIListBox : public CUIObject {
 public:
  // The rectangles are given in 1024 x 768 units; the three textures are the frame, the
  // scroll bar's controls and the selection highlight, from the UI textures.
  CUIListBox(UIObjectId id, CUIObject* parent, const KernelRect& rect, const KernelRect& scrollRect,
             const char* frameTexture, const char* controlTexture, const char* selectionTexture);

  void Update(bool active, bool animate) override;
  void Render(float value) override;
  // A list on a screen whose UI script draws rows (UI_ITEM_RENDER or UI_ITEM_HEIGHT, in its own
  // script or the nearest ancestor's) gets the script's row callback when shown.
  void OnActivate(int32_t value) override;
  bool HandleMouse(uint32_t message, int32_t x, int32_t y, UIWParam wParam, UILParam lParam) override;
  void Move(int32_t dx, int32_t dy) override;
  // The rows' area grows with the list; wrapped items are wrapped again to the new width.
  void Resize(int32_t dw, int32_t dh) override;

  // Appends a copy of the row (in word-wrap mode: wraps it into rows) and returns the row count
  // before the addition. With auto-scroll the last row comes into view.
  int32_t AddItem(const char16_t* text, int32_t data, uint32_t colour, const TUITexture& icon,
                  const char16_t* tooltip);
  // Empties the rows. The selection and the scroll position stay: a row selected before is
  // selected again once the list holds that many rows, until the selection is set anew.
  void Clear();
  // Gives a row other words; its value, colour and place stay.
  void SetItemText(int32_t index, const char16_t* text);
  int32_t GetItemCount() const { return static_cast<int32_t>(mItems.size()); }
  // 0 <= index < count.
  const CUIListBoxItem& GetItem(int32_t index) const;
  int32_t GetSelectedIndex() const { return mSelected; }
  int32_t GetPreviousSelectedIndex() const { return mPrevSelected; }
  // Null when nothing is selected or the selection lies past the last row.
  const CUIListBoxItem* GetSelectedItem() const;
  // A row index or -1; any other value is ignored. The selection before is remembered.
  void SetSelected(int32_t index);
  // The rows' font; counts the rows that fit again.
  void SetFont(int32_t font);
  int32_t GetFont() const { return mFont; }
  // By text without regard to case, an empty text first. Rows of equal texts come in no
  // particular order.
  void Sort();
  // Turns word wrap on or off; the rows are made again from the items as added.
  void SetWordWrap(bool wrap);
  bool GetWordWrap() const { return mWordWrap; }
  // Scrolls one row every other update until the row is the first shown; -1 stops.
  void ScrollTo(int32_t row);
  void SetRowCallback(UIListRowCallback callback);

  // The row height in pixels: the row callback's answer when positive, else the font's.
  virtual int32_t GetRowHeight();
  // Draws one row: the callback first; unless it drew the row, the selection, the icon and the
  // text; then the callback again.
  virtual void DrawRow(int32_t row, const KernelRect& rect);

  // The index of the row under the point, -1 when none.
  int32_t RowAt(int32_t x, int32_t y);
  bool IsScrollBarNeeded() const;
  // The first row shown, after clamping.
  int32_t GetFirstRow() const { return mFirstRow; }
  void SetFirstRow(int32_t row);
  int32_t GetVisibleRows() const { return mVisibleRows; }
  const KernelRect& GetScrollRect() const { return mScrollRect; }
  // The thumb's square; its top follows the scroll position.
  KernelRect GetThumbRect() const;

  bool mShowSelection = true;
  bool mDrawWhenHidden = false;
  bool mHideBar = false;
  bool mAlwaysShowBar = false;
  bool mAutoScrollToEnd = false;
  // Rows drawn as written, without markup (rows another player typed).
  bool mLiteralRows = false;
  uint32_t mDefaultColour = 0xFFFFFFFF;
  int32_t mScrollBarWidth = 32;
  TUITexture mFrameTexture;
  TUITexture mControlTexture;
  TUITexture mSelectionTexture;

 private:
  // Where the rows are drawn: the first row shown and the top of its rectangle.
  void LayoutRows(int32_t& first, int32_t& origin);
  KernelRect RowRect(int32_t index, int32_t first, int32_t origin, int32_t height) const;
  // Each row shown, with its rectangle, until `visit` answers true; the row it stopped at, or -1.
  template <class F>
  int32_t VisitShownRows(F&& visit);
  void ClampScroll();
  void Scroll(int32_t rows);
  // Wraps one item into rows.
  void WrapItem(const CUIListBoxItem& item);
  void Rewrap();
  // The thumb's track: its top and length in pixels, and the rows it spans.
  void GetTrack(int32_t& top, int32_t& length, int32_t& range) const;
  void DragThumb(int32_t y);
  bool UsesScriptRows() const;

  KernelRect mScrollRect;
  int32_t mFont = 0;
  bool mWordWrap = false;
  UIListRowCallback mRowCallback;
  bool mScriptRowCallback = false;  // mRowCallback is the UI script's
  std::vector<CUIListBoxItem> mItems;
  std::vector<CUIListBoxItem> mSourceItems;  // word wrap only: the items as added
  int32_t mSelected = -1;
  int32_t mPrevSelected = -1;
  int32_t mFirstRow = 0;
  int32_t mVisibleRows = 0;
  int32_t mRowsHeight = 0;
  int32_t mScrollStep = 0;
  int32_t mDragOffset = 0;
  int32_t mScrollTarget = -1;
  int32_t mScrollDelay = 0;
  bool mExactFit = false;
  bool mPressed = false;
  bool mDraggingThumb = false;
  int32_t mHoverRow = -1;  // the row under the mouse while the list draws
};
