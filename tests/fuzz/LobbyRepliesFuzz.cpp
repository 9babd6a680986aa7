// The play-by-mail server's replies: the status line, the short replies' tokens and both list
// replies. Whatever comes, every kept entry holds texts within the record's limits.
#include "FuzzSupport.h"

#include "lobby/LobbyReplies.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  char line[11];
  const size_t rest = ReadReplyLine(reply, line, sizeof line);
  if (rest != std::string::npos && rest > reply.size()) fuzzsupport::Fault("the rest lies past the reply");
  ParseStatusToken(reply);
  const LobbyMissingScenario missing = [](const std::string& entry, bool) { return entry.size() % 2 == 1; };
  std::vector<TLobbyGame> lists[2];
  ParseGamesList(reply, "ann", missing, lists[0]);
  ParseChallengeList(reply, missing, lists[1]);
  for (const std::vector<TLobbyGame>& list : lists) {
    for (const TLobbyGame& game : list) {
      if (game.turnPlayer.size() >= 20 || game.playerName[0].size() >= 20 || game.playerName[1].size() >= 20)
        fuzzsupport::Fault("a name of 20 characters was kept");
      if (game.firstDate.size() >= 32 || game.lastDate.size() >= 32) fuzzsupport::Fault("a date of 32 was kept");
      if (game.mapName.size() > 63 || game.comment.size() > 63) fuzzsupport::Fault("a map text over 63 was kept");
    }
  }
  return 0;
}
