#pragma once
// The battle screen's input in a window: its mouse, its keys for unit scripts and the order
// bar, made with the battle screen they serve. The game's input seam hands the messages the
// UI routes to the battle screen here; the presenter rebuilds the bar after each battle tick
// and the hover each frame.
#include "battleview/input/BattleKeyboard.h"
#include "battleview/input/BattleMouse.h"
#include "battleview/input/BattleOrderBar.h"
#include "battle/BattleDisplay.h"

#include <cstdint>

class CBattleDisplay;

class CBattleViewInput {
 public:
  explicit CBattleViewInput(CBattleDisplay& battle) : mBar(battle), mMouse(battle, mBar), mKeyboard(battle) {
    mMouse.editorClick = [&battle](std::uint32_t message, std::int32_t x, std::int32_t y, bool ctrl) {
      battle.EditMode().OnEditorClick(message, x, y, ctrl);
    };
  }

  bool HandleMouse(std::uint32_t message, std::int32_t x, std::int32_t y, std::uint32_t wParam) {
    return mMouse.HandleMouse(message, x, y, wParam);
  }
  bool HandleKeyboard(std::uint32_t message, std::uint32_t wParam) { return mKeyboard.HandleKeyboard(message, wParam); }
  // After each battle tick.
  void OnBattleTick() { mBar.Rebuild(mMouse.MouseX(), mMouse.MouseY()); }
  // Each frame of `frameMs`, before it is drawn: the edges pan the map, then the hover follows.
  void OnFrame(float frameMs) {
    mMouse.StepEdgeScroll(frameMs);
    mMouse.UpdateHoverTile();
  }

  CBattleOrderBar& Bar() { return mBar; }
  CBattleMouse& Mouse() { return mMouse; }

 private:
  CBattleOrderBar mBar;
  CBattleMouse mMouse;
  CBattleKeyboard mKeyboard;
};
