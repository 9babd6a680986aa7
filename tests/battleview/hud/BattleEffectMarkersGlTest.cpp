// The core's objective flag (data/CORE/ANIM/OBJFLAG0.S3F) drawn from an effect marker's slot
// on the OpenGL backend, offscreen, seen from the side as the battle's first view sees it: its
// pole stands on the slot's place and its cloth shows its face; a marker only the other side
// sees leaves the picture clear.
#include "battle/state/BattleStateAccess.h"
#include "battleview/BattleViewFixture.h"
#include "engine/EngineGlFixture.h"

#include "battle/BattleDisplay.h"
#include "battleview/hud/BattleEffectMarkers.h"
#include "engine/models/3DTxtLoader.h"
#include "engine/models/Frame.h"
#include "engine/maths/Matrix.h"
#include "engine/textures/TextureCache.h"
#include "engine/maths/Vector3.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace battleviewtest {
namespace {

constexpr std::uint32_t kSize = 64;
constexpr std::uint32_t kClear = 0xFF000000u;
// The flag stands at tile (22.5, 22.5) on ground 10 units high.
constexpr float kX = 720.0f, kGround = 10.0f, kZ = -720.0f;

class BattleEffectMarkersGl : public BattleViewFixture, public EngineGlDevice<kSize> {
 protected:
  void SetUp() override {
    OpenDevice();
    if (HasFatalFailure()) return;
    TexCacheInit();
    const std::string anim = testsupport::SourceDir() + "/data/CORE/ANIM";
    TexCachePushPath(anim.c_str());
    flag = C3DTxtLoader::LoadModel((anim + "/OBJFLAG0.S3F").c_str(), C3DTxtLoader::FLAG_NO_CACHE, false)->TakeRoot();
    TexCachePopPath();
    ASSERT_NE(flag, nullptr);
    flag->BuildMeshes();
    markers.SetMeshes([this](std::uint32_t anim) { return anim == 0 ? flag : nullptr; });
  }
  void TearDown() override {
    DeleteFrameTree(&flag);
    TexCacheShutdown();
    CloseDevice();
  }

  // Seen from the side, looking along +x as the battle's first view does: 32 world units
  // across the picture, centred on (z = kZ + 4, height kGround + 12); z grows to the left.
  void DrawFrame() {
    CMDevice& device = *this->device;
    CMMatrix view;
    view.m[0][0] = 0.0f;
    view.m[2][0] = -1.0f / 16.0f;
    view.m[1][1] = 1.0f / 16.0f;
    view.m[0][2] = 1.0f / 2048.0f;
    view.m[2][2] = 0.0f;
    view.m[3][0] = (kZ + 4.0f) / 16.0f;
    view.m[3][1] = -(kGround + 12.0f) / 16.0f;
    view.m[3][2] = 0.5f - kX / 2048.0f;
    device.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
    device.BeginScene();
    device.SetTransform(D3DTS_VIEW, view);
    device.SetTransform(D3DTS_PROJECTION, CMMatrix());
    device.SetAmbientState(0xFFFFFFFFu);
    device.SetCullMode(0);
    markers.Draw(*battle, CMVector3(1.0f, 0.0f, 0.0f));
    device.EndScene();
  }
  // Pixels of the picture that are not the clear colour in the box of z and height.
  int Drawn(float zLow, float bottom, float zHigh, float top) {
    int count = 0;
    for (std::uint32_t y = 0; y < kSize; ++y) {
      for (std::uint32_t x = 0; x < kSize; ++x) {
        const float z = kZ + 4.0f - (static_cast<float>(x) + 0.5f - 32.0f) / 2.0f;
        const float height = kGround + 12.0f - (static_cast<float>(y) + 0.5f - 32.0f) / 2.0f;
        if (z < zLow || z > zHigh || height < bottom || height > top) continue;
        count += (Pixel(x, y) & 0xFFFFFFu) != (kClear & 0xFFFFFFu);
      }
    }
    return count;
  }
  TBattleAnimSlot& PlaceFlag(std::uint8_t sideFilter) {
    TBattleAnimSlot& slot = ScreenState(battle).mAnimSlots[7];
    slot = TBattleAnimSlot();
    slot.id = BATTLE_ANIM_NO_EFFECT;
    slot.anim = 0;
    slot.sideFilter = sideFilter;
    slot.position[0] = kX;
    slot.position[1] = kGround;
    slot.position[2] = kZ;
    return slot;
  }

  CMFrame* flag = nullptr;
  CBattleEffectMarkers markers;
};

TEST_F(BattleEffectMarkersGl, TheFlagStandsOnItsSlotsPlaceForTheSidesThatSeeIt) {
  ScreenState(battle).mViewingSide = 0;
  PlaceFlag(0);
  DrawFrame();
  // The pole rises from the ground to about 14 units; the cloth flies from its top across the
  // view.
  EXPECT_GT(Drawn(kZ - 1.0f, kGround, kZ + 1.0f, kGround + 8.0f), 3) << "no pole";
  EXPECT_GT(Drawn(kZ + 1.0f, kGround + 10.0f, kZ + 6.0f, kGround + 14.0f), 20) << "no cloth";
  // Nothing below the ground or on the pole's other side.
  EXPECT_EQ(Drawn(kZ - 12.0f, kGround - 10.0f, kZ - 2.0f, kGround + 20.0f), 0);
  EXPECT_EQ(Drawn(kZ - 12.0f, kGround - 10.0f, kZ + 20.0f, kGround - 1.0f), 0);

  // Side 1's own marker, seen by side 0: nothing; by side 1: the flag again.
  PlaceFlag(2);
  DrawFrame();
  EXPECT_EQ(Drawn(kZ - 12.0f, kGround - 4.0f, kZ + 20.0f, kGround + 28.0f), 0);
  ScreenState(battle).mViewingSide = 1;
  DrawFrame();
  EXPECT_GT(Drawn(kZ + 1.0f, kGround + 10.0f, kZ + 6.0f, kGround + 14.0f), 20);
}

}  // namespace
}  // namespace battleviewtest
