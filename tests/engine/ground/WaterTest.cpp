// Water: when it is bump-mapped and when it is plain terrain, its tuning file, its bump map
// and the ripple's phase.
#include "engine/EngineDrawFixture.h"

#include "data/Tweak.h"
#include "engine/textures/Texture.h"
#include "engine/ground/Water.h"
#include "kernel/maths/KernelRandom.h"
#include "support/WorkingFolder.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <utility>

namespace {

class Water : public EngineDrawFixture {
 protected:
  void TearDown() override {
    gTweak.Set(TWEAK_NO_WATER, 0);
    EngineDrawFixture::TearDown();
  }
  // The device again, now reporting bump environment mapping and taking V8U8 textures.
  void WithBumpMapping() {
    device.reset();
    backend.Config().caps.TextureOpCaps |= D3DTEXOPCAPS_BUMPENVMAP;
    backend.Config().textureFormats.push_back(D3DFMT_V8U8);
    Create();
  }
  void WriteData(const std::string& name, const std::string& bytes) {
    Write("DATA/BATTLE/TEXTURES/" + name, bytes);
  }
};

TEST_F(Water, WithoutBumpMappingEveryWaterOperationDoesNothing) {
  for (int noWater : {0, 1}) {
    if (noWater) WithBumpMapping();  // the setting turns it off all the same
    gTweak.Set(TWEAK_NO_WATER, noWater);
    backend.ClearLog();
    CMWater water(device.get(), "dummy");
    EXPECT_FALSE(water.IsBumpEnabled());
    EXPECT_EQ(water.GetBumpMap(), nullptr);
    for (const std::string& made : backend.Calls("CreateTexture")) EXPECT_EQ(made.find("256, 256, 1, 0, 60"), std::string::npos);
    backend.ClearLog();
    water.Update(40);
    water.BeginBumpPass(0);
    water.EndBumpPass();
    EXPECT_TRUE(backend.Log().empty());
    EXPECT_EQ(water.GetBumpMatrix().m[0][0], 1.0f);
  }
}

TEST_F(Water, ATuningFileKeepsTheDefaultsOfWhatItLacks) {
  CMWaterTuning tuning;
  EXPECT_EQ(ReadWaterTuning("7 1 0.02\n", tuning), 3u);
  EXPECT_EQ(tuning.tuning1, 7.0f);
  EXPECT_EQ(tuning.tuning2, 1.0f);
  EXPECT_EQ(tuning.speed, 0.02f);
  EXPECT_EQ(tuning.tuning4, 0.0002f);
  EXPECT_EQ(tuning.textureScale, 0.3f);
  CMWaterTuning odd;
  EXPECT_EQ(ReadWaterTuning("nan 2 inf 1e3 0.5", odd), 5u);
  EXPECT_EQ(odd.tuning1, 6.1f);  // numbers that are not finite are not taken
  EXPECT_EQ(odd.speed, 0.01f);
  EXPECT_EQ(odd.tuning2, 2.0f);
  EXPECT_EQ(odd.textureScale, 0.5f);
  CMWaterTuning none;
  EXPECT_EQ(ReadWaterTuning("water", none), 0u);
  EXPECT_EQ(none.textureScale, 0.3f);

  // The water reads the file of the data folder it runs in; the game's own file too.
  WriteData("WATER.TXT", "7 1 0.02");
  {
    testsupport::ScopedWorkingFolder data(folder);
    CMWater water(device.get(), "dummy");
    EXPECT_EQ(water.GetTuning().speed, 0.02f);
    EXPECT_EQ(water.GetTextureScale(), 0.3f);
  }
  testsupport::ScopedWorkingFolder data(testsupport::SourceDir() + "/data");
  CMWater game(device.get(), "dummy");
  EXPECT_EQ(game.GetTuning().speed, 0.012f);
  EXPECT_EQ(game.GetTextureScale(), 0.25f);
}

TEST_F(Water, TheRipplePhaseRepeatsEveryOneOverSpeedTicks) {
  for (std::uint32_t tick = 0; tick < 400; ++tick) {
    SCOPED_TRACE(tick);
    ASSERT_EQ(WaterPhase(static_cast<float>(tick) * 0.01f), WaterPhase(static_cast<float>(tick + 100) * 0.01f));
  }
  EXPECT_EQ(WaterPhase(0.25f), 0.25f);     // 128 steps make a whole turn of the phase
  EXPECT_EQ(WaterPhase(1.0f + 1.0f / 256.0f), 0.0f);
  EXPECT_EQ(WaterPhase(1.0f / 128.0f), 1.0f / 128.0f);
  EXPECT_EQ(WaterPhase(1e30f), 0.0f);      // far beyond any tick count: no conversion overflow

  WithBumpMapping();
  CMWater water(device.get(), "dummy");
  ASSERT_TRUE(water.IsBumpEnabled());
  SetRandomSeed(5);
  water.Update(37);
  const CMMatrix first = water.GetBumpMatrix();
  SetRandomSeed(5);
  water.Update(137);
  EXPECT_EQ(std::memcmp(&first, &water.GetBumpMatrix(), sizeof first), 0);
  EXPECT_NEAR(first.m[0][0] * first.m[0][0] + first.m[1][0] * first.m[1][0], 0.025f * 0.025f, 1e-6f);
  EXPECT_FLOAT_EQ(water.GetTime(), 137 * 0.01f + 0.003f);
}

TEST_F(Water, TheBumpMapComesFromItsFileRowByRowOrIsGenerated) {
  WithBumpMapping();
  std::string rows(512 * 3, '\0');  // three whole rows and half of the fourth
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<char>(i % 251);
  rows += std::string(256, '\x7F');
  WriteData("BUMP.RAW", rows);
  testsupport::ScopedWorkingFolder data(folder);
  CMWater water(device.get(), "dummy");
  ASSERT_TRUE(water.IsBumpEnabled());
  CMTexture* bump = water.GetBumpMap();
  ASSERT_TRUE(bump && bump->mD3DTexture);
  D3DSURFACE_DESC desc{};
  bump->mD3DTexture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_V8U8);
  EXPECT_EQ(desc.Width, 256u);
  D3DLOCKED_RECT locked{};
  ASSERT_TRUE(device->LockTexture(bump, &locked, false));
  const auto* bits = static_cast<const std::uint8_t*>(locked.pBits);
  EXPECT_EQ(bits[locked.Pitch * 2 + 10], (512 * 2 + 10) % 251);
  // The fourth row is not whole in the file: generated, and within the waves' reach.
  int spread = 0;
  for (int x = 0; x < 512; ++x) {
    const auto value = static_cast<std::int8_t>(bits[locked.Pitch * 3 + x]);
    EXPECT_LE(value < 0 ? -value : value, 64 + 32 + 16);
    spread |= value != 0x7F ? 1 : 0;
  }
  EXPECT_EQ(spread, 1);
  device->UnlockTexture(bump);

