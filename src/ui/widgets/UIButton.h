#pragma once
// CUIButton (TYPE BUTTON): the clickable widget of every screen. Its image is a 2 x 2 atlas
// of states (normal, hovered, pressed, disabled); a hovered or pressed button glows with an
// animated highlight. A click selects a radio button in its group, runs the tutorial check,
// the button's commands and its click sound, then fires EVENT 0 (left) or 1 (right).
//
// Game code that draws buttons of its own (the order bar, the force list) gives them an icon
// scale, a draw colour, a secondary colour for the caption's outline and a draw callback.
#include "kernel/text/KernelString.h"
#include "ui/objects/UIObject.h"
#include "ui/seams/UITextures.h"

#include <cstdint>
#include <functional>

class CUIButton;

// Runs after the button has drawn itself.
using UIButtonDrawCallback = std::function<void(CUIButton& button)>;

class CUIButton : public CUIObject {
 public:
  // The rectangle is given in 1024 x 768 units and scaled keeping the aspect; the image is
  // the texture `file` of the UI textures (none when null).
  CUIButton(UIObjectId id, CUIObject* parent, const KernelRect& rect, const char* file);

  void Update(bool active, bool animate) override;
  void Render(float value) override;
  void OnActivate(int32_t value) override;
  void SetText(const char16_t* text) override;
  void GetText(CKString& out) override;
  // A press on the button captures the mouse and takes the focus; the release clicks when it
  // is still over the button.
  bool HandleMouse(uint32_t message, int32_t x, int32_t y, UIWParam wParam, UILParam lParam) override;
  // A hot key clicks without the click sound.
  void OnHotkey() override;
  bool IsFocusable() override;
  // Flags bit 0: no click sound.
  void Click(int32_t eventCode, int32_t flags) override;

  void SetImage(const TUITexture& texture) { mImage = texture; }
  void SetImageByName(const char* name);

  // The highlight's cell in its texture for the current frame counter, as a UV rectangle.
  void GetHighlightCell(float& u0, float& v0, float& u1, float& v1) const;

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
  uint32_t mPressTime = 0;   // milliseconds of the press, never 0 while pressed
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

  // The part of a state's cell the image shows, per axis, taken from the cell's middle; 0
  // shows the whole cell. An oblong button shows a square icon with the short side's scale
  // below the long side's.
  float mIconScaleU = 0.0f;
  float mIconScaleV = 0.0f;
  // Multiplies the image's colour.
  uint32_t mDrawColour = 0xFFFFFFFF;
  // With the switch on, the caption's outline takes the secondary colour instead of BORDER.
  uint32_t mSecondaryColour = 0;
  bool mUseSecondaryColour = false;
  // Pixels kept free at the bottom for what the draw callback writes there: the caption
  // centres in the rest.
  int32_t mCaptionLift = 0;
  UIButtonDrawCallback mDrawCallback;

 private:
  // With follow parent: at the parent's top-left corner plus the offset, keeping the size.
  void FollowParent();
  void DrawHighlight();
  void DrawAlwaysTooltip();
};
