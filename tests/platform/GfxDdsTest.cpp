// Our DDS reader and the D3DX texture loaders over it, on the recording backend: headers are
// checked before anything is made, stored levels are copied as they are when the device
// takes the format, and decoded into A8R8G8B8 (DXT blocks exactly as libsquish decodes them)
// when it does not.
#include "platform/gfx/GfxBackend.h"
#include "platform/gfx/GfxD3DX.h"
#include "platform/gfx/GfxDds.h"
#include "platform/gfx/GfxDxt.h"
#include "platform/gfx/GfxFormats.h"
#include "platform/gfx/GfxRecordingBackend.h"
#include "platform/gfx/GfxRecordingResources.h"
#include "support/ImageFiles.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <vector>

namespace {

using testsupport::DdsFile;
using testsupport::DdsLayout;
using Bytes = std::vector<std::uint8_t>;

// Bytes that vary from one to the next without a pattern a decoder could hide behind.
Bytes Noise(std::size_t count, std::uint32_t seed) {
  Bytes bytes(count);
  for (std::uint8_t& b : bytes) {
    // The product wraps modulo 2^32, as unsigned arithmetic does, so a seed gives the same bytes
    // on every run. The top byte is taken because the low bits of such a generator repeat after
    // short cycles.
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  return bytes;
}

// What libsquish decodes from packed blocks, as B, G, R, A rows.
Bytes SquishBgra(int flags, const Bytes& blocks, std::uint32_t width, std::uint32_t height) {
  Bytes rgba(std::size_t{width} * height * 4);
  squish::DecompressImage(rgba.data(), static_cast<int>(width), static_cast<int>(height), blocks.data(), flags);
  // libsquish writes R, G, B, A, while A8R8G8B8 lies in memory as B, G, R, A. Swapping bytes 0 and
  // 2 of each pixel lets the result be compared directly with a texture level.
  for (std::size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
  return rgba;
}

// Partly filled 4 x 4 blocks are stored whole, so both sides round up: 6 x 5 with 8-byte blocks is
// 2 * 2 * 8 = 32 bytes.
std::uint32_t BlockBytes(std::uint32_t width, std::uint32_t height, std::uint32_t block) {
  return ((width + 3) / 4) * ((height + 3) / 4) * block;
}

// Gives each test a device on a fresh recording backend. A texture that a test loads must be
// released before the test ends, or TearDown finds it among the live resources.
class Dds : public ::testing::Test {
 protected:
  void SetUp() override {
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params{};
    params.Windowed = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                &params, &device),
              D3D_OK);
  }
  // GoogleTest runs this even when an ASSERT in SetUp has failed, so either pointer may still be
  // null. The count is read after both releases, so that nothing the device holds is mistaken for
  // a leak.
  void TearDown() override {
    if (device) device->Release();
    if (d3d) d3d->Release();
    EXPECT_EQ(backend.LiveResourceCount(), 0u);
  }
  // Replaces the whole list of texture formats, so DXT, R8G8B8 and A1R5G5B5 files have to be
  // converted. Call it before Load; it takes effect although the device already exists.
  void WithoutCompressedTextures() {
    backend.Config().textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
  }
  // Leaves the size, level count and format to the file, so the result shows what the loader chose
  // by itself. mipFilter also carries the number of stored levels to skip.
  HRESULT Load(const Bytes& file, IDirect3DTexture9** texture, std::uint32_t mipFilter = D3DX_DEFAULT,
               D3DXIMAGE_INFO* info = nullptr) {
    return D3DXCreateTextureFromFileInMemoryEx(device, file.data(), static_cast<std::uint32_t>(file.size()),
                                               D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                               D3DPOOL_MANAGED, D3DX_DEFAULT, mipFilter, 0, info, nullptr, texture);
  }
  // The bytes of a level, one packed row after another (the recording backend packs them).
  static Bytes Level(IDirect3DBaseTexture9* texture, std::uint32_t level, std::uint32_t face = 0) {
    if (auto* cube = dynamic_cast<GfxRecordingCubeTexture*>(texture)) return cube->Face(face).Bytes(level);
    return dynamic_cast<GfxRecordingTexture*>(texture)->Levels().Bytes(level);
  }
  static D3DFORMAT FormatOf(IDirect3DTexture9* texture) {
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    return desc.Format;
  }

  GfxRecordingBackend backend;
  // Holds a pointer to backend, so it is declared after it: members are destroyed in reverse
  // order, and the scope ends while the backend still exists.
  GfxBackendScope scope{&backend};
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
};

TEST_F(Dds, HeadersAreCheckedBeforeAnythingIsMade) {
  // A mip count of 0 is read as one level: dxt1(4, 4, 0) with a single 8-byte block is among the
  // accepted rows.
  auto dxt1 = [](std::uint32_t w, std::uint32_t h, std::uint32_t mips) {
    DdsLayout l;
    l.width = w, l.height = h, l.mipCount = mips, l.fourCC = testsupport::kFourCCDxt1;
    return l;
  };
  struct Case {
    const char* what;
    Bytes file;
    bool accepted;
  };
  DdsLayout twelveBits;
  twelveBits.bitCount = 12;
  DdsLayout maskPastThePixel;
  maskPastThePixel.bitCount = 16;
  maskPastThePixel.alpha = 0x10000;
  DdsLayout dxt2 = dxt1(4, 4, 0);
  dxt2.fourCC = 0x32545844;
  DdsLayout partialCube = dxt1(4, 4, 0);
  partialCube.cube = true;
  // Five face bits instead of six. The row using it still carries data for six faces, so the
  // refusal has to come from the flags and not from the length.
  partialCube.cubeFaces = 0x7C00;
  DdsLayout oblongCube = dxt1(8, 4, 0);
  oblongCube.cube = true;
  DdsLayout wholeCube = dxt1(4, 4, 0);
  wholeCube.cube = true;
  Bytes badMagic = DdsFile(dxt1(4, 4, 0), Bytes(8));
  badMagic[0] = 'X';
  const Bytes whole = DdsFile(dxt1(4, 4, 0), Bytes(8));
  Bytes volume = whole;
  // The little-endian flag word at byte 112 (4 bytes of magic, then offset 108 in the header) gets
  // 0x20 in its third byte, which sets 0x00200000.
  volume[112] = 0x00, volume[113] = 0x00, volume[114] = 0x20;  // the volume bit
  // An 8 x 4 DXT1 chain is two blocks, then one each for 4 x 2, 2 x 1 and 1 x 1: 16 + 8 + 8 + 8 =
  // 40 bytes, so 39 is cut short and no size is left for a fifth level. The claimed 8192 square
  // would need 2048 * 2048 * 8 bytes and brings 64. The 8200 wide file carries all its 2050
  // blocks, so its length cannot be what refuses it.
  const std::vector<Case> cases = {
      {"one DXT1 block", DdsFile(dxt1(4, 4, 0), Bytes(8)), true},
      {"a full DXT1 chain 8x4", DdsFile(dxt1(8, 4, 4), Bytes(16 + 8 + 8 + 8)), true},
      {"a chain one level too long", DdsFile(dxt1(8, 4, 5), Bytes(16 + 8 + 8 + 8 + 8)), false},
      {"a chain cut short", DdsFile(dxt1(8, 4, 4), Bytes(16 + 8 + 8 + 7)), false},
      {"8192 square, claimed", DdsFile(dxt1(8192, 8192, 0), Bytes(64)), false},
      {"wider than 8192", DdsFile(dxt1(8200, 4, 0), Bytes(BlockBytes(8200, 4, 8))), false},
      {"width 0", DdsFile(dxt1(0, 4, 0), Bytes(8)), false},
      {"a whole cube", DdsFile(wholeCube, Bytes(6 * 8)), true},
      {"a cube missing a face's bytes", DdsFile(wholeCube, Bytes(5 * 8 + 7)), false},
      {"a cube without all faces", DdsFile(partialCube, Bytes(6 * 8)), false},
      {"an oblong cube", DdsFile(oblongCube, Bytes(6 * 16)), false},
      {"a volume", volume, false},
      {"DXT2", DdsFile(dxt2, Bytes(16)), false},
      {"12-bit pixels", DdsFile(twelveBits, Bytes(64)), false},
      {"a mask past the pixel", DdsFile(maskPastThePixel, Bytes(32)), false},
      {"the wrong magic", badMagic, false},
      {"a header cut short", Bytes(whole.begin(), whole.begin() + 100), false},
  };
  for (const Case& c : cases) {
    GfxDdsInfo info;
    EXPECT_EQ(GfxReadDdsHeader(c.file.data(), c.file.size(), info), c.accepted) << c.what;
    D3DXIMAGE_INFO image{};
    EXPECT_EQ(GfxSucceeded(D3DXGetImageInfoFromFileInMemory(c.file.data(), static_cast<std::uint32_t>(c.file.size()),
                                                            &image)),
              c.accepted)
        << c.what;
  }
  EXPECT_EQ(backend.CallCount("CreateTexture"), 0u);
}

TEST_F(Dds, DxtBlocksDecodeExactlyAsLibsquishDecodesThem) {
  WithoutCompressedTextures();
  struct Case {
    std::uint32_t fourCC;
    int flags;
    std::uint32_t block;
  };
  for (const Case& c : {Case{testsupport::kFourCCDxt1, squish::kDxt1, 8}, Case{testsupport::kFourCCDxt3, squish::kDxt3, 16},
                        Case{testsupport::kFourCCDxt5, squish::kDxt5, 16}}) {
    // 6 x 5 does not fill its blocks: the pixels beyond the image are dropped.
    const std::uint32_t w = 6, h = 5;
    Bytes blocks = Noise(BlockBytes(w, h, c.block), c.fourCC);
    if (c.block == 8) {
      // A three-colour block: colour 0 not above colour 1, index 3 is transparent black.
      const std::uint8_t threeColour[8] = {0x00, 0x10, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xE4};
      // Replaces the first block, since noise need not contain this mode. The colours read 0x1000
      // and 0xF800, and the first index byte, 0xFF, gives all four pixels of the top row index 3.
      // DXT3 and DXT5 colour blocks have no such mode.
      std::copy(threeColour, threeColour + 8, blocks.begin());
    }
    DdsLayout layout;
    layout.width = w, layout.height = h, layout.fourCC = c.fourCC;
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(Load(DdsFile(layout, blocks), &texture), D3D_OK);
    EXPECT_EQ(FormatOf(texture), D3DFMT_A8R8G8B8);
    EXPECT_EQ(Level(texture, 0), SquishBgra(c.flags, blocks, w, h)) << c.block;
    if (c.block == 8) {
      const Bytes decoded = Level(texture, 0);
      // Pixel 3 of the top row is bytes 12 to 15. Checking it against plain zeros keeps this case
      // from resting on libsquish alone.
      EXPECT_EQ(Bytes(decoded.begin() + 12, decoded.begin() + 16), Bytes(4, 0)) << "pixel (3, 0) is transparent black";
    }
    texture->Release();
  }
}

TEST_F(Dds, ADeviceThatTakesTheFormatGetsTheStoredLevels) {
  // A DXT5 chain 8 x 8, 4 x 4, 2 x 2, 1 x 1: one block a level below the first.
  const Bytes blocks = Noise(64 + 16 + 16 + 16, 5);
  DdsLayout layout;
  layout.width = layout.height = 8, layout.mipCount = 4, layout.fourCC = testsupport::kFourCCDxt5;
  IDirect3DTexture9* texture = nullptr;
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(Load(DdsFile(layout, blocks), &texture, D3DX_DEFAULT, &info), D3D_OK);
  EXPECT_EQ(FormatOf(texture), D3DFMT_DXT5);
  ASSERT_EQ(texture->GetLevelCount(), 4u);
  EXPECT_EQ(Level(texture, 0), Bytes(blocks.begin(), blocks.begin() + 64));
  EXPECT_EQ(Level(texture, 3), Bytes(blocks.end() - 16, blocks.end()));
  EXPECT_EQ(info.Width, 8u);
  EXPECT_EQ(info.MipLevels, 4u);
  EXPECT_EQ(info.Format, D3DFMT_DXT5);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
  texture->Release();

  // Skipping two stored levels starts from the 2 x 2 one.
  ASSERT_EQ(Load(DdsFile(layout, blocks), &texture, D3DX_SKIP_DDS_MIP_LEVELS(2, D3DX_FILTER_NONE)), D3D_OK);
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 2u);
  EXPECT_EQ(texture->GetLevelCount(), 2u);
  // Levels start at bytes 0, 64, 80 and 96. With two skipped, the new top level is the block from
  // 80 to 96, and only the 1 x 1 level is left below it.
  EXPECT_EQ(Level(texture, 0), Bytes(blocks.begin() + 80, blocks.begin() + 96));
  texture->Release();
  // Skipping every level leaves nothing to load.
  EXPECT_EQ(Load(DdsFile(layout, blocks), &texture, D3DX_SKIP_DDS_MIP_LEVELS(4, D3DX_FILTER_NONE)),
            D3DXERR_INVALIDDATA);
  // The pointer still held the texture released above, so null here shows that the failed load
  // writes it.
  EXPECT_EQ(texture, nullptr);
}

