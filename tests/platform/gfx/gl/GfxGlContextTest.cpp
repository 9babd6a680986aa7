/*
 * Checks that an OpenGL context can be created without a window, with the requested drawable size,
 * and that a failed creation returns null with a message naming the cause. The failures are
 * provoked through environment variables read by SDL and Mesa, one per case, and a last creation
 * shows that they leave no lasting effect.
 */
#include "platform/gfx/gl/GfxGlContext.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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
    // Lives for one pass of the loop, so each case breaks a single requirement.
    ScopedEnv env(c.variable, c.value);
    std::string error;
    auto context = GfxGlContext::Create(nullptr, 32, 32, error);
    EXPECT_EQ(context, nullptr) << c.variable;
    // Only the beginning is compared, because the rest of the message depends on the system.
    EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
  }
  // Nothing is left behind: a good context still comes up afterwards.
  std::string error;
  EXPECT_NE(GfxGlContext::Create(nullptr, 32, 32, error), nullptr) << error;
}

}  // namespace
