// A DISPLAY panel's model through the engine on the recording backend: the file is loaded
// once with its textures from the UI's 3D folder, and drawn in the panel's rectangle.
#include "engine/ModelFixture.h"
#include "engine/models/Frame.h"
#include "engine/textures/Texture.h"
#include "engine/uidraw/UIDrawing.h"
#include "support/EngineUIManager.h"
#include "support/RecordingUISeams.h"
#include "support/WorkingFolder.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

class UIModelSetTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    const std::vector<std::uint8_t> skin = testsupport::TgaFile({2, 2, 2, 32, 0x20}, std::vector<std::uint8_t>(16, 0x80));
    testsupport::WriteFileBytes(folder + "/DATA/UI/3D/SKIN.TGA", std::string(skin.begin(), skin.end()));
    testsupport::WriteFileBytes(folder + "/DATA/UI/3D/TANK.S3F", testsupport::GridModelS3F({2, 1, 1.0f, 4}));
    working = std::make_unique<testsupport::ScopedWorkingFolder>(folder);
    drawing = std::make_unique<CMUIDrawing>();
    ui = MakeEngineUIManager(*drawing, input, clock);
    root = new CUIObject(ui->NextObjectId(), nullptr);
    root->SetVirtualRect(KernelRect{0, 0, 1024, 768}, false);
    ui->AddScreen(root, UILevel{0}, UI_SCREEN_PLAIN);
  }
  void TearDown() override {
    ui.reset();
    SetUIManager(nullptr);
    drawing.reset();
    working.reset();
    ModelFixture::TearDown();
  }

  std::unique_ptr<testsupport::ScopedWorkingFolder> working;
  CRecordingUIInputState input;
  CRecordingUIClock clock;
  std::unique_ptr<CMUIDrawing> drawing;
  std::unique_ptr<CUIManager> ui;
  CUIObject* root = nullptr;
};

TEST_F(UIModelSetTest, AnS3FInAnyCaseLoadsOnceAndDrawsInItsPanel) {
  auto* display = new CUIDisplay(ui->NextObjectId(), root, KernelRect{100, 120, 300, 320}, "tank.s3f");
  auto* again = new CUIDisplay(ui->NextObjectId(), root, KernelRect{400, 120, 600, 320}, "TANK.S3F");
  ASSERT_NE(display->mModel, 0u);
  EXPECT_EQ(again->mModel, display->mModel);
  const C3DTxtLoader* model = drawing->Models().GetModel(display->mModel);
  ASSERT_TRUE(model && model->mRoot);
  EXPECT_EQ(model->mFrameCount, 4u);
  // The skin came from beside the model, not from a placeholder.
  ASSERT_EQ(model->mMaterials.size(), 1u);
  ASSERT_TRUE(model->mMaterials[0].texture);
  EXPECT_FALSE(model->mMaterials[0].texture->mFlags & CMTexture::FLAG_PLACEHOLDER);

  again->SetVisible(false, false);
  ui->ActivateScreen(root->GetId(), true);
  backend.ClearLog();
  drawing->RenderUI(*ui);
  // The model's faces were drawn in the panel's viewport, which was handed back after.
  EXPECT_EQ(backend.CallCount("DrawIndexedPrimitive"), 1u);
  const std::vector<std::string> viewports = backend.Calls("SetViewport");
  ASSERT_GE(viewports.size(), 2u);
  EXPECT_NE(std::find_if(viewports.begin(), viewports.end(),
                         [](const std::string& call) { return call.find("100, 120, 200, 200") != std::string::npos; }),
            viewports.end());
  EXPECT_EQ(Recording().Viewport().Width, 1024u);
  // The model's time runs on by the frame's length.
  EXPECT_GT(display->mModelTime, 0.0f);
}

}  // namespace
