/*
 * Drives image and display widgets through a CUIDriver, whose renderer records quads and texts
 * instead of putting them on a screen. Each test makes widgets under a screen, sets their public
 * fields directly, then renders or ticks them and compares what was recorded. The image set test
 * also needs a real folder on disk and follows the shared random generator step by step. The
 * display tests plug a recording model seam into the manager's context before the widgets are
 * made.
 */
#include "ui/widgets/UIImage.h"

#include "kernel/maths/KernelRandom.h"
#include "support/TestPaths.h"
#include "support/UIDriver.h"
#include "support/WorkingFolder.h"
#include "ui/seams/UIModels.h"
#include "ui/widgets/UIDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::MakeTempDir;
using testsupport::ScopedWorkingFolder;
using testsupport::WriteFileBytes;

// The square's side is the shorter side of the rectangle. In the last case 30 by 90 has its centre
// at (25, 55), and half of 30 on each side gives 10 to 40 across and 40 to 70 down.
TEST(UIImageTest, RotationMakesTheImageASquareAboutItsCentre) {
  CUIDriver ui;
  CUIObject* menu = ui.Screen("Menu", 0);
  struct {
    KernelRect before, after;
  } cases[] = {
      {{0, 0, 100, 60}, {20, 0, 80, 60}},
      {{0, 0, 101, 61}, {19, -1, 81, 61}},  // halves truncate: a square of 62
      {{10, 10, 40, 100}, {10, 40, 40, 70}},
  };
  // Each case needs its own image, because SetRotation replaces the rectangle it started from.
  for (const auto& c : cases) {
    auto* image = ui.Widget<CUIImage>("", menu, c.before, nullptr, -1, -1);
    image->SetRotation(0.5f);
    EXPECT_EQ(image->GetRect(), c.after);
    EXPECT_EQ(image->GetClientRect(), c.after);
    EXPECT_FLOAT_EQ(image->mRotation, 0.5f);
  }
}

TEST(UIImageTest, DrawsItsTexelRectangleInItsTint) {
  CUIDriver ui;
  // The size has to be known before the image is made, since the default texel rectangle covers
  // the whole texture.
  ui.textures.sizes["DATA/UI/TEXTURES/MAP.TGA"] = {128, 64};
  auto* image = ui.Widget<CUIImage>("Map", ui.Screen("Menu", 0), KernelRect{0, 0, 100, 100}, "MAP.TGA", -1, -1);
  EXPECT_EQ(image->mTexelRect, (KernelRect{0, 0, 128, 64}));
  image->mTexelRect = KernelRect{32, 16, 96, 64};
  image->mTint = 0x80FF0000u;
  image->Render(0.0f);
  ASSERT_EQ(ui.renderer.quads.size(), 1u);
  const TUIQuad& q = ui.renderer.quads[0];
  // Texels become fractions of the texture, each edge drawn in by half a texel: 32 of 128 is 0.25
  // plus 0.5/128 on the left, 96 of 128 is 0.75 minus 0.5/128 on the right. Corner 0 is the top
  // left, corner 2 the bottom right.
  EXPECT_NEAR(q.u[0], 0.25f + 0.5f / 128.0f, 1e-6);
  EXPECT_NEAR(q.v[0], 0.25f + 0.5f / 64.0f, 1e-6);
  EXPECT_NEAR(q.u[2], 0.75f - 0.5f / 128.0f, 1e-6);
  EXPECT_NEAR(q.v[2], 1.0f - 0.5f / 64.0f, 1e-6);
  EXPECT_EQ(q.colour, 0x80FF0000u);
  // Without a texture nothing is drawn.
  auto* empty = ui.Widget<CUIImage>("Empty", ui.Find("Menu"), KernelRect{0, 0, 10, 10}, nullptr, -1, -1);
  // The count stays at the one quad of the first image.
  empty->Render(0.0f);
  EXPECT_EQ(ui.renderer.quads.size(), 1u);
}

