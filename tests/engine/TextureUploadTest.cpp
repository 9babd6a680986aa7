/*
 * Follows an image from its engine format code to a device texture. The first tests cover
 * GetBestMatchFormat, which picks from the list of offered formats, and GetPixel, which converts
 * rows of pixels into a given layout; they need no device. The TextureUpload tests go through
 * CMDevice::CreateTexture against a recording device and look at the stored bytes, the memory pool
 * and the release of image and texture. One-pixel conversions are checked against fixed values,
 * and the whole-image test then builds on them.
 */
#include "DeviceFixture.h"

#include "engine/textures/Texture.h"
#include "engine/textures/TextureFormat.h"
#include "platform/gfx/GfxRecordingResources.h"

#include <gmock/gmock.h>

#include <stdexcept>
#include <vector>

namespace {

// The device's list for hardware offering these formats, in search order (last offered first).
std::vector<CMTextureFormat> Offering(std::initializer_list<D3DFORMAT> offered) {
  struct Masks {
    D3DFORMAT format;
    std::uint32_t bytes, r, g, b, a;
  };
  static constexpr Masks kAll[] = {
      {D3DFMT_R8G8B8, 3, 0xff0000, 0xff00, 0xff, 0},        {D3DFMT_A8R8G8B8, 4, 0xff0000, 0xff00, 0xff, 0xff000000},
      {D3DFMT_X8R8G8B8, 4, 0xff0000, 0xff00, 0xff, 0},      {D3DFMT_R5G6B5, 2, 0xf800, 0x7e0, 0x1f, 0},
      {D3DFMT_X1R5G5B5, 2, 0x7c00, 0x3e0, 0x1f, 0},         {D3DFMT_A1R5G5B5, 2, 0x7c00, 0x3e0, 0x1f, 0x8000},
      {D3DFMT_A4R4G4B4, 2, 0xf00, 0xf0, 0xf, 0xf000},       {D3DFMT_X4R4G4B4, 2, 0xf00, 0xf0, 0xf, 0},
      {D3DFMT_A8, 1, 0, 0, 0, 0xff},
  };
  std::vector<CMTextureFormat> list;
  for (const Masks& m : kAll) {
    for (D3DFORMAT f : offered) {
      // Inserting at the front reverses the order of kAll, and the order inside offered does not
      // matter. R5G6B5 and X8R8G8B8 give a list headed by R5G6B5, since it stands later in the
      // table.
      if (f == m.format) list.insert(list.begin(), CMTextureFormat::FromMasks(m.format, m.bytes, m.r, m.g, m.b, m.a));
    }
  }
  return list;
}

const std::initializer_list<D3DFORMAT> kEverything = {D3DFMT_R8G8B8,   D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8,
                                                      D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
                                                      D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4};
// A8 stands last in kAll and so heads this list; the colour cases that use it show that the search
// does not settle for a format without colour.
const std::initializer_list<D3DFORMAT> kWithAlphaOnly = {D3DFMT_R8G8B8,   D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8,
                                                         D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
                                                         D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4, D3DFMT_A8};
const std::initializer_list<D3DFORMAT> kEightBitOnly = {D3DFMT_R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8};

TEST(TextureFormats, BestMatchesForTheEngineCodes) {
  struct Case {
    std::initializer_list<D3DFORMAT> offered;
    // One hex digit a channel, in the order red, green, blue, alpha: 0x5650 has 5, 6 and 5 bits
    // and no alpha.
    std::uint32_t code;
    // alphaFromColour asks for alpha as wide as the widest colour: 0x5550 then needs 5 bits, which
    // A4R4G4B4 lacks, so A8R8G8B8 is chosen, while 0x4440 fits A4R4G4B4. needAlpha is content with
    // one bit, as in A1R5G5B5.
    bool alphaFromColour, needAlpha;
    D3DFORMAT expected;
  };
  const Case cases[] = {
      {kEverything, 0x8888, false, false, D3DFMT_A8R8G8B8},
      {kEverything, 0x5650, false, false, D3DFMT_R5G6B5},
      {kEverything, 0x5551, false, false, D3DFMT_A1R5G5B5},
      {kEverything, 0x4444, false, false, D3DFMT_A4R4G4B4},
      {kEverything, 0x5550, false, false, D3DFMT_X1R5G5B5},
      // Only the 8-bit formats: the first without alpha of smallest excess in search order.
      {kEightBitOnly, 0x5550, false, false, D3DFMT_X8R8G8B8},
      {kEightBitOnly, 0x4444, false, false, D3DFMT_A8R8G8B8},
      {{D3DFMT_R5G6B5, D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5}, 0x4444, false, false, D3DFMT_A8R8G8B8},
      // Alpha asked for by the flags: as wide as the widest colour, or one bit.
      {kEverything, 0x5550, true, false, D3DFMT_A8R8G8B8},
      {kEverything, 0x5550, false, true, D3DFMT_A1R5G5B5},
      {kEverything, 0x4440, true, false, D3DFMT_A4R4G4B4},
      // Alpha alone holds an alpha-only image and nothing that has colour.
      {kWithAlphaOnly, ENGINE_ALPHA_ONLY, false, false, D3DFMT_A8},
      {kWithAlphaOnly, 0x8888, false, false, D3DFMT_A8R8G8B8},
      {kWithAlphaOnly, 0x4444, false, false, D3DFMT_A4R4G4B4},
      {kWithAlphaOnly, 0x5550, true, false, D3DFMT_A8R8G8B8},
      // Nothing covers 8-bit channels: the smallest difference serves.
      {{D3DFMT_R5G6B5, D3DFMT_X4R4G4B4}, 0x8880, false, false, D3DFMT_R5G6B5},
  };
  for (const Case& c : cases) {
    std::vector<CMTextureFormat> list = Offering(c.offered);
    const CMTextureFormat* f = GetBestMatchFormat(list, c.code, c.alphaFromColour, c.needAlpha);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->mFormat, c.expected) << std::hex << c.code << " " << c.alphaFromColour << c.needAlpha;
  }
}

