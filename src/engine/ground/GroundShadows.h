#pragma once
// CMGroundShadows: the battle scene's shadows, drawn into one square render-target texture
// (the shadow texture) and laid over the terrain. Every frame the texture is cleared to
// white; casters (squad figures, unit quads, map objects) are flattened onto the ground
// plane y = 0 along the world light and drawn into it in the shadow colour, seen through a
// copy of the camera with a slightly wider field; then the terrain tiles are drawn again
// with the texture projected onto them and multiplied into the frame.
//
// The render target is switched to as seldom as a frame allows: caster quads and squad figures
// are gathered as they are drawn and flattened into the texture together, in one pass, when
// the casters are done (FlushCasters); the map objects' pass takes the ones gathered before
// it along. The texture is cleared in the first pass of a frame, and not at all while nothing
// has been drawn into it since it was last cleared; the clear covers only where the casters
// drawn since the last clear lay (see ShadowCover.h). Casters all take the one shadow colour
// without depth or blending, so the order they are drawn in changes nothing.
//
// A frame whose casters and shadow view are those the texture was last drawn with (a still
// battle, a held camera over standing men) keeps the texture as it is: no clear, no caster
// drawn. Map objects are therefore posed and listed in their pass but drawn with the other
// casters when they are flushed; a model whose points are not known (one that moves them
// itself) is drawn at once, as then, and such a frame's texture is never kept. A texture
// whose draws the device left undone (frames nobody looks at) is drawn again.
//
// Shadows are on when the ShadowType option is not 0; when off, every operation does
// nothing. A device that cannot make the render target at 1024 or more gets a 32 x 32 white
// texture instead: casters are skipped and the receiver pass multiplies by white.
//
// Matrices are the engine's: row vectors times matrices, left-handed view and projection.

#include "engine/maths/Matrix.h"
#include "engine/maths/Vector3.h"
#include "engine/ground/ShadowCaster.h"
#include "engine/ground/ShadowCover.h"
#include "engine/ground/TileOverlay.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <vector>

class CMCamera;
class CMDevice;
class CMFrame;
class CMIndexBuffer;
class CMTexture;
class CMVertexBuffer;
class IDirect3DSurface9;

class CMGroundShadows {
 public:
  // `shadowType` is the option's value, taken once: 0 off; 1 (and anything else) 1024
  // texels a side, 2 2048, 3 4096.
  CMGroundShadows(CMDevice& device, std::int32_t shadowType);
  // Releases both textures and takes the squad shadow receiver away when it is this object's.
  ~CMGroundShadows();
  CMGroundShadows(const CMGroundShadows&) = delete;
  CMGroundShadows& operator=(const CMGroundShadows&) = delete;

  bool IsOn() const { return mShadowType != 0; }

  // At battle set-up: the render target, halved on failure down to 1024, else the white
  // 32 x 32 stand-in.
  void CreateShadowTexture();
  // The 4 x 4 texture of the shadow colour, made again whenever the light set changes.
  void CreateSolidTexture(D3DCOLOR colour);
  // Once a frame before any caster: installs the squad shadow receiver (gSquadShadowReceiver),
  // builds the planar shadow
  // matrix from mLightDirection and the shadow view, projection and texture matrices from
  // the camera, and has the shadow texture cleared by the frame's first pass.
  void SetupShadowProjection(const CMCamera& camera);

  // One caster quad (two triangles), gathered for the next pass into the shadow texture, its
  // alpha tested by the texture stage 0 has now.
  void RenderToTexturePass(const COverlayVertex (&quad)[6]);
  // A batch of squad figures, gathered for the next pass (the squad shadow receiver calls it).
  void RenderSquadShadow(const CMSquadShadowBatch& batch);
  // The casters gathered so far, and the frame's clear when no pass has made it yet, in one
  // pass into the shadow texture. Nothing when there is neither.
  void FlushCasters();
  // The map objects the source lists, sorted by texture and model, posed and flattened for
  // the shadow texture: every visible frame with a mesh whose name does not begin with "?",
  // with the entry's override texture (when given) instead of its own textures.
  void RenderObjectShadows(CMObjectShadowSource& source);

  // States for the receiver pass (the casters flushed first): the tiles drawn again, white, with the four-component
  // texture coordinate (x, 0, z, 1) of each vertex, multiply the frame by the shadow texture.
  void SetShadowReceiverStates();
  // Whether a caster of this frame may have reached the part of the shadow texture that the
  // receiver pass lays over a tile whose ground points (x, 0, z) are these (three floats
  // each, `stride` bytes apart). False only where the texture is surely white (see
  // ShadowCover.h); true while shadows are off, as the receiver pass then draws nothing.
  bool ShadowMayFall(const void* points, std::size_t stride, std::size_t count) const;
  // States for the tile light pass that follows: the tile light texture added on.
  void SetTileLightStates(CMTexture* tileLightTexture);

  // The current light set's world light direction (where the light travels) and packed
  // shadow colour.
  CMVector3 mLightDirection{0.0f, -1.0f, 0.0f};
  D3DCOLOR mShadowColour = 0;

  // ----- What tests read -----
  CMTexture* GetShadowTexture() const { return mShadowTexture; }
  bool CanCast() const;
  const CMMatrix& GetPlanarMatrix() const { return mPlanar; }
  const CMMatrix& GetShadowProjection() const { return mProjection; }
  const CMMatrix& GetTextureMatrix() const { return mTextureMatrix; }
  std::uint32_t GetDrawnCasters() const { return mDrawnCasters; }

