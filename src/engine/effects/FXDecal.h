#pragma once
// The effect sprites of the particle effects: camera-facing quads that move, fall, grow or
// shrink, fade and step through the cells of an animated texture page, one update a frame,
// until their life runs out. The particle manager owns one batch per texture page, hands new
// particles to it (CParticlePool::Add), updates it every frame and draws it.

#include "engine/maths/Matrix.h"
#include "engine/scene/Renderer.h"

#include <cstdint>
#include <memory>

class CMTexture;

// One sprite, as the particle manager hands it over (36 bytes).
struct CFXDecalEntry {
  float position[3];           // world units
  std::int16_t velocity[3];    // 1/512 world unit per update
  std::int8_t frameStep;       // added to the frame each update
  std::int8_t gravity;         // added to velocity y each update
  std::uint16_t size;          // half the quad's side in 1/128 world unit
  std::uint16_t sizeFactor;    // 1/256 per update; 256 keeps the size
  std::uint32_t colour;        // 0xAARRGGBB
  std::int8_t colourChange[4];  // per update: red, green, blue, alpha
  std::uint16_t frame;         // the cell shown is frame / 8
  std::uint8_t life;           // updates left
};
static_assert(sizeof(CFXDecalEntry) == 36);

// The matrix that places an entry for the movie depth output (identity until someone sets it).
extern CMMatrix gMovieDepthMatrix;

// The store of live sprites: entries packed at the front, a fixed block that never grows.
class CParticlePool {
 public:
  explicit CParticlePool(std::uint32_t capacity);
  CParticlePool(const CParticlePool&) = delete;
  CParticlePool& operator=(const CParticlePool&) = delete;

  // Stores the particle in the next slot; when full, over a slot picked by the pool's own
  // generator (its value AND capacity - 1; the capacity is meant to be a power of two).
  void Add(const CFXDecalEntry& particle);
  void Clear() { mCount = 0; }

  std::uint32_t GetCount() const { return mCount; }
  std::uint32_t GetCapacity() const { return mCapacity; }
  CFXDecalEntry* GetEntries() const { return mEntries.get(); }

 protected:
  std::unique_ptr<CFXDecalEntry[]> mEntries;
  std::uint32_t mCount = 0;
  std::uint32_t mCapacity;
  std::uint32_t mSeed;  // for looks only: never the battle's generator
};

class CFXDecal : public CMDecal, public CParticlePool {
 public:
  // A block of `capacity` entries and the page from the texture cache. Seeds the shared
  // generator (RandomNumber) from the millisecond clock.
  CFXDecal(std::uint32_t capacity, const char* textureName);

  // One step of every entry; an entry whose life is 0 is removed (the last one moves into
  // its slot), so it is still drawn in the frame after its last step.
  void Update();
  // The entries as quads; nothing at all (no device state either) when there are none.
  void Render(CMDevice* device, const CMMatrix& view) override;

  // Cells per side of the page: a power of two, 1 to 64 (other values are taken down to one).
  void SetCellsPerSide(std::uint32_t cells);
  std::uint32_t GetCellsPerSide() const { return mCellsPerSide; }

  CMTexture* mTexture = nullptr;  // the cache's
  std::uint8_t mAlphaTest = 0;    // alpha-tested instead of blended
  std::uint8_t mAlphaBlend = 0;   // source-alpha blending instead of additive

 private:
  std::uint32_t mCellsPerSide = 4;
  std::uint32_t mCellShift = 2;  // log2 of the cells per side
};
