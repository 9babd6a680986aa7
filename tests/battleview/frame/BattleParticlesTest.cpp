// The particles of the battle's effects as the window plays them: from the battle's effect
// state, at the man, the hit or the place each one follows, and never writing to the battle.
#include "battle/state/BattleStateAccess.h"
#include "battleview/frame/BattleParticles.h"

#include "battleview/BattleViewFixture.h"

#include "battle/BattleDisplay.h"
#include "battle/effects/BattleAnimRegistry.h"
#include "engine/textures/TextureCache.h"
#include "engine/effects/FXDecal.h"
#include "engine/effects/FxParticles.h"
#include "world/combat/Combat.h"
#include "world/state/BattleState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using battleviewtest::BattleViewFixture;

// 0 SHOT: a spark where the shot lands (point 1) and a puff at the gun (point 0), once.
// 1 BURNING: a puff a tick while it runs. Every particle stands still for 40 ticks.
constexpr const char* kEffects =
    "TEX0 FX.TGA\nTEX1 SMOKE.TGA\n"
    "[SPARK]\nVelBase 0, 0, 0\nLifeBase 40\n"
    "[PUFF]\nType 1\nVelBase 0, 0, 0\nLifeBase 40\n"
    "[$HIT]\nPARTICLE SPARK\nSTART 1\nEND 1\n"
    "[$GUN]\nPARTICLE PUFF\n"
    "[%SHOT]\nLOOPS false\nMAXTIME 0\nEMITTER HIT\nEMITTER GUN\n"
    "[%BURNING]\nLOOPS true\nMAXTIME 1\nEMITTER GUN\n";
constexpr std::int32_t kShot = 0, kBurning = 1;

class BattleParticlesTest : public BattleViewFixture {
 protected:
  BattleParticlesTest() {
    if (!gZorvikTexCache) {
      TexCacheInit();
      ownCache = true;
    }
    file = root + "/FX.FXF";
    testsupport::WriteFileBytes(file, kEffects);
    battle->Effects().CreateParticleManager();
    for (const TBattleEffectDef& def : CBattleAnimRegistry::ReadEffectDefs(file)) battle->Effects().GetParticles()->AddEffect(def);
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    ScreenState(battle).mViewingSide = 0;
    particles.Prepare(file.c_str());
  }
  ~BattleParticlesTest() override {
    particles.Prepare("");
    if (ownCache) TexCacheShutdown();
  }

  // A man of `side` at the centre of tile (20, y), firing at the centre of tile (25, y).
  CUnit& Shooter(std::int32_t side, std::int32_t y = 20) {
    CUnit& unit = Made(side, "SCOUT", 20, y);
    unit.mMen[0].x = 20 * 64 + 32;
    unit.mMen[0].y = y * 64 + 32;
    unit.mMen[0].tracerEnd = 2550u | static_cast<std::uint32_t>(y * 100 + 50) << 16;
    unit.mMen[0].tracerTicks = 10;
    return unit;
  }
  // The battle's tick as far as effects go, then the window's.
  void Tick() {
    battle->Effects().AdvanceEffects();
    particles.Tick(*battle);
  }
  std::vector<CFXDecalEntry> Page(std::uint32_t page) {
    const CFXDecal* decal = particles.Manager() ? particles.Manager()->GetPage(page) : nullptr;
    if (!decal) return {};
    return std::vector<CFXDecalEntry>(decal->GetEntries(), decal->GetEntries() + decal->GetCount());
  }
  // What the battle would save of its effects, and its seed.
  std::vector<std::uint8_t> BattleBytes() {
    BattleState store;
    battle->Effects().GetParticles()->WriteState(store);
    std::vector<std::uint8_t> bytes(store.GetData(), store.GetData() + store.GetDataSize());
    const std::uint32_t seed = battle->GetCombat()->mSeed;
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(seed >> (8 * i)));
    return bytes;
  }

  std::string file;
  bool ownCache = false;
  CBattleParticles particles;
};

// A shot ends in the battle's own tick (its effect is shorter than a tick), yet it emits once:
// its spark where the shot lands, its puff at the gun; the battle's state and seed stay as
// they were.
TEST_F(BattleParticlesTest, AShotOnAManBurstsWhereItLandsAndSmokesAtTheGunAndLeavesTheBattleAlone) {
  CUnit& unit = Shooter(0);
  const std::vector<std::uint8_t> before = BattleBytes();
  const std::int32_t instance = battle->AttachManEffect(unit, 0, kShot);
  ASSERT_GE(instance, 0);
  const std::vector<std::uint8_t> started = BattleBytes();
  particles.FollowBattleEffect(*battle, instance);
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_FALSE(battle->Effects().GetParticles()->IsRunning(instance));

  const std::vector<CFXDecalEntry> sparks = Page(0), puffs = Page(1);
  ASSERT_EQ(sparks.size(), 1u);
  ASSERT_EQ(puffs.size(), 1u);
  const float ground = map->GetHeightAt(25.5f, 20.5f) * MapHeightStep();
  EXPECT_FLOAT_EQ(sparks[0].position[0], 25.5f * 32.0f);
  EXPECT_FLOAT_EQ(sparks[0].position[2], -20.5f * 32.0f);
  EXPECT_GT(sparks[0].position[1], ground);
  EXPECT_FLOAT_EQ(puffs[0].position[0], 20.5f * 32.0f);
  EXPECT_FLOAT_EQ(puffs[0].position[2], -20.5f * 32.0f);

  // The window's ticks move nothing of the battle's: only the battle's own start did.
  EXPECT_NE(started, before);
  const std::vector<std::uint8_t> after = BattleBytes();
  particles.FollowBattleEffect(*battle, instance);
  for (int i = 0; i < 3; ++i) particles.Tick(*battle);
  EXPECT_EQ(BattleBytes(), after);
}

