#pragma once
// One listed play-by-mail game (the own-games list) or open challenge (the challenges list),
// as the server's list replies give it. Texts keep the limits the lists enforce: names under
// 20 characters, dates under 32, map name and comment at most 63.
#include "game/skirmish/SkirmishInfo.h"

#include <cstdint>
#include <string>

struct TLobbyGame {
  int32_t challengeId = 0;
  int32_t instanceId = 0;  // games only
  int32_t side = 0;        // challenges only: the challenger's listed side number
  std::string turnPlayer;  // the player who is to move
  std::string playerName[2];  // the players of game sides 0 and 1 (side 1: games only)
  int32_t turnNum = 0;
  uint32_t turnSide = 0;  // 1 when the server's TurnSide is "1"
  std::string mapName;    // the MiscData's campaign entry text
  std::string firstDate;  // StartDate or IssueDate
  std::string lastDate;   // LastChangeDate
  int32_t gameType = 0;   // ParseGameType of CreatedBy
  uint32_t mapCRC = 0;
  uint32_t miscDataCRC = 0;
  uint32_t fileCRC = 0;  // games only
  std::string comment;   // still escaped
  uint32_t awards[2] = {0, 0};
  TSkirmishSummary skirmish;  // map type -1 for a scenario game
  bool isPrivate = false;  // challenges only
  bool gameOver = false;   // games only
  bool viewed = false;     // games only: the own player's Viewed
  bool missingScenario = false;
  bool coop = false;

  bool IsSkirmish() const { return skirmish.mapType >= 0; }
};

// The server numbers a challenger's side 2 for game side 0, which moves first, and 1 for game
// side 1; LobbyGameSide gives -1 for a number that names neither.
inline int32_t LobbySideNumber(int32_t gameSide) { return gameSide == 0 ? 2 : 1; }
inline int32_t LobbyGameSide(int32_t sideNumber) { return sideNumber == 2 ? 0 : sideNumber == 1 ? 1 : -1; }
