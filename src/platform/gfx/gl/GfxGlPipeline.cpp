/*
 * Translates the Direct3D 9 fixed-function state held by the recording device into OpenGL's
 * fixed-function state. Change notices only set bits in mDirty; Prepare adds the bits that the
 * vertex layout and the target call for, then runs the Apply step of each dirty group. BindArrays
 * and FitFog depend on what those steps leave behind (mUnitSet, mFogStart, mFogOn), so they belong
 * after Prepare. Matrices keep Direct3D's row-vector order, and targets are stored top row first,
 * which is why several steps flip or shift coordinates. Create must run before the first Prepare.
 */
#include "platform/gfx/gl/GfxGlPipeline.h"

#include "platform/gfx/GfxRecordingDevice.h"

#include <epoxy/gl.h>

#include <cstring>

namespace {

constexpr std::uint32_t kMaxGlLights = 8;
constexpr float kDegreesPerRadian = 57.295779513082320876f;

// Direct3D passes float render states as the bits of a 32-bit word, so 0x3F800000 must come out as
// 1.0; a numeric cast would give 1065353216.
float FloatFromBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A D3DCOLOR holds alpha, red, green and blue from the top byte down, while OpenGL wants red
// first: 0x80FF0000 gives 1, 0, 0 and about 0.502.
void ColourToFloats(D3DCOLOR colour, float out[4]) {
  out[0] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(colour & 0xFF) / 255.0f;
  out[3] = static_cast<float>(colour >> 24) / 255.0f;
}

void ColourValueToFloats(const D3DCOLORVALUE& c, float out[4]) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// With row vectors the left matrix acts first, so world times view takes a vertex through the
// world and then into camera space. Swapping the arguments changes the result.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX out{};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[r][k] * b.m[k][c];
      out.m[r][c] = sum;
    }
  }
  return out;
}

