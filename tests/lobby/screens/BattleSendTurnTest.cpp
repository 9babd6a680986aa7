// A turn by mail leaves the battle as a player sends it, from the Send Turn button or the End
// Turn button, over the program's lobby and a recording transport: the battle stands still
// under the lobby's wait panel until the server answers; a taken turn leads back to the
// lobby, a failed one to the send-failure message with the turn still the player's to send.
#include "battle/BattleDisplay.h"
#include "battle/state/BattleStateAccess.h"
#include "data/FileBytes.h"
#include "data/StringStore.h"
#include "game/Game.h"
#include "game/GameFixture.h"
#include "game/GameText.h"
#include "lobby/screens/LoggedInLobby.h"
#include "lobby/LobbyReplies.h"
#include "battle/orders/OrderRecord.h"
#include "ui/manager/UIManager.h"
#include "ui/UITypes.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/state/BattleState.h"
#include "world/units/SquadTemplate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

class BattleSendTurnTest : public gametest::GameFixture {
 protected:
  // Ann's Crossroads, two units a side bought, begun as the last force step's receiver begins
  // it, and her deployment ended with Fight: her first turn is under way.
  CBattleDisplay& AnnsTurn(gametest::CLoggedInLobby& ann) {
    EXPECT_TRUE(ann.Start("CROSSROADS*CROSSROADS", false));
    CBattleDisplay& battle = *game->GetBattleDisplay();
    EXPECT_TRUE(battle.HasBattle());
    CBattleMap& map = *battle.GetMap();
    for (std::uint32_t side = 0; side < 2; ++side)
      for (std::uint32_t i = 0; i < 2 && i < map.mPlacementCount[side]; ++i) map.mPlacements[side][i].flags |= 1;
    ScreenState(battle).mForcePhase = 3;
    ScreenState(battle).mSideToMove = 0;
    battle.BeginBattle();
    ScreenState(battle).mForcePhase = 0;
    EXPECT_EQ(ScreenState(battle).mHalfTurn, 0);
    EXPECT_EQ(ScreenState(battle).mSideToMove, 0);
    battle.OnEndTurnButton();
    EXPECT_EQ(ScreenState(battle).mPhase, BATTLE_PHASE_TURNS);
    ann.transport.sent.clear();
    // The program's start makes the user folder's SAVES; this game was made without it.
    std::filesystem::create_directories(std::filesystem::path(gametest::UserFile("SAVES/TEMP.TMP")).parent_path());
    return battle;
  }
  bool Waiting(CBattleDisplay& battle) { return UI().IsScreenActive("LobbyTalking") && ScreenState(battle).mBattleInactive; }
  // The player's answer to the question on screen, with its OK or Cancel button.
  void AnswerConfirm(bool ok) {
    ASSERT_TRUE(UI().HasPendingConfirm());
    CUIEvent event;
    event.ID = UI().FindObject(ok ? "CONFIRMOK" : "CONFIRMCANCEL")->GetId().value;
    UI().HandleCommonEvent(&event);
  }
  std::string ErrorText() {
    CKString text;
    UI().FindObject("ERRORTEXT")->GetText(text);
    return uitest::Narrow(text.GetText());
  }
  static std::vector<std::string> Uploads(const gametest::CLoggedInLobby& player) {
    std::vector<std::string> bodies;
    for (const TLobbyCall& call : player.transport.sent)
      if (call.id == LOBBY_UPLOAD) bodies.push_back(call.body);
    return bodies;
  }
  // The user folder's SAVES refuses the turn file (a file stands where the folder should be),
  // or takes it again.
  static void RefuseTurnFiles(bool refuse) {
    const std::filesystem::path saves = std::filesystem::path(gametest::UserFile("SAVES/TEMP.TMP")).parent_path();
    std::filesystem::remove_all(saves);
    if (!refuse) {
      std::filesystem::create_directories(saves);
      return;
    }
    std::filesystem::create_directories(saves.parent_path());
    std::ofstream(saves) << "not a folder";
  }
  // The whole battle state, as a save would write it.
  static std::vector<uint8_t> StateBytes(CBattleDisplay& battle) {
    BattleState state;
    battle.StateStore().WriteBattleState(&state);
    return std::vector<uint8_t>(state.GetData(), state.GetData() + state.GetDataSize());
  }
  void Frames(CBattleDisplay& battle, int count) {
    for (int i = 0; i < count; ++i) battle.Update(true, true);
  }
  // The turn file as it went up: what follows its "[INITIAL]" line.
  std::string SentStartState() {
    std::vector<char> bytes;
    EXPECT_TRUE(ReadWholeFile(gametest::UserFile("SAVES/TEMP.TMP").c_str(), bytes));
    const std::string text(bytes.begin(), bytes.end());
    const size_t at = text.find("[INITIAL]");
    return at == std::string::npos ? std::string() : text.substr(at);
  }
};

