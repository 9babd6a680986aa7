#include "tools/headless/HeadlessPbemPlay.h"

#include "battle/BattleDisplay.h"
#include "battle/ComputerSides.h"
#include "battle/orders/ControllerPacer.h"
#include "tools/headless/HeadlessBattle.h"
#include "tools/headless/HeadlessTurnFiles.h"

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
