#include "battle/flow/FlowFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace battletest {
namespace {

std::string Logs(const std::string& name, const std::string& params = "") {
  return "FUNCTION " + name + "(" + params + ")\n{\nLog(\"" + name + "\")\nRETURN 0\n}\n";
}

class TickTest : public FlowFixture {
 protected:
  // The squad template's only animation, with its triggers.
  TAnimRecord& Anim() {
    CSquadTemplate& squad = arena->GetSquadTemplate(0);
    if (!squad.mAnims) {
      squad.mAnims = std::make_unique<TAnimRecord[]>(1);
      std::memset(squad.mAnims.get(), 0, sizeof(TAnimRecord));
      squad.mAnimCount = 1;
      squad.mAnims[0].frameCount = 10;
    }
    return squad.mAnims[0];
  }
  // Two animations of ten frames for the squad template, no events yet; AddTrigger gives the
  // first its events.
  void TwoAnims() {
    CSquadTemplate& squad = arena->GetSquadTemplate(0);
    squad.mAnims = std::make_unique<TAnimRecord[]>(2);
    std::memset(squad.mAnims.get(), 0, 2 * sizeof(TAnimRecord));
    squad.mAnimCount = 2;
    squad.mAnims[0].frameCount = 10;
    squad.mAnims[1].frameCount = 10;
  }
  void AddTrigger(std::uint8_t kind, std::uint16_t frame, std::initializer_list<std::int32_t> values) {
    TAnimRecord& anim = Anim();
    TAnimTrigger& trigger = anim.triggers[anim.triggerCount++];
    trigger = TAnimTrigger{};
    trigger.kind = kind;
    trigger.frame = frame;
    std::uint8_t n = 0;
    for (std::int32_t v : values) trigger.values[n++] = v;
    trigger.valueCount = n;
  }
};

TEST_F(TickTest, TheStepsRunInTheirOrder) {
  AddPlugin(Logs("TICK", "SIDE"));
  ScreenState(battle).mCoreScript = Script("CORE.BSF", Logs("TICK"), SCRIPT_ID_CORE);
  ScreenState(battle).mScenarioScript = Script("SCEN.BSF", Logs("TICK") + Logs("POSTLOSACTIONS"), SCRIPT_ID_SCENARIO);
  CUnit& acting = Place(0, 0, 30, 30);
  CUnit& reactor = Place(1, 0, 25, 30);
  UnitScript(reactor, Logs("STARTTURN", "ME") + Logs("UNIT_FIRE") + "FUNCTION CHECK_UNIT_FIRE()\n{\nRETURN 0\n}\n" +
                          "FUNCTION REACT_UNIT_FIRE()\n{\nRETURN 1\n}\n");
  CScriptInstance* script = UnitScript(acting, Logs("STARTTURN", "ME") + "FUNCTION PENDING()\n{\nLog(\"pending\")\nRETURN 0\n}\n");
  std::int32_t params = 0;
  acting.mPendingFunction = script->FindFunction("PENDING", params);
  battle->GetCombat()->mActingUnit = &acting;
  battle->GetCombat()->mReactionMode = 1;
  battle->GetCombat()->mLosRequest = 1;

  battle->Tick();
  EXPECT_EQ(Log(), (std::vector<std::string>{"TICK:", "TICK:", "TICK:", "POSTLOSACTIONS:", "pending:", "UNIT_FIRE:"}));
  EXPECT_EQ(battle->GetCombat()->mLosRequest, 1) << "the reaction asks for the next pass";

  // One pass a tick, and only when asked.
  Log().clear();
  battle->GetCombat()->mLosRequest = 0;
  battle->Tick();
  EXPECT_EQ(Log(), (std::vector<std::string>{"TICK:", "TICK:", "TICK:"}));
}

TEST_F(TickTest, TheEditorAndThePreviewRunOnlyThePluginTick) {
  AddPlugin(Logs("TICK") + Logs("PLUGIN_TICK"));
  ScreenState(battle).mCoreScript = Script("CORE.BSF", Logs("TICK"), SCRIPT_ID_CORE);
  for (int mode = 0; mode < 2; ++mode) {
    Log().clear();
    ScreenState(battle).mEditorMode = mode == 0;
    ScreenState(battle).mPreviewMode = mode == 1;
    battle->Viz().GetVizQueue(1)->AddDelay(50);
    battle->Tick();
    EXPECT_EQ(Log(), std::vector<std::string>{"PLUGIN_TICK:"});
    EXPECT_EQ(ScreenState(battle).mInPluginCall, 0);
    EXPECT_EQ(battle->Viz().GetVizQueue(1)->GetCount(), 0u) << "the queues empty at once";
  }
}

TEST_F(TickTest, AUnitPlaysAtMostThreeSoundsATick) {
  AddTrigger(ANIM_TRIGGER_SFX, 0, {11});
  AddTrigger(ANIM_TRIGGER_SFX, 0, {12, 13});
  AddTrigger(ANIM_TRIGGER_SFX, 1, {14});
  CUnit& first = Place(0, 0, 30, 30);
  first.mManCount = 2;
  CUnit& second = Place(0, 1, 32, 30);
  second.mManCount = 2;
  second.mMen[1].frame = 1;
  battle->PlayManEvents();
  std::vector<std::string> played = seams.sound.calls;
  ASSERT_EQ(played.size(), 6u);
  EXPECT_EQ(played[0], "man sound 0 11 7,15,127");
  EXPECT_TRUE(played[1] == "man sound 0 12 7,15,127" || played[1] == "man sound 0 13 7,15,127") << played[1];
  EXPECT_EQ(played[2], "man sound 0 11 7,15,127");
  EXPECT_EQ(played[5], "man sound 1 14 7,15,127") << "the second unit has its own three";
}

// A man's effect event starts its effect whether or not the viewing side sees him: the
// running effect is battle state, and the other player's machine starts it too.
TEST_F(TickTest, AManStartsHisEffectWhateverTheViewingSideSees) {
  AddTrigger(ANIM_TRIGGER_FX, 0, {0});
  battle->Effects().CreateParticleManager();
  TBattleEffectDef def;
  def.emitterCount = 1;
  battle->Effects().GetParticles()->AddEffect(def);
  CUnit& enemy = Place(1, 0, 40, 40);
  enemy.mManCount = 1;
  ASSERT_FALSE(battle->IsTileSeenByViewer(40, 40));
  battle->PlayManEvents();
  EXPECT_TRUE(battle->Effects().GetParticles()->IsRunning(0));
  EXPECT_EQ(battle->Effects().GetParticles()->GetInstance(0).anchor.kind, EBattleEffectAnchor::Man);
}

TEST_F(TickTest, ACallEventHandsTheFunctionAsManyValuesAsItTakes) {
  AddTrigger(ANIM_TRIGGER_CALL, 2, {5, 6, 7});
  CUnit& unit = Place(0, 3, 30, 30);
  unit.mManCount = 2;
  unit.mMen[1].frame = 2;
  struct Case {
    const char* params;
    const char* logged;
  };
  const Case cases[] = {{"u, m, a", "trigger:3,1,5"}, {"u, m, a, b, c, d", "trigger:3,1,5,6,7,0"}, {"u", "trigger:3"}};
  std::uint32_t id = 0x7000;
  for (const Case& c : cases) {
    ++id;
    Log().clear();
    std::string params = c.params;
    std::string logged = params;
    unit.mScript = Script("EVENT" + std::to_string(id) + ".BSF",
                          Logs("STARTTURN", "ME") + "FUNCTION CUSTOM_TRIGGER(" + params + ")\n{\nLog(\"trigger\", " +
                              logged + ")\nRETURN 0\n}\n",
                          id);
    battle->SetupUnitScript(unit, false);
    battle->PlayManEvents();
    EXPECT_EQ(Log(), std::vector<std::string>{c.logged}) << c.params;
  }
}

TEST_F(TickTest, OnlyMenWhoseAnimationHasEventsPlayThem) {
  // Two animations, only the first with an event; men on the other one, or on none of the
  // table, are passed over, and every man after them still has his turn.
  TwoAnims();
  AddTrigger(ANIM_TRIGGER_CALL, 0, {});
  CUnit& unit = Place(0, 3, 30, 30);
  unit.mManCount = 6;
  const std::uint8_t anims[6] = {1, 0, 1, 2, 0, 0};
  for (std::uint32_t m = 0; m < 6; ++m) unit.mMen[m].anim = anims[m];
  unit.mMen[5].frame = 1;   // the event's frame has passed
  unit.mScript = Script("EVENTS.BSF",
                        Logs("STARTTURN", "ME") + "FUNCTION CUSTOM_TRIGGER(u, m)\n{\nLog(\"trigger\", u, m)\nRETURN 0\n}\n",
                        0x7100);
  battle->SetupUnitScript(unit, false);
  battle->PlayManEvents();
  EXPECT_EQ(Log(), (std::vector<std::string>{"trigger:3,1", "trigger:3,4"}));
}

// The unit's tick notes for the events of the same tick that no man's animation has any; a
// man given an animation with events in between (a reaction, a visual step) plays them all
// the same, and a man whose animation has events is never passed over.
TEST_F(TickTest, EventsPlayWhateverTheUnitsTickFoundOfTheMensAnimations) {
  TwoAnims();
  AddTrigger(ANIM_TRIGGER_CALL, 0, {});
  AddTrigger(ANIM_TRIGGER_CALL, 3, {});
  struct Case {
    const char* what;
    std::uint8_t anim;       // both men's animation before the unit's tick
    std::int32_t frame;      // and their frame
    bool givenBetween;       // man 1 takes animation 0 between the unit's tick and the events
    std::vector<std::string> logged;
  };
  const Case cases[] = {
      {"no man with events", 1, 2, false, {}},
      {"both men reach an event's frame", 0, 2, false, {"trigger:3,0", "trigger:3,1"}},
      {"man 1 given an animation with events", 1, 2, true, {"trigger:3,1"}},
  };
  CUnit& unit = Place(0, 3, 30, 30);
  unit.mManCount = 2;
  unit.mScript = Script("NOTED.BSF",
                        Logs("STARTTURN", "ME") + "FUNCTION CUSTOM_TRIGGER(u, m)\n{\nLog(\"trigger\", u, m)\nRETURN 0\n}\n",
                        0x7200);
  battle->SetupUnitScript(unit, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::uint32_t m = 0; m < 2; ++m) {
      unit.mMen[m].anim = c.anim;
      unit.mMen[m].frame = c.frame;
    }
    unit.Update();
    if (c.givenBetween) {
      ASSERT_TRUE(unit.SetManAnim(1, 0, true));
    }
    Log().clear();
    battle->PlayManEvents();
    EXPECT_EQ(Log(), c.logged);
    EXPECT_EQ(unit.mNoEventsThisTick, 0) << "the events take the note back";
  }
}