D3DMATRIX Identity() {
  D3DMATRIX m{};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

// Direct3D matrices act on row vectors; loaded as they lie in memory, OpenGL reads them as
// the same transform acting on column vectors.
void LoadMatrix(GLenum mode, const D3DMATRIX& m) {
  glMatrixMode(mode);
  glLoadMatrixf(&m.m[0][0]);
}

void Toggle(GLenum capability, bool on) {
  if (on) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

// D3DCMP_ALWAYS has no case of its own: it and any unknown value take the default, which lets
// everything pass.
GLenum CompareFunction(std::uint32_t cmp) {
  switch (cmp) {
    case D3DCMP_NEVER:
      return GL_NEVER;
    case D3DCMP_LESS:
      return GL_LESS;
    case D3DCMP_EQUAL:
      return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
      return GL_LEQUAL;
    case D3DCMP_GREATER:
      return GL_GREATER;
    case D3DCMP_NOTEQUAL:
      return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
      return GL_GEQUAL;
    default:
      return GL_ALWAYS;
  }
}

// D3DBLEND_ONE is served by the default. The two BOTH factors land there as well, and BlendFactors
// replaces that result afterwards.
GLenum BlendFactor(std::uint32_t blend) {
  switch (blend) {
    case D3DBLEND_ZERO:
      return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
      return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
      return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
      return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
      return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
      return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
      return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
      return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR:
      return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR:
      return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
      return GL_ONE;
  }
}

// A factor that reads the target's alpha, for a target whose alpha is one.
GLenum TargetAlphaOne(GLenum factor) {
  switch (factor) {
    case GL_DST_ALPHA:
      return GL_ONE;
    case GL_ONE_MINUS_DST_ALPHA:
    case GL_SRC_ALPHA_SATURATE:  // min(source alpha, 1 - 1)
      return GL_ZERO;
    default:
      return factor;
  }
}

// The two factors of a blend; the BOTH factors name source and destination at once.
void BlendFactors(std::uint32_t source, std::uint32_t destination, bool targetAlphaIgnored, GLenum& glSource,
                  GLenum& glDestination) {
  glSource = BlendFactor(source);
  glDestination = BlendFactor(destination);
  // A BOTH factor in the source slot overrides whatever the destination slot says; the same value
  // in the destination slot alone is not looked at here.
  if (source == D3DBLEND_BOTHSRCALPHA) {
    glSource = GL_SRC_ALPHA;
    glDestination = GL_ONE_MINUS_SRC_ALPHA;
  } else if (source == D3DBLEND_BOTHINVSRCALPHA) {
    glSource = GL_ONE_MINUS_SRC_ALPHA;
    glDestination = GL_SRC_ALPHA;
  }
  // Must come after the BOTH handling so that it sees the final factors. For such a target
  // D3DBLEND_INVDESTALPHA becomes GL_ZERO and D3DBLEND_DESTALPHA becomes GL_ONE, whatever the
  // storage holds as alpha.
  if (targetAlphaIgnored) {
    glSource = TargetAlphaOne(glSource);
    glDestination = TargetAlphaOne(glDestination);
  }
}

GLenum BlendEquation(std::uint32_t op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT:
      return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
      return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
      return GL_MIN;
    case D3DBLENDOP_MAX:
      return GL_MAX;
    default:
      return GL_FUNC_ADD;
  }
}

// The names cross over: Direct3D's plain INCR and DECR wrap around, while OpenGL's plain GL_INCR
// and GL_DECR clamp. INCRSAT on an 8-bit value of 255 therefore stays 255, and INCR goes to 0.
GLenum StencilOperation(std::uint32_t op) {
  switch (op) {
    case D3DSTENCILOP_ZERO:
      return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
      return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
      return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
      return GL_DECR;
    case D3DSTENCILOP_INVERT:
      return GL_INVERT;
    case D3DSTENCILOP_INCR:
      return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
      return GL_DECR_WRAP;
    default:
      return GL_KEEP;
  }
}

// Wrapping is the default, for D3DTADDRESS_WRAP and for unknown values alike.
GLenum AddressMode(std::uint32_t address) {
  switch (address) {
    case D3DTADDRESS_MIRROR:
      return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
      return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
      return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE:
      return GL_MIRROR_CLAMP_TO_EDGE;
    default:
      return GL_REPEAT;
  }
}

// OpenGL folds the filter within a level and the filter between levels into one value. Linear
// within and point between gives GL_LINEAR_MIPMAP_NEAREST; with no mip filter only the base level
// is sampled.
GLenum MinFilter(std::uint32_t min, std::uint32_t mip) {
  // Anisotropic and other filters above point count as linear here.
  const bool linear = min != D3DTEXF_POINT && min != D3DTEXF_NONE;
  switch (mip) {
    case D3DTEXF_POINT:
      return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case D3DTEXF_LINEAR:
    case D3DTEXF_ANISOTROPIC:
      return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default:
      return linear ? GL_LINEAR : GL_NEAREST;
  }
}

// One argument of a texture stage as a combiner source and operand.
struct CombinerArg {
  GLenum source;
  GLenum operand;
};

CombinerArg StageArg(std::uint32_t arg, bool alphaChannel) {
  GLenum source;
  // The low four bits choose the source and the bits above them are modifiers: D3DTA_TEXTURE with
  // D3DTA_COMPLEMENT is 0x12, which gives GL_TEXTURE read through GL_ONE_MINUS_SRC_COLOR.
  switch (arg & 0xF) {
    case D3DTA_DIFFUSE:
    case D3DTA_SPECULAR:  // the fixed combiners have no specular source; diffuse is nearest
      source = GL_PRIMARY_COLOR;
      break;
    case D3DTA_TEXTURE:
      source = GL_TEXTURE;
      break;
    case D3DTA_TFACTOR:
      source = GL_CONSTANT;
      break;
    default:
      // D3DTA_CURRENT comes here. On the first unit GL_PREVIOUS means the primary colour, which
      // matches Direct3D, where the current colour of stage 0 is the diffuse one.
      source = GL_PREVIOUS;
      break;
  }
  const bool complement = (arg & D3DTA_COMPLEMENT) != 0;
  // The alpha half of a combiner accepts only alpha operands, so they are forced there; in the
  // colour half the replicate flag spreads the alpha over all three channels.
  const bool alpha = alphaChannel || (arg & D3DTA_ALPHAREPLICATE) != 0;
  GLenum operand = alpha ? (complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA)
                         : (complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR);
  return {source, operand};
}

// Sets the colour or alpha half of the current unit's combiner to a Direct3D operation.
void SetCombiner(bool alphaChannel, std::uint32_t op, std::uint32_t arg1, std::uint32_t arg2) {
  const GLenum combine = alphaChannel ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
  const GLenum sources[3] = {alphaChannel ? GLenum{GL_SRC0_ALPHA} : GLenum{GL_SRC0_RGB},
                             alphaChannel ? GLenum{GL_SRC1_ALPHA} : GLenum{GL_SRC1_RGB},
                             alphaChannel ? GLenum{GL_SRC2_ALPHA} : GLenum{GL_SRC2_RGB}};
  const GLenum operands[3] = {alphaChannel ? GLenum{GL_OPERAND0_ALPHA} : GLenum{GL_OPERAND0_RGB},
                              alphaChannel ? GLenum{GL_OPERAND1_ALPHA} : GLenum{GL_OPERAND1_RGB},
                              alphaChannel ? GLenum{GL_OPERAND2_ALPHA} : GLenum{GL_OPERAND2_RGB}};
  const GLenum scale = alphaChannel ? GL_ALPHA_SCALE : GL_RGB_SCALE;

  CombinerArg a1 = StageArg(arg1, alphaChannel);
  CombinerArg a2 = StageArg(arg2, alphaChannel);
  // The third argument matters only to GL_INTERPOLATE, as the weight of the first. The other modes
  // ignore it, but it still gets a valid source and operand because all three are sent.
  CombinerArg args[3] = {a1, a2, {GL_PREVIOUS, GL_SRC_ALPHA}};
  GLenum mode = GL_MODULATE;
  GLfloat factor = 1.0f;
  // Each operation becomes a mode, a scale and at times a change of arguments. The starting values
  // already describe a plain modulate, so MODULATE2X only changes the scale: 0.5 times 0.75
  // doubled is 0.75.
  switch (op) {
    case D3DTOP_SELECTARG1:
      mode = GL_REPLACE;
      break;
    case D3DTOP_SELECTARG2:
      mode = GL_REPLACE;
      // GL_REPLACE reads only the first argument, so the second has to move there.
      args[0] = a2;
      break;
    case D3DTOP_MODULATE2X:
      factor = 2.0f;
      break;
    case D3DTOP_MODULATE4X:
      factor = 4.0f;
      break;
    case D3DTOP_ADD:
      mode = GL_ADD;
      break;
    case D3DTOP_ADDSIGNED:
      mode = GL_ADD_SIGNED;
      break;
    case D3DTOP_ADDSIGNED2X:
      mode = GL_ADD_SIGNED;
      factor = 2.0f;
      break;
    case D3DTOP_SUBTRACT:
      mode = GL_SUBTRACT;
      break;
    case D3DTOP_BLENDDIFFUSEALPHA:
      // GL_INTERPOLATE computes arg1 * w + arg2 * (1 - w), the same order as Direct3D's blend
      // operations. With a diffuse alpha of 0.25 a quarter of arg1 meets three quarters of arg2.
      // The four blend cases differ only in where w comes from.
      mode = GL_INTERPOLATE;
      args[2] = {GL_PRIMARY_COLOR, GL_SRC_ALPHA};
      break;
    case D3DTOP_BLENDTEXTUREALPHA:
      mode = GL_INTERPOLATE;
      args[2] = {GL_TEXTURE, GL_SRC_ALPHA};
      break;
    case D3DTOP_BLENDFACTORALPHA:
      mode = GL_INTERPOLATE;
      args[2] = {GL_CONSTANT, GL_SRC_ALPHA};
      break;
    case D3DTOP_BLENDCURRENTALPHA:
      mode = GL_INTERPOLATE;
      args[2] = {GL_PREVIOUS, GL_SRC_ALPHA};
      break;
    case D3DTOP_DOTPRODUCT3:
      // GL_DOT3_RGBA writes the dot product to alpha too, and OpenGL then ignores the unit's alpha
      // mode, so the alpha half can stay at modulate.
      if (!alphaChannel) mode = GL_DOT3_RGBA;
      break;
    default:  // MODULATE, and the operations the game never asks for
      break;
  }
  glTexEnvi(GL_TEXTURE_ENV, combine, static_cast<GLint>(mode));
  for (int i = 0; i < 3; ++i) {
    glTexEnvi(GL_TEXTURE_ENV, sources[i], static_cast<GLint>(args[i].source));
    glTexEnvi(GL_TEXTURE_ENV, operands[i], static_cast<GLint>(args[i].operand));
  }
  // Sent even when it is 1, because the unit may still hold a scale of 2 or 4 from an earlier
  // operation.
  glTexEnvf(GL_TEXTURE_ENV, scale, factor);
}

// The texture matrix of a stage as OpenGL must apply it. Direct3D pads a coordinate of n
// components with a 1 in component n, OpenGL with a 1 in component 3; a projected result
// is divided by its last counted component, in OpenGL always by component 3.
D3DMATRIX StageTextureMatrix(const D3DMATRIX& given, std::uint32_t flags, std::uint32_t inputSize, bool generated) {
  D3DMATRIX m = given;
  // Moves the translation to the row OpenGL multiplies by 1. For a two-component set Direct3D
  // supplies (u, v, 1, 0) and keeps the offset in row 2; OpenGL supplies (u, v, 0, 1) and looks in
  // row 3. Generated coordinates and four-component sets need no move.
  if (!generated && inputSize >= 1 && inputSize < 4) {
    for (int c = 0; c < 4; ++c) m.m[3][c] = given.m[inputSize][c];
  }
  const std::uint32_t count = flags & ~D3DTTFF_PROJECTED;
  if (flags & D3DTTFF_PROJECTED) {
    // Copies the divisor into the last column, where OpenGL looks for it: with a count of 3 that
    // is column 2, giving u/w and v/w from the third result. A count of 4 is already in place.
    if (count >= 1 && count < 4) {
      for (int r = 0; r < 4; ++r) m.m[r][3] = m.m[r][count - 1];
    }
  } else if (count >= 1 && count < 4) {
    // Clears the columns beyond the count, so a stray value there cannot reach the divide. With a
    // count of 2, columns 2 and 3 become zero and the 1 set below keeps the divisor at 1.
    for (int r = 0; r < 4; ++r) {
      for (std::uint32_t c = count; c < 4; ++c) m.m[r][c] = 0.0f;
    }
    m.m[3][3] = 1.0f;
  }
  return m;
}

}  // namespace

