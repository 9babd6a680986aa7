// The program's lobby host names the side that sends a turn: the lobby's upload builds its
// next player and side from it. Games are started by the game object from their lobby entries
// (the co-operative Stone Bridge, the Crossroads for two players), the battle stands where
// its turn goes up, and the lobby's upload request is read back.
#include "battle/BattleDisplay.h"
#include "battle/state/BattleStateAccess.h"
#include "game/battle/GameBattleSeams.h"
#include "game/Game.h"
#include "game/GameFixture.h"
#include "lobby/screens/LoggedInLobby.h"
#include "lobby/LanLobby.h"
#include "lobby/LobbyReplies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using gametest::CLoggedInLobby;
using gametest::QueryValue;

using LobbyGameHostTest = gametest::GameFixture;

// A co-operative turn goes to the other partner: partner 0's after her phase to partner 1,
// partner 1's (the computer's phase played after his) back to partner 0, whatever side and
// phase the battle has come to; a chat-only turn keeps the move with the partner who sent
// it. A game for two players goes by its battle's side to move. The server keeps 2 - SideNext
// as the side to move, which the receiving machine compares with the partner (or side) its
// file hands the move to.
TEST_F(LobbyGameHostTest, AnUploadHandsTheMoveToTheOtherPartnerOrTheOtherSide) {
  struct Row {
    const char* what;
    const char* entry;
    bool bob;
    int32_t sideToMove;  // the battle's, as the turn goes up
    int32_t coopPhase;
    bool chatOnly;
    const char* playerNext;
    const char* sideNext;
  };
  const char* coop = "<STONEBRIDGE*STONEBRIDGE";
  const char* versus = "CROSSROADS*CROSSROADS";
  const Row rows[] = {
      {"partner 0 ends her phase", coop, false, 0, 1, false, "bob", "1"},
      {"partner 0 sends before the phase moves on", coop, false, 0, 0, false, "bob", "1"},
      {"partner 0 chats", coop, false, 0, 0, true, "ann", "2"},
      {"partner 1 ends his phase and the computer's", coop, true, 0, 0, false, "ann", "2"},
      {"partner 1 sends in the computer's phase", coop, true, 1, 2, false, "ann", "2"},
      {"partner 1 chats", coop, true, 0, 1, true, "bob", "1"},
      {"side 0 ends its turn", versus, false, 0, 0, false, "bob", "1"},
      {"side 1 ends its turn", versus, true, 1, 0, false, "ann", "2"},
      {"side 1 chats", versus, true, 1, 0, true, "bob", "1"},
  };
  CGame& game = Make();
  const std::vector<uint8_t> turn(300, 'T');
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CLoggedInLobby player(game, row.bob ? "bob" : "ann");
    ASSERT_TRUE(player.Start(row.entry, row.bob));
    CBattleDisplay* battle = game.GetBattleDisplay();
    ASSERT_TRUE(battle && battle->HasBattle());
    EXPECT_EQ(game.GetGameType(), row.entry == coop ? 3 : 2);
    ScreenState(battle).mSideToMove = row.sideToMove;
    ScreenState(battle).mCoopPhase = row.coopPhase;
    player.transport.sent.clear();
    ASSERT_TRUE(player.lobby.SendTurn(turn, row.chatOnly, false));
    ASSERT_EQ(player.transport.sent.size(), 1u);
    const TLobbyCall& call = player.transport.Last();
    EXPECT_EQ(call.id, LOBBY_UPLOAD);
    EXPECT_EQ(QueryValue(call, "PlayerNext"), row.playerNext);
    EXPECT_EQ(QueryValue(call, "SideNext"), row.sideNext);
  }
}

namespace {

// Side 0's units the next-unit key walks through on this machine, by index.
std::vector<int32_t> WalkedUnits(CBattleDisplay& battle) {
  std::vector<int32_t> units;
  for (int32_t at = battle.NextSelectableUnit(1, 0, -1); at >= 0 && (units.empty() || at > units.back());
       at = battle.NextSelectableUnit(1, 0, at)) {
    units.push_back(at);
  }
  return units;
}

}  // namespace

// Each partner's machine commands its own co-op team's units of side 0 (those whose team has
// the partner's number in its low bit) and none of the other partner's: after the new game,
// and after each turn received from the other partner, whose file carries the battle as the
// sender's machine left it. Each machine ends its phase and sends it on as the next row's
// turn; the round's deployment is played, then a phase of the battle.
TEST_F(LobbyGameHostTest, EachPartnersMachineCommandsItsOwnUnitsOnly) {
  struct Row {
    const char* what;
    bool bob;
    int32_t partner;
  };
  const Row rows[] = {
      {"ann starts the new game", false, 0},
      {"bob receives ann's deployment", true, 1},
      {"ann receives bob's deployment", false, 0},
      {"bob receives ann's first phase", true, 1},
  };
  const std::string coop = "<STONEBRIDGE*STONEBRIDGE";
  CGame& game = Make();
  std::filesystem::create_directories(std::filesystem::path(gametest::UserFile("SAVES/TEMP.TMP")).parent_path());
  std::string turn;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CLoggedInLobby player(game, row.bob ? "bob" : "ann");
    ASSERT_TRUE(turn.empty() ? player.Start(coop, row.bob) : player.Receive(coop, row.bob, turn));
    CBattleDisplay* battle = game.GetBattleDisplay();
    ASSERT_TRUE(battle && battle->HasBattle());
    for (int32_t frame = 0; frame < 1000 && ScreenState(battle).mReplayPosition != -1; ++frame) battle->Update(true, true);
    ASSERT_EQ(ScreenState(battle).mReplayPosition, -1);
    ASSERT_EQ(ScreenState(battle).mSideToMove, 0);
    ASSERT_EQ(ScreenState(battle).mCoopPhase, row.partner);

    const std::vector<int32_t> walked = WalkedUnits(*battle);
    EXPECT_FALSE(walked.empty());
    CSide& side = battle->GetSide(0);
    int32_t clickedOwn = 0;
    for (uint32_t i = 0; i < side.mUnitCount; ++i) {
      const CUnit& unit = side.mUnits[i];
      const bool own = (unit.mTeam & 1) == row.partner;
      const int32_t clicked = battle->Orders().SelectableUnitOn(unit.mTileX, unit.mTileY);
      if (own) {
        clickedOwn += clicked == unit.GetId() ? 1 : 0;
      } else {
        EXPECT_EQ(std::count(walked.begin(), walked.end(), static_cast<int32_t>(i)), 0) << "unit " << i;
        EXPECT_EQ(clicked, -1) << "unit " << i;
      }
    }
    EXPECT_GT(clickedOwn, 0);

    // The phase ends and goes up where its orders are complete, as the program sends it (the
    // second partner's with the computer's phase after it).
    player.transport.sent.clear();
    bool sent = false;
    ScreenState(battle).mTurnOrdersObserver = [&](const std::vector<TOrderRecord>&) {
      sent = battle->TurnFiles().SaveTurnForSending(false) == 1;
    };
    battle->EndTurn();
    for (int32_t frame = 0; frame < 3000 && !sent; ++frame) battle->Update(true, true);
    ScreenState(battle).mTurnOrdersObserver = nullptr;
    ASSERT_TRUE(sent);
    ASSERT_EQ(player.transport.sent.size(), 1u);
    turn = player.transport.Last().body;
  }
}
