// The D3DX texture loaders: DDS files in memory become textures and cube textures.
#include "platform/gfx/GfxD3DX.h"

#include "platform/gfx/GfxDds.h"

#include <algorithm>

namespace {

// Describes the file as stored, not the texture made from it: a file 256 wide loaded with two
// levels skipped still reports 256. The loaders call this only after success, so a failed load
// leaves the caller's record untouched.
void Describe(const GfxDdsInfo& dds, D3DXIMAGE_INFO* info) {
  if (!info) return;
  info->Width = dds.width;
  info->Height = dds.height;
  info->Depth = 1;
  info->MipLevels = dds.levels;
  info->Format = dds.stored == D3DFMT_UNKNOWN ? D3DFMT_A8R8G8B8 : dds.stored;
  info->ResourceType = dds.faces == 6 ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE;
  info->ImageFileFormat = D3DXIFF_DDS;
}

// True for the values that leave a size or level count to the file; any other value is taken
// literally.
bool FromFile(std::uint32_t value) {
  return value == 0 || value == D3DX_DEFAULT || value == D3DX_DEFAULT_NONPOW2 || value == D3DX_FROM_FILE;
}

// What a load makes of a file: the stored level it starts from, the levels and the size.
struct Plan {
  std::uint32_t skip = 0;
  std::uint32_t levels = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  D3DFORMAT wanted = D3DFMT_UNKNOWN;  // the format asked for; UNKNOWN for the file's
};

// Checks the request against the header alone, so a bad one is refused before the device is asked
// for anything.
HRESULT MakePlan(const GfxDdsInfo& dds, std::uint32_t width, std::uint32_t height, std::uint32_t mipLevels,
                 D3DFORMAT format, std::uint32_t mipFilter, Plan& plan) {
  // D3DX_DEFAULT has every bit set and would otherwise decode as 31 levels to skip.
  if (mipFilter != D3DX_DEFAULT) {
    // Two skipped levels with the box filter arrive as 0x08000005; shifted right by 26 and masked,
    // that gives 2.
    plan.skip = (mipFilter >> D3DX_SKIP_DDS_MIP_LEVELS_SHIFT) & D3DX_SKIP_DDS_MIP_LEVELS_MASK;
  }
  // At least one level must remain, which also keeps the subtraction below from wrapping.
  if (plan.skip >= dds.levels) return D3DXERR_INVALIDDATA;
  // A 256 x 256 file with two levels skipped plans 64 x 64; a request for 256 is then refused,
  // while 64 or D3DX_DEFAULT passes.
  plan.width = GfxDdsLevelWidth(dds, plan.skip);
  plan.height = GfxDdsLevelHeight(dds, plan.skip);
  // Nothing is resampled: a size must be the stored one.
  if ((!FromFile(width) && width != plan.width) || (!FromFile(height) && height != plan.height)) {
    return D3DERR_INVALIDCALL;
  }
  plan.levels = dds.levels - plan.skip;
  // A count can only lower the number: with 9 stored levels and 2 skipped, asking for 3 gives 3
  // and asking for 20 gives 7.
  if (!FromFile(mipLevels)) plan.levels = std::min(plan.levels, mipLevels);
  if (format != D3DFMT_UNKNOWN && format != D3DFMT_A8R8G8B8 && format != dds.stored) return D3DERR_INVALIDCALL;
  plan.wanted = format;
  return D3D_OK;
}

// The formats to try in turn: the one asked for, else the file's own and then A8R8G8B8.
int Candidates(const GfxDdsInfo& dds, const Plan& plan, D3DFORMAT (&formats)[2]) {
  // An explicit format gets a single try, with no fallback if the device refuses it.
  if (plan.wanted != D3DFMT_UNKNOWN) {
    formats[0] = plan.wanted;
    return 1;
  }
  // A DXT1 file yields DXT1 and then A8R8G8B8; a file stored as A8R8G8B8 or as UNKNOWN yields
  // A8R8G8B8 alone. There is thus at least one candidate for the loaders to try.
  int count = 0;
  if (dds.stored != D3DFMT_UNKNOWN) formats[count++] = dds.stored;
  if (dds.stored != D3DFMT_A8R8G8B8) formats[count++] = D3DFMT_A8R8G8B8;
  return count;
}

}  // namespace

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, std::uint32_t size, D3DXIMAGE_INFO* info) {
  GfxDdsInfo dds;
  if (!GfxReadDdsHeader(static_cast<const std::uint8_t*>(data), size, dds)) return D3DXERR_INVALIDDATA;
  Describe(dds, info);
  return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, std::uint32_t size,
                                            std::uint32_t width, std::uint32_t height, std::uint32_t mipLevels,
                                            std::uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                            std::uint32_t /*filter*/, std::uint32_t mipFilter,
                                            D3DCOLOR /*colourKey*/, D3DXIMAGE_INFO* info, void* /*palette*/,
                                            IDirect3DTexture9** texture) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  // The output was cleared before this check, so every failure from here on leaves the caller with
  // null.
  if (!device) return D3DERR_INVALIDCALL;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  GfxDdsInfo dds;
  if (!GfxReadDdsHeader(bytes, size, dds) || dds.faces != 1) return D3DXERR_INVALIDDATA;
  Plan plan;
  if (HRESULT hr = MakePlan(dds, width, height, mipLevels, format, mipFilter, plan); GfxFailed(hr)) return hr;
  D3DFORMAT formats[2];
  const int count = Candidates(dds, plan, formats);
  HRESULT hr = D3DERR_INVALIDCALL;
  IDirect3DTexture9* made = nullptr;
  D3DFORMAT chosen = D3DFMT_UNKNOWN;
  // Stops at the first format the device accepts, which stays in chosen for the copy. If none is
  // accepted, hr holds the error of the last try.
  for (int i = 0; i < count && !made; ++i) {
    hr = device->CreateTexture(plan.width, plan.height, plan.levels, usage, formats[i], pool, &made);
    // The loop condition and the check after it both go by this pointer, so a failed call must
    // leave it null.
    if (GfxFailed(hr)) made = nullptr;
    chosen = formats[i];
  }
  if (!made) return hr;
  for (std::uint32_t level = 0; level < plan.levels; ++level) {
    D3DLOCKED_RECT locked{};
    hr = made->LockRect(level, &locked, nullptr, 0);
    if (GfxSucceeded(hr)) {
      // Texture levels count from the first one kept: with two skipped, texture level 1 is filled
      // from stored level 3. The chosen format is passed because it can differ from the stored
      // one.
      if (!GfxDdsCopyLevel(dds, bytes, 0, plan.skip + level, chosen, static_cast<std::uint8_t*>(locked.pBits),
                           static_cast<std::size_t>(locked.Pitch))) {
        hr = D3DERR_INVALIDCALL;
      }
      // Unlocks after a failed copy too, so the texture is never released while a level is locked.
      made->UnlockRect(level);
    }
    if (GfxFailed(hr)) {
      // Drops the partly filled texture; the caller's pointer is only set once every level has
      // been copied.
      made->Release();
      return hr;
    }
  }
  Describe(dds, info);
  *texture = made;
  return D3D_OK;
}