// Needs a current OpenGL context. What is set here and not touched by any Apply step holds for
// every later draw, so other code that changes it has to put it back.
void GfxGlPipeline::Create() {
  glGenSamplers(GFX_MAX_TEXTURE_STAGES, mSamplers);
  for (std::uint32_t unit = 0; unit < GFX_MAX_TEXTURE_STAGES; ++unit) {
    // A bound sampler object overrides the filtering and addressing stored in a texture, so one
    // texture can be used with different settings on two stages. The binding stays until Destroy.
    glBindSampler(unit, mSamplers[unit]);
    glActiveTexture(GL_TEXTURE0 + unit);
    // The combiner values SetCombiner writes have an effect only in this environment mode, which
    // is kept per unit.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  }
  glActiveTexture(GL_TEXTURE0);

  // A stage without a texture reads opaque white.
  const std::uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  glGenTextures(1, &mWhiteTexture);
  glBindTexture(GL_TEXTURE_2D, mWhiteTexture);
  // Only level 0 exists. Without this limit a sampler with a mipmap filter would find the texture
  // incomplete, and it would not read as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, white);
  glBindTexture(GL_TEXTURE_2D, 0);

  // The test stays on for good; drawing is limited by the rectangle that ScissorToDrawnArea sets,
  // not by switching the test.
  glEnable(GL_SCISSOR_TEST);
  // Direct3D takes a flat-shaded triangle's colour from its first vertex, while OpenGL's default
  // is the last.
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  glDisable(GL_DITHER);
  glFogi(GL_FOG_COORDINATE_SOURCE, GL_FRAGMENT_DEPTH);
  glEnableClientState(GL_VERTEX_ARRAY);
  // Rows are taken as tightly packed. With OpenGL's default alignment of 4, a row of five 3-byte
  // pixels would be read as 16 bytes instead of 15.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Nothing is known of the context's state yet, so the first Prepare has to set every group.
  mDirty = kAll;
}

// The context must still be current. The names are zeroed at the end, and since OpenGL ignores the
// name 0 in a delete, a second call deletes nothing.
void GfxGlPipeline::Destroy() {
  for (std::uint32_t unit = 0; unit < GFX_MAX_TEXTURE_STAGES; ++unit) glBindSampler(unit, 0);
  glDeleteSamplers(GFX_MAX_TEXTURE_STAGES, mSamplers);
  glDeleteTextures(1, &mWhiteTexture);
  for (std::uint32_t& sampler : mSamplers) sampler = 0;
  mWhiteTexture = 0;
}

// Only marks the group whose Apply step reads the state; no OpenGL call is made until Prepare, so
// many changes between two draws cost one update. A state newly read by an Apply step must be
// listed here under that step's group, or its changes will not show.
void GfxGlPipeline::RenderStateChanged(D3DRENDERSTATETYPE state) {
  switch (state) {
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_BLENDOP:
    case D3DRS_SEPARATEALPHABLENDENABLE:
    case D3DRS_SRCBLENDALPHA:
    case D3DRS_DESTBLENDALPHA:
    case D3DRS_BLENDOPALPHA:
    case D3DRS_COLORWRITEENABLE:
      mDirty |= kBlend;
      break;
    case D3DRS_ZENABLE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_ZFUNC:
    case D3DRS_DEPTHBIAS:
    case D3DRS_SLOPESCALEDEPTHBIAS:
      mDirty |= kDepth;
      break;
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAREF:
    case D3DRS_ALPHAFUNC:
      mDirty |= kAlphaTest;
      break;
    case D3DRS_CULLMODE:
    case D3DRS_FILLMODE:
    case D3DRS_SHADEMODE:
      mDirty |= kRaster;
      break;
    case D3DRS_SCISSORTESTENABLE:
      // The scissor rectangle is set along with the viewport, so this state belongs to that group.
      mDirty |= kViewport;
      break;
    case D3DRS_STENCILENABLE:
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK:
      mDirty |= kStencil;
      break;
    case D3DRS_FOGENABLE:
    case D3DRS_FOGCOLOR:
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY:
    case D3DRS_FOGVERTEXMODE:
      mDirty |= kFog;
      break;
    case D3DRS_LIGHTING:
    case D3DRS_AMBIENT:
    case D3DRS_SPECULARENABLE:
    case D3DRS_LOCALVIEWER:
    case D3DRS_NORMALIZENORMALS:
    case D3DRS_COLORVERTEX:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
      mDirty |= kLighting;
      break;
    case D3DRS_TEXTUREFACTOR:
      // The factor is stored in each texture unit's environment, which makes it part of the
      // stages.
      mDirty |= kStages;
      break;
    default:
      break;
  }
}

void GfxGlPipeline::TransformChanged(D3DTRANSFORMSTATETYPE kind) {
  // Lights are stored in camera space when they are set, so a new view makes them stale. A new
  // world matrix does not, because lights are given in world space.
  if (kind == D3DTS_VIEW) mDirty |= kTransforms | kLights;
  if (kind == D3DTS_WORLD || kind == D3DTS_PROJECTION) mDirty |= kTransforms;
  if (kind >= D3DTS_TEXTURE0 && kind <= D3DTS_TEXTURE7) mDirty |= kStages;
}

void GfxGlPipeline::SetLightEnabled(std::uint32_t index, bool on) {
  if (on) {
    mEnabledLights.insert(index);
  } else {
    mEnabledLights.erase(index);
  }
  // Lights are assigned to OpenGL's slots afresh each time, so turning one on or off means setting
  // them all again.
  mDirty |= kLights;
}

// Marks every group and not just the lights, so the next Prepare sends the whole state again.
void GfxGlPipeline::ForgetLights() {
  mEnabledLights.clear();
  mDirty = kAll;
}

// Brings OpenGL in line with the device before a draw. It first compares the vertex layout and
// target with those of the last draw, since they affect some groups without any state change, and
// then applies the dirty groups. An unchanged draw costs little more than these comparisons and
// the texture lookups.
void GfxGlPipeline::Prepare(const GfxRecordingDevice& device, const GfxGlVertexLayout& layout,
                            std::uint32_t targetWidth, std::uint32_t targetHeight, bool targetHasDepth,
                            bool targetAlphaIgnored, GfxGlTextureResolver& textures) {
  // What the vertex kind decides: lighting and colour sources, fog, coordinate sets.
  const std::uint32_t key = (layout.pretransformed ? 1u : 0u) | (layout.normal >= 0 ? 2u : 0u) |
                            (layout.diffuse >= 0 ? 4u : 0u) | (layout.specular >= 0 ? 8u : 0u) |
                            (layout.setCount << 4);
  // The key packs the layout into bits: an untransformed vertex with a normal, a diffuse colour
  // and two coordinate sets gives 2 + 4 + 32 = 38.
  if (key != mLastFVFKey) {
    mDirty |= kLighting | kFog | kStages;
    // Transforms and viewport depend on only one part of the key, whether positions are already in
    // screen space, so a change of colours or coordinate sets leaves them alone. A remembered key
    // of 0xFFFFFFFF forces them as well.
    if (layout.pretransformed != mLastPretransformed || mLastFVFKey == 0xFFFFFFFFu) {
      mDirty |= kTransforms | kViewport;
    }
    mLastFVFKey = key;
    mLastPretransformed = layout.pretransformed;
  }
  // The screen-space matrix and viewport are built from the target's size.
  if (targetWidth != mLastTargetWidth || targetHeight != mLastTargetHeight) {
    mDirty |= kTransforms | kViewport;
    mLastTargetWidth = targetWidth;
    mLastTargetHeight = targetHeight;
  }
  // The depth test is switched off for a target without a depth buffer, whatever the render state
  // asks.
  if (targetHasDepth != mLastTargetHasDepth) {
    mDirty |= kDepth;
    mLastTargetHasDepth = targetHasDepth;
  }
  if (targetAlphaIgnored != mLastTargetAlphaIgnored) {
    mDirty |= kBlend;
    mLastTargetAlphaIgnored = targetAlphaIgnored;
  }

  // A texture refilled since the stages were set (or bound elsewhere) needs them set again.
  for (std::uint32_t stage = 0; stage < GFX_MAX_TEXTURE_STAGES; ++stage) {
    // Only the units enabled by the last ApplyStages are looked at. This has to precede the test
    // of the dirty bits, because resolving a texture may itself be what makes the stages stale.
    if (mEnabledUnits & (1u << stage)) textures.Resolve(device.Texture(stage));
  }
  if (textures.TakeTouched()) mDirty |= kStages;

  const bool pre = layout.pretransformed;
  if (mDirty & kBlend) ApplyBlend(device, targetAlphaIgnored);
  if (mDirty & kDepth) ApplyDepth(device, targetHasDepth);
  if (mDirty & kAlphaTest) ApplyAlphaTest(device);
  if (mDirty & kRaster) ApplyRaster(device);
  if (mDirty & kStencil) ApplyStencil(device);
  if (mDirty & kViewport) ApplyViewport(device, pre, targetWidth, targetHeight);
  if (mDirty & kTransforms) ApplyTransforms(device, pre, targetWidth, targetHeight);
  if (mDirty & kFog) ApplyFog(device, pre);
  if (mDirty & kLighting) ApplyLighting(device, layout);
  // Screen-space vertices are not lit, so the lights wait until a draw needs them.
  if ((mDirty & kLights) && !pre) ApplyLights(device);
  if (mDirty & kSamplers) ApplySamplers(device);
  if (mDirty & kStages) ApplyStages(device, layout, textures);
  // After a screen-space draw a pending kLights bit survives; every other group has just been
  // applied and is cleared.
  mDirty &= pre ? kLights : 0u;
}

// The rectangle goes over without a flip, because row 0 of a target is its top row in both
// systems.
void GfxGlPipeline::ScissorToDrawnArea(const GfxRecordingDevice& device) {
  const D3DRECT area = device.DrawnArea();
  glScissor(static_cast<GLint>(area.x1), static_cast<GLint>(area.y1), static_cast<GLsizei>(area.x2 - area.x1),
            static_cast<GLsizei>(area.y2 - area.y1));
}

// glClear obeys the scissor and the write masks but not the viewport. The masks are opened so that
// a draw's disabled colour, depth or stencil writes do not stop the clear, and the groups changed
// here are marked so that the next Prepare restores them.
void GfxGlPipeline::PrepareClear(const GfxRecordingDevice& device) {
  ScissorToDrawnArea(device);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFFFFFFFFu);
  mDirty |= kBlend | kDepth | kStencil | kViewport;
}

