#pragma once
// CBattleVizQueues: the battle's two visualisation queues, made with each battle, and their play:
// each step started when it reaches a queue's head and ended after the ticks the battle's data
// gives it, the camera steps that hold both queues, and the tiles whose texts count down.
#include "battle/VizQueue.h"
#include "battle/state/BattleLimits.h"
#include "battle/state/BattleScreenPart.h"

#include <cstdint>
#include <memory>
#include <vector>

class CUnit;
struct MapTile;
struct TVizItem;

class CBattleVizQueues : public CBattleScreenPart {
 public:
  using CBattleScreenPart::CBattleScreenPart;

  // battle/BattleVizQueues.cpp.
  void CreateVizQueues();
  void ReleaseVizQueues();
  CVizQueue* GetVizQueue(std::uint32_t index) const;
  bool IsShowing() const;
  bool IsEmpty() const;
  void PlayVizQueues();
  void PlayVizQueue(std::uint32_t index);
  void FinishVizItem(std::uint32_t sequenceId);
  void StepCameraWait();
  bool IsCameraWaiting() const;
  void StepTileTimers();
  const std::vector<std::uint32_t>& GetTileTimers() const;
  void ClearTileTimers();
  void ListTileTimers();

 private:
  // The steps of each kind.
  void StartVizItem(TVizItem& item);
  void ActOnVizHead(std::uint32_t queue, TVizItem& item);
  void StartSpotAnimation(TVizItem& item);
  void ShowTileText(TVizItem& item);
  void ShowUnitText(TVizItem& item);
  void RunVizCall(TVizItem& item);
  bool IsTileSeen(const MapTile& tile) const;
  void ShowVizText(std::int32_t x, std::int32_t y, const char* text, bool literal, std::uint32_t colour);
  CUnit* VizUnit(TVizItem& item);

  std::unique_ptr<CVizQueue> mQueues[VIZ_QUEUE_COUNT];
  // Set while a camera step holds both queues until the camera has arrived.
  std::uint8_t mCameraWait = 0;
  std::vector<std::uint32_t> mTileTimers;  // y << 16 | x of every tile whose text timer runs
};
