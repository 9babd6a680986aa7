#pragma once
// Texture-stage and sampler settings the ground passes (tiles, water, shadows) make on the
// device directly, beyond the device's own wrappers.

#include "platform/gfx/GfxInterfaces.h"

#include <bit>
#include <cstdint>

class CMDevice;

// One stage's colour and alpha operations with their two arguments each.
void SetStageOps(CMDevice& device, std::uint32_t stage, std::uint32_t colourOp, std::uint32_t colourArg1,
                 std::uint32_t colourArg2, std::uint32_t alphaOp, std::uint32_t alphaArg1, std::uint32_t alphaArg2);
void SetStageState(CMDevice& device, std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t value);
void SetSamplerState(CMDevice& device, std::uint32_t sampler, D3DSAMPLERSTATETYPE type, std::uint32_t value);
// The vertex format the following batch draws take (their format 0 means it).
void ForceVertexFormat(CMDevice& device, std::uint32_t fvf);
void SetTextureTransform(CMDevice& device, std::uint32_t stage, const class CMMatrix& matrix);

inline std::uint32_t FloatState(float value) { return std::bit_cast<std::uint32_t>(value); }