void GfxGlPipeline::ApplyBlend(const GfxRecordingDevice& device, bool targetAlphaIgnored) {
  if (device.RenderState(D3DRS_ALPHABLENDENABLE)) {
    glEnable(GL_BLEND);
    GLenum source, destination;
    BlendFactors(device.RenderState(D3DRS_SRCBLEND), device.RenderState(D3DRS_DESTBLEND), targetAlphaIgnored, source,
                 destination);
    // Without separate alpha blending, the colour factors and equation serve the alpha channel as
    // well.
    if (device.RenderState(D3DRS_SEPARATEALPHABLENDENABLE)) {
      GLenum alphaSource, alphaDestination;
      BlendFactors(device.RenderState(D3DRS_SRCBLENDALPHA), device.RenderState(D3DRS_DESTBLENDALPHA),
                   targetAlphaIgnored, alphaSource, alphaDestination);
      glBlendFuncSeparate(source, destination, alphaSource, alphaDestination);
      glBlendEquationSeparate(BlendEquation(device.RenderState(D3DRS_BLENDOP)),
                              BlendEquation(device.RenderState(D3DRS_BLENDOPALPHA)));
    } else {
      glBlendFunc(source, destination);
      glBlendEquation(BlendEquation(device.RenderState(D3DRS_BLENDOP)));
    }
  } else {
    glDisable(GL_BLEND);
  }
  // Bits 0 to 3 enable red, green, blue and alpha, so a mask of 7 leaves the target's alpha
  // untouched. The mask applies with blending off too, hence its place outside the branch.
  const std::uint32_t mask = device.RenderState(D3DRS_COLORWRITEENABLE);
  glColorMask((mask & 1) ? GL_TRUE : GL_FALSE, (mask & 2) ? GL_TRUE : GL_FALSE, (mask & 4) ? GL_TRUE : GL_FALSE,
              (mask & 8) ? GL_TRUE : GL_FALSE);
}

