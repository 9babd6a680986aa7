// A turn file from another player, loaded and replayed against a fixed scenario (the Duel of
// data/, with its default forces) as a received turn is: the load in the non-fatal mode, then
// its orders replayed until the replay winds down. Whatever the file holds, it may not crash
// the battle, make it report a fatal error or run code no order could. The duel is set up
// once and put back before each input (FuzzDuel.h).
#include "FuzzDuel.h"
#include "FuzzSupport.h"

#include "battle/seams/GameContext.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CFuzzDuel* duel = new CFuzzDuel(fuzzduel::DataFolder(), GAME_MODE_VERSUS, EFuzzDuelStart::Battle);
  fuzzduel::Run(*duel, [&] { return fuzzduel::RunTurnFile(*duel, data, size); });
  return 0;
}