// End Turn asks as Send Turn does; yes sends the turn with its orders, the battle waits under
// the wait panel, and the server's acceptance leads back to the lobby.
TEST_F(BattleSendTurnTest, AnEndOfTurnSendsTheTurnAndTheAcceptedTurnLeadsBackToTheLobby) {
  CGame& game = Make();
  gametest::CLoggedInLobby ann(game, "ann");
  CBattleDisplay& battle = AnnsTurn(ann);
  ScreenState(battle).mTurnTick = 7;

  battle.OnEndTurnButton();
  ASSERT_TRUE(UI().HasPendingConfirm()) << "the player is asked first";
  EXPECT_TRUE(ann.transport.sent.empty());
  EXPECT_NE(game.GetPendingRequest(), GAME_REQUEST_LOBBY) << "the turn is not left unsent";
  ASSERT_TRUE(game.AnswerConfirmYes());
  ASSERT_EQ(ann.transport.sent.size(), 1u);
  EXPECT_EQ(ann.transport.Last().id, LOBBY_UPLOAD);
  EXPECT_EQ(gametest::QueryValue(ann.transport.Last(), "PlayerNext"), "bob");
  EXPECT_FALSE(SentStartState().empty()) << "the turn's start goes with it";
  EXPECT_EQ(ScreenState(battle).mSideToMove, 0) << "the turn ends on the machine that replays it";

  // No answer yet: the battle stands still, its clock too.
  Frames(battle, 5);
  EXPECT_TRUE(Waiting(battle));
  EXPECT_EQ(ScreenState(battle).mTurnTick, 7);
  EXPECT_NE(game.GetPendingRequest(), GAME_REQUEST_LOBBY);

  ann.transport.Reply(LOBBY_UPLOAD, "33");
  Frames(battle, 1);
  EXPECT_FALSE(UI().IsScreenActive("LobbyTalking"));
  EXPECT_EQ(game.GetPendingRequest(), GAME_REQUEST_LOBBY);
  EXPECT_EQ(ScreenState(battle).mSendFailures, 0);
}

// A refused upload, one that got no reply and one the player stopped waiting for: the failure
// is shown, the battle is live again on the player's turn, and the turn sent again starts from
// the same state as before, however long the first try took.
TEST_F(BattleSendTurnTest, AFailedSendLeavesThePlayerOnHisTurnToSendItAgain) {
  CGame& game = Make();
  gametest::CLoggedInLobby ann(game, "ann");
  CBattleDisplay& battle = AnnsTurn(ann);
  struct Row {
    const char* what;
    const char* body;  // the server's reply; null for none, the player cancels
    int32_t status;
  };
  const Row rows[] = {
      {"the server refuses the turn", "7", 200},
      {"the upload gets no reply", "", 500},
      {"the server answers with nothing", "", 200},
      {"the player stops waiting", nullptr, 0},
  };
  std::string firstStart;
  int32_t failures = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ScreenState(battle).mTurnTick = 11 + failures;
    ASSERT_TRUE(battle.TurnFiles().SendTurnFile(false));
    EXPECT_TRUE(Waiting(battle));
    if (firstStart.empty()) firstStart = SentStartState();
    EXPECT_EQ(SentStartState(), firstStart);
    if (row.body) {
      ann.transport.Reply(LOBBY_UPLOAD, row.body, row.status);
    } else {
      ann.lobby.CancelUpload();
    }
    Frames(battle, 1);
    EXPECT_EQ(ScreenState(battle).mSendFailures, ++failures);
    EXPECT_FALSE(UI().IsScreenActive("LobbyTalking"));
    EXPECT_FALSE(ScreenState(battle).mBattleInactive);
    EXPECT_NE(game.GetPendingRequest(), GAME_REQUEST_LOBBY);
    if (UI().HasPendingConfirm()) UI().CloseConfirm();
    UI().HideScreen("Error");
    const int32_t tick = ScreenState(battle).mTurnTick;
    Frames(battle, 3);
    EXPECT_GT(ScreenState(battle).mTurnTick, tick) << "the battle runs again";
  }
}

// From the third failure the player is asked whether to try again: no keeps the turn his to
// send (he is told how), yes sends the very turn that failed, however the battle ran since,
// and the server's yes to it leads back to the lobby.
TEST_F(BattleSendTurnTest, TheThirdFailureAsksAndItsYesSendsTheSameTurnAgain) {
  CGame& game = Make();
  gametest::CLoggedInLobby ann(game, "ann");
  CBattleDisplay& battle = AnnsTurn(ann);
  for (int32_t failure = 1; failure <= 4; ++failure) {
    SCOPED_TRACE("failure " + std::to_string(failure));
    ASSERT_TRUE(battle.TurnFiles().SendTurnFile(false));
    ann.transport.Reply(LOBBY_UPLOAD, "7");
    Frames(battle, 1);
    ASSERT_EQ(UI().HasPendingConfirm(), failure >= 3) << "only from the third failure is he asked";
    if (failure == 3) {
      AnswerConfirm(false);
      EXPECT_EQ(ErrorText(), uitest::Narrow(GameString("IDS_MP_FAILEDCANCEL")));
      EXPECT_EQ(Uploads(ann).size(), 3u);
      EXPECT_FALSE(ScreenState(battle).mBattleInactive);
    }
    UI().HideScreen("Error");
  }
  const std::vector<std::string> failed = Uploads(ann);
  Frames(battle, 3);
  AnswerConfirm(true);
  const std::vector<std::string> sent = Uploads(ann);
  ASSERT_EQ(sent.size(), failed.size() + 1);
  EXPECT_EQ(sent.back(), failed.back()) << "the same turn goes again";
  EXPECT_TRUE(Waiting(battle));
  ann.transport.Reply(LOBBY_UPLOAD, "33");
  Frames(battle, 1);
  EXPECT_EQ(game.GetPendingRequest(), GAME_REQUEST_LOBBY);
  EXPECT_EQ(ScreenState(battle).mSendFailures, 0) << "the battle screen outlives the game: its next failure is a first";
}

