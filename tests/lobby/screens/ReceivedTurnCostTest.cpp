// What a turn from the other player costs this machine: a forged one that inflates to the
// largest turn the lobby takes (2-byte lines pack into 8 KB) goes the whole way a received
// turn goes (the lobby's download, the game's start from it) and is refused in little memory
// and time, whatever shape its lines take.
#include "support/CountingNew.h"
#include "support/RepeatedLines.h"

#include "game/Game.h"
#include "game/GameFixture.h"
#include "lobby/screens/LoggedInLobby.h"
#include "kernel/files/ZlibRes.h"
#include "lobby/LobbyBodies.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

class ReceivedTurnCostTest : public gametest::GameFixture {};

TEST_F(ReceivedTurnCostTest, AForgedTurnOfTheLargestSizeCostsLittleWhateverItsLines) {
  CGame& game = Make();
  gametest::CLoggedInLobby bob(game, "bob");
  ASSERT_TRUE(bob.Start("CROSSROADS*CROSSROADS", true));
  constexpr size_t kMostBytes = 64u << 20;
  // A guard against a receipt that grows without end, not a measure of its speed: processor
  // time, far above what the receipt takes even in the sanitized tree on a busy machine.
  constexpr std::clock_t kMostTime = 30 * CLOCKS_PER_SEC;
  const auto shapes =
      testsupport::CostlyLineShapes({{"lines as short as a turn may hold most of", "V%06u 0123456789012345678901234\n"}});
  for (const testsupport::TLineShape& row : shapes) {
    SCOPED_TRACE(row.name);
    const std::string turn = testsupport::RepeatedLines(row.line, LOBBY_TURN_MAX_SIZE);
    // Packed fast: the receiver's cost does not hang on how hard the sender packed.
    std::string body("RUNNING#CROSSROADS*CROSSROADS\0", 30);
    std::vector<char> blob(ZlibRes::CompressBound(turn.size()));
    const uint32_t length = ZlibRes::Compress(turn.data(), blob.data(), static_cast<uint32_t>(turn.size()),
                                              static_cast<uint32_t>(blob.size()), 1);
    body.append(blob.data(), length);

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
