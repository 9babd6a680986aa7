/*
 * Draws the UI's quads, text and plain shapes on the system device. Quads and glyphs gather in one
 * batch, which has to be flushed before anything that changes the viewport, clears depth, draws
 * directly or ends the scene, or waiting quads would come out under the wrong state or order. Text
 * takes a round trip: DrawText picks texture and colour, the font lays out the string, and the
 * glyphs come back through the text target calls. Code that sets device states itself must
 * invalidate the batch's afterwards.
 */
#include "engine/uidraw/UIDeviceRenderer.h"

#include "engine/device/Device.h"
#include "engine/device/DeviceOwner.h"
#include "engine/device/ScreenGlobals.h"
#include "engine/fonts/FontManager.h"
#include "engine/uidraw/UIFontText.h"
#include "engine/uidraw/UITextureTable.h"

#include <vector>

// DrawText hands its flags to the font without translating them, so the values must agree bit for
// bit.
static_assert(UI_TEXT_CENTRE == FONT_CENTRE && UI_TEXT_RIGHT == FONT_RIGHT && UI_TEXT_VCENTRE == FONT_VCENTRE &&
                  UI_TEXT_WORD_WRAP == FONT_WORD_WRAP && UI_TEXT_SINGLE_LINE == FONT_SINGLE_LINE &&
                  UI_TEXT_MEASURE_ONLY == FONT_MEASURE && UI_TEXT_LITERAL == FONT_LITERAL &&
                  UI_TEXT_SKIP_LAST == FONT_SKIP_LAST,
              "the UI's text flags are the font's layout flags");

namespace {

// The field order is fixed by D3DFVF_XYZRHW | D3DFVF_DIFFUSE, which DrawShapes passes with it.
struct TShapeVertex {
  float x, y, z, rhw;
  uint32_t colour;
};

}  // namespace

CMUIDeviceRenderer::CMUIDeviceRenderer(CFontManager& fonts, CMUIFontText& text, CMUITextureTable& textures)
    : mFonts(fonts), mText(text), mTextures(textures), mScreenWidth(gScreenWidth), mScreenHeight(gScreenHeight) {
  SetTextTarget(this);
}

CMUIDeviceRenderer::~CMUIDeviceRenderer() {
  // A target set by someone else in the meantime stays in place.
  if (GetTextTarget() == this) SetTextTarget(nullptr);
}

void CMUIDeviceRenderer::BeginFrame(uint32_t screenWidth, uint32_t screenHeight) {
  mScreenWidth = screenWidth;
  mScreenHeight = screenHeight;
  mBatch.Flush();
  mBatch.InvalidateStates();
  // Comes after the new size is stored, since a null rectangle means the whole of that size.
  SetClipRect(nullptr);
}

void CMUIDeviceRenderer::DrawQuad(const TUIQuad& quad) {
  mBatch.Begin(mTextures.Resolve(quad.texture), quad.colour, quad.additive);
  mBatch.AddCentredQuad(quad.x, quad.y, quad.u, quad.v);
}

void CMUIDeviceRenderer::DrawText(const char16_t* text, const KernelRect& rect, uint32_t flags, int32_t font,
                                  uint32_t colour, float scale) {
  FTBitmapFont* face = mText.Font(font);
  if (!face || !text) return;
  const uint32_t pass = (flags & UI_TEXT_OUTLINE) ? FONT_PASS_OUTLINE : 0u;
  // AddGlyph receives only coordinates, so the texture and colour for the string are kept in
  // members, set before DrawString runs.
  mGlyphTexture = pass ? mFonts.GetOutlineTexture() : mFonts.GetTexture();
  mTextColour = colour;
  // The glyph scale is a global shared with other text drawing, so it is put back after the
  // string.
  const float previousScale = gGlyphScale;
  gGlyphScale = scale;
  KernelRect box = rect;
  face->DrawString(text, box, flags & ~UI_TEXT_OUTLINE, pass, nullptr);
  gGlyphScale = previousScale;
}

void CMUIDeviceRenderer::AddGlyph(const float x[4], const float y[4], const float u[4], const float v[4]) {
  mBatch.Begin(mGlyphTexture, mTextColour, false);
  mBatch.AddUIQuad(x, y, u, v);
}

void CMUIDeviceRenderer::FlushGlyphs(uint32_t pass) {
  (void)pass;  // the texture of the pass was chosen before the glyphs were added
  mBatch.Flush();
}

