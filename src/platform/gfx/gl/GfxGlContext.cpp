/*
 * Makes an OpenGL context with the fixed-function pipeline on a given window or on a hidden one of
 * its own, and explains in words why when it cannot. GfxGlPrepareWindow starts SDL's video and
 * sets the attributes, which must happen before a window is created. Create then makes the context
 * and checks what it really got. The destructor undoes whichever steps were reached, so a failed
 * Create simply returns.
 */
#include "platform/gfx/gl/GfxGlContext.h"

#include "platform/os/OsDriverAllocations.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

namespace {

// glGetString can return null, and building a std::string from null is undefined.
std::string GlString(GLenum name) {
  const GLubyte* text = glGetString(name);
  return text ? reinterpret_cast<const char*>(text) : "unknown";
}

std::string Needed() {
  return "OpenGL " + std::to_string(GFX_GL_MAJOR) + "." + std::to_string(GFX_GL_MINOR) +
         " with the compatibility profile is needed";
}

// SDL keeps these attributes globally and uses them for the next context, so the values stay in
// force until they are set again.
void RequestVersion(int major, int minor, int profile) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
}

// What the system offers when our request is refused: a context made with no request at all.
std::string OfferedVersion(SDL_Window* window) {
  OsDriverAllocations driver;
  RequestVersion(1, 0, 0);
  SDL_GLContext probe = SDL_GL_CreateContext(window);
  // Puts the real request back at once, before either return, so that a later context does not
  // inherit the probe's.
  RequestVersion(GFX_GL_MAJOR, GFX_GL_MINOR, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  if (!probe) return std::string("no OpenGL context at all (") + SDL_GetError() + ")";
  // Read while the probe is still current, since the strings come from the live context.
  std::string offered = "OpenGL " + GlString(GL_VERSION) + " (" + GlString(GL_RENDERER) + ")";
  SDL_GL_DeleteContext(probe);
  return offered;
}

}  // namespace

bool GfxGlPrepareWindow(std::string& error) {
  // SDL counts the starts of a subsystem, so calling this again does no harm, but each success
  // needs its own quit.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("The graphics could not start: SDL has no usable video driver (") + SDL_GetError() + ")";
    return false;
  }
  RequestVersion(GFX_GL_MAJOR, GFX_GL_MINOR, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The device draws into frame buffers of its own; the window's needs no depth.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  return true;
}

std::uint32_t GfxGlWindowFlags() { return SDL_WINDOW_OPENGL; }

std::unique_ptr<GfxGlContext> GfxGlContext::Create(SDL_Window* window, int width, int height, std::string& error) {
  if (!GfxGlPrepareWindow(error)) return nullptr;
  // Made only once video has started, because its destructor gives back one start. From here on,
  // every early return cleans up through it.
  std::unique_ptr<GfxGlContext> context(new GfxGlContext());
  if (!window) {
    OsDriverAllocations driver;
    window = SDL_CreateWindow("Salient", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                              GfxGlWindowFlags() | SDL_WINDOW_HIDDEN);
    if (!window) {
      error = std::string("The game window could not be created: ") + SDL_GetError();
      return nullptr;
    }
    // Set only for a window created here; a window passed in is left to the caller.
    context->mOwnsWindow = true;
  }
  context->mWindow = window;
  OsDriverAllocations driver;
  context->mContext = SDL_GL_CreateContext(window);
  if (!context->mContext) {
    error = Needed() + "; this system offers " + OfferedVersion(window);
    return nullptr;
  }
  SDL_GL_MakeCurrent(window, context->mContext);
  context->mDescription = GlString(GL_VERSION) + ", " + GlString(GL_RENDERER);

  GLint profile = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  // A driver may give something other than what was asked. Epoxy reports the version as ten times
  // the major plus the minor, so 2.1 is 21, and a core profile is refused because it lacks the
  // fixed-function pipeline.
  if (epoxy_gl_version() < GFX_GL_MAJOR * 10 + GFX_GL_MINOR || (profile & GL_CONTEXT_CORE_PROFILE_BIT)) {
    error = Needed() + "; this system offers OpenGL " + context->mDescription;
    return nullptr;
  }
  // The DXT texture formats are uploaded in compressed form through this extension.
  if (!epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc")) {
    error = "OpenGL's S3TC texture compression (GL_EXT_texture_compression_s3tc) is needed; this system's OpenGL " +
            context->mDescription + " lacks it";
    return nullptr;
  }
  // Frames are shown as soon as they are drawn, as the device's immediate presentation asks.
  SDL_GL_SetSwapInterval(0);
  return context;
}

GfxGlContext::~GfxGlContext() {
  // The context goes before the window it was made for, and video last. It is null when Create
  // failed before making one.
  if (mContext) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(mContext));
  if (mOwnsWindow) SDL_DestroyWindow(mWindow);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GfxGlContext::MakeCurrent() { SDL_GL_MakeCurrent(mWindow, static_cast<SDL_GLContext>(mContext)); }

void GfxGlContext::SwapWindow() { SDL_GL_SwapWindow(mWindow); }

// Gives pixels, which can outnumber the window's own units on a high-density display.
void GfxGlContext::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(mWindow, &width, &height); }
