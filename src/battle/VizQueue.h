#pragma once
// CVizQueue: the first-in first-out queue of timed visual steps (TVizItem) that shows, one
// after another, results the battle computed at once. The battle screen owns two that play
// side by side; the battle screen acts on the head of each (battle/BattleVizQueues.cpp), the
// queue only keeps the steps in order.
//
// Steps are pooled and handed out in pool order; the pool grows by 16 when every step is in
// use and starts again from its first step whenever the queue is found empty. A step that a
// unit's chain still holds is never handed out again. The pool holds at most VIZ_QUEUE_MAX
// steps: once it is that large the walk goes round to its start for steps played long ago,
// and an add that finds none free queues nothing, so a script adding steps without end takes
// a bounded amount of memory while the battle goes on.
//
// Main thread only.
#include "world/units/VizItem.h"

#include <cstdint>
#include <memory>
#include <vector>

inline constexpr std::uint32_t VIZ_POOL_STEP = 16;
inline constexpr std::uint32_t VIZ_QUEUE_MAX = 4096;
inline constexpr std::uint32_t VIZ_QUEUE_0_SEQUENCE_BASE = 0;
inline constexpr std::uint32_t VIZ_QUEUE_1_SEQUENCE_BASE = 0x4000000;
// A spot animation that has been started.
inline constexpr std::int32_t VIZ_SPOT_STARTED = -99;

class CVizQueue {
 public:
  // The first step gets the id base + 2.
  explicit CVizQueue(std::uint32_t sequenceBase);
  CVizQueue(const CVizQueue&) = delete;
  CVizQueue& operator=(const CVizQueue&) = delete;

  // Each add queues one step and returns it, or null when every step of a full pool is still
  // queued or held by a unit (GetRefusedCount). Units are named by id (side * 1000 + index).
  TVizItem* AddCamera(std::int32_t x, std::int32_t y, std::int32_t centre, std::int32_t showSide);
  TVizItem* AddUnitTurnToFire(std::int32_t unitId, std::int32_t x, std::int32_t y, std::int32_t noWait);
  TVizItem* AddUnitTurnToFace(std::int32_t unitId, std::int32_t x, std::int32_t y, std::int32_t noWait);
  // A name of more than 31 characters is cut, with a warning.
  TVizItem* AddUnitAnim(std::int32_t unitId, const char* animName, std::int32_t mask, std::int32_t wait);
  // A file name of 32 characters or more is a fatal report. `endTime` in 1/1000 s, -1 for the
  // animation's own end; `x`, `y` in 1/100 tile.
  TVizItem* AddAnimation(std::int32_t x, std::int32_t y, const char* animFile, std::int32_t effect,
                         std::int32_t endTime, std::int32_t showSide, std::int32_t facing);
  // A text of more than 63 characters is cut, with a warning.
  TVizItem* AddText(std::int32_t x, std::int32_t y, const char* text, std::uint32_t colour, std::int32_t alwaysShow);
  TVizItem* AddUnitText(std::int32_t unitId, const char* text, std::uint32_t colour, std::int32_t alwaysShow);
  // `id` is a built-in's index (0 or more) or -(FUNCTION index + 1) of the script instance
  // `instanceId` (when `hasInstance`). More than 12 arguments are refused with a warning:
  // nothing is queued and the result is null.
  TVizItem* AddFunctionCall(std::int32_t id, const std::int32_t* args, std::int32_t count, std::uint32_t instanceId,
                            bool hasInstance);
  TVizItem* AddDelay(std::int32_t ticks);
  TVizItem* AddWaitOnMove(std::int32_t unitId);
  // How many adds in a row found no free step, since one last did.
  std::uint32_t GetRefusedCount() const { return mRefused; }

  // The first step of the queue, or null.
  TVizItem* GetHead() const { return mActive.empty() ? nullptr : mPool[mActive.front()].get(); }
  std::uint32_t GetCount() const { return static_cast<std::uint32_t>(mActive.size()); }

  // One drain step: a finished head is removed; a queue found empty, before or after that,
  // starts the pool again from its first step; a head not yet started is marked started and returned, so that the caller
  // starts it. Null when no step was started.
  TVizItem* DrainStep();

  // The pool, its next step to hand out, and the last id handed out.
  std::uint32_t GetPoolSize() const { return static_cast<std::uint32_t>(mPool.size()); }
  const TVizItem* GetPoolItem(std::uint32_t index) const { return mPool[index].get(); }
  std::uint32_t GetItemWalk() const { return mItemWalk; }
  std::uint32_t GetLastSequenceId() const { return mSequence; }
  void SetLastSequenceId(std::uint32_t id) { mSequence = id; }

  // Writes the head step to the log, each line prefixed by `prefix`.
  void DumpHead(std::int32_t prefix) const;

 private:
  // A free step at the walk, cleared to `type`; null when there is none.
  TVizItem* Reserve(std::int32_t type);
  // Queues the step Reserve just gave.
  TVizItem* Queue(TVizItem& item);
  // Reserves a step, has `fill` set its fields and queues it; null when none was free.
  template <typename Fill>
  TVizItem* Add(std::int32_t type, Fill fill);
  TVizItem* AddTurn(std::int32_t type, std::int32_t unitId, std::int32_t x, std::int32_t y, std::int32_t noWait);

  std::vector<std::uint32_t> mActive;              // pool indexes, head first
  std::vector<std::unique_ptr<TVizItem>> mPool;     // every step ever made, in hand-out order
  std::vector<std::uint8_t> mQueued;               // per pool step: it is in mActive
  std::uint32_t mItemWalk = 0;
  std::uint32_t mRefused = 0;
  std::uint32_t mSequence;
  std::uint8_t mHeadStarted = 0;
};
