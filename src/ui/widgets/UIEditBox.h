#pragma once
// CUIEditBox (TYPE EDITBOX): the text-entry field. Typed characters pass one filter, and so
// does pasted text, character by character: the length limit (MAXCHARS), no control
// characters, no white space in a no-spaces box.
#include "kernel/KernelString.h"
#include "ui/UIObject.h"

#include <cstdint>

class CUIEditBox : public CUIObject {
 public:
  // The rectangle is given in 1024 x 768 units.
  CUIEditBox(UIObjectId id, CUIObject* parent, const KernelRect& rect);

  void OnActivate(int32_t value) override;
  // Copies the text and puts the cursor after its last character.
  void SetText(const char16_t* text) override;
  void GetText(CKString& out) override;
  // A typed character (WM_CHAR) goes through the filter; Escape, and anything typed while
  // Ctrl is held, is left to others.
  bool HandleKeyboard(uint32_t message, UIWParam wParam, UILParam lParam) override;
  bool IsFocusable() override;

  // Inserts the character after the cursor when the filter lets it through, and fires
  // EVENT 0; in a multi-line box Return inserts a line break. False when refused.
  bool TypeCharacter(char16_t code);
  // Replaces the text with what the filter lets through of `text`; characters below 32 never
  // pass, even in a multi-line box.
  void Paste(const char16_t* text);

  const CKString& GetTextRef() const { return mText; }
  int32_t GetCursor() const { return mCursor; }

  CUIObject* mNextField = nullptr;  // takes the focus on Tab
  int32_t mMaxChars = 0;            // MAXCHARS; 0 = no limit
  uint32_t mColour = 0x00FFFFFF;
  int32_t mFont = 0;
  int32_t mFirstLine = 0;
  bool mAlwaysShowCursor = false;
  bool mMultiLine = false;
  bool mNoSpaces = false;

 private:
  bool HasRoomFor(int32_t units) const;

  CKString mText;
  int32_t mCursor = -1;  // the character before the cursor; -1 = before the first one
};
