#pragma once
// The game files the server keeps for a play-by-mail game, and the settings sent with every
// challenge. Every file starts with an 8-byte tag:
//   "NEWGAME#" <campaign entry> "?<side>=<challenger>"          a new scenario game
//   "NEWSKRM#" <skirmish keys as JSON> "\n?<side>=<challenger>"  a new skirmish
//   "RUNNING#" <campaign entry> NUL <blob of the turn file>     a game with its last turn
//   "KICKING#" <the player who was to move>                     a claimed game
// A blob is ZlibRes's: a little-endian 32-bit size, then one zlib stream.
#include <json/value.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr size_t LOBBY_TAG_SIZE = 8;
inline constexpr const char* LOBBY_TAG_NEWGAME = "NEWGAME#";
inline constexpr const char* LOBBY_TAG_NEWSKIRMISH = "NEWSKRM#";
inline constexpr const char* LOBBY_TAG_RUNNING = "RUNNING#";
inline constexpr const char* LOBBY_TAG_KICKING = "KICKING#";
// Turn compression starts with this much room and grows by the step while zlib runs out.
inline constexpr uint32_t LOBBY_TURN_ROOM = 0x40000;
inline constexpr uint32_t LOBBY_TURN_ROOM_STEP = 0x10000;
// The most a downloaded turn may inflate to: a real one is some 100 KB, and one of the largest
// battles with a long computer turn a few MB. The turn is held and parsed whole, so the cap
// bounds what a forged one costs the receiver.
inline constexpr uint32_t LOBBY_TURN_MAX_SIZE = 8u << 20;

// The JSON object that travels with a challenge and comes back in the lists.
struct TMiscData {
  std::string mapName;  // the campaign entry text
  bool hasMapCRC = false;  // scenarios only
  uint32_t mapCRC = 0;
  bool coop = false;
  std::string comment;  // already escaped (EscapeWideText); left out when empty
  Json::Value skirmishKeys;  // a skirmish challenge's settings keys (an object), else null
};

// Compact JSON: keys in byte order, no blanks, no line feeds.
std::string WriteMiscData(const TMiscData& data);
// The compact form of any JSON value, line feeds removed.
std::string WriteCompactJson(const Json::Value& value);

// What the server is told of a body: its length and its CRC-32, over exactly the bytes sent.
struct TLobbyBodyCheck {
  uint32_t fileSize = 0;
  uint32_t crc32 = 0;
};
TLobbyBodyCheck CheckLobbyBody(const std::string& body);

std::string MakeNewGameBody(const std::string& entryText, int32_t sideIndex, const std::string& login);
// `settingsJson` is the skirmish's compact keys with their trailing line feed.
std::string MakeNewSkirmishBody(const std::string& settingsJson, int32_t sideIndex, const std::string& login);
std::string MakeKickBody(const std::string& turnPlayer);

// How a turn was packed: the level that passed the inflate test and the room reached.
struct TTurnPackReport {
  int level = 0;
  uint32_t room = 0;
};
using TurnBlobTest = std::function<bool(const void* blob, uint32_t length)>;
// "RUNNING#" + entry + NUL + the turn's blob at level 9, in room growing from 256 KiB by 64 KiB
// while zlib runs out of it; when the blob does not inflate back, once more at level 6 in the
// room reached. False (the reasons logged) when that fails too. The test is ZlibRes's inflate
// check unless one is given.
bool PackTurnBody(const std::string& entryText, const void* turn, uint32_t turnLength, std::string& body,
                  TTurnPackReport* report = nullptr, const TurnBlobTest& test = {});

enum class ETurnUnpack {
  Ok,
  NoEntryEnd,  // no NUL after the entry
  NoSize,      // fewer than 4 bytes after the NUL
  TooLarge,    // the size is above the cap or above what the blob could inflate to
  Corrupt,     // zlib refused the stream, or it gave another size
};
// Reads a "RUNNING#" body: the entry text and the inflated turn. Nothing is allocated for a
// size that is refused.
ETurnUnpack UnpackTurnBody(const void* body, size_t length, std::string& entryText, std::vector<uint8_t>& turn);