TEST_F(TickTest, TheTextCountdownRunsDownOnceATick) {
  CUnit& unit = Place(0, 0, 30, 30);
  unit.mTextCountdown = 2;
  battle->Tick();
  EXPECT_EQ(unit.mTextCountdown, 1);
  battle->Tick();
  battle->Tick();
  EXPECT_EQ(unit.mTextCountdown, 0);
}

// A camera step of the visual queue (a reinforcement's arrival, a script's AddVizCam) holds
// both queues only until the camera has arrived: the tick moves the camera on, else the
// battle would wait for it for ever.
TEST_F(TickTest, ACameraStepEndsOnceTheCameraArrives) {
  battle->Viz().CreateVizQueues();
  ScreenState(battle).mViewingSide = 0;
  seams.view.stepsPerMove = 2;
  battle->Viz().GetVizQueue(0)->AddCamera(12, 14, 1, 0);
  battle->Viz().GetVizQueue(1)->AddDelay(0);
  for (int tick = 0; tick < 10 && battle->Viz().GetVizQueue(0)->GetCount() != 0; ++tick) battle->Tick();
  EXPECT_FALSE(battle->Viz().IsCameraWaiting());
  EXPECT_EQ(battle->Viz().GetVizQueue(0)->GetCount(), 0u);
  EXPECT_EQ(battle->Viz().GetVizQueue(1)->GetCount(), 0u);
  ASSERT_FALSE(seams.view.moves.empty());
  EXPECT_FLOAT_EQ(seams.view.moves.back().x, 12.5f);
  EXPECT_FLOAT_EQ(seams.view.moves.back().y, 14.5f);
}

}  // namespace
}  // namespace battletest
