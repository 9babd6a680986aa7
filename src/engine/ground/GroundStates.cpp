/*
 * Sets texture-stage, sampler and vertex-format states straight on the Direct3D 9 device. These
 * helpers fetch that device at each call and do nothing with it when there is none, and the
 * results of the Direct3D calls are ignored. The texture transform goes through the engine's
 * device object instead.
 */
#include "engine/ground/GroundStates.h"

#include "engine/device/Device.h"
#include "engine/maths/Matrix.h"

void SetStageOps(CMDevice& device, std::uint32_t stage, std::uint32_t colourOp, std::uint32_t colourArg1,
                 std::uint32_t colourArg2, std::uint32_t alphaOp, std::uint32_t alphaArg1, std::uint32_t alphaArg2) {
  IDirect3DDevice9* d3d = device.GetD3DDevice();
  if (!d3d) return;
  d3d->SetTextureStageState(stage, D3DTSS_COLORARG1, colourArg1);
  d3d->SetTextureStageState(stage, D3DTSS_COLORARG2, colourArg2);
  d3d->SetTextureStageState(stage, D3DTSS_COLOROP, colourOp);
  d3d->SetTextureStageState(stage, D3DTSS_ALPHAARG1, alphaArg1);
  d3d->SetTextureStageState(stage, D3DTSS_ALPHAARG2, alphaArg2);
  d3d->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
}

void SetStageState(CMDevice& device, std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t value) {
  if (IDirect3DDevice9* d3d = device.GetD3DDevice()) d3d->SetTextureStageState(stage, type, value);
}

void SetSamplerState(CMDevice& device, std::uint32_t sampler, D3DSAMPLERSTATETYPE type, std::uint32_t value) {
  if (IDirect3DDevice9* d3d = device.GetD3DDevice()) d3d->SetSamplerState(sampler, type, value);
}

// The engine's device hears of the format as well as Direct3D, so that the two agree; it is told
// even while there is no Direct3D device.
void ForceVertexFormat(CMDevice& device, std::uint32_t fvf) {
  device.SetDefaultVertexFormat(fvf);
  if (IDirect3DDevice9* d3d = device.GetD3DDevice()) d3d->SetFVF(fvf);
}

// The texture transform states are numbered in a row, so stage 2 gives D3DTS_TEXTURE2.
void SetTextureTransform(CMDevice& device, std::uint32_t stage, const CMMatrix& matrix) {
  device.SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), matrix);
}
