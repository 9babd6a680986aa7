#include "ui/widgets/UIDisplay.h"

#include "kernel/KernelText.h"
#include "ui/widgets/UIWidgetTextures.h"

#include <cstring>

namespace {

bool EndsWithNoCase(const char* text, const char* suffix) {
  size_t n = std::strlen(text), m = std::strlen(suffix);
  return n >= m && KernelStricmp(text + n - m, suffix) == 0;
}

}  // namespace

CUIDisplay::CUIDisplay(UIObjectId id, CUIObject* parent, const KernelRect& rect, const char* file)
    : CUIObject(id, parent) {
  mTypeId = UI_TYPE_DISPLAY;
  SetVirtualRect(rect, false);
  if (!file) return;
  if (EndsWithNoCase(file, ".S3F")) {
    mModelFile = std::string(UI_3D_FOLDER) + "/" + file;
  } else if (EndsWithNoCase(file, ".TGA")) {
    mTexture = UIFindTexture(UI_3D_FOLDER, file);
  }
}

void CUIDisplay::SetText(const char16_t* text) { mCaption = text ? text : u""; }
void CUIDisplay::GetText(CKString& out) { out = mCaption; }
