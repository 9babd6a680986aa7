#pragma once
// CUIEditBox (TYPE EDITBOX): the text-entry field, of one line or several. Typed characters
// pass one filter, and so does pasted text, character by character: the length limit
// (MAXCHARS), no control characters, no white space in a no-spaces box. The cursor stands
// after the character it names (-1: before the first one) and moves with the arrow keys and
// the mouse; Return runs the box's commands and Tab hands the focus on.
//
// A masked box (passwords) shows one "*" per character and lays its cursor out on them; only
// GetText gives the text itself, and nothing of it is ever logged or shown.
#include "kernel/text/KernelString.h"
#include "ui/objects/UIObject.h"
#include "ui/widgets/UITextWrap.h"

#include <cstdint>
#include <string>
#include <vector>

class CUIEditBox : public CUIObject {
 public:
  // The rectangle is given in 1024 x 768 units.
  CUIEditBox(UIObjectId id, CUIObject* parent, const KernelRect& rect);

  void Update(bool active, bool animate) override;
  void Render(float value) override;
  void OnActivate(int32_t value) override;
  // Copies the text and puts the cursor after its last character.
  void SetText(const char16_t* text) override;
  void GetText(CKString& out) override;
  // Editing keys (WM_KEYDOWN) and typed characters (WM_CHAR). Escape and F1 to F10 are left
  // to others, and so is anything typed while Ctrl is held.
  bool HandleKeyboard(uint32_t message, UIWParam wParam, UILParam lParam) override;
  // A press on the box places the cursor at the character under it.
  bool HandleMouse(uint32_t message, int32_t x, int32_t y, UIWParam wParam, UILParam lParam) override;
  bool IsFocusable() override;

  // Inserts the character after the cursor when the filter lets it through, and fires
  // EVENT 0; in a multi-line box Return inserts a line break, and a character that would take
  // the text past the box's right edge or the bottom of the screen is taken back. False when
  // refused.
  bool TypeCharacter(char16_t code);
  // Replaces the text with what the filter lets through of `text`; characters below 32 never
  // pass, even in a multi-line box.
  void Paste(const char16_t* text);

  const CKString& GetTextRef() const { return mText; }
  int32_t GetCursor() const { return mCursor; }
  void SetCursor(int32_t cursor);
  bool IsMasked() const { return mMasked; }

  // Where the cursor is drawn: the left edge of the position after the cursor's character,
  // and the top of its line, in pixels.
  void GetCursorPosition(int32_t& x, int32_t& y);

  CUIObject* mNextField = nullptr;  // takes the focus on Tab
  int32_t mMaxChars = 0;            // MAXCHARS; 0 = no limit
  uint32_t mColour = 0x00FFFFFF;    // drawn opaque
  int32_t mFont = 0;
  int32_t mFirstLine = 0;           // the first line shown of a multi-line box
  bool mAlwaysShowCursor = false;
  bool mMultiLine = false;
  bool mNoSpaces = false;
  bool mMasked = false;             // MASKED

 private:
  // The text as shown ("*"s when masked), broken into lines, with the line height.
  struct TLayout {
    std::u16string shown;
    std::vector<TUITextLine> lines;
    int32_t lineHeight = 1;
  };
  TLayout Layout();
  // The line that holds the position after `cursor`, and the x of that position.
  void LocateCursor(const TLayout& layout, int32_t cursor, int32_t& line, int32_t& x);
  int32_t TextWidth(const TLayout& layout, int32_t start, int32_t end);
  int32_t LineTop(const TLayout& layout, int32_t line) const;
  // The character of `line` whose box spans x; -1 when none does.
  int32_t CharAt(const TLayout& layout, int32_t line, int32_t x);
  void MoveVertically(int32_t lines);
  bool HasRoomFor(int32_t units) const;
  bool FitsBox(const CKString& text);

  CKString mText;
  int32_t mCursor = -1;
};
