// A turn file from another player, loaded and replayed against a fixed scenario (the Duel of
// data/, with its default forces) as a received turn is: the load in the non-fatal mode, then
// its orders replayed until the replay winds down. Whatever the file
// holds, it may not crash the battle, make it report a fatal error or run code no order could.
#include "FuzzDuel.h"
#include "FuzzSupport.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/GameContext.h"
#include "data/ParserFile.h"
#include "support/WorkingFolder.h"

#include <cstdint>

namespace {

// Frames a replay may take before the target gives up on it (a record far in the future).
constexpr int kMostFrames = 4000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The battle works from the data folder; the fuzzer's own paths are relative to where it
  // was started.
  testsupport::ScopedWorkingFolder keep(fuzzduel::DataFolder());
  CHeadlessBattle session;
  fuzzduel::Set(session, GAME_MODE_VERSUS);
  session.Begin();
  CBattleDisplay& battle = session.Battle();
  CParserFile file(data, size, false, nullptr, PARSER_ERRORS_RETURN);
  if (file.HasError() || !battle.LoadBattle(file)) return 0;
  // A file with the state its turn began in replays from that state; one without has begun
  // its replay in the load.
  if (battle.mHasInitialState && battle.mReplayPosition == -1) battle.mReplayPosition = -2;
  for (int frame = 0; frame < kMostFrames && battle.mReplayPosition != -1; ++frame) battle.Update(true, true);
  return 0;
}
