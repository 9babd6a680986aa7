#include "tools/headless/HeadlessPbemPlay.h"

#include "battle/BattleDisplay.h"
#include "battle/ComputerSides.h"
#include "battle/orders/ControllerPacer.h"
#include "tools/headless/HeadlessBattle.h"
#include "tools/headless/HeadlessTurnFiles.h"
#include "kernel/text/KernelText.h"

int PlayPbemHalfTurn(CHeadlessBattle& session, CComputerSides& sides, CControllerPacer& pacer, CReplayEndWatch& watch,
                     std::int32_t maxTicks, const std::function<bool()>& sendTurn,
                     const std::function<void()>& pressEndTurn, std::string& digest, int result) {
  CBattleDisplay& battle = session.Battle();
  bool ended = false;
  bool sent = false;
  battle.TurnFiles().SetTurnOrdersObserver([&](const std::vector<TOrderRecord>&) {
    sent = sendTurn();
    ended = true;
  });
  for (std::int32_t ticks = 0; !ended; ++ticks) {
    if (ticks > maxTicks) {
      digest += "watchdog: too many ticks in a turn\n";
      result = WorseHeadlessExit(result, HEADLESS_EXIT_WATCHDOG);
      break;
    }
    // A battle that ends in this half-turn ends it: the turn goes up as the game's last.
    if (battle.State().mWinner != NO_WINNER) {
      sent = sendTurn();
      ended = true;
      break;
    }
    watch.BeforeInput(battle);
    const bool computer = sides.BeforeInput();
    const TControllerStep step = pacer.BeforeInput(battle, !computer, !watch.Done());
    GiveControllerStep(battle, step, digest);
    if (step.action == CONTROLLER_END_TURN) pressEndTurn();
    // The turn that ended is the other player's to play on.
    if (ended) break;
    watch.BeforeUpdate(battle);
    battle.Update(true, true);
    watch.AfterUpdate(battle);
  }
  battle.TurnFiles().SetTurnOrdersObserver(nullptr);
  if (ended && !sent) result = WorseHeadlessExit(result, HEADLESS_EXIT_REFUSED);
  return result;
}

bool SendLastPbemTurn(CBattleDisplay& battle, std::string& digest) {
  const bool sent = SaveHeadlessTurn(battle);
  digest += KernelFormat("%s last turn %d end %s: side %d won\n", sent ? "sent" : "not sent", battle.State().mHalfTurn,
                         TurnEndHash(battle).c_str(), battle.State().mWinner);
  return sent;
}

int EndPbemBattle(CBattleDisplay& battle, bool over, std::string& digest, bool& sent, int result) {
  const std::int32_t winner = battle.State().mWinner;
  if (over) {
    digest += winner != NO_WINNER ? KernelFormat("game over: side %d won\n", winner) : "game over: no winner\n";
    return result;
  }
  if (winner == NO_WINNER) return -1;
  // This machine saw the end: the other player learns it from this turn, and the server closes
  // the game with it.
  sent = SendLastPbemTurn(battle, digest);
  return sent ? result : WorseHeadlessExit(result, HEADLESS_EXIT_REFUSED);
}
