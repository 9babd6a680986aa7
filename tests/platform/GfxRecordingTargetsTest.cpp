// The facade's render targets, colour fills, read-back and image files on the recording
// backend, which keeps their bytes.
#include "platform/gfx/GfxBackend.h"
#include "platform/gfx/GfxD3DX.h"
#include "platform/gfx/GfxFormats.h"
#include "platform/gfx/GfxImageFile.h"
#include "platform/gfx/GfxRecordingBackend.h"
#include "platform/gfx/GfxRecordingDevice.h"
#include "platform/os/OsFiles.h"
#include "support/ImageFile.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// Gives each test a device with an 8 by 4 back buffer on the recording backend. Tests act through
// the Direct3D interfaces and check the outcome either there or through backend.Device().
class RecordingTargets : public ::testing::Test {
 protected:
  // A failed assertion here skips the test body, but TearDown still runs. That is why the pointers
  // start as null and are tested before their release.
  void SetUp() override {
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params{};
    params.Windowed = 1;
    params.BackBufferWidth = 8;
    params.BackBufferHeight = 4;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.EnableAutoDepthStencil = 1;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                &params, &device),
              D3D_OK);
  }
  void TearDown() override {
    if (device) device->Release();
    if (d3d) d3d->Release();
    // The count is taken after the device and the Direct3D object are released, so a surface or
    // texture that a test forgot to release shows up here.
    EXPECT_EQ(backend.LiveResourceCount(), 0u);
  }
  // The first pixel of a system-memory copy of a render target.
  std::uint32_t FirstPixel(IDirect3DSurface9* target) {
    // The copy takes its size and format from the target, because GetRenderTargetData refuses a
    // destination that does not match its source.
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy),
              D3D_OK);
    EXPECT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
    D3DLOCKED_RECT locked{};
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    std::uint32_t pixel = 0;
    // Four bytes are copied whatever the format. With 16-bit pixels the upper half belongs to the
    // next pixel in the row, so the caller has to mask it off.
    std::memcpy(&pixel, locked.pBits, 4);
    copy->UnlockRect();
    copy->Release();
    return pixel;
  }

  // Declared before scope, which takes its address. Members are destroyed in reverse order, so the
  // scope ends while the backend still exists.
  GfxRecordingBackend backend;
  GfxBackendScope scope{&backend};
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
};

TEST_F(RecordingTargets, RenderTargetsSwitchAndResetTheViewport) {
  GfxRecordingDevice& r = *backend.Device();
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture), D3D_OK);
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
  ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
  EXPECT_EQ(r.RenderTarget(), level);
  // The texture is 16 wide and the back buffer 8, so a viewport left over from the previous target
  // would be noticed.
  EXPECT_EQ(r.Viewport().Width, 16u);
  EXPECT_EQ(device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);  // target 0 is never none
  EXPECT_EQ(device->SetRenderTarget(1, level), D3DERR_INVALIDCALL);    // one target at a time

  // No depth buffer, then the automatic one back.
  IDirect3DSurface9* depth = nullptr;
  // The reference held in depth lets the same surface be bound again after the device has let go
  // of it.
  ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
  EXPECT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
  EXPECT_FALSE(r.AutoDepthStencil());
  IDirect3DSurface9* none = nullptr;
  EXPECT_EQ(device->GetDepthStencilSurface(&none), D3DERR_NOTFOUND);
  EXPECT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
  EXPECT_TRUE(r.AutoDepthStencil());
  depth->Release();

  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  ASSERT_EQ(device->SetRenderTarget(0, back), D3D_OK);
  // The recorder reports the back buffer as a null target, although SetRenderTarget itself refuses
  // null. The viewport shrinks from 16 by 16 to the back buffer's 8 by 4.
  EXPECT_EQ(r.RenderTarget(), nullptr);
  EXPECT_EQ(r.Viewport().Width, 8u);
  EXPECT_EQ(r.Viewport().Height, 4u);
  // A managed texture is no render target.
  IDirect3DTexture9* plain = nullptr;
  IDirect3DSurface9* plainLevel = nullptr;
  // The format is the one accepted for the render target above. What differs is the usage of 0 and
  // the managed pool, so the refusal does not come from the format.
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &plain), D3D_OK);
  ASSERT_EQ(plain->GetSurfaceLevel(0, &plainLevel), D3D_OK);
  EXPECT_EQ(device->SetRenderTarget(0, plainLevel), D3DERR_INVALIDCALL);
  plainLevel->Release();
  plain->Release();
  back->Release();
  level->Release();
  texture->Release();
}

