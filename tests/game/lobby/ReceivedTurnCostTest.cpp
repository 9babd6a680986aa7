// What a turn from the other player costs this machine: a forged one, packed into a small
// download that inflates to the largest turn the lobby takes, goes the whole way a received
// turn goes (the lobby's download, the game's start from it) and is refused in little memory
// and time, whatever shape its lines take.
#include "support/CountingNew.h"
#include "support/RepeatedLines.h"

#include "game/Game.h"
#include "game/GameFixture.h"
#include "game/lobby/LoggedInLobby.h"
#include "lobby/LobbyBodies.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

class ReceivedTurnCostTest : public gametest::GameFixture {};

TEST_F(ReceivedTurnCostTest, AForgedTurnOfTheLargestSizeCostsLittleWhateverItsLines) {
  CGame& game = Make();
  gametest::CLoggedInLobby bob(game, "bob");
  ASSERT_TRUE(bob.Start("CROSSROADS*CROSSROADS", true));
  constexpr size_t kMostBytes = 64u << 20;
  // Processor time, not the clock's: a busy machine does not make the receipt look slow.
  constexpr std::clock_t kMostTime = CLOCKS_PER_SEC;
  const auto shapes =
      testsupport::CostlyLineShapes({{"lines as short as a turn may hold most of", "V%06u 0123456789012345678901234\n"}});
  for (const testsupport::TLineShape& row : shapes) {
    SCOPED_TRACE(row.name);
    const std::string turn = testsupport::RepeatedLines(row.line, LOBBY_TURN_MAX_SIZE);
    std::string body;
    ASSERT_TRUE(PackTurnBody("CROSSROADS*CROSSROADS", turn.data(), static_cast<uint32_t>(turn.size()), body));
    EXPECT_LT(body.size(), 64u * 1024) << "the download is small";

    const std::clock_t start = std::clock();
    testsupport::CHeapPeakWatch watch;
    ASSERT_TRUE(bob.Receive("CROSSROADS*CROSSROADS", true, body));
    const size_t peak = watch.Peak();
    const std::clock_t took = std::clock() - start;
    EXPECT_LT(peak, kMostBytes) << peak << " bytes at the height of the receipt";
    EXPECT_LT(took, kMostTime);
    EXPECT_TRUE(UI().IsScreenActive("Error")) << "the player is told the turn is refused";
    UI().HideScreen("Error");
  }
}

}  // namespace
