// The rules scripts of data/ in play on the Duel's field: fixed seeds give a table of combat
// outcomes (fire that hits and misses, cover, suppression, morale, rallying, close assault,
// reaction fire and armour) as the shipped unit script resolves them.
#include "battle/state/BattleStateAccess.h"
#include "headless/DataRoot.h"
#include "support/WorkingFolder.h"
#include "tools/headless/HeadlessBattle.h"

#include "battle/BattleDisplay.h"
#include "script/ScriptInstance.h"
#include "world/combat/Combat.h"
#include "world/units/Unit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using headlesstest::DataRoot;

// A fresh Duel battle at its first half-turn (side 0 to move), where a case puts its units.
class CField {
 public:
  CField() {
    THeadlessOptions options;
    options.dataFolder = DataRoot();
    options.campaign = "CAMPAIGNS/SAMPLES";
    options.scenario = "DUEL";
    std::string error;
    EXPECT_TRUE(mSession.Set(options, error)) << error;
    mSession.Begin();
  }

  CBattleDisplay& Battle() { return mSession.Battle(); }

  CUnit& Add(std::int32_t side, const char* squad, std::int32_t x, std::int32_t y) {
    std::int32_t id = Battle().CreateUnitOnTile(x, y, side, squad, -1, false);
    CUnit* unit = Battle().GetUnit(id);
    if (!unit) ADD_FAILURE() << squad << " at " << x << "," << y;
    return *unit;
  }

  // Runs a FUNCTION of the unit's script with ME, TILEX, TILEY, UNIT (the target) and
  // REACTION, the battle's generator at `seed` first.
  std::int32_t Call(CUnit& unit, const char* function, const CUnit* target, std::uint32_t seed,
                    std::int32_t reaction = 0) {
    std::int32_t params = 0;
    std::int32_t index = unit.mScript->FindFunction(function, params);
    EXPECT_GE(index, 0) << function;
    Battle().GetCombat()->mSeed = seed;
    const TScriptNamedValue values[] = {{"ME", unit.GetId()},
                                        {"TILEX", target ? target->mTileX : unit.mTileX},
                                        {"TILEY", target ? target->mTileY : unit.mTileY},
                                        {"UNIT", target ? target->GetId() : -1},
                                        {"REACTION", reaction},
                                        {"", 0}};
    return unit.mScript->CallFunctionNamedAt(index, values);
  }

  // Runs a FUNCTION of the unit's script with the named values given.
  std::int32_t CallWith(CUnit& unit, const char* function, const TScriptNamedValue* values) {
    std::int32_t params = 0;
    std::int32_t index = unit.mScript->FindFunction(function, params);
    EXPECT_GE(index, 0) << function;
    return unit.mScript->CallFunctionNamedAt(index, values);
  }

 private:
  CHeadlessBattle mSession;
};

std::int32_t Men(const CUnit& unit) {
  std::int32_t alive = 0;
  for (std::uint32_t m = 0; m < unit.mManCount; ++m) alive += unit.mMen[m].IsNormal() ? 1 : 0;
  return alive;
}

class CombatRulesTest : public ::testing::Test {
 protected:
  testsupport::ScopedWorkingFolder folder{DataRoot()};
};

// One fire order (UNIT_FIRE) of a Valdoran unit at a Kessian one, and what it leaves of the
// target. Rifles fire from 16,24 at 21,24 across open ground, or from 16,17 into the woods at
// 21,17; the AT gun fires from 16,24 at a vehicle at 18,24 whose heading 270 shows it its
// front and 90 its rear.
struct TFireCase {
  const char* what;
  const char* firer;
  const char* target;
  bool woods;
  std::int32_t heading;       // the target's heading, -1 as placed
  std::int32_t startStatus;   // the target's status and suppression before the shot
  std::int32_t startSuppr;
  std::uint32_t seed;
  std::int32_t men;           // the target's men alive afterwards (0: destroyed)
  std::int32_t suppr;
  std::int32_t status;
  std::int32_t vehDamage;
};

