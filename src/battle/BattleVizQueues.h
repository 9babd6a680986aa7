#pragma once
// CBattleVizQueues: the battle's two visualisation queues as they play: each step started when it
// reaches a queue's head and ended after the ticks the battle's data gives it, the camera steps
// that hold both queues, and the tiles whose texts count down.
#include "battle/state/BattleScreenPart.h"

#include <cstdint>
#include <vector>

class CUnit;
class CVizQueue;
struct MapTile;
struct TVizItem;

class CBattleVizQueues : public CBattleScreenPart {
 public:
  using CBattleScreenPart::CBattleScreenPart;

  // battle/BattleVizQueues.cpp.
  void CreateVizQueues();
  CVizQueue* GetVizQueue(std::uint32_t index) const;
  void PlayVizQueues();
  void PlayVizQueue(std::uint32_t index);
  void FinishVizItem(std::uint32_t sequenceId);
  void StepCameraWait();
  bool IsCameraWaiting() const;
  void StepTileTimers();
  const std::vector<std::uint32_t>& GetTileTimers() const;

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
};
