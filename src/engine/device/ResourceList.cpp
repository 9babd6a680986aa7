/*
 * Carries registered resources across a device reset. OnLostDevice releases them and sets
 * mReleased; OnResetDevice recreates them from the recorded descriptions and clears it, so the two
 * must alternate. Owners' pointers are reached through their addresses, which therefore have to
 * stay valid while registered. Effects are only notified, never released here.
 */
#include "engine/device/ResourceList.h"

#include "kernel/diagnostics/KernelReport.h"

namespace {

// Clearing the owner's pointer keeps it from using or releasing the resource a second time.
template <class T>
void ReleaseSlot(T** slot) {
  if (slot && *slot) {
    (*slot)->Release();
    *slot = nullptr;
  }
}

void ReportFailedCall(HRESULT hr) {
  if (GfxFailed(hr)) KernelDebugPrint("Failed D3D call: %X", static_cast<unsigned>(hr));
}

}  // namespace

CMResourceList::CMResourceList() = default;

CMResourceList::~CMResourceList() {
  if (mVertexBuffers.mArrayCount) KernelDebugPrint("Still elements in VB");
  if (mSurfaces.mArrayCount) KernelDebugPrint("Still elements in Surfaces");
  // Reads through each record's pointer, so a texture still registered must still exist when the
  // list is destroyed.
  for (const TextureRecord& record : mTextures) {
    const CMTexture* texture = record.texture;
    KernelDebugPrint("DR: Tex %d %d %X", static_cast<int>(texture->mWidth), static_cast<int>(texture->mHeight),
                     texture->mPixelFormat);
  }
  // What is left is released here rather than leaked; its owners find null pointers.
  for (VertexBufferRecord& record : mVertexBuffers) ReleaseSlot(record.slot);
  for (SurfaceRecord& record : mSurfaces) ReleaseSlot(record.slot);
  for (CubeTargetRecord& record : mCubeTargets) ReleaseSlot(record.slot);
  for (TextureRecord& record : mTextures) ReleaseSlot(&record.texture->mD3DTexture);
}

void CMResourceList::AddTexture(CMTexture* texture) {
  TextureRecord record;
  record.texture = texture;
  mTextures.add(record);
}

// Equality of TextureRecord looks at the texture pointer alone, so a record with an otherwise
// blank description matches the registered one.
void CMResourceList::RemoveTexture(CMTexture* texture) {
  TextureRecord record;
  record.texture = texture;
  mTextures.removeValue(record);
}

void CMResourceList::AddVertexBuffer(IDirect3DVertexBuffer9** slot, const D3DVERTEXBUFFER_DESC& desc) {
  mVertexBuffers.add({slot, desc});
}

bool CMResourceList::RemoveVertexBuffer(IDirect3DVertexBuffer9* buffer) {
  for (std::uint32_t i = 0; i < mVertexBuffers.mArrayCount; ++i) {
    // Compares what the owner's pointer holds now, not the address of that pointer, so the caller
    // must remove the record before clearing its pointer.
    if (*mVertexBuffers[i].slot == buffer) {
      mVertexBuffers.remove(i);
      return true;
    }
  }
  return false;
}

void CMResourceList::AddCubeTarget(IDirect3DCubeTexture9** slot, D3DFORMAT format) { mCubeTargets.add({slot, format}); }

void CMResourceList::RemoveCubeTarget(IDirect3DCubeTexture9* texture) {
  for (std::uint32_t i = 0; i < mCubeTargets.mArrayCount; ++i) {
    if (*mCubeTargets[i].slot == texture) {
      mCubeTargets.remove(i);
      return;
    }
  }
}

void CMResourceList::AddSurface(IDirect3DSurface9** slot, const D3DSURFACE_DESC& desc) { mSurfaces.add({slot, desc}); }

void CMResourceList::RemoveSurface(IDirect3DSurface9* surface) {
  for (std::uint32_t i = 0; i < mSurfaces.mArrayCount; ++i) {
    if (*mSurfaces[i].slot == surface) {
      mSurfaces.remove(i);
      return;
    }
  }
}

void CMResourceList::AddEffect(ID3DXEffect* effect) { mEffects.add(effect); }

bool CMResourceList::RemoveEffect(ID3DXEffect* effect) {
  for (std::uint32_t i = 0; i < mEffects.mArrayCount; ++i) {
    if (mEffects[i] == effect) {
      mEffects.remove(i);
      return true;
    }
  }
  return false;
}

void CMResourceList::OnLostDevice() {
  // A second pass would find the textures already null and reset their released marks, and
  // OnResetDevice would then not bring them back.
  if (mReleased) return;
  KernelDebugPrint("Clearing %d VB\nClearing %d Textures", static_cast<int>(mVertexBuffers.mArrayCount),
                   static_cast<int>(mTextures.mArrayCount));
  for (VertexBufferRecord& record : mVertexBuffers) ReleaseSlot(record.slot);
  for (SurfaceRecord& record : mSurfaces) ReleaseSlot(record.slot);
  for (CubeTargetRecord& record : mCubeTargets) ReleaseSlot(record.slot);
  for (TextureRecord& record : mTextures) {
    IDirect3DTexture9* d3dTexture = record.texture->mD3DTexture;
    // Cleared first, so that a texture with nothing to release is skipped after the reset instead
    // of being created from an old description.
    record.released = false;
    if (!d3dTexture) continue;
    D3DSURFACE_DESC desc{};
    // The description must be read before the release below. If reading fails, the texture is
    // still released but not marked for re-creation.
    if (GfxSucceeded(d3dTexture->GetLevelDesc(0, &desc))) {
      record.width = desc.Width;
      record.height = desc.Height;
      record.levels = d3dTexture->GetLevelCount();
      record.usage = desc.Usage;
      record.format = desc.Format;
      record.pool = desc.Pool;
      record.released = true;
    }
    ReleaseSlot(&record.texture->mD3DTexture);
  }
  for (ID3DXEffect* effect : mEffects) effect->OnLostDevice();
  mReleased = 1;
}

// Does nothing unless OnLostDevice ran before it. A failed creation is logged and the loop goes on
// with the next resource, so one failure does not stop the others.
void CMResourceList::OnResetDevice(IDirect3DDevice9* device) {
  if (!mReleased) return;
  for (VertexBufferRecord& record : mVertexBuffers) {
    const D3DVERTEXBUFFER_DESC& d = record.desc;
    ReportFailedCall(device->CreateVertexBuffer(d.Size, d.Usage, d.FVF, d.Pool, record.slot));
  }
  for (SurfaceRecord& record : mSurfaces) {
    const D3DSURFACE_DESC& d = record.desc;
    ReportFailedCall(device->CreateOffscreenPlainSurface(d.Width, d.Height, d.Format, d.Pool, record.slot));
  }
  for (CubeTargetRecord& record : mCubeTargets) {
    // Only the format is recorded per cube target; the edge of 512 and the single mip level are
    // the same for each of them.
    ReportFailedCall(
        device->CreateCubeTexture(512, 1, D3DUSAGE_RENDERTARGET, record.format, D3DPOOL_DEFAULT, record.slot));
  }
  for (TextureRecord& record : mTextures) {
    if (!record.released) continue;
    record.released = false;
    ReportFailedCall(device->CreateTexture(record.width, record.height, record.levels, record.usage, record.format,
                                           record.pool, &record.texture->mD3DTexture));
  }
  // Effects are told last, once the buffers, surfaces and textures have been recreated.
  for (ID3DXEffect* effect : mEffects) effect->OnResetDevice();
  mReleased = 0;
}
