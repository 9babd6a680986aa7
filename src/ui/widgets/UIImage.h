#pragma once
// CUIImage (TYPE IMAGE): a texture, or a part of it, tinted; or a set of images it cycles
// through with fades (ANIMSPEED frames each, ANIMFADE frames of fade).
#include "ui/UIObject.h"
#include "ui/UITextures.h"

#include <cstdint>
#include <vector>

class CUIImage : public CUIObject {
 public:
  // The rectangle is given in 1024 x 768 units. With hold frames of 0 or more, every texture
  // whose name begins with `file` (the campaign's first, else the game's) joins the set;
  // otherwise `file` is the one texture.
  CUIImage(UIObjectId id, CUIObject* parent, const KernelRect& rect, const char* file, int32_t holdFrames,
           int32_t fadeFrames);

  // A FADE animation tints the image.
  void SetAnimColour(uint32_t colour) override;

  // The texture and, as texel rectangle, the whole of it.
  void SetTexture(const TUITexture& texture);
  const TUITexture& GetTexture() const { return mTexture; }

  KernelRect mTexelRect;  // IMAGELEFT .. IMAGEHEIGHT
  uint32_t mTint = 0xFFFFFFFF;
  int32_t mHoldFrames = -1;  // ANIMSPEED; -1 = a single image
  int32_t mFadeFrames = -1;  // ANIMFADE
  std::vector<TUITexture> mImages;
  int32_t mLastImages[4] = {-1, -1, -1, -1};
  int32_t mFadeCounter = 0;
  int32_t mHoldCounter = 0;
  float mRotation = 0.0f;
  bool mTexelAligned = false;

 private:
  TUITexture mTexture;
};
