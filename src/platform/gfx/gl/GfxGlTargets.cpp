#include "platform/gfx/gl/GfxGlTargets.h"

#include "platform/gfx/gl/GfxGlContext.h"
#include "platform/gfx/gl/GfxGlFormats.h"

#include <epoxy/gl.h>

namespace {

bool HasStencil(D3DFORMAT format) {
  return format == D3DFMT_D24S8 || format == D3DFMT_D24X4S4 || format == D3DFMT_D15S1 || format == D3DFMT_D24FS8;
}

GLenum DepthStorage(D3DFORMAT format) {
  if (HasStencil(format)) return GL_DEPTH24_STENCIL8;
  if (format == D3DFMT_D16 || format == D3DFMT_D16_LOCKABLE) return GL_DEPTH_COMPONENT16;
  return GL_DEPTH_COMPONENT24;
}

}  // namespace

bool GfxGlTargets::Create(D3DFORMAT colourFormat, std::uint32_t width, std::uint32_t height, bool depth,
                          D3DFORMAT depthFormat, std::string& error) {
  const GfxGlFormat* format = GfxGlFindFormat(colourFormat);
  if (!format || !format->renderTarget) {
    error = "no back buffer in format " + std::to_string(colourFormat);
    return false;
  }
  mColourFormat = colourFormat;
  mWidth = width;
  mHeight = height;
  if (!MakeColourTexture()) {
    glGenRenderbuffers(1, &mColourBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, mColourBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, format->internalFormat, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
  }
  if (depth) {
    glGenRenderbuffers(1, &mDepthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, mDepthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, DepthStorage(depthFormat), static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
    mDepthAttachment = HasStencil(depthFormat) ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &mDrawFramebuffer);
  glGenFramebuffers(1, &mSpareFramebuffer);
  mColour = BackBuffer();
  mDepthOn = true;
  mAttachedOnce = false;
  Bind();
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE || glGetError() != GL_NO_ERROR) {
    error = "the back buffer of " + std::to_string(width) + " x " + std::to_string(height) + " cannot be drawn into";
    Destroy();
    return false;
  }
  return true;
}

bool GfxGlTargets::MakeColourTexture() {
  // A window's pixels are B,G,R,A bytes (alpha or not): a back buffer laid out alike is put
  // on the screen by a plain copy, where any other layout costs the software rasteriser a
  // textured draw over the whole screen. OpenGL lays out a texture of unsized RGBA after the
  // bytes it is given; sized formats it lays out as it likes.
  if (mColourFormat != D3DFMT_X8R8G8B8 && mColourFormat != D3DFMT_A8R8G8B8) return false;
  // Errors from before are no concern of the checks below.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  // An X8 buffer so kept holds alphas no one asked for; a window with alpha would show them.
  if (mColourFormat == D3DFMT_X8R8G8B8) {
    GLint windowAlpha = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE,
                                          &windowAlpha);
    if (glGetError() != GL_NO_ERROR || windowAlpha != 0) return false;
  }
  glGenTextures(1, &mColourTexture);
  glBindTexture(GL_TEXTURE_2D, mColourTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(mWidth), static_cast<GLsizei>(mHeight), 0, GL_BGRA,
               GL_UNSIGNED_BYTE, nullptr);
  GLint bits[4] = {0, 0, 0, 0};
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_SIZE, &bits[0]);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_GREEN_SIZE, &bits[1]);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_BLUE_SIZE, &bits[2]);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &bits[3]);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (glGetError() != GL_NO_ERROR || bits[0] != 8 || bits[1] != 8 || bits[2] != 8 || bits[3] != 8) {
    glDeleteTextures(1, &mColourTexture);
    mColourTexture = 0;
    return false;
  }
  mAlphaIgnored = mColourFormat == D3DFMT_X8R8G8B8;
  return true;
}

void GfxGlTargets::Destroy() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &mDrawFramebuffer);
  glDeleteFramebuffers(1, &mSpareFramebuffer);
  glDeleteRenderbuffers(1, &mColourBuffer);
  glDeleteTextures(1, &mColourTexture);
  glDeleteRenderbuffers(1, &mDepthBuffer);
  mDrawFramebuffer = mSpareFramebuffer = mColourBuffer = mColourTexture = mDepthBuffer = 0;
  mAlphaIgnored = false;
  mAttachedOnce = false;
}

