#pragma once
// CUIImage (TYPE IMAGE): a texture, or a part of it, tinted, optionally turned; or a set of
// images it cycles through at random with fades (ANIMSPEED frames each, ANIMFADE frames of
// fade), never one of the last four shown while another can be had.
#include "ui/objects/UIObject.h"
#include "ui/seams/UITextures.h"

#include <cstdint>
#include <vector>

class CUIImage : public CUIObject {
 public:
  // The rectangle is given in 1024 x 768 units. With hold frames of 0 or more, every texture
  // whose name begins with `file` (the campaign's first, else the game's) joins the set;
  // otherwise `file` is the one texture.
  CUIImage(UIObjectId id, CUIObject* parent, const KernelRect& rect, const char* file, int32_t holdFrames,
           int32_t fadeFrames);

  // With an image set: the fades and the change of image, once per animated update.
  void Update(bool active, bool animate) override;
  void Render(float value) override;
  bool OpaqueRect(KernelRect& rect) override;
  // A FADE animation tints the image.
  void SetAnimColour(uint32_t colour) override;

  // The texture and, as texel rectangle, the whole of it (unless the KeepImageBounds setting
  // keeps a texel rectangle already set).
  void SetTexture(const TUITexture& texture);
  // Makes the outer rectangle a square about its centre (both rectangles), then turns the
  // image by the angle in radians.
  void SetRotation(float angle);
  // The colour drawn: the tint, darkened while an image of the set fades.
  uint32_t GetDrawColour() const;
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
  void ChooseNextImage();

  TUITexture mTexture;
};