 private:
  // A squad batch gathered: where its positions start in the caster buffer, and its faces.
  struct TSquadCaster {
    CMIndexBuffer* indices = nullptr;
    std::uint32_t firstVertex = 0;
    std::uint32_t vertices = 0;
    std::uint32_t faces = 0;
    CMShadowCover::TCellBox cells;  // where its figures lie in the texture
  };
  // A mesh frame of a map object, posed: drawn with this world transform.
  struct TObjectDraw {
    CMFrame* frame = nullptr;
    CMTexture* overrideTexture = nullptr;
    CMMatrix world;
    CMShadowCover::TCellBox cells;
  };

  void BeginPass();
  void EndPass();
  // The parts of the bound shadow texture that may not be white, made white.
  void ClearDirty();
  // The texels of a box of the cover's cells.
  D3DRECT TexelRect(const CMShadowCover::TCellBox& box) const;
  void ReleaseTexture(CMTexture*& texture);
  // Draws what is gathered into the open pass, and forgets it.
  void DrawGathered();
  // The gathered squads' positions into the caster buffer, once a pass before they are drawn.
  void UploadSquadPositions();
  // The gathered squads and quads of these ranges; with `within`, only those that reach it.
  void DrawGatheredSquads(std::size_t first, std::size_t end, const CMShadowCover::TCellBox* within = nullptr);
  void DrawGatheredQuads(std::size_t first, std::size_t end, const CMShadowCover::TCellBox* within = nullptr);
  // Every caster gathered, in the order a whole pass draws them; with `within`, only those that
  // reach it.
  void DrawAllGathered(const CMShadowCover::TCellBox* within);
  // When the texture holds the kept frame's casters and only some of them changed: the cells
  // they left and reach now made white and drawn again, cut to them, from every caster that
  // reaches them. False, with nothing drawn, when the change is of another kind or would
  // redraw much of what a whole pass draws.
  bool DrawChangedOnly();
  void ForgetGathered();
  // A mesh frame's shadow marked in the cover, with the frame's world and the planar matrix,
  // its cells in `cells`; false when the mesh's points are not known (the whole texture is
  // marked).
  bool CoverMesh(const CMFrame& frame, const CMMatrix& world, CMShadowCover::TCellBox& cells);
  // A posed model's mesh frames listed into mObjectDraws and marked in the cover; false when
  // one of them has points that are not known.
  bool ListFrameShadow(CMFrame* frame, CMTexture* overrideTexture);
  // One entry's model posed as the entry asks, its frames listed (and drawn at once when
  // `drawNow`), then put back; false when a mesh's points are not known.
  bool ListPosedObject(const CMObjectShadow& entry, bool drawNow);
  void DrawObjectDraws(const CMShadowCover::TCellBox* within = nullptr);
  // What this frame's casters and view are, as bytes, for the comparison with the frame the
  // texture was drawn for: first the set-up (textures, colour, matrices, counts), then each
  // caster's own (mInputEnds: where the set-up and each caster end), with each caster's cells
  // in mInputCells, in the order objects, squads, quads.
  void NoteInputs();
  template <class T>
  void Note(const T& value) {
    NoteBytes(&value, sizeof value);
  }
  void NoteBytes(const void* data, std::size_t size);
  // The device's count of render-target draws it left undone.
  std::uint64_t DrawsLeftOut() const;

  CMDevice& mDevice;
  std::int32_t mShadowType;
  CMTexture* mShadowTexture = nullptr;  // owned
  CMTexture* mSolidTexture = nullptr;   // owned
  CMMatrix mPlanar;
  CMMatrix mView;
  CMMatrix mProjection;
  CMMatrix mTextureMatrix;
  CMMatrix mCasterToTexture;  // the planar matrix, then the texture matrix
  CMShadowCover mCover;       // where this frame's casters lie in the texture
  CMShadowCover mDirty;       // where the texture may not be white: what the next clear clears
  std::uint32_t mDrawnCasters = 0;
  const CMCamera* mCamera = nullptr;
  IDirect3DSurface9* mKeptTarget = nullptr;
  IDirect3DSurface9* mKeptDepth = nullptr;
  IDirect3DSurface9* mShadowSurface = nullptr;
  CMObjectShadowList mObjects;
  std::vector<COverlayVertex> mQuads;     // six vertices a quad
  std::vector<CMTexture*> mQuadTextures;  // one a quad
  std::vector<CMShadowCover::TCellBox> mQuadCells;  // one a quad
  std::vector<std::uint8_t> mSquadPositions;
  std::vector<TSquadCaster> mSquads;
  std::vector<TObjectDraw> mObjectDraws;
  std::size_t mSquadsBeforeObjects = 0;  // gathered before the objects were listed
  std::size_t mQuadsBeforeObjects = 0;
  std::vector<std::uint8_t> mInputs;      // this frame's, once the casters are flushed
  std::vector<std::size_t> mInputEnds;
  std::vector<CMShadowCover::TCellBox> mInputCells;
  std::vector<std::uint8_t> mKeptInputs;  // those the texture holds the casters of
  std::vector<std::size_t> mKeptInputEnds;
  std::vector<CMShadowCover::TCellBox> mKeptInputCells;
  bool mKeptValid = false;                // mKeptInputs stand for the texture
  bool mKeptLastFrame = false;
  bool mDrawnAtOnce = false;  // a caster of this frame went into the texture before the flush
  bool mFlushed = false;      // this frame's casters were flushed once
  std::uint64_t mKeptLeftOut = 0;
  CMVertexBuffer* mCasterBuffer = nullptr;  // the device's, made as large as a frame needs
  bool mSquadsUploaded = false;             // it holds the gathered squads' positions
  bool mClearPending = false;
  bool mDrawnSinceClear = true;  // a new texture holds anything
};
