// Plays a scenario without a window and prints its digest (tools/HeadlessBattle.h):
//   battle_headless --data D --campaign C --scenario S [--seed N] [--ai-sides M]
//                   [--controller0 script:FILE] [--controller1 script:FILE] [--max-turns T]
//                   [--max-ticks-per-turn K] [--ai-script0 FILE] [--ai-script1 FILE] [--games N]
//                   [--save-at-turn N --save-file F | --load F] [--continue-ticks K]
//                   [--game-mode M] [--send-turns DIR | --receive-turns DIR [--corrupt-first-seed 1]]
// Exit 0 when the battle ran to its end, 2 for bad options or files, 3 when the watchdog
// stopped it.
#include "tools/HeadlessBattle.h"
#include "tools/HeadlessGames.h"
#include "tools/HeadlessTurnFiles.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  THeadlessOptions options;
  std::string error;
  if (!ParseHeadlessOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "battle_headless: %s\n", error.c_str());
    return HEADLESS_EXIT_USAGE;
  }
  std::string digest;
  const int result = !options.receiveTurns.empty() ? RunHeadlessReceiver(options, digest, error)
                     : options.games > 0           ? RunHeadlessGames(options, digest, error)
                                                   : RunHeadlessBattle(options, digest, error);
  std::fwrite(digest.data(), 1, digest.size(), stdout);
  if (!error.empty()) std::fprintf(stderr, "battle_headless: %s\n", error.c_str());
  return result;
}