// A co-op partner's phase that failed to go up has ended on his machine, its orders cleared
// for the next phase: End Turn, Send Turn and the retry of the third failure each send that
// phase again as it went the first time, and end no other phase.
TEST_F(BattleSendTurnTest, AFailedCoopPhaseGoesAgainAsItWasSaved) {
  CGame& game = Make();
  std::filesystem::create_directories(std::filesystem::path(gametest::UserFile("SAVES/TEMP.TMP")).parent_path());
  gametest::CLoggedInLobby ann(game, "ann");
  ASSERT_TRUE(ann.Start("<STONEBRIDGE*STONEBRIDGE", false));
  CBattleDisplay& battle = *game.GetBattleDisplay();
  ASSERT_EQ(ScreenState(battle).mCoopPhase, 0);
  battle.OnEndTurnButton();
  AnswerConfirm(true);
  ASSERT_EQ(Uploads(ann).size(), 1u);
  const std::string phase = Uploads(ann).front();
  const int32_t coopPhase = ScreenState(battle).mCoopPhase, halfTurn = ScreenState(battle).mHalfTurn;
  ASSERT_EQ(coopPhase, 1) << "her phase has ended here";

  struct Row {
    const char* what;
    void (*press)(CBattleDisplay&);  // after the failure; null: the retry question's yes
  };
  const Row rows[] = {
      {"End Turn", [](CBattleDisplay& b) { b.OnEndTurnButton(); }},
      {"Send Turn", [](CBattleDisplay& b) { b.TurnFiles().AskToSendTurn(); }},
      {"the retry of the third failure", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ann.transport.Reply(LOBBY_UPLOAD, "7");
    Frames(battle, 1);
    EXPECT_FALSE(ScreenState(battle).mBattleInactive);
    if (row.press) {
      EXPECT_FALSE(UI().HasPendingConfirm());
      UI().HideScreen("Error");
      Frames(battle, 2);
      row.press(battle);
    }
    AnswerConfirm(true);
    const std::vector<std::string> sent = Uploads(ann);
    EXPECT_EQ(sent.back(), phase);
    EXPECT_TRUE(Waiting(battle));
    EXPECT_EQ(ScreenState(battle).mCoopPhase, coopPhase);
    EXPECT_EQ(ScreenState(battle).mHalfTurn, halfTurn);
  }
  ann.transport.Reply(LOBBY_UPLOAD, "33");
  Frames(battle, 1);
  EXPECT_EQ(game.GetPendingRequest(), GAME_REQUEST_LOBBY);
  EXPECT_EQ(Uploads(ann).size(), 4u);
}

// A co-op partner's phase whose turn file the user folder refused at its end is not lost: he
// is told, the phase stays his to send, End Turn sends nothing while the folder still refuses
// it and, once the folder takes it, sends the phase as it would have gone at once, which the
// other partner takes up in step.
TEST_F(BattleSendTurnTest, ACoopPhaseTheFolderRefusedGoesOnceTheFolderTakesIt) {
  const std::string coop = "<STONEBRIDGE*STONEBRIDGE";
  CGame& game = Make();
  std::vector<std::string> phases;
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "the folder refuses the file at first" : "the folder takes the file");
    game.SetPendingRequest(0);
    RefuseTurnFiles(false);
    gametest::CLoggedInLobby ann(game, "ann");
    ASSERT_TRUE(ann.Start(coop, false));
    CBattleDisplay& battle = *game.GetBattleDisplay();
    ASSERT_EQ(ScreenState(battle).mCoopPhase, 0);
    RefuseTurnFiles(refused);
    for (int32_t press = 0; refused && press < 2; ++press) {
      battle.OnEndTurnButton();
      AnswerConfirm(true);
      EXPECT_TRUE(Uploads(ann).empty());
      EXPECT_EQ(ErrorText(), uitest::Narrow(GameString("IDS_MP_FAILEDWRITESEND")));
      EXPECT_FALSE(ScreenState(battle).mBattleInactive);
      EXPECT_EQ(ScreenState(battle).mCoopPhase, 1) << "her phase has ended here once";
      UI().HideScreen("Error");
      Frames(battle, 2);
    }
    RefuseTurnFiles(false);
    battle.OnEndTurnButton();
    AnswerConfirm(true);
    const std::vector<std::string> sent = Uploads(ann);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(ScreenState(battle).mCoopPhase, 1);
    EXPECT_TRUE(Waiting(battle));
    EXPECT_FALSE(SentStartState().empty()) << "the file is in the folder";
    phases.push_back(sent.back());
    ann.transport.Reply(LOBBY_UPLOAD, "33");
    Frames(battle, 1);
    EXPECT_EQ(game.GetPendingRequest(), GAME_REQUEST_LOBBY);
  }
  ASSERT_EQ(phases.size(), 2u);
  EXPECT_TRUE(phases[1] == phases[0]) << "the phase goes as it would have gone at once";

  game.SetPendingRequest(0);
  gametest::CLoggedInLobby bob(game, "bob");
  ASSERT_TRUE(bob.Receive(coop, true, phases[1]));
  CBattleDisplay& battle = *game.GetBattleDisplay();
  for (int32_t frame = 0; frame < 5000 && ScreenState(battle).mReplayPosition != -1; ++frame) battle.Update(true, true);
  EXPECT_EQ(ScreenState(battle).mReplayPosition, -1);
  EXPECT_EQ(ScreenState(battle).mCoopPhase, 1);
  EXPECT_TRUE(gametest::LinesStartingWith("OOS").empty());
}