// A set of one image: every change lands on the image just shown, so each change draws 20
// times from the shared generator before it keeps it; the image fades out and in again.
TEST(UIImageTest, ASetOfOneShowsItAgainAfterEachFade) {
  const std::string root = MakeTempDir("imageset");
  WriteFileBytes(root + "/DATA/UI/TEXTURES/ONLY1.TGA", "x");
  ScopedWorkingFolder folder(root);
  CUIDriver ui;
  auto* image = ui.Widget<CUIImage>("Slides", ui.Screen("Menu", 0), KernelRect{0, 0, 100, 100}, "ONLY", 3, 2);
  ui.Show("Menu");
  ASSERT_EQ(image->mImages.size(), 1u);
  const uint32_t handle = image->mImages[0].handle;
  // With a tint of 0x80 per channel the middle of a fade is 0x40, while the alpha stays 0xFF
  // throughout.
  image->mTint = 0xFF808080u;

  SetRandomSeed(1234);
  // A private copy of the generator's state, stepped alongside the shared one to count its draws.
  uint32_t expected = 1234;
  std::vector<uint32_t> colours;
  for (int frame = 0; frame < 12; ++frame) {
    // Both conditions are read before the tick, which moves the counters on.
    const bool changes = image->mHoldCounter == 0 && image->mFadeCounter >= image->mFadeFrames;
    // -1 means no image has been shown yet, so the first choice has nothing to repeat and takes a
    // single draw.
    const bool first = image->mLastImages[0] == -1;
    ui.Tick();
    if (changes) {
      for (int draw = 0; draw < (first ? 1 : 20); ++draw) RandomStep(expected);
      EXPECT_EQ(RandomSeed(), expected) << "frame " << frame;
    }
    EXPECT_EQ(image->GetTexture().handle, handle);
    colours.push_back(image->GetDrawColour());
  }
  // In from black over two frames, held, out over two frames, a new image from black.
  EXPECT_EQ(colours, (std::vector<uint32_t>{0xFF000000u, 0xFF404040u, 0xFF808080u, 0xFF808080u, 0xFF404040u,
                                             0xFF000000u, 0xFF000000u, 0xFF404040u, 0xFF808080u, 0xFF808080u,
                                             0xFF404040u, 0xFF000000u}));
  EXPECT_EQ(image->mLastImages[0], 0);
  EXPECT_EQ(image->mLastImages[1], 0);
}

// Stands in for the model seam and keeps each load and draw for the tests to inspect.
class CRecordingModels : public CUIModels {
 public:
  // Handles count up from 1, which leaves 0 to mean no model. Clearing the list starts them at 1
  // again.
  uint32_t LoadModel(const char* path) override {
    loaded.push_back(path);
    return static_cast<uint32_t>(loaded.size());
  }
  void DrawModel(uint32_t model, const KernelRect& rect, float seconds) override {
    drawn.push_back({model, rect, seconds});
  }
  struct TDraw {
    uint32_t model;
    KernelRect rect;
    float seconds;
  };
  std::vector<std::string> loaded;
  std::vector<TDraw> drawn;
};

TEST(UIDisplayTest, AFileEndingInS3FInAnyCaseIsAModel) {
  CUIDriver ui;
  CRecordingModels models;
  ui.Manager().GetContext().models = &models;
  CUIObject* menu = ui.Screen("Menu", 0);
  struct {
    const char* file;
    bool model, texture;
  } cases[] = {
      {"TANK.S3F", true, false}, {"tank.s3f", true, false}, {"Tank.S3f", true, false},
      {"PANEL.TGA", false, true}, {"panel.tga", false, true}, {"TANK.S3F.TXT", false, false},
      {"S3F", false, false},
  };
  for (const auto& c : cases) {
    // Cleared so that the list speaks for this case alone.
    models.loaded.clear();
    auto* display = ui.Widget<CUIDisplay>("", menu, KernelRect{0, 0, 200, 200}, c.file);
    EXPECT_EQ(!models.loaded.empty(), c.model) << c.file;
    if (c.model) {
      EXPECT_EQ(models.loaded[0], std::string("DATA/UI/3D/") + c.file);
    }
    // "TANK.S3F.TXT" has the ending in the wrong place and "S3F" has no dot, so both get neither a
    // model nor a texture.
    EXPECT_EQ(display->mTexture.handle != 0, c.texture) << c.file;
  }

  // The model is drawn over the panel at its time, which runs on by the frame's length.
  auto* display = ui.Widget<CUIDisplay>("Tank", menu, KernelRect{10, 20, 110, 220}, "tank.s3f");
  display->SetText(u"Tiger");
  models.drawn.clear();
  display->Render(0.0f);
  display->Render(0.0f);
  ASSERT_EQ(models.drawn.size(), 2u);
  EXPECT_EQ(models.drawn[0].rect, (KernelRect{10, 20, 110, 220}));
  // Both renders are given 0.0f, yet the second draw is later, so the model's time does not
  // advance by that argument.
  EXPECT_EQ(models.drawn[0].seconds, 0.0f);
  EXPECT_GT(models.drawn[1].seconds, 0.0f);
  ASSERT_EQ(ui.renderer.texts.size(), 2u);
  EXPECT_EQ(ui.renderer.texts[0].text, "Tiger");

  // Without the models seam a model panel shows only its caption.
  ui.Manager().GetContext().models = nullptr;
  auto* bare = ui.Widget<CUIDisplay>("Bare", menu, KernelRect{0, 0, 200, 200}, "TANK.S3F");
  // No handle without the seam, but the path is still worked out and kept.
  EXPECT_EQ(bare->mModel, 0u);
  EXPECT_EQ(bare->mModelFile, "DATA/UI/3D/TANK.S3F");
  ui.renderer.quads.clear();
  bare->Render(0.0f);
  EXPECT_TRUE(ui.renderer.quads.empty());
}

}  // namespace