TEST_F(Dds, UncompressedPixelsAreReadByTheirMasks) {
  WithoutCompressedTextures();
  struct Case {
    const char* what;
    DdsLayout layout;
    Bytes pixels;          // two pixels
    D3DFORMAT format;      // what the texture gets
    Bytes level;           // its bytes
  };
  DdsLayout argb;  // the defaults: A8R8G8B8
  DdsLayout abgr;
  // Red now lies in the first byte and blue in the third, so stored 1, 2, 3, 4 means R 1, G 2, B
  // 3, A 4 and is expected back as 3, 2, 1, 4.
  abgr.red = 0xff, abgr.blue = 0xff0000;
  DdsLayout rgb565;
  rgb565.bitCount = 16, rgb565.red = 0xf800, rgb565.green = 0x7e0, rgb565.blue = 0x1f, rgb565.alpha = 0;
  DdsLayout a1r5g5b5;
  // The row's first pixel is 0x801F: alpha bit set and blue 31, giving FF 00 00 FF. The second is
  // 0x7FE0: alpha clear, red and green 31, giving 00 FF FF 00.
  a1r5g5b5.bitCount = 16, a1r5g5b5.red = 0x7c00, a1r5g5b5.green = 0x3e0, a1r5g5b5.blue = 0x1f, a1r5g5b5.alpha = 0x8000;
  DdsLayout grey;
  // Luminance sits under the red mask and is copied to all three colours; with an alpha mask of 0
  // the pixel becomes opaque.
  grey.bitCount = 8, grey.luminance = true, grey.red = 0xff, grey.green = grey.blue = grey.alpha = 0;
  DdsLayout rgb24;
  rgb24.bitCount = 24, rgb24.alpha = 0;
  const std::vector<Case> cases = {
      {"A8R8G8B8 as stored", argb, {1, 2, 3, 4, 5, 6, 7, 8}, D3DFMT_A8R8G8B8, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"A8B8G8R8 turned round", abgr, {1, 2, 3, 4, 5, 6, 7, 8}, D3DFMT_A8R8G8B8, {3, 2, 1, 4, 7, 6, 5, 8}},
      {"R5G6B5 as stored", rgb565, {0x23, 0x8C, 0xFF, 0xFF}, D3DFMT_R5G6B5, {0x23, 0x8C, 0xFF, 0xFF}},
      {"A1R5G5B5 widened", a1r5g5b5, {0x1F, 0x80, 0xE0, 0x7F}, D3DFMT_A8R8G8B8,
       {0xFF, 0, 0, 0xFF, 0, 0xFF, 0xFF, 0}},
      {"luminance to grey", grey, {0x40, 0xC0}, D3DFMT_A8R8G8B8, {0x40, 0x40, 0x40, 0xFF, 0xC0, 0xC0, 0xC0, 0xFF}},
      {"R8G8B8 without the device's taking it", rgb24, {1, 2, 3, 4, 5, 6}, D3DFMT_A8R8G8B8,
       {1, 2, 3, 0xFF, 4, 5, 6, 0xFF}},
  };
  for (Case c : cases) {
    c.layout.width = 2, c.layout.height = 1;
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(Load(DdsFile(c.layout, c.pixels), &texture), D3D_OK) << c.what;
    EXPECT_EQ(FormatOf(texture), c.format) << c.what;
    EXPECT_EQ(Level(texture, 0), c.level) << c.what;
    texture->Release();
  }
}

