/*
 * Edits a text at a cursor and draws it, on one line or wrapped over several. The cursor is the
 * index of the character before it, so -1 is the start of the text and length - 1 its end; text is
 * inserted at cursor + 1. Typed and pasted characters go through TypeCharacter, which applies the
 * limits. Drawing, clicks and vertical moves each build a fresh Layout and share its line ranges,
 * and Render also scrolls a multi-line box towards the cursor.
 */
#include "ui/widgets/UIEditBox.h"

#include "platform/os/WinMessages.h"
#include "ui/seams/UIInputState.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UIRenderer.h"
#include "ui/seams/UITextMeasurer.h"
#include "ui/seams/UIWindow.h"
#include "ui/widgets/UIWidgetDraw.h"

#include <algorithm>

namespace {

// The cursor blinks: shown for 17 UI ticks of every 30.
constexpr uint32_t kBlinkTicks = 30;
constexpr uint32_t kBlinkShown = 17;
constexpr uint32_t kCursorGrey = 0xFFCCCCCCu;
constexpr uint32_t kCursorWhite = 0xFFFFFFFFu;

// Besides the ASCII blanks this covers the no-break space and the ideographic space.
bool IsWhiteSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x00A0 ||
         c == 0x3000;
}

// In UTF-16 a character beyond 16 bits is a high unit followed by a low one; deleting and moving
// the cursor treat such a pair as one.
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool CtrlHeld(CUIManager* manager) {
  return manager && manager->GetContext().input && manager->Input().IsKeyDown(static_cast<int32_t>(VK_CONTROL));
}

// The cursor glyph: "|", or the broken bar, or "." in a font that gives the others no width.
const char16_t* CursorGlyph(CUITextMeasurer& measurer, int32_t font) {
  if (measurer.MeasureText(u"|", font, 0).width > 0) return u"|";
  if (measurer.MeasureText(u"\u00A6", font, 0).width > 0) return u"\u00A6";
  return u".";
}

}  // namespace

CUIEditBox::CUIEditBox(UIObjectId id, CUIObject* parent, const KernelRect& rect) : CUIObject(id, parent) {
  mTypeId = UI_TYPE_EDITBOX;
  SetVirtualRect(rect, false);
}

// Nothing is done per update: blinking and scrolling happen in Render.
void CUIEditBox::Update(bool active, bool animate) {
  (void)active;
  (void)animate;
}

void CUIEditBox::OnActivate(int32_t value) {
  (void)value;
  mFirstLine = 0;
}

void CUIEditBox::SetText(const char16_t* text) {
  mText = text ? text : u"";
  // Puts the cursor behind the last character; an empty text gives -1, the start.
  mCursor = mText.GetLength() - 1;
}

void CUIEditBox::GetText(CKString& out) { out = mText; }
bool CUIEditBox::IsFocusable() { return true; }

void CUIEditBox::SetCursor(int32_t cursor) { mCursor = std::clamp(cursor, -1, mText.GetLength() - 1); }

// Keys.

