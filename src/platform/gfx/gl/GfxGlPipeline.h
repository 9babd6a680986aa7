#pragma once
// Direct3D 9's fixed-function pipeline on OpenGL's: before each draw the states the device
// keeps are turned into GL state, group by group, only where something changed.
//
// The rules copied from Direct3D:
// - every target is drawn upside down (row 0 at the top, as Direct3D stores it), so
//   viewports, scissors and read-back need no flipping and a render-target texture is
//   sampled the right way up; the projection flips y and swaps the culled winding with it;
// - pixel centres lie on integer coordinates: the projection shifts by half a pixel;
// - depth 0..1 is remapped to OpenGL's -1..1 in the projection;
// - clears and drawing are confined to the viewport (the scissor is the viewport);
// - a disabled stage disables all later stages; a stage without a texture reads opaque
//   white; a stage's coordinates come from its TEXCOORDINDEX set or generator;
// - flat shading takes the first vertex's colour;
// - a vertex without a normal is lit by ambient and emissive light only;
// - pre-transformed vertices are never lit or fogged.

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/gl/GfxGlVertexLayout.h"

#include <cstdint>
#include <set>

class GfxRecordingDevice;
class IDirect3DBaseTexture9;

// The GL texture that stands for a facade texture.
struct GfxGlTextureBinding {
  std::uint32_t name = 0;    // 0: none
  std::uint32_t target = 0;  // GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP
};

class GfxGlTextureResolver {
 public:
  // Makes or refills the GL texture when needed, which may change the active unit's binding.
  virtual GfxGlTextureBinding Resolve(IDirect3DBaseTexture9* texture) = 0;
  // True once after any binding was changed behind the pipeline's back.
  virtual bool TakeTouched() = 0;

 protected:
  ~GfxGlTextureResolver() = default;
};

class GfxGlPipeline {
 public:
  enum Group : std::uint32_t {
    kBlend = 1u << 0,
    kDepth = 1u << 1,
    kAlphaTest = 1u << 2,
    kRaster = 1u << 3,
    kStencil = 1u << 4,
    kFog = 1u << 5,
    kLighting = 1u << 6,
    kLights = 1u << 7,
    kStages = 1u << 8,
    kSamplers = 1u << 9,
    kTransforms = 1u << 10,
    kViewport = 1u << 11,
    kAll = 0xFFFu,
  };

  // Needs the context current. Makes the sampler objects and the white texture.
  void Create();
  // Deletes them; the context must still be current.
  void Destroy();

  void MarkDirty(std::uint32_t groups) { mDirty |= groups; }
  void RenderStateChanged(D3DRENDERSTATETYPE state);
  void TransformChanged(D3DTRANSFORMSTATETYPE kind);
  // OpenGL serves eight lights: the eight enabled lights of lowest index.
  void SetLightEnabled(std::uint32_t index, bool on);
  // After a reset: no light is enabled and every group is set again.
  void ForgetLights();

  // Sets up everything a draw of vertices in `layout` needs, into a target of the given
  // size with or without depth (and with alphas its blends take as one, or its own), except
  // the vertex arrays.
  void Prepare(const GfxRecordingDevice& device, const GfxGlVertexLayout& layout, std::uint32_t targetWidth,
               std::uint32_t targetHeight, bool targetHasDepth, bool targetAlphaIgnored, GfxGlTextureResolver& textures);
  // Points the vertex arrays at vertices starting at `base` (client memory).
  void BindArrays(const GfxGlVertexLayout& layout, const std::uint8_t* base);
  // Turns linear fog off for a draw whose vertices (`count` from `first`) all lie nearer than
  // the fog's start: every pixel's fog factor is then exactly one, and the rasteriser skips
  // the fog's per-pixel work.
  void FitFog(const GfxRecordingDevice& device, const std::uint8_t* base, std::uint32_t stride, std::uint32_t first,
              std::uint32_t count);

  // The scissor and viewport a clear of the current target needs, with depth writes and
  // every colour channel switched on; the next draw puts the device's own back.
  void PrepareClear(const GfxRecordingDevice& device);

 private:
  void ApplyBlend(const GfxRecordingDevice& device, bool targetAlphaIgnored);
  void ApplyDepth(const GfxRecordingDevice& device, bool targetHasDepth);
  void ApplyAlphaTest(const GfxRecordingDevice& device);
  void ApplyRaster(const GfxRecordingDevice& device);
  void ApplyStencil(const GfxRecordingDevice& device);
  void ApplyFog(const GfxRecordingDevice& device, bool pretransformed);
  void ApplyLighting(const GfxRecordingDevice& device, const GfxGlVertexLayout& layout);
  void ApplyLights(const GfxRecordingDevice& device);
  void ApplyStages(const GfxRecordingDevice& device, const GfxGlVertexLayout& layout, GfxGlTextureResolver& textures);
  void ApplySamplers(const GfxRecordingDevice& device);
  void ApplyTransforms(const GfxRecordingDevice& device, bool pretransformed, std::uint32_t targetWidth,
                       std::uint32_t targetHeight);
  void ApplyViewport(const GfxRecordingDevice& device, bool pretransformed, std::uint32_t targetWidth,
                     std::uint32_t targetHeight);
  // Draws and clears keep to the viewport, and to the scissor rectangle while it is on.
  void ScissorToDrawnArea(const GfxRecordingDevice& device);

  std::uint32_t mDirty = kAll;
  std::uint32_t mSamplers[GFX_MAX_TEXTURE_STAGES] = {};
  std::uint32_t mWhiteTexture = 0;

  // What the last draw set up, so that a change of vertex kind or target refreshes the
  // groups that depend on it.
  bool mLastPretransformed = false;
  std::uint32_t mLastFVFKey = 0xFFFFFFFFu;
  std::uint32_t mLastTargetWidth = 0;
  std::uint32_t mLastTargetHeight = 0;
  bool mLastTargetHasDepth = false;
  bool mLastTargetAlphaIgnored = false;
  std::uint32_t mEnabledUnits = 0;  // units with a texture target enabled last time
  std::uint32_t mArrayUnits = 0;    // units with a coordinate array enabled last time
  float mFogStart = 0.0f;           // linear fog's start while it is on, else 0
  bool mFogOn = false;              // GL_FOG as last set
  std::int32_t mUnitSet[GFX_MAX_TEXTURE_STAGES] = {-1, -1, -1, -1, -1, -1, -1, -1};  // coordinate set per unit
  std::set<std::uint32_t> mEnabledLights;
};