TEST_F(CombatRulesTest, FireHitsOrMissesAndCoverSuppressionMoraleAndArmourShapeWhatItDoes) {
  const TFireCase cases[] = {
      // A hit in the open kills a man and the morale test pins the squad; a miss only
      // suppresses, by half the effect.
      {"hit in the open", "VR_RIFLES", "KS_RIFLES", false, -1, 0, 0, 1, 7, 28, 1, 0},
      {"miss in the open", "VR_RIFLES", "KS_RIFLES", false, -1, 0, 0, 4, 8, 15, 0, 0},
      // The same shot into the woods: the cover spoils the aim and takes most of the effect.
      {"the same shot into woods", "VR_RIFLES", "KS_RIFLES", true, -1, 0, 0, 1, 8, 7, 0, 0},
      // The MG's suppressive fire takes a squad past 100 suppression: pinned whatever its roll.
      {"suppression pins", "VR_MG", "KS_RIFLES", false, -1, 0, 70, 4, 8, 119, 1, 0},
      // A pinned squad under fire fails its morale test and breaks.
      {"morale breaks", "VR_RIFLES", "KS_RIFLES", false, -1, 1, 40, 4, 8, 55, 2, 0},
      // Rifles cannot hurt a heavy tank; the AT gun knocks a carrier out, and a heavy tank from
      // behind, but only immobilises it through its front armour.
      {"rifles against a heavy tank", "VR_RIFLES", "KS_HVTANK", false, -1, 0, 0, 1, 1, 0, 0, 0},
      {"AT gun against a carrier", "VR_ATGUN", "KS_CARRIER", false, -1, 0, 0, 1, 0, 0, 0, 0},
      {"AT gun against a tank's front", "VR_ATGUN", "KS_HVTANK", false, 270, 0, 0, 1, 1, 30, 0, 1},
      {"AT gun against a tank's rear", "VR_ATGUN", "KS_HVTANK", false, 90, 0, 0, 1, 0, 0, 0, 0},
  };
  for (const TFireCase& c : cases) {
    SCOPED_TRACE(c.what);
    CField field;
    const bool gun = std::string(c.firer) == "VR_ATGUN";
    CUnit& firer = field.Add(0, c.firer, 16, c.woods ? 17 : 24);
    CUnit& target = field.Add(1, c.target, gun ? 18 : 21, c.woods ? 17 : 24);
    if (c.heading >= 0) target.SetMenFacing(c.heading);
    target.mStartState = static_cast<std::int8_t>(c.startStatus);
    target.SetAttrib("Suppr", c.startSuppr);
    const std::int32_t ap = firer.GetSquadDef(esaAP);
    field.Call(firer, "UNIT_FIRE", &target, c.seed);
    EXPECT_EQ(Men(target), c.men);
    EXPECT_EQ(target.mDead != 0, c.men == 0);
    if (c.men == 0) continue;
    EXPECT_EQ(target.GetAttrib("Suppr"), c.suppr);
    EXPECT_EQ(target.mStartState, c.status);
    EXPECT_EQ(target.GetAttrib("VehDamage"), c.vehDamage);
    // The shot is paid for with the weapon's AP: 8 for the gun, 6 for rifles and MGs.
    EXPECT_EQ(ap - firer.GetSquadDef(esaAP), gun ? 8 : 6);
  }
}