TEST_F(RecordingTargets, ColourFillsAndReadBackKeepTheBytes) {
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  // A null rectangle fills the whole surface, which includes the top left pixel that FirstPixel
  // reads.
  ASSERT_EQ(device->ColorFill(back, nullptr, 0xFF112233u), D3D_OK);
  EXPECT_EQ(FirstPixel(back), 0xFF112233u);
  // The edges are left 6, top 2, right 9 and bottom 4. Only the right edge passes the 8 by 4
  // surface, and the call is refused instead of being clipped.
  const D3DRECT outside = {6, 2, 9, 4};
  EXPECT_EQ(device->ColorFill(back, &outside, 0), D3DERR_INVALIDCALL);

  // A 5-6-5 render target keeps each channel's top bits.
  IDirect3DTexture9* texture = nullptr;
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(device->CreateTexture(2, 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &texture), D3D_OK);
  ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
  ASSERT_EQ(device->ColorFill(level, nullptr, 0xFFFF8000u), D3D_OK);
  // Red 0xFF keeps five bits as 31, green 0x80 keeps six bits as 32, and blue is 0. 31 << 11 is
  // 0xF800 and 32 << 5 is 0x0400, together 0xFC00.
  EXPECT_EQ(FirstPixel(level) & 0xFFFF, 0xFC00u);

  // Read-back wants a system-memory surface of the same size and format.
  IDirect3DSurface9* wrong = nullptr;
  // This surface has the back buffer's size but lies in the default pool. The next one lies in
  // system memory but is 4 wide instead of 8.
  ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 4, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &wrong), D3D_OK);
  EXPECT_EQ(device->GetRenderTargetData(back, wrong), D3DERR_INVALIDCALL);
  wrong->Release();
  ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &wrong), D3D_OK);
  EXPECT_EQ(device->GetRenderTargetData(back, wrong), D3DERR_INVALIDCALL);
  wrong->Release();
  level->Release();
  texture->Release();
  back->Release();
}

TEST_F(RecordingTargets, TheBackBufferLocksOnlyWhenAskedForAndGoesWithAReset) {
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DLOCKED_RECT locked{};
  // SetUp passed no presentation flags, so this back buffer was not created as lockable.
  EXPECT_EQ(back->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
  // Direct3D 9 does not allow a Reset while a back buffer reference is held, so it goes first. The
  // variable keeps its old value, which lets the next check show that a failed GetBackBuffer
  // writes null.
  back->Release();
  EXPECT_EQ(device->GetBackBuffer(0, 1, D3DBACKBUFFER_TYPE_MONO, &back), D3DERR_INVALIDCALL);
  EXPECT_EQ(back, nullptr);

  D3DPRESENT_PARAMETERS params{};
  params.Windowed = 1;
  params.BackBufferWidth = 8;
  params.BackBufferHeight = 4;
  // With this flag the same LockRect call that was refused above succeeds after the reset.
  params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  ASSERT_EQ(device->Reset(&params), D3D_OK);
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  EXPECT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
  back->UnlockRect();
  back->Release();
}

TEST_F(RecordingTargets, StatesWhoseValueIsAllOnesCanBeSet) {
  GfxRecordingDevice& r = *backend.Device();
  // Direct3D 9 starts the texture factor and the stencil mask at 0xFFFFFFFF, so that value has to
  // count as ordinary data and cannot mark a state as unknown.
  EXPECT_EQ(device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80402010u), D3D_OK);
  EXPECT_EQ(r.RenderState(D3DRS_TEXTUREFACTOR), 0x80402010u);
  EXPECT_EQ(device->SetRenderState(D3DRS_STENCILMASK, 0x0Fu), D3D_OK);
  EXPECT_EQ(device->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0xFFFFFFFFu), D3D_OK);
  EXPECT_EQ(device->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0), D3D_OK);
  // Direct3D 9 defines no render state 1, so unknown states must still be refused.
  EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(1), 0), D3DERR_INVALIDCALL);
}

TEST_F(RecordingTargets, SurfacesSaveAsImageFiles) {
  const std::string folder = testsupport::MakeTempDir("d3dxsave");
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(3, 2, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
  // Two rows of three pixels. The alphas include 0x80 and 0, so a writer that drops alpha or
  // multiplies the colours by it would be caught.
  const std::uint32_t pixels[6] = {0xFFFF0000u, 0x8000FF00u, 0x000000FFu, 0xFF102030u, 0xFFFFFFFFu, 0xFF000000u};
  for (int y = 0; y < 2; ++y) {
    // A row holds 12 bytes of pixels, 3 times 4, but the next one starts Pitch bytes further on,
    // which may be more.
    std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, pixels + y * 3, 12);
  }
  surface->UnlockRect();
  for (D3DXIMAGE_FILEFORMAT format : {D3DXIFF_TGA, D3DXIFF_PNG}) {
    SCOPED_TRACE(format);
    // The name has no extension, so the format argument has to decide what is written. The number
    // in it keeps the two files apart.
    const std::string path = folder + "/image" + std::to_string(format);
    ASSERT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), format, surface, nullptr, nullptr), D3D_OK);
    int w = 0, h = 0;
    std::vector<std::uint32_t> decoded = testsupport::DecodeImageFile(path, w, h);
    ASSERT_EQ(decoded.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(decoded[i], pixels[i]) << i;  // alpha kept, rows in order
  }
  EXPECT_EQ(D3DXSaveSurfaceToFileA((folder + "/x.bmp").c_str(), D3DXIFF_BMP, surface, nullptr, nullptr),
            D3DERR_INVALIDCALL);
  // A file that cannot be written is a failure and leaves nothing behind.
  EXPECT_NE(D3DXSaveSurfaceToFileA((folder + "/missing/x.png").c_str(), D3DXIFF_PNG, surface, nullptr, nullptr),
            D3D_OK);
  surface->Release();
  // Just the TGA and the PNG may be here. An x.bmp from the refused format or a newly made
  // "missing" folder would raise the count.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2u);
}

