/*
 * Checks CDevice, which creates a CMDevice from the screen globals and settings and serves
 * screenshot requests as it presents. A request is a path written into mScreenshotPath. The next
 * Present() copies the back buffer, writes the file in the format chosen by a setting, empties the
 * path and then presents the frame. The tests compare the files with the back buffer's content,
 * and cover failed writes and an owner without a device.
 */
#include "engine/device/DeviceOwner.h"

#include "data/Tweak.h"
#include "engine/DeviceFixture.h"
#include "engine/device/ScreenGlobals.h"
#include "platform/gfx/GfxRecordingResources.h"
#include "support/ImageFile.h"
#include "support/TestPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

using testsupport::DecodeImageFile;
using testsupport::MakeTempDir;
using testsupport::ReadFileBytes;

namespace {

// The device owner on the recording backend, the screen at 16 x 8 so that files stay small.
class DeviceOwner : public DeviceFixture {
 protected:
  void SetUp() override {
    // The base fixture goes first because it installs the log hook that fills the captured lines,
    // which must be in place before an owner is made.
    DeviceFixture::SetUp();
    // The screen size is global to the whole test program, so it is saved here and put back in
    // TearDown.
    mWidth = gScreenWidth;
    mHeight = gScreenHeight;
    gScreenWidth = 16;
    gScreenHeight = 8;
    // The backend's window is given the same size as the screen globals, so the back buffer and
    // the 16 x 8 files agree.
    backend.Config().windowWidth = 16;
    backend.Config().windowHeight = 8;
    // Both settings start at 0 in each test, whatever an earlier one left behind.
    gTweak.Set(TWEAK_SCREEN_SHOT_OUTPUT, 0);
    gTweak.Set(TWEAK_SCREEN_CAPTURE, 0);
    folder = MakeTempDir("screens");
  }
  void TearDown() override {
    // The owner holds the device here, not the base fixture's pointer. It must be destroyed before
    // the base TearDown, which fails the test if backend objects are still alive.
    owner.reset();
    gScreenWidth = mWidth;
    gScreenHeight = mHeight;
    gTweak.Set(TWEAK_SCREEN_SHOT_OUTPUT, 0);
    DeviceFixture::TearDown();
  }

  void Make() { owner = std::make_unique<CDevice>(nullptr, true); }
  void Ask(const std::string& path) { std::strcpy(owner->mScreenshotPath, path.c_str()); }
  // Fills the back buffer with one colour.
  void Paint(D3DCOLOR colour) {
    IDirect3DDevice9* d = owner->GetDevice()->GetD3DDevice();
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(d->ColorFill(back, nullptr, colour), D3D_OK);
    // GetBackBuffer added a reference. Without this release the surface would count as a live
    // object at the end of the test.
    back->Release();
  }

  std::unique_ptr<CDevice> owner;
  std::string folder;

