#pragma once
// CMUIQuadBatch: the UI's batch of 2D quads. Quads of one texture, colour and blend wait here
// and go to the device together, up to 2048 in one draw through the device's shared quad
// buffers: pre-transformed vertices (x, y, z = 0.1, rhw = 1, u, v), the colour as the
// texture factor. Asking for another texture, colour or blend draws what waits first, so
// the order of drawing is kept. Pre-transformed drawing is never fogged: the batch switches
// fog off itself.
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <vector>

class CMDevice;
class CMTexture;

inline constexpr uint32_t UI_BATCH_QUADS = 2048;
inline constexpr uint32_t UI_BATCH_FVF = D3DFVF_XYZRHW | D3DFVF_TEX1;

struct TUIBatchVertex {
  float x, y, z, rhw, u, v;
};
static_assert(sizeof(TUIBatchVertex) == 24, "the device's quad buffer holds 24-byte vertices");

class CMUIQuadBatch {
 public:
  CMUIQuadBatch();

  // The texture (null: the colour alone), ARGB colour and blend of the quads that follow;
  // what waits under other settings is drawn first.
  void Begin(CMTexture* texture, uint32_t colour, bool additive);
  // One quad, corners top-left, top-right, bottom-right, bottom-left in pixels: the batch
  // moves them half a pixel up and left, onto Direct3D's pixel centres. A full batch is drawn
  // first.
  void AddUIQuad(const float x[4], const float y[4], const float u[4], const float v[4]);
  // The same for corners already on pixel centres.
  void AddCentredQuad(const float x[4], const float y[4], const float u[4], const float v[4]);
  // Draws and empties the batch.
  void Flush();
  // The device states the batch relies on are set again before the next draw (after someone
  // else drew, or at a new frame).
  void InvalidateStates() { mStatesSet = false; }

  uint32_t GetQuadCount() const { return mQuads; }

 private:
  void SetStates(CMDevice& device);

  std::vector<TUIBatchVertex> mVertices;
  uint32_t mQuads = 0;
  CMTexture* mTexture = nullptr;
  uint32_t mColour = 0xFFFFFFFFu;
  bool mAdditive = false;
  bool mStatesSet = false;
  CMTexture* mDrawnTexture = nullptr;
  uint32_t mDrawnColour = 0;
  int mDrawnBlend = -1;
  uint32_t mDraws = 0;
  uint32_t mChangesSeen = 0;  // the device's change count after this batch's last draw
};
