// Rain and snow: the tiles the weather covers around the camera target, the particle each grid
// cell gives, what one tick writes into the vertex buffer and how a frame draws it, and how the
// presenter's ticks and frames drive it.
#include "battle/state/BattleStateAccess.h"
#include "battleview/ground/WeatherEffect.h"

#include "battle/BattleDisplay.h"
#include "battleview/frame/BattleEnginePasses.h"
#include "battleview/BattleViewFixture.h"
#include "battleview/BattleViewPresenter.h"
#include "engine/EngineDrawFixture.h"
#include "kernel/maths/KernelFastMath.h"
#include "support/FrameGlobals.h"
#include "support/WindowedDeviceParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using TTile = std::pair<std::int32_t, std::int32_t>;

// Collects the tiles in visiting order, so that the tests can check order and duplicates as well
// as coverage. Without an `inView` argument no tile is filtered out, which leaves the rings and
// the map's edge as the limits.
std::vector<TTile> Walk(float tx, float ty, std::int32_t width, std::int32_t height,
                        const std::function<bool(std::int32_t, std::int32_t)>& inView =
                            [](std::int32_t, std::int32_t) { return true; }) {
  std::vector<TTile> tiles;
  WalkWeatherRings(tx, ty, width, height, inView, [&](std::int32_t x, std::int32_t y) { tiles.emplace_back(x, y); });
  return tiles;
}

// The larger of the column and row distances, so a ring is a square outline that includes its
// corners: seen from (20, 30), tile (18, 31) gives max(2, 1) = 2.
std::int32_t Ring(const TTile& tile, std::int32_t cx, std::int32_t cy) {
  return std::max(std::abs(tile.first - cx), std::abs(tile.second - cy));
}

TEST(WeatherRingsTest, RingsGoOutwardColumnsFirstThenRowsAndNeverVisitTheCentre) {
  // The fraction is dropped, not rounded: 20.9 still means column 20. The centre is more than nine
  // tiles from each edge of the map, so no ring is cut off here.
  const std::vector<TTile> tiles = Walk(20.9f, 30.2f, 64, 64);  // centre (20, 30)
  // Ring r holds 8r tiles, and rings 1 to 9 add up to 8 * 45 = 360, the 19 x 19 square less its
  // centre.
  ASSERT_EQ(tiles.size(), 19u * 19u - 1u);
  const std::vector<TTile> firstRing = {{19, 29}, {21, 29}, {19, 30}, {21, 30},
                                        {19, 31}, {21, 31}, {20, 29}, {20, 31}};
  EXPECT_EQ(std::vector<TTile>(tiles.begin(), tiles.begin() + 8), firstRing);
  // Ring 2: its two columns from the top row down, left before right, then the rows without
  // their corners, top before bottom.
  const std::vector<TTile> secondRing = {{18, 28}, {22, 28}, {18, 29}, {22, 29}, {18, 30}, {22, 30}, {18, 31},
                                         {22, 31}, {18, 32}, {22, 32}, {19, 28}, {19, 32}, {20, 28}, {20, 32},
                                         {21, 28}, {21, 32}};
  EXPECT_EQ(std::vector<TTile>(tiles.begin() + 8, tiles.begin() + 24), secondRing);
  std::set<TTile> seen;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    EXPECT_TRUE(seen.insert(tiles[i]).second) << "twice: " << tiles[i].first << "," << tiles[i].second;
    EXPECT_GE(Ring(tiles[i], 20, 30), 1);
    if (i > 0) {
      // Ring numbers may stay equal but must not drop. The particle cap depends on this: 360 tiles
      // of 49 particles are 17640, far above the 8192 a tick can write, so a walk in another order
      // would lose tiles close to the camera.
      EXPECT_GE(Ring(tiles[i], 20, 30), Ring(tiles[i - 1], 20, 30)) << i;
    }
  }
  EXPECT_EQ(Ring(tiles.back(), 20, 30), 9);
}

