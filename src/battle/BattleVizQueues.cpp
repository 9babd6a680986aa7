// The battle screen's two visualisation queues: what each kind of step does when it reaches
// the head of its queue. Every step that holds the queue up ends after a number of ticks fixed
// by the battle's data; the presenter is only told what to show.
#include "battle/BattleVizQueues.h"

#include "battle/BattleDisplay.h"

#include "battle/effects/BattleAnimRegistry.h"
#include "battle/seams/BattleAssets.h"
#include "battle/seams/BattlePresenter.h"
#include "battle/seams/BattleView.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptFunctionHandler.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "world/map/BattleMap.h"
#include "world/map/BattleTextManager.h"

namespace {

// Milliseconds to battle ticks, rounded up.
std::int32_t TicksOfMilliseconds(std::int32_t milliseconds) {
  if (milliseconds <= 0) return 0;
  std::int64_t ticks = (static_cast<std::int64_t>(milliseconds) * BATTLE_TICKS_PER_SECOND + 999) / 1000;
  return static_cast<std::int32_t>(ticks);
}

std::uint32_t PackTile(std::int32_t x, std::int32_t y) {
  return (static_cast<std::uint32_t>(y) << 16) | (static_cast<std::uint32_t>(x) & 0xFFFFu);
}

}  // namespace

// The two visualisation queues, made by the set-up; queue 0 alone takes camera steps.
void CBattleVizQueues::CreateVizQueues() {
  mQueues[0] = std::make_unique<CVizQueue>(VIZ_QUEUE_0_SEQUENCE_BASE);
  mQueues[1] = std::make_unique<CVizQueue>(VIZ_QUEUE_1_SEQUENCE_BASE);
  mCameraWait = 0;
}

// The queues go with the battle, and what they waited on.
void CBattleVizQueues::ReleaseVizQueues() {
  for (auto& queue : mQueues) queue.reset();
  mCameraWait = 0;
  mTileTimers.clear();
}

// Plays both queues for one battle tick: every step that is done at once and the first that needs
// time. In the editor or the preview every step is dropped unseen.
void CBattleVizQueues::PlayVizQueues() {
  for (std::uint32_t q = 0; q < VIZ_QUEUE_COUNT; ++q) PlayVizQueue(q);
}

void CBattleVizQueues::PlayVizQueue(std::uint32_t index) {
  CVizQueue* queue = mQueues[index].get();
  if (!queue) return;
  if (mBattle.IsPreviewOrEditor()) {
    while (queue->GetCount() != 0) {
      queue->DrainStep();
      if (TVizItem* head = queue->GetHead()) head->done = 1;
    }
    queue->DrainStep();
    return;
  }
  if (mCameraWait) return;
  for (;;) {
    if (TVizItem* started = queue->DrainStep()) StartVizItem(*started);
    TVizItem* head = queue->GetHead();
    if (!head) return;
    ActOnVizHead(index, *head);
    if (!head->done) return;
  }
}

// The unit a step names; null (with a warning, and the step done) when it has gone.
CUnit* CBattleVizQueues::VizUnit(TVizItem& item) {
  CUnit* unit = mBattle.GetUnit(item.Unit);
  if (!unit) {
    KernelWarning("Visual step %u of type %d names unit %d, which has gone: skipped", item.sequenceId, item.Type,
                  item.Unit);
    item.done = 1;
  }
  return unit;
}

// A unit's turns and animations play in the unit's own chain; a no-wait one lets the queue go
// on at once while the unit plays it.
void CBattleVizQueues::StartVizItem(TVizItem& item) {
  if (item.Type != VIZ_TURN_TO_FIRE && item.Type != VIZ_TURN_TO_FACE && item.Type != VIZ_UNIT_ANIM) return;
  CUnit* unit = VizUnit(item);
  if (!unit) return;
  unit->QueueAction(&item);
  if (item.endFrame != 0) item.done = 1;
}

void CBattleVizQueues::ActOnVizHead(std::uint32_t queue, TVizItem& item) {
  switch (item.Type) {
    case VIZ_CAMERA:
      if (queue != 0) {
        KernelWarning("Invalid Camera queue - camera controls should only be placed in queue 0");
        item.done = 1;
      } else {
        mCameraWait = 1;
      }
      break;
    case VIZ_SPOT_ANIM:
      StartSpotAnimation(item);
      break;
    case VIZ_TILE_TEXT:
      ShowTileText(item);
      break;
    case VIZ_UNIT_TEXT:
      ShowUnitText(item);
      break;
    case VIZ_CALL:
      RunVizCall(item);
      break;
    case VIZ_DELAY:
      if (item.x > 0) {
        --item.x;
      } else {
        item.done = 1;
      }
      break;
    case VIZ_WAIT_ON_MOVE: {
      CUnit* unit = VizUnit(item);
      if (!unit) break;
      ++item.data;
      bool moving = !unit->mDead && !unit->IsCarried() && !unit->mRemoved && unit->HasRoute();
      if (!moving || item.data >= VIZ_WAIT_ON_MOVE_TICKS) item.done = 1;
      break;
    }
    default:
      // Turns and unit animations: the unit's chain ends them.
      break;
  }
}

