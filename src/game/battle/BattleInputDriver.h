#pragma once
// A scripted player at the window, for tests: the lines of a controller file become the
// window messages a player's hand would give, posted between frames and read by the game as
// any others (the UI's routing, the battle's mouse, the order bar, the hot keys).
//
// The screens the game puts up around the battle are answered first, one click a frame gap,
// at the centre of their button once nothing covers it and no screen animates: a question
// with its OK, the briefing with its OK, the force screen with Done, the end-of-battle screen
// with OK, the results with F2 (a picture of them) and, once the picture is written, OK. On
// the force screen the force lines come first, one click a frame gap on the button of the
// line's squad template once the panel has laid it out: a left click buys a unit, a right
// click sells one.
//
// For each order the camera first looks halfway between the unit and its target (a click on
// the minimap, CControllerPacer::LookTile); in the next frame gap the unit is clicked at its
// tile's projected centre (after two right clicks that drop any selection and target) and the
// pointer goes to the target tile; in the one after that the target tile is clicked, and in
// the last the button of the line's FUNCTION in the order bar. With no line left in its
// half-turn the side's turn ends with Return. When the clicks happen is set by the battle's
// state and the frames drawn (CControllerPacer), never by the clock: the headless runner given
// --input-frames ORDER_FRAMES acts in the same frames and looks at the same tiles.
#include "battle/force/ForceLines.h"
#include "battle/orders/ControllerPacer.h"
#include "platform/os/WinMessages.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CBattleDisplay;
class CBattleMouse;
class CUIObject;

class CBattleInputDriver {
 public:
  // The frame gaps an order's clicks take after the look: the unit, the target, the button.
  static constexpr std::int32_t ORDER_FRAMES = 3;

  using MessageSink = std::function<void(const TWinMessage& message)>;
  // `lines`: side 0's orders; `force`: what side 0 buys and sells on the force screen;
  // `post` hands each message to the window's queue.
  CBattleInputDriver(std::vector<TControllerLine> lines, std::vector<TForceLine> force, MessageSink post);

  // After a frame is drawn (the pointer's picks see the camera as drawn): the messages of the
  // gap before the next frame. `computer`: the computer plays the side to move. A line whose
  // order is not offered adds its refusal to `digest`, as the runner's does.
  void AfterFrame(CBattleDisplay& battle, bool computer, std::string& digest);

  // A screen point whose pick hovers the tile and that the battle screen itself gets (no UI
  // object over it): the tile centre's projection, else the nearest such point around it;
  // false when the tile is not on the screen.
  static bool TilePoint(CBattleDisplay& battle, CBattleMouse& mouse, std::int32_t tileX, std::int32_t tileY,
                        std::int32_t& x, std::int32_t& y);
  // A screen point on the minimap that the battle screen gets and that the minimap turns into
  // the tile; false when there is none (no minimap, or it is covered).
  static bool MinimapPoint(CBattleDisplay& battle, std::int32_t tileX, std::int32_t tileY, std::int32_t& x,
                           std::int32_t& y);

 private:
  // True while a screen around the battle is up: its button is clicked when it can be.
  bool AnswerScreens(CBattleDisplay& battle);
  // A click at the centre of the UI object, when the object is there to take it; with
  // `anywhere`, at the first point of it (the centre, then across its lower half) that nothing
  // covers.
  bool ClickObject(CUIObject* object, bool right = false, bool anywhere = false);
  // The force screen's next click of the force lines; false once they are all clicked.
  bool TradeForce();
  void PlayOrder(CBattleDisplay& battle, const TControllerStep& step, std::string& digest);
  void Move(std::int32_t x, std::int32_t y);
  void Click(std::int32_t x, std::int32_t y, bool right);
  void PressKey(std::int32_t key, std::int32_t scanCode, std::int32_t character);

  CControllerPacer mPacer;
  MessageSink mPost;
  std::vector<TForceLine> mForce;
  // The force line being clicked and the clicks it has had.
  std::size_t mForceLine = 0;
  std::int32_t mForceClicks = 0;
  // Frames drawn since F2 asked for the results' picture; -1 before.
  std::int32_t mResultsPicture = -1;
};