TEST(WeatherRingsTest, TheCentreIsKeptOnTheMapAndOnlyMapTilesAreVisited) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct TCase {
    const char* what;
    float tx, ty;
    std::int32_t width, height, cx, cy;
  };
  // A target off the map is pulled to the nearest edge tile, so 200 becomes 63 and -5 becomes 0,
  // while NaN gives 0. Converting NaN or 1e30 straight to an integer is undefined in C++, so such
  // values have to be dealt with before the conversion.
  const TCase cases[] = {
      {"top left corner", 0.7f, 0.2f, 64, 64, 0, 0},
      {"bottom right corner", 63.99f, 63.5f, 64, 64, 63, 63},
      {"off the map on both axes", -5.0f, 200.0f, 64, 64, 0, 63},
      {"not a number, far too large", nan, 1e30f, 64, 64, 0, 63},
      {"a map smaller than the rings", 5.5f, 2.0f, 8, 4, 5, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Built by a plain scan of the map, independent of the walk's order. For the 8 x 4 map centred
    // on (5, 2) the farthest tile is in ring 5, so the set is the whole map less its centre, 31
    // tiles.
    std::set<TTile> expected;
    for (std::int32_t y = 0; y < c.height; ++y)
      for (std::int32_t x = 0; x < c.width; ++x) {
        const std::int32_t ring = Ring({x, y}, c.cx, c.cy);
        if (ring >= 1 && ring <= 9) expected.insert({x, y});
      }
    const std::vector<TTile> tiles = Walk(c.tx, c.ty, c.width, c.height);
    // The sizes are compared as well because a tile visited twice would vanish when the vector is
    // turned into a set.
    EXPECT_EQ(tiles.size(), expected.size());
    EXPECT_EQ(std::set<TTile>(tiles.begin(), tiles.end()), expected);
  }
  // A map without tiles has no valid index to pull the centre to, so the walk has to yield
  // nothing.
  EXPECT_TRUE(Walk(3.0f, 3.0f, 0, 0).empty());
}

TEST(WeatherRingsTest, TilesOutOfViewAreSkippedAndTheRestKeepTheirOrder) {
  const auto evenColumns = [](std::int32_t x, std::int32_t) { return x % 2 == 0; };
  std::vector<TTile> all = Walk(20.0f, 30.0f, 64, 64);
  std::vector<TTile> kept;
  for (const TTile& tile : all)
    if (tile.first % 2 == 0) kept.push_back(tile);
  // The expected list is the full walk with the odd columns taken out: a rejected tile must
  // neither end its ring nor reorder what follows.
  EXPECT_EQ(Walk(20.0f, 30.0f, 64, 64, evenColumns), kept);
}

// ---------------------------------------------------------------------------------------------

TEST(WeatherParticleTest, TheCellHashWrapsInThirtyTwoBits) {
  struct TCase {
    std::int32_t gx, gy;
    std::uint32_t hash;
  };
  // Negative cells are real input, as a tile's cells start three before its own multiple of three:
  // tile (0, 0) begins at cell (-3, -3). The fall phase and height factor are cut from these bits,
  // so a change to the hash changes how the weather looks.
  const TCase cases[] = {{0, 0, 0x187F72E1u}, {-3, -3, 0x18810E23u}, {30, 31, 0x01103E92u}, {200, -1, 0x30D36C30u}};
  for (const TCase& c : cases) EXPECT_EQ(CWeatherEffect::CellHash(c.gx, c.gy), c.hash) << c.gx << "," << c.gy;
}

