#pragma once
// When a scripted player acts: before each frame's input it says which controller line is due
// and how far its input has come, or that the turn may end. An order takes input over a fixed
// number of frames (what its clicks take in a window: the unit, the target, then the order's
// button): it begins on a frame where the battle takes input and is given that many frames
// later if the battle still does, each frame between taking input too; a frame without input
// starts it again. Nothing is given before the battle's first frame has been shown. A side
// with no line left in its half-turn ends the turn once the battle
// lets it. The headless runner and the program's input driver share it, so that both act in
// the same frames.
#include "battle/orders/ControllerLine.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CBattleDisplay;

enum EControllerAction : std::int32_t {
  CONTROLLER_IDLE,      // nothing this frame
  CONTROLLER_ORDER,     // `line`'s input, at frame `frame` of it; given at the last frame
  CONTROLLER_END_TURN,  // the end-turn key
};

struct TControllerStep {
  EControllerAction action = CONTROLLER_IDLE;
  const TControllerLine* line = nullptr;
  std::int32_t frame = 0;  // 0 the first frame of the order's input
  bool give = false;       // the order is given in this frame (frame == the order's frames)
  // With frames of input, a player at a window first looks at the order (the camera over
  // LookTile's tile) and clicks its unit in the frame after; without, both in the only frame.
  bool look = false;
  bool select = false;
};

class CControllerPacer {
 public:
  // `orderFrames`: the frames from an order's first input to the frame it is given in.
  explicit CControllerPacer(std::int32_t orderFrames = 0) : mOrderFrames(orderFrames < 0 ? 0 : orderFrames) {}

  void SetLines(std::int32_t side, std::vector<TControllerLine> lines);

  // Before a frame's input. `player`: a scripted player moves (not the computer); `holdEnd`:
  // the caller keeps the turn from ending this frame.
  TControllerStep BeforeInput(CBattleDisplay& battle, bool player, bool holdEnd);

  // The tile a player looks at before an order's clicks: halfway between the unit and its
  // target, so that both are on the screen. False when the unit is not in the battle.
  static bool LookTile(CBattleDisplay& battle, const TControllerLine& line, std::int32_t& x, std::int32_t& y);
  // The look: the camera's target on the tile's centre, where a click on the minimap puts it.
  static void LookAt(CBattleDisplay& battle, std::int32_t x, std::int32_t y);

 private:
  std::vector<TControllerLine> mLines[2];
  std::size_t mNext[2] = {0, 0};
  std::int32_t mOrderFrames = 0;
  std::int32_t mProgress = 0;  // frames in a row the current line has had input
  std::int32_t mHalfTurn = -1;
};
