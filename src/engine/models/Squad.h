#pragma once
// CMSquad: draws many copies of one small animated figure model (the men of the battle's
// squads) in few draw calls. Each figure has a position, a heading, an animation and a
// frame; every frame the visible figures are posed on the CPU (figures in the same
// animation and frame one after another), turned and placed as they are posed, straight
// into a dynamic vertex buffer, and as many figures as fit in 16384 vertices are
// drawn by one call against an index buffer that repeats the model's faces once per figure.
// Each figure shows one quarter of the texture, picked from the variation seed and its index.

#include "engine/device/Device.h"

#include <cstdint>
#include <memory>
#include <vector>

class C3DTxtLoader;
class CMFrame;
class CMIndexBuffer;
class CMSquad;
class CMTexture;
class CMVertexBuffer;

inline constexpr std::uint32_t SQUAD_ZORVIK_BUFFER_VERTICES = 16384;
inline constexpr std::uint32_t SQUAD_ANIM_TABLE_SIZE = 64;
inline constexpr std::uint32_t SQUAD_VERTEX_BYTES = 32;  // position, normal, u, v

// Told of each batch's placed positions when ground shadows are on (-1: a figure batch).
using CMSquadShadowReceiver = void (*)(CMSquad* squad, CMVertexBuffer* positions, std::uint32_t figures,
                                       std::int32_t kind);
extern CMSquadShadowReceiver gSquadShadowReceiver;

class CMSquad : public CMSquadBatch {
 public:
  static constexpr std::uint8_t VARY_NO_HORIZONTAL = 2;  // variation flags: u offset fixed at 0

  // Room for `capacity` figures, none visible; no model and no buffers.
  explicit CMSquad(std::uint32_t capacity);
  ~CMSquad() override;
  CMSquad(const CMSquad&) = delete;
  CMSquad& operator=(const CMSquad&) = delete;

  // Takes the model (its frame tree and record) and collects its faces.
  void SetModel(std::unique_ptr<C3DTxtLoader> model);
  // Collects the faces and texture coordinates of every visible frame with a mesh (depth
  // first) and fills the shared index buffer with one copy of the faces per figure of a
  // batch. A model with no vertices is a fatal data error naming its file.
  void BuildIndices(CMFrame* tree);
  // Buffers of its own (capacity x vertices per figure x 56 and x 12 bytes) in place of the
  // device's shared squad buffers.
  void CreateBuffers();
  // Shares the other renderer's model, faces and index buffer, copies its texture, flags and
  // tables, and makes buffers of its own when the other has them.
  void CopyFrom(const CMSquad& other);
  // Draws every visible figure.
  void Draw(CMDevice* device, CMVertexBuffer* vertices, CMVertexBuffer* positions) override;

  // The texture quarter of a figure: u and v offsets of 0 or 0.5.
  void GetQuadrant(std::uint32_t figure, float& u, float& v) const;
  std::uint32_t GetBatchSize() const { return mBatchSize; }
  std::uint32_t GetVerticesPerFigure() const { return mVertexCount; }
  std::uint32_t GetFaceCount() const { return mFaceCount; }
  std::uint32_t GetCapacity() const { return mCapacity; }
  CMFrame* GetModel() const;
  // The faces repeated once per figure of a batch (shared with copies); null before BuildIndices.
  CMIndexBuffer* GetIndexBuffer() const;

  std::uint32_t mSeed = 0;
  std::uint8_t mVariationFlags = 0;
  CMTexture* mTexture = nullptr;
  // Per figure.
  std::vector<float> mPositions;       // three per figure, world units
  std::vector<std::uint32_t> mFrames;  // the frame within the figure's animation
  std::vector<float> mHeadings;        // degrees about the vertical axis
  std::vector<std::int8_t> mAnims;     // 0 or less hidden; n is animation n - 1
  std::vector<std::uint32_t> mSpare[4];  // kept for the caller, zeroed
  // By animation: the second table is each animation's first frame in the model's track.
  std::uint32_t mAnimTables[3][SQUAD_ANIM_TABLE_SIZE] = {};

 private:
  struct Shared;
  void Flush(CMDevice* device, CMVertexBuffer* vertices, CMVertexBuffer* positions, std::uint32_t figures);

  std::uint32_t mCapacity;
  std::shared_ptr<Shared> mShared;      // model, faces, texture coordinates, index buffer
  std::uint32_t mVertexCount = 0;       // per figure
  std::uint32_t mFaceCount = 0;         // per figure
  std::uint32_t mBatchSize = 0;         // figures per draw
  CMVertexBuffer* mOwnVertices = nullptr;
  CMVertexBuffer* mOwnPositions = nullptr;
  std::vector<std::uint64_t> mOrder;    // sort key << 32 | figure
  std::uint64_t mDrawMicroseconds = 0;
};
