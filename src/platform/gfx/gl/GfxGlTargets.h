#pragma once
// What the device draws into: its back buffer (a colour texture, or render buffer, and a
// depth-stencil render buffer of the size the presentation parameters ask for) or a level of
// a render-target texture, with the automatic depth-stencil buffer or none. Everything is
// stored top row first, as Direct3D stores it; Present turns the back buffer the right way up
// into the window.

#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <string>

class GfxGlContext;

// A colour surface on the GL side: the back buffer (texture 0) or one level (one face of a
// cube) of a texture.
struct GfxGlColourSurface {
  std::uint32_t texture = 0;
  std::uint32_t face = 0;  // GL_TEXTURE_2D or a cube face
  std::uint32_t level = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  bool operator==(const GfxGlColourSurface&) const = default;
};

class GfxGlTargets {
 public:
  // Makes the back buffer; false with the reason when OpenGL refuses it.
  bool Create(D3DFORMAT colourFormat, std::uint32_t width, std::uint32_t height, bool depth, D3DFORMAT depthFormat,
              std::string& error);
  void Destroy();

  GfxGlColourSurface BackBuffer() const { return {0, 0, 0, mWidth, mHeight}; }
  D3DFORMAT BackBufferFormat() const { return mColourFormat; }

  void SetColour(const GfxGlColourSurface& surface);
  void SetDepth(bool on);
  const GfxGlColourSurface& Colour() const { return mColour; }
  bool DepthOn() const { return mDepthOn && mDepthBuffer != 0; }
  // True while the bound colour surface is an X8 back buffer kept with an alpha channel:
  // what its alphas hold is not its own, and a blend must take them as one.
  bool AlphaIgnored() const { return mAlphaIgnored && mColour.texture == 0; }
  // Binds the frame buffer to draw into, attaching what changed.
  void Bind();

  // Copies a colour surface into memory in a Direct3D format (top row first, rows `pitch`
  // bytes apart; an X8 back buffer opaque). False when the format cannot be read or the sizes
  // differ.
  bool Read(const GfxGlColourSurface& source, D3DFORMAT format, std::uint8_t* pixels, std::uint32_t pitch,
            std::uint32_t width, std::uint32_t height);
  // Fills a rectangle of a colour surface (all of it for null) with one colour.
  void Fill(const GfxGlColourSurface& surface, const D3DRECT* rect, D3DCOLOR colour);
  // Shows the back buffer in the context's window, scaled to it.
  void Present(GfxGlContext& context);

 private:
  void Attach(std::uint32_t framebufferTarget, const GfxGlColourSurface& surface);
  // The back buffer's colour as a texture laid out as the window is; false (and nothing
  // made) when its format or OpenGL does not allow it, and a render buffer holds it.
  bool MakeColourTexture();

  D3DFORMAT mColourFormat = D3DFMT_UNKNOWN;
  std::uint32_t mWidth = 0;
  std::uint32_t mHeight = 0;
  std::uint32_t mColourBuffer = 0;   // the back buffer's colour, as a render buffer
  std::uint32_t mColourTexture = 0;  // or as a texture
  bool mAlphaIgnored = false;        // an X8 back buffer in a texture with alpha
  std::uint32_t mDepthBuffer = 0;
  std::uint32_t mDepthAttachment = 0;  // GL_DEPTH_ATTACHMENT or GL_DEPTH_STENCIL_ATTACHMENT
  std::uint32_t mDrawFramebuffer = 0;
  std::uint32_t mSpareFramebuffer = 0;  // for reads and fills of other surfaces

  GfxGlColourSurface mColour;
  bool mDepthOn = true;
  GfxGlColourSurface mAttachedColour;
  bool mAttachedDepth = false;
  bool mAttachedOnce = false;
};
