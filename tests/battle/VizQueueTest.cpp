#include "battle/VizQueue.h"

#include "battle/BattleFixture.h"
#include "battle/state/BattleStateAccess.h"
#include "support/FixtureAnims.h"
#include "support/Fatal.h"
#include "world/map/BattleTextManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace battletest {
namespace {

TEST(VizQueueTest, SequenceIdsStartAfterTheBaseAndNeverAreZero) {
  CVizQueue zero(VIZ_QUEUE_0_SEQUENCE_BASE);
  CVizQueue one(VIZ_QUEUE_1_SEQUENCE_BASE);
  EXPECT_EQ(zero.AddDelay(0)->sequenceId, 2u);
  EXPECT_EQ(zero.AddDelay(0)->sequenceId, 3u);
  EXPECT_EQ(one.AddDelay(0)->sequenceId, 0x4000002u);
  zero.SetLastSequenceId(0xFFFFFFFEu);
  EXPECT_EQ(zero.AddDelay(0)->sequenceId, 0xFFFFFFFFu);
  EXPECT_EQ(zero.AddDelay(0)->sequenceId, 1u);
}

TEST(VizQueueTest, AddsFillTheirFieldsAndCutOrRefuseWhatDoesNotFit) {
  CVizQueue q(0);
  TVizItem& anim = *q.AddUnitAnim(1002, "FIRE", -3, 1);
  EXPECT_EQ(anim.Type, VIZ_UNIT_ANIM);
  EXPECT_EQ(anim.Unit, 1002);
  EXPECT_STREQ(anim.animName, "FIRE");
  EXPECT_EQ(anim.Mask, -3);
  EXPECT_EQ(anim.endFrame, 0);
  EXPECT_EQ(q.AddUnitAnim(3, "FIRE", 1, 0)->endFrame, 1);

  TVizItem& spot = *q.AddAnimation(250, 175, "SMOKE", 4, -1, 1, 90);
  EXPECT_STREQ(spot.animFile, "SMOKE");
  EXPECT_EQ(spot.x, 250);
  EXPECT_EQ(spot.data, 4);
  EXPECT_EQ(spot.endFrame, -1);
  EXPECT_EQ(spot.Mask, 1);
  EXPECT_EQ(spot.params[0], 90);

  std::string longText(70, 'T');
  EXPECT_EQ(std::string(q.AddText(1, 2, longText.c_str(), 0xFF00FF00u, 0)->string), std::string(63, 'T'));
  EXPECT_EQ(std::string(q.AddUnitAnim(3, std::string(40, 'A').c_str(), 1, 1)->animName), std::string(31, 'A'));
  EXPECT_FATAL(q.AddAnimation(0, 0, std::string(32, 'F').c_str(), -1, -1, -1, 0),
               "AddAnimation:: animFile " + std::string(32, 'F') + " too long (max is 32)");

  std::int32_t args[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  std::uint32_t before = q.GetCount();
  EXPECT_EQ(q.AddFunctionCall(5, args, 13, 0, false), nullptr);
  EXPECT_EQ(q.GetCount(), before);
  TVizItem* call = q.AddFunctionCall(-3, args, 12, 0x1234, true);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->Mask, -3);
  EXPECT_EQ(call->Colour, 12u);
  EXPECT_EQ(call->params[11], 12);
  EXPECT_EQ(call->Instance, 0x1234u);
  EXPECT_EQ(call->hasInstance, 1);
}

TEST(VizQueueTest, ThePoolGrowsBySixteenAndIsReusedOnceEmpty) {
  CVizQueue q(0);
  for (int i = 0; i < 17; ++i) q.AddDelay(0);
  EXPECT_EQ(q.GetPoolSize(), 32u);
  EXPECT_EQ(q.GetItemWalk(), 17u);
  const TVizItem* first = q.GetHead();
  EXPECT_EQ(first, q.GetPoolItem(0));
  EXPECT_EQ(q.GetPoolItem(20)->Type, VIZ_UNUSED);
  // Drained to empty, the next step is the first of the pool again, even when it is added
  // before another drain step looks at the empty queue.
  while (q.GetCount() != 0) {
    q.DrainStep();
    if (TVizItem* head = q.GetHead()) head->done = 1;
  }
  EXPECT_EQ(q.GetItemWalk(), 0u);
  EXPECT_EQ(q.AddDelay(1), first);
  EXPECT_EQ(q.GetPoolSize(), 32u);
}

TEST(VizQueueTest, AStepAUnitStillPlaysIsNotHandedOutAgain) {
  CVizQueue q(0);
  TVizItem& turn = *q.AddUnitTurnToFace(1, 5, 5, 1);
  turn.inUnitChain = 1;
  turn.done = 1;
  q.DrainStep();
  q.DrainStep();
  q.DrainStep();
  EXPECT_EQ(q.GetCount(), 0u);
  TVizItem& next = *q.AddDelay(0);
  EXPECT_NE(&next, &turn);
  EXPECT_EQ(turn.Type, VIZ_TURN_TO_FACE);
  EXPECT_EQ(&next, q.GetPoolItem(1));
}

// Plays the head step of a queue to its end, as the battle's tick would.
void PlayHead(CVizQueue& q) {
  q.DrainStep();
  q.GetHead()->done = 1;
  q.DrainStep();
}

TEST(VizQueueTest, AFullPoolRefusesStepsUntilOneIsPlayed) {
  CVizQueue q(0);
  for (std::uint32_t i = 0; i < VIZ_QUEUE_MAX; ++i) ASSERT_NE(q.AddDelay(static_cast<std::int32_t>(i)), nullptr);
  const TVizItem* first = q.GetHead();
  EXPECT_EQ(q.AddDelay(-1), nullptr);
  EXPECT_EQ(q.AddText(1, 1, "IDS_HIT", 0, 0), nullptr);
  EXPECT_EQ(q.GetRefusedCount(), 2u);
  EXPECT_EQ(q.GetCount(), VIZ_QUEUE_MAX);
  EXPECT_EQ(q.GetPoolSize(), VIZ_QUEUE_MAX);

  // The played step is the one handed out again, behind the rest.
  PlayHead(q);
  TVizItem* again = q.AddDelay(-2);
  EXPECT_EQ(again, first);
  EXPECT_EQ(q.GetRefusedCount(), 0u);
  EXPECT_EQ(q.GetHead()->x, 1);
  EXPECT_EQ(again->sequenceId, VIZ_QUEUE_MAX + 2);
  EXPECT_EQ(q.AddDelay(-3), nullptr);
}

TEST(VizQueueTest, AQueueThatNeverEmptiesKeepsToItsPool) {
  // One step played for each one added: the walk never starts over from an empty queue, and
  // goes round the bounded pool instead of growing it.
  CVizQueue q(0);
  for (std::int32_t i = 0; i < 3; ++i) q.AddDelay(i);
  for (std::int32_t i = 3; i < static_cast<std::int32_t>(3 * VIZ_QUEUE_MAX); ++i) {
    PlayHead(q);
    ASSERT_NE(q.AddDelay(i), nullptr);
    ASSERT_EQ(q.GetHead()->x, i - 2);
  }
  EXPECT_EQ(q.GetCount(), 3u);
  EXPECT_EQ(q.GetPoolSize(), VIZ_QUEUE_MAX);
}

TEST(VizQueueTest, StepsUnitsStillPlayCountAgainstTheBound) {
  CVizQueue q(0);
  for (std::uint32_t i = 0; i < VIZ_QUEUE_MAX; ++i) {
    TVizItem* turn = q.AddUnitTurnToFace(1, 2, 3, 1);
    turn->inUnitChain = 1;
    turn->done = 1;
  }
  while (q.GetCount() != 0) q.DrainStep();
  EXPECT_EQ(q.AddDelay(0), nullptr);
  // The unit lets go of one: that one is free again.
  TVizItem* released = const_cast<TVizItem*>(q.GetPoolItem(VIZ_QUEUE_MAX - 5));
  released->inUnitChain = 0;
  EXPECT_EQ(q.AddDelay(0), released);
}

// A battle with two units on a 40 x 40 map; each Tick is the battle tick's share of the work.
class VizPlayTest : public BattleFixture {
 protected:
  void SetUp() override {
    BuildBattle();
    battle->Viz().CreateVizQueues();
    for (std::int32_t side = 0; side < 2; ++side) {
      CSide& s = battle->GetSide(static_cast<std::uint32_t>(side));
      s.mUnitCount = 1;
      s.mUnits[0].mSide = side;
      s.mUnits[0].mIndex = 0;
      s.mUnits[0].mTileX = 20 + side;
      s.mUnits[0].mTileY = 20;
    }
    ui.NewLogLines();
  }
  void Tick(int count = 1) {
    for (int i = 0; i < count; ++i) {
      battle->Viz().StepTileTimers();
      battle->Viz().StepCameraWait();
      battle->Viz().PlayVizQueues();
      battle->Effects().UpdateEffectMarkers();
      battle->Effects().AdvanceEffects();
    }
  }
  // BLAST of 4 frames; FIRE of 30 with an effect file: one effect lasting 0.05 s.
  void UseAnims() {
    battle->Effects().CreateParticleManager();
    testsupport::LoadFixtureAnims(anims, testsupport::MakeTempDir("viz_anims"),
                                  {{"BLAST.S3F", 4}, {"FIRE.S3F", 30, fireEffect.c_str()}});
    battle->Effects().SetBattleAnims(&anims);
  }
  CBattleAnimRegistry anims;
  const std::string fireEffect = testsupport::FixtureEffectText(false, 0.05f);
  CVizQueue& Q(std::uint32_t index) { return *battle->Viz().GetVizQueue(index); }
  CUnit& Unit(std::uint32_t side) { return battle->GetSide(side).mUnits[0]; }
  std::uint32_t Texts() { return battle->GetTextManager()->GetCount(); }
  void SeeTile(std::int32_t x, std::int32_t y, std::uint32_t side) {
    battle->GetMap()->GetTile(x, y).sight |= 1u << (8 * side);
  }
};

TEST_F(VizPlayTest, DelaysHoldTheirQueueForTheirTicks) {
  struct TCase {
    std::int32_t ticks;
    int heldTicks;
  };
  for (TCase c : {TCase{0, 0}, TCase{3, 3}}) {
    Q(0).AddDelay(c.ticks);
    Q(0).AddDelay(0);
    int ticks = 0;
    while (Q(0).GetCount() != 0 && ticks < 10) {
      Tick();
      ++ticks;
    }
    // The tick that ends the delay also plays the step behind it.
    EXPECT_EQ(ticks, c.heldTicks + 1) << c.ticks;
  }
}

TEST_F(VizPlayTest, TwoTextsOnOneTileComeTwentyTicksApartWhileTheOtherQueueGoesOn) {
  SeeTile(10, 10, 0);
  Q(0).AddText(10, 10, "IDS_HIT", 0xFFFF0000u, 0);
  Q(0).AddText(10, 10, "IDS_MISS", 0xFFFF0000u, 0);
  Q(0).AddDelay(0);
  for (int i = 0; i < 5; ++i) Q(1).AddDelay(0);
  Tick();
  EXPECT_EQ(Texts(), 1u);
  EXPECT_EQ(battle->Viz().GetTileTimers(), std::vector<std::uint32_t>{10u << 16 | 10u});
  // Queue 1 plays everything at once; queue 0 waits for the tile.
  EXPECT_EQ(Q(1).GetCount(), 0u);
  int ticks = 0;
  while (Texts() < 2 && ticks < 40) {
    Tick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 20);
  EXPECT_EQ(Q(0).GetCount(), 0u);
  const TBattleText& text = battle->GetTextManager()->GetEntry(1);
  EXPECT_STREQ(text.tag, "IDS_MISS");
  EXPECT_FLOAT_EQ(text.position[0], 10.5f * 32.0f);
  EXPECT_FLOAT_EQ(text.position[2], 10.5f * -32.0f);
  EXPECT_EQ(text.colour, 0xFFFF0000u);
  EXPECT_EQ(text.life, VIZ_TEXT_LIFE);
  // The tile leaves the timer list on the tick after its timer ran out.
  Tick(20);
  EXPECT_EQ(battle->GetMap()->GetTile(10, 10).textTimer, 0);
  EXPECT_EQ(battle->Viz().GetTileTimers().size(), 1u);
  Tick();
  EXPECT_TRUE(battle->Viz().GetTileTimers().empty());
}

TEST_F(VizPlayTest, TextsShowOnlyWhereTheViewingSideSeesUnlessAlwaysShown) {
  ScreenState(battle).mViewingSide = 0;
  SeeTile(5, 5, 1);  // the other side sees it
  // Unit 1000 stands unseen, but is forced visible.
  battle->GetMap()->GetTile(21, 20).unit = &Unit(1);
  Unit(1).mForceVisible = 1;
  Q(0).AddText(5, 5, "IDS_A", 0, 0);
  Q(0).AddText(6, 6, "IDS_B", 0, 1);
  Q(0).AddUnitText(1000, "$Hello", 0, 0);
  Q(1).AddUnitText(1000, "IDS_C", 0, 0);
  Tick();
  // Hidden: not shown, but the tile's timer runs.
  EXPECT_EQ(battle->GetMap()->GetTile(5, 5).textTimer, VIZ_TEXT_TICKS);
  ASSERT_EQ(Texts(), 2u);
  EXPECT_STREQ(battle->GetTextManager()->GetEntry(0).tag, "IDS_B");
  EXPECT_EQ(battle->GetTextManager()->GetEntry(1).flags, BATTLE_TEXT_LITERAL);
  EXPECT_EQ(std::u16string(battle->GetTextManager()->GetEntry(1).text), u"Hello");
  EXPECT_EQ(Unit(1).mTextCountdown, VIZ_TEXT_TICKS);
  // Queue 1's text for the same unit waits for the unit's countdown.
  EXPECT_EQ(Q(1).GetCount(), 1u);
  Tick(3);
  EXPECT_EQ(Q(1).GetCount(), 1u);
  Unit(1).mTextCountdown = 0;
  Tick();
  EXPECT_EQ(Texts(), 3u);
  EXPECT_STREQ(battle->GetTextManager()->GetEntry(2).tag, "IDS_C");
  EXPECT_EQ(Q(1).GetCount(), 0u);
}

TEST_F(VizPlayTest, CameraStepsWaitForTheCameraOnlyInQueueZeroAndOnlyForTheViewingSide) {
  ScreenState(battle).mViewingSide = 0;
  // In queue 1: a warning, and the queue goes on.
  Q(1).AddCamera(3, 4, 0, -1);
  Q(1).AddDelay(0);
  Tick();
  EXPECT_EQ(Q(1).GetCount(), 0u);
  EXPECT_NE(ui.NewLogLines().find("Invalid Camera queue - camera controls should only be placed in queue 0"),
            std::string::npos);
  EXPECT_FALSE(battle->Viz().IsCameraWaiting());

  // For the other side: skipped without a camera move.
  Q(0).AddCamera(3, 4, 0, 1);
  Q(0).AddDelay(0);
  Tick();
  EXPECT_TRUE(battle->Viz().IsCameraWaiting());
  Tick();
  EXPECT_FALSE(battle->Viz().IsCameraWaiting());
  EXPECT_EQ(Q(0).GetCount(), 0u);
  EXPECT_TRUE(seams.view.moves.empty());

  // For this side: both queues wait while the camera moves, then go on.
  seams.view.stepsPerMove = 2;
  Q(0).AddCamera(3, 4, 1, 0);
  Q(1).AddDelay(0);
  Tick();
  EXPECT_TRUE(battle->Viz().IsCameraWaiting());
  EXPECT_EQ(Q(1).GetCount(), 1u);
  Tick(2);
  EXPECT_TRUE(battle->Viz().IsCameraWaiting());
  Tick();
  EXPECT_FALSE(battle->Viz().IsCameraWaiting());
  EXPECT_EQ(Q(0).GetCount(), 0u);
  EXPECT_EQ(Q(1).GetCount(), 0u);
  ASSERT_EQ(seams.view.moves.size(), 3u);
  EXPECT_FLOAT_EQ(seams.view.moves[0].x, 3.5f);
  EXPECT_FLOAT_EQ(seams.view.moves[0].y, 4.5f);
  EXPECT_TRUE(seams.view.moves[0].once);
  EXPECT_TRUE(seams.view.moves[0].force);

  // A wait with no camera step at the head is dropped with a warning.
  ui.NewLogLines();
  Q(0).AddCamera(1, 1, 0, -1);
  Tick();
  Q(0).GetHead()->Type = VIZ_DELAY;
  Tick();
  EXPECT_NE(ui.NewLogLines().find("Invalid state:  camera wait on without camera q entry"), std::string::npos);
  EXPECT_FALSE(battle->Viz().IsCameraWaiting());
}

TEST_F(VizPlayTest, UnitStepsPlayInTheUnitsChainAndNoWaitOnesLetTheQueueGoOn) {
  Q(0).AddUnitTurnToFace(0, 25, 25, 1);
  Q(0).AddUnitTurnToFire(1000, 25, 25, 0);
  Q(0).AddDelay(0);
  Tick();
  // The no-wait turn started and the queue went on to the next turn in the same tick.
  ASSERT_NE(Unit(0).GetCurrentViz(), nullptr);
  EXPECT_EQ(Unit(0).GetCurrentViz()->Type, VIZ_TURN_TO_FACE);
  ASSERT_NE(Unit(1).GetCurrentViz(), nullptr);
  EXPECT_EQ(Q(0).GetCount(), 2u);
  Tick(3);
  EXPECT_EQ(Q(0).GetCount(), 2u);
  // The unit finishing its turn lets the queue go on; several done steps go in one tick.
  Unit(1).FinishCurrentViz();
  Tick();
  EXPECT_EQ(Q(0).GetCount(), 0u);

  // A step for a unit that has gone is skipped with a warning.
  ui.NewLogLines();
  Q(0).AddUnitTurnToFace(7, 1, 1, 0);
  Q(0).AddWaitOnMove(1005);
  Tick();
  EXPECT_EQ(Q(0).GetCount(), 0u);
  std::string log = ui.NewLogLines();
  EXPECT_NE(log.find("names unit 7, which has gone"), std::string::npos);
  EXPECT_NE(log.find("names unit 1005, which has gone"), std::string::npos);
}

TEST_F(VizPlayTest, WaitOnMoveEndsWhenTheUnitStopsOrOnTheThreeHundredAndFirstTick) {
  TRouteStep step{};
  step.x = 21;
  step.y = 21;
  Unit(0).mRouteCount = 1;
  Unit(0).mRoute[0] = step;
  Q(0).AddWaitOnMove(0);
  Tick(300);
  EXPECT_EQ(Q(0).GetCount(), 1u);
  Tick();
  EXPECT_EQ(Q(0).GetCount(), 0u);

  Q(0).AddWaitOnMove(0);
  Tick(5);
  Unit(0).mRouteCount = 0;
  Tick();
  EXPECT_EQ(Q(0).GetCount(), 0u);
}

// Spot animations play in the battle's slots from the registry: a step lasts the animation's
// frames, or until its end time while the animation plays on.
TEST_F(VizPlayTest, SpotAnimationsLastTheirDataLengthOrTheirEndTime) {
  UseAnims();
  Q(0).AddAnimation(1050, 2025, "blast", -1, -1, 1, 45);
  Q(1).AddAnimation(100, 100, "BLAST", -1, 50, -1, 0);  // 50 ms: 2 ticks
  Tick();
  ASSERT_EQ(seams.presenter.spots.size(), 2u);
  const auto& shown = seams.presenter.spots[0];
  EXPECT_FLOAT_EQ(shown.x, 10.5f);
  EXPECT_FLOAT_EQ(shown.y, 20.25f);
  EXPECT_EQ(shown.name, "blast");
  EXPECT_EQ(shown.ticks, 4);
  EXPECT_EQ(shown.sequenceId, 2u);
  EXPECT_EQ(shown.showSide, 1);
  EXPECT_EQ(shown.facing, 45);
  EXPECT_EQ(seams.presenter.spots[1].ticks, 2);
  const TBattleAnimSlot& slot = battle->Effects().GetAnimSlot(0);
  EXPECT_STREQ(slot.name, "BLAST");
  EXPECT_FLOAT_EQ(slot.position[0], 10.5f * 32.0f);
  EXPECT_FLOAT_EQ(slot.position[2], -20.25f * 32.0f);
  EXPECT_EQ(slot.id, BATTLE_ANIM_NO_EFFECT);
  EXPECT_EQ(slot.sideFilter, 2);
  EXPECT_EQ(slot.heading, 45);
  Tick(2);
  EXPECT_EQ(Q(0).GetCount(), 1u);
  EXPECT_EQ(Q(1).GetCount(), 1u);
  Tick();
  EXPECT_EQ(Q(1).GetCount(), 0u);   // its end time
  EXPECT_TRUE(battle->Effects().GetAnimSlot(1).IsUsed());
  Tick();
  // Both animations have shown their 4 frames: their slots are free, the step is done.
  EXPECT_FALSE(battle->Effects().GetAnimSlot(0).IsUsed());
  EXPECT_FALSE(battle->Effects().GetAnimSlot(1).IsUsed());
  Tick();
  EXPECT_EQ(Q(0).GetCount(), 0u);

  // No battle animation of that name: a warning, and the step ends at once.
  ui.NewLogLines();
  Q(0).AddAnimation(0, 0, "NOSUCH", -1, -1, -1, 0);
  Q(0).AddDelay(0);
  Tick();
  EXPECT_EQ(Q(0).GetCount(), 0u);
  EXPECT_NE(ui.NewLogLines().find("Could not find animation NOSUCH.  Is it in the campaign ANIM folder?"),
            std::string::npos);
  EXPECT_EQ(seams.presenter.spots.size(), 2u);

  // The step's id ends it early; the animation plays on.
  Q(1).AddAnimation(0, 0, "BLAST", -1, -1, -1, 0);
  Tick();
  battle->Viz().FinishVizItem(Q(1).GetHead()->sequenceId);
  Tick();
  EXPECT_EQ(Q(1).GetCount(), 0u);
  EXPECT_TRUE(battle->Effects().GetAnimSlot(0).IsUsed());
}

// No free slot, or an effect that does not start, ends the step at once and places nothing.
TEST_F(VizPlayTest, ASpotAnimationWithoutASlotOrItsEffectEndsAtOnce) {
  UseAnims();
  struct TCase {
    const char* what;
    const char* name;
    std::int32_t effect;
    bool full;
  } cases[] = {{"slots full", "BLAST", -1, true},
               {"no effect file: the game's own effects are not defined", "BLAST", 0, false},
               {"no such effect in the file", "FIRE", 1, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (TBattleAnimSlot& slot : ScreenState(battle).mAnimSlots) slot = TBattleAnimSlot();
    if (c.full)
      for (std::uint32_t i = 0; i < BATTLE_ANIM_SLOTS; ++i) ScreenState(battle).mAnimSlots[i].id = BATTLE_ANIM_NO_EFFECT;
    Q(0).AddAnimation(100, 100, c.name, c.effect, -1, -1, 0);
    Tick();
    EXPECT_EQ(Q(0).GetCount(), 0u);
    std::uint32_t used = 0;
    for (const TBattleAnimSlot& slot : ScreenState(battle).mAnimSlots) used += slot.IsUsed() ? 1 : 0;
    EXPECT_EQ(used, c.full ? BATTLE_ANIM_SLOTS : 0u);
  }
}

// An effect that starts follows its slot with the slot's tag; a play-once effect that ends
// frees its slot and ends the step once; a looping marker plays on, its effect too.
TEST_F(VizPlayTest, SlotEffectsEndTheirStepOnceAndMarkersLoop) {
  UseAnims();
  Q(0).AddAnimation(100, 100, "FIRE", 0, -1, -1, 0);
  Q(0).AddDelay(100);
  Tick();
  const TBattleAnimSlot& fire = battle->Effects().GetAnimSlot(0);
  ASSERT_GE(fire.id, 0);
  const TBattleEffectInstance& instance = battle->Effects().GetParticles()->GetInstance(static_cast<std::uint32_t>(fire.id));
  EXPECT_EQ(static_cast<std::uint32_t>(instance.callerValue), 0xC0000000u);
  EXPECT_EQ(instance.anchor.kind, EBattleEffectAnchor::AnimSlot);
  // The effect lasts 0.05 s: two ticks, long before the animation's 30 frames.
  Tick(2);
  EXPECT_FALSE(battle->Effects().GetAnimSlot(0).IsUsed());
  EXPECT_EQ(Q(0).GetCount(), 1u);  // the delay behind it runs
  EXPECT_EQ(Q(0).GetHead()->Type, VIZ_DELAY);

  battle->ShowEffectMarker(3.0f, 4.0f, "blast", -1, -6, 1, 0xFF00FF00u);
  const TBattleAnimSlot& marker = battle->Effects().GetAnimSlot(0);
  ASSERT_TRUE(marker.IsUsed());
  EXPECT_EQ(marker.loop, -6);
  EXPECT_EQ(marker.minimapColour, 0xFF00FF00u);
  Tick(21);  // five rounds of its four frames, and one tick of the next
  EXPECT_TRUE(marker.IsUsed());
  EXPECT_FLOAT_EQ(marker.time, 1.0f / 30.0f);
  battle->HideEffectMarker(-6);
  EXPECT_FALSE(marker.IsUsed());
  EXPECT_EQ(seams.presenter.hiddenMarkers, std::vector<std::int32_t>{-6});
  // Hiding markers leaves the visual steps' animations (loop value 0) alone.
  Q(1).AddAnimation(0, 0, "BLAST", -1, -1, -1, 0);
  Tick();
  battle->HideEffectMarker(0);
  EXPECT_TRUE(battle->Effects().GetAnimSlot(0).IsUsed());
}

// Effects cleared under a slot (the map's units made again): freeing the slot leaves the
// instance that has since been given to another slot alone, and stops a slot's own.
TEST_F(VizPlayTest, FreeingASlotStopsOnlyItsOwnEffect) {
  UseAnims();
  const std::int32_t fire = anims.Find("FIRE");
  const std::int32_t slot = anims.GetEntry(static_cast<std::uint32_t>(fire)).effect;
  ASSERT_EQ(battle->Effects().PlaceEffectMarker(1.0f, 1.0f, slot, 0, -1, 0, -1, fire, 0, -1, 0, 0), 0);
  const std::int32_t instance = battle->Effects().GetAnimSlot(0).id;
  ASSERT_GE(instance, 0);
  battle->Effects().GetParticles()->ClearEmitters();
  ASSERT_EQ(battle->Effects().PlaceEffectMarker(1.0f, 1.0f, slot, 0, -1, 0, -1, fire, 0, -1, 0, 0), 1);
  ASSERT_EQ(battle->Effects().GetAnimSlot(1).id, instance);
  battle->Effects().FreeAnimSlot(0);
  EXPECT_TRUE(battle->Effects().GetParticles()->IsRunning(instance));
  battle->Effects().FreeAnimSlot(1);
  EXPECT_FALSE(battle->Effects().GetParticles()->IsRunning(instance));
}

// The tick advances every slot in use, however it was filled: placed into a freed slot, set from
// outside far past the others, and after the slots at the end were freed.
TEST_F(VizPlayTest, TheTickAdvancesEverySlotInUseWhereverItWasFilled) {
  UseAnims();
  const std::int32_t blast = anims.Find("BLAST");
  auto place = [&]() { return battle->Effects().PlaceEffectMarker(1.0f, 1.0f, 0, -1, -1, 0, -3, blast, 0, -1, 0, 0); };
  for (std::int32_t i = 0; i < 3; ++i) ASSERT_EQ(place(), i);
  battle->Effects().FreeAnimSlot(2);
  battle->Effects().FreeAnimSlot(1);
  battle->Effects().UpdateEffectMarkers();
  TBattleAnimSlot far = battle->Effects().GetAnimSlot(0);
  far.time = 0.0f;
  battle->Effects().SetAnimSlot(BATTLE_ANIM_SLOTS - 1, far);
  ASSERT_EQ(place(), 1);
  battle->Effects().UpdateEffectMarkers();
  const float tick = 1.0f / static_cast<float>(BATTLE_TICKS_PER_SECOND);
  struct TCase {
    std::uint32_t slot;
    float time;
  } cases[] = {{0, 2.0f * tick}, {1, tick}, {2, 0.0f}, {BATTLE_ANIM_SLOTS - 1, tick}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.slot);
    EXPECT_FLOAT_EQ(battle->Effects().GetAnimSlot(c.slot).time, c.time);
  }
  EXPECT_FALSE(battle->Effects().GetAnimSlot(2).IsUsed());
  // The markers are hidden by their id, the far one too.
  battle->Effects().HideAnimSlots(-3);
  for (std::uint32_t i = 0; i < BATTLE_ANIM_SLOTS; ++i) EXPECT_FALSE(battle->Effects().GetAnimSlot(i).IsUsed()) << i;
}

// A slot's time read from a file may be anything: none holds the slot forever or misreads.
TEST_F(VizPlayTest, ASlotTimeOutOfRangeStartsOverOrEnds) {
  UseAnims();
  struct TCase {
    float time;
    bool plays;
  } cases[] = {{std::numeric_limits<float>::quiet_NaN(), true}, {-5.0f, true}, {2.0f / 30.0f, true},
               {1e30f, false}, {std::numeric_limits<float>::infinity(), false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.time);
    ASSERT_EQ(battle->Effects().PlaceEffectMarker(1.0f, 1.0f, 0, -1, -1, 0, 0, anims.Find("BLAST"), 0, -1, 0, 0), 0);
    ScreenState(battle).mAnimSlots[0].time = c.time;
    battle->Effects().UpdateEffectMarkers();
    EXPECT_EQ(battle->Effects().GetAnimSlot(0).IsUsed(), c.plays);
    battle->Effects().FreeAnimSlot(0);
  }
}

// The side filter as the minimap reads it: a side-1 marker is not seen from side 0.
TEST_F(VizPlayTest, AMarkerOfOneSideIsSeenOnlyFromThatSide) {
  UseAnims();
  struct TCase {
    std::int32_t side;
    bool seenBy0;
    bool seenBy1;
  } cases[] = {{-1, true, true}, {0, true, false}, {1, false, true}};
  for (const TCase& c : cases) {
    const std::int32_t slot = battle->Effects().PlaceEffectMarker(1.0f, 1.0f, 0, -1, -1, 0, -1, 0, 0, c.side, 0xFF0000FFu, 0);
    ASSERT_EQ(slot, c.side + 1);
    const std::uint32_t index = static_cast<std::uint32_t>(slot);
    EXPECT_EQ(battle->Effects().IsAnimSlotSeenBy(index, 0), c.seenBy0) << c.side;
    EXPECT_EQ(battle->Effects().IsAnimSlotSeenBy(index, 1), c.seenBy1) << c.side;
    EXPECT_EQ(battle->Effects().GetAnimSlotMinimapColour(index), 0xFF0000FFu);
  }
  EXPECT_FALSE(battle->Effects().IsAnimSlotSeenBy(BATTLE_ANIM_SLOTS - 1, 0));  // free
  // A marker takes the first free slot.
  battle->Effects().FreeAnimSlot(1);
  EXPECT_EQ(battle->Effects().PlaceEffectMarker(1.0f, 1.0f, 0, -1, -1, 0, -1, 0, 0, -1, 0, 0), 1);
  EXPECT_EQ(battle->Effects().PlaceEffectMarker(1.0f, 1.0f, 0, -1, -1, 0, -1, 0, 0, -1, 0, 0), 3);
}

TEST_F(VizPlayTest, CallsRunABuiltInByIndexOrAScriptFunctionByNegativeId) {
  CScriptInstance* script = Script("CALLS.BSF",
                                   "FUNCTION FIRST(A)\n{\nLog(\"first\", A)\n}\n"
                                   "FUNCTION SECOND(A, B)\n{\nLog(\"second\", A, B)\n}\n",
                                   0x7000);
  std::int32_t args[2] = {11, 22};
  Q(0).AddFunctionCall(7, args, 2, 0, false);
  Q(0).AddFunctionCall(-2, args, 2, script->GetId(), true);
  Q(0).AddFunctionCall(-1, args, 1, 0x7001, true);  // no such script
  Tick();
  EXPECT_EQ(Q(0).GetCount(), 0u);
  ASSERT_GE(handler->calls.size(), 2u);
  EXPECT_EQ(handler->calls[0].index, 7);
  EXPECT_EQ(handler->calls[0].values, (std::vector<std::int32_t>{11, 22}));
  EXPECT_EQ(handler->calls[0].context, nullptr);
  EXPECT_EQ(handler->log, std::vector<std::string>{"second:11,22"});
  EXPECT_NE(ui.NewLogLines().find("calls a FUNCTION of script 7001, which has gone"), std::string::npos);
}

TEST_F(VizPlayTest, TheEditorAndThePreviewDropEveryStepUnseen) {
  for (int mode = 0; mode < 2; ++mode) {
    ScreenState(battle).mEditorMode = mode == 0;
    ScreenState(battle).mPreviewMode = mode == 1;
    seams.assets.animTicks["BLAST"] = 10;
    Q(0).AddCamera(1, 1, 0, -1);
    Q(0).AddAnimation(0, 0, "BLAST", -1, -1, -1, 0);
    Q(0).AddUnitTurnToFace(0, 3, 3, 0);
    Q(1).AddText(4, 4, "IDS_X", 0, 1);
    Q(1).AddDelay(50);
    Tick();
    EXPECT_EQ(Q(0).GetCount(), 0u) << mode;
    EXPECT_EQ(Q(1).GetCount(), 0u) << mode;
    EXPECT_EQ(Q(0).GetItemWalk(), 0u) << mode;
    EXPECT_FALSE(battle->Viz().IsCameraWaiting());
    EXPECT_TRUE(seams.presenter.spots.empty());
    EXPECT_EQ(Unit(0).GetCurrentViz(), nullptr);
    EXPECT_EQ(Texts(), 0u);
  }
}

}  // namespace
}  // namespace battletest