TEST(TextureFormats, NoFormatOfTheRightKindFallsBackToTheHead) {
  std::vector<CMTextureFormat> list = Offering({D3DFMT_R5G6B5, D3DFMT_X8R8G8B8});
  const CMTextureFormat* f = GetBestMatchFormat(list, 0x8888, false, false);  // nothing with alpha
  // Compared by address: the fallback is the list's own first entry, R5G6B5, and not a copy. An
  // empty list has no head to return and gives null.
  EXPECT_EQ(f, &list.front());
  EXPECT_EQ(GetBestMatchFormat({}, 0x8888, false, false), nullptr);
}

// One pixel of an engine format converted into A8R8G8B8, as 0xAARRGGBB.
std::uint32_t ToArgb(std::uint32_t code, std::vector<std::uint8_t> pixel) {
  const CMTextureFormat argb = CMTextureFormat::FromMasks(D3DFMT_A8R8G8B8, 4, 0xff0000, 0xff00, 0xff, 0xff000000);
  // Filled with 0xEE so that a byte the conversion fails to write shows up in the result.
  std::uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  GetPixel(pixel.data(), 1, 1, code, argb, out, 4);
  // The bytes lie in memory as blue, green, red, alpha. The last is cast before the shift, since a
  // value of 0x80 or more shifted by 24 would not fit a signed int.
  return out[0] | out[1] << 8 | out[2] << 16 | static_cast<std::uint32_t>(out[3]) << 24;
}