// A spot animation plays in a slot of the battle until the slot reports its step finished:
// at the animation's end, or at its end time. A slot that is gone without reporting (a load
// could not bind it again) never holds the queue.
void CBattleVizQueues::StartSpotAnimation(TVizItem& item) {
  if (item.Mask == VIZ_SPOT_STARTED) {
    bool held = false;
    const std::uint32_t end = mBattle.Effects().AnimSlotsEnd();
    for (std::uint32_t index = 0; index < end && !held; ++index) {
      const TBattleAnimSlot& slot = mState.mAnimSlots[index];
      held = slot.IsUsed() && slot.sequenceId == item.sequenceId;
    }
    if (!held) item.done = 1;
    return;
  }
  TSpotAnimation shown;
  shown.x = static_cast<float>(item.x) / 100.0f;
  shown.y = static_cast<float>(item.y) / 100.0f;
  shown.name = item.animFile;
  shown.effect = item.data;
  shown.sequenceId = item.sequenceId;
  shown.showSide = item.Mask;
  shown.facing = item.params[0];
  if (!mBattle.Effects().PlayBattleAnim(shown.x, shown.y, item.animFile, item.data, item.endFrame, item.sequenceId, 0, item.Mask, 0,
                      item.params[0])) {
    item.done = 1;
    return;
  }
  shown.ticks = item.endFrame < 0 ? mBattle.Effects().GetBattleAnims()->GetAnimTicks(item.animFile) : TicksOfMilliseconds(item.endFrame);
  mBattle.Presenter().StartSpotAnimation(shown);
  item.Mask = VIZ_SPOT_STARTED;
}

bool CBattleVizQueues::IsTileSeen(const MapTile& tile) const {
  if (tile.unit && tile.unit->mForceVisible) return true;
  if (mState.mViewingSide < 0 || mState.mViewingSide > 3) return false;
  return ((tile.sight >> (8 * mState.mViewingSide)) & 0xFF) == 1;
}

