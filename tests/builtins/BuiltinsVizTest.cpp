/*
 * Checks the built-ins that append visual steps to one of two queues. A call validates its
 * arguments, then writes a step into the chosen queue, and the tests read the fields back by
 * position through Step. One step record serves all kinds, so the meaning of fields such as data,
 * Mask and endFrame depends on the step's type. Later tests fill a queue to its limit and play
 * deferred calls back.
 */
#include "BuiltinsOnMapFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using builtinstest::BattleBuiltinsTest;
using builtinstest::Lines;

class VizBuiltinsTest : public BattleBuiltinsTest {
 protected:
  // Step `n` that queue `q` handed out since the battle began.
  const TVizItem& Step(uint32_t q, uint32_t n) { return *Queue(q).GetPoolItem(n); }
};

TEST_F(VizBuiltinsTest, TheChosenQueueStaysUntilSetAgain) {
  Call("UseVizQueue", {1});
  Call("AddVizDelay", {5});
  // Only queues 0 and 1 exist. A refused choice leaves queue 1 selected, so the next delay must
  // land there as its second step.
  Call("UseVizQueue", {2});
  EXPECT_EQ(Warnings(), Lines{"UseVizQueue Invalid viz queue: 2"});
  Call("AddVizDelay", {6});
  EXPECT_EQ(Queue(0).GetCount(), 0u);
  ASSERT_EQ(Queue(1).GetCount(), 2u);
  EXPECT_EQ(Step(1, 1).x, 6);
  Call("UseVizQueue", {0});
  Call("AddVizDelay", {7});
  EXPECT_EQ(Queue(0).GetCount(), 1u);
}

TEST_F(VizBuiltinsTest, EachBuiltinQueuesOneStepOfItsKind) {
  // Side 1, index 2 makes this unit 1002. Its tile (12, 14) is what AddVizCamUnit has to look up.
  Unit(1, 2, 1, 12, 14);
  int32_t unit = 1002;
  Call("AddVizAnim", {unit, Str("fire"), 3});
  Call("AddVizAnimNoWait", {unit, Str("reload"), -1});
  Call("AddVizCam", {10, 12, 5});
  Call("AddVizCam", {10, 12, 1});
  Call("AddVizCamCenter", {10, 12});
  Call("AddVizCamUnit", {unit, 0});
  Call("AddVizDelay", {30});
  Call("AddVizText", {3, 4, Str("IDS_HIT"), Str(" ff00ff00 ")});
  Call("AddVizUnitText", {unit, Str("$Miss"), Str("nothing hex"), 1});
  // After the file name come the data, the end frame, the side mask and the facing. The next call
  // leaves out the last two and gets -1, both sides, and facing 0.
  Call("AddVizSpotAnim", {150, -250, Str("smoke"), 2, 500, 1, 90});
  Call("AddVizSpotAnim", {150, 250, Str("dust"), -1, -1});
  Call("AddVizUnitTurnToFace", {unit, 6, 7});
  Call("AddVizUnitTurnToFire", {unit, 8, 9, 1});
  Call("AddVizWaitOnMove", {unit});
  EXPECT_EQ(Warnings(), Lines{});

  // Fields are reused between kinds: a delay keeps its length in x, a camera step marks centring
  // in data, and endFrame holds the no-wait flag of a unit animation or the last argument of a
  // turn to fire.
  struct Expected {
    int32_t type, unit, x, y, data, mask, endFrame;
    std::string text;
  } expected[] = {
      {VIZ_UNIT_ANIM, unit, 0, 0, 0, 3, 0, "fire"},        // waits: end frame 0
      {VIZ_UNIT_ANIM, unit, 0, 0, 0, -1, 1, "reload"},     // no wait; a negative mask holds
      {VIZ_CAMERA, -1, 10, 12, 0, -1, 0, ""},              // side 5 means both sides
      {VIZ_CAMERA, -1, 10, 12, 0, 1, 0, ""},
      {VIZ_CAMERA, -1, 10, 12, 1, -1, 0, ""},              // centred
      {VIZ_CAMERA, -1, 12, 14, 0, 0, 0, ""},               // the unit's tile, side 0
      {VIZ_DELAY, -1, 30, 0, 0, 0, 0, ""},
      {VIZ_TILE_TEXT, -1, 3, 4, 0, 0, 0, "IDS_HIT"},
      {VIZ_UNIT_TEXT, unit, 0, 0, 0, 1, 0, "$Miss"},
      {VIZ_SPOT_ANIM, -1, 150, -250, 2, 1, 500, "smoke"},
      {VIZ_SPOT_ANIM, -1, 150, 250, -1, -1, -1, "dust"},
      {VIZ_TURN_TO_FACE, unit, 6, 7, 0, 0, 0, ""},
      {VIZ_TURN_TO_FIRE, unit, 8, 9, 0, 0, 1, ""},
      {VIZ_WAIT_ON_MOVE, unit, 0, 0, 0, 0, 0, ""},
  };
  // Asserted, because the loop below reads that many steps from the pool.
  ASSERT_EQ(Queue(0).GetCount(), std::size(expected));
  for (uint32_t i = 0; i < std::size(expected); ++i) {
    const Expected& e = expected[i];
    const TVizItem& step = Step(0, i);
    SCOPED_TRACE("step " + std::to_string(i));
    EXPECT_EQ(step.Type, e.type);
    EXPECT_EQ(step.Unit, e.unit);
    EXPECT_EQ(step.x, e.x);
    EXPECT_EQ(step.y, e.y);
    EXPECT_EQ(step.data, e.data);
    EXPECT_EQ(step.Mask, e.mask);
    EXPECT_EQ(step.endFrame, e.endFrame);
    // The text is kept in a different member for unit animations, for spot animations and for the
    // remaining kinds.
    EXPECT_EQ(std::string(step.Type == VIZ_UNIT_ANIM ? step.animName : step.Type == VIZ_SPOT_ANIM ? step.animFile : step.string),
              e.text);
  }
  EXPECT_EQ(Step(0, 7).Colour, 0xFF00FF00u);
  EXPECT_EQ(Step(0, 8).Colour, 0xFFFFFFFFu);  // no hexadecimal number: white
  EXPECT_EQ(Step(0, 9).params[0], 90);         // facing
  EXPECT_EQ(Step(0, 10).params[0], 0);
}

