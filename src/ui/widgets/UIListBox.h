#pragma once
// CUIListBox (TYPE LISTBOX): the list widget of the front-end, lobby and battle screens, with
// its frame, scroll-bar and selection textures and the rectangle its rows are laid out in.
#include "ui/UIObject.h"
#include "ui/UITextures.h"

#include <cstdint>

class CUIListBox : public CUIObject {
 public:
  // The rectangles are given in 1024 x 768 units; the three textures are the frame, the
  // scroll bar's controls and the selection.
  CUIListBox(UIObjectId id, CUIObject* parent, const KernelRect& rect, const KernelRect& textRect,
             const char* frameTexture, const char* controlTexture, const char* selectionTexture);

  void SetFont(int32_t font) { mFont = font; }

  KernelRect mTextRect;
  TUITexture mFrameTexture;
  TUITexture mControlTexture;
  TUITexture mSelectionTexture;
  int32_t mBarSize = 0;  // pixels
  bool mAutoScroll = false;
  bool mTextMode = false;
  int32_t mFont = 0;
  uint32_t mColour = 0xFFFFFFFF;
};