// Texts float up from the ground at the centre of the tile: a string tag, or literal text.
void CBattleVizQueues::ShowVizText(std::int32_t x, std::int32_t y, const char* text, bool literal, std::uint32_t colour) {
  if (!mBattle.mTextManager || !mBattle.mMap) return;
  float position[3] = {(static_cast<float>(x) + 0.5f) * 32.0f,
                       mBattle.mMap->GetHeightAt(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) * MapHeightStep() + 10.0f,
                       (static_cast<float>(y) + 0.5f) * -32.0f};
  std::uint16_t font = static_cast<std::uint16_t>(mBattle.Assets().FindFont(VIZ_TEXT_FONT));
  if (literal) {
    char16_t wide[BATTLE_TEXT_SIZE] = {};
    for (std::uint32_t i = 0; i + 1 < BATTLE_TEXT_SIZE && text[i]; ++i) {
      wide[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    }
    mBattle.mTextManager->ShowLiteralText(position, wide, font, colour, VIZ_TEXT_DRIFT, VIZ_TEXT_LIFE, -1);
  } else {
    mBattle.mTextManager->ShowTextMarker(position, text, font, colour, VIZ_TEXT_DRIFT, VIZ_TEXT_LIFE, -1);
  }
}

void CBattleVizQueues::ShowTileText(TVizItem& item) {
  if (!mBattle.mMap) {
    item.done = 1;
    return;
  }
  MapTile& tile = mBattle.mMap->GetTile(item.x, item.y);
  if (tile.textTimer != 0) return;
  if (item.Mask != 0 || IsTileSeen(tile)) ShowVizText(item.x, item.y, item.string, false, item.Colour);
  item.done = 1;
  tile.textTimer = VIZ_TEXT_TICKS;
  std::int32_t x = mBattle.mMap->IsOnMap(item.x, item.y) ? item.x : 0;
  std::int32_t y = mBattle.mMap->IsOnMap(item.x, item.y) ? item.y : 0;
  std::uint32_t packed = PackTile(x, y);
  for (std::uint32_t listed : mTileTimers)
    if (listed == packed) return;
  mTileTimers.push_back(packed);
}

void CBattleVizQueues::ShowUnitText(TVizItem& item) {
  CUnit* unit = VizUnit(item);
  if (!unit) return;
  if (unit->mTextCountdown != 0) return;
  bool seen = item.Mask != 0;
  if (!seen && mBattle.mMap) seen = IsTileSeen(mBattle.mMap->GetTile(unit->mTileX, unit->mTileY));
  // Over a unit, a text beginning with "$" is shown as it stands, without the "$".
  bool literal = item.string[0] == '$';
  if (seen) ShowVizText(unit->mTileX, unit->mTileY, item.string + (literal ? 1 : 0), literal, item.Colour);
  item.done = 1;
  unit->mTextCountdown = VIZ_TEXT_TICKS;
}

void CBattleVizQueues::RunVizCall(TVizItem& item) {
  item.done = 1;
  std::int32_t id = item.Mask;
  std::int32_t count = static_cast<std::int32_t>(item.Colour);
  if (id < 0) {
    if (!item.hasInstance) return;
    CScriptInstance* instance = mBattle.mScripts.FindInstanceById(item.Instance);
    if (!instance) {
      KernelWarning("Visual step %u calls a FUNCTION of script %X, which has gone: skipped", item.sequenceId,
                    item.Instance);
      return;
    }
    instance->CallFunction(-id - 1, item.params, count);
    return;
  }
  // A reinforcement pop-up (x: its side + 1) shows only where that side is viewed.
  if (item.x > 0 && !mBattle.IsReinforcementPopupShown(item)) return;
  if (mBattle.mBuiltins) mBattle.mBuiltins->CallFunction(id, item.params, count, nullptr);
}

// Ends the head step of whichever queue has the id at its head.
void CBattleVizQueues::FinishVizItem(std::uint32_t sequenceId) {
  for (auto& queue : mQueues) {
    if (!queue) continue;
    TVizItem* head = queue->GetHead();
    if (head && head->sequenceId == sequenceId) head->done = 1;
  }
}

// Once per battle tick while a camera step holds both queues: moves the camera one step and ends
// the camera step when the camera has arrived.
void CBattleVizQueues::StepCameraWait() {
  if (!mCameraWait) return;
  TVizItem* head = mQueues[0] ? mQueues[0]->GetHead() : nullptr;
  if (!head || head->Type != VIZ_CAMERA) {
    KernelWarning("Invalid state:  camera wait on without camera q entry");
    mCameraWait = 0;
    return;
  }
  bool otherSide = head->Mask != -1 && head->Mask != mState.mViewingSide;
  if (otherSide || !mBattle.View().UpdateCameraFrame(static_cast<float>(head->x) + 0.5f, static_cast<float>(head->y) + 0.5f,
                                             true, head->data == 1)) {
    head->done = 1;
    mCameraWait = 0;
  }
}

// Once per battle tick: the tile text timers count down; a tile leaves the list when its timer is
// out.
void CBattleVizQueues::StepTileTimers() {
  if (!mBattle.mMap) {
    mTileTimers.clear();
    return;
  }
  for (std::size_t i = 0; i < mTileTimers.size();) {
    std::uint32_t packed = mTileTimers[i];
    MapTile& tile = mBattle.mMap->GetTile(static_cast<std::int32_t>(packed & 0xFFFFu), static_cast<std::int32_t>(packed >> 16));
    if (tile.textTimer != 0) {
      --tile.textTimer;
      ++i;
    } else {
      // The entries after it move up; the next one is looked at next.
      mTileTimers.erase(mTileTimers.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

CVizQueue* CBattleVizQueues::GetVizQueue(std::uint32_t index) const { return mQueues[index].get(); }

// Whether a step stands at the head of either queue (being shown, or about to be).
bool CBattleVizQueues::IsShowing() const {
  for (const auto& queue : mQueues)
    if (queue && queue->GetHead()) return true;
  return false;
}

// Whether both queues are empty, their heads too.
bool CBattleVizQueues::IsEmpty() const {
  for (const auto& queue : mQueues)
    if (queue && queue->GetCount() != 0) return false;
  return true;
}

bool CBattleVizQueues::IsCameraWaiting() const { return mCameraWait != 0; }

const std::vector<std::uint32_t>& CBattleVizQueues::GetTileTimers() const { return mTileTimers; }

void CBattleVizQueues::ClearTileTimers() { mTileTimers.clear(); }

// The tiles whose text timers still run, as a read battle state left them, count down again.
void CBattleVizQueues::ListTileTimers() {
  mTileTimers.clear();
  CBattleMap* map = Map();
  for (std::int32_t y = 0; map && y < map->GetHeight(); ++y)
    for (std::int32_t x = 0; x < map->GetWidth(); ++x)
      if (map->GetTile(x, y).textTimer != 0) mTileTimers.push_back(static_cast<std::uint32_t>(y) << 16 | static_cast<std::uint32_t>(x));
}
