#pragma once
// CUIButton (TYPE BUTTON): the clickable widget of every screen. Its image is a 2 x 2 atlas
// of states (normal, hovered, pressed, disabled); a hovered or pressed button glows with an
// animated highlight. A click runs the tutorial check, the button's commands and its click
// sound, then fires EVENT 0 (left) or 1 (right).
#include "kernel/KernelString.h"
#include "ui/UIObject.h"
#include "ui/UITextures.h"

#include <cstdint>

class CUIButton : public CUIObject {
 public:
  // The rectangle is given in 1024 x 768 units and scaled keeping the aspect; the image is
  // the texture `file` of the UI textures (none when null).
  CUIButton(UIObjectId id, CUIObject* parent, const KernelRect& rect, const char* file);

  void OnActivate(int32_t value) override;
  void SetText(const char16_t* text) override;
  void GetText(CKString& out) override;
  // A hot key clicks without the click sound.
  void OnHotkey() override;
  bool IsFocusable() override;
  void Click(int32_t eventCode, int32_t flags) override;

  void SetImage(const TUITexture& texture) { mImage = texture; }
  void SetImageByName(const char* name);

  TUITexture mHighlightTexture;
  uint32_t mHighlightColour = 0;   // HICOLOUR; 0 draws no highlight
  int32_t mHighlightFrames = 0;    // HIFRAMES; negative plays once and holds the last frame
  float mHighlightSize = 2.0f;     // HISIZE
  float mHighlightSpin = 1.0f;     // HISPIN
  int32_t mHighlightCounter = -1;  // -1 while the highlight is off
  float mImageU = 0.5f;            // IMAGEU, IMAGEV: the part of the texture one state takes
  float mImageV = 0.5f;
  uint32_t mBorderColour = 0;      // BORDER: the caption's outline
  bool mHighlightAdditive = false;
  bool mAlwaysHighlight = false;
  bool mFollowParent = false;
  bool mNotPressable = false;
  bool mSingleImage = false;
  uint32_t mPressTime = 0;
  uint16_t mRadioGroup = 0;  // 0: not a radio button
  int16_t mRadioValue = 0;
  TUITexture mImage;
  CKString mCaption;
  int32_t mOffsetX = 0;  // from the parent's top-left corner, with follow parent
  int32_t mOffsetY = 0;
  int32_t mFont = 0;
  uint32_t mCaptionColour = 0xFFFFFFFF;
  bool mPressed = false;
  bool mSelected = false;
  bool mDisabledLook = false;
  bool mGamepadSelectable = false;
};
