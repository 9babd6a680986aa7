#pragma once
// CUIProgressBar (TYPE PROGRESSBAR): a framed background, a bar filled to a value of 0..100
// inside its bar box, and a centred text.
#include "kernel/text/KernelString.h"
#include "ui/objects/UIObject.h"
#include "ui/seams/UITextures.h"

#include <cstdint>

// The bar box in pixels: its third field is the width itself, not a right edge.
struct TUIBarBox {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t bottom = 0;
};

class CUIProgressBar : public CUIObject {
 public:
  // The rectangle is given in 1024 x 768 units; `file` is the background texture.
  CUIProgressBar(UIObjectId id, CUIObject* parent, const KernelRect& rect, const char* file);

  void Update(bool active, bool animate) override;
  void Render(float value) override;
  void SetText(const char16_t* text) override;
  void GetText(CKString& out) override;
  // A press on the bar fires EVENT 0 with the place pressed along the bar box, in percent
  // (only within 0..100); a press anywhere on the object is taken.
  bool HandleMouse(uint32_t message, int32_t x, int32_t y, UIWParam wParam, UILParam lParam) override;
  bool IsFocusable() override;

  // Clamped to 0..100.
  void SetValue(int32_t value);
  int32_t GetValue() const { return mValue; }

  TUIBarBox mBarBox;
  TUITexture mBackground;
  TUITexture mBarTexture;
  uint32_t mColour = 0xFFFFFFFF;
  int32_t mFont = 0;

 private:
  CKString mText;
  int32_t mValue = 0;
};