void GfxGlPipeline::ApplyDepth(const GfxRecordingDevice& device, bool targetHasDepth) {
  // OpenGL writes no depth while the test is disabled, so this also stops depth writes whatever
  // the mask below says.
  const bool test = targetHasDepth && device.RenderState(D3DRS_ZENABLE) != D3DZB_FALSE;
  Toggle(GL_DEPTH_TEST, test);
  glDepthFunc(CompareFunction(device.RenderState(D3DRS_ZFUNC)));
  glDepthMask(device.RenderState(D3DRS_ZWRITEENABLE) ? GL_TRUE : GL_FALSE);
  const float bias = FloatFromBits(device.RenderState(D3DRS_DEPTHBIAS));
  const float slope = FloatFromBits(device.RenderState(D3DRS_SLOPESCALEDEPTHBIAS));
  if (bias != 0.0f || slope != 0.0f) {
    // Direct3D's bias is in depth units; OpenGL's in steps of a 24-bit buffer.
    glEnable(GL_POLYGON_OFFSET_FILL);
    // 16777215 is 2^24 - 1, the number of steps in such a buffer: a bias of 0.0001 becomes about
    // 1678 steps. The slope factor means the same in both systems.
    glPolygonOffset(slope, bias * 16777215.0f);
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
}

void GfxGlPipeline::ApplyAlphaTest(const GfxRecordingDevice& device) {
  Toggle(GL_ALPHA_TEST, device.RenderState(D3DRS_ALPHATESTENABLE) != 0);
  // Direct3D compares with an 8-bit reference and OpenGL with a fraction, so 128 becomes about
  // 0.502. Higher bits of the state are dropped.
  const std::uint32_t ref = device.RenderState(D3DRS_ALPHAREF) & 0xFF;
  glAlphaFunc(CompareFunction(device.RenderState(D3DRS_ALPHAFUNC)), static_cast<float>(ref) / 255.0f);
}

void GfxGlPipeline::ApplyRaster(const GfxRecordingDevice& device) {
  // The y flip of every target turns Direct3D's on-screen clockwise into OpenGL's
  // counter-clockwise.
  switch (device.RenderState(D3DRS_CULLMODE)) {
    // Culling clockwise faces means dropping those OpenGL sees as counter-clockwise, so GL_CW is
    // named the front and the back is culled. Only the front face differs between the two cases.
    case D3DCULL_CW:
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CW);
      glCullFace(GL_BACK);
      break;
    case D3DCULL_CCW:
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CCW);
      glCullFace(GL_BACK);
      break;
    default:
      glDisable(GL_CULL_FACE);
      break;
  }
  switch (device.RenderState(D3DRS_FILLMODE)) {
    case D3DFILL_POINT:
      glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
      break;
    case D3DFILL_WIREFRAME:
      glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
      break;
    default:
      glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
      break;
  }
  glShadeModel(device.RenderState(D3DRS_SHADEMODE) == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
}

void GfxGlPipeline::ApplyStencil(const GfxRecordingDevice& device) {
  Toggle(GL_STENCIL_TEST, device.RenderState(D3DRS_STENCILENABLE) != 0);
  glStencilFunc(CompareFunction(device.RenderState(D3DRS_STENCILFUNC)),
                static_cast<GLint>(device.RenderState(D3DRS_STENCILREF)), device.RenderState(D3DRS_STENCILMASK));
  glStencilOp(StencilOperation(device.RenderState(D3DRS_STENCILFAIL)),
              StencilOperation(device.RenderState(D3DRS_STENCILZFAIL)),
              StencilOperation(device.RenderState(D3DRS_STENCILPASS)));
  // The write mask also governs glClear, which is why PrepareClear opens it and marks this group.
  glStencilMask(device.RenderState(D3DRS_STENCILWRITEMASK));
}

void GfxGlPipeline::ApplyFog(const GfxRecordingDevice& device, bool pretransformed) {
  // The vertex fog mode decides here; the table mode is not read. Screen-space vertices get no fog
  // from it, having no camera-space depth.
  std::uint32_t mode = device.RenderState(D3DRS_FOGVERTEXMODE);
  const bool on = !pretransformed && device.RenderState(D3DRS_FOGENABLE) != 0 && mode != D3DFOG_NONE;
  Toggle(GL_FOG, on);
  mFogOn = on;
  // Zero tells FitFog to leave fog alone. It is reset before the early return so that an old start
  // distance cannot outlive the fog it came from.
  mFogStart = 0.0f;
  if (!on) return;
  const GLenum glMode = mode == D3DFOG_EXP ? GL_EXP : mode == D3DFOG_EXP2 ? GL_EXP2 : GL_LINEAR;
  const float start = FloatFromBits(device.RenderState(D3DRS_FOGSTART));
  const float end = FloatFromBits(device.RenderState(D3DRS_FOGEND));
  // Only linear fog has a distance before which it has no effect at all. Exponential fog begins at
  // the eye, and a reversed or empty range gives no such guarantee, so in those cases FitFog stays
  // out.
  if (glMode == GL_LINEAR && start > 0.0f && end > start) mFogStart = start;
  glFogi(GL_FOG_MODE, glMode);
  glFogf(GL_FOG_START, start);
  glFogf(GL_FOG_END, end);
  glFogf(GL_FOG_DENSITY, FloatFromBits(device.RenderState(D3DRS_FOGDENSITY)));
  float colour[4];
  ColourToFloats(device.RenderState(D3DRS_FOGCOLOR), colour);
  glFogfv(GL_FOG_COLOR, colour);
}

void GfxGlPipeline::ApplyLighting(const GfxRecordingDevice& device, const GfxGlVertexLayout& layout) {
  // Vertices already in screen space count as unlit and keep their own colours.
  const bool lit = !layout.pretransformed && device.RenderState(D3DRS_LIGHTING) != 0;
  const bool specular = device.RenderState(D3DRS_SPECULARENABLE) != 0;
  // Unlit, a vertex's specular colour is added after the stages when specular is on.
  Toggle(GL_COLOR_SUM, !lit && specular && layout.specular >= 0);
  // The material is left as it was; a change of the lighting state or the vertex layout marks this
  // group again, and the lit path then sets everything anew.
  if (!lit) {
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    return;
  }
  glEnable(GL_LIGHTING);
  float ambient[4];
  ColourToFloats(device.RenderState(D3DRS_AMBIENT), ambient);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, device.RenderState(D3DRS_LOCALVIEWER) ? GL_TRUE : GL_FALSE);
  // Normalising a missing (zero) normal would make it undefined instead of unlit.
  Toggle(GL_NORMALIZE, layout.normal >= 0 && device.RenderState(D3DRS_NORMALIZENORMALS) != 0);

  const D3DMATERIAL9& material = device.Material();
  float value[4];
  ColourValueToFloats(material.Ambient, value);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, value);
  ColourValueToFloats(material.Diffuse, value);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, value);
  // With specular switched off the lights still carry specular colours, so a black material colour
  // is what removes their highlights.
  ColourValueToFloats(specular ? material.Specular : D3DCOLORVALUE{0.0f, 0.0f, 0.0f, 0.0f}, value);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, value);
  // Specular light is added after the stages, as a colour of its own. Where none can fall (no
  // specular colour, or no normal to catch it) that colour is zero: folded into the vertex
  // colour instead, it adds the same nothing, and the rasteriser sets up one colour fewer,
  // which lets such draws share their set-up with unlit ones.
  const bool specularFalls = layout.normal >= 0 && (value[0] != 0.0f || value[1] != 0.0f || value[2] != 0.0f);
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, specularFalls ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
  ColourValueToFloats(material.Emissive, value);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, value);
  // OpenGL rejects a shininess outside 0 to 128 and would keep the previous one, so 200 is sent as
  // 128.
  float power = material.Power < 0.0f ? 0.0f : material.Power > 128.0f ? 128.0f : material.Power;
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, power);

  // A material colour taken from the vertex's diffuse colour, when it has one. OpenGL follows
  // one colour (or ambient and diffuse together) from the vertex.
  const bool fromVertex = device.RenderState(D3DRS_COLORVERTEX) != 0 && layout.diffuse >= 0;
  const bool diffuse = fromVertex && device.RenderState(D3DRS_DIFFUSEMATERIALSOURCE) == D3DMCS_COLOR1;
  const bool ambientFromVertex = fromVertex && device.RenderState(D3DRS_AMBIENTMATERIALSOURCE) == D3DMCS_COLOR1;
  const bool emissive = fromVertex && device.RenderState(D3DRS_EMISSIVEMATERIALSOURCE) == D3DMCS_COLOR1;
  // The first match wins: diffuse with ambient, then diffuse, ambient and emissive. If diffuse and
  // emissive both name the vertex colour, only diffuse follows it and emission keeps the
  // material's value.
  GLenum follow = 0;
  if (diffuse && ambientFromVertex) {
    follow = GL_AMBIENT_AND_DIFFUSE;
  } else if (diffuse) {
    follow = GL_DIFFUSE;
  } else if (ambientFromVertex) {
    follow = GL_AMBIENT;
  } else if (emissive) {
    follow = GL_EMISSION;
  }
  if (follow) {
    // The property is chosen before tracking is switched on, because OpenGL copies the current
    // colour into the tracked property as soon as tracking is enabled.
    glColorMaterial(GL_FRONT_AND_BACK, follow);
    glEnable(GL_COLOR_MATERIAL);
  } else {
    glDisable(GL_COLOR_MATERIAL);
  }
}