// Cell (30, 31): hash 0x01103E92, so 0.2 of a cell across, none down, fall phase 489, height
// factor 0.40, alpha 0 over its base; snow flutters at phases 200 and 216 degrees.
TEST(WeatherParticleTest, RainIsATallFaintStreakAndSnowASmallBrightFlakeAcrossTheWind) {
  struct TCase {
    const char* what;
    bool snow;
    float windSin, windCos;
    float x, z, apexHeight;
    std::uint32_t colour;
  };
  // A tile is 32 world units and three cells wide, and rows run towards negative z. Column 30 plus
  // 0.2 lands at 30.2 / 3 * 32 = 322.13, row 31 at -330.67.
  const float baseX = 30.2f / 3.0f * 32.0f, baseZ = -(31.0f / 3.0f * 32.0f);
  // The snow offsets are cos 200° = -0.93969 on x and sin 216° = -0.58779 on z. Rain has no
  // flutter, so it stays on the base position. The top byte of the colour is the alpha, 0x0F for
  // rain and 0x78 for snow.
  const TCase cases[] = {
      {"rain", false, 0.0f, 0.2f, baseX, baseZ, 4.0f, 0x0FFFFFFFu},
      {"snow", true, 0.0f, 0.4f, baseX - 0.93969f, baseZ - 0.58779f, 1.5f, 0x78FFFFFFu},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TWeatherParticle p = CWeatherEffect::MakeParticle(30, 31, 0, c.snow, c.windSin, c.windCos);
    // Phase 489 is past 400, so the height is 0.4 * -89 = -35.6. A particle sinks below zero
    // before it starts over: the fall runs from 400 down to -111, times the height factor.
    const float y = 0.4f * (400.0f - 489.0f);
    // Corners 0 and 1 are the ends of the base, one wind component either side of the centre, and
    // corner 2 is the apex above it. That makes rain 0.4 wide and 4 high here, snow 0.8 wide and
    // 1.5 high.
    EXPECT_NEAR(p.corners[0][0], c.x - c.windCos, 2e-3f);
    EXPECT_NEAR(p.corners[1][0], c.x + c.windCos, 2e-3f);
    EXPECT_NEAR(p.corners[0][2], c.z, 2e-3f);
    EXPECT_NEAR(p.corners[2][0], c.x, 2e-3f);
    EXPECT_NEAR(p.corners[2][2], c.z, 2e-3f);
    EXPECT_FLOAT_EQ(p.corners[0][1], y);
    EXPECT_FLOAT_EQ(p.corners[1][1], y);
    EXPECT_FLOAT_EQ(p.corners[2][1] - y, c.apexHeight);
    EXPECT_EQ(p.colour, c.colour);
  }
  // The wind turns the base: blowing along z it lies along z.
  const TWeatherParticle across = CWeatherEffect::MakeParticle(30, 31, 0, false, 0.2f, 0.0f);
  // The sine enters z with the opposite sign to the cosine in x: corner 0 lies at x - windCos but
  // z + windSin. A swapped sign would give -0.4 here.
  EXPECT_NEAR(across.corners[0][2] - across.corners[1][2], 0.4f, 1e-4f);
  EXPECT_FLOAT_EQ(across.corners[0][0], across.corners[1][0]);
}