TEST_F(Dds, CubeMapsFillEveryFace) {
  DdsLayout layout;
  layout.width = layout.height = 4, layout.mipCount = 3, layout.cube = true, layout.fourCC = testsupport::kFourCCDxt1;
  const Bytes faces = Noise(6 * 3 * 8, 9);  // each face: 4 x 4, 2 x 2, 1 x 1, one block each
  const Bytes file = DdsFile(layout, faces);
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(device, file.data(), static_cast<std::uint32_t>(file.size()),
                                                    D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                    D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &cube),
            D3D_OK);
  ASSERT_EQ(cube->GetLevelCount(), 3u);
  for (std::uint32_t face = 0; face < 6; ++face) {
    for (std::uint32_t level = 0; level < 3; ++level) {
      // A face's whole mip chain comes before the next face: face 2, level 1 starts at (2 * 3 + 1)
      // * 8 = 56.
      const auto at = faces.begin() + (face * 3 + level) * 8;
      EXPECT_EQ(Level(cube, level, face), Bytes(at, at + 8)) << face << " " << level;
    }
  }
  cube->Release();
  // A cube is not a plain texture, nor a plain texture a cube.
  IDirect3DTexture9* texture = nullptr;
  EXPECT_EQ(Load(file, &texture), D3DXERR_INVALIDDATA);
  layout.cube = false;
  // Three levels of 8 bytes make a complete plain texture, so the cube loader refuses it for not
  // being a cube and not for its length.
  const Bytes plain = DdsFile(layout, Bytes(24));
  EXPECT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(device, plain.data(), static_cast<std::uint32_t>(plain.size()),
                                                    D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                    D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &cube),
            D3DXERR_INVALIDDATA);
}