  // Its passes: the bump map on stage 0 turning the lookup into the reflection on stage 1.
  backend.ClearLog();
  water.BeginBumpPass(1);
  EXPECT_EQ(Recording().TextureStageState(0, D3DTSS_COLOROP), D3DTOP_BUMPENVMAP);
  EXPECT_EQ(Recording().TextureStageState(1, D3DTSS_TEXCOORDINDEX), D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR | 1u);
  EXPECT_EQ(Recording().TextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS), D3DTTFF_COUNT3);
  EXPECT_EQ(Recording().Texture(0), bump->mD3DTexture);
  water.EndBumpPass();
  EXPECT_EQ(Recording().TextureStageState(0, D3DTSS_COLOROP), D3DTOP_MODULATE);
  EXPECT_EQ(Recording().TextureStageState(1, D3DTSS_COLOROP), D3DTOP_DISABLE);
  EXPECT_EQ(Recording().TextureStageState(1, D3DTSS_TEXCOORDINDEX), 1u);
  EXPECT_EQ(Recording().Texture(0), nullptr);
  // The bump passes draw this water: the flat one stands aside.
  backend.ClearLog();
  water.BeginFlatPass(0);
  water.EndFlatPass();
  EXPECT_TRUE(backend.Log().empty());
  water.ReleaseBumpMap();
  EXPECT_EQ(water.GetBumpMap(), nullptr);
}

// Without bump mapping the flat surface moves with the interface's ticks: each pass shifts
// its layer's coordinates on stage 0, the reflection and its mask by different amounts, the
// same tick always the same way (nothing random), and the shift is gone after the pass. With
// NoWater there is no surface to move.
TEST_F(Water, TheFlatSurfaceDriftsWithTheTicksAndLeavesNoShiftBehind) {
  const auto shiftAt = [&](CMWater& water, std::uint32_t tick, std::int32_t layer) {
    water.Update(tick);
    water.BeginFlatPass(layer);
    const D3DMATRIX m = Recording().Transform(D3DTS_TEXTURE0);
    EXPECT_EQ(Recording().TextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS), D3DTTFF_COUNT2);
    water.EndFlatPass();
    EXPECT_EQ(Recording().TextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS), D3DTTFF_DISABLE);
    EXPECT_EQ(Recording().Transform(D3DTS_TEXTURE0).m[2][0], 0.0f);
    return std::pair<float, float>(m.m[2][0], m.m[2][1]);
  };
  CMWater water(device.get(), "dummy");
  ASSERT_FALSE(water.IsBumpEnabled());
  ASSERT_TRUE(water.IsSurfaceOn());
  const std::uint32_t seed = RandomSeed();
  const auto start = shiftAt(water, 0, 0);
  EXPECT_EQ(start, (std::pair<float, float>(0.0f, 0.0f)));
  const auto later = shiftAt(water, 40, 0);
  const auto mask = shiftAt(water, 40, 1);
  EXPECT_NE(later, start);
  EXPECT_NE(mask, later);
  EXPECT_EQ(shiftAt(water, 40, 0), later);
  // Hours in, the shift still stays within a texture's width or so.
  const auto hours = shiftAt(water, 30u * 60 * 60 * 5, 0);
  EXPECT_LT(std::abs(hours.first), 1.1f);
  EXPECT_LT(std::abs(hours.second), 1.1f);
  EXPECT_EQ(RandomSeed(), seed);

  gTweak.Set(TWEAK_NO_WATER, 1);
  CMWater none(device.get(), "dummy");
  backend.ClearLog();
  none.Update(40);
  none.BeginFlatPass(0);
  none.EndFlatPass();
  EXPECT_TRUE(backend.Log().empty());
}

}  // namespace
