#pragma once
// The battle screen's keys for unit scripts: while a unit of the side to move is selected,
// standing and the battle idle, each key pressed is offered to every KEYBOARD_ FUNCTION of its
// script, in script order, with the key's code and the unit's id.
#include <cstdint>

class CBattleDisplay;

// The code a script gets for a virtual key: Delete 0, F1..F8 1..8, any other its own code.
std::int32_t BattleKeyCode(std::uint32_t virtualKey);

class CBattleKeyboard {
 public:
  explicit CBattleKeyboard(CBattleDisplay& battle) : mBattle(battle) {}
  // A keyboard message routed to the battle screen: only a key press acts; never takes it.
  bool HandleKeyboard(std::uint32_t message, std::uint32_t wParam);

 private:
  CBattleDisplay& mBattle;
};
