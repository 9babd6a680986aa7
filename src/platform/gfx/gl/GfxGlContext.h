#pragma once
// The window and OpenGL context the OpenGL backend draws with: a compatibility-profile
// context (the fixed-function pipeline) of at least OpenGL 3.3, which brings framebuffer
// objects, sampler objects, texture swizzles and the first-vertex provoking convention, plus
// S3TC for DXT textures. Mesa's llvmpipe offers all of it without a GPU.
//
// The program's window layer makes the main window with GfxGlWindowFlags() after calling
// GfxGlPrepareWindow(); tests and benchmarks let the context make a hidden window of its own.

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

inline constexpr int GFX_GL_MAJOR = 3;
inline constexpr int GFX_GL_MINOR = 3;

// Sets the attributes SDL needs before it makes a window for OpenGL; false (with the reason)
// when SDL's video part cannot start.
bool GfxGlPrepareWindow(std::string& error);
// The SDL window flags a window needs to carry the context.
std::uint32_t GfxGlWindowFlags();

class GfxGlContext {
 public:
  // Makes the context on `window`, or on a hidden window of its own of the given size when
  // `window` is null. Null, with a message naming what is missing, when the window or a
  // good enough context cannot be had.
  static std::unique_ptr<GfxGlContext> Create(SDL_Window* window, int width, int height, std::string& error);
  ~GfxGlContext();
  GfxGlContext(const GfxGlContext&) = delete;
  GfxGlContext& operator=(const GfxGlContext&) = delete;

  SDL_Window* Window() const { return mWindow; }
  void MakeCurrent();
  void SwapWindow();
  // The window's size in pixels.
  void DrawableSize(int& width, int& height) const;
  // "4.5 (Compatibility Profile) Mesa 22.3.6, llvmpipe (LLVM 15.0.6, 256 bits)".
  const std::string& Description() const { return mDescription; }

 private:
  GfxGlContext() = default;

  SDL_Window* mWindow = nullptr;
  bool mOwnsWindow = false;
  void* mContext = nullptr;
  std::string mDescription;
};