 private:
  std::uint32_t mWidth = 0;
  std::uint32_t mHeight = 0;
};

TEST_F(DeviceOwner, CreationFillsTheRecordFromTheScreenAndSettings) {
  // Must be set before Make(), since the owner reads it while creating the device. It is what
  // makes mLockableBackBuffer 1 below.
  gTweak.Set(TWEAK_SCREEN_CAPTURE, 1);
  Make();
  EXPECT_TRUE(owner->IsActive());
  ASSERT_NE(owner->GetDevice(), nullptr);
  EXPECT_EQ(gDeviceParams.mWidth, 16u);
  EXPECT_EQ(gDeviceParams.mDepth, 32u);
  EXPECT_EQ(gDeviceParams.mWindowed, 1u);
  EXPECT_EQ(gDeviceParams.mLockableBackBuffer, 1u);
  EXPECT_EQ(gDeviceParams.mMultithreaded, 1u);
  EXPECT_EQ(gDeviceParams.mStencil, 0u);
  EXPECT_EQ(owner->mScreenshotPath[0], '\0');
  EXPECT_EQ(owner->mScreenshotSurface, nullptr);
  EXPECT_THAT(lines, ::testing::Contains("Creating Device....."));
}

TEST_F(DeviceOwner, PresentWritesTheScreenshotFirstThenPresentsAndServesARequestOnce) {
  Make();
  Paint(0xFF336699u);
  const std::string path = folder + "/Screen_00000000.tga";
  Ask(path);
  backend.ClearLog();
  owner->Present();
  std::vector<std::string> log = backend.Log();
  // The order matters because the back buffer need not keep its content once it has been
  // presented, so the copy has to be taken first.
  auto copy = std::find(log.begin(), log.end(), "GetRenderTargetData()");
  auto present = std::find(log.begin(), log.end(), "Present()");
  ASSERT_NE(copy, log.end());
  ASSERT_NE(present, log.end());
  EXPECT_LT(copy, present);
  EXPECT_EQ(owner->mScreenshotPath[0], '\0');
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels = DecodeImageFile(path, w, h);
  ASSERT_EQ(pixels.size(), 16u * 8u);
  EXPECT_EQ(pixels[0], 0xFF336699u);
  EXPECT_EQ(pixels.back(), 0xFF336699u);

  // The next frame writes nothing: the request was served.
  std::filesystem::remove(path);
  owner->Present();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(Recording().PresentCount(), 2u);
}

TEST_F(DeviceOwner, APathWrittenTwiceBeforeAFrameEndsGivesOneFile) {
  Make();
  Ask(folder + "/first.tga");
  // Overwrites the first path in the same buffer. There is no queue, so only the last request
  // before Present() counts.
  Ask(folder + "/second.tga");
  owner->Present();
  EXPECT_FALSE(std::filesystem::exists(folder + "/first.tga"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/second.tga"));
}

TEST_F(DeviceOwner, TheSettingChoosesTheFileFormat) {
  struct Case {
    int setting;
    const char* magic;  // the file's first bytes
  };
  Make();
  // Setting 5 has no format of its own and gives the same first bytes as 0, the TGA file.
  for (const Case& c : {Case{0, "\x00\x00\x02"}, Case{1, "\xFF\xD8"}, Case{2, "\x89PNG"}, Case{5, "\x00\x00\x02"}}) {
    SCOPED_TRACE(c.setting);
    gTweak.Set(TWEAK_SCREEN_SHOT_OUTPUT, c.setting);
    // The name has no extension, so the format can only come from the setting.
    const std::string path = folder + "/shot" + std::to_string(c.setting);
    Ask(path);
    owner->Present();
    std::string bytes = ReadFileBytes(path);
    // The TGA bytes begin with zero, where strlen would stop and return 0, so their length is
    // given as 3. For the others strlen gives 2 and 4.
    const std::size_t length = c.magic[0] ? std::strlen(c.magic) : 3;
    ASSERT_GE(bytes.size(), length);
    EXPECT_EQ(bytes.substr(0, length), std::string(c.magic, length));
  }
}

TEST_F(DeviceOwner, ScreenshotsNeedNoLockableBackBuffer) {
  Make();  // ScreenCapture 0
  IDirect3DDevice9* d = owner->GetDevice()->GetD3DDevice();
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DLOCKED_RECT locked{};
  // Proves that this back buffer really refuses a lock, so the screenshot below must have gone
  // through a copy in another surface.
  EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL);
  back->Release();
  Ask(folder + "/locked.tga");
  owner->Present();
  EXPECT_TRUE(std::filesystem::exists(folder + "/locked.tga"));
  // The surface made by the first screenshot is kept for the next.
  IDirect3DSurface9* kept = owner->mScreenshotSurface;
  ASSERT_NE(kept, nullptr);
  Ask(folder + "/again.tga");
  owner->Present();
  EXPECT_EQ(owner->mScreenshotSurface, kept);
}

TEST_F(DeviceOwner, AnUnwritablePathIsSilentAndNotRetried) {
  Make();
  Ask(folder + "/no such folder/shot.tga");
  owner->Present();
  // The path is emptied even when the write fails. Otherwise each later frame would try the same
  // file again.
  EXPECT_EQ(owner->mScreenshotPath[0], '\0');
  EXPECT_EQ(Recording().PresentCount(), 1u);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(DeviceOwner, AnInactiveOwnerNeitherWritesNorPresents) {
  backend.Config().direct3DAvailable = false;
  Make();
  EXPECT_FALSE(owner->IsActive());
  Ask(folder + "/never.tga");
  owner->Present();
  EXPECT_FALSE(std::filesystem::exists(folder + "/never.tga"));
  EXPECT_EQ(backend.CallCount("Present"), 0u);
}

// Each file decodes to what the back buffer holds (on the OpenGL backend too, see
// tests/CMakeLists.txt); JPEG within its loss.
TEST_F(DeviceOwner, ScreenshotsDecodeToTheBackBuffer) {
  Make();
  ASSERT_TRUE(owner->IsActive());
  IDirect3DDevice9* d = owner->GetDevice()->GetD3DDevice();
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  // Four bands of colour over a dark ground.
  ASSERT_EQ(d->ColorFill(back, nullptr, 0xFF204060u), D3D_OK);
  const D3DCOLOR bands[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  for (int i = 0; i < 4; ++i) {
    // The right and bottom edges are exclusive: band 1 covers columns 4 to 7 and rows 0 to 3. The
    // lower four rows keep the ground colour.
    const D3DRECT band = {i * 4, 0, i * 4 + 4, 4};
    ASSERT_EQ(d->ColorFill(back, &band, bands[i]), D3D_OK);
  }
  // What the back buffer holds, read back through the facade.
  IDirect3DSurface9* copy = nullptr;
  // GetRenderTargetData needs a system memory surface with the size and format of the source.
  ASSERT_EQ(d->CreateOffscreenPlainSurface(16, 8, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy), D3D_OK);
  ASSERT_EQ(d->GetRenderTargetData(back, copy), D3D_OK);
  back->Release();
  std::vector<std::uint32_t> expected(16 * 8);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  for (int y = 0; y < 8; ++y) {
    // Rows are copied one at a time because Pitch, the distance between rows in bytes, may be
    // larger than the 64 bytes of pixels in a row.
    std::memcpy(&expected[y * 16], static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, 16 * 4);
  }
  copy->UnlockRect();
  copy->Release();
  // The top byte of X8R8G8B8 carries no meaning, so it is forced to opaque to make whole pixels
  // comparable.
  for (std::uint32_t& p : expected) p |= 0xFF000000u;
  EXPECT_EQ(expected[0], 0xFFFF0000u);
  // Index 127, the bottom right pixel, lies below the bands and shows that the picture is not
  // upside down.
  EXPECT_EQ(expected[7 * 16 + 15], 0xFF204060u);

  struct Case {
    int setting;
    const char* name;
    int tolerance;  // per channel; JPEG is lossy
  };
  // The picture is painted only once, so the second and third files rely on the back buffer
  // keeping its content through Present() here.
  for (const Case& c : {Case{0, "shot.tga", 0}, Case{2, "shot.png", 0}, Case{1, "shot.jpg", 48}}) {
    SCOPED_TRACE(c.name);
    gTweak.Set(TWEAK_SCREEN_SHOT_OUTPUT, c.setting);
    Ask(folder + "/" + c.name);
    owner->Present();
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels = DecodeImageFile(folder + "/" + c.name, w, h);
    ASSERT_EQ(pixels.size(), expected.size());
    long total = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      // Shifts 0, 8 and 16 pick blue, green and red. Alpha is left out of the comparison.
      for (int shift = 0; shift < 24; shift += 8) {
        int diff = static_cast<int>((pixels[i] >> shift) & 0xFF) - static_cast<int>((expected[i] >> shift) & 0xFF);
        diff = diff < 0 ? -diff : diff;
        total += diff;
        ASSERT_LE(diff, c.tolerance) << "pixel " << i;
      }
    }
    if (c.tolerance > 0) {
      // The sum runs over 128 * 3 = 384 channel values and the division drops the remainder, so a
      // total of up to 3071 passes. This catches a picture that is slightly wrong everywhere,
      // which the limit of 48 for one channel would let through.
      EXPECT_LT(total / static_cast<long>(pixels.size() * 3), 8);  // mean error
    }
  }
}

}  // namespace
