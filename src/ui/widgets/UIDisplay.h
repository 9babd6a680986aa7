#pragma once
// CUIDisplay (TYPE DISPLAY): a panel showing a framed texture or a small animated 3D model
// from the UI's 3D folder, with a caption.
#include "kernel/text/KernelString.h"
#include "ui/objects/UIObject.h"
#include "ui/seams/UITextures.h"

#include <cstdint>
#include <string>

class CUIDisplay : public CUIObject {
 public:
  // The rectangle is given in 1024 x 768 units. A FILE ending in ".S3F" (any case) is a
  // model, loaded through the UI's models seam; one ending in ".TGA" a texture; any other
  // name shows nothing.
  CUIDisplay(UIObjectId id, CUIObject* parent, const KernelRect& rect, const char* file);

  // The model posed at its time, which then runs on by the frame's length; or the texture in
  // a frame; then the caption.
  void Render(float value) override;
  // The caption.
  void SetText(const char16_t* text) override;
  void GetText(CKString& out) override;

  std::string mModelFile;  // the model's path in the UI's 3D folder; empty when none
  uint32_t mModel = 0;     // the loaded model; 0 when none
  float mModelTime = 0.0f;
  TUITexture mTexture;
  CKString mCaption;
  int32_t mFont = 0;
  uint32_t mCaptionColour = 0xFFFFFFFF;
  uint32_t mTextureColour = 0xFFFFFFFF;
};
