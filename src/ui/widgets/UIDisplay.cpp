/*
 * Draws a panel whose content is fixed by the file name's ending when it is built: a model, a
 * framed texture or nothing. Render shows the model in preference to the texture and puts the
 * caption over either.
 */
#include "ui/widgets/UIDisplay.h"

#include "kernel/text/KernelText.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UIModels.h"
#include "ui/seams/UIRenderer.h"
#include "ui/widgets/UITextWrap.h"
#include "ui/widgets/UIWidgetDraw.h"
#include "ui/widgets/UIWidgetTextures.h"

#include <cstring>

namespace {

// The border of the frame round a display's texture, in pixels.
constexpr int32_t kTextureBorder = 64;

// The length test must come first: with a text shorter than the suffix, the pointer would start
// before the text.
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
    // The path is kept even when there is no models seam to load it; mModel then stays 0 and
    // Render skips the model.
    mModelFile = std::string(UI_3D_FOLDER) + "/" + file;
    CUIManager* manager = GetUIManager();
    if (CUIModels* models = manager ? manager->GetContext().models : nullptr) mModel = models->LoadModel(mModelFile.c_str());
  } else if (EndsWithNoCase(file, ".TGA")) {
    mTexture = UIFindTexture(UI_3D_FOLDER, file);
  }
}

void CUIDisplay::SetText(const char16_t* text) { mCaption = text ? text : u""; }
void CUIDisplay::GetText(CKString& out) { out = mCaption; }

void CUIDisplay::Render(float value) {
  (void)value;
  CUIManager* manager = GetUIManager();
  if (!manager || !IsVisible() || IsHiddenByGamepad()) return;
  CUIModels* models = manager->GetContext().models;
  if (mModel && models) {
    models->DrawModel(mModel, mRect, mModelTime);
    // Time runs on only when the model is drawn, so a hidden display resumes at the pose it left.
    mModelTime += UIFrameSeconds();
  } else if (mTexture.handle) {
    manager->DrawFrame(mRect, &mTexture, mTextureColour, kTextureBorder);
  }
  if (!mCaption.IsEmpty()) {
    const KernelRect line{mRect.left, mRect.top, mRect.right, mRect.top + UIFontHeight(mFont)};
    // The rectangle is one line high, so word wrap is masked out of the format.
    manager->Renderer().DrawText(mCaption.GetText(), line, GetTextFormat() & ~UI_TEXT_WORD_WRAP, mFont, mCaptionColour,
                                 1.0f);
  }
}
