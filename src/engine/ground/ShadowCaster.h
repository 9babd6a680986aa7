#pragma once
// What casts a shadow onto the ground, as the shadow passes (GroundShadows.h) take it.
//
// Squad figures: the squad renderer, after drawing a batch of figures, tells its shadow
// receiver (gSquadShadowReceiver, Squad.h) of the batch's placed positions; the shadow passes
// install the receiver each frame while shadows are on and flatten the batch as a
// CMSquadShadowBatch: the positions with the squad's faces repeated per figure.
//
// Map objects: the battle display walks the drawn tiles and lists each visible object's
// model, texture override, placement and animation frame in a CMObjectShadowList; the shadow
// passes pose each model as its entry asks.

#include <cstdint>

class CMFrame;
class CMIndexBuffer;
class CMTexture;
class CMTransform;
class CMVertexBuffer;

// One batch of squad figures as drawn: every figure's vertices placed in the world.
struct CMSquadShadowBatch {
  CMVertexBuffer* positions = nullptr;  // 12 bytes a vertex (XYZ), figure after figure
  CMIndexBuffer* indices = nullptr;     // the model's faces repeated for each figure
  std::uint32_t figures = 0;
  std::uint32_t verticesPerFigure = 0;
  std::uint32_t facesPerFigure = 0;
};

// One map object to flatten into the shadow texture.
struct CMObjectShadow {
  CMFrame* model = nullptr;             // the definition's frame tree (owned elsewhere)
  CMTexture* overrideTexture = nullptr;  // the damaged look, or null for the model's own
  const CMTransform* placement = nullptr;  // the object's world transform
  float animFrame = 0.0f;
  bool hasAnimFrame = false;
};

class CMObjectShadowList {
 public:
  static constexpr std::uint32_t CAPACITY = 8192;

  CMObjectShadowList();
  ~CMObjectShadowList();
  CMObjectShadowList(const CMObjectShadowList&) = delete;
  CMObjectShadowList& operator=(const CMObjectShadowList&) = delete;

  // Lists an object (false, not listed, when 8192 are); either way it counts as a caster.
  bool Add(const CMObjectShadow& entry);
  // Counts a caster the list does not hold.
  void CountDrawn() { ++mCasters; }
  void Clear() { mCount = mCasters = 0; }

  std::uint32_t Count() const { return mCount; }
  std::uint32_t Casters() const { return mCasters; }
  CMObjectShadow* Entries() { return mEntries; }

 private:
  CMObjectShadow* mEntries;
  std::uint32_t mCount = 0;
  std::uint32_t mCasters = 0;
};

class CMObjectShadowSource {
 public:
  virtual ~CMObjectShadowSource() = default;
  // Lists (or draws at once) the casters of the drawn rectangle.
  virtual void CollectObjectShadows(CMObjectShadowList& list) = 0;
};