TEST(TextureFormats, PixelsWidenEachChannelByRepeatingItsTopBits) {
  struct Case {
    std::uint32_t code;
    std::vector<std::uint8_t> pixel;
    std::uint32_t argb;
  };
  // Pixels are given low byte first. 0x23, 0x8C is the word 0x8C23: red 17 gives 136 + 4 = 0x8C,
  // green 33 gives 132 + 2 = 0x86, and blue 3 gives 24 + 0 = 0x18.
  const Case cases[] = {
      {0x5650, {0xFF, 0xFF}, 0xFFFFFFFF},
      {0x5650, {0x00, 0x00}, 0xFF000000},
      // red 10001b, green 100001b, blue 00011b: 5 bits c give c*8 + c/4, 6 bits c*4 + c/16
      {0x5650, {0x23, 0x8C}, 0xFF8C8618},
      {0x5551, {0xFF, 0x7F}, 0x00FFFFFF},  // bit 15 clear: alpha 0
      {0x5551, {0x00, 0x80}, 0xFF000000},
      {0x5550, {0x00, 0x00}, 0xFF000000},  // bit 15 clear: still opaque
      {0x5550, {0x1F, 0x00}, 0xFF0000FF},
      {0x4444, {0x21, 0x43}, 0x44332211},  // 4 bits c give c*17
      {0x8880, {0x10, 0x20, 0x30}, 0xFF302010},
      {0x8888, {0x10, 0x20, 0x30, 0x40}, 0x40302010},
  };
  for (const Case& c : cases) EXPECT_EQ(ToArgb(c.code, c.pixel), c.argb) << std::hex << c.code;
}

TEST(TextureFormats, PixelsPackIntoNarrowerFormats) {
  const std::vector<CMTextureFormat> list = Offering(kEverything);
  auto find = [&](D3DFORMAT format) {
    for (const CMTextureFormat& f : list)
      if (f.mFormat == format) return f;
    return list.front();
  };
  const std::uint8_t bgra[4] = {0xFF, 0x80, 0x08, 0xC0};  // 0xC00880FF
  std::uint8_t out[4] = {};
  GetPixel(bgra, 1, 1, 0x8888, find(D3DFMT_R5G6B5), out, 4);
  // Channels are cut to their top bits without rounding: red 0x08 >> 3 = 1, green 0x80 >> 2 = 32,
  // blue 0xFF >> 3 = 31.
  EXPECT_EQ(out[0] | out[1] << 8, (1 << 11) | (32 << 5) | 31);
  GetPixel(bgra, 1, 1, 0x8888, find(D3DFMT_A4R4G4B4), out, 4);
  EXPECT_EQ(out[0] | out[1] << 8, (12 << 12) | (0 << 8) | (8 << 4) | 15);
  GetPixel(bgra, 1, 1, 0x8888, find(D3DFMT_R8G8B8), out, 4);
  EXPECT_THAT(std::vector<int>(out, out + 3), ::testing::ElementsAre(0xFF, 0x80, 0x08));
}

TEST(TextureFormats, AnExactLayoutCopiesRowsAndLeavesThePitchAlone) {
  const CMTextureFormat argb = CMTextureFormat::FromMasks(D3DFMT_A8R8G8B8, 4, 0xff0000, 0xff00, 0xff, 0xff000000);
  std::vector<std::uint8_t> image(3 * 2 * 4);
  // The values run from 1 to 24, so none can be mistaken for the 0xAB filler.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i + 1);
  std::vector<std::uint8_t> level(2 * 16, 0xAB);  // pitch 16 for rows of 12 bytes
  GetPixel(image.data(), 3, 2, 0x8888, argb, level.data(), 16);
  for (int row = 0; row < 2; ++row) {
    EXPECT_TRUE(std::equal(image.begin() + row * 12, image.begin() + row * 12 + 12, level.begin() + row * 16));
    EXPECT_THAT(std::vector<std::uint8_t>(level.begin() + row * 16 + 12, level.begin() + row * 16 + 16),
                ::testing::Each(0xAB));
  }
}