void GfxGlTargets::SetColour(const GfxGlColourSurface& surface) { mColour = surface; }

void GfxGlTargets::SetDepth(bool on) { mDepthOn = on; }

void GfxGlTargets::Attach(std::uint32_t framebufferTarget, const GfxGlColourSurface& surface) {
  if (surface.texture == 0 && mColourTexture != 0) {
    glFramebufferTexture2D(framebufferTarget, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mColourTexture, 0);
  } else if (surface.texture == 0) {
    glFramebufferRenderbuffer(framebufferTarget, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColourBuffer);
  } else {
    glFramebufferTexture2D(framebufferTarget, GL_COLOR_ATTACHMENT0, surface.face, surface.texture,
                           static_cast<GLint>(surface.level));
  }
}

void GfxGlTargets::Bind() {
  glBindFramebuffer(GL_FRAMEBUFFER, mDrawFramebuffer);
  const bool depth = DepthOn();
  if (mAttachedOnce && mAttachedColour == mColour && mAttachedDepth == depth) return;
  Attach(GL_FRAMEBUFFER, mColour);
  if (mDepthBuffer) {
    if (mDepthAttachment == GL_DEPTH_STENCIL_ATTACHMENT) {
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth ? mDepthBuffer : 0);
    } else {
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth ? mDepthBuffer : 0);
    }
  }
  mAttachedColour = mColour;
  mAttachedDepth = depth;
  mAttachedOnce = true;
}

bool GfxGlTargets::Read(const GfxGlColourSurface& source, D3DFORMAT format, std::uint8_t* pixels, std::uint32_t pitch,
                        std::uint32_t width, std::uint32_t height) {
  const GfxGlFormat* layout = GfxGlFindFormat(format);
  if (!layout || layout->pixelFormat == 0 || width != source.width || height != source.height || !pixels) return false;
  if (pitch % layout->bytesPerPixel != 0 || pitch / layout->bytesPerPixel < width) return false;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, mSpareFramebuffer);
  Attach(GL_READ_FRAMEBUFFER, source);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / layout->bytesPerPixel));
  glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), layout->pixelFormat, layout->pixelType,
               pixels);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  const bool ok = glGetError() == GL_NO_ERROR;
  if (ok && source.texture == 0 && mAlphaIgnored && layout->bytesPerPixel == 4) {
    // The alphas the buffer holds are not its own: it reads as opaque.
    for (std::uint32_t y = 0; y < height; ++y) {
      std::uint8_t* row = pixels + std::size_t{y} * pitch;
      for (std::uint32_t x = 0; x < width; ++x) row[x * 4 + 3] = 0xFF;
    }
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, mDrawFramebuffer);
  return ok;
}

void GfxGlTargets::Fill(const GfxGlColourSurface& surface, const D3DRECT* rect, D3DCOLOR colour) {
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mSpareFramebuffer);
  Attach(GL_DRAW_FRAMEBUFFER, surface);
  if (rect) {
    glScissor(rect->x1, rect->y1, rect->x2 - rect->x1, rect->y2 - rect->y1);
  } else {
    glScissor(0, 0, static_cast<GLsizei>(surface.width), static_cast<GLsizei>(surface.height));
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(static_cast<float>((colour >> 16) & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
               static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>(colour >> 24) / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mDrawFramebuffer);
}

void GfxGlTargets::Present(GfxGlContext& context) {
  int windowWidth = 0, windowHeight = 0;
  context.DrawableSize(windowWidth, windowHeight);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, mSpareFramebuffer);
  Attach(GL_READ_FRAMEBUFFER, BackBuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  const bool sameSize = windowWidth == static_cast<int>(mWidth) && windowHeight == static_cast<int>(mHeight);
  // Rows run top down in the back buffer and bottom up in the window.
  glBlitFramebuffer(0, 0, static_cast<GLint>(mWidth), static_cast<GLint>(mHeight), 0, windowHeight, windowWidth, 0,
                    GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
  glEnable(GL_SCISSOR_TEST);
  context.SwapWindow();
  glBindFramebuffer(GL_FRAMEBUFFER, mDrawFramebuffer);
}
