#pragma once
// A scripted player at the window, for tests: the lines of a controller file become the
// window messages a player's hand would give, posted between frames and read by the game as
// any others (the UI's routing, the battle's mouse, the order bar, the hot keys). For each
// order the unit is clicked at its tile's projected centre (after two right clicks that drop
// any selection and target), the pointer goes to the target tile; in the next frame gap the
// target tile is clicked, and in the one after that the button of the line's FUNCTION in the
// order bar. With no line left in its half-turn the side's turn ends with Return. When the
// clicks happen is set by the battle's state and the frames drawn (CControllerPacer), never by
// the clock: the headless runner given --input-frames ORDER_FRAMES acts in the same frames.
//
// Each frame gap is one step of the line being played; a later kind of line (a click on a UI
// object by its name, say) becomes another step built from the same clicks and keys.
#include "battle/orders/ControllerPacer.h"
#include "platform/win/WinMessages.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CBattleDisplay;
class CBattleMouse;

class CBattleInputDriver {
 public:
  // The frame gaps an order's clicks take after the first: the target, then the button.
  static constexpr std::int32_t ORDER_FRAMES = 2;

  using MessageSink = std::function<void(const TWinMessage& message)>;
  // `lines`: side 0's orders; `post` hands each message to the window's queue.
  CBattleInputDriver(std::vector<TControllerLine> lines, MessageSink post);

  // After a frame is drawn (the pointer's picks see the camera as drawn): the messages of the
  // gap before the next frame. `computer`: the computer plays the side to move. A line whose
  // order is not offered adds its refusal to `digest`, as the runner's does.
  void AfterFrame(CBattleDisplay& battle, bool computer, std::string& digest);

  // A screen point whose pick hovers the tile and that the battle screen itself gets (no UI
  // object over it): the tile centre's projection, else the nearest such point around it;
  // false when the tile is not on the screen.
  static bool TilePoint(CBattleDisplay& battle, CBattleMouse& mouse, std::int32_t tileX, std::int32_t tileY,
                        std::int32_t& x, std::int32_t& y);

 private:
  void PlayOrder(CBattleDisplay& battle, const TControllerStep& step, std::string& digest);
  void Move(std::int32_t x, std::int32_t y);
  void Click(std::int32_t x, std::int32_t y, bool right);
  void PressReturn();

  CControllerPacer mPacer;
  MessageSink mPost;
};
