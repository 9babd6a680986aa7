// CMDevice: the three draw operations every piece of geometry goes through.
#include "engine/device/Device.h"

#include "engine/device/VertexBuffer.h"
#include "engine/device/VertexFormat.h"
#include "kernel/diagnostics/KernelReport.h"

namespace {

// Engine primitive types: 0 triangle list, 1 triangle strip, 2 line list.
bool ToPrimitiveType(int type, D3DPRIMITIVETYPE* out) {
  static constexpr D3DPRIMITIVETYPE kTypes[3] = {D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_LINELIST};
  // Rejecting the type before the lookup keeps the index inside the table. *out is then left
  // unwritten, so callers must return on false.
  if (type < 0 || type > 2) return false;
  *out = kTypes[type];
  return true;
}

// The draws that use this return nothing to their callers, so a failure shows only in this debug
// line.
void ReportFailedDraw(HRESULT hr) {
  if (GfxFailed(hr)) KernelDebugPrint("Failed D3D call: %X", static_cast<unsigned>(hr));
}

// Resolves a vertex format of 0 to the default one; false (with a warning) when that is 0 too.
bool ResolveFormat(std::uint32_t defaultFVF, std::uint32_t* fvf, std::uint32_t* stride) {
  if (*fvf == 0) *fvf = defaultFVF;
  if (*fvf == 0) {
    KernelWarning("Invalid FVF - is zero");
    return false;
  }
  // The format has to be settled first because the stride is computed from it: XYZ | TEX1 with a
  // stride of 0 gives 12 + 8 = 20 bytes. A nonzero stride is kept as passed.
  if (*stride == 0) *stride = FVFVertexSize(*fvf);
  return true;
}

}  // namespace

void CMDevice::DrawPrimitiveUP(const void* vertices, int type, std::uint32_t fvf, std::uint32_t primitiveCount,
                               std::uint32_t stride) {
  D3DPRIMITIVETYPE primitive;
  if (!mD3DDevice || !ToPrimitiveType(type, &primitive)) return;
  if (!ResolveFormat(mDefaultFVF, &fvf, &stride)) return;
  mD3DDevice->SetFVF(fvf);
  // Counted once the checks have passed: a rejected call leaves the count alone, but a draw that
  // then fails still moves it.
  ++mChanges;
  ReportFailedDraw(mD3DDevice->DrawPrimitiveUP(primitive, primitiveCount, vertices, stride));
}

void CMDevice::DrawVertexBuffer(CMVertexBuffer* buffer, int type, std::uint32_t fvf, std::uint32_t firstVertex,
                                std::uint32_t primitiveCount, std::uint32_t stride) {
  D3DPRIMITIVETYPE primitive;
  if (!mD3DDevice || !buffer || !ToPrimitiveType(type, &primitive)) return;
  if (primitiveCount == 0) return;
  if (!ResolveFormat(mDefaultFVF, &fvf, &stride)) return;
  // Bound again for each draw, because Direct3D 9 clears stream 0 after a DrawPrimitiveUP.
  mD3DDevice->SetStreamSource(0, buffer->GetD3DBuffer(), 0, stride);
  mD3DDevice->SetFVF(fvf);
  ++mChanges;
  ReportFailedDraw(mD3DDevice->DrawPrimitive(primitive, firstVertex, primitiveCount));
}

void CMDevice::DrawIndexed(CMVertexBuffer* buffer, std::uint32_t fvf, std::int32_t baseVertex,
                           std::uint32_t vertexCount, std::uint32_t firstIndex, std::uint32_t triangleCount,
                           std::uint32_t stride) {
  if (!mD3DDevice || !buffer) return;
  if (!ResolveFormat(mDefaultFVF, &fvf, &stride)) return;
  mD3DDevice->SetStreamSource(0, buffer->GetD3DBuffer(), 0, stride);
  mD3DDevice->SetFVF(fvf);
  ++mChanges;
  // baseVertex is added to each index read, and firstIndex counts indices, not triangles: to start
  // at the third triangle, pass 6.
  mD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, baseVertex, 0, vertexCount, firstIndex, triangleCount);
}
