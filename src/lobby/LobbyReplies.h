#pragma once
// Reading the play-by-mail server's replies: a status line, then (for most requests) JSON.
// A reply comes from the network: whatever it holds, it is read without a fatal report, and a
// list keeps every good entry around a broken one.
#include "lobby/LobbyGame.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The status numbers the lobby makes itself.
inline constexpr int32_t LOBBY_ERROR_EMPTY_REPLY = -10;  // an empty reply to login or registration
inline constexpr int32_t LOBBY_ERROR_BAD_STATUS = -3;    // a status that is not a small number
inline constexpr int32_t LOBBY_ERROR_LOGIN_INPUT = 8;    // a login name or password too long
inline constexpr int32_t LOBBY_ERROR_NO_ERROR_CODE = 15;  // a failed login that says no more
inline constexpr int32_t LOBBY_ERROR_WRONG_SIDE = 23;    // a new game opened by the player of side 1
inline constexpr int32_t LOBBY_UPLOAD_ACCEPTED = 33;     // an upload's reply meaning success
inline constexpr int32_t LOBBY_ERROR_BAD_PASSWORD = 34;  // a wrong challenge password
inline constexpr int32_t LOBBY_UPLOAD_WAITING = -9999;

// Copies the first line (up to CR, LF or the end) into `line`, cut to size - 1 characters
// with a warning. Returns the offset of the rest (one line end of CR, LF, CRLF or LFCR
// skipped), or npos when no rest follows.
size_t ReadReplyLine(const std::string& reply, char* line, size_t size);
// The status number: -3 for "", for three characters or more, or for any character other
// than a digit or "-"; else its decimal value ("-" is 0).
int32_t ParseSmallInt(const char* text);
// The status of a short reply: its first word of at most 30 characters.
int32_t ParseStatusToken(const std::string& reply);

uint32_t JsonToUInt(const Json::Value& value);
const Json::Value& JsonArrayAt(const Json::Value& value, Json::ArrayIndex index);
const Json::Value& JsonFirstObject(const Json::Value& value);
// "PAIRED" 1, "CLIENT" 0, "TOURNAMENT" 2, anything else 3 (case ignored).
int32_t ParseGameType(const char* text);
// Reads JSON text without a fatal report; false (value null) when it does not parse.
bool ParseLobbyJson(const char* begin, const char* end, Json::Value& value);

// Whether the new-game catalogue lacks the game's entry (skirmish flag for skirmish games).
using LobbyMissingScenario = std::function<bool(const std::string& entryText, bool skirmish)>;

// The own-games list. Returns the status (0 when the entries were read; the list is then
// whatever good entries the JSON held).
int32_t ParseGamesList(const std::string& reply, const std::string& ownLogin, const LobbyMissingScenario& missing,
                       std::vector<TLobbyGame>& games);
// The open-challenges list, read the same way.
int32_t ParseChallengeList(const std::string& reply, const LobbyMissingScenario& missing,
                           std::vector<TLobbyGame>& challenges);
