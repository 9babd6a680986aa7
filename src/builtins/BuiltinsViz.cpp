// Visual-step built-ins: a script stages what the player sees of a result (unit animations,
// spot animations, texts over tiles and units, camera moves, pauses, turns, waits for a move
// and deferred calls) by appending steps to one of the battle's two visual queues. They change
// nothing of the battle itself; the queues play side by side as the battle ticks.
#include "builtins/BuiltinBattle.h"
#include "builtins/BuiltinText.h"

#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "world/units/Unit.h"

namespace {

// A text colour that holds no hexadecimal number shows white.
constexpr uint32_t kDefaultColour = 0xFFFFFFFFu;

// The queue the AddViz built-ins fill, or null while no battle has its queues.
CVizQueue* Queue(TBuiltinCall& call) {
  CBattleDisplay* battle = BuiltinBattle();
  return battle ? battle->Viz().GetVizQueue(static_cast<uint32_t>(call.handler.mVizQueue)) : nullptr;
}

// A step the queue had no room for is dropped, with a warning once until the queue takes a
// step again: a script adding steps without end neither grows the queue nor floods the log.
void Added(TBuiltinCall& call, const CVizQueue& queue, const TVizItem* step) {
  if (step || queue.GetRefusedCount() != 1) return;
  call.handler.Warning("Visual queue %d is full (max is %u steps): steps are dropped until it plays",
                       call.handler.mVizQueue, VIZ_QUEUE_MAX);
}

uint32_t Colour(TBuiltinCall& call, int32_t i) {
  uint32_t colour = kDefaultColour;
  BuiltinReadHex(call.Text(i), colour);
  return colour;
}

// Only sides 0 and 1 limit a camera move; anything else, or nothing, means both (-1).
int32_t CameraSide(TBuiltinCall& call, int32_t i) {
  if (!call.Has(i)) return -1;
  return call[i] == 0 || call[i] == 1 ? call[i] : -1;
}

int32_t UseVizQueue(TBuiltinCall& call) {
  if (call[0] != 0 && call[0] != 1) {
    call.handler.Warning("Invalid viz queue: %d", call[0]);
    return 0;
  }
  call.handler.mVizQueue = call[0];
  return 0;
}

void UnitAnim(TBuiltinCall& call, int32_t wait) {
  CVizQueue* queue = Queue(call);
  if (!queue || !BuiltinKnownUnit(call, call[0])) return;
  char name[BUILTIN_NAME_SIZE];
  BuiltinCopyName(call, call.Text(1), name);
  Added(call, *queue, queue->AddUnitAnim(call[0], name, call[2], wait));
}

int32_t AddVizAnim(TBuiltinCall& call) {
  UnitAnim(call, 1);
  return 0;
}

int32_t AddVizAnimNoWait(TBuiltinCall& call) {
  UnitAnim(call, 0);
  return 0;
}

int32_t Camera(TBuiltinCall& call, int32_t centre) {
  if (CVizQueue* queue = Queue(call)) {
    Added(call, *queue, queue->AddCamera(call[0], call[1], centre, CameraSide(call, 2)));
  }
  return 0;
}

int32_t AddVizCam(TBuiltinCall& call) { return Camera(call, 0); }
int32_t AddVizCamCenter(TBuiltinCall& call) { return Camera(call, 1); }

int32_t AddVizCamUnit(TBuiltinCall& call) {
  CVizQueue* queue = Queue(call);
  if (!queue) return 0;
  if (const CUnit* unit = BuiltinKnownUnit(call, call[0])) {
    Added(call, *queue, queue->AddCamera(unit->mTileX, unit->mTileY, 0, CameraSide(call, 1)));
  }
  return 0;
}

int32_t AddVizDelay(TBuiltinCall& call) {
  if (CVizQueue* queue = Queue(call)) Added(call, *queue, queue->AddDelay(call[0]));
  return 0;
}

int32_t AddVizText(TBuiltinCall& call) {
  if (CVizQueue* queue = Queue(call)) {
    Added(call, *queue, queue->AddText(call[0], call[1], call.Text(2), Colour(call, 3), call.Has(4) ? call[4] : 0));
  }
  return 0;
}

int32_t AddVizUnitText(TBuiltinCall& call) {
  CVizQueue* queue = Queue(call);
  if (!queue || !BuiltinKnownUnit(call, call[0])) return 0;
  Added(call, *queue, queue->AddUnitText(call[0], call.Text(1), Colour(call, 2), call.Has(3) ? call[3] : 0));
  return 0;
}

// A man's position in 1/64 tile as 1/100 tile: x 100, then an arithmetic shift right by 6.
int32_t ManToHundredths(int32_t position) { return static_cast<int32_t>((static_cast<int64_t>(position) * 100) >> 6); }

int32_t AddVizUnitSpotAnim(TBuiltinCall& call) {
  CVizQueue* queue = Queue(call);
  if (!queue) return 0;
  const CUnit* unit = BuiltinKnownUnit(call, call[0]);
  if (!unit) return 0;
  char file[BUILTIN_NAME_SIZE];
  BuiltinCopyName(call, call.Text(2), file);
  int32_t showSide = call.Has(5) ? call[5] : -1;
  // Men the unit does not have still stand at their stored places.
  for (uint32_t man = 0; man < MAX_UNIT_MEN; ++man) {
    if (!(static_cast<uint32_t>(call[1]) & (1u << man))) continue;
    Added(call, *queue,
          queue->AddAnimation(ManToHundredths(unit->mMen[man].x), ManToHundredths(unit->mMen[man].y), file, call[3],
                              call[4], showSide, 0));
  }
  return 0;
}

int32_t AddVizSpotAnim(TBuiltinCall& call) {
  CVizQueue* queue = Queue(call);
  if (!queue) return 0;
  char file[BUILTIN_NAME_SIZE];
  BuiltinCopyName(call, call.Text(2), file);
  Added(call, *queue,
        queue->AddAnimation(call[0], call[1], file, call[3], call[4], call.Has(5) ? call[5] : -1,
                            call.Has(6) ? call[6] : 0));
  return 0;
}

int32_t Turn(TBuiltinCall& call, bool toFire) {
  CVizQueue* queue = Queue(call);
  if (!queue || !BuiltinKnownUnit(call, call[0])) return 0;
  int32_t noWait = call.Has(3) ? call[3] : 0;
  Added(call, *queue,
        toFire ? queue->AddUnitTurnToFire(call[0], call[1], call[2], noWait)
               : queue->AddUnitTurnToFace(call[0], call[1], call[2], noWait));
  return 0;
}

int32_t AddVizUnitTurnToFace(TBuiltinCall& call) { return Turn(call, false); }
int32_t AddVizUnitTurnToFire(TBuiltinCall& call) { return Turn(call, true); }

// Whether `count` values fit a function's range; warns when they do not.
bool CountFits(TBuiltinCall& call, const char* name, int32_t count, int32_t minParams, int32_t maxParams) {
  if (count >= minParams && count <= maxParams) return true;
  call.handler.Warning("AddVizFunctionCall:  Mismatched param counts %s, %d must be [%d, %d]", name, count, minParams,
                       maxParams);
  return false;
}

// A built-in of the name comes first; then a FUNCTION of the calling script, which the step
// names by -(index + 1) and the script by its id, so that a script gone by the time the step
// plays is skipped.
int32_t AddVizFunctionCall(TBuiltinCall& call) {
  const char* name = call.Text(0);
  const int32_t* values = call.values + 1;
  int32_t count = call.count - 1;
  int32_t minParams = 0, maxParams = 0;
  int32_t index = call.handler.FindFunction(name, minParams, maxParams);
  if (index >= 0) {
    if (!CountFits(call, name, count, minParams, maxParams)) return 0;
    if (CVizQueue* queue = Queue(call)) Added(call, *queue, queue->AddFunctionCall(index, values, count, 0, false));
    return 0;
  }
  if (call.context && call.context->GetScript()) {
    index = call.context->GetScript()->FindFunction(name, minParams, maxParams);
    if (index >= 0) {
      if (!CountFits(call, name, count, minParams, maxParams)) return 0;
      if (CVizQueue* queue = Queue(call)) {
        Added(call, *queue, queue->AddFunctionCall(-(index + 1), values, count, call.context->GetId(), true));
      }
      return 0;
    }
  }
  call.handler.Warning("AddVizFunctionCall:  Unknown function %s", name);
  return 0;
}

int32_t AddVizWaitOnMove(TBuiltinCall& call) {
  CVizQueue* queue = Queue(call);
  if (queue && BuiltinKnownUnit(call, call[0])) Added(call, *queue, queue->AddWaitOnMove(call[0]));
  return 0;
}

const TBuiltinBinding kBindings[] = {
    {"UseVizQueue", UseVizQueue},
    {"AddVizAnim", AddVizAnim},
    {"AddVizAnimNoWait", AddVizAnimNoWait},
    {"AddVizCam", AddVizCam},
    {"AddVizCamCenter", AddVizCamCenter},
    {"AddVizCamUnit", AddVizCamUnit},
    {"AddVizDelay", AddVizDelay},
    {"AddVizText", AddVizText},
    {"AddVizUnitText", AddVizUnitText},
    {"AddVizUnitSpotAnim", AddVizUnitSpotAnim},
    {"AddVizSpotAnim", AddVizSpotAnim},
    {"AddVizUnitTurnToFace", AddVizUnitTurnToFace},
    {"AddVizUnitTurnToFire", AddVizUnitTurnToFire},
    {"AddVizFunctionCall", AddVizFunctionCall},
    {"AddVizWaitOnMove", AddVizWaitOnMove},
};
const CBuiltinFamily kFamily(kBindings);

}  // namespace
