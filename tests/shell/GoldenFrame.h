#pragma once
// The program's battle pictures against the ones kept in tests/shell/golden: a shot shrunk to
// 256 x 192 (each small pixel the mean of its box of the shot) and compared with a tolerant
// diff. With SALIENT_REGENERATE_GOLDEN set the kept picture is written instead
// (scripts/regen-golden).
#include "platform/gfx/GfxImageFile.h"
#include "support/ImageFile.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

inline constexpr int kGoldenWidth = 256;
inline constexpr int kGoldenHeight = 192;
// A channel further off than this makes a pixel differ; at most 1 in 50 pixels may (the
// clock's digits, edges that rasterisers draw a little differently).
inline constexpr int kGoldenChannelTolerance = 8;
inline constexpr std::size_t kGoldenDifferingShare = 50;

// The shot averaged down to 256 x 192, as B, G, R, A bytes.
inline std::vector<std::uint8_t> ShrinkToGolden(const std::vector<std::uint32_t>& pixels, int width, int height) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(kGoldenWidth) * kGoldenHeight * 4);
  for (int y = 0; y < kGoldenHeight; ++y) {
    for (int x = 0; x < kGoldenWidth; ++x) {
      const int left = x * width / kGoldenWidth, right = (x + 1) * width / kGoldenWidth;
      const int top = y * height / kGoldenHeight, bottom = (y + 1) * height / kGoldenHeight;
      std::uint32_t sum[3] = {};
      std::uint32_t count = 0;
      for (int sy = top; sy < bottom; ++sy) {
        for (int sx = left; sx < right; ++sx) {
          const std::uint32_t p = pixels[static_cast<std::size_t>(sy) * width + sx];
          for (int c = 0; c < 3; ++c) sum[c] += p >> (8 * c) & 0xFF;
          ++count;
        }
      }
      std::uint8_t* target = &out[(static_cast<std::size_t>(y) * kGoldenWidth + x) * 4];
      for (int c = 0; c < 3; ++c) target[c] = static_cast<std::uint8_t>(count ? sum[c] / count : 0);
      target[3] = 0xFF;
    }
  }
  return out;
}

// The shot at `shotPath` shrunk and compared with tests/shell/golden/<name>.png (or written
// there); a differing picture is kept in `scratch` as <name>-now.png.
inline void ExpectLikeGolden(const std::string& shotPath, const std::string& name, const std::string& scratch) {
  int width = 0, height = 0;
  const std::vector<std::uint32_t> shot = DecodeImageFile(shotPath, width, height);
  ASSERT_GE(width, kGoldenWidth) << "no screenshot at " << shotPath;
  ASSERT_GE(height, kGoldenHeight);
  const std::vector<std::uint8_t> small = ShrinkToGolden(shot, width, height);

  const std::string golden = SourceDir() + "/tests/shell/golden/" + name + ".png";
  if (std::getenv("SALIENT_REGENERATE_GOLDEN")) {
    ASSERT_TRUE(GfxWriteImageFile(golden.c_str(), GfxImageFileFormat::Png, small.data(), kGoldenWidth, kGoldenHeight,
                                  kGoldenWidth * 4, false));
    return;
  }
  int goldenWidth = 0, goldenHeight = 0;
  const std::vector<std::uint32_t> kept = DecodeImageFile(golden, goldenWidth, goldenHeight);
  ASSERT_EQ(goldenWidth, kGoldenWidth) << golden;
  ASSERT_EQ(goldenHeight, kGoldenHeight) << golden;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      const int diff = static_cast<int>(small[i * 4 + c]) - static_cast<int>(kept[i] >> (8 * c) & 0xFF);
      if (diff > kGoldenChannelTolerance || diff < -kGoldenChannelTolerance) {
        ++differing;
        break;
      }
    }
  }
  if (differing > kept.size() / kGoldenDifferingShare) {
    const std::string actual = scratch + "/" + name + "-now.png";
    GfxWriteImageFile(actual.c_str(), GfxImageFileFormat::Png, small.data(), kGoldenWidth, kGoldenHeight,
                      kGoldenWidth * 4, false);
    ADD_FAILURE() << differing << " of " << kept.size() << " pixels differ from " << golden
                  << "; this run's picture is " << actual;
  }
}

}  // namespace testsupport