// Whole images into four-byte formats: every pixel as the one-pixel conversion gives it, rows
// stepped by the image's own width and by the level's pitch, the pitch's rest left alone, and
// without alpha the fourth byte zero.
TEST(TextureFormats, ImagesOfEveryFormatFillFourByteLevelsPixelByPixel) {
  const CMTextureFormat argb = CMTextureFormat::FromMasks(D3DFMT_A8R8G8B8, 4, 0xff0000, 0xff00, 0xff, 0xff000000);
  const CMTextureFormat xrgb = CMTextureFormat::FromMasks(D3DFMT_X8R8G8B8, 4, 0xff0000, 0xff00, 0xff, 0);
  const struct {
    std::uint32_t code, step;
  } formats[] = {{ENGINE_ALPHA_ONLY, 1}, {0x8880, 3}, {0x8888, 4}, {0x5650, 2}, {0x5550, 2}, {0x5551, 2}, {0x4444, 2}};
  constexpr std::uint32_t kWidth = 3, kHeight = 2, kPitch = 16;
  for (const auto& f : formats) {
    std::vector<std::uint8_t> image(kWidth * kHeight * f.step);
    // The factor is odd, so no byte value repeats within an image of at most 24 bytes, which helps
    // a wrong offset show up.
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(0x9B * i + 0x35);
    for (const CMTextureFormat* format : {&argb, &xrgb}) {
      std::vector<std::uint8_t> level(kHeight * kPitch, 0xAB);
      GetPixel(image.data(), kWidth, kHeight, f.code, *format, level.data(), kPitch);
      for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
          // Image rows are packed without padding: for 0x8880, pixel 1 of row 1 starts at (3 + 1)
          // * 3 = 12, while the level has it at 16 + 4 = 20.
          const std::size_t at = (y * kWidth + x) * f.step;
          std::uint32_t want = ToArgb(f.code, std::vector<std::uint8_t>(image.begin() + at, image.begin() + at + f.step));
          if (format == &xrgb) want &= 0xFFFFFFu;
          const std::uint8_t* got = &level[y * kPitch + x * 4];
          EXPECT_EQ(got[0] | got[1] << 8 | got[2] << 16 | static_cast<std::uint32_t>(got[3]) << 24, want)
              << std::hex << f.code << " pixel " << x << "," << y;
        }
        EXPECT_THAT(std::vector<std::uint8_t>(level.begin() + y * kPitch + kWidth * 4, level.begin() + (y + 1) * kPitch),
                    ::testing::Each(0xAB));
      }
    }
  }
}

TEST(TextureFormats, AnUnknownImageFormatUploadsTransparentBlack) {
  const CMTextureFormat argb = CMTextureFormat::FromMasks(D3DFMT_A8R8G8B8, 4, 0xff0000, 0xff00, 0xff, 0xff000000);
  std::vector<std::uint8_t> level(2 * 2 * 4, 0xAB);
  // A null image is passed, so the source must not be read for an unknown code; alpha is cleared
  // along with the colours.
  GetPixel(nullptr, 2, 2, 0x1234, argb, level.data(), 8);
  EXPECT_THAT(level, ::testing::Each(0));
}

TEST(TextureFormats, AnAlphaOnlyImageIsWhiteWithItsAlpha) {
  const std::vector<CMTextureFormat> list = Offering(kWithAlphaOnly);
  // Returns a reference into list and throws when the format is absent, so the conversions below
  // cannot run with another layout.
  auto find = [&](D3DFORMAT f) -> const CMTextureFormat& {
    for (const CMTextureFormat& format : list)
      if (format.mFormat == f) return format;
    throw std::runtime_error("format not offered");
  };
  const std::uint8_t alpha[] = {0x00, 0x80, 0xFF};
  std::vector<std::uint8_t> argb(3 * 4 + 4, 0xAB);
  GetPixel(alpha, 3, 1, ENGINE_ALPHA_ONLY, find(D3DFMT_A8R8G8B8), argb.data(), argb.size());
  EXPECT_EQ(argb, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x80, 0xFF, 0xFF, 0xFF, 0xFF,
                                             0xAB, 0xAB, 0xAB, 0xAB}));
  std::vector<std::uint8_t> a4(3 * 2, 0);
  // White with alpha 0x80 is the word 0x8FFF, stored as FF, 8F.
  GetPixel(alpha, 3, 1, ENGINE_ALPHA_ONLY, find(D3DFMT_A4R4G4B4), a4.data(), a4.size());
  EXPECT_EQ(a4, (std::vector<std::uint8_t>{0xFF, 0x0F, 0xFF, 0x8F, 0xFF, 0xFF}));
  // Into alpha alone the rows are copied as they are.
  std::vector<std::uint8_t> a8(2 * 4, 0xAB);
  const std::uint8_t square[] = {1, 2, 3, 4};
  GetPixel(square, 2, 2, ENGINE_ALPHA_ONLY, find(D3DFMT_A8), a8.data(), 4);
  EXPECT_EQ(a8, (std::vector<std::uint8_t>{1, 2, 0xAB, 0xAB, 3, 4, 0xAB, 0xAB}));
}