TEST_F(VizBuiltinsTest, AnUnknownUnitQueuesNothingAndSaysSo) {
  struct {
    const char* name;
    std::vector<int32_t> args;
  } calls[] = {
      {"AddVizAnim", {5, Str("fire"), 1}},         {"AddVizAnimNoWait", {5, Str("fire"), 1}},
      {"AddVizCamUnit", {5}},                       {"AddVizUnitText", {5, Str("x"), Str("ff")}},
      {"AddVizUnitSpotAnim", {5, 1, Str("a"), 0, 0}}, {"AddVizUnitTurnToFace", {5, 1, 1}},
      {"AddVizUnitTurnToFire", {5, 1, 1}},          {"AddVizWaitOnMove", {5}},
  };
  for (const auto& c : calls) {
    int32_t min, max;
    int32_t index = handler_->FindFunction(c.name, min, max);
    handler_->CallFunction(index, c.args.data(), static_cast<int32_t>(c.args.size()), nullptr);
    // Read after each call, so a warning is tied to the built-in that gave it and must carry that
    // name. No unit was made in this test, so 5 is unknown.
    EXPECT_EQ(Warnings(), Lines{std::string(c.name) + " Unknown unit: 5"});
  }
  EXPECT_EQ(Queue(0).GetCount(), 0u);
}

TEST_F(VizBuiltinsTest, UnitSpotAnimationsStandAtTheMenOfTheMask) {
  CUnit& unit = Unit(0, 0, 0, 20, 20, 2);
  unit.mMen[0].x = 64;
  unit.mMen[0].y = 130;
  unit.mMen[2].x = -32;   // a man the unit does not have keeps his stored place
  unit.mMen[2].y = 1;
  // The mask has bits 0, 2 and 8 set. Men 0 and 2 get a step each, although the unit has only two
  // men; bit 8 matches no man and adds nothing.
  Call("AddVizUnitSpotAnim", {0, 5 | 0x100, Str("blood"), 4, 250});
  ASSERT_EQ(Queue(0).GetCount(), 2u);
  EXPECT_EQ(Step(0, 0).x, 100);
  EXPECT_EQ(Step(0, 0).y, 203);   // 13000 >> 6
  EXPECT_EQ(Step(0, 1).x, -50);   // an arithmetic shift: -3200 >> 6
  EXPECT_EQ(Step(0, 1).y, 1);
  EXPECT_EQ(Step(0, 1).Mask, -1); // both sides
  // Mask 2 picks man 1 alone, and the last argument limits the step to side 0.
  Call("AddVizUnitSpotAnim", {0, 2, Str("blood"), 4, 250, 0});
  EXPECT_EQ(Step(0, 2).Mask, 0);
}

TEST_F(VizBuiltinsTest, LongNamesAreCutWithAWarning) {
  std::string name(40, 'N');
  Call("AddVizSpotAnim", {100, 100, Str(name), -1, -1});
  // Without this unit AddVizAnim would refuse the call before it came to the name.
  Unit(0, 0);
  Call("AddVizAnim", {0, Str(name), 1});
  // The warning quotes the full 40 letters, while the step keeps 31.
  EXPECT_EQ(Warnings(), (Lines{"AddVizSpotAnim Name too long (max is 31), cut: " + name,
                               "AddVizAnim Name too long (max is 31), cut: " + name}));
  EXPECT_EQ(std::string(Step(0, 0).animFile), name.substr(0, 31));
  EXPECT_EQ(std::string(Step(0, 1).animName), name.substr(0, 31));
}