bool CUIEditBox::HandleKeyboard(uint32_t message, UIWParam wParam, UILParam lParam) {
  (void)lParam;
  CUIManager* manager = GetUIManager();
  if (message == WM_KEYDOWN) {
    // The cases below read this pointer only before they change mText.
    const char16_t* text = mText.GetText();
    switch (wParam) {
      case VK_BACK:
        if (mText.GetLength() > 0 && mCursor >= 0) {
          // A character beyond 16 bits goes as a whole.
          const int32_t count = mCursor > 0 && IsLowSurrogate(text[mCursor]) && IsHighSurrogate(text[mCursor - 1]) ? 2 : 1;
          // With a letter and a two-unit character the length is 3 and the cursor 2: Delete(1, 2)
          // removes the pair and the cursor becomes 0, behind the letter.
          mText.Delete(mCursor - count + 1, count);
          mCursor -= count;
          FireEvent(GetId(), 0, 0);
        }
        return true;
      case VK_TAB:
        // Tab is taken even when there is no visible next field, so it never goes on to others.
        if (manager && mNextField && mNextField->IsVisible()) manager->SetFocus(mNextField);
        return true;
      case VK_RETURN:
        // The commands may take this box's screen away: nothing of the box is touched after them.
        ExecuteCommands();
        return true;
      case VK_ESCAPE:
        return false;
      case VK_LEFT:
        if (mCursor >= 0) mCursor -= mCursor > 0 && IsLowSurrogate(text[mCursor]) ? 2 : 1;
        if (mCursor < -1) mCursor = -1;
        return true;
      case VK_RIGHT:
        // Looks at the unit after the cursor; SetCursor then pulls the step back if a high unit
        // stands alone at the end.
        if (mCursor + 1 < mText.GetLength()) mCursor += IsHighSurrogate(text[mCursor + 1]) ? 2 : 1;
        SetCursor(mCursor);
        return true;
      case VK_UP:
        MoveVertically(-1);
        return true;
      case VK_DOWN:
        MoveVertically(1);
        return true;
      default:
        // F1 to F10 and Ctrl combinations are passed on. Other keys are reported as taken although
        // nothing is typed here, since their text arrives with WM_CHAR.
        if (wParam >= VK_F1 && wParam <= VK_F10) return false;
        return !CtrlHeld(manager);
    }
  }
  if (message != WM_CHAR || wParam == 0) return false;
  // Windows also makes characters of Escape and many Ctrl combinations; their key-downs were
  // passed on, and so are these.
  if (wParam == VK_ESCAPE || CtrlHeld(manager)) return false;
  // A refused character is still taken: it reaches nobody else.
  TypeCharacter(static_cast<char16_t>(wParam));
  return true;
}

// A limit of 0 or below means none. It counts UTF-16 units, so a character beyond 16 bits uses up
// two.
bool CUIEditBox::HasRoomFor(int32_t units) const { return mMaxChars <= 0 || mText.GetLength() + units <= mMaxChars; }

bool CUIEditBox::FitsBox(const CKString& text) {
  CUIManager* manager = GetUIManager();
  if (!manager) return true;
  CKString probe = text;
  // The extra character keeps some room behind the text. The height is held to the bottom of the
  // screen, not of the box, as Render can scroll to lines outside the box.
  probe += u"_";
  const TUITextSize size = manager->TextMeasurer().MeasureText(probe.GetText(), mFont, mRect.right - mRect.left);
  return mRect.top + size.height <= manager->GetScreenHeight() && mRect.left + size.width <= mRect.right;
}

bool CUIEditBox::TypeCharacter(char16_t code) {
  // A character beyond 16 bits comes as two code units: the first goes in only when both
  // fit, the second only behind the first.
  if (code == 0 || !HasRoomFor(IsHighSurrogate(code) ? 2 : 1)) return false;
  if (IsLowSurrogate(code) && (mCursor < 0 || !IsHighSurrogate(mText.GetText()[mCursor]))) return false;
  if (mNoSpaces && IsWhiteSpace(code)) return false;
  // Control characters are refused, except that Enter, which arrives as a carriage return, becomes
  // a line break in a multi-line box.
  if (code < 32) {
    if (!(mMultiLine && code == u'\r')) return false;
    code = u'\n';
  }
  const int32_t at = mCursor + 1;
  const char16_t one[2] = {code, 0};
  // With "abc" and cursor 0, typing X joins "a", "X" and "bc", and the cursor moves to 1, behind
  // the X.
  CKString text = mText.Left(at);
  text += one;
  text += mText.RightFrom(at);
  // The candidate is tested before mText changes, so a refused character leaves text and cursor as
  // they were and fires no event.
  if (mMultiLine && !FitsBox(text)) return false;
  mText = text;
  ++mCursor;
  FireEvent(GetId(), 0, 0);
  return true;
}

// Replaces the whole text; null just clears it. Line breaks and other control characters are
// dropped, even in a multi-line box, and each accepted unit fires its own change event.
void CUIEditBox::Paste(const char16_t* text) {
  SetText(u"");
  for (const char16_t* p = text; p && *p; ++p) {
    if (*p >= 32) TypeCharacter(*p);
  }
}

