// A saved game from elsewhere, loaded as the game loads one into a fresh battle of a fixed
// scenario (the Duel of data/): a skirmish's map read back from the save through the refusing
// map reader and the battle set up from it, then the battle's sections through LoadBattle in
// the non-fatal mode, then a few frames of the battle it gave. Whatever the save holds, it may
// not crash the battle or make it report a fatal error. The duel is set up for a load once
// (and again for each skirmish map) and put back before each input (FuzzDuel.h).
#include "FuzzDuel.h"
#include "FuzzSupport.h"

#include "battle/seams/GameContext.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CFuzzDuel* duel = new CFuzzDuel(fuzzduel::DataFolder(), GAME_MODE_SINGLE, EFuzzDuelStart::Load);
  fuzzduel::Run(*duel, [&] { return fuzzduel::RunSaveFile(*duel, data, size); });
  return 0;
}
