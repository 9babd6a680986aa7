#include "tools/headless/HeadlessPbemCoop.h"

#include "battle/BattleDisplay.h"
#include "battle/ComputerSides.h"
#include "battle/orders/ControllerLine.h"
#include "battle/orders/ControllerPacer.h"
#include "battle/seams/GameContext.h"
#include "data/ParserFile.h"
#include "game/campaign/CampaignEntry.h"
#include "kernel/text/KernelText.h"
#include "tools/headless/HeadlessBattle.h"
#include "tools/headless/HeadlessPbemPlay.h"
#include "tools/headless/HeadlessTurnFiles.h"

#include <utility>
#include <vector>

namespace {

// Where the battle stands in the co-operative round: a press of the end-turn button that
// changed it has ended the phase by itself.
std::int32_t RoundStep(const CBattleDisplay& battle) { return battle.State().mHalfTurn * 3 + battle.State().mCoopPhase; }

}  // namespace

int PlayCoopDownloadedGame(const THeadlessOptions& given, const TCampaignEntry& entry, const std::string& turn,
                           std::int32_t partner, CBattleLobby& lobby, std::string& digest, std::string& error,
                           bool& sent, bool over) {
  THeadlessOptions options = given;
  options.campaign = CampaignEntryFolder(entry);
  options.scenario = entry.scenario;
  options.gameMode = GAME_MODE_COOP;
  options.lobby = &lobby;
  // The computer's side is the computer's on both machines: the one that plays its phase, and
  // the one that replays it (its turn's start then plans as where it was played).
  options.aiSides = 2u;
  // Only this partner's orders are given here, on side 0; its chat is written as its partner's.
  CControllerPacer pacer(options.inputFrames);
  std::vector<TControllerChat> chat[2];
  if (!options.controllers[partner].empty()) {
    std::vector<TControllerLine> lines;
    if (!ReadControllerLines(options.controllers[partner], lines, error, &chat[partner])) return HEADLESS_EXIT_USAGE;
    pacer.SetLines(0, std::move(lines));
  }
  CHeadlessBattle session;
  if (!session.Set(options, error)) return HEADLESS_EXIT_USAGE;
  CBattleDisplay& battle = session.Battle();
  session.Begin();

  int result = HEADLESS_EXIT_OK;
  if (!turn.empty()) {
    CParserFile file(turn.data(), turn.size(), false, nullptr, PARSER_ERRORS_RETURN);
    if (file.HasError() || !battle.SaveGame().LoadBattle(file) || !battle.State().mHasInitialState) {
      digest += "received turn refused\n";
      return HEADLESS_EXIT_REFUSED;
    }
    const std::size_t orders = battle.State().mReplayOrders.size();
    const TReceivedReplay replay = ReplayReceivedTurn(battle, options.maxTicksPerTurn);
    // The other partner's phase was played at the half-turn this one's shares (partner 0's),
    // or two half-turns before this one's, the computer's phase between (partner 1's).
    const std::int32_t other = 1 - partner;
    digest += replay.outOfStep + ChatListLines(battle);
    digest += KernelFormat("received turn %d partner %d orders %zu end %s state %s\n",
                           battle.State().mHalfTurn - (other == 1 ? 2 : 0), other, orders, replay.endHash.c_str(),
                           replay.stateHash.c_str());
    if (!replay.ended) {
      digest += "watchdog: the replay did not end\n";
      return HEADLESS_EXIT_WATCHDOG;
    }
    if (!replay.outOfStep.empty()) result = HEADLESS_EXIT_OUT_OF_STEP;
  }
  if (const int end = EndPbemBattle(battle, over, digest, sent, result); end >= 0) return end;
  if (battle.State().mSideToMove != 0 || battle.State().mCoopPhase != partner) {
    digest += KernelFormat("no turn to play: side %d phase %d to move, winner %d\n", battle.State().mSideToMove,
                           battle.State().mCoopPhase, battle.State().mWinner);
    return result;
  }

  // This partner's phase, held (as the computer's after it) until its replay would end it on
  // the other machine (CReplayEndWatch); the end of the round's part played here hands it to
  // the lobby.
  CReplayEndWatch watch(false);
  watch.TurnBegins(battle);
  // After a received turn the phase began within the last update of its replay, and that
  // update ran the phase's first tick: the watch counts it as the replay of this phase would.
  if (!turn.empty()) watch.AfterUpdate(battle);
  const std::int32_t halfTurn = battle.State().mHalfTurn;
  const auto sendTurn = [&] {
    AddHeadlessChat(battle, chat, halfTurn);
    if (battle.State().mWinner != NO_WINNER) return sent = SendLastPbemTurn(battle, digest);
    sent = SaveHeadlessTurn(battle);
    digest += KernelFormat("%s turn %d partner %d end %s state %s\n", sent ? "sent" : "not sent", halfTurn, partner,
                           TurnEndHash(battle).c_str(), watch.Hash().c_str());
    return sent;
  };
  CComputerSides sides(battle, options.aiSides, [&session] { return session.AnswerYes(); });
  // A co-operative deployment ends with the phase, so it too waits for the watch. The second
  // partner's end of turn ends his phase by itself; a phase whose end asks first (the first
  // partner's, a deployment's) ends where the player says yes.
  const auto pressEndTurn = [&] {
    if (!watch.Done()) return;
    const std::int32_t before = RoundStep(battle);
    if (sides.PressEndTurn() && RoundStep(battle) == before) battle.EndTurn();
  };
  return PlayPbemHalfTurn(session, sides, pacer, watch, options.maxTicksPerTurn, sendTurn, pressEndTurn, digest,
                          result);
}
