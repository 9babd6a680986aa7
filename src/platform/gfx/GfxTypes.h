/*
 * Supplies the vocabulary that calls to the graphics facade are written in: state numbers with the
 * values they take, flag words, result codes and plain records, with a few constexpr helpers that
 * pack or test them. State numbers have gaps, and each GFX_..._COUNT for states is one above the
 * highest number, so a table of that size can be indexed by the number itself. Flag words are
 * combined with OR, but some, such as vertex formats and stage arguments, also hold small codes
 * that must be masked out and compared whole. The records are aggregates that can be filled by
 * position, so their field order matters as much as their names.
 */
#pragma once
// The numbers and records of the graphics facade. The engine draws through a facade shaped
// like Direct3D 9, and game data and scripts pass raw state numbers, so every enumeration
// keeps Direct3D 9's name and numeric value. Only the subset the game uses is here.
//
// No Windows types are defined: results are HRESULT (a signed 32-bit code, negative on
// failure), window handles are plain pointers, and flags and counts are uint32_t.

#include <cstdint>

using HRESULT = std::int32_t;

// Tests the sign, not equality with D3D_OK, because an HRESULT can report success with a positive
// code; comparing with zero would take such a code for a failure.
inline constexpr bool GfxSucceeded(HRESULT hr) { return hr >= 0; }
inline constexpr bool GfxFailed(HRESULT hr) { return hr < 0; }

// ---------------------------------------------------------------------------------------------
// Result codes

inline constexpr HRESULT D3D_OK = 0;
// The codes are written as unsigned hex with the top bit set, and the cast turns them negative,
// which is what GfxFailed looks for. This one becomes -2005530600.
inline constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = static_cast<HRESULT>(0x88760818u);
inline constexpr HRESULT D3DERR_DRIVERINTERNALERROR = static_cast<HRESULT>(0x88760827u);
inline constexpr HRESULT D3DERR_NOTFOUND = static_cast<HRESULT>(0x88760866u);
inline constexpr HRESULT D3DERR_MOREDATA = static_cast<HRESULT>(0x88760867u);
// In Direct3D 9 a lost device cannot be reset yet, while D3DERR_DEVICENOTRESET says that it has
// come back and now waits for a reset. A caller has to tell the two apart to know whether to wait
// or to act.
inline constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
inline constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869u);
inline constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
inline constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
inline constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);
// Negative like the real failures, yet it only means that the resource is busy: it answers a call
// that asked not to wait, such as a lock with D3DLOCK_DONOTWAIT, and the call can be tried again.
inline constexpr HRESULT D3DERR_WASSTILLDRAWING = static_cast<HRESULT>(0x8876021Cu);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);

inline constexpr std::uint32_t D3D_SDK_VERSION = 32;
inline constexpr std::uint32_t D3DADAPTER_DEFAULT = 0;

using D3DCOLOR = std::uint32_t;  // A,R,G,B from the top byte down; B,G,R,A in memory