void GfxGlPipeline::ApplyLights(const GfxRecordingDevice& device) {
  // Lights are given in world space; OpenGL takes them through the modelview matrix, so
  // they are set while it holds the view alone.
  glMatrixMode(GL_MODELVIEW);
  // The combined world and view matrix is saved and restored, as ApplyTransforms may already have
  // loaded it for this draw.
  glPushMatrix();
  D3DMATRIX view = device.Transform(D3DTS_VIEW);
  glLoadMatrixf(&view.m[0][0]);
  std::uint32_t slot = 0;
  for (std::uint32_t index : mEnabledLights) {
    // The fixed pipeline is only sure to offer eight lights; enabled lights beyond the eighth in
    // iteration order are left out.
    if (slot == kMaxGlLights) break;
    const GLenum light = GL_LIGHT0 + slot++;
    const D3DLIGHT9 d = device.Light(index);
    float value[4];
    ColourValueToFloats(d.Ambient, value);
    glLightfv(light, GL_AMBIENT, value);
    ColourValueToFloats(d.Diffuse, value);
    glLightfv(light, GL_DIFFUSE, value);
    ColourValueToFloats(d.Specular, value);
    glLightfv(light, GL_SPECULAR, value);
    if (d.Type == D3DLIGHT_DIRECTIONAL) {
      // Direct3D stores the direction the light travels and OpenGL wants the direction towards it,
      // hence the signs. A fourth component of 0 marks it as a direction: light shining along (0,
      // -1, 0) is given as (0, 1, 0, 0).
      const float towards[4] = {-d.Direction.x, -d.Direction.y, -d.Direction.z, 0.0f};
      glLightfv(light, GL_POSITION, towards);
      // A slot may have held a spot or point light before, so cutoff and attenuation are put back;
      // 180 means no cone.
      glLightf(light, GL_SPOT_CUTOFF, 180.0f);
      glLightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
      glLightf(light, GL_LINEAR_ATTENUATION, 0.0f);
      glLightf(light, GL_QUADRATIC_ATTENUATION, 0.0f);
    } else {
      const float position[4] = {d.Position.x, d.Position.y, d.Position.z, 1.0f};
      glLightfv(light, GL_POSITION, position);
      glLightf(light, GL_CONSTANT_ATTENUATION, d.Attenuation0);
      glLightf(light, GL_LINEAR_ATTENUATION, d.Attenuation1);
      glLightf(light, GL_QUADRATIC_ATTENUATION, d.Attenuation2);
      if (d.Type == D3DLIGHT_SPOT) {
        const float direction[3] = {d.Direction.x, d.Direction.y, d.Direction.z};
        glLightfv(light, GL_SPOT_DIRECTION, direction);
        // Phi is the full angle of the cone in radians, while OpenGL wants half of it in degrees:
        // 1.5708 becomes 45. OpenGL accepts only 0 to 90 or exactly 180, so larger halves are held
        // at 90.
        float cutoff = d.Phi * 0.5f * kDegreesPerRadian;
        glLightf(light, GL_SPOT_CUTOFF, cutoff > 90.0f ? 90.0f : cutoff);
        glLightf(light, GL_SPOT_EXPONENT, d.Falloff < 0.0f ? 0.0f : d.Falloff > 128.0f ? 128.0f : d.Falloff);
      } else {
        glLightf(light, GL_SPOT_CUTOFF, 180.0f);
      }
    }
    glEnable(light);
  }
  // The loop goes on from the first unused slot, switching off lights left from an earlier and
  // longer set.
  for (; slot < kMaxGlLights; ++slot) glDisable(GL_LIGHT0 + slot);
  glPopMatrix();
  // Prepare clears this bit for ordinary draws as well; clearing it here ties it to the lights
  // having really been set.
  mDirty &= ~kLights;
}

// Writes to the sampler objects that Create bound to the units, so neither the textures nor the
// active unit are touched.
void GfxGlPipeline::ApplySamplers(const GfxRecordingDevice& device) {
  for (std::uint32_t unit = 0; unit < GFX_MAX_TEXTURE_STAGES; ++unit) {
    const GLuint sampler = mSamplers[unit];
    auto state = [&](D3DSAMPLERSTATETYPE type) { return device.SamplerState(unit, type); };
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressMode(state(D3DSAMP_ADDRESSU))));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressMode(state(D3DSAMP_ADDRESSV))));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, static_cast<GLint>(AddressMode(state(D3DSAMP_ADDRESSW))));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, state(D3DSAMP_MAGFILTER) == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                        static_cast<GLint>(MinFilter(state(D3DSAMP_MINFILTER), state(D3DSAMP_MIPFILTER))));
    // The bias arrives as the bits of a float, whereas the mip level below is a plain integer.
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, FloatFromBits(state(D3DSAMP_MIPMAPLODBIAS)));
    // Direct3D names the largest level allowed by its index, which is OpenGL's lower limit on
    // detail: 2 keeps levels 0 and 1 from being sampled.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(state(D3DSAMP_MAXMIPLEVEL)));
    float border[4];
    ColourToFloats(state(D3DSAMP_BORDERCOLOR), border);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
  }
}