KernelRect CMUIDeviceRenderer::GetClip() {
  CMDevice* device = CMDevice::GetSystemDevice();
  if (!device) return KernelRect{0, 0, static_cast<int32_t>(mScreenWidth), static_cast<int32_t>(mScreenHeight)};
  const D3DVIEWPORT9& vp = device->GetViewport();
  return KernelRect{static_cast<int32_t>(vp.X), static_cast<int32_t>(vp.Y), static_cast<int32_t>(vp.X + vp.Width),
                    static_cast<int32_t>(vp.Y + vp.Height)};
}

void CMUIDeviceRenderer::SetClip(const KernelRect& clip) {
  // Quads already waiting belong to the old clip and must be drawn before the viewport changes.
  mBatch.Flush();
  CMDevice* device = CMDevice::GetSystemDevice();
  if (!device) return;
  D3DVIEWPORT9 vp{};
  const int32_t left = clip.left < 0 ? 0 : clip.left;
  const int32_t top = clip.top < 0 ? 0 : clip.top;
  vp.X = static_cast<uint32_t>(left);
  vp.Y = static_cast<uint32_t>(top);
  // Measured from the clamped edge, so a clip from -10 to 50 becomes x 0 and width 50. A reversed
  // or empty clip gives 0 rather than a wrapped unsigned width.
  vp.Width = clip.right > left ? static_cast<uint32_t>(clip.right - left) : 0u;
  vp.Height = clip.bottom > top ? static_cast<uint32_t>(clip.bottom - top) : 0u;
  vp.MinZ = 0.0f;
  vp.MaxZ = 1.0f;
  device->SetViewport(vp);
}

void CMUIDeviceRenderer::SetClipRect(const KernelRect* rect) {
  SetClip(rect ? *rect
               : KernelRect{0, 0, static_cast<int32_t>(mScreenWidth), static_cast<int32_t>(mScreenHeight)});
}

void CMUIDeviceRenderer::ClearDepth() {
  mBatch.Flush();
  if (CMDevice* device = CMDevice::GetSystemDevice()) device->Clear(D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
}

void CMUIDeviceRenderer::DrawShapes(const KernelVec2* points, uint32_t count, uint32_t colour, EUIShapes kind) {
  // Flushed even if no shape follows; this keeps earlier quads beneath the shapes.
  mBatch.Flush();
  CMDevice* device = CMDevice::GetSystemDevice();
  const uint32_t per = kind == UI_SHAPE_TRIANGLES ? 3u : 2u;
  if (!device || !points || count < per) return;
  std::vector<TShapeVertex> vertices(count);
  // The points are already screen coordinates: with XYZRHW vertices Direct3D skips transformation,
  // and an rhw of 1 means no perspective.
  for (uint32_t i = 0; i < count; ++i) vertices[i] = TShapeVertex{points[i].x, points[i].y, 0.1f, 1.0f, colour};
  device->EnableFog(false);
  device->LightingOff();
  device->SetTexture(nullptr, true);
  device->SetStageModulate(0);
  device->EnableAlphaBlend(true);
  device->SetBlendFunc(6, 7);
  // The division drops points that do not complete a shape: 7 points make 2 triangles.
  device->DrawPrimitiveUP(vertices.data(), kind == UI_SHAPE_TRIANGLES ? 0 : 2, D3DFVF_XYZRHW | D3DFVF_DIFFUSE,
                          count / per, sizeof(TShapeVertex));
  // The states set above bypassed the batch, so it must set its own again before the next quad.
  mBatch.InvalidateStates();
}

void CMUIDeviceRenderer::BeginLoadingFrame() {
  CMDevice* device = CMDevice::GetSystemDevice();
  if (!device || !device->HasDevice()) return;
  device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  device->BeginScene();
  // Reuses the last known screen size, and must follow BeginScene because it may flush quads.
  BeginFrame(mScreenWidth, mScreenHeight);
}

void CMUIDeviceRenderer::PresentLoadingFrame() {
  CMDevice* device = CMDevice::GetSystemDevice();
  if (!device || !device->HasDevice()) return;
  // The last quads have to be drawn while the scene is still open.
  mBatch.Flush();
  device->EndScene();
  // The owner presents only when the system device is its own; otherwise the device presents
  // itself.
  if (gDevice && gDevice->GetDevice() == device) {
    gDevice->Present();
  } else {
    device->Present();
  }
}
