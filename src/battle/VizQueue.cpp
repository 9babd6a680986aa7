/*
 * Keeps visual steps in a reusable pool and their playing order in a list of pool indexes. An add
 * has Reserve find a free step at the walk, fills in its fields, and has Queue number it and
 * append it. The player of the queue calls DrainStep, which hands over each new head once; the
 * step then stays at the head until its done flag is set and a later DrainStep removes it.
 */
#include "battle/VizQueue.h"

#include "kernel/diagnostics/KernelReport.h"

#include <cstdio>
#include <cstring>

namespace {

// Copies a text into a step's field, cutting it (with a warning) when it does not fit.
template <std::size_t N>
void CopyField(char (&field)[N], const char* text, const char* what) {
  if (!text) text = "";
  std::size_t length = std::strlen(text);
  if (length >= N) KernelWarning("Visual step %s \"%s\" too long (max is %d), cut", what, text, static_cast<int>(N - 1));
  // One byte is kept for the terminator: in a 32-byte field, a 40-character text keeps its first
  // 31 characters.
  std::size_t kept = length < N ? length : N - 1;
  std::memcpy(field, text, kept);
  field[kept] = '\0';
}

}  // namespace

// Queue raises the counter before using it, so base 0 stores 1 here and the first step gets id 2.
CVizQueue::CVizQueue(std::uint32_t sequenceBase) : mSequence(sequenceBase + 1) {}

TVizItem* CVizQueue::Reserve(std::int32_t type) {
  if (mItemWalk > mPool.size()) KernelFatalError("mItemWalk <= mQSize && \"item walk off the end of the list entirely...\"", __FILE__, __LINE__);
  // A step still queued, or that a unit is still playing, stays its own until it is let go.
  if (mActive.size() < VIZ_QUEUE_MAX) {
    // Enough looks to pass each step of a full pool, so the search ends even when units hold all
    // the steps that are not queued.
    for (std::uint32_t looked = 0; looked <= VIZ_QUEUE_MAX; ++looked, ++mItemWalk) {
      if (mItemWalk == mPool.size()) {
        // The limit is a multiple of the growth step (4096 = 256 * 16), so growth lands exactly on
        // it and this equality test cannot be jumped over.
        if (mPool.size() == VIZ_QUEUE_MAX) {
          mItemWalk = 0;
        } else {
          mActive.reserve(mPool.size() + VIZ_POOL_STEP);
          // The pool holds pointers, so growing it does not move steps that callers, the queue or
          // a unit's chain still point to.
          for (std::uint32_t i = 0; i < VIZ_POOL_STEP; ++i) mPool.push_back(std::make_unique<TVizItem>());
          mQueued.resize(mPool.size(), 0);
        }
      }
      // A no-wait step can leave mActive while its unit still plays it, so being out of the queue
      // does not make it free.
      if (mQueued[mItemWalk] || mPool[mItemWalk]->inUnitChain) continue;
      TVizItem& item = *mPool[mItemWalk];
      // Wipes the previous use, so fields the new kind of step does not set hold their defaults.
      item = TVizItem();
      item.Type = type;
      return &item;
    }
  }
  ++mRefused;
  return nullptr;
}

template <typename Fill>
TVizItem* CVizQueue::Add(std::int32_t type, Fill fill) {
  TVizItem* item = Reserve(type);
  if (!item) return nullptr;
  fill(*item);
  return Queue(*item);
}

// Must directly follow the Reserve that gave the step: mItemWalk still has to be that step's
// index, because it is what goes into mActive.
TVizItem* CVizQueue::Queue(TVizItem& item) {
  item.done = 0;
  ++mSequence;
  // Id 0 is skipped when the counter wraps: after 0xFFFFFFFF comes 1.
  if (mSequence == 0) ++mSequence;
  item.sequenceId = mSequence;
  mActive.push_back(mItemWalk);
  mQueued[mItemWalk] = 1;
  ++mItemWalk;
  mRefused = 0;
  return &item;
}