TEST(Dxt, EncodedBlocksDecodeCloseToTheImage) {
  // The art tools' direction: colours along one line through each block, and a smooth alpha,
  // survive DXT5 within a few levels.
  const std::uint32_t w = 8, h = 8;
  Bytes bgra(w * h * 4);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &bgra[(y * w + x) * 4];
      // Across a block, blue moves in steps of 32 and green in steps of 16 while red stays put, so
      // the four colours are evenly spaced on one line, which a block's four-colour palette can
      // hold. The largest values are 224 and 112, so nothing wraps.
      p[0] = static_cast<std::uint8_t>(x * 32), p[1] = static_cast<std::uint8_t>(x * 16), p[2] = 128;
      p[3] = static_cast<std::uint8_t>(255 - y * 16);
    }
  }
  Bytes blocks(GfxFormatPitch(D3DFMT_DXT5, w) * GfxFormatRows(D3DFMT_DXT5, h));
  ASSERT_TRUE(GfxEncodeDxt(D3DFMT_DXT5, bgra.data(), w, h, w * 4, blocks.data()));
  Bytes back(bgra.size());
  ASSERT_TRUE(GfxDecodeDxt(D3DFMT_DXT5, blocks.data(), w, h, back.data(), w * 4));
  for (std::size_t i = 0; i < back.size(); ++i) EXPECT_NEAR(back[i], bgra[i], 12) << i;
  EXPECT_FALSE(GfxDecodeDxt(D3DFMT_A8R8G8B8, blocks.data(), w, h, back.data(), w * 4));
}

}  // namespace
