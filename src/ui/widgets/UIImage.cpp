/*
 * Draws one texture, or one of a set that changes at random, as a tinted and optionally turned
 * quad. The constructor loads either the single texture or the set; from then on Update runs a
 * hold counter and a fade counter and picks the next image when the fade is complete.
 * GetDrawColour turns the fade counter into a darker tint, which both OpaqueRect and Render use.
 */
#include "ui/widgets/UIImage.h"

#include "data/Tweak.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/maths/KernelRandom.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIWidgetTextures.h"

#include <algorithm>
#include <string>

namespace {

// Draws of a new image that may land on one of the last four shown before one is kept anyway.
constexpr int32_t kMaxImageDraws = 20;

// The textures of the folder whose names begin with `prefix`, in listing order.
std::vector<TUITexture> ListImageSet(const std::string& folder, const char* prefix) {
  std::vector<TUITexture> set;
  std::string pattern = folder + "/" + prefix + "*.*";
  auto found = FindFilesInDir(pattern.c_str(), true);
  for (const KernelFindData& entry : *found) set.push_back(UIFindTexture(folder.c_str(), entry.fileName));
  return set;
}

}  // namespace

// With a positive fade length the fade counter starts full, so an image set begins black, and the
// first animated update replaces the front image set here with a random one.
CUIImage::CUIImage(UIObjectId id, CUIObject* parent, const KernelRect& rect, const char* file, int32_t holdFrames,
                   int32_t fadeFrames)
    : CUIObject(id, parent), mHoldFrames(holdFrames), mFadeFrames(fadeFrames), mFadeCounter(fadeFrames) {
  mTypeId = UI_TYPE_IMAGE;
  SetVirtualRect(rect, false);
  if (!file || !file[0]) return;
  if (holdFrames < 0) {
    SetTexture(UIFindTexture(UI_TEXTURE_FOLDER, file));
    return;
  }
  CUIManager* manager = GetUIManager();
  if (const char* campaign = manager ? manager->GetCampaignFolder() : nullptr) {
    mImages = ListImageSet(std::string(campaign) + "/" + UI_TEXTURE_FOLDER, file);
  }
  if (mImages.empty()) mImages = ListImageSet(UI_TEXTURE_FOLDER, file);
  if (!mImages.empty()) SetTexture(mImages.front());
}

void CUIImage::SetAnimColour(uint32_t colour) { mTint = colour; }

void CUIImage::SetTexture(const TUITexture& texture) {
  mTexture = texture;
  const bool keep = gTweak[TWEAK_KEEP_IMAGE_BOUNDS] != 0 && mTexelRect.right > mTexelRect.left &&
                    mTexelRect.bottom > mTexelRect.top;
  if (!keep) mTexelRect = KernelRect{0, 0, texture.width, texture.height};
}

void CUIImage::SetRotation(float angle) {
  const int32_t cx = mRect.left + (mRect.right - mRect.left) / 2;
  const int32_t cy = mRect.top + (mRect.bottom - mRect.top) / 2;
  // The shorter half-side wins: a rectangle 100 wide and 60 high at the origin has its centre at
  // (50, 30) and becomes 20..80 by 0..60.
  const int32_t half = std::min(mRect.right - cx, mRect.bottom - cy);
  SetRect(KernelRect{cx - half, cy - half, cx + half, cy + half});
  mRotation = angle;
}

// The set must not be empty, since its count is the divisor. With four images or fewer, once each
// is among the last four, the twenty draws all fail and the last one stands, which may be the
// image already on show.
void CUIImage::ChooseNextImage() {
  const int32_t count = static_cast<int32_t>(mImages.size());
  int32_t index = 0;
  for (int32_t draw = 0; draw < kMaxImageDraws; ++draw) {
    index = RandomNumber() % count;
    if (std::find(std::begin(mLastImages), std::end(mLastImages), index) == std::end(mLastImages)) break;
  }
  std::copy_backward(std::begin(mLastImages), std::end(mLastImages) - 1, std::end(mLastImages));
  mLastImages[0] = index;
  SetTexture(mImages[static_cast<size_t>(index)]);
}

void CUIImage::Update(bool active, bool animate) {
  if (animate && !mImages.empty()) {
    if (mHoldCounter > 0) {
      // With hold 60 and fade 10, the image brightens during the first 10 updates of the hold,
      // darkens for 10 updates after it, and one more update changes it: a cycle of 71.
      --mHoldCounter;
      if (mFadeCounter > 0) --mFadeCounter;
    } else if (mFadeCounter >= mFadeFrames) {
      mHoldCounter = mHoldFrames;
      ChooseNextImage();
    } else {
      ++mFadeCounter;
    }
  }
  CUIObject::Update(active, animate);
}

uint32_t CUIImage::GetDrawColour() const {
  if (mImages.empty() || mFadeCounter <= 0 || mFadeFrames <= 0) return mTint;
  const float fade = std::clamp(static_cast<float>(mFadeCounter) / static_cast<float>(mFadeFrames), 0.0f, 1.0f);
  // The alpha is kept and only the colour channels darken: with the counter at 5 of 10, a channel
  // of 200 becomes 100.
  uint32_t colour = mTint & 0xFF000000u;
  for (uint32_t shift = 0; shift < 24; shift += 8) {
    const float channel = static_cast<float>((mTint >> shift) & 0xFFu) * (1.0f - fade);
    colour |= static_cast<uint32_t>(UIRoundToInt(channel)) << shift;
  }
  return colour;
}

bool CUIImage::OpaqueRect(KernelRect& rect) {
  CUIManager* manager = GetUIManager();
  // A turned image leaves parts of mRect uncovered, and a tint alpha below 0xFF lets the
  // background through, so neither counts as opaque.
  if (!manager || !IsVisible() || IsHiddenByGamepad() || !mTexture.handle || mRotation != 0.0f ||
      (GetDrawColour() >> 24) != 0xFFu || !manager->Textures().IsOpaque(mTexture.handle)) {
    return false;
  }
  rect = mRect;
  return true;
}

void CUIImage::Render(float value) {
  (void)value;
  CUIManager* manager = GetUIManager();
  if (!manager || !IsVisible() || IsHiddenByGamepad() || !mTexture.handle) return;
  // A size of 0 is raised to 1 to keep the division valid. A texel rectangle ending at 64 in a
  // texture 128 wide gives u1 = 0.5.
  const float w = static_cast<float>(std::max(mTexture.width, 1)), h = static_cast<float>(std::max(mTexture.height, 1));
  const float u0 = static_cast<float>(mTexelRect.left) / w, v0 = static_cast<float>(mTexelRect.top) / h;
  const float u1 = static_cast<float>(mTexelRect.right) / w, v1 = static_cast<float>(mTexelRect.bottom) / h;
  // The texel-aligned quad and the turning one both pull the coordinates in by half a texel
  // and put the corners on pixel centres; only the turning one turns.
  manager->DrawQuad(mRect, mTexture, u0, v0, u1, v1, GetDrawColour(), mTexelAligned ? 0.0f : mRotation);
}