// Layout: every position of the text has a character box, measured in the box's font on the
// text as shown.

CUIEditBox::TLayout CUIEditBox::Layout() {
  TLayout layout;
  const int32_t length = mText.GetLength();
  // The mask has one star per unit, so a position in the shown text is the same position in mText.
  layout.shown = mMasked ? std::u16string(static_cast<size_t>(length), u'*') : std::u16string(mText.GetText());
  layout.lineHeight = std::max(UIFontHeight(mFont), 1);
  CUIManager* manager = GetUIManager();
  if (!mMultiLine || !manager) {
    layout.lines.push_back(TUITextLine{0, length});
    return layout;
  }
  layout.lines = UIWrapText(layout.shown.c_str(), length, mFont, mRect.right - mRect.left, 0, manager->TextMeasurer());
  // After a final line break the cursor stands on a line of its own.
  if (length > 0 && layout.shown.back() == u'\n') layout.lines.push_back(TUITextLine{length, length});
  return layout;
}

int32_t CUIEditBox::TextWidth(const TLayout& layout, int32_t start, int32_t end) {
  CUIManager* manager = GetUIManager();
  if (!manager || end <= start) return 0;
  const std::u16string part = layout.shown.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
  return manager->TextMeasurer().MeasureText(part.c_str(), mFont, 0).width;
}

int32_t CUIEditBox::LineTop(const TLayout& layout, int32_t line) const {
  // A single line is centred in the box's height; otherwise line mFirstLine sits at the box's top
  // and earlier lines lie above it.
  if (!mMultiLine) return mRect.top + (mRect.bottom - mRect.top - layout.lineHeight) / 2;
  return mRect.top + (line - mFirstLine) * layout.lineHeight;
}

void CUIEditBox::LocateCursor(const TLayout& layout, int32_t cursor, int32_t& line, int32_t& x) {
  const int32_t position = cursor + 1;
  const int32_t count = static_cast<int32_t>(layout.lines.size());
  for (line = 0; line < count; ++line) {
    const TUITextLine& l = layout.lines[static_cast<size_t>(line)];
    // A position equal to a line's end stays on that line, behind its last character. One that
    // falls between two lines goes to the start of the later line, which is what the max below is
    // for.
    if (position > l.end) continue;
    x = mRect.left + TextWidth(layout, l.start, std::max(position, l.start));
    return;
  }
  // Past the last line's end: after the blanks that ended it.
  line = count - 1;
  const TUITextLine& last = layout.lines.back();
  x = mRect.left + TextWidth(layout, last.start, last.end);
}

void CUIEditBox::GetCursorPosition(int32_t& x, int32_t& y) {
  const TLayout layout = Layout();
  int32_t line = 0;
  LocateCursor(layout, mCursor, line, x);
  y = LineTop(layout, line);
}

int32_t CUIEditBox::CharAt(const TLayout& layout, int32_t line, int32_t x) {
  const TUITextLine& l = layout.lines[static_cast<size_t>(line)];
  int32_t left = mRect.left;
  for (int32_t i = l.start; i < l.end; ++i) {
    // Measured from the line's start each time and not summed per character, so the edges agree
    // with LocateCursor, which measures the same way.
    const int32_t right = mRect.left + TextWidth(layout, l.start, i + 1);
    // With characters 10 wide and the box at 100, x = 115 gives the second character of the line.
    // An x on either side of the line, or an empty line, gives -1.
    if (x >= left && x < right) return i;
    left = right;
  }
  return -1;
}

void CUIEditBox::MoveVertically(int32_t lines) {
  const TLayout layout = Layout();
  int32_t line = 0, x = 0;
  LocateCursor(layout, mCursor, line, x);
  const int32_t target = line + lines;
  // On the first or last line the cursor stays where it is.
  if (target < 0 || target >= static_cast<int32_t>(layout.lines.size())) return;
  // Onto the character whose box spans the cursor's x, else the line's last one.
  const int32_t at = CharAt(layout, target, x);
  // The cursor lands behind the character found. An empty line at 5 gives 4, which is again
  // position 5, on that line.
  SetCursor(at >= 0 ? at : layout.lines[static_cast<size_t>(target)].end - 1);
}