// Whose man, and whether the viewer sees him: an effect the viewer could not see emits nothing.
TEST_F(BattleParticlesTest, AnEffectOnAManTheViewerDoesNotSeeEmitsNothing) {
  struct TCase {
    const char* what;
    std::int32_t side;
    bool seen;
    std::size_t puffs;
  };
  const TCase cases[] = {{"one's own man", 0, false, 1}, {"an enemy in sight", 1, true, 1}, {"a hidden enemy", 1, false, 0}};
  std::int32_t row = 20;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    row += 4;
    if (c.seen) See(20, row);
    particles.Prepare(file.c_str());
    CUnit& unit = Shooter(c.side, row);
    const std::int32_t instance = battle->AttachManEffect(unit, 0, kShot);
    ASSERT_GE(instance, 0);
    particles.FollowBattleEffect(*battle, instance);
    Tick();
    EXPECT_EQ(Page(1).size(), c.puffs);
  }
}

// An effect the battle starts without a word to the window (a map object's, a saved one) is
// found at the next tick; a looping one stops when the battle stops it, and the editor clears
// every effect and particle. A named effect plays on a man for looks only; an unknown name
// plays nothing.
TEST_F(BattleParticlesTest, TheWindowFollowsTheBattlesEffectsAndTheEditorClearsThem) {
  CUnit& unit = Shooter(0);
  const std::int32_t burning = battle->AttachManEffect(unit, 0, kBurning);
  ASSERT_GE(burning, 0);
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(Page(1).size(), 3u);
  battle->Effects().GetParticles()->StopEffect(static_cast<std::uint32_t>(burning));
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(Page(1).size(), 3u) << "stopped with the battle's";

  particles.PlayOnMan(*battle, unit.GetId(), 0, "nothing such");
  Tick();
  EXPECT_EQ(Page(0).size(), 0u);
  particles.PlayOnMan(*battle, unit.GetId(), 0, "shot");
  Tick();
  EXPECT_EQ(Page(0).size(), 1u);
  EXPECT_EQ(Page(1).size(), 4u);

  ASSERT_GE(battle->AttachManEffect(unit, 0, kBurning), 0);
  ScreenState(battle).mEditorMode = 1;
  Tick();
  EXPECT_TRUE(Page(0).empty());
  EXPECT_TRUE(Page(1).empty());
}

// An effect played by name at a point of the ground (a crater's smoke) stays on the ground
// there, and only where the viewer sees the tile (and is the side it is shown to); it is drawn
// only, and moves nothing of the battle's.
TEST_F(BattleParticlesTest, AnEffectPlayedAtAPointStaysOnTheGroundWhereTheViewerSeesIt) {
  struct TCase {
    const char* what;
    const char* name;
    float x, y;
    bool seen;
    std::int32_t showSide;
    std::size_t puffs;
  };
  const TCase cases[] = {
      {"a seen tile", "BURNING", 30.25f, 22.75f, true, -1, 1},
      {"shown to the viewer", "burning", 30.5f, 26.5f, true, 0, 1},
      {"shown to the other side", "burning", 30.5f, 30.5f, true, 1, 0},
      {"an unseen tile", "burning", 30.5f, 34.5f, false, -1, 0},
      {"an unknown name", "nothing such", 30.5f, 38.5f, true, -1, 0},
      {"off the map", "burning", -3.0f, 38.5f, true, -1, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.seen && c.x >= 0.0f) See(static_cast<std::int32_t>(c.x), static_cast<std::int32_t>(c.y));
    particles.Prepare(file.c_str());
    const std::vector<std::uint8_t> before = BattleBytes();
    particles.PlayAt(*battle, c.x, c.y, c.name, c.showSide);
    Tick();
    const std::vector<CFXDecalEntry> puffs = Page(1);
    ASSERT_EQ(puffs.size(), c.puffs);
    EXPECT_EQ(BattleBytes(), before);
    if (puffs.empty()) continue;
    EXPECT_FLOAT_EQ(puffs[0].position[0], c.x * 32.0f);
    EXPECT_FLOAT_EQ(puffs[0].position[1], map->GetHeightAt(c.x, c.y) * MapHeightStep());
    EXPECT_FLOAT_EQ(puffs[0].position[2], -c.y * 32.0f);
  }
}

}  // namespace