// Follows the same path as the plain texture loader, but takes only files with six faces and fills
// every level of each face.
HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, std::uint32_t size,
                                                std::uint32_t edge, std::uint32_t mipLevels, std::uint32_t usage,
                                                D3DFORMAT format, D3DPOOL pool, std::uint32_t /*filter*/,
                                                std::uint32_t mipFilter, D3DCOLOR /*colourKey*/,
                                                D3DXIMAGE_INFO* info, void* /*palette*/,
                                                IDirect3DCubeTexture9** texture) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (!device) return D3DERR_INVALIDCALL;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  GfxDdsInfo dds;
  if (!GfxReadDdsHeader(bytes, size, dds) || dds.faces != 6) return D3DXERR_INVALIDDATA;
  Plan plan;
  // The edge stands for both width and height, so an explicit edge has to match both planned
  // sizes.
  if (HRESULT hr = MakePlan(dds, edge, edge, mipLevels, format, mipFilter, plan); GfxFailed(hr)) return hr;
  D3DFORMAT formats[2];
  const int count = Candidates(dds, plan, formats);
  HRESULT hr = D3DERR_INVALIDCALL;
  IDirect3DCubeTexture9* made = nullptr;
  D3DFORMAT chosen = D3DFMT_UNKNOWN;
  for (int i = 0; i < count && !made; ++i) {
    hr = device->CreateCubeTexture(plan.width, plan.levels, usage, formats[i], pool, &made);
    if (GfxFailed(hr)) made = nullptr;
    chosen = formats[i];
  }
  if (!made) return hr;
  for (std::uint32_t face = 0; face < 6; ++face) {
    // The face number serves both as the index into the file and as the Direct3D face, whose
    // values run from 0 (positive X) to 5 (negative Z).
    const auto cubeFace = static_cast<D3DCUBEMAP_FACES>(face);
    for (std::uint32_t level = 0; level < plan.levels; ++level) {
      D3DLOCKED_RECT locked{};
      hr = made->LockRect(cubeFace, level, &locked, nullptr, 0);
      if (GfxSucceeded(hr)) {
        if (!GfxDdsCopyLevel(dds, bytes, face, plan.skip + level, chosen, static_cast<std::uint8_t*>(locked.pBits),
                             static_cast<std::size_t>(locked.Pitch))) {
          hr = D3DERR_INVALIDCALL;
        }
        made->UnlockRect(cubeFace, level);
      }
      if (GfxFailed(hr)) {
        // One failed level on any face gives up the whole cube, so the caller never receives one
        // with faces left unfilled.
        made->Release();
        return hr;
      }
    }
  }
  Describe(dds, info);
  *texture = made;
  return D3D_OK;
}
