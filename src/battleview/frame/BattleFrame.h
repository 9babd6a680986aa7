#pragma once
// One frame of the battle screen: which passes run, in which order. The frame reads a snapshot
// of the battle screen's state (TBattleFrameState) and calls the passes; it decides nothing of
// the battle and draws from no generator.
#include "battleview/frame/BattleFog.h"

#include <cstdint>
#include <string>

class CBattleDisplay;
class CBattleFramePasses;

// What the frame reads of the battle screen.
struct TBattleFrameState {
  bool suspended = false;       // a battle being loaded, or handed back to the lobby
  bool hasCombat = false;
  bool deviceRebuilt = false;   // the device lost its textures since the last frame
  std::int32_t phase = 0;       // 2: force selection
  std::int32_t briefingStage = 0;
  std::int32_t overviewStage = 0;
  bool editor = false;
  bool editorPreview = false;
  std::int32_t editorTool = 0;
  float editorPlaceHeading = -1.0f;
  bool editorBusy = false;
  bool underPointer = false;    // the battle screen is the UI object under the pointer
  bool cursorOnMap = false;     // the tile under the pointer lies on the map
  bool closeView = false;
  bool mapView = false;
  bool interfaceHidden = false;
  bool mapCovered = false;
  bool hideTextsToo = false;
  std::int32_t weatherKind = 0;
  std::int32_t replayIndex = -1;
  std::uint32_t replayOrderCount = 0;
  std::int32_t lastReplayTick = 0;  // the turn tick of the last order replayed
  std::int32_t turnTick = 0;
  TBattleFogInput fog;              // the camera's distance and limits, the scenario's fog
};

// The state of the battle screen as the frame reads it.
TBattleFrameState ReadBattleFrameState(const CBattleDisplay& battle);

// The replay banner's figure: 100 unless orders are replayed up to a non-zero tick, else the
// turn tick's share of that tick, never above 100.
std::uint32_t ReplayBannerPercent(std::int32_t turnTick, std::uint32_t orderCount, std::int32_t lastTick);
// "<replay> <percent>% " and 0 to 3 dots that cycle every 16 frames.
std::u16string ReplayBannerText(const char16_t* replay, std::uint32_t percent, std::uint32_t frameCounter);

class CBattleFrame {
 public:
  // Runs the frame's passes in order; false when nothing is drawn (no battle, or a suspended
  // one), true otherwise.
  static bool Run(const TBattleFrameState& state, CBattleFramePasses& passes);
};