TVizItem* CVizQueue::AddCamera(std::int32_t x, std::int32_t y, std::int32_t centre, std::int32_t showSide) {
  return Add(VIZ_CAMERA, [&](TVizItem& item) {
    item.x = x;
    item.y = y;
    item.data = centre;
    // With -1 the camera moves whichever side is viewed; StepCameraWait ends the step unmoved when
    // another value differs from the viewing side.
    item.Mask = showSide;
  });
}

TVizItem* CVizQueue::AddTurn(std::int32_t type, std::int32_t unitId, std::int32_t x, std::int32_t y,
                             std::int32_t noWait) {
  return Add(type, [&](TVizItem& item) {
    item.Unit = unitId;
    item.x = x;
    item.y = y;
    // Nonzero makes StartVizItem mark the step done as soon as the unit has it, so the queue goes
    // on.
    item.endFrame = noWait;
  });
}

TVizItem* CVizQueue::AddUnitTurnToFire(std::int32_t unitId, std::int32_t x, std::int32_t y, std::int32_t noWait) {
  return AddTurn(VIZ_TURN_TO_FIRE, unitId, x, y, noWait);
}

TVizItem* CVizQueue::AddUnitTurnToFace(std::int32_t unitId, std::int32_t x, std::int32_t y, std::int32_t noWait) {
  return AddTurn(VIZ_TURN_TO_FACE, unitId, x, y, noWait);
}

TVizItem* CVizQueue::AddUnitAnim(std::int32_t unitId, const char* animName, std::int32_t mask, std::int32_t wait) {
  return Add(VIZ_UNIT_ANIM, [&](TVizItem& item) {
    item.Unit = unitId;
    CopyField(item.animName, animName, "animation name");
    item.Mask = mask;
    // The sense is turned round, as endFrame means no-wait: only a wait of exactly 1 holds the
    // queue, while 0 or 2 lets it go on.
    item.endFrame = wait == 1 ? 0 : 1;
  });
}

TVizItem* CVizQueue::AddAnimation(std::int32_t x, std::int32_t y, const char* animFile, std::int32_t effect,
                                  std::int32_t endTime, std::int32_t showSide, std::int32_t facing) {
  if (!animFile) animFile = "";
  if (std::strlen(animFile) >= VIZ_ANIM_FILE_SIZE) {
    KernelFatalErrorF("AddAnimation:: animFile %s too long (max is %d)", animFile, static_cast<int>(VIZ_ANIM_FILE_SIZE));
  }
  return Add(VIZ_SPOT_ANIM, [&](TVizItem& item) {
    CopyField(item.animFile, animFile, "animation file");
    item.x = x;
    item.y = y;
    item.data = effect;
    item.endFrame = endTime;
    // Holds the side only until the animation starts; StartSpotAnimation then overwrites it with
    // VIZ_SPOT_STARTED.
    item.Mask = showSide;
    item.params[0] = facing;
  });
}

TVizItem* CVizQueue::AddText(std::int32_t x, std::int32_t y, const char* text, std::uint32_t colour,
                             std::int32_t alwaysShow) {
  return Add(VIZ_TILE_TEXT, [&](TVizItem& item) {
    item.x = x;
    item.y = y;
    CopyField(item.string, text, "text");
    item.Colour = colour;
    item.Mask = alwaysShow;
  });
}

TVizItem* CVizQueue::AddUnitText(std::int32_t unitId, const char* text, std::uint32_t colour, std::int32_t alwaysShow) {
  return Add(VIZ_UNIT_TEXT, [&](TVizItem& item) {
    item.Unit = unitId;
    CopyField(item.string, text, "text");
    item.Colour = colour;
    item.Mask = alwaysShow;
  });
}