// Each channel is cut to its low 8 bits, so a value above 255 wraps instead of spilling into its
// neighbour: 256 becomes 0. For example (255, 16, 32, 48) gives 0xFF102030. The parameters are
// unsigned, so shifting alpha into the top bit is well defined.
inline constexpr D3DCOLOR D3DCOLOR_ARGB(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

// ---------------------------------------------------------------------------------------------
// Formats, pools, usages, resource types

enum D3DFORMAT : std::uint32_t {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_R8G8B8 = 20,
  // Format names list the channels from the highest bit down, so on a little-endian machine the
  // bytes of this one lie in memory as B, G, R, A.
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_R5G6B5 = 23,
  D3DFMT_X1R5G5B5 = 24,
  D3DFMT_A1R5G5B5 = 25,
  D3DFMT_A4R4G4B4 = 26,
  D3DFMT_R3G3B2 = 27,
  D3DFMT_A8 = 28,
  D3DFMT_A8R3G3B2 = 29,
  D3DFMT_X4R4G4B4 = 30,
  D3DFMT_A2B10G10R10 = 31,
  // Red and blue trade places compared with D3DFMT_A8R8G8B8: the bytes lie in memory as R, G, B,
  // A. Copying between the two needs a swap.
  D3DFMT_A8B8G8R8 = 32,
  D3DFMT_X8B8G8R8 = 33,
  D3DFMT_G16R16 = 34,
  D3DFMT_A2R10G10B10 = 35,
  D3DFMT_A16B16G16R16 = 36,
  // The P8 formats store palette indices, not colours, so their texels mean nothing without a
  // palette.
  D3DFMT_A8P8 = 40,
  D3DFMT_P8 = 41,
  D3DFMT_L8 = 50,
  D3DFMT_A8L8 = 51,
  D3DFMT_A4L4 = 52,
  // The U, V, W and Q channels are signed, unlike the colour channels: they hold offsets or
  // vectors for bump mapping, and L is an unsigned luminance beside them.
  D3DFMT_V8U8 = 60,
  D3DFMT_L6V5U5 = 61,
  D3DFMT_X8L8V8U8 = 62,
  D3DFMT_Q8W8V8U8 = 63,
  D3DFMT_V16U16 = 64,
  D3DFMT_A2W10V10U10 = 67,
  D3DFMT_D16_LOCKABLE = 70,
  D3DFMT_D32 = 71,
  D3DFMT_D15S1 = 73,
  D3DFMT_D24S8 = 75,
  D3DFMT_D24X8 = 77,
  D3DFMT_D24X4S4 = 79,
  D3DFMT_D16 = 80,
  D3DFMT_D32F_LOCKABLE = 82,
  D3DFMT_D24FS8 = 83,
  // Not pixel formats: the next three values describe the contents of vertex and index buffers in
  // their description records.
  D3DFMT_VERTEXDATA = 100,
  D3DFMT_INDEX16 = 101,
  D3DFMT_INDEX32 = 102,
  D3DFMT_R16F = 111,
  D3DFMT_G16R16F = 112,
  D3DFMT_A16B16G16R16F = 113,
  D3DFMT_R32F = 114,
  D3DFMT_G32R32F = 115,
  D3DFMT_A32B32G32R32F = 116,
  // The compressed formats are four-character codes with the first character in the lowest byte:
  // 0x44 'D', 0x58 'X', 0x54 'T', 0x31 '1'. They are far above the other numbers, so a table
  // indexed by format cannot cover them.
  D3DFMT_DXT1 = 0x31545844,  // "DXT1"
  // DXT2 and DXT4 have the same block layouts as DXT3 and DXT5; the difference is that their
  // colours are already multiplied by alpha.
  D3DFMT_DXT2 = 0x32545844,
  D3DFMT_DXT3 = 0x33545844,
  D3DFMT_DXT4 = 0x34545844,
  D3DFMT_DXT5 = 0x35545844,
};

// The pool decides what a device reset does to a resource. In Direct3D 9 those in D3DPOOL_DEFAULT
// must be released before the reset and made again after it, while managed and system-memory ones
// survive.
enum D3DPOOL : std::uint32_t {
  D3DPOOL_DEFAULT = 0,
  D3DPOOL_MANAGED = 1,
  D3DPOOL_SYSTEMMEM = 2,
  D3DPOOL_SCRATCH = 3,
};

inline constexpr std::uint32_t D3DUSAGE_RENDERTARGET = 0x1;
inline constexpr std::uint32_t D3DUSAGE_DEPTHSTENCIL = 0x2;
inline constexpr std::uint32_t D3DUSAGE_WRITEONLY = 0x8;
inline constexpr std::uint32_t D3DUSAGE_SOFTWAREPROCESSING = 0x10;
inline constexpr std::uint32_t D3DUSAGE_DONOTCLIP = 0x20;
inline constexpr std::uint32_t D3DUSAGE_POINTS = 0x40;
// Direct3D 9 allows D3DLOCK_DISCARD and D3DLOCK_NOOVERWRITE only on resources made with this
// usage.
inline constexpr std::uint32_t D3DUSAGE_DYNAMIC = 0x200;
inline constexpr std::uint32_t D3DUSAGE_AUTOGENMIPMAP = 0x400;

enum D3DRESOURCETYPE : std::uint32_t {
  D3DRTYPE_SURFACE = 1,
  D3DRTYPE_VOLUME = 2,
  D3DRTYPE_TEXTURE = 3,
  D3DRTYPE_VOLUMETEXTURE = 4,
  D3DRTYPE_CUBETEXTURE = 5,
  D3DRTYPE_VERTEXBUFFER = 6,
  D3DRTYPE_INDEXBUFFER = 7,
};

enum D3DDEVTYPE : std::uint32_t {
  D3DDEVTYPE_HAL = 1,
  D3DDEVTYPE_REF = 2,
  D3DDEVTYPE_SW = 3,
  D3DDEVTYPE_NULLREF = 4,
};

enum D3DMULTISAMPLE_TYPE : std::uint32_t {
  D3DMULTISAMPLE_NONE = 0,
};

enum D3DSWAPEFFECT : std::uint32_t {
  D3DSWAPEFFECT_DISCARD = 1,
  D3DSWAPEFFECT_FLIP = 2,
  D3DSWAPEFFECT_COPY = 3,
};

enum D3DBACKBUFFER_TYPE : std::uint32_t {
  D3DBACKBUFFER_TYPE_MONO = 0,
  D3DBACKBUFFER_TYPE_LEFT = 1,
  D3DBACKBUFFER_TYPE_RIGHT = 2,
};

// Faces come in pairs by axis, positive first, so face / 2 is the axis and an odd number means the
// negative side: face 3 is axis 1, Y, negative.
enum D3DCUBEMAP_FACES : std::uint32_t {
  D3DCUBEMAP_FACE_POSITIVE_X = 0,
  D3DCUBEMAP_FACE_NEGATIVE_X = 1,
  D3DCUBEMAP_FACE_POSITIVE_Y = 2,
  D3DCUBEMAP_FACE_NEGATIVE_Y = 3,
  D3DCUBEMAP_FACE_POSITIVE_Z = 4,
  D3DCUBEMAP_FACE_NEGATIVE_Z = 5,
};

// Lock flags
inline constexpr std::uint32_t D3DLOCK_READONLY = 0x10;
inline constexpr std::uint32_t D3DLOCK_NOSYSLOCK = 0x800;
// A promise by the caller not to touch data that earlier draws may still read, which lets the lock
// return without waiting. Breaking the promise corrupts those draws.
inline constexpr std::uint32_t D3DLOCK_NOOVERWRITE = 0x1000;
// Gives up the whole old contents, so fresh memory can be handed out while earlier draws finish
// with the old; everything still needed must be written again.
inline constexpr std::uint32_t D3DLOCK_DISCARD = 0x2000;
inline constexpr std::uint32_t D3DLOCK_DONOTWAIT = 0x4000;
inline constexpr std::uint32_t D3DLOCK_NO_DIRTY_UPDATE = 0x8000;

// Device creation behaviour flags
inline constexpr std::uint32_t D3DCREATE_FPU_PRESERVE = 0x2;
inline constexpr std::uint32_t D3DCREATE_MULTITHREADED = 0x4;
inline constexpr std::uint32_t D3DCREATE_PUREDEVICE = 0x10;
inline constexpr std::uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
inline constexpr std::uint32_t D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
inline constexpr std::uint32_t D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

// Presentation
inline constexpr std::uint32_t D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;
inline constexpr std::uint32_t D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL = 0x2;
inline constexpr std::uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0x0;
inline constexpr std::uint32_t D3DPRESENT_INTERVAL_ONE = 0x1;
// The top bit alone, so it needs an unsigned type; a signed 32-bit field would hold it as a
// negative number.
inline constexpr std::uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

// Clear flags
inline constexpr std::uint32_t D3DCLEAR_TARGET = 0x1;
inline constexpr std::uint32_t D3DCLEAR_ZBUFFER = 0x2;
inline constexpr std::uint32_t D3DCLEAR_STENCIL = 0x4;

// ---------------------------------------------------------------------------------------------
// Render states

enum D3DRENDERSTATETYPE : std::uint32_t {
  // State values travel as 32-bit words whatever they mean. The fog start, end and density, the
  // point sizes and the depth biases are floats, passed by their bit pattern and not converted to
  // integers.
  D3DRS_ZENABLE = 7,
  D3DRS_FILLMODE = 8,
  D3DRS_SHADEMODE = 9,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_ALPHATESTENABLE = 15,
  D3DRS_LASTPIXEL = 16,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ZFUNC = 23,
  D3DRS_ALPHAREF = 24,
  D3DRS_ALPHAFUNC = 25,
  D3DRS_DITHERENABLE = 26,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_FOGENABLE = 28,
  D3DRS_SPECULARENABLE = 29,
  D3DRS_FOGCOLOR = 34,
  D3DRS_FOGTABLEMODE = 35,
  D3DRS_FOGSTART = 36,
  D3DRS_FOGEND = 37,
  D3DRS_FOGDENSITY = 38,
  D3DRS_RANGEFOGENABLE = 48,
  D3DRS_STENCILENABLE = 52,
  D3DRS_STENCILFAIL = 53,
  D3DRS_STENCILZFAIL = 54,
  D3DRS_STENCILPASS = 55,
  D3DRS_STENCILFUNC = 56,
  D3DRS_STENCILREF = 57,
  D3DRS_STENCILMASK = 58,
  D3DRS_STENCILWRITEMASK = 59,
  D3DRS_TEXTUREFACTOR = 60,
  // The first of a run of wrap states, one for each texture-coordinate set: set n is 128 + n.
  D3DRS_WRAP0 = 128,
  D3DRS_CLIPPING = 136,
  D3DRS_LIGHTING = 137,
  D3DRS_AMBIENT = 139,
  D3DRS_FOGVERTEXMODE = 140,
  D3DRS_COLORVERTEX = 141,
  D3DRS_LOCALVIEWER = 142,
  D3DRS_NORMALIZENORMALS = 143,
  D3DRS_DIFFUSEMATERIALSOURCE = 145,
  D3DRS_SPECULARMATERIALSOURCE = 146,
  D3DRS_AMBIENTMATERIALSOURCE = 147,
  D3DRS_EMISSIVEMATERIALSOURCE = 148,
  D3DRS_VERTEXBLEND = 151,
  D3DRS_CLIPPLANEENABLE = 152,
  D3DRS_POINTSIZE = 154,
  D3DRS_POINTSIZE_MIN = 155,
  D3DRS_POINTSPRITEENABLE = 156,
  D3DRS_POINTSCALEENABLE = 157,
  D3DRS_MULTISAMPLEANTIALIAS = 161,
  D3DRS_MULTISAMPLEMASK = 162,
  D3DRS_POINTSIZE_MAX = 166,
  D3DRS_COLORWRITEENABLE = 168,
  D3DRS_BLENDOP = 171,
  D3DRS_SCISSORTESTENABLE = 174,
  D3DRS_SLOPESCALEDEPTHBIAS = 175,
  D3DRS_DEPTHBIAS = 195,
  D3DRS_SEPARATEALPHABLENDENABLE = 206,
  D3DRS_SRCBLENDALPHA = 207,
  D3DRS_DESTBLENDALPHA = 208,
  D3DRS_BLENDOPALPHA = 209,
};
// The highest state is D3DRS_BLENDOPALPHA at 209, so 210 slots hold them all, and the slots of
// unassigned numbers stay unused. Adding a higher state means raising this too.
inline constexpr std::uint32_t GFX_RENDERSTATE_COUNT = 210;  // states are numbered below this

enum D3DZBUFFERTYPE : std::uint32_t { D3DZB_FALSE = 0, D3DZB_TRUE = 1, D3DZB_USEW = 2 };
enum D3DFILLMODE : std::uint32_t { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum D3DSHADEMODE : std::uint32_t { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2, D3DSHADE_PHONG = 3 };
// The name says which winding is thrown away, not which is kept: D3DCULL_CCW drops the triangles
// that appear counter-clockwise. Numbering starts at 1, so a zeroed value is no valid mode.
enum D3DCULL : std::uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum D3DFOGMODE : std::uint32_t { D3DFOG_NONE = 0, D3DFOG_EXP = 1, D3DFOG_EXP2 = 2, D3DFOG_LINEAR = 3 };
enum D3DMATERIALCOLORSOURCE : std::uint32_t { D3DMCS_MATERIAL = 0, D3DMCS_COLOR1 = 1, D3DMCS_COLOR2 = 2 };

enum D3DBLEND : std::uint32_t {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8,
  D3DBLEND_DESTCOLOR = 9,
  D3DBLEND_INVDESTCOLOR = 10,
  // The colour factor is the smaller of source alpha and one minus destination alpha; the alpha
  // factor is 1.
  D3DBLEND_SRCALPHASAT = 11,
  D3DBLEND_BOTHSRCALPHA = 12,
  D3DBLEND_BOTHINVSRCALPHA = 13,
  D3DBLEND_BLENDFACTOR = 14,
  D3DBLEND_INVBLENDFACTOR = 15,
};

enum D3DBLENDOP : std::uint32_t {
  D3DBLENDOP_ADD = 1,
  // Source minus destination; D3DBLENDOP_REVSUBTRACT is destination minus source. The order
  // matters because negative results are clamped to 0 in ordinary unsigned targets.
  D3DBLENDOP_SUBTRACT = 2,
  D3DBLENDOP_REVSUBTRACT = 3,
  D3DBLENDOP_MIN = 4,
  D3DBLENDOP_MAX = 5,
};

// The incoming value stands on the left: with D3DCMP_LESS a pixel passes the depth test when its
// depth is less than the stored one. The stencil test puts the masked reference value on the left.
enum D3DCMPFUNC : std::uint32_t {
  D3DCMP_NEVER = 1,
  D3DCMP_LESS = 2,
  D3DCMP_EQUAL = 3,
  D3DCMP_LESSEQUAL = 4,
  D3DCMP_GREATER = 5,
  D3DCMP_NOTEQUAL = 6,
  D3DCMP_GREATEREQUAL = 7,
  D3DCMP_ALWAYS = 8,
};

enum D3DSTENCILOP : std::uint32_t {
  D3DSTENCILOP_KEEP = 1,
  D3DSTENCILOP_ZERO = 2,
  D3DSTENCILOP_REPLACE = 3,
  // The SAT operations stop at the ends of the range and the plain ones wrap: in an 8-bit stencil,
  // 255 stays 255 with D3DSTENCILOP_INCRSAT but becomes 0 with D3DSTENCILOP_INCR.
  D3DSTENCILOP_INCRSAT = 4,
  D3DSTENCILOP_DECRSAT = 5,
  D3DSTENCILOP_INVERT = 6,
  D3DSTENCILOP_INCR = 7,
  D3DSTENCILOP_DECR = 8,
};

// ---------------------------------------------------------------------------------------------
// Transforms: view 2, projection 3, texture n 16 + n, world 256

enum D3DTRANSFORMSTATETYPE : std::uint32_t {
  D3DTS_VIEW = 2,
  D3DTS_PROJECTION = 3,
  D3DTS_TEXTURE0 = 16,
  D3DTS_TEXTURE1 = 17,
  D3DTS_TEXTURE2 = 18,
  D3DTS_TEXTURE3 = 19,
  D3DTS_TEXTURE4 = 20,
  D3DTS_TEXTURE5 = 21,
  D3DTS_TEXTURE6 = 22,
  D3DTS_TEXTURE7 = 23,
  D3DTS_WORLD = 256,
};
// Index 0 is D3DTS_WORLD itself and index 3 gives 259. Results above 256 have no enumerator, which
// is allowed because the enumeration has a fixed 32-bit underlying type. The index is not checked
// here.
inline constexpr D3DTRANSFORMSTATETYPE D3DTS_WORLDMATRIX(std::uint32_t index) {
  return static_cast<D3DTRANSFORMSTATETYPE>(256 + index);
}

// ---------------------------------------------------------------------------------------------
// Sampler and texture-stage states

inline constexpr std::uint32_t GFX_MAX_TEXTURE_STAGES = 8;
inline constexpr std::uint32_t GFX_MAX_SAMPLERS = 16;

enum D3DSAMPLERSTATETYPE : std::uint32_t {
  D3DSAMP_ADDRESSU = 1,
  D3DSAMP_ADDRESSV = 2,
  D3DSAMP_ADDRESSW = 3,
  D3DSAMP_BORDERCOLOR = 4,
  D3DSAMP_MAGFILTER = 5,
  D3DSAMP_MINFILTER = 6,
  D3DSAMP_MIPFILTER = 7,
  // A float passed by its bit pattern, like the float render states.
  D3DSAMP_MIPMAPLODBIAS = 8,
  // Names the most detailed level that may be used, counted from 0 at full size, so a larger
  // number means a blurrier limit.
  D3DSAMP_MAXMIPLEVEL = 9,
  D3DSAMP_MAXANISOTROPY = 10,
  D3DSAMP_SRGBTEXTURE = 11,
  D3DSAMP_ELEMENTINDEX = 12,
  D3DSAMP_DMAPOFFSET = 13,
};
// One above D3DSAMP_DMAPOFFSET, 13. Numbering starts at 1, so slot 0 of a table this size stays
// unused.
inline constexpr std::uint32_t GFX_SAMPLERSTATE_COUNT = 14;

enum D3DTEXTUREADDRESS : std::uint32_t {
  D3DTADDRESS_WRAP = 1,
  D3DTADDRESS_MIRROR = 2,
  D3DTADDRESS_CLAMP = 3,
  D3DTADDRESS_BORDER = 4,
  D3DTADDRESS_MIRRORONCE = 5,
};

enum D3DTEXTUREFILTERTYPE : std::uint32_t {
  // As the mip filter this turns mipmapping off, so sampling stays on one level.
  D3DTEXF_NONE = 0,
  D3DTEXF_POINT = 1,
  D3DTEXF_LINEAR = 2,
  D3DTEXF_ANISOTROPIC = 3,
};

enum D3DTEXTURESTAGESTATETYPE : std::uint32_t {
  D3DTSS_COLOROP = 1,
  D3DTSS_COLORARG1 = 2,
  D3DTSS_COLORARG2 = 3,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_ALPHAARG1 = 5,
  D3DTSS_ALPHAARG2 = 6,
  // The four matrix entries, and the luminance scale and offset further down, are floats passed by
  // their bit pattern.
  D3DTSS_BUMPENVMAT00 = 7,
  D3DTSS_BUMPENVMAT01 = 8,
  D3DTSS_BUMPENVMAT10 = 9,
  D3DTSS_BUMPENVMAT11 = 10,
  // Two values in one word: the low 16 bits pick the coordinate set and the high bits hold one of
  // the D3DTSS_TCI_ modes.
  D3DTSS_TEXCOORDINDEX = 11,
  D3DTSS_BUMPENVLSCALE = 22,
  D3DTSS_BUMPENVLOFFSET = 23,
  D3DTSS_TEXTURETRANSFORMFLAGS = 24,
  // The third argument, read by the operations that take three: D3DTOP_MULTIPLYADD and
  // D3DTOP_LERP.
  D3DTSS_COLORARG0 = 26,
  D3DTSS_ALPHAARG0 = 27,
  D3DTSS_RESULTARG = 28,
  D3DTSS_CONSTANT = 32,
};
// One above D3DTSS_CONSTANT, 32. Numbers 12 to 21, 25 and 29 to 31 have no state here, so a loop
// over the whole range must expect them.
inline constexpr std::uint32_t GFX_STAGESTATE_COUNT = 33;

enum D3DTEXTUREOP : std::uint32_t {
  // As a colour operation this ends the cascade: the stage and those after it are skipped,
  // whatever they are set to.
  D3DTOP_DISABLE = 1,
  D3DTOP_SELECTARG1 = 2,
  D3DTOP_SELECTARG2 = 3,
  D3DTOP_MODULATE = 4,
  D3DTOP_MODULATE2X = 5,
  D3DTOP_MODULATE4X = 6,
  D3DTOP_ADD = 7,
  // Adds the arguments and subtracts 0.5, so that a texture can darken as well as brighten: 0.75
  // and 0.5 give 0.75, while 0.75 and 0.25 give 0.5.
  D3DTOP_ADDSIGNED = 8,
  D3DTOP_ADDSIGNED2X = 9,
  D3DTOP_SUBTRACT = 10,
  // The sum minus the product, which cannot pass 1 for inputs up to 1: 0.5 and 0.5 give 0.75.
  D3DTOP_ADDSMOOTH = 11,
  D3DTOP_BLENDDIFFUSEALPHA = 12,
  D3DTOP_BLENDTEXTUREALPHA = 13,
  D3DTOP_BLENDFACTORALPHA = 14,
  D3DTOP_BLENDTEXTUREALPHAPM = 15,
  D3DTOP_BLENDCURRENTALPHA = 16,
  D3DTOP_PREMODULATE = 17,
  D3DTOP_MODULATEALPHA_ADDCOLOR = 18,
  D3DTOP_MODULATECOLOR_ADDALPHA = 19,
  D3DTOP_MODULATEINVALPHA_ADDCOLOR = 20,
  D3DTOP_MODULATEINVCOLOR_ADDALPHA = 21,
  D3DTOP_BUMPENVMAP = 22,
  D3DTOP_BUMPENVMAPLUMINANCE = 23,
  D3DTOP_DOTPRODUCT3 = 24,
  // Argument 0 plus argument 1 times argument 2. D3DTOP_LERP uses argument 0 as the weight of
  // argument 1 against argument 2.
  D3DTOP_MULTIPLYADD = 25,
  D3DTOP_LERP = 26,
};

// Texture-stage arguments
inline constexpr std::uint32_t D3DTA_DIFFUSE = 0x0;
inline constexpr std::uint32_t D3DTA_CURRENT = 0x1;
inline constexpr std::uint32_t D3DTA_TEXTURE = 0x2;
inline constexpr std::uint32_t D3DTA_TFACTOR = 0x3;
inline constexpr std::uint32_t D3DTA_SPECULAR = 0x4;
inline constexpr std::uint32_t D3DTA_TEMP = 0x5;
inline constexpr std::uint32_t D3DTA_CONSTANT = 0x6;
// This and D3DTA_ALPHAREPLICATE are modifiers, ORed onto a source in the low four bits, so a
// source must be masked out before it is compared. An inverted texture alpha is 0x2 | 0x10 | 0x20
// = 0x32.
inline constexpr std::uint32_t D3DTA_COMPLEMENT = 0x10;
inline constexpr std::uint32_t D3DTA_ALPHAREPLICATE = 0x20;

// Texture-coordinate index generation modes (ORed with the set index)
inline constexpr std::uint32_t D3DTSS_TCI_PASSTHRU = 0x0;
inline constexpr std::uint32_t D3DTSS_TCI_CAMERASPACENORMAL = 0x10000;
// Combined with set 1 this gives 0x20001, so the mode is read from the upper 16 bits and the set
// from the lower 16.
inline constexpr std::uint32_t D3DTSS_TCI_CAMERASPACEPOSITION = 0x20000;
inline constexpr std::uint32_t D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000;

// Texture transform flags
inline constexpr std::uint32_t D3DTTFF_DISABLE = 0;
inline constexpr std::uint32_t D3DTTFF_COUNT1 = 1;
inline constexpr std::uint32_t D3DTTFF_COUNT2 = 2;
inline constexpr std::uint32_t D3DTTFF_COUNT3 = 3;
inline constexpr std::uint32_t D3DTTFF_COUNT4 = 4;
// ORed onto a count, and makes the last of the counted coordinates divide the others:
// D3DTTFF_COUNT3 with this is 259. Comparing the whole word with a count fails once this bit is
// set.
inline constexpr std::uint32_t D3DTTFF_PROJECTED = 256;

// ---------------------------------------------------------------------------------------------
// Geometry

enum D3DPRIMITIVETYPE : std::uint32_t {
  // Draw calls count primitives, so the vertex count depends on the type: n primitives take n, 2n,
  // n + 1, 3n, n + 2 and n + 2 vertices in the order listed. Ten triangles need 30 vertices as a
  // list but 12 as a strip.
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

// Flexible vertex format bits
inline constexpr std::uint32_t D3DFVF_RESERVED0 = 0x001;
// The position kinds are codes within these bits, not separate flags: D3DFVF_XYZB1, 0x006,
// contains the bits of both D3DFVF_XYZ and D3DFVF_XYZRHW. Mask first, then compare for equality.
inline constexpr std::uint32_t D3DFVF_POSITION_MASK = 0x400E;
inline constexpr std::uint32_t D3DFVF_XYZ = 0x002;
// The position is already in screen space with a reciprocal w, so such vertices skip
// transformation and lighting.
inline constexpr std::uint32_t D3DFVF_XYZRHW = 0x004;
inline constexpr std::uint32_t D3DFVF_XYZB1 = 0x006;
inline constexpr std::uint32_t D3DFVF_XYZB2 = 0x008;
inline constexpr std::uint32_t D3DFVF_XYZB3 = 0x00A;
inline constexpr std::uint32_t D3DFVF_XYZB4 = 0x00C;
inline constexpr std::uint32_t D3DFVF_XYZB5 = 0x00E;
inline constexpr std::uint32_t D3DFVF_XYZW = 0x4002;
inline constexpr std::uint32_t D3DFVF_NORMAL = 0x010;
inline constexpr std::uint32_t D3DFVF_PSIZE = 0x020;
inline constexpr std::uint32_t D3DFVF_DIFFUSE = 0x040;
inline constexpr std::uint32_t D3DFVF_SPECULAR = 0x080;
inline constexpr std::uint32_t D3DFVF_TEXCOUNT_MASK = 0xF00;
// The number of coordinate sets is the masked field shifted down: 0x200 gives 2. D3DFVF_TEX1 to
// D3DFVF_TEX8 are therefore counts and cannot be ORed together.
inline constexpr std::uint32_t D3DFVF_TEXCOUNT_SHIFT = 8;
inline constexpr std::uint32_t D3DFVF_TEX0 = 0x000;
inline constexpr std::uint32_t D3DFVF_TEX1 = 0x100;
inline constexpr std::uint32_t D3DFVF_TEX2 = 0x200;
inline constexpr std::uint32_t D3DFVF_TEX3 = 0x300;
inline constexpr std::uint32_t D3DFVF_TEX4 = 0x400;
inline constexpr std::uint32_t D3DFVF_TEX5 = 0x500;
inline constexpr std::uint32_t D3DFVF_TEX6 = 0x600;
inline constexpr std::uint32_t D3DFVF_TEX7 = 0x700;
inline constexpr std::uint32_t D3DFVF_TEX8 = 0x800;
// The last blend value is four packed bytes of matrix indices instead of a float; the size is four
// bytes either way.
inline constexpr std::uint32_t D3DFVF_LASTBETA_UBYTE4 = 0x1000;
inline constexpr std::uint32_t D3DFVF_LASTBETA_D3DCOLOR = 0x8000;
// Size code of texture-coordinate set `set`: 2 floats 0, 3 floats 1, 4 floats 2, 1 float 3.
inline constexpr std::uint32_t D3DFVF_TEXCOORDSIZE1(std::uint32_t set) { return 3u << (set * 2 + 16); }
// Each set owns two bits from bit 16 up, so three floats in set 1 give 1 << 18 = 0x40000. Set 7
// uses bits 30 and 31; a higher set would shift past the word, which is undefined. Two floats have
// code 0 and need no helper.
inline constexpr std::uint32_t D3DFVF_TEXCOORDSIZE3(std::uint32_t set) { return 1u << (set * 2 + 16); }
inline constexpr std::uint32_t D3DFVF_TEXCOORDSIZE4(std::uint32_t set) { return 2u << (set * 2 + 16); }

// Vertex declarations
enum D3DDECLTYPE : std::uint8_t {
  D3DDECLTYPE_FLOAT1 = 0,
  D3DDECLTYPE_FLOAT2 = 1,
  D3DDECLTYPE_FLOAT3 = 2,
  D3DDECLTYPE_FLOAT4 = 3,
  // Four bytes in D3DCOLOR order that reach the pipeline as red, green, blue and alpha from 0 to
  // 1. D3DDECLTYPE_UBYTE4 keeps its bytes in order and unscaled.
  D3DDECLTYPE_D3DCOLOR = 4,
  D3DDECLTYPE_UBYTE4 = 5,
  D3DDECLTYPE_SHORT2 = 6,
  D3DDECLTYPE_SHORT4 = 7,
  D3DDECLTYPE_UBYTE4N = 8,
  D3DDECLTYPE_SHORT2N = 9,
  D3DDECLTYPE_SHORT4N = 10,
  D3DDECLTYPE_USHORT2N = 11,
  D3DDECLTYPE_USHORT4N = 12,
  D3DDECLTYPE_UDEC3 = 13,
  D3DDECLTYPE_DEC3N = 14,
  D3DDECLTYPE_FLOAT16_2 = 15,
  D3DDECLTYPE_FLOAT16_4 = 16,
  D3DDECLTYPE_UNUSED = 17,
};

enum D3DDECLMETHOD : std::uint8_t { D3DDECLMETHOD_DEFAULT = 0 };

enum D3DDECLUSAGE : std::uint8_t {
  D3DDECLUSAGE_POSITION = 0,
  D3DDECLUSAGE_BLENDWEIGHT = 1,
  D3DDECLUSAGE_BLENDINDICES = 2,
  D3DDECLUSAGE_NORMAL = 3,
  D3DDECLUSAGE_PSIZE = 4,
  D3DDECLUSAGE_TEXCOORD = 5,
  D3DDECLUSAGE_TANGENT = 6,
  D3DDECLUSAGE_BINORMAL = 7,
  D3DDECLUSAGE_TESSFACTOR = 8,
  // A position that is already transformed, the declaration's counterpart of D3DFVF_XYZRHW.
  D3DDECLUSAGE_POSITIONT = 9,
  D3DDECLUSAGE_COLOR = 10,
  D3DDECLUSAGE_FOG = 11,
  D3DDECLUSAGE_DEPTH = 12,
  D3DDECLUSAGE_SAMPLE = 13,
};

// Places one vertex component: Offset is in bytes from the start of the vertex within its stream.
// Type, Method and Usage hold the enumerations above as plain bytes, and UsageIndex tells apart
// components of the same usage, such as two texture-coordinate sets.
struct D3DVERTEXELEMENT9 {
  std::uint16_t Stream;
  std::uint16_t Offset;
  std::uint8_t Type;
  std::uint8_t Method;
  std::uint8_t Usage;
  std::uint8_t UsageIndex;
};
static_assert(sizeof(D3DVERTEXELEMENT9) == 8);

// The terminator of an element list.
inline constexpr D3DVERTEXELEMENT9 D3DDECL_END = {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
// Counts the elements without D3DDECL_END, so an array for the longest list needs 65 entries.
inline constexpr std::uint32_t MAXD3DDECLLENGTH = 64;

// ---------------------------------------------------------------------------------------------
// Lights

enum D3DLIGHTTYPE : std::uint32_t {
  D3DLIGHT_POINT = 1,
  D3DLIGHT_SPOT = 2,
  D3DLIGHT_DIRECTIONAL = 3,
};

// ---------------------------------------------------------------------------------------------
// Capability bits the engine reads

inline constexpr std::uint32_t D3DPTEXTURECAPS_SQUAREONLY = 0x20;
// A capability bit is 1 shifted left by the operation's number less one: D3DTOP_BUMPENVMAP is 22,
// and 1 << 21 is 0x200000.
inline constexpr std::uint32_t D3DTEXOPCAPS_BUMPENVMAP = 0x200000;
inline constexpr std::uint32_t D3DTEXOPCAPS_BUMPENVMAPLUMINANCE = 0x400000;

// ---------------------------------------------------------------------------------------------
// Records

struct D3DVECTOR {
  float x, y, z;
};

struct D3DCOLORVALUE {
  float r, g, b, a;
};

// Indexed row first, for row vectors multiplied from the left, so a translation sits in m[3][0] to
// m[3][2].
struct D3DMATRIX {
  float m[4][4];
};
static_assert(sizeof(D3DMATRIX) == 64);

// x2 and y2 lie just outside the rectangle, so the width is x2 - x1.
struct D3DRECT {
  std::int32_t x1, y1, x2, y2;
};

struct D3DVIEWPORT9 {
  std::uint32_t X, Y, Width, Height;
  float MinZ, MaxZ;
};

struct D3DMATERIAL9 {
  D3DCOLORVALUE Diffuse, Ambient, Specular, Emissive;
  float Power;
};

// Point and spot lights fade with distance d by 1 / (Attenuation0 + Attenuation1 * d +
// Attenuation2 * d * d): factors 1, 0 and 0.25 give one half at d = 2. Theta and Phi are the full
// angles in radians of a spot's inner and outer cones.
struct D3DLIGHT9 {
  D3DLIGHTTYPE Type;
  D3DCOLORVALUE Diffuse, Specular, Ambient;
  D3DVECTOR Position, Direction;
  float Range, Falloff, Attenuation0, Attenuation1, Attenuation2, Theta, Phi;
};

struct D3DDISPLAYMODE {
  std::uint32_t Width, Height, RefreshRate;
  D3DFORMAT Format;
};

struct D3DPRESENT_PARAMETERS {
  std::uint32_t BackBufferWidth;
  std::uint32_t BackBufferHeight;
  D3DFORMAT BackBufferFormat;
  std::uint32_t BackBufferCount;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  std::uint32_t MultiSampleQuality;
  D3DSWAPEFFECT SwapEffect;
  void* hDeviceWindow;
  // A 32-bit truth value like the Windows BOOL: test it against zero, not for equality with 1.
  std::int32_t Windowed;
  std::int32_t EnableAutoDepthStencil;
  D3DFORMAT AutoDepthStencilFormat;
  std::uint32_t Flags;
  std::uint32_t FullScreen_RefreshRateInHz;
  std::uint32_t PresentationInterval;
};

// The capabilities the engine reads; the rest of Direct3D's record is not carried.
struct D3DCAPS9 {
  // GfxGlBackend.cpp fills this record by position, so moving or inserting a field here silently
  // shifts the values there.
  std::uint32_t TextureCaps;
  std::uint32_t MaxTextureWidth;
  std::uint32_t MaxTextureHeight;
  std::uint32_t TextureOpCaps;
  std::uint32_t VertexShaderVersion;  // 0: no vertex shaders
  std::uint32_t PixelShaderVersion;   // 0: no pixel shaders
};

struct D3DVERTEXBUFFER_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  std::uint32_t Usage;
  D3DPOOL Pool;
  std::uint32_t Size;
  std::uint32_t FVF;
};

// Size is in bytes and Format gives the width of an index: 600 bytes hold 300 D3DFMT_INDEX16 or
// 150 D3DFMT_INDEX32 indices.
struct D3DINDEXBUFFER_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  std::uint32_t Usage;
  D3DPOOL Pool;
  std::uint32_t Size;
};

struct D3DSURFACE_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  std::uint32_t Usage;
  D3DPOOL Pool;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  std::uint32_t MultiSampleQuality;
  std::uint32_t Width;
  std::uint32_t Height;
};

// Pitch is the byte distance between rows and can exceed the width of a row's pixels, so step by
// it: with 4-byte pixels and a pitch of 1024, pixel (3, 2) is at byte 2 * 1024 + 3 * 4 = 2060. In
// the DXT formats a row is a row of 4x4 blocks.
struct D3DLOCKED_RECT {
  std::int32_t Pitch;
  void* pBits;
};