// Sets textures, combiners, coordinate sources and texture matrices stage by stage. It leaves two
// results behind: mEnabledUnits, which Prepare uses to check textures, and mUnitSet, from which
// BindArrays picks the coordinate arrays.
void GfxGlPipeline::ApplyStages(const GfxRecordingDevice& device, const GfxGlVertexLayout& layout,
                                GfxGlTextureResolver& textures) {
  float factor[4];
  ColourToFloats(device.RenderState(D3DRS_TEXTUREFACTOR), factor);
  std::uint32_t enabled = 0;
  bool disabled = false;
  for (std::uint32_t stage = 0; stage < GFX_MAX_TEXTURE_STAGES; ++stage) {
    glActiveTexture(GL_TEXTURE0 + stage);
    auto state = [&](D3DTEXTURESTAGESTATETYPE type) { return device.TextureStageState(stage, type); };
    // A disabled stage ends the cascade: every later stage is off too.
    disabled = disabled || state(D3DTSS_COLOROP) == D3DTOP_DISABLE;
    // -1 means that the unit takes no coordinates from the vertex; a valid set below replaces it.
    mUnitSet[stage] = -1;
    if (disabled) {
      // Only units that were on last time need switching off, which spares the calls for stages
      // that are seldom used.
      if (mEnabledUnits & (1u << stage)) {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_CUBE_MAP);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
      }
      continue;
    }
    enabled |= 1u << stage;

    GfxGlTextureBinding binding = textures.Resolve(device.Texture(stage));
    // Modulating by white leaves the other argument as it was, so an untextured stage needs no
    // combiner of its own.
    if (binding.name == 0) binding = {mWhiteTexture, GL_TEXTURE_2D};
    const bool cube = binding.target == GL_TEXTURE_CUBE_MAP;
    glBindTexture(binding.target, binding.name);
    // OpenGL gives an enabled cube map precedence over a 2D texture on the same unit, so the
    // target not in use has to be switched off.
    Toggle(GL_TEXTURE_2D, !cube);
    Toggle(GL_TEXTURE_CUBE_MAP, cube);

    SetCombiner(false, state(D3DTSS_COLOROP), state(D3DTSS_COLORARG1), state(D3DTSS_COLORARG2));
    if (state(D3DTSS_ALPHAOP) == D3DTOP_DISABLE) {
      // A disabled alpha operation passes the alpha of the stage before through. OpenGL cannot
      // turn off half of a combiner, so this is written as a plain selection of the current value.
      SetCombiner(true, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT);
    } else {
      SetCombiner(true, state(D3DTSS_ALPHAOP), state(D3DTSS_ALPHAARG1), state(D3DTSS_ALPHAARG2));
    }
    // Every unit gets the same factor, since OpenGL keeps this colour per unit and Direct3D has
    // just one.
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);

    // Coordinates: a set of the vertex, or generated in camera space.
    const std::uint32_t index = state(D3DTSS_TEXCOORDINDEX);
    // The low half is the number of a vertex set and the high half selects a generator: 0x00010001
    // asks for camera-space normals.
    const std::uint32_t set = index & 0xFFFF;
    const std::uint32_t generator = index & 0xFFFF0000u;
    bool generated = generator != D3DTSS_TCI_PASSTHRU;
    std::uint32_t inputSize = 4;
    // A set the vertex does not have leaves the unit at -1 with an input size of 4, so BindArrays
    // gives it a constant coordinate.
    if (!generated && set < layout.setCount) {
      mUnitSet[stage] = static_cast<std::int32_t>(set);
      inputSize = layout.setSize[set];
    }
    if (generated) {
      const GLenum mode = generator == D3DTSS_TCI_CAMERASPACENORMAL         ? GL_NORMAL_MAP
                          : generator == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR ? GL_REFLECTION_MAP
                                                                            : GL_EYE_LINEAR;
      const GLenum coords[3] = {GL_S, GL_T, GL_R};
      const GLenum gens[3] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R};
      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
      // OpenGL transforms an eye plane by the inverse of the modelview matrix current when it is
      // set. With the identity loaded the planes stay plain camera-space axes.
      glLoadIdentity();
      for (int c = 0; c < 3; ++c) {
        glTexGeni(coords[c], GL_TEXTURE_GEN_MODE, static_cast<GLint>(mode));
        if (mode == GL_EYE_LINEAR) {
          float plane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
          // S, T and R each pick one axis, so the generated coordinate is the camera-space
          // position itself.
          plane[c] = 1.0f;
          glTexGenfv(coords[c], GL_EYE_PLANE, plane);
        }
        glEnable(gens[c]);
      }
      glPopMatrix();
    } else {
      glDisable(GL_TEXTURE_GEN_S);
      glDisable(GL_TEXTURE_GEN_T);
      glDisable(GL_TEXTURE_GEN_R);
    }

    const std::uint32_t flags = state(D3DTSS_TEXTURETRANSFORMFLAGS);
    // The identity is loaded even when no transform is asked for, to replace the matrix an earlier
    // draw left on this unit.
    D3DMATRIX matrix = Identity();
    if (flags != D3DTTFF_DISABLE) {
      matrix = StageTextureMatrix(device.Transform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage)), flags,
                                  inputSize, generated);
    }
    LoadMatrix(GL_TEXTURE, matrix);
  }
  mEnabledUnits = enabled;
  // The result is dropped on purpose: textures touched while the stages were being set are already
  // accounted for and should not make the next Prepare set them again.
  textures.TakeTouched();
  // The other steps and texture uploads that select no unit expect unit 0 to be active.
  glActiveTexture(GL_TEXTURE0);
  glMatrixMode(GL_MODELVIEW);
}

void GfxGlPipeline::ApplyViewport(const GfxRecordingDevice& device, bool pretransformed, std::uint32_t targetWidth,
                                  std::uint32_t targetHeight) {
  const D3DVIEWPORT9& vp = device.Viewport();
  ScissorToDrawnArea(device);
  if (pretransformed) {
    // Screen coordinates address the whole target; only the scissor keeps to the viewport.
    glViewport(0, 0, static_cast<GLsizei>(targetWidth), static_cast<GLsizei>(targetHeight));
    // A screen-space vertex carries its final depth, so the viewport's depth range does not apply
    // to it.
    glDepthRange(0.0, 1.0);
  } else {
    // Y is passed without a flip, because the projection already turns the picture to match
    // targets stored top row first.
    glViewport(static_cast<GLint>(vp.X), static_cast<GLint>(vp.Y), static_cast<GLsizei>(vp.Width),
               static_cast<GLsizei>(vp.Height));
    glDepthRange(vp.MinZ, vp.MaxZ);
  }
}

