#pragma once
// The sides the computer plays, as the battle's loop drives them from outside: the computer
// places no units, so its deployment ends at once through the end-turn button, and a battle
// with no player on either side is over once it has a winner (nobody reads its end-of-battle
// screen). The headless runner and the program's computer-only battles share it.
#include <cstdint>
#include <functional>

class CBattleDisplay;

class CComputerSides {
 public:
  // `answerYes` answers the question the battle asks last as a player pressing yes: false
  // when none waits.
  CComputerSides(CBattleDisplay& battle, std::uint32_t aiSides, std::function<bool()> answerYes);

  // The battle is not ended, and not won while nobody plays it.
  bool GoesOn() const;
  // Before a frame's input: true when the computer plays the side to move; its deployment
  // ends then.
  bool BeforeInput();
  // The end-turn button and a yes to what it asks: true when a question was answered.
  bool PressEndTurn();
  // After the loop: a battle with a winner is ended as the battle ends it.
  void EndAtWinner();

 private:
  CBattleDisplay& mBattle;
  std::uint32_t mAISides;
  std::function<bool()> mAnswerYes;
};
