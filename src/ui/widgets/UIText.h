#pragma once
// CUIText (TYPE TEXT): a block of text over an optional background, drawn in its own text
// rectangle inside the object.
#include "kernel/KernelString.h"
#include "ui/UIObject.h"
#include "ui/UITextures.h"

#include <cstdint>

class CUIText : public CUIObject {
 public:
  // The rectangle is given in 1024 x 768 units.
  CUIText(UIObjectId id, CUIObject* parent, const KernelRect& rect);

  void SetText(const char16_t* text) override;
  void GetText(CKString& out) override;
  // The text rectangles move with the object.
  void Move(int32_t dx, int32_t dy) override;
  // A FADE animation colours the text.
  void SetAnimColour(uint32_t colour) override;

  // The rectangle the text is drawn in: 1024 x 768 units, or pixels already.
  void SetTextRect(const KernelRect& rect, bool inPixels);
  // A texture of the UI textures as the background; as default it is also the background
  // every new text starts from. Null restores the default, or, as default, clears both.
  void SetBackground(const char* name, bool asDefault);

  KernelRect mTextRect;
  KernelRect mRecordedTextRect;
  KernelRect mRecordedRect;
  int32_t mFont = 0;
  uint32_t mColour = 0x00FFFFFF;
  uint32_t mBorderColour = 0;  // BORDER: the text's outline; 0 none
  int32_t mAlpha = 255;
  TUITexture mBackground;
  TUITexture mDefaultBackground;
  int32_t mWindowedBorder = 0;  // WINDOWEDBACK: a framed background with this border
  bool mTooltipMode = false;
  bool mTooltipAtCorner = false;
  bool mRescale = false;

 private:
  CKString mText;
};
