#pragma once
// CWeatherEffect: rain or snow over the battle map. The particles keep no state between
// updates: each battle tick recomputes, for every tile near the camera target, a fixed set
// of particles from a hash of their grid cell and the effect's counter, writes them into one
// dynamic vertex buffer, and each frame draws that buffer as one batch of triangles.
//
// A tile is split into 3 x 3 grid cells; it writes the 7 x 7 cells centred on its own
// (49 particles), so the cells near a border come from both neighbouring tiles. A particle is
// one triangle: a base across the wind and a transparent apex above it. Positions come from
// the hash and the table-driven sine alone, so the same cell gives the same particle on every
// machine; only its fall (and, for snow, its flutter) follows the counter.
//
// Presentation only: nothing here touches the battle or its generators.
#include <cstdint>
#include <functional>

class CMDevice;
class CMTexture;
class CMVertexBuffer;

// One particle's triangle: the two base corners, then the apex.
struct TWeatherParticle {
  float corners[3][3];
  std::uint32_t colour;  // of the base corners; the apex is transparent white
};

struct TWeatherRainVertex {
  float x, y, z;
  std::uint32_t colour;
};
static_assert(sizeof(TWeatherRainVertex) == 16);

struct TWeatherSnowVertex {
  float x, y, z;
  std::uint32_t colour;
  float u, v;
};
static_assert(sizeof(TWeatherSnowVertex) == 24);

class CWeatherEffect {
 public:
  static constexpr std::uint32_t MAX_PARTICLES = 8192;
  static constexpr std::uint32_t CELLS_PER_TILE = 3;
  static constexpr std::uint32_t BUFFER_BYTES = MAX_PARTICLES * 3 * sizeof(TWeatherSnowVertex);  // 0x90000
  static constexpr std::uint32_t RAIN_FORMAT = 0x42;   // XYZ | DIFFUSE
  static constexpr std::uint32_t SNOW_FORMAT = 0x142;  // XYZ | DIFFUSE | TEX1
  static constexpr std::uint32_t APEX_COLOUR = 0x00FFFFFFu;
  static constexpr const char* SNOW_TEXTURE = "DATA/GFX/SNOW.TGA";

  // Makes the vertex buffer on the device; the snow texture comes from the texture cache
  // while it runs (without it snow is drawn untextured).
  explicit CWeatherEffect(CMDevice& device);
  ~CWeatherEffect();
  CWeatherEffect(const CWeatherEffect&) = delete;
  CWeatherEffect& operator=(const CWeatherEffect&) = delete;

  // One battle tick of weather: kind 1 is snow, any other rain; the counter moves on by one
  // whatever the kind, so a change of kind does not restart the fall.
  void SetKind(std::int32_t kind);
  // Locks the whole buffer (discarding it) and starts an empty set of particles.
  void Begin();
  // Appends the 49 particles of tile (x, y), wind from `windHeading` degrees, while the
  // buffer is locked and not full.
  void Update(std::int32_t tileX, std::int32_t tileY, float windHeading);
  void End();
  // Draws the particles of the last update as one triangle list and puts the states back.
  void Render();
  // Lets go of the vertex buffer; with `deviceGone` it is not given back (the device that
  // made it is gone and took it along).
  void Release(bool deviceGone = false);

  // The particle of grid cell (gx, gy) at `counter`, in the shape of rain or snow, with the
  // wind's sine and cosine already scaled.
  static TWeatherParticle MakeParticle(std::int32_t gx, std::int32_t gy, std::uint32_t counter, bool snow,
                                       float windSin, float windCos);
  static std::uint32_t CellHash(std::int32_t gx, std::int32_t gy);

  std::uint32_t GetCounter() const { return mCounter; }
  bool IsSnow() const { return mSnow; }
  std::uint32_t GetParticleCount() const { return mParticleCount; }
  CMVertexBuffer* GetBuffer() const { return mBuffer; }
  CMTexture* GetTexture() const { return mTexture; }

 private:
  CMDevice& mDevice;
  CMTexture* mTexture = nullptr;
  CMVertexBuffer* mBuffer = nullptr;
  std::uint32_t mCounter = 0;
  bool mSnow = true;
  std::uint8_t* mWrite = nullptr;  // the locked buffer while an update writes it
  std::uint32_t mParticleCount = 0;
};

// The tiles the weather covers around the camera target (tx, ty) in tiles: the centre is the
// target truncated and kept on the width x height map; rings 1 to 9 around it, nearest first,
// the centre tile itself never. In a ring: the left and right columns from the top row down
// (left before right on each row), then the top and bottom rows without their corners (top
// before bottom on each column). Tiles off the map or for which `inView` is false are skipped.
void WalkWeatherRings(float tx, float ty, std::int32_t width, std::int32_t height,
                      const std::function<bool(std::int32_t, std::int32_t)>& inView,
                      const std::function<void(std::int32_t, std::int32_t)>& visit);