// The mouse.

bool CUIEditBox::HandleMouse(uint32_t message, int32_t x, int32_t y, UIWParam wParam, UILParam lParam) {
  (void)wParam;
  (void)lParam;
  if (!IsEnabled() || !IsVisible()) return false;
  CUIManager* manager = GetUIManager();
  if (!manager) return false;
  // Runs wherever the mouse is released, and returns false so that others see the message too.
  if (message == WM_LBUTTONUP) {
    manager->Window().ReleaseMouseCapture();
    return false;
  }
  if (message != WM_LBUTTONDOWN && message != WM_LBUTTONDBLCLK) return false;
  // A press elsewhere is not the box's: the object under it gets it, and the focus with it.
  if (!HitTest(x, y)) return false;
  if (manager->mFocus != this) manager->SetFocus(this);
  const TLayout layout = Layout();
  const int32_t count = static_cast<int32_t>(layout.lines.size());
  // Kept when the point is on none of the lines, such as below the text: the cursor then goes to
  // the end.
  int32_t cursor = mText.GetLength() - 1;
  for (int32_t line = 0; line < count; ++line) {
    const int32_t top = LineTop(layout, line);
    if (y < top || y >= top + layout.lineHeight) continue;
    // Before the character under the point, else after the line's last one.
    const int32_t at = CharAt(layout, line, x);
    // A click on the first character gives -1, so the cursor stands before it.
    cursor = at >= 0 ? at - 1 : layout.lines[static_cast<size_t>(line)].end - 1;
    break;
  }
  SetCursor(cursor);
  manager->Window().CaptureMouse();
  return true;
}

// Drawing.

void CUIEditBox::Render(float value) {
  (void)value;
  if (!IsVisible() || IsHiddenByGamepad()) return;
  CUIManager* manager = GetUIManager();
  if (!manager) return;
  CUIRenderer& renderer = manager->Renderer();
  const TLayout layout = Layout();
  const uint32_t colour = mColour | 0xFF000000u;
  const int32_t count = static_cast<int32_t>(layout.lines.size());
  for (int32_t line = mMultiLine ? std::max(mFirstLine, 0) : 0; line < count; ++line) {
    const int32_t top = LineTop(layout, line);
    // A line that starts inside the box is still drawn when its lower part reaches beyond it.
    if (mMultiLine && top >= mRect.bottom) break;
    const TUITextLine& l = layout.lines[static_cast<size_t>(line)];
    if (l.end <= l.start) continue;
    const std::u16string part = layout.shown.substr(static_cast<size_t>(l.start), static_cast<size_t>(l.end - l.start));
    renderer.DrawText(part.c_str(), KernelRect{mRect.left, top, mRect.right, top + layout.lineHeight}, 0, mFont,
                      colour, 1.0f);
  }

  int32_t cursorLine = 0, cursorX = 0;
  LocateCursor(layout, mCursor, cursorLine, cursorX);
  if ((mFocused || mAlwaysShowCursor) && UITickCount() % kBlinkTicks < kBlinkShown) {
    const int32_t x = cursorX - 2 * manager->GetScreenWidth() / UI_VIRTUAL_WIDTH;
    const int32_t top = LineTop(layout, cursorLine);
    // White text gets a grey cursor, which stands out from it; other colours get a white one. The
    // alpha is left out of the comparison.
    const uint32_t cursorColour = (mColour & 0x00FFFFFFu) == 0x00FFFFFFu ? kCursorGrey : kCursorWhite;
    renderer.DrawText(CursorGlyph(manager->TextMeasurer(), mFont),
                      KernelRect{x, top, x + layout.lineHeight, top + layout.lineHeight}, 0, mFont, cursorColour, 1.0f);
  }
  // A multi-line box follows its cursor, a line a frame.
  if (mMultiLine) {
    const int32_t top = LineTop(layout, cursorLine);
    if (top < mRect.top) {
      --mFirstLine;
    } else if (top + layout.lineHeight > mRect.bottom && mFirstLine < cursorLine) {
      ++mFirstLine;
    }
  }
}
