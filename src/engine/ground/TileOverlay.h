#pragma once
// CTileOverlay: the battle map's ground drawn tile by tile in batches of up to 128 tiles.
// A tile is one quad of five vertices (its centre, then the corners (x, y), (x+1, y),
// (x+1, y+1), (x, y+1)) cut into four triangles around the centre, so that it follows the
// four corner heights; one shared pattern of 16-bit indices serves every batch.
//
// Three kinds of batch:
// - terrain (or water) tiles, written by the battle display's terrain pass into a ring of
//   16 buffers and drawn by FlushTerrain with the two ground textures blended by the map's
//   blend mask;
// - marker quads over tiles (AddTileQuad), drawn by Flush with one overlay texture;
// - the tile batch of one buffer (AddTileVertices), for the shadow receiver and tile light
//   passes, drawn with the vertex format those passes force.
// A ring buffer is reused only after the other 15 were drawn from, so it is never locked
// with discard.
//
// World placement: corner (x, y) lies at x = 32x, z = -32y; a corner's height is its value's
// high byte times the HeightStep setting.

#include "engine/effects/DecalQuads.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>

class CMDevice;
class CMIndexBuffer;
class CMTexture;
class CMVertexBuffer;
class CMWater;

// What the battle display tells the batches about its map.
class CTileOverlayHost {
 public:
  virtual ~CTileOverlayHost() = default;
  // Whether the tile is drawn this frame.
  virtual bool IsTileDrawn(std::int32_t x, std::int32_t y) const = 0;
  // The corner height value (signed, its high byte in HeightStep units).
  virtual std::int16_t CornerHeight(std::int32_t x, std::int32_t y) const = 0;
  // The tile's ground offset; the first tile's for a tile outside the map.
  virtual float GroundOffset(std::int32_t x, std::int32_t y) const = 0;
  // Added to every overlay height.
  virtual float OverlayLift() const = 0;
};

// The terrain and tile-batch vertex (XYZ | DIFFUSE | TEX2).
struct CTileVertex {
  float x, y, z;
  D3DCOLOR colour;
  float u0, v0;  // the ground textures
  float u1, v1;  // the blend mask
};
static_assert(sizeof(CTileVertex) == 32);

// The overlay vertex (XYZ | DIFFUSE | TEX1): the decals' vertex.
using COverlayVertex = CMDecalVertex;

inline constexpr std::uint32_t TILE_VERTEX_FORMAT = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;
inline constexpr std::uint32_t OVERLAY_VERTEX_FORMAT = DECAL_VERTEX_FORMAT;

class CTileOverlay {
 public:
  static constexpr std::uint32_t BATCH_TILES = 128;
  static constexpr std::uint32_t TILE_VERTICES = 5;
  static constexpr std::uint32_t TILE_INDICES = 12;
  static constexpr std::uint32_t BUFFER_BYTES = BATCH_TILES * TILE_VERTICES * sizeof(CTileVertex);  // 20480
  static constexpr std::uint32_t RING_SIZE = 16;

  static constexpr std::int32_t MODE_NONE = -1;
  static constexpr std::int32_t MODE_TERRAIN = 0;
  static constexpr std::int32_t MODE_WATER = 1;

  CTileOverlay(CMDevice& device, const CTileOverlayHost& host);
  ~CTileOverlay();
  CTileOverlay(const CTileOverlay&) = delete;
  CTileOverlay& operator=(const CTileOverlay&) = delete;

  // At battle set-up and teardown.
  void CreateBuffers();
  void DeleteBuffers();

