// DDS files as campaigns and downloads bring them: the header is read and, when accepted,
// the file becomes a texture on a recording device twice, once keeping the stored format and
// once decoding it (DXT blocks through libsquish) for a device that does not take it.
#include "FuzzSupport.h"

#include "platform/gfx/GfxBackend.h"
#include "platform/gfx/GfxD3DX.h"
#include "platform/gfx/GfxDds.h"
#include "platform/gfx/GfxRecordingBackend.h"

namespace {

// Loads the file once on the given backend. The scope comes before Direct3DCreate9 so that the
// device and texture are made on this backend, whose live count is checked at the end. A load that
// fails is an accepted outcome; only objects left behind are a fault.
void LoadOn(GfxRecordingBackend& backend, const uint8_t* data, std::size_t size, const GfxDdsInfo& info) {
  GfxBackendScope scope(&backend);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS params{};
  params.Windowed = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  IDirect3DDevice9* device = nullptr;
  if (d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                        &device) != D3D_OK) {
    fuzzsupport::Fault("no recording device");
  }
  const auto length = static_cast<std::uint32_t>(size);
  // Six faces mean a cube map, which D3DX loads through its own call; any other count takes the
  // plain texture path.
  if (info.faces == 6) {
    IDirect3DCubeTexture9* cube = nullptr;
    if (D3DXCreateCubeTextureFromFileInMemoryEx(device, data, length, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                &cube) == D3D_OK) {
      cube->Release();
    }
  } else {
    IDirect3DTexture9* texture = nullptr;
    // Skipping one stored level as an oversized image would.
    if (D3DXCreateTextureFromFileInMemoryEx(device, data, length, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                            D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                            D3DX_SKIP_DDS_MIP_LEVELS(info.levels > 1 ? 1 : 0, D3DX_FILTER_NONE), 0,
                                            nullptr, nullptr, &texture) == D3D_OK) {
      texture->Release();
    }
  }
  // Device and interface go before the count is read, so whatever is still alive then was left by
  // the load.
  device->Release();
  d3d->Release();
  if (backend.LiveResourceCount() != 0) fuzzsupport::Fault("a load left objects alive");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  GfxDdsInfo info;
  if (!GfxReadDdsHeader(data, size, info)) return 0;
  if (info.width == 0 || info.height == 0 || info.width > GFX_DDS_MAX_SIZE || info.height > GFX_DDS_MAX_SIZE)
    fuzzsupport::Fault("a size outside the limits was accepted");
  for (std::uint32_t face = 0; face < info.faces; ++face) {
    for (std::uint32_t level = 0; level < info.levels; ++level) {
      const uint8_t* at = GfxDdsLevelData(info, data, face, level);
      // Widened before multiplying, so a large row size times the row count is not cut to 32 bits.
      const std::size_t bytes = std::size_t{GfxDdsRowBytes(info, level)} * GfxDdsRowCount(info, level);
      // A level may end exactly at the file's last byte, hence > and not >=.
      if (at < data || at + bytes > data + size) fuzzsupport::Fault("a level lies outside the file");
    }
  }
  GfxRecordingConfig keeps;
  keeps.keepLog = false;
  GfxRecordingBackend keeping(keeps);
  LoadOn(keeping, data, size, info);
  GfxRecordingConfig decodes = keeps;
  // With A8R8G8B8 as the only texture format listed, a DXT file cannot keep its stored format and
  // has to be decoded.
  decodes.textureFormats = {D3DFMT_A8R8G8B8};
  GfxRecordingBackend decoding(decodes);
  LoadOn(decoding, data, size, info);
  return 0;
}