void GfxGlPipeline::ApplyTransforms(const GfxRecordingDevice& device, bool pretransformed, std::uint32_t targetWidth,
                                    std::uint32_t targetHeight) {
  if (pretransformed) {
    // Screen pixels (centres on integers) to OpenGL's clip space of the whole target.
    D3DMATRIX screen{};
    // A size of zero is replaced by 1 to keep the divisions below finite.
    const float w = static_cast<float>(targetWidth ? targetWidth : 1);
    const float h = static_cast<float>(targetHeight ? targetHeight : 1);
    // Maps a pixel index to the centre of that pixel: in a target 640 wide, x = 0 gives 1/640 - 1,
    // which the viewport turns into window position 0.5. The y row has no flip, since row 0 is the
    // top row already.
    screen.m[0][0] = 2.0f / w;
    screen.m[3][0] = 1.0f / w - 1.0f;
    screen.m[1][1] = 2.0f / h;
    screen.m[3][1] = 1.0f / h - 1.0f;
    // Depth 0..1 becomes -1..1, as OpenGL's clip space expects: 0.25 gives -0.5, and the depth
    // range then brings it back to 0.25.
    screen.m[2][2] = 2.0f;
    screen.m[3][2] = -1.0f;
    screen.m[3][3] = 1.0f;
    LoadMatrix(GL_PROJECTION, screen);
    // The projection does all the work for screen-space vertices, so an earlier draw's world and
    // view must not be left in place.
    LoadMatrix(GL_MODELVIEW, Identity());
    return;
  }
  // Direct3D's clip space to OpenGL's: y flipped (targets are stored top row first), the
  // half-pixel shift that puts pixel centres on integers, and depth 0..1 onto -1..1.
  const D3DVIEWPORT9& vp = device.Viewport();
  D3DMATRIX fix{};
  fix.m[0][0] = 1.0f;
  fix.m[1][1] = -1.0f;
  fix.m[2][2] = 2.0f;
  // Row 3 is multiplied by the vertex's w, so after the divide this is a fixed shift of 1/width,
  // half a pixel. The matrix depends on the viewport's size, which means a change of that size
  // must redo the transforms too.
  fix.m[3][0] = 1.0f / static_cast<float>(vp.Width ? vp.Width : 1);
  fix.m[3][1] = 1.0f / static_cast<float>(vp.Height ? vp.Height : 1);
  fix.m[3][2] = -1.0f;
  fix.m[3][3] = 1.0f;
  // The correction is on the right because it acts on the projected vertex, after Direct3D's own
  // projection.
  LoadMatrix(GL_PROJECTION, Multiply(device.Transform(D3DTS_PROJECTION), fix));
  // World and view stay apart from the projection, since lighting, fog and generated coordinates
  // are worked out in camera space.
  LoadMatrix(GL_MODELVIEW, Multiply(device.Transform(D3DTS_WORLD), device.Transform(D3DTS_VIEW)));
}

void GfxGlPipeline::FitFog(const GfxRecordingDevice& device, const std::uint8_t* base, std::uint32_t stride,
                           std::uint32_t first, std::uint32_t count) {
  // Turns fog off for a draw whose vertices all lie before the fog's start, and on again for one
  // that reaches it. ApplyFog leaves a positive start only for linear fog. The switch stays as it
  // was set, so each fogged draw needs its own call after Prepare.
  if (mFogStart <= 0.0f) return;
  // The fog's distance is the vertex's depth in camera space (or its whole distance there),
  // at most its distance from the eye; a pixel's lies between its triangle's vertices'. The
  // margin covers the rasteriser's own rounding of the same sums.
  const D3DMATRIX eye = Multiply(device.Transform(D3DTS_WORLD), device.Transform(D3DTS_VIEW));
  // Squared distances are compared, which saves a square root per vertex: a start of 100 gives a
  // limit of 9980, or a distance of about 99.9.
  const float limit = mFogStart * mFogStart * 0.998f;
  bool clear = true;
  for (std::uint32_t i = 0; i < count && clear; ++i) {
    float p[3];
    // The position is taken to be the first three floats of a vertex, and copying it makes no
    // demand on the alignment of base. The memory has to be readable by the processor.
    std::memcpy(p, base + std::size_t{first + i} * stride, sizeof p);
    float distance = 0.0f;
    for (int c = 0; c < 3; ++c) {
      const float e = p[0] * eye.m[0][c] + p[1] * eye.m[1][c] + p[2] * eye.m[2][c] + eye.m[3][c];
      distance += e * e;
    }
    clear = distance <= limit;  // false for a distance that is not a number
  }
  // The two are equal just when the switch is wrong: clear with fog on, or not clear with fog off.
  // OpenGL is therefore called only on a change. A count of zero leaves clear true and turns fog
  // off.
  if (clear == mFogOn) Toggle(GL_FOG, mFogOn = !clear);
}

// Must follow Prepare, which fills mUnitSet for the same layout. OpenGL only notes the addresses
// here and reads the vertices at the draw, so they must stay in place until then.
void GfxGlPipeline::BindArrays(const GfxGlVertexLayout& layout, const std::uint8_t* base) {
  const GLsizei stride = static_cast<GLsizei>(layout.stride);
  glVertexPointer(3, GL_FLOAT, stride, base);
  if (layout.normal >= 0) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, stride, base + layout.normal);
  } else {
    glDisableClientState(GL_NORMAL_ARRAY);
    // A zero normal catches no light from any direction, which leaves a lit vertex only its
    // ambient and emissive parts.
    glNormal3f(0.0f, 0.0f, 0.0f);
  }
  if (layout.diffuse >= 0) {
    glEnableClientState(GL_COLOR_ARRAY);
    // A D3DCOLOR lies in memory as blue, green, red, alpha; GL_BGRA reads that order without
    // converting the vertices.
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, base + layout.diffuse);
  } else {
    glDisableClientState(GL_COLOR_ARRAY);
    // Set on each such draw, because drawing with a colour array leaves OpenGL's current colour
    // undefined. White lets the texture through unchanged.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  }
  if (layout.specular >= 0) {
    glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
    glSecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, base + layout.specular);
  } else {
    glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    glSecondaryColor3f(0.0f, 0.0f, 0.0f);
  }
  std::uint32_t arrays = 0;
  for (std::uint32_t unit = 0; unit < GFX_MAX_TEXTURE_STAGES; ++unit) {
    const std::int32_t set = mUnitSet[unit];
    // Units that neither need an array nor had one in the last call are skipped; mArrayUnits
    // remembers which are on.
    if (set < 0 && !(mArrayUnits & (1u << unit))) continue;
    glClientActiveTexture(GL_TEXTURE0 + unit);
    if (set >= 0) {
      // The bit is for the unit and not the set, as two units may read the same set.
      arrays |= 1u << unit;
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(static_cast<GLint>(layout.setSize[set]), GL_FLOAT, stride, base + layout.setOffset[set]);
    } else {
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      // A unit without a set samples at the origin, and the last component of 1 keeps the divide
      // from failing. Like the colour, this value is undefined after drawing with an array.
      glMultiTexCoord4f(GL_TEXTURE0 + unit, 0.0f, 0.0f, 0.0f, 1.0f);
    }
  }
  mArrayUnits = arrays;
  glClientActiveTexture(GL_TEXTURE0);
}
