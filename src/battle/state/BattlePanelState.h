#pragma once
// The battle screen's panels: the bonus buttons, the results, the scenario's own interface and
// the briefing's hold on it.
// Part of the battle screen's state (BattleScreenState.h), private to CBattleDisplay.
#include "battle/seams/BattlePresenter.h"
#include "battle/state/BattleLimits.h"
#include "kernel/maths/KernelRect.h"

#include <cstdint>

class CUIObject;

struct TBattlePanelState {
  // Frames counted since FillResults while the results show; -1 once every star had its turn
  // (and before the first results).
  std::int32_t mResultsFrame = -1;
  CUIObject* mKillsContainer = nullptr;
  // What scripts set for the battle screen to show: the tooltip colour of the control being
  // drawn (the map's tooltip lines are mTileTooltipText); for the order whose CHECK_ FUNCTION runs, whether a
  // single click may give it and the priority of its icon; the rectangle the scenario UI drew
  // over (1024 x 768 units); the tile display (on, its textures, kept on in computer turns and
  // replays).
  std::uint32_t mUITooltipColour = 0xFFFFFFFFu;
  // What the scenario's interface drew this frame (1024 x 768 units), and whether it is drawing
  // now: only its own drawing counts, not an order button's label or the clock that place
  // themselves by it.
  KernelRect mScenarioUIRect{};
  std::uint8_t mScenarioUIDrawing = 0;
  CUIObject* mBonusButtons[BATTLE_MAX_BONUS_BUTTONS] = {};
  std::int32_t mBonusButtonCard[BATTLE_MAX_BONUS_BUTTONS] = {};
  std::uint32_t mBonusButtonCount = 0;
  // The interface the scenario draws is shown (toggled by its button); the camera and the
  // scenario interface's hide byte as they were when the briefing came up.
  std::uint8_t mInterfaceShown = 1;
  std::uint8_t mScenarioUIHidden = 0;
  std::uint8_t mScenarioUIHiddenBefore = 0;
  std::uint8_t mTipHold = 0;
  // Whether the screens under the briefing were last told to wait.
  std::uint8_t mBriefingScreensWaiting = 0;
  CUIObject* mCompass = nullptr;
  std::uint32_t mSideIcons[MAX_BATTLE_SIDES] = {};
};
