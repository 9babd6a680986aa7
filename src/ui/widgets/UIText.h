#pragma once
// CUIText (TYPE TEXT): a block of text over an optional background, drawn in its own text
// rectangle inside the object. A text may name its own background: "{NAME}rest" shows "rest"
// over the texture NAME.tga, and the next text without one shows the default background
// again. A RESCALE text grows to fit its text; a FOCUS text reports clicks.
#include "kernel/text/KernelString.h"
#include "ui/objects/UIObject.h"
#include "ui/seams/UITextures.h"

#include <cstdint>

// The longest texture name a text may give in braces.
inline constexpr int32_t UI_TEXT_BACKGROUND_NAME_MAX = 31;

class CUIText : public CUIObject {
 public:
  // The rectangle is given in 1024 x 768 units.
  CUIText(UIObjectId id, CUIObject* parent, const KernelRect& rect);

  void Render(float value) override;
  bool OpaqueRect(KernelRect& rect) override;
  void SetText(const char16_t* text) override;
  // The text as it is, without the "{NAME}" background rule: for texts from other players or a
  // server, which must show what was sent.
  void SetLiteralText(const char16_t* text);
  void GetText(CKString& out) override;
  // With FOCUS: a press gives EVENT 0 (left) or 1 (right).
  bool HandleMouse(uint32_t message, int32_t x, int32_t y, UIWParam wParam, UILParam lParam) override;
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
  // RESCALE: the text rectangle takes the height the text needs in the recorded width, and
  // the object keeps its recorded margins around it.
  void Rescale(const char16_t* text);

  CKString mText;
  bool mRecorded = false;
};