class TextureUpload : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    Create();
  }
  const std::vector<std::uint8_t>& Level0(const CMTexture& t) {
    return dynamic_cast<GfxRecordingTexture*>(t.mD3DTexture)->Levels().Bytes(0);
  }
};

TEST_F(TextureUpload, AnImageBecomesAManagedTextureOfTheBestFormat) {
  CMTexture texture(2, 2, 0x5650);
  const std::uint8_t pixels[8] = {0xFF, 0xFF, 0x00, 0x00, 0x1F, 0x00, 0x00, 0xF8};
  std::copy(pixels, pixels + 8, texture.GetImage());
  // The second argument decides whether the image is released after the upload; false keeps it, as
  // checked below.
  device->CreateTexture(&texture, false);
  ASSERT_NE(texture.mD3DTexture, nullptr);
  D3DSURFACE_DESC desc{};
  texture.mD3DTexture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
  EXPECT_EQ(texture.mD3DTexture->GetLevelCount(), 1u);
  // Image and device format have the same layout and each row fills its pitch, so the bytes arrive
  // unchanged.
  EXPECT_EQ(Level0(texture), std::vector<std::uint8_t>(pixels, pixels + 8));
  EXPECT_NE(texture.GetImage(), nullptr);
  // A managed texture is not entered in the device's register, unlike the dynamic one in the next
  // test.
  EXPECT_EQ(device->GetResources().TextureCount(), 0u);

  // A second call changes nothing; a texture without an image gets no device texture.
  IDirect3DTexture9* first = texture.mD3DTexture;
  device->CreateTexture(&texture, true);
  EXPECT_EQ(texture.mD3DTexture, first);
  CMTexture empty;
  device->CreateTexture(&empty, true);
  EXPECT_EQ(empty.mD3DTexture, nullptr);
}

TEST_F(TextureUpload, DynamicTexturesLiveInTheDefaultPoolAndAreRegistered) {
  // The device made in SetUp has its format list already, so it is replaced after the offer is cut
  // to two formats. Of these, A8R8G8B8 alone has the alpha that 0x4444 asks for.
  backend.Config().textureFormats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
  device.reset();
  Create();
  CMTexture texture(4, 4, 0x4444);
  texture.mFlags = CMTexture::FLAG_DYNAMIC;
  // The image is 16 pixels of 2 bytes. Each channel is 15, which widens to 255, so every byte of
  // the level must be 0xFF.
  std::fill(texture.GetImage(), texture.GetImage() + 32, 0xFF);
  device->CreateTexture(&texture, true);
  ASSERT_NE(texture.mD3DTexture, nullptr);
  D3DSURFACE_DESC desc{};
  texture.mD3DTexture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(desc.Usage, D3DUSAGE_DYNAMIC);
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  EXPECT_THAT(Level0(texture), ::testing::Each(0xFF));
  EXPECT_EQ(texture.GetImage(), nullptr);  // released after the upload
  // Direct3D 9 needs default-pool resources released before a device reset, so the device has to
  // know of them; Release takes the entry away again.
  EXPECT_EQ(device->GetResources().TextureCount(), 1u);
  texture.Release();
  EXPECT_EQ(device->GetResources().TextureCount(), 0u);
  EXPECT_EQ(texture.mD3DTexture, nullptr);
}

TEST_F(TextureUpload, ReleasingTheBoundTextureUnbindsItAndForgetsTheCache) {
  CMTexture texture(2, 2, 0x8888);
  device->CreateTexture(&texture, true);
  device->SetTexture(&texture);
  // The device remembers the texture it bound last. Release clears both that pointer and stage 0,
  // so neither refers to a texture that is gone.
  texture.Release();
  EXPECT_EQ(device->GetLastTexture(), nullptr);
  EXPECT_EQ(Recording().Texture(0), nullptr);
}

}  // namespace
