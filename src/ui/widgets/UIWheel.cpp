#include "ui/widgets/UIWheel.h"

#include "ui/widgets/UIWidgetTextures.h"

CUIWheel::CUIWheel(UIObjectId id, CUIObject* parent, const KernelRect& rect, const char* file)
    : CUIObject(id, parent) {
  mTypeId = UI_TYPE_WHEEL;
  SetVirtualRect(rect, true);
  mTexture = UIFindTexture(UI_TEXTURE_FOLDER, file);
}

void CUIWheel::SetPlacement(float radius, int32_t width, int32_t height) {
  mRadius = radius;
  mPlaceWidth = width;
  mPlaceHeight = height;
}
