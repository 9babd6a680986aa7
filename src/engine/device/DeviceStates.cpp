// CMDevice: the render-state wrappers, the state cache and the presets. Lighting, the
// alpha test and the stage-0 texture are cached, so that repeating them costs a comparison;
// every other wrapper always reaches the device. Every wrapper and every draw counts as a
// change, so that a user who set its states once can tell another one came in between.
#include "engine/device/Device.h"

#include "engine/maths/Matrix.h"
#include "engine/scene/SceneGlobals.h"
#include "engine/textures/Texture.h"
#include "kernel/diagnostics/KernelReport.h"

#include <bit>
#include <cstring>

namespace {

// Position in the table is the index SetBlendFunc takes, so reordering entries changes the
// blending of its callers: the call SetBlendFunc(6, 7) picks D3DBLEND_SRCALPHA and
// D3DBLEND_INVSRCALPHA.
constexpr D3DBLEND kBlendFactors[8] = {D3DBLEND_ZERO,      D3DBLEND_ONE,          D3DBLEND_SRCCOLOR,
                                       D3DBLEND_INVSRCCOLOR, D3DBLEND_DESTCOLOR, D3DBLEND_INVDESTCOLOR,
                                       D3DBLEND_SRCALPHA,  D3DBLEND_INVSRCALPHA};
// Indexed by the function argument of SetAlphaTest. The order differs from the numbering of
// D3DCMPFUNC, so an enum value must not be passed as an index.
constexpr D3DCMPFUNC kAlphaFunctions[8] = {D3DCMP_NEVER,        D3DCMP_ALWAYS,    D3DCMP_GREATER, D3DCMP_LESS,
                                           D3DCMP_GREATEREQUAL, D3DCMP_LESSEQUAL, D3DCMP_EQUAL,   D3DCMP_NOTEQUAL};

// The bound 8 is the length of both tables above and has to change with them.
bool InTable(int index) { return index >= 0 && index < 8; }

// Direct3D takes float-valued states as a 32-bit integer holding the float's bits. 1.0f must
// arrive as 0x3F800000; a numeric cast would pass 1.
std::uint32_t FloatBits(float value) { return std::bit_cast<std::uint32_t>(value); }

}  // namespace

// The change is counted even without a device. Setting D3DRS_LIGHTING or D3DRS_ALPHATESTENABLE
// directly through here leaves mLighting and mAlphaTest as they were, so later cached calls would
// compare with a stale value unless forced.
void CMDevice::SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value) {
  ++mChanges;
  if (mD3DDevice) mD3DDevice->SetRenderState(state, value);
}

void CMDevice::EnableZ(bool on) { SetRenderState(D3DRS_ZENABLE, on ? D3DZB_TRUE : D3DZB_FALSE); }

void CMDevice::EnableZWrite(bool on) { SetRenderState(D3DRS_ZWRITEENABLE, on ? 1 : 0); }

void CMDevice::EnableAlphaBlend(bool on) { SetRenderState(D3DRS_ALPHABLENDENABLE, on ? 1 : 0); }

void CMDevice::EnableFog(bool on) { SetRenderState(D3DRS_FOGENABLE, on ? 1 : 0); }

void CMDevice::SetSpecular(bool on) { SetRenderState(D3DRS_SPECULARENABLE, on ? 1 : 0); }

// Force sends the state although the cache already says lit, for when the device may no longer
// match mLighting. A skipped call leaves mChanges alone.
void CMDevice::LightingOn(bool force) {
  if (mLighting && !force) return;
  SetRenderState(D3DRS_LIGHTING, 1);
  mLighting = 1;
}

void CMDevice::LightingOff(bool force) {
  if (!mLighting && !force) return;
  SetRenderState(D3DRS_LIGHTING, 0);
  mLighting = 0;
}

// The cache holds 0 or 1, so the bool is turned into the same form before comparing. With force
// the state is sent even when equal, which brings device and cache back into step.
void CMDevice::EnableAlphaTest(bool on, bool force) {
  if (mAlphaTest == (on ? 1 : 0) && !force) return;
  SetRenderState(D3DRS_ALPHATESTENABLE, on ? 1 : 0);
  mAlphaTest = on ? 1 : 0;
}