// The last turn of a battle goes with a message from the chat panel, its file carrying the
// turn's start. A send that fails, because the folder refuses the file or the server the turn,
// leaves the battle as the player left it: his orders played, the winner decided.
TEST_F(BattleSendTurnTest, AFailedMessageOnlySendLeavesTheBattleAsItWas) {
  CGame& game = Make();
  gametest::CLoggedInLobby ann(game, "ann");
  CBattleDisplay& battle = AnnsTurn(ann);
  // Her orders of the turn: the battle has run, and her first unit has spent all but one of
  // its points.
  Frames(battle, 5);
  battle.GetSide(0).mUnits[0].SetSquadDef(esaAP, 1);
  ScreenState(battle).mReplayOrders.push_back(TOrderRecord{});
  ScreenState(battle).mWinner = 0;
  const std::vector<uint8_t> played = StateBytes(battle);
  const size_t orders = ScreenState(battle).mReplayOrders.size();
  ASSERT_FALSE(played.empty());

  struct Row {
    const char* what;
    bool folderRefuses;
    const char* error;
  };
  const Row rows[] = {
      {"the folder refuses the file", true, "IDS_MP_FAILEDWRITESEND"},
      {"the server refuses the turn", false, "IDS_MP_FAILEDSEND"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RefuseTurnFiles(row.folderRefuses);
    battle.OnBattleEnded();
    ASSERT_TRUE(UI().IsScreenActive("MPCHAT")) << "the chat opens to send the last turn";
    battle.Chat().OnChatOK();
    if (!row.folderRefuses) {
      ASSERT_TRUE(Waiting(battle));
      ann.transport.Reply(LOBBY_UPLOAD, "7");
      // The update's step that takes the answer (the rest of its frame would run the battle on).
      battle.TurnFiles().WaitForLobbyAnswer();
    }
    EXPECT_EQ(ErrorText(), uitest::Narrow(GameString(row.error)));
    EXPECT_FALSE(ScreenState(battle).mBattleInactive);
    EXPECT_EQ(ScreenState(battle).mWinner, 0);
    EXPECT_EQ(ScreenState(battle).mReplayOrders.size(), orders);
    EXPECT_EQ(battle.GetSide(0).mUnits[0].GetSquadDef(esaAP), 1);
    EXPECT_TRUE(StateBytes(battle) == played) << "the battle stands as it was played";
    UI().HideScreen("Error");
  }
  EXPECT_EQ(Uploads(ann).size(), 1u);
}

// The turn as one program sends it, taken by the other player's program from his lobby: it
// replays from the state it began in, in step, and hands him the move in the next half-turn.
TEST_F(BattleSendTurnTest, ATurnSentByOneProgramReplaysInTheOtherAndHandsItTheMove) {
  CGame& game = Make();
  std::vector<char> turn;
  int32_t halfTurn = 0;
  {
    gametest::CLoggedInLobby ann(game, "ann");
    CBattleDisplay& battle = AnnsTurn(ann);
    halfTurn = ScreenState(battle).mHalfTurn;
    ScreenState(battle).mTurnTick = 5;
    ASSERT_TRUE(battle.TurnFiles().SendTurnFile(false));
    ASSERT_TRUE(ReadWholeFile(gametest::UserFile("SAVES/TEMP.TMP").c_str(), turn));
  }
  gametest::CLoggedInLobby bob(game, "bob");
  ASSERT_TRUE(bob.Start("CROSSROADS*CROSSROADS", true));
  ASSERT_TRUE(bob.host.StartGame("CROSSROADS*CROSSROADS", turn.data(), turn.size(), 1, false));
  CBattleDisplay& battle = *game.GetBattleDisplay();
  EXPECT_EQ(ScreenState(battle).mReplayPosition, -2) << "the received turn waits to be replayed";
  for (int frame = 0; frame < 400 && ScreenState(battle).mReplayPosition != -1; ++frame) battle.Update(true, true);
  EXPECT_EQ(ScreenState(battle).mReplayPosition, -1);
  EXPECT_EQ(ScreenState(battle).mSideToMove, 1);
  EXPECT_EQ(ScreenState(battle).mHalfTurn, halfTurn + 1);
  EXPECT_TRUE(gametest::LinesStartingWith("OOS").empty());
}

// The end of a battle by mail: in a game still running the last turn goes with a message (the
// chat panel opens to send it); a finished game the lobby started to watch its last turn
// leads back to the lobby, sending nothing.
TEST_F(BattleSendTurnTest, TheEndOfAFinishedGameLeadsBackToTheLobbyAndOfARunningOneSendsTheLastTurn) {
  CGame& game = Make();
  std::vector<char> turn;
  {
    gametest::CLoggedInLobby ann(game, "ann");
    CBattleDisplay& battle = AnnsTurn(ann);
    ASSERT_TRUE(battle.TurnFiles().SendTurnFile(false));
    ASSERT_TRUE(ReadWholeFile(gametest::UserFile("SAVES/TEMP.TMP").c_str(), turn));
  }
  for (const bool over : {false, true}) {
    SCOPED_TRACE(over ? "a finished game" : "a running game");
    game.SetPendingRequest(0);
    gametest::CLoggedInLobby bob(game, "bob");
    ASSERT_TRUE(bob.Start("CROSSROADS*CROSSROADS", true));
    ASSERT_TRUE(bob.host.StartGame("CROSSROADS*CROSSROADS", turn.data(), turn.size(), 1, over));
    CBattleDisplay& battle = *game.GetBattleDisplay();
    ScreenState(battle).mWinner = 1;
    battle.OnBattleEnded();
    EXPECT_EQ(game.GetPendingRequest() == GAME_REQUEST_LOBBY, over);
    EXPECT_EQ(ScreenState(battle).mChatSendMode != 0, !over);
    EXPECT_TRUE(std::none_of(bob.transport.sent.begin(), bob.transport.sent.end(),
                             [](const TLobbyCall& call) { return call.id == LOBBY_UPLOAD; }));
  }
}

// The battle ends on the machine that plays its last turn: once the player has seen the results,
// that turn goes up whole (with the state it began in), passing the move, with the game over, so
// that the server closes the game for both. The other player's program takes it as a finished
// game: its replay ends the battle with the same winner on the end-of-battle screen, and its end
// leads back to the lobby, sending nothing.
TEST_F(BattleSendTurnTest, TheLastTurnGoesUpWithTheGameOverAndTheOtherPlayerWatchesItToTheSameEnd) {
  CGame& game = Make();
  std::vector<char> turn;
  {
    gametest::CLoggedInLobby ann(game, "ann");
    CBattleDisplay& battle = AnnsTurn(ann);
    Frames(battle, 3);
    battle.Surrender();
    ASSERT_EQ(ScreenState(battle).mWinner, 1) << "Ann gave up: Bob has won";
    battle.OnBattleEnded();
    ASSERT_TRUE(UI().IsScreenActive("MPCHAT")) << "the chat opens to send the last turn";
    battle.Chat().OnChatOK();
    ASSERT_EQ(Uploads(ann).size(), 1u);
    const TLobbyCall& call = ann.transport.Last();
    EXPECT_EQ(gametest::QueryValue(call, "GameOver"), "1");
    EXPECT_EQ(gametest::QueryValue(call, "PlayerNext"), "bob");
    EXPECT_EQ(gametest::QueryValue(call, "SideNext"), "1");
    EXPECT_FALSE(SentStartState().empty()) << "the whole turn, with the state it began in";
    ASSERT_TRUE(ReadWholeFile(gametest::UserFile("SAVES/TEMP.TMP").c_str(), turn));
    ann.transport.Reply(LOBBY_UPLOAD, "33");
    Frames(battle, 1);
    EXPECT_EQ(game.GetPendingRequest(), GAME_REQUEST_LOBBY);
  }
  game.SetPendingRequest(0);
  gametest::CLoggedInLobby bob(game, "bob");
  ASSERT_TRUE(bob.Start("CROSSROADS*CROSSROADS", true));
  ASSERT_TRUE(bob.host.StartGame("CROSSROADS*CROSSROADS", turn.data(), turn.size(), 1, true));
  CBattleDisplay& battle = *game.GetBattleDisplay();
  for (int frame = 0; frame < 2000 && !UI().IsScreenActive("EndBattle"); ++frame) battle.Update(true, true);
  EXPECT_EQ(ScreenState(battle).mWinner, 1);
  EXPECT_TRUE(UI().IsScreenActive("EndBattle")) << "the end of the battle is shown";
  battle.OnBattleEnded();
  EXPECT_EQ(game.GetPendingRequest(), GAME_REQUEST_LOBBY);
  EXPECT_TRUE(std::none_of(bob.transport.sent.begin(), bob.transport.sent.end(),
                           [](const TLobbyCall& call) { return call.id == LOBBY_UPLOAD; }));
}

// A co-op game by mail, each partner on his own machine: the end of a partner's phase sends
// it to the other partner (the second partner's with the computer's phase that follows it),
// the battle waits for the server, and the server's yes leads back to the lobby. The receiver
// takes the turn up where it stands; its replay sends nothing.
TEST_F(BattleSendTurnTest, EachPartnersEndOfTurnSendsHisPhaseToTheOtherPartner) {
  struct Row {
    const char* what;
    bool bob;
    int32_t phase;  // the battle's, as the partner's phase begins
    bool asks;      // End Turn asks first
  };
  const Row rows[] = {
      {"ann ends her deployment", false, BATTLE_PHASE_DEPLOYMENT, true},
      {"bob ends his deployment", true, BATTLE_PHASE_DEPLOYMENT, true},
      {"ann ends her first phase", false, BATTLE_PHASE_TURNS, true},
      {"bob ends his phase, and the computer's follows", true, BATTLE_PHASE_TURNS, false},
  };
  const std::string coop = "<STONEBRIDGE*STONEBRIDGE";
  CGame& game = Make();
  std::filesystem::create_directories(std::filesystem::path(gametest::UserFile("SAVES/TEMP.TMP")).parent_path());
  const auto uploads = [](const gametest::CLoggedInLobby& player) {
    return std::count_if(player.transport.sent.begin(), player.transport.sent.end(),
                         [](const TLobbyCall& call) { return call.id == LOBBY_UPLOAD; });
  };
  // The received turn replays to its end; no upload goes meanwhile.
  const auto replay = [&](gametest::CLoggedInLobby& player, CBattleDisplay& battle) {
    player.transport.sent.clear();
    for (int32_t frame = 0; frame < 5000 && ScreenState(battle).mReplayPosition != -1; ++frame) battle.Update(true, true);
    EXPECT_EQ(ScreenState(battle).mReplayPosition, -1);
    EXPECT_EQ(uploads(player), 0);
  };
  std::string turn;
  int32_t firstPhaseTurn = -1;
  // The server lists the game one turn on after each upload that passes the move.
  int32_t listed = 5;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    game.SetPendingRequest(0);
    gametest::CLoggedInLobby player(game, row.bob ? "bob" : "ann");
    ASSERT_TRUE(turn.empty() ? player.Start(coop, row.bob) : player.Receive(coop, row.bob, turn, listed));
    CBattleDisplay& battle = *game.GetBattleDisplay();
    replay(player, battle);
    ASSERT_EQ(ScreenState(battle).mSideToMove, 0);
    ASSERT_EQ(ScreenState(battle).mCoopPhase, row.bob ? 1 : 0);
    ASSERT_EQ(ScreenState(battle).mPhase, row.phase);
    if (row.phase == BATTLE_PHASE_TURNS && !row.bob) firstPhaseTurn = ScreenState(battle).mHalfTurn;

    battle.OnEndTurnButton();
    EXPECT_EQ(UI().HasPendingConfirm(), row.asks);
    if (row.asks) {
      EXPECT_EQ(uploads(player), 0) << "nothing goes before the player says yes";
      ASSERT_TRUE(game.AnswerConfirmYes());
    } else {
      // The computer's phase is played here first, and goes with his.
      EXPECT_EQ(ScreenState(battle).mCoopPhase, 2);
      for (int32_t frame = 0; frame < 3000 && uploads(player) == 0; ++frame) battle.Update(true, true);
    }
    ASSERT_EQ(uploads(player), 1);
    EXPECT_EQ(gametest::QueryValue(player.transport.Last(), "PlayerNext"), row.bob ? "ann" : "bob");
    turn = player.transport.Last().body;
    EXPECT_FALSE(SentStartState().empty()) << "the phase's start goes with it";

    Frames(battle, 3);
    EXPECT_TRUE(Waiting(battle));
    EXPECT_NE(game.GetPendingRequest(), GAME_REQUEST_LOBBY);
    player.transport.Reply(LOBBY_UPLOAD, "33");
    Frames(battle, 1);
    EXPECT_FALSE(UI().IsScreenActive("LobbyTalking"));
    EXPECT_EQ(game.GetPendingRequest(), GAME_REQUEST_LOBBY);
    EXPECT_EQ(uploads(player), 1);
    ++listed;
  }

  // Ann takes up bob's phase and the computer's, and stands on her phase of the next round.
  game.SetPendingRequest(0);
  gametest::CLoggedInLobby ann(game, "ann");
  ASSERT_TRUE(ann.Receive(coop, false, turn, listed));
  CBattleDisplay& battle = *game.GetBattleDisplay();
  // Bob's end of his phase (he gave no orders), then the orders of the computer's phase.
  ASSERT_GE(ScreenState(battle).mReplayOrders.size(), 2u) << "the computer's orders came with bob's";
  EXPECT_EQ(ScreenState(battle).mReplayOrders.front().kind, ORDER_KIND_TURN_CONTROL);
  EXPECT_EQ(ScreenState(battle).mReplayOrders.front().function, ORDER_TURN_CONTROL_COOP_END);
  replay(ann, battle);
  EXPECT_EQ(ScreenState(battle).mSideToMove, 0);
  EXPECT_EQ(ScreenState(battle).mCoopPhase, 0);
  EXPECT_EQ(ScreenState(battle).mHalfTurn, firstPhaseTurn + 2);
  EXPECT_FALSE(ScreenState(battle).mBattleInactive);
  EXPECT_TRUE(gametest::LinesStartingWith("OOS").empty());
}

}  // namespace