// With eight men each pass asks for nine steps, one delay and eight spot animations, far more in
// total than a queue holds.
const char* kFloodScript = R"(
FUNCTION Flood(N)
{
  INT i
  FOR (i = 0; i < N; i++)
  {
    AddVizDelay(0)
    AddVizUnitSpotAnim(0, 65535, "blood", 4, 250)
  }
  RETURN i
}
)";

TEST_F(VizBuiltinsTest, AScriptFillingAQueueWithoutEndIsWarnedOnceAndGoesOn) {
  Unit(0, 0, 0, 20, 20, 8);
  CScriptInstance* script = Script(kFloodScript, 0x5151);
  ASSERT_NE(script, nullptr);
  int32_t params = 0;
  int32_t flood = script->FindFunction("Flood", params);
  int32_t count = 100000;
  // The loop must run to its end: a full queue drops steps but does not stop the script.
  EXPECT_EQ(script->CallFunction(flood, &count, 1), count);
  EXPECT_EQ(Queue(0).GetCount(), VIZ_QUEUE_MAX);
  EXPECT_EQ(Queue(0).GetPoolSize(), VIZ_QUEUE_MAX);
  const std::string full = "Visual queue 0 is full (max is 4096 steps): steps are dropped until it plays";
  // 455 passes make 4095 steps and the next delay takes the last place, so the spot animation is
  // the first call to find the queue full. All later drops stay silent.
  EXPECT_EQ(Warnings(), Lines{"AddVizUnitSpotAnim " + full});

  // The other queue has room of its own; once played, this one has room again, and a new
  // fill is warned again.
  Call("UseVizQueue", {1});
  Call("AddVizDelay", {0});
  EXPECT_EQ(Queue(1).GetCount(), 1u);
  Call("UseVizQueue", {0});
  Queue(0).DrainStep();
  // Marking the head as done lets the second DrainStep take it off. That frees exactly one place,
  // which the next delay fills without a warning, and the text after it is warned about afresh.
  Queue(0).GetHead()->done = 1;
  Queue(0).DrainStep();
  Call("AddVizDelay", {0});
  EXPECT_EQ(Queue(0).GetCount(), VIZ_QUEUE_MAX);
  Call("AddVizText", {1, 1, Str("IDS_HIT"), Str("ff")});
  EXPECT_EQ(Warnings(), Lines{"AddVizText " + full});
}

// Order tries a good FUNCTION call, one with too few arguments, a built-in with too few, a good
// built-in and an unknown name. Only the two good ones may be queued.
const char* kOrderScript = R"(
FUNCTION Order(ME)
{
  AddVizFunctionCall("Shown", 3, 4)
  AddVizFunctionCall("Shown", 3)
  AddVizFunctionCall("Rand", 1)
  AddVizFunctionCall("SetArray", 5, 77)
  AddVizFunctionCall("Nowhere")
  RETURN 0
}

FUNCTION Shown(A, B)
{
  SetArray(0, A + B)
  RETURN 0
}
)";

TEST_F(VizBuiltinsTest, DeferredCallsPreferBuiltinsThenTheCallingScript) {
  CScriptInstance* script = Script(kOrderScript, 0x5150);
  ASSERT_NE(script, nullptr);
  int32_t params = 0;
  int32_t order = script->FindFunction("Order", params);
  int32_t shown = script->FindFunction("Shown", params);
  int32_t arg = 0;
  script->CallFunction(order, &arg, 1);
  EXPECT_EQ(Warnings(), (Lines{"AddVizFunctionCall AddVizFunctionCall:  Mismatched param counts Shown, 1 must be [2, 2]",
                               "AddVizFunctionCall AddVizFunctionCall:  Mismatched param counts Rand, 1 must be [2, 2]",
                               "AddVizFunctionCall AddVizFunctionCall:  Unknown function Nowhere"}));
  ASSERT_EQ(Queue(0).GetCount(), 2u);
  // A script FUNCTION is stored as minus its index plus one, so that index 0 cannot be mistaken
  // for a built-in, whose own index is stored unchanged. The step also records the script's
  // number, 0x5150, to find it again when played.
  EXPECT_EQ(Step(0, 0).Mask, -(shown + 1));
  EXPECT_EQ(Step(0, 0).Instance, 0x5150u);
  EXPECT_EQ(Step(0, 0).hasInstance, 1);
  int32_t minParams, maxParams;
  EXPECT_EQ(Step(0, 1).Mask, handler_->FindFunction("SetArray", minParams, maxParams));
  EXPECT_EQ(Step(0, 1).hasInstance, 0);

  // Played, the FUNCTION runs in its script and the built-in through the handler.
  battle->Viz().PlayVizQueues();
  EXPECT_EQ(Call("GetArray", {0}), 7);
  EXPECT_EQ(Call("GetArray", {5}), 77);
}

}  // namespace
