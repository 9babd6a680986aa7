// The fog texture: the battle's fog mask as the alpha of a black texture, filled again after a
// sight pass and whenever the device lost its textures, on a recording device.
#include "battle/state/BattleStateAccess.h"
#include "battleview/BattleViewFixture.h"

#include "battle/BattleDisplay.h"
#include "battleview/BattleViewPresenter.h"
#include "battleview/frame/BattleEnginePasses.h"
#include "battleview/ground/FogTexture.h"
#include "engine/device/Device.h"
#include "engine/textures/Texture.h"
#include "platform/gfx/GfxBackend.h"
#include "platform/gfx/GfxRecordingBackend.h"
#include "platform/gfx/GfxRecordingDevice.h"
#include "platform/gfx/GfxRecordingResources.h"
#include "support/FrameGlobals.h"
#include "support/WindowedDeviceParams.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <memory>

namespace battleviewtest {
namespace {

class FogTextureTest : public BattleViewFixture {
 protected:
  FogTextureTest() {
    CMDevice::SetSleepFunction([](std::uint32_t) {});  // the device's waits cost no time here
    device = std::make_unique<CMDevice>(testsupport::WindowedDeviceParams());
    ScreenState(battle).mViewingSide = 0;
    for (std::int32_t y = 0; y < map->GetHeight(); ++y)
      for (std::int32_t x = 0; x < map->GetWidth(); ++x) map->GetTile(x, y).sight = 0;
    map->GetTile(20, 20).sight = 1;
  }
  ~FogTextureTest() override {
    presenter.reset();
    device.reset();
    CMDevice::SetSleepFunction(nullptr);
    testsupport::ResetFrameGlobals();
  }
  // The alpha of the texture's cell for (x, y) of tile (tileX, tileY)'s cells.
  std::uint8_t Alpha(const CFogTexture& fog, std::int32_t tileX, std::int32_t tileY) const {
    auto* texture = dynamic_cast<GfxRecordingTexture*>(fog.Texture()->mD3DTexture);
    const std::vector<std::uint8_t>& bytes = texture->Levels().Bytes(0);
    const std::uint32_t pitch = texture->Levels().Pitch(0);
    const std::size_t at = pitch * static_cast<std::size_t>((tileY - MAP_BORDER) * 4 + 1) +
                           static_cast<std::size_t>((tileX - MAP_BORDER) * 4 + 1) * 4 + 3;
    return bytes[at];
  }

  GfxRecordingBackend backend;
  GfxBackendScope scope{&backend};
  std::unique_ptr<CMDevice> device;
  std::unique_ptr<CBattleViewPresenter> presenter = std::make_unique<CBattleViewPresenter>();
};

TEST_F(FogTextureTest, TheFrameFillsTheTextureFromEachNewMaskAndAfterTheDeviceLostIt) {
  presenter->Attach(battle);
  CBattleEnginePasses& passes = *presenter->Passes();
  // The device was rebuilt (or this is the first frame): the mask is made and filled in.
  passes.RebuildVisibilityMask();
  const CFogTexture& fog = passes.FogTexture();
  ASSERT_NE(fog.Texture(), nullptr);
  EXPECT_EQ(fog.Texture()->mWidth, static_cast<std::uint32_t>(ScreenState(battle).mVisibilityMask.Width()));
  EXPECT_EQ(Alpha(fog, 20, 20), 0);
  EXPECT_EQ(Alpha(fog, 30, 30), 255);

  // The sight changes with no new mask: the texture keeps what it holds.
  map->GetTile(30, 30).sight = 1;
  passes.BuildViewTileSet();
  EXPECT_EQ(Alpha(fog, 30, 30), 255);
  // A new mask is taken up by the next frame's tiles in view.
  battle->BuildVisibilityMask();
  passes.BuildViewTileSet();
  EXPECT_EQ(Alpha(fog, 30, 30), 0);
  // The device lost its textures: the mask is made again and the texture filled anew.
  map->GetTile(20, 20).sight = 0;
  passes.RebuildVisibilityMask();
  EXPECT_EQ(Alpha(fog, 20, 20), 255);

  // The editor shows no fog.
  ScreenState(battle).mEditorMode = 1;
  passes.RebuildVisibilityMask();
  EXPECT_EQ(Alpha(fog, 20, 20), 0);
  presenter->Attach(nullptr);
}

}  // namespace
}  // namespace battleviewtest