// A game by mail played on over the program's lobby: each machine keeps what the turn it sent
// ended with and the chat as it stood, and takes the other player's answer only where it starts
// there, its chat adding lines of the sender alone, one a turn. A forged answer (the other side's
// units dead, an old turn again, a line in the receiver's name or one of his erased, more lines
// than a turn carries) is refused with a box and starts nothing; the honest answer goes on as
// before.
class ReceivedTurnCheckTest : public BattleSendTurnTest {
 protected:
  static constexpr const char* kEntry = "CROSSROADS*CROSSROADS";

  void SetUp() override { std::filesystem::remove_all(gametest::UserFile("SAVES/SENT")); }
  void TearDown() override { std::filesystem::remove_all(gametest::UserFile("SAVES/SENT")); }

  // The turn on screen with a chat line of its player, sent and taken by the server; the
  // body as it went up.
  std::string SendAndTake(gametest::CLoggedInLobby& player, CBattleDisplay& battle, const char16_t* line) {
    TChatMessage message;
    message.side = player.lobby.GetLocalSide();
    message.text = line;
    ScreenState(battle).mChatMessages.push_back(std::move(message));
    EXPECT_TRUE(battle.TurnFiles().SendTurnFile(false));
    player.transport.Reply(LOBBY_UPLOAD, "33");
    Frames(battle, 1);
    const std::vector<std::string> bodies = Uploads(player);
    return bodies.empty() ? std::string() : bodies.back();
  }
  // The player's download of the game listed at `turnNum` with `body`; the battle when it
  // began to replay the turn, else null (and the box on screen says why).
  CBattleDisplay* Receive(gametest::CLoggedInLobby& player, bool bob, const std::string& body, int32_t turnNum) {
    UI().HideScreen("Error");
    if (!player.Receive(kEntry, bob, body, turnNum) || UI().IsScreenActive("Error")) return nullptr;
    CBattleDisplay* battle = game->GetBattleDisplay();
    return battle && ScreenState(battle).mReplayPosition == -2 ? battle : nullptr;
  }
  // The received turn replayed to its end.
  void Replay(CBattleDisplay& battle) {
    for (int frame = 0; frame < 400 && ScreenState(battle).mReplayPosition != -1; ++frame) battle.Update(true, true);
    EXPECT_EQ(ScreenState(battle).mReplayPosition, -1);
  }
  std::string Text(const char* tag) { return uitest::Narrow(gStringStore->GetString(tag)); }
  static std::vector<std::string> ChatLines(const CBattleDisplay& battle) {
    std::vector<std::string> lines;
    for (const TChatMessage& message : battle.State().mChatMessages)
      lines.push_back(std::to_string(message.side) + " " + uitest::Narrow(message.text.GetText()));
    return lines;
  }
};

