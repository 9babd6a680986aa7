#pragma once
// CMUIDeviceRenderer: the UI renderer seam over the engine device. Quads and text go through
// one quad batch; text is laid out by the font's DrawString with the atlas's glyph texture,
// or its outline texture for shadows. The clip is the device viewport.
//
// It is also the text target of text drawing while it lives.
#include "engine/fonts/TextTarget.h"
#include "engine/uidraw/UIQuadBatch.h"
#include "ui/seams/UIRenderer.h"

#include <cstdint>

class CMUIFontText;
class CMUITextureTable;
class CMTexture;
class CFontManager;

class CMUIDeviceRenderer : public CUIRenderer, public CMTextTarget {
 public:
  CMUIDeviceRenderer(CFontManager& fonts, CMUIFontText& text, CMUITextureTable& textures);
  ~CMUIDeviceRenderer() override;
  CMUIDeviceRenderer(const CMUIDeviceRenderer&) = delete;
  CMUIDeviceRenderer& operator=(const CMUIDeviceRenderer&) = delete;

  // Before the UI draws a frame: the batch sets its device states again, and the clip is the
  // whole back buffer.
  void BeginFrame(uint32_t screenWidth, uint32_t screenHeight);
  // Draws what waits in the batch.
  void Flush() { mBatch.Flush(); }

  // CUIRenderer
  void DrawQuad(const TUIQuad& quad) override;
  void DrawText(const char16_t* text, const KernelRect& rect, uint32_t flags, int32_t font, uint32_t colour,
                float scale) override;
  void SetClipRect(const KernelRect* rect) override;
  void ClearDepth() override;
  void DrawShapes(const KernelVec2* points, uint32_t count, uint32_t colour, EUIShapes kind) override;
  void BeginDeviceDrawing() override { mBatch.Flush(); }
  void EndDeviceDrawing() override { mBatch.InvalidateStates(); }
  // A loading screen's frame outside the game's frame: black, a fresh depth buffer, its own
  // scene, presented by the device owner.
  void BeginLoadingFrame() override;
  void PresentLoadingFrame() override;

  // CMTextTarget
  void AddGlyph(const float x[4], const float y[4], const float u[4], const float v[4]) override;
  void FlushGlyphs(uint32_t pass) override;
  KernelRect GetClip() override;
  void SetClip(const KernelRect& clip) override;

 private:
  CFontManager& mFonts;
  CMUIFontText& mText;
  CMUITextureTable& mTextures;
  CMUIQuadBatch mBatch;
  CMTexture* mGlyphTexture = nullptr;
  uint32_t mTextColour = 0xFFFFFFFFu;
  uint32_t mScreenWidth = 0;
  uint32_t mScreenHeight = 0;
};
