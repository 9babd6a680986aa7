#pragma once
// The headless runner as a play-by-mail player, over the game's lobby and HTTP queue:
//   battle_headless --data DIR --pbem SERVER --account FILE [--register 1]
//                   [--issue ENTRY --side N | --accept 1 | --claim 1]
//                   [--controller0 script:F] [--controller1 script:F] [--ai-sides M]
// logs in with the login and password of FILE (lines "LOGIN <name>" and "PASSWORD <password>",
// never the command line; with --register 1 the account is registered first). Then, once:
//   --issue   issues a public challenge for the campaign entry ENTRY on side N (0 or 1);
//   --accept  accepts the first open challenge of another player that this data folder holds;
//   --claim   claims the first own game whose other player is to move (the server's claim).
// Then each own game is downloaded where this player is to move (a finished one only to show
// what its download says): a received turn is replayed first, with its out-of-step lines, its
// TurnEndHash and TurnStateHash as --receive-turns prints them and the chat list it brings;
// then this player's half-turn is played, by its controller file (its chat lines join the
// turn's chat) or the computer, and the turn is uploaded. A client plays only the side its
// lobby record gives it: a received turn of that side is refused. What the lobby shows in a
// box is a digest line "box <text>" (texts as their tags). SALIENT_TEST_SERVER, when set,
// names the server in place of SERVER, as for the program.
//
// The password is kept only until the login's reply (the lobby wipes its own); no query or
// reply body is printed or logged.
#include "tools/headless/HeadlessPbemOptions.h"

#include <string>

struct THeadlessOptions;

// One visit to the server as above; the digest lines go to `digest`. The exit code is the
// runner's: 2 for an account file or a server that cannot be used, 4 for a received turn out of
// step, 5 for a refused download, turn or upload, else the battle's.
int RunHeadlessPbem(const THeadlessOptions& options, std::string& digest, std::string& error);