TEST_F(ReceivedTurnCheckTest, OnlyTheAnswerThatStartsWhereTheSentTurnEndedIsTaken) {
  CGame& game = Make();
  std::string first, second, third;
  {
    gametest::CLoggedInLobby ann(game, "ann");
    first = SendAndTake(ann, AnnsTurn(ann), u"good luck");
  }
  {
    gametest::CLoggedInLobby bob(game, "bob");
    ASSERT_TRUE(bob.Start(kEntry, true));
    CBattleDisplay* battle = Receive(bob, true, first, 6);
    ASSERT_TRUE(battle) << ErrorText();
    Replay(*battle);
    second = SendAndTake(bob, *battle, u"you too");
  }
  {
    gametest::CLoggedInLobby ann(game, "ann");
    CBattleDisplay* battle = Receive(ann, false, second, 7);
    ASSERT_TRUE(battle) << "the honest answer is taken: " << ErrorText();
    EXPECT_EQ(ChatLines(*battle), (std::vector<std::string>{"0 good luck", "1 you too"}));
    Replay(*battle);
    ASSERT_EQ(ScreenState(battle).mSideToMove, 0);
    third = SendAndTake(ann, *battle, u"your move");
    ASSERT_TRUE(std::filesystem::exists(gametest::UserFile("SAVES/SENT/G44S0.TXT")));
  }

  // Bob's answers to Ann's second turn: the honest one and the forged ones, each made on his
  // machine from the turn as he received it, with what it kept of his own turn before.
  const std::string bobsRecord = gametest::UserFile("SAVES/SENT/G44S1.TXT");
  std::vector<char> kept;
  ASSERT_TRUE(ReadWholeFile(bobsRecord.c_str(), kept));
  const auto answer = [&](const std::function<void(CBattleDisplay&)>& forge) {
    std::ofstream(bobsRecord, std::ios::binary).write(kept.data(), static_cast<std::streamsize>(kept.size()));
    gametest::CLoggedInLobby bob(game, "bob");
    CBattleDisplay* battle = Receive(bob, true, third, 8);
    EXPECT_TRUE(battle) << "Ann's turn answers Bob's: " << ErrorText();
    if (!battle) return std::string();
    Replay(*battle);
    forge(*battle);
    return SendAndTake(bob, *battle, u"here it comes");
  };
  const std::string honest = answer([](CBattleDisplay&) {});
  // A forged start: the state the answer says it began from, changed in one field.
  const auto start = [&](const std::function<void(CBattleDisplay&)>& change) {
    return answer([&](CBattleDisplay& battle) {
      BattleState played;
      battle.StateStore().WriteBattleStateAside(played);
      battle.TurnFiles().RestoreTurnStart();
      change(battle);
      battle.StateStore().GetStore().Free();
      battle.StateStore().WriteBattleState();
      battle.StateStore().ReadBattleState(&played, true);
    });
  };
  const struct {
    const char* name;
    std::string body;
  } forged[] = {
      {"the other side's units dead at the start",
       answer([](CBattleDisplay& battle) {
         CSide& side = battle.GetSide(0);
         for (std::uint32_t i = 0; i < side.mUnitCount; ++i) side.mUnits[i].mDead = 1;
         battle.StateStore().GetStore().Free();
         battle.StateStore().WriteBattleState();
       })},
      {"the sender the winner at the start", start([](CBattleDisplay& battle) { ScreenState(battle).mWinner = 1; })},
      {"another seed at the start", start([](CBattleDisplay& battle) { battle.GetCombat()->mSeed ^= 0x5A5Au; })},
      {"the receiver's units crippled at the start",
       start([](CBattleDisplay& battle) {
         CSide& side = battle.GetSide(0);
         for (std::uint32_t i = 0; i < side.mUnitCount; ++i) {
           side.mUnits[i].SetSquadDef(esaAP, 0);
           side.mUnits[i].SetSquadDef(esaLOS, 0);
         }
       })},
      {"the sender's units with ten times their action points",
       start([](CBattleDisplay& battle) {
         CSide& side = battle.GetSide(1);
         for (std::uint32_t i = 0; i < side.mUnitCount; ++i)
           side.mUnits[i].SetSquadDef(esaAP, 10 * side.mUnits[i].GetBaseSquadDef(esaAP));
       })},
      {"an old turn again", second},
      {"a line in the receiver's name", answer([](CBattleDisplay& battle) {
         TChatMessage message;
         message.side = 0;
         message.text = u"I resign, bob wins";
         ScreenState(battle).mChatMessages.push_back(std::move(message));
       })},
      {"the receiver's line erased",
       answer([](CBattleDisplay& battle) { ScreenState(battle).mChatMessages.erase(ScreenState(battle).mChatMessages.begin()); })},
      {"a second line of the sender's own", answer([](CBattleDisplay& battle) {
         TChatMessage message;
         message.side = 1;
         message.text = u"and another word";
         ScreenState(battle).mChatMessages.push_back(std::move(message));
       })},
      // Refused at the count, before a line of it is read. Lines of 11 characters keep the
      // turn within what a download inflates and a turn's text holds for its size.
      {"120,000 lines of the sender's own", answer([](CBattleDisplay& battle) {
         TChatMessage message;
         message.side = 1;
         message.text = u"flood line!";
         ScreenState(battle).mChatMessages.resize(ScreenState(battle).mChatMessages.size() + 120000, message);
       })},
  };
  gametest::CLoggedInLobby ann(game, "ann");
  for (const auto& row : forged) {
    SCOPED_TRACE(row.name);
    ASSERT_FALSE(row.body.empty());
    EXPECT_EQ(Receive(ann, false, row.body, 9), nullptr) << "no replay starts";
    EXPECT_TRUE(UI().IsScreenActive("Error"));
    EXPECT_EQ(ErrorText(), Text("IDS_MP_TURN_REFUSED"));
  }

  // The honest answer, listed at another turn than the next, is out of step with the lobby.
  EXPECT_EQ(Receive(ann, false, honest, 12), nullptr);
  EXPECT_EQ(ErrorText(), Text("IDS_MP_TURN_OUT_OF_STEP"));

  // And at the next turn it is taken with the chat as both wrote it.
  CBattleDisplay* battle = Receive(ann, false, honest, 9);
  ASSERT_TRUE(battle) << ErrorText();
  EXPECT_EQ(ChatLines(*battle),
            (std::vector<std::string>{"0 good luck", "1 you too", "0 your move", "1 here it comes"}));
  Replay(*battle);
  EXPECT_TRUE(gametest::LinesStartingWith("OOS").empty());
}
