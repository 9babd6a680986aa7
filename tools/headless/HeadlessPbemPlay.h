#pragma once
// The half-turn a play-by-mail client plays, shared by the game for two players and the
// co-operative one: update by update, the computer's sides and the controller's input, then
// the battle's update, until the end of the turn hands it to the lobby; and the end of a battle
// by mail, which the machine that sees the winner sends as the game's last turn.
#include <cstdint>
#include <functional>
#include <string>

class CBattleDisplay;
class CComputerSides;
class CControllerPacer;
class CHeadlessBattle;
class CReplayEndWatch;

// Plays the half-turn that `watch` saw begin. `sendTurn` runs where the battle ends the turn
// (its observer of the turn's orders) and tells whether the turn was sent; `pressEndTurn`
// runs for each end of turn the controller gives, which each game presses its own way. More
// than `maxTicks` updates stop it with a digest line. Gives `result` made worse by the
// watchdog, or by a turn that ended and was not sent.
int PlayPbemHalfTurn(CHeadlessBattle& session, CComputerSides& sides, CControllerPacer& pacer, CReplayEndWatch& watch,
                     std::int32_t maxTicks, const std::function<bool()>& sendTurn,
                     const std::function<void()>& pressEndTurn, std::string& digest, int result);

// The battle after the received turn's replay: of a finished game (`over`), the digest line of
// its result; of a battle that has a winner, this machine saw its end, and its last turn goes to
// the lobby with the game over (`sent`). Gives the exit code, made worse when that turn was not
// sent, or -1 when the battle goes on.
int EndPbemBattle(CBattleDisplay& battle, bool over, std::string& digest, bool& sent, int result);
// The turn this machine sends as the game's last, saved and handed to the lobby: whether it went,
// with its digest line.
bool SendLastPbemTurn(CBattleDisplay& battle, std::string& digest);