TEST(WeatherParticleTest, ACellGivesTheSameParticleAtEveryCountApartFromItsFallAndFlutter) {
  const std::int32_t cells[][2] = {{0, 0}, {-3, -3}, {30, 31}, {200, -1}};
  for (const auto& cell : cells) {
    const std::uint32_t h = CWeatherEffect::CellHash(cell[0], cell[1]);
    // Bits 4 to 12 of the hash are the fall phase, 0 to 511, and bits 14 and 15 pick a height
    // factor from 0.40 to 0.43.
    const std::uint32_t phase = (h >> 4) & 0x1FF;
    const float factor = static_cast<float>((h >> 14) & 3) * 0.01f + 0.4f;
    for (bool snow : {false, true}) {
      SCOPED_TRACE(std::to_string(cell[0]) + "," + std::to_string(cell[1]) + (snow ? " snow" : " rain"));
      const std::uint32_t speed = snow ? 1 : 12;
      const TWeatherParticle first = CWeatherEffect::MakeParticle(cell[0], cell[1], 0, snow, 0.1f, 0.3f);
      // Rain passes 512 steps within 43 counts (43 * 12 = 516), and count 512 brings both kinds
      // back to their first phase. The largest count tests overflow: times 12 it wraps to -12
      // modulo 2^32, and since 512 divides 2^32 the mask still gives the right phase.
      for (std::uint32_t counter : {1u, 2u, 43u, 512u, 0xFFFFFFFFu}) {
        const TWeatherParticle later = CWeatherEffect::MakeParticle(cell[0], cell[1], counter, snow, 0.1f, 0.3f);
        // It falls at its kind's speed and starts again from the top every 512 steps.
        const float y = factor * (400.0f - static_cast<float>((phase + counter * speed) & 0x1FF));
        EXPECT_FLOAT_EQ(later.corners[0][1], y) << counter;
        EXPECT_EQ(later.colour, first.colour);
        for (int k = 0; k < 3; ++k) {
          if (snow) {
            // A flake flutters by less than a world unit each way around its place.
            EXPECT_LE(std::abs(later.corners[k][0] - first.corners[k][0]), 2.0f);
            EXPECT_LE(std::abs(later.corners[k][2] - first.corners[k][2]), 2.0f);
          } else {
            EXPECT_EQ(later.corners[k][0], first.corners[k][0]);
            EXPECT_EQ(later.corners[k][2], first.corners[k][2]);
          }
        }
        // The same count gives the same bits.
        const TWeatherParticle again = CWeatherEffect::MakeParticle(cell[0], cell[1], counter, snow, 0.1f, 0.3f);
        EXPECT_EQ(std::memcmp(&again, &later, sizeof later), 0);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------

// The value of the last call starting with `prefix` before the first weather draw.
std::string AtDraw(const GfxRecordingBackend& backend, const std::string& prefix) {
  return StateBeforeDraw(backend, prefix, 0, "DrawPrimitive");
}

class WeatherEffectTest : public EngineDrawFixture {
 protected:
  void SetUp() override {
    EngineDrawFixture::SetUp();
    // Built anew for each test, so the count starts at zero; the counts 1 and 2 in the expected
    // particles below depend on that.
    effect = std::make_unique<CWeatherEffect>(*device);
  }
  void TearDown() override {
    effect.reset();
    EngineDrawFixture::TearDown();
  }
  // One tick of `kind` over the tiles.
  void Tick(std::int32_t kind, const std::vector<TTile>& tiles, float wind = 0.0f) {
    // The kind is set before `Begin`, so a tick is written in a single vertex layout. Kind 0 is
    // rain and 1 is snow, one less than the battle's own weather values 1 and 2.
    effect->SetKind(kind);
    effect->Begin();
    for (const TTile& tile : tiles) effect->Update(tile.first, tile.second, wind);
    effect->End();
  }
  template <class T>
  std::vector<T> Particles(std::size_t count) {
    return Records<T>(effect->GetBuffer(), count * 3);
  }

  std::unique_ptr<CWeatherEffect> effect;
};

template <class T>
void ExpectParticle(const T* v, const TWeatherParticle& p) {
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(v[k].x, p.corners[k][0]);
    EXPECT_FLOAT_EQ(v[k].y, p.corners[k][1]);
    EXPECT_FLOAT_EQ(v[k].z, p.corners[k][2]);
  }
  // The two base corners carry the particle's own colour and the apex a constant one, so the shade
  // runs between them across the triangle.
  EXPECT_EQ(v[0].colour, p.colour);
  EXPECT_EQ(v[1].colour, p.colour);
  EXPECT_EQ(v[2].colour, CWeatherEffect::APEX_COLOUR);
}

TEST_F(WeatherEffectTest, ATileWritesItsSevenBySevenCellsRowByRowInTheLayoutOfItsKind) {
  Tick(0, {{10, 20}});
  ASSERT_EQ(effect->GetParticleCount(), 49u);
  EXPECT_FALSE(effect->IsSnow());
  const std::vector<TWeatherRainVertex> rain = Particles<TWeatherRainVertex>(49);
  const float c = FastCos(0.0f) * 0.2f, s = FastSin(0.0f) * 0.2f;
  for (std::int32_t k = 0; k < 49; ++k) {
    SCOPED_TRACE(k);
    // Tile (10, 20) starts from cell (30, 60) and reaches three cells each way, from (27, 57) to
    // (33, 63). Tiles are only three cells apart, so tile (11, 20) repeats columns 30 to 33, and
    // the hash makes those copies coincide.
    ExpectParticle(&rain[k * 3], CWeatherEffect::MakeParticle(30 + k % 7 - 3, 60 + k / 7 - 3, 1, false, s, c));
  }

  // Snow: 24-byte vertices with the flake's texture corners, its wind twice as strong.
  Tick(1, {{10, 20}}, 90.0f);
  ASSERT_EQ(effect->GetParticleCount(), 49u);
  const std::vector<TWeatherSnowVertex> snow = Particles<TWeatherSnowVertex>(49);
  const float windSin = FastSin(90.0f * 3.14159265358979f / 180.0f) * 0.4f;
  const float windCos = FastCos(90.0f * 3.14159265358979f / 180.0f) * 0.4f;
  // Index 48 is row 6, column 6, hence cell (33, 63). The count is 2 because changing the kind
  // does not restart it.
  ExpectParticle(&snow[48 * 3], CWeatherEffect::MakeParticle(33, 63, 2, true, windSin, windCos));
  const float uv[3][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 0.0f}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(snow[k].u, uv[k][0]);
    EXPECT_EQ(snow[k].v, uv[k][1]);
  }
}

TEST_F(WeatherEffectTest, ATickWritesAtMost8192ParticlesAndDropsTheFarthestTiles) {
  std::vector<TTile> tiles;
  for (std::int32_t t = 0; t < 200; ++t) tiles.emplace_back(5 + t % 50, 5 + t / 50);
  Tick(1, tiles);  // snow: the buffer holds exactly 8192 of its particles
  ASSERT_EQ(effect->GetParticleCount(), CWeatherEffect::MAX_PARTICLES);
  // 167 whole tiles, then 9 cells of the 168th: the last is its second row's third cell.
  const std::vector<TWeatherSnowVertex> snow = Particles<TWeatherSnowVertex>(CWeatherEffect::MAX_PARTICLES);
  const TTile last = tiles[167];
  const float windCos = FastCos(0.0f) * 0.4f, windSin = FastSin(0.0f) * 0.4f;
  // 167 * 49 = 8183 leaves room for nine cells. The ninth has index 8, which is row 1, column 1
  // counted from zero, so it lies 1 - 3 = -2 from the tile's base cell on both axes. For tile (22,
  // 8) that is cell (64, 22).
  ExpectParticle(&snow[8191 * 3],
                 CWeatherEffect::MakeParticle(last.first * 3 - 2, last.second * 3 - 2, 1, true, windSin, windCos));
  // 8192 particles * 3 vertices * 24 bytes = 589824, which is 0x90000.
  EXPECT_EQ(effect->GetBuffer()->GetSize(), 0x90000u);

  // Nothing is written past the cap, nor outside Begin and End.
  effect->Begin();
  for (const TTile& tile : tiles) effect->Update(tile.first, tile.second, 0.0f);
  effect->Update(1, 1, 0.0f);
  EXPECT_EQ(effect->GetParticleCount(), CWeatherEffect::MAX_PARTICLES);
  effect->End();
  effect->Update(1, 1, 0.0f);
  EXPECT_EQ(effect->GetParticleCount(), CWeatherEffect::MAX_PARTICLES);
}

TEST_F(WeatherEffectTest, AFrameDrawsTheParticlesInOneBatchWithoutFogAndPutsTheStatesBack) {
  struct TCase {
    const char* what;
    std::int32_t kind;
    std::uint32_t format;
    bool textured;
  };
  // 0x42 is position plus diffuse colour, and 0x142 adds one set of texture coordinates. The
  // format has to match the layout the tick wrote, or the device would misread the vertices.
  const TCase cases[] = {{"rain", 0, 0x42, false}, {"snow", 1, 0x142, true}};
  ASSERT_NE(effect->GetTexture(), nullptr);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Tick(c.kind, {{10, 10}, {11, 10}});
    backend.ClearLog();
    effect->Render();
    // Type 4 is a triangle list; two tiles of 49 particles make 98 triangles.
    ASSERT_EQ(backend.Calls("DrawPrimitive"), std::vector<std::string>{"DrawPrimitive(4, 0, 98)"});
    EXPECT_EQ(AtDraw(backend, "SetFVF("), std::to_string(c.format));
    EXPECT_EQ(AtDraw(backend, "SetTexture(0, ") == "null", !c.textured) << AtDraw(backend, "SetTexture(0, ");
    EXPECT_EQ(AtDraw(backend, "SetRenderState(28, "), "0");   // fog
    EXPECT_EQ(AtDraw(backend, "SetRenderState(27, "), "1");   // alpha blending
    EXPECT_EQ(AtDraw(backend, "SetRenderState(14, "), "0");   // depth writes
    EXPECT_EQ(AtDraw(backend, "SetRenderState(22, "), "1");   // no culling
    EXPECT_EQ(AtDraw(backend, "SetRenderState(19, "), "5");   // source alpha
    EXPECT_EQ(AtDraw(backend, "SetRenderState(20, "), "6");   // inverse source alpha
    GfxRecordingDevice& d = Recording();
    // From here on the states left behind by the frame are checked, so that whatever is drawn next
    // does not inherit the weather's blending, culling or texture.
    EXPECT_EQ(d.RenderState(D3DRS_LIGHTING), 0u);
    EXPECT_EQ(d.RenderState(D3DRS_ZWRITEENABLE), 1u);
    EXPECT_EQ(d.RenderState(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(d.RenderState(D3DRS_CULLMODE), static_cast<std::uint32_t>(D3DCULL_CW));
    EXPECT_EQ(d.RenderState(D3DRS_SHADEMODE), static_cast<std::uint32_t>(D3DSHADE_GOURAUD));
    EXPECT_EQ(device->GetLastTexture(), nullptr);
  }
}

TEST_F(WeatherEffectTest, NothingIsDrawnWithoutParticlesWhileWritingOrOnceTheDeviceLostThem) {
  struct TCase {
    const char* what;
    std::function<void()> before;
    bool draws;
  };
  // The cases run in this order on one effect. A reset loses the buffer's contents, so the
  // particles of an earlier tick must not be drawn until another tick has written them again.
  const TCase cases[] = {
      {"no tile", [&] { Tick(0, {}); }, false},
      {"while an update writes",
       [&] {
         Tick(0, {{4, 4}});
         effect->Begin();
         effect->Update(4, 4, 0.0f);
       },
       false},
      {"after a device reset",
       [&] {
         Tick(0, {{4, 4}});
         device->InvalidateVertexBuffers();
       },
       false},
      {"written again after it",
       [&] {
         device->InvalidateVertexBuffers();
         Tick(0, {{4, 4}});
       },
       true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    backend.ClearLog();
    effect->Render();
    EXPECT_EQ(backend.Calls("DrawPrimitive").size(), c.draws ? 1u : 0u);
    // Closes the update that the second case leaves open. In the other cases it is an `End`
    // without a `Begin`, which must be harmless.
    effect->End();
  }
}

// ---------------------------------------------------------------------------------------------

// The presenter over a device: every tile of the map in view, the camera target near a corner.
class WeatherPresenterTest : public battleviewtest::BattleViewFixture {
 protected:
  WeatherPresenterTest() {
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    presenter.Attach(battle);
    presenter.Passes()->SetSceneTarget(&target);
    ScreenState(battle).mCameraTarget[0] = 0.5f;
    ScreenState(battle).mCameraTarget[1] = 0.5f;
    battle->CollectVisibleTiles();
  }
  ~WeatherPresenterTest() override {
    // The `presenter` member is destroyed only after this body, so it is detached by hand before
    // the device goes.
    presenter.Attach(nullptr);
    device.reset();
    testsupport::ResetFrameGlobals();
  }
  CWeatherEffect* Weather() { return presenter.Passes()->Weather(); }
  // The vertex format of each weather draw of one frame.
  std::vector<std::string> FrameWeatherDraws() {
    backend.ClearLog();
    presenter.Render(0.0f);
    std::vector<std::string> formats;
    std::string format;
    for (const std::string& line : backend.Log()) {
      // Remembers the latest format, so each draw is recorded with the one in force when it was
      // issued.
      if (line.rfind("SetFVF(", 0) == 0) format = line;
      if (line.rfind("DrawPrimitive(", 0) == 0) formats.push_back(format);
    }
    return formats;
  }

  GfxRecordingBackend backend;
  // Declared before `device`, so the recording backend is already in place when the device is
  // created.
  GfxBackendScope scope{&backend};
  std::unique_ptr<CMDevice> device = std::make_unique<CMDevice>(testsupport::WindowedDeviceParams());
  CBattleViewPresenter presenter;
};

TEST_F(WeatherPresenterTest, TicksFillTheWeatherOnlyWhileRainOrSnowIsInForce) {
  ASSERT_EQ(battle->GetVisibleTiles().CountVisible(), 64u * 64u);
  // None of these values is a weather, and no effect is even created for them.
  for (std::int32_t none : {0, 3, -1}) {
    ScreenState(battle).mWeather = none;
    presenter.OnBattleTick();
    EXPECT_EQ(Weather(), nullptr) << none;
    EXPECT_TRUE(FrameWeatherDraws().empty()) << none;
  }
  ScreenState(battle).mWeather = 1;
  presenter.OnBattleTick();
  ASSERT_NE(Weather(), nullptr);
  EXPECT_EQ(Weather()->GetCounter(), 1u);
  EXPECT_FALSE(Weather()->IsSnow());
  // From the map's corner only the 99 map tiles of the rings, 49 particles each.
  EXPECT_EQ(Weather()->GetParticleCount(), 99u * 49u);
  // The first is tile (1, 0)'s first cell, the wind blowing across the view (heading 0 + 90).
  auto* buffer = dynamic_cast<GfxRecordingVertexBuffer*>(Weather()->GetBuffer()->GetD3DBuffer());
  ASSERT_NE(buffer, nullptr);
  TWeatherRainVertex first[3];
  std::memcpy(first, buffer->Data().data(), sizeof first);
  const float wind = 90.0f * 3.14159265358979f / 180.0f;
  // With the centre at (0, 0), ring 1's left column and top row are off the map, which makes (1,
  // 0) the first tile. Its first cell is (1 * 3 - 3, 0 * 3 - 3) = (0, -3).
  ExpectParticle(first, CWeatherEffect::MakeParticle(0, -3, 1, false, FastSin(wind) * 0.2f, FastCos(wind) * 0.2f));
  // A value scripts may store that is no weather stops the updates and the drawing.
  ScreenState(battle).mWeather = 7;
  presenter.OnBattleTick();
  EXPECT_EQ(Weather()->GetCounter(), 1u);
  EXPECT_TRUE(FrameWeatherDraws().empty());
}

TEST_F(WeatherPresenterTest, RainTurnsToSnowAtTheNextTickWithoutRestartingItsFall) {
  ScreenState(battle).mWeather = 1;
  for (int tick = 0; tick < 3; ++tick) presenter.OnBattleTick();
  EXPECT_EQ(FrameWeatherDraws(), std::vector<std::string>{"SetFVF(66)"});
  // The buffer still holds vertices in the rain layout, so the frame must go by the kind of the
  // last tick and not by the battle's new value. Formats 66 and 322 are 0x42 and 0x142.
  ScreenState(battle).mWeather = 2;
  // Until the next tick the frame draws the rain it has.
  EXPECT_EQ(FrameWeatherDraws(), std::vector<std::string>{"SetFVF(66)"});
  presenter.OnBattleTick();
  EXPECT_TRUE(Weather()->IsSnow());
  EXPECT_EQ(Weather()->GetCounter(), 4u);
  EXPECT_EQ(FrameWeatherDraws(), std::vector<std::string>{"SetFVF(322)"});
}

TEST_F(WeatherPresenterTest, TheMapViewHidesTheWeatherWhileItGoesOnFalling) {
  ScreenState(battle).mWeather = 2;
  presenter.OnBattleTick();
  ScreenState(battle).mMapView = 1;
  EXPECT_TRUE(FrameWeatherDraws().empty());
  // The map view stops the drawing alone: this tick still raises the count and fills the buffer,
  // so the weather is up to date when the view closes.
  presenter.OnBattleTick();
  EXPECT_EQ(Weather()->GetCounter(), 2u);
  EXPECT_EQ(Weather()->GetParticleCount(), 99u * 49u);
  ScreenState(battle).mMapView = 0;
  EXPECT_EQ(FrameWeatherDraws().size(), 1u);
}

}  // namespace