// Sets the comparison and its reference only; whether the test runs at all is up to
// EnableAlphaTest.
void CMDevice::SetAlphaTest(int function, float reference) {
  float clamped = reference > 0.0f ? reference : 0.0f;  // also takes not-a-number to 0
  if (clamped > 1.0f) clamped = 1.0f;
  // The fraction is cut off, not rounded: 0.5 gives 127.5 and is stored as 127, while 1.0 gives
  // 255.
  std::uint32_t ref = static_cast<std::uint32_t>(clamped * 255.0f);
  if (ref > 255) ref = 255;
  SetRenderState(D3DRS_ALPHAREF, ref);
  // An index outside the table would read past it: that function is left as it was.
  if (InTable(function)) SetRenderState(D3DRS_ALPHAFUNC, kAlphaFunctions[function]);
}

// Each index is checked on its own, so a value outside 0 to 7 leaves that one factor unchanged
// while the other is still set.
void CMDevice::SetBlendFunc(int source, int destination) {
  if (InTable(source)) SetRenderState(D3DRS_SRCBLEND, kBlendFactors[source]);
  if (InTable(destination)) SetRenderState(D3DRS_DESTBLEND, kBlendFactors[destination]);
}

// Mode 0 draws both faces, 1 culls clockwise ones and 2 counter-clockwise ones. Any other mode is
// ignored and counts no change.
void CMDevice::SetCullMode(int mode) {
  static constexpr D3DCULL kModes[3] = {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW};
  if (mode >= 0 && mode < 3) SetRenderState(D3DRS_CULLMODE, kModes[mode]);
}

void CMDevice::SetTextureFactor(D3DCOLOR colour) { SetRenderState(D3DRS_TEXTUREFACTOR, colour); }

void CMDevice::SetFogColour(D3DCOLOR colour) { SetRenderState(D3DRS_FOGCOLOR, colour); }

void CMDevice::SetLinearFogRange(float start, float end) {
  // Only the vertex fog mode is chosen here; turning fog on is left to EnableFog. The three states
  // count as three changes.
  SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  SetRenderState(D3DRS_FOGSTART, FloatBits(start));
  SetRenderState(D3DRS_FOGEND, FloatBits(end));
}

void CMDevice::SetZFunction(D3DCMPFUNC function) { SetRenderState(D3DRS_ZFUNC, function); }

void CMDevice::SetShadeMode(D3DSHADEMODE mode) { SetRenderState(D3DRS_SHADEMODE, mode); }

void CMDevice::SetAmbientState(D3DCOLOR colour) { SetRenderState(D3DRS_AMBIENT, colour); }

HRESULT CMDevice::BeginScene() { return mD3DDevice ? mD3DDevice->BeginScene() : D3DERR_INVALIDCALL; }

HRESULT CMDevice::EndScene() { return mD3DDevice ? mD3DDevice->EndScene() : D3DERR_INVALIDCALL; }

// Sampler states bypass SetRenderState, so the change is counted here, once for both filters. The
// mip filter keeps its setting.
void CMDevice::SetLinearFilter(std::uint32_t stage) {
  ++mChanges;
  if (!mD3DDevice) return;
  mD3DDevice->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  mD3DDevice->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
}

void CMDevice::SetPointFilter(std::uint32_t stage) {
  ++mChanges;
  if (!mD3DDevice) return;
  mD3DDevice->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  mD3DDevice->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
}

// Covers the U and V directions; W is not touched.
void CMDevice::SetWrap(std::uint32_t stage) {
  ++mChanges;
  if (!mD3DDevice) return;
  mD3DDevice->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  mD3DDevice->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
}

void CMDevice::SetClamp(std::uint32_t stage) {
  ++mChanges;
  if (!mD3DDevice) return;
  mD3DDevice->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  mD3DDevice->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}

// Texture and current colour, combined by the two operations.
void CMDevice::SetStageCombine(std::uint32_t stage, std::uint32_t colourOp, std::uint32_t alphaOp) {
  // The presets built on this function get their count from here and need none of their own.
  ++mChanges;
  if (!mD3DDevice) return;
  mD3DDevice->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  mD3DDevice->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
  mD3DDevice->SetTextureStageState(stage, D3DTSS_COLOROP, colourOp);
  mD3DDevice->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  mD3DDevice->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  mD3DDevice->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
}

// Selecting argument 1 passes the texture's colour and alpha through and ignores the current
// colour.
void CMDevice::SetStageTextureOnly() { SetStageCombine(0, D3DTOP_SELECTARG1, D3DTOP_SELECTARG1); }

// Colour is texture times current, but alpha comes from the texture alone, so a fading vertex
// alpha has no effect with this preset.
void CMDevice::SetStageModulateColour(std::uint32_t stage) { SetStageCombine(stage, D3DTOP_MODULATE, D3DTOP_SELECTARG1); }

