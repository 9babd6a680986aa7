// The clip rectangle that widgets narrow while they draw a part of themselves.
#include "ui/manager/UIManager.h"
#include "ui/seams/UIRenderer.h"

#include <algorithm>

TUIClip CUIManager::NarrowClip(const KernelRect& rect) {
  TUIClip previous{mClipRect, mClipping};
  KernelRect clip = rect;
  if (mClipping) {
    clip.left = std::max(clip.left, mClipRect.left);
    clip.top = std::max(clip.top, mClipRect.top);
    clip.right = std::min(clip.right, mClipRect.right);
    clip.bottom = std::min(clip.bottom, mClipRect.bottom);
  }
  // An empty intersection clips everything away.
  if (clip.right < clip.left) clip.right = clip.left;
  if (clip.bottom < clip.top) clip.bottom = clip.top;
  mClipRect = clip;
  mClipping = true;
  Renderer().SetClipRect(&mClipRect);
  return previous;
}

void CUIManager::RestoreClip(const TUIClip& previous) {
  mClipRect = previous.rect;
  mClipping = previous.on;
  Renderer().SetClipRect(mClipping ? &mClipRect : nullptr);
}
