#pragma once
// The play-by-mail client's co-operative game: two players share side 0 against the computer
// on side 1, each with the units of his own co-op team (the partner's number is the lobby's
// side of the player: the challenger's 0, the other's 1). A round passes three phases:
//   partner 0 moves; his turn goes to partner 1;
//   partner 1 moves, then the computer's phase is played on his machine; both go in his turn,
//   the computer's orders after his end of turn, to partner 0.
// The client that downloads the game replays the received turn (the computer's phase in it as
// the computer's), prints its out-of-step lines, chat list and
//   received turn <half-turn> partner <p> orders <n> end <TurnEndHash> state <TurnStateHash>
// then plays its partner's phase with its controller file (--controller0 for partner 0,
// --controller1 for partner 1; its lines name the half-turn of the phase) and, for partner 1,
// the computer's phase, and hands the turn to the lobby:
//   sent turn <half-turn> partner <p> end <TurnEndHash> state <TurnStateHash>
// <half-turn> is the half-turn of the partner's phase; the hashes are those the other machine
// prints where its replay ends the turn. A received turn that does not give the move to this
// player's partner is not played.
#include <cstdint>
#include <string>

class CBattleLobby;
struct TCampaignEntry;
struct THeadlessOptions;

// One downloaded co-operative game of the entry: `turn` is the received turn file (empty for
// a new game), `partner` this player's co-op number. `sent` tells whether a turn was handed to
// `lobby`. A finished game (`over`) is only watched to its result; a battle that ends here goes
// up as the game's last turn. Gives the runner's exit code.
int PlayCoopDownloadedGame(const THeadlessOptions& given, const TCampaignEntry& entry, const std::string& turn,
                           std::int32_t partner, CBattleLobby& lobby, std::string& digest, std::string& error,
                           bool& sent, bool over);
