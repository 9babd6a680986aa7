// The real program's picture of the Duel (computer on both sides, a fixed seed), shrunk to
// 256 x 192 and compared with the picture kept in tests/shell/golden with a tolerant diff: a
// change of the battle's drawing shows here. After a deliberate change, scripts/regen-golden
// writes the picture again (SALIENT_REGENERATE_GOLDEN=1); look at it before committing it.
#include "ProgramRun.h"
#include "platform/gfx/GfxImageFile.h"
#include "support/ImageFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 192;
// A channel further off than this makes a pixel differ; at most 1 in 50 pixels may (the
// clock's digits, edges that rasterisers draw a little differently).
constexpr int kChannelTolerance = 8;
constexpr std::size_t kDifferingShare = 50;

// The shot averaged down to 256 x 192 (each small pixel the mean of its box of the shot), as
// B, G, R, A bytes.
std::vector<std::uint8_t> Shrink(const std::vector<std::uint32_t>& pixels, int width, int height) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(kWidth) * kHeight * 4);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int left = x * width / kWidth, right = (x + 1) * width / kWidth;
      const int top = y * height / kHeight, bottom = (y + 1) * height / kHeight;
      std::uint32_t sum[3] = {};
      std::uint32_t count = 0;
      for (int sy = top; sy < bottom; ++sy) {
        for (int sx = left; sx < right; ++sx) {
          const std::uint32_t p = pixels[static_cast<std::size_t>(sy) * width + sx];
          for (int c = 0; c < 3; ++c) sum[c] += p >> (8 * c) & 0xFF;
          ++count;
        }
      }
      std::uint8_t* target = &out[(static_cast<std::size_t>(y) * kWidth + x) * 4];
      for (int c = 0; c < 3; ++c) target[c] = static_cast<std::uint8_t>(count ? sum[c] / count : 0);
      target[3] = 0xFF;
    }
  }
  return out;
}

TEST(BattleGoldenFrameTest, TheDuelLooksAsTheKeptPicture) {
  const std::string scratch = testsupport::MakeTempDir("program-golden-frame");
  const std::string shotPath = scratch + "/duel.tga";
  const auto run = testsupport::RunDuelShot(scratch, shotPath);
  ASSERT_TRUE(run.Exited(0)) << run.status << "\n" << run.err;
  int width = 0, height = 0;
  const std::vector<std::uint32_t> shot = testsupport::DecodeImageFile(shotPath, width, height);
  ASSERT_GE(width, kWidth) << "no screenshot at " << shotPath;
  ASSERT_GE(height, kHeight);
  const std::vector<std::uint8_t> small = Shrink(shot, width, height);

  const std::string golden = testsupport::SourceDir() + "/tests/shell/golden/duel.png";
  if (std::getenv("SALIENT_REGENERATE_GOLDEN")) {
    ASSERT_TRUE(GfxWriteImageFile(golden.c_str(), GfxImageFileFormat::Png, small.data(), kWidth, kHeight, kWidth * 4,
                                  false));
    return;
  }
  int goldenWidth = 0, goldenHeight = 0;
  const std::vector<std::uint32_t> kept = testsupport::DecodeImageFile(golden, goldenWidth, goldenHeight);
  ASSERT_EQ(goldenWidth, kWidth) << golden;
  ASSERT_EQ(goldenHeight, kHeight) << golden;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      const int diff = static_cast<int>(small[i * 4 + c]) - static_cast<int>(kept[i] >> (8 * c) & 0xFF);
      if (diff > kChannelTolerance || diff < -kChannelTolerance) {
        ++differing;
        break;
      }
    }
  }
  if (differing > kept.size() / kDifferingShare) {
    const std::string actual = scratch + "/duel-now.png";
    GfxWriteImageFile(actual.c_str(), GfxImageFileFormat::Png, small.data(), kWidth, kHeight, kWidth * 4, false);
    ADD_FAILURE() << differing << " of " << kept.size() << " pixels differ from " << golden << "; this run's picture is "
                  << actual;
  }
}

}  // namespace
