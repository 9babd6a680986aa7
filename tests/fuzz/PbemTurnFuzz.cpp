// A play-by-mail game file as the server hands it over ("RUNNING#", the campaign entry, a NUL,
// then the blob of the other player's turn), unpacked as the lobby unpacks it, and its turn read
// within the bounds its size sets and replayed as the game takes a received turn, against a
// fixed scenario (the Duel of data/, set up once and put back before each input: FuzzDuel.h).
// However the blob inflates, nothing above the cap is held, and a turn of many short lines is
// refused before it is read.
#include "FuzzDuel.h"
#include "FuzzSupport.h"

#include "battle/seams/GameContext.h"
#include "battle/turns/TurnTextBounds.h"
#include "lobby/LobbyBodies.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CFuzzDuel* duel = new CFuzzDuel(fuzzduel::DataFolder(), GAME_MODE_VERSUS, EFuzzDuelStart::Battle);
  std::string entry;
  std::vector<uint8_t> turn;
  if (UnpackTurnBody(data, size, entry, turn) != ETurnUnpack::Ok) return 0;
  if (turn.size() > LOBBY_TURN_MAX_SIZE) fuzzsupport::Fault("a turn above the cap was unpacked");
  fuzzduel::Run(*duel, [&] { return fuzzduel::RunBoundedTurnFile(*duel, turn.data(), turn.size(), TurnTextBounds(turn.size())); });
  return 0;
}