  // States before the terrain passes.
  void SetTerrainStates();
  // Locks the current ring buffer (no discard) and empties the quad batch.
  void Begin();
  // Queues a marker quad over tile (x, y), when the tile is drawn. A change of texture or a
  // full batch draws the queued quads first. A rotation other than 0, 1 or 2 acts as 3.
  void AddTileQuad(CMTexture* texture, std::int32_t x, std::int32_t y, std::int32_t rotation, float uL, float vT,
                   float uR, float vB, D3DCOLOR colour);
  // Draws the queued marker quads; with none, only unlocks the buffer.
  void Flush();
  // Queues one terrain or water tile (its five vertices) for FlushTerrain; a full batch is
  // drawn first.
  void AddTerrainTile(const CTileVertex (&vertices)[TILE_VERTICES]);
  // Draws the queued terrain tiles in the current mode; with none, only unlocks the buffer.
  void FlushTerrain();
  // Empties the tile batch and selects the tile index buffer.
  void ResetTileBatch();
  // Copies one tile's five vertices (of `vertexSize` bytes each, at most 32) into the tile
  // batch; a full batch is drawn first.
  void AddTileVertices(const void* vertices, std::uint32_t vertexSize);
  void FlushTileBatch();

  // ----- Set by the battle display for each terrain batch -----
  std::int32_t mTerrainMode = MODE_NONE;
  std::uint32_t mTerrainBlending = 0;
  CMTexture* mTerrainTextures[2] = {nullptr, nullptr};
  // Texture 1 is texture 0's mask: the colour comes from texture 0 alone and the alpha from
  // the mask's alpha, so that a blended layer shows only where its mask covers.
  bool mTerrainMaskAlpha = false;
  CMTexture* mBlendMask = nullptr;
  CMWater* mWater = nullptr;  // used for water batches while it has a surface

  // ----- What tests read -----
  std::uint32_t GetRingIndex() const { return mRingIndex; }
  std::uint32_t GetQuadCount() const { return mQuadCount; }
  std::uint32_t GetTileBatchCount() const { return mTileBatchCount; }
  CMTexture* GetOverlayTexture() const { return mOverlayTexture; }
  CMIndexBuffer* GetIndexBuffer() const { return mIndices; }
  CMVertexBuffer* GetRingBuffer(std::uint32_t index) const { return mRing[index]; }
  CMVertexBuffer* GetSingleBuffer() const { return mSingle; }

 private:
  void UnlockRing();
  void DrawRing(std::uint32_t fvf, std::uint32_t stride);
  void DrawTerrainStages();
  // The stages of a masked layer without a blend mask.
  void DrawMaskedTerrainStages();
  // Stages 2 and 3 of the general terrain draw: the mask's alpha (or its blend), then the
  // vertex colour's light; stage 4 off.
  void SetMaskAndLightStages();
  // The states every terrain draw leaves behind.
  void EndTerrainStages();
  // The water tiles twice: the reflection, then its mask through the map's blend mask.
  void DrawWaterPasses(bool bump);

  CMDevice& mDevice;
  const CTileOverlayHost& mHost;
  CMIndexBuffer* mIndices = nullptr;
  CMVertexBuffer* mSingle = nullptr;
  std::uint32_t mTileBatchCount = 0;
  std::uint8_t* mTileBatchWrite = nullptr;  // into the locked single buffer
  std::uint32_t mTileBatchStride = sizeof(CTileVertex);
  CMVertexBuffer* mRing[RING_SIZE] = {};
  std::uint32_t mRingIndex = 0;
  std::uint32_t mQuadCount = 0;
  std::uint8_t* mQuadWrite = nullptr;  // into the locked ring buffer
  CMTexture* mOverlayTexture = nullptr;
};

// The tracer lines the battle display queues for one frame.
struct CTracerLine {
  float start[3];
  float end[3];
  std::uint8_t type;  // the row of the tracer texture: v = type / 16 + 1 / 32
};

struct CTracerQueue {
  static constexpr std::uint32_t MAX_TRACERS = 64;
  CTracerLine lines[MAX_TRACERS] = {};
  std::uint32_t count = 0;
  // False when 64 are queued already.
  bool Add(const CTracerLine& line);
};

// The two vertices of a tracer line starting at texture column `u`: white, from u to u + 8
// along its type's row.
void WriteTracerVertices(const CTracerLine& line, float u, COverlayVertex (&out)[2]);

// Draws the queued lines with the tracer texture (white, blended, each starting at a random
// column) and empties the queue, drawn or not.
void DrawTracers(CMDevice& device, CTracerQueue& queue, CMTexture* tracerTexture);
