#include "ui/widgets/UIImage.h"

#include "kernel/KernelFileSystem.h"
#include "ui/UIManager.h"
#include "ui/widgets/UIWidgetTextures.h"

#include <string>

namespace {

// The textures of the folder whose names begin with `prefix`, in listing order.
std::vector<TUITexture> ListImageSet(const std::string& folder, const char* prefix) {
  std::vector<TUITexture> set;
  std::string pattern = folder + "/" + prefix + "*.*";
  auto found = FindFilesInDir(pattern.c_str(), true);
  for (const KernelFindData& entry : *found) set.push_back(UIFindTexture(folder.c_str(), entry.fileName));
  return set;
}

}  // namespace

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
  mTexelRect = KernelRect{0, 0, texture.width, texture.height};
}