TEST(GfxFormats, PackAndUnpackEveryColourFormat) {
  struct Case {
    D3DFORMAT format;
    D3DCOLOR colour;
    std::uint32_t packed;  // the pixel's bytes as a little-endian word
    D3DCOLOR back;         // unpacked again
  };
  // The X formats store their unused bits as ones and come back with alpha 0xFF. A1R5G5B5 keeps
  // only the top bit of alpha, so 0x7F comes back as 0. Four-bit channels widen by repeating the
  // digit: 0xC becomes 0xCC.
  const Case cases[] = {
      {D3DFMT_A8R8G8B8, 0x80112233u, 0x80112233u, 0x80112233u},
      {D3DFMT_X8R8G8B8, 0x80112233u, 0xFF112233u, 0xFF112233u},
      {D3DFMT_R8G8B8, 0x80112233u, 0x112233u, 0xFF112233u},
      {D3DFMT_R5G6B5, 0xFFFFFFFFu, 0xFFFFu, 0xFFFFFFFFu},
      {D3DFMT_R5G6B5, 0xFF180C18u, 0x1863u, 0xFF180C18u},  // 3, 3, 3 widen to 24, 12, 24
      {D3DFMT_A1R5G5B5, 0x7FFFFFFFu, 0x7FFFu, 0x00FFFFFFu},
      {D3DFMT_X1R5G5B5, 0x00FF0000u, 0xFC00u, 0xFFFF0000u},
      {D3DFMT_A4R4G4B4, 0x8844CC00u, 0x84C0u, 0x8844CC00u},
      {D3DFMT_X4R4G4B4, 0x00FFFFFFu, 0xFFFFu, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    std::uint8_t pixel[4] = {};
    ASSERT_TRUE(GfxPackColour(c.format, c.colour, pixel));
    std::uint32_t word = 0;
    // Only the pixel's own bytes are copied, 2 for the 16-bit formats and 3 for R8G8B8, and the
    // rest of word stays 0. The comparison with packed relies on a little-endian machine.
    std::memcpy(&word, pixel, GfxFormatBitsPerPixel(c.format) / 8);
    EXPECT_EQ(word, c.packed);
    D3DCOLOR back = 0;
    ASSERT_TRUE(GfxUnpackColour(c.format, pixel, back));
    EXPECT_EQ(back, c.back);
  }
  std::uint8_t pixel[4];
  D3DCOLOR colour;
  // DXT1 stores blocks of 4 by 4 pixels and L8 only luminance. Both are turned down through the
  // return value.
  EXPECT_FALSE(GfxPackColour(D3DFMT_DXT1, 0, pixel));
  EXPECT_FALSE(GfxUnpackColour(D3DFMT_L8, pixel, colour));
}

TEST(OsFiles, AtomicWritesReplaceWholeOrNotAtAll) {
  const std::string folder = testsupport::MakeTempDir("atomic");
  const std::string path = folder + "/file.bin";
  ASSERT_TRUE(OsWriteFileAtomically(path.c_str(), "first", 5));
  ASSERT_TRUE(OsWriteFileAtomically(path.c_str(), "second!", 7));
  EXPECT_EQ(testsupport::ReadFileBytes(path), "second!");
  // A link in the way is replaced, never written through.
  const std::string other = folder + "/other.bin";
  testsupport::WriteFileBytes(other, "untouched");
  // create_symlink fails when the name is already taken, so the regular file has to go first.
  std::filesystem::remove(path);
  std::filesystem::create_symlink(other, path);
  ASSERT_TRUE(OsWriteFileAtomically(path.c_str(), "new", 3));
  EXPECT_EQ(testsupport::ReadFileBytes(other), "untouched");
  EXPECT_EQ(testsupport::ReadFileBytes(path), "new");
  // The write does not create the absent folder; the count below would include it.
  EXPECT_FALSE(OsWriteFileAtomically((folder + "/none/file.bin").c_str(), "x", 1));
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2u);  // no temporary file left
}

}  // namespace