void CMDevice::SetStageModulate(std::uint32_t stage) { SetStageCombine(stage, D3DTOP_MODULATE, D3DTOP_MODULATE); }

// Argument 2 is the device-wide texture factor, the value SetTextureFactor sets, in place of the
// current colour. Colour and alpha are both multiplied by it.
void CMDevice::SetStageModulateFactor(std::uint32_t stage) {
  ++mChanges;
  if (!mD3DDevice) return;
  mD3DDevice->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  mD3DDevice->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  mD3DDevice->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
  mD3DDevice->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  mD3DDevice->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
  mD3DDevice->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

// A disabled colour operation ends the texture cascade, so the stages above this one stop
// contributing too.
void CMDevice::DisableStage(std::uint32_t stage) {
  ++mChanges;
  if (!mD3DDevice) return;
  mD3DDevice->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
  mD3DDevice->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

void CMDevice::SetStageTexture(std::uint32_t stage, CMTexture* texture) {
  ++mChanges;
  if (mD3DDevice) mD3DDevice->SetTexture(stage, texture ? texture->mD3DTexture : nullptr);
}

// The viewport is remembered even without a device. Unlike the render-state wrappers, this call
// does not advance mChanges, and neither do the transform, clear and light calls below.
void CMDevice::SetViewport(const D3DVIEWPORT9& viewport) {
  mViewport = viewport;
  if (mD3DDevice) mD3DDevice->SetViewport(&mViewport);
}

// Null turns the scissor test off and keeps the last rectangle in mScissor. The work on the device
// is left to RestoreScissor, which can also be called alone to send the remembered state again.
void CMDevice::SetScissor(const D3DRECT* rect) {
  mScissorOn = rect != nullptr;
  if (rect) mScissor = *rect;
  RestoreScissor();
}

void CMDevice::RestoreScissor() {
  if (!mD3DDevice) return;
  // The rectangle goes in before the test is enabled, so the test never starts with an older one.
  if (mScissorOn) mD3DDevice->SetScissorRect(&mScissor);
  SetRenderState(D3DRS_SCISSORTESTENABLE, mScissorOn ? 1u : 0u);
}

void CMDevice::SetTransform(D3DTRANSFORMSTATETYPE kind, const CMMatrix& matrix) {
  // Guards the raw copy below: a CMMatrix whose elements took another size would stop the build
  // instead of being copied wrongly.
  static_assert(sizeof(D3DMATRIX) == sizeof(matrix.m));
  D3DMATRIX d3dMatrix;
  std::memcpy(d3dMatrix.m, matrix.m, sizeof d3dMatrix.m);
  if (mD3DDevice) mD3DDevice->SetTransform(kind, &d3dMatrix);
}

void CMDevice::Clear(std::uint32_t flags, D3DCOLOR colour, float z, std::uint32_t stencil) {
  // Zero rectangles with a null list means the whole viewport is cleared.
  if (mD3DDevice) mD3DDevice->Clear(0, nullptr, flags, colour, z, stencil);
}

void CMDevice::LightEnable(std::uint32_t index, bool on) {
  if (mD3DDevice) mD3DDevice->LightEnable(index, on ? 1 : 0);
}

void CMDevice::SetLight(std::uint32_t index, const D3DLIGHT9& light) {
  if (mD3DDevice) mD3DDevice->SetLight(index, &light);
}

// Locks all of mip level 0, with a second try using the same flags if the first fails. On false
// nothing is locked, so the caller must not write through the rectangle or call UnlockTexture.
bool CMDevice::LockTexture(CMTexture* texture, D3DLOCKED_RECT* locked, bool discard) {
  if (!texture || !texture->mD3DTexture) return false;
  std::uint32_t flags = discard ? D3DLOCK_DISCARD : 0;
  HRESULT hr = texture->mD3DTexture->LockRect(0, locked, nullptr, flags);
  if (GfxFailed(hr)) hr = texture->mD3DTexture->LockRect(0, locked, nullptr, flags);
  return GfxSucceeded(hr);
}

void CMDevice::UnlockTexture(CMTexture* texture) {
  if (texture && texture->mD3DTexture) texture->mD3DTexture->UnlockRect(0);
}

// Binds a texture to stage 0 and derives alpha test and lighting from its flags. From a lit state
// without alpha test, a new texture with FLAG_UNLIT and FLAG_ALPHATEST adds three to mChanges: the
// texture, the alpha test and the lighting. Binding it again adds none.
void CMDevice::SetTexture(CMTexture* texture, bool keepLighting) {
  bool changed = texture != mLastTexture;
  if (changed) ++mChanges;
  mLastTexture = texture;
  if (texture) {
    // Runs even when the texture is unchanged, so a flag edited on the bound texture, or a state
    // altered since, still takes effect. The cache makes the usual repeat cheap.
    EnableAlphaTest((texture->mFlags & CMTexture::FLAG_ALPHATEST) != 0);
    if (!keepLighting) {
      if (texture->mFlags & CMTexture::FLAG_UNLIT) {
        LightingOff();
      } else {
        LightingOn();
      }
    }
    if (changed && mD3DDevice) mD3DDevice->SetTexture(0, texture->mD3DTexture);
  } else {
    EnableAlphaTest(false);
    // No texture counts as lit and without alpha test, unless the caller keeps the lighting.
    if (!keepLighting) LightingOn();
    if (changed && mD3DDevice) mD3DDevice->SetTexture(0, nullptr);
  }
}

// Unbinds without comparing, and resets mLastTexture so that the next SetTexture with a real
// texture is seen as a change and reaches the device. Lighting and alpha test stay as they are.
void CMDevice::ClearStageTexture() {
  ++mChanges;
  mLastTexture = nullptr;
  if (mD3DDevice) mD3DDevice->SetTexture(0, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Presets

void CMDevice::SetDefaultStates() {
  ++mChanges;
  if (!mD3DDevice) return;
  // Starts zeroed, so specular and emissive stay black and only diffuse and ambient are white.
  D3DMATERIAL9 material{};
  material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
  HRESULT result = mD3DDevice->SetMaterial(&material);
  KASSERT(result == D3D_OK);
  // Index 7 is D3DCMP_NOTEQUAL. With reference 0, a later EnableAlphaTest(true) drops just the
  // pixels whose alpha is exactly 0.
  SetAlphaTest(7, 0.0f);
  // Forced, because the cached value may not match the device when defaults are applied.
  EnableAlphaTest(false, true);
  SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  SetSpecular(false);
  EnableFog(false);
  SetCullMode(1);
  for (std::uint32_t stage = 0; stage < GFX_MAX_TEXTURE_STAGES; ++stage) {
    // Each stage reads the texture-coordinate set of its own number.
    mD3DDevice->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
    DisableStage(stage);
    mD3DDevice->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    mD3DDevice->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    mD3DDevice->SetSamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    mD3DDevice->SetSamplerState(stage, D3DSAMP_MIPMAPLODBIAS, FloatBits(0.0f));
  }
  // Has to follow the loop, which has just disabled stage 0 along with the rest.
  SetStageModulate(0);
  // Normals are brought back to unit length after the transform, so a scaled world matrix does not
  // change the brightness of lighting.
  SetRenderState(D3DRS_NORMALIZENORMALS, 1);
}

void CMDevice::SetSceneStates() {
  ++mChanges;
  if (!mD3DDevice) return;
  // Specular and fog are switched on together, and only when gFrameFogOn is clear while
  // gFrameRendererFog is set; otherwise both keep their state.
  if (!gFrameFogOn && gFrameRendererFog) {
    SetSpecular(true);
    EnableFog(true);
  }
  LightingOn();
  // -1 means there is no squad light, and then light 0 and the ambient colour stay in use.
  if (gSquadLightIndex != -1) {
    LightEnable(0, false);
    // Enabled after light 0 is disabled, so an index of 0 still ends up on.
    LightEnable(static_cast<std::uint32_t>(gSquadLightIndex), true);
    SetRenderState(D3DRS_AMBIENT, gSquadAmbientColour);
  }
  mD3DDevice->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, FloatBits(gSquadMipBias));
  SetTransform(D3DTS_WORLD, gEngineWorldMatrix);
}

// Takes back part of SetSceneStates: the device's own mip bias and ambient colour return, and
// light 0 replaces the squad light. Fog, specular, lighting and the world matrix are not restored
// here.
void CMDevice::SetFixedFunctionStates() {
  ++mChanges;
  if (!mD3DDevice) return;
  SetBlendFunc(6, 7);
  mD3DDevice->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, FloatBits(mMipBias));
  if (gSquadLightIndex != -1) {
    LightEnable(0, true);
    LightEnable(static_cast<std::uint32_t>(gSquadLightIndex), false);
    SetRenderState(D3DRS_AMBIENT, mAmbientColour);
  }
  // Null shaders hand drawing back to the fixed-function pipeline, where the stage and light
  // states apply again.
  mD3DDevice->SetVertexShader(nullptr);
  mD3DDevice->SetPixelShader(nullptr);
}