TVizItem* CVizQueue::AddFunctionCall(std::int32_t id, const std::int32_t* args, std::int32_t count,
                                     std::uint32_t instanceId, bool hasInstance) {
  // Checked before a step is reserved, as the copy below writes count entries into the fixed
  // params array.
  if (count < 0 || count > static_cast<std::int32_t>(VIZ_PARAM_COUNT)) {
    KernelWarning("Visual call %d with %d arguments (max is %d): nothing queued", id, count,
                  static_cast<int>(VIZ_PARAM_COUNT));
    return nullptr;
  }
  return Add(VIZ_CALL, [&](TVizItem& item) {
    item.Mask = id;
    // A call has no colour, so this field carries the argument count, which RunVizCall reads back.
    item.Colour = static_cast<std::uint32_t>(count);
    for (std::int32_t i = 0; i < count; ++i) item.params[i] = args[i];
    item.Instance = instanceId;
    item.hasInstance = hasInstance ? 1 : 0;
  });
}

TVizItem* CVizQueue::AddDelay(std::int32_t ticks) {
  // ActOnVizHead counts x down: a delay of 3 holds the queue for three plays and is done in the
  // fourth.
  return Add(VIZ_DELAY, [&](TVizItem& item) { item.x = ticks; });
}

TVizItem* CVizQueue::AddWaitOnMove(std::int32_t unitId) {
  return Add(VIZ_WAIT_ON_MOVE, [&](TVizItem& item) {
    item.Unit = unitId;
    // Counts the ticks waited; at VIZ_WAIT_ON_MOVE_TICKS the step ends even if the unit is still
    // moving.
    item.data = 0;
  });
}

TVizItem* CVizQueue::DrainStep() {
  if (mActive.empty()) {
    mItemWalk = 0;
    return nullptr;
  }
  if (GetHead()->done) {
    mQueued[mActive.front()] = 0;
    mActive.erase(mActive.begin());
    // Cleared with the removal, so that the next head counts as new and is returned below.
    mHeadStarted = 0;
  }
  // A queue emptied here starts the pool over too: steps added before the next drain step
  // would otherwise grow the pool without end.
  if (mActive.empty()) mItemWalk = 0;
  if (mActive.empty() || mHeadStarted) return nullptr;
  mHeadStarted = 1;
  return GetHead();
}

void CVizQueue::DumpHead(std::int32_t prefix) const {
  const TVizItem* item = GetHead();
  if (!item) {
    KernelDebugPrint("%d : No working item", prefix);
    return;
  }
  char shown[10] = {};
  // At most nine characters are shown, which leaves the tenth byte as terminator; bytes outside 32
  // to 127 become dots.
  for (int i = 0; i < 9 && item->string[i]; ++i) {
    unsigned char c = static_cast<unsigned char>(item->string[i]);
    shown[i] = c >= 32 && c <= 127 ? static_cast<char>(c) : '.';
  }
  KernelDebugPrint("%d: Type: %d", prefix, item->Type);
  KernelDebugPrint("%d: animFile: %s", prefix, item->animFile);
  KernelDebugPrint("%d: string: %s", prefix, shown);
  if (item->Unit >= 0) {
    // Splits the id back into its parts: 1005 is side 1, index 5.
    KernelDebugPrint("%d: Unit : Side: %d Index: %d", prefix, item->Unit / 1000, item->Unit % 1000);
  } else {
    KernelDebugPrint("%d: Unit : NULL", prefix);
  }
  KernelDebugPrint("%d: x,y : %d, %d", prefix, item->x, item->y);
  KernelDebugPrint("%d: data: %d", prefix, item->data);
  if (item->animName[0]) {
    KernelDebugPrint("%d: animName: %s", prefix, item->animName);
  } else {
    KernelDebugPrint("%d: animName: NULL", prefix);
  }
  KernelDebugPrint("%d: Colour: %d", prefix, static_cast<int>(item->Colour));
  KernelDebugPrint("%d: Mask: %d", prefix, item->Mask);
  KernelDebugPrint("%d: endFrame: %d", prefix, item->endFrame);
  for (std::uint32_t i = 0; i < VIZ_PARAM_COUNT; ++i) KernelDebugPrint("%d: params[%d]: %d", prefix, static_cast<int>(i), item->params[i]);
}
