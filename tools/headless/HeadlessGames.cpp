#include "tools/headless/HeadlessGames.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// The winner a digest ends with ("winner <n>" before the state line); -1 for none.
int DigestWinner(const std::string& digest) {
  const std::size_t at = digest.rfind("\nwinner ");
  if (at == std::string::npos) return -1;
  return std::atoi(digest.c_str() + at + 8);
}

std::string Line(const char* format, long a, long b, long c = 0) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, format, a, b, c);
  return buffer;
}

}  // namespace

int RunHeadlessGames(const THeadlessOptions& options, std::string& report, std::string& error, HeadlessBattleRun play) {
  namespace fs = std::filesystem;
  // Every battle enters the data folder (the options name it and the other files absolute);
  // each goes back to where the runner started.
  THeadlessOptions each = options;
  const fs::path start = fs::current_path();
  int result = HEADLESS_EXIT_OK;
  long wins[2] = {0, 0};
  long undecided = 0;
  for (std::int32_t game = 0; game < options.games; ++game) {
    each.seed = options.seed + static_cast<std::uint32_t>(game);
    std::string digest;
    const int code = play(each, digest, error);
    fs::current_path(start);
    if (code == HEADLESS_EXIT_USAGE) return code;
    result = WorseHeadlessExit(result, code);
    const int winner = DigestWinner(digest);
    if (winner == 0 || winner == 1) {
      ++wins[winner];
    } else {
      ++undecided;
    }
    report += Line(code == HEADLESS_EXIT_WATCHDOG ? "game seed %ld winner %ld watchdog\n" : "game seed %ld winner %ld\n",
                   static_cast<long>(each.seed), winner);
  }
  report += Line("wins side 0: %ld, side 1: %ld, none: %ld\n", wins[0], wins[1], undecided);
  return result;
}
