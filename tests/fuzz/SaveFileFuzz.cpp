// A saved game from elsewhere, loaded as the game loads one into a fresh battle of a fixed
// scenario (the Duel of data/): a skirmish's map read back from the save through the refusing
// map reader and the battle set up from it, then the battle's sections through LoadBattle in
// the non-fatal mode, then a few frames of the battle it gave. Whatever the save holds, it may
// not crash the battle or make it report a fatal error.
#include "FuzzDuel.h"
#include "FuzzSupport.h"

#include "battle/BattleDisplay.h"
#include "data/ParserFile.h"
#include "support/WorkingFolder.h"
#include "battle/seams/GameContext.h"

#include <cstdint>

namespace {

// Frames the loaded battle runs: enough for its first orders and visual steps to start.
constexpr int kFrames = 50;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testsupport::ScopedWorkingFolder keep(fuzzduel::DataFolder());
  CHeadlessBattle session;
  fuzzduel::Set(session, GAME_MODE_SINGLE);
  CParserFile file(data, size, false, nullptr, PARSER_ERRORS_RETURN);
  if (file.HasError() || !session.Load(file)) return 0;
  CBattleDisplay& battle = session.Battle();
  for (int frame = 0; frame < kFrames; ++frame) battle.Update(true, true);
  return 0;
}
