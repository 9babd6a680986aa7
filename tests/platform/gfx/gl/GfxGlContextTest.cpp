#include "platform/gfx/gl/GfxGlContext.h"

#include "support/ScopedEnv.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define SALIENT_GL_TEST_LSAN 1
#endif
#endif

namespace {

using testsupport::ScopedEnv;

TEST(GfxGlContext, ComesUpOffscreenWithACompatibilityContext) {
  std::string error;
  auto context = GfxGlContext::Create(nullptr, 64, 48, error);
  ASSERT_NE(context, nullptr) << error;
  EXPECT_NE(context->Description().find("Compatibility Profile"), std::string::npos) << context->Description();
  int w = 0, h = 0;
  context->DrawableSize(w, h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
}

// A frame nobody looks at: its clears and draws put no pixel in the frame buffer while the
// pixels are discarded, and do again once they are not.
TEST(GfxGlContext, DiscardedPixelsLeaveTheFrameBufferAsItWas) {
#ifdef SALIENT_GL_TEST_LSAN
  // Mesa's immediate-mode path keeps two small blocks past the context, from a driver that is
  // unloaded before the leak check can name it (tests/lsan.supp): not ours to mend.
  __lsan::ScopedDisabler mesaBlocks;
#endif
  std::string error;
  auto context = GfxGlContext::Create(nullptr, 16, 16, error);
  ASSERT_NE(context, nullptr) << error;
  const auto centre = [] {
    GLubyte pixel[4] = {};
    glFinish();
    glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return (GLuint{pixel[0]} << 16) | (GLuint{pixel[1]} << 8) | pixel[2];
  };
  const auto drawGreen = [] {
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(0.0f, 1.0f, 0.0f);
    glBegin(GL_TRIANGLE_STRIP);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(-1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glEnd();
  };
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_EQ(centre(), 0xFF0000u);
  context->DiscardPixels(true);
  drawGreen();
  context->DiscardPixels(false);
  EXPECT_EQ(centre(), 0xFF0000u) << "a discarded frame left the buffer as it was";
  drawGreen();
  EXPECT_EQ(centre(), 0x00FF00u) << "the next frame drawn whole";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(GfxGlContext, StartUpErrorsNameWhatIsMissing) {
  struct Case {
    const char* variable;
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      {"SDL_VIDEODRIVER", "nosuchdriver", "The graphics could not start: SDL has no usable video driver ("},
      {"MESA_GL_VERSION_OVERRIDE", "2.1",
       "OpenGL 3.3 with the compatibility profile is needed; this system offers OpenGL 2.1"},
      {"MESA_EXTENSION_OVERRIDE", "-GL_EXT_texture_compression_s3tc",
       "OpenGL's S3TC texture compression (GL_EXT_texture_compression_s3tc) is needed; this system's OpenGL"},
  };
  for (const Case& c : cases) {
    ScopedEnv env(c.variable, c.value);
    std::string error;
    auto context = GfxGlContext::Create(nullptr, 32, 32, error);
    EXPECT_EQ(context, nullptr) << c.variable;
    EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
  }
  // Nothing is left behind: a good context still comes up afterwards.
  std::string error;
  EXPECT_NE(GfxGlContext::Create(nullptr, 32, 32, error), nullptr) << error;
}

}  // namespace