// A broken squad rallies itself (UNIT_RALLY) or fails to; rifles assault (UNIT_ASSAULT) a
// Kessian squad at the woods' edge and win (the defender loses half its men and breaks) or
// lose (the attackers lose men, are pinned and suppressed).
TEST_F(CombatRulesTest, RallyingAndCloseAssaultGoEitherWayByTheRoll) {
  struct TCase {
    const char* what;
    bool assault;
    std::uint32_t seed;
    std::int32_t actorMen, actorStatus, actorSuppr;
    std::int32_t targetMen, targetStatus;
  } cases[] = {
      {"rally succeeds", false, 1000, 8, 1, 0, 8, 1},
      {"rally fails", false, 1, 8, 2, 20, 8, 2},
      {"assault won", true, 77, 8, 0, 0, 4, 2},
      {"assault lost", true, 1, 6, 1, 30, 8, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    CField field;
    if (c.assault) {
      CUnit& rifles = field.Add(0, "VR_RIFLES", 19, 19);
      CUnit& defender = field.Add(1, "KS_RIFLES", 20, 18);
      field.Call(rifles, "UNIT_ASSAULT", &defender, c.seed);
      EXPECT_EQ(Men(rifles), c.actorMen);
      EXPECT_EQ(rifles.mStartState, c.actorStatus);
      EXPECT_EQ(rifles.GetAttrib("Suppr"), c.actorSuppr);
      EXPECT_EQ(Men(defender), c.targetMen);
      EXPECT_EQ(defender.mStartState, c.targetStatus);
      EXPECT_EQ(rifles.GetSquadDef(esaAP), rifles.GetBaseSquadDef(esaAP) - 8);
    } else {
      CUnit& broken = field.Add(1, "KS_RIFLES", 21, 24);
      broken.mStartState = 2;
      broken.SetAttrib("Suppr", 20);
      field.Call(broken, "UNIT_RALLY", &broken, c.seed);
      EXPECT_EQ(broken.mStartState, c.actorStatus);
      EXPECT_EQ(broken.GetAttrib("Suppr"), c.actorSuppr);
      EXPECT_EQ(Men(broken), c.actorMen);
    }
  }
}

// A mortar's smoke round puts a smoke screen of the EFFECTS set on the tile: a shot at a squad
// there loses 30 from its chance to hit, and the round is spent.
TEST_F(CombatRulesTest, SmokeOnTheTargetsTileSpoilsTheAim) {
  CField field;
  CUnit& mortar = field.Add(0, "VR_MORTAR", 16, 26);
  CUnit& rifles = field.Add(0, "VR_RIFLES", 16, 24);
  CUnit& target = field.Add(1, "KS_RIFLES", 21, 24);
  const TScriptNamedValue aim[] = {{"ME", rifles.GetId()}, {"T", target.GetId()}, {"W", 1}, {"", 0}};
  const std::int32_t clear = field.CallWith(rifles, "R_ToHit", aim);
  const std::int32_t smokeRounds = mortar.GetAttrib("Smoke");
  field.Call(mortar, "ALL_SMOKE", &target, 1);
  EXPECT_EQ(field.CallWith(rifles, "R_ToHit", aim), clear - 30);
  EXPECT_EQ(mortar.GetAttrib("Smoke"), smokeRounds - 1);
  EXPECT_EQ(mortar.GetSquadDef(esaAP), mortar.GetBaseSquadDef(esaAP) - 8);
}

// Reaction fire through the battle's own sight pass and queue: a Kessian MG six tiles off
// fires at Valdoran rifles stepping across open ground; Kessian rifles eight tiles from a
// squad moving in the woods do not waste a shot on it.
TEST_F(CombatRulesTest, ReactionFireMeetsAMoveInTheOpenButNotOneInWoodsAtEightTiles) {
  struct TCase {
    const char* what;
    const char* reactor;
    std::int32_t moverX, moverY, reactorX, reactorY;
    bool fires;
  } cases[] = {
      {"MG covering open ground", "KS_MG", 17, 24, 23, 24, true},
      {"rifles facing the woods", "KS_RIFLES", 21, 18, 21, 26, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    CField field;
    CBattleDisplay& battle = field.Battle();
    CUnit& mover = field.Add(0, "VR_RIFLES", c.moverX, c.moverY);
    CUnit& reactor = field.Add(1, c.reactor, c.reactorX, c.reactorY);
    mover.SetAttrib("Moved", 1);
    const std::int32_t score = field.Call(reactor, "REACT_UNIT_FIRE", &mover, 1);
    if (c.fires) {
      EXPECT_GE(score, 15);
    } else {
      EXPECT_EQ(score, -1);
    }
    // The mover's step asks the other side; the sight pass builds the queue.
    battle.GetCombat()->mActingUnit = &mover;
    battle.GetCombat()->mReactionMode = REACT_MODE_NORMAL;
    battle.UpdateLineOfSight();
    const std::uint32_t reactorKey = 1u << 24 | static_cast<std::uint32_t>(reactor.mIndex);
    bool queued = false;
    for (std::uint32_t i = 0; i < battle.GetReactionCount(); ++i) queued |= battle.GetReaction(i).reactor == reactorKey;
    EXPECT_EQ(queued, c.fires);
    while (battle.GetReactionCount() > 0) battle.RunReaction();
    EXPECT_EQ(reactor.GetAttrib("Reacts"), c.fires ? 1 : 0);
    EXPECT_EQ(reactor.GetAttrib("Fired"), c.fires ? 1 : 0);
  }
}

}  // namespace
