#pragma once
// CMUIDrawing: everything the engine gives the UI manager, in one owner: the fonts, the text
// measurer, the texture handles, the renderer, and the texture cache's stand-in for missing
// textures. The program makes one beside the UI manager; RenderUI draws the UI's frame.
#include "engine/fonts/FontManager.h"
#include "engine/uidraw/UIDeviceRenderer.h"
#include "engine/uidraw/UIFontText.h"
#include "engine/uidraw/UIModelSet.h"
#include "engine/uidraw/UITextureTable.h"
#include "engine/uidraw/WorldAssetLoader.h"

#include <cstdint>

class CUIManager;
struct CUIContext;

class CMUIDrawing {
 public:
  // Installs the missing-texture stand-in with the texture cache while it lives.
  CMUIDrawing();
  ~CMUIDrawing();
  CMUIDrawing(const CMUIDrawing&) = delete;
  CMUIDrawing& operator=(const CMUIDrawing&) = delete;

  // Reads the font file (base name without ".TXT") and builds the atlas.
  void LoadFonts(const char* base) { mFonts.LoadFonts(base); }
  // Fills the UI's renderer, text measurer, textures and models seams.
  void FillContext(CUIContext& context);
  // The UI-draw callback: the UI manager's drawing on the device, inside a scene, from a
  // fresh set of 2D states and no clip; nothing while the device is lost. The UI manager's
  // BeginFrame comes before it.
  void RenderUI(CUIManager& ui);

  CMUIDeviceRenderer& Renderer() { return mRenderer; }
  CMUITextureTable& Textures() { return mTextures; }
  CMUIFontText& Text() { return mText; }
  CMUIModelSet& Models() { return mModels; }
  // The world's textures and models, with the UI's texture handles.
  CMWorldAssetLoader& WorldAssets() { return mWorldAssets; }

 private:
  CFontManager mFonts;
  CMUIFontText mText{mFonts};
  CMUITextureTable mTextures;
  CMUIDeviceRenderer mRenderer{mFonts, mText, mTextures};
  CMUIModelSet mModels{mRenderer};
  CMWorldAssetLoader mWorldAssets{mTextures};
};
