#pragma once
// CSavedGame: what a save or a turn body holds for the game, read from the parsed file before
// anything of the running game changes: the game type, the header, whether the game is a
// skirmish, the carried-over campaign scenario and whether (and which) battle is in progress.
// The [CAMPAIGN] chunk is the campaign's to read, the battle's sections the battle's.
//
// Such files come from other players too: a campaign path must be a plain folder under
// CAMPAIGNS or MULTIPLAYER of the data or user folder, or "||SKIRMISH", and scenario names
// must be plain names; anything else is refused.
#include "game/saves/SaveHeader.h"

#include <cstdint>
#include <cstdio>
#include <string>

class CBattleDisplay;
class CCampaign;
class CParserFile;

inline constexpr const char* SAVE_SKIRMISH_CAMPAIGN = "||SKIRMISH";
inline constexpr int32_t SAVE_GAME_TYPE_MAX = 3;

class CSavedGame {
 public:
  // A whole save onto an open file: TYPE, CARRYMISSION (when the campaign carries units over
  // and names a scenario at `progress`), the header, the [CAMPAIGN] chunk (empty without a
  // campaign) and the battle's sections. False when something was not written.
  static bool Write(std::FILE* file, int32_t type, const CCampaign* campaign, int32_t progress,
                    const TSaveHeader& header, CBattleDisplay* battle, bool skirmish);

  // False, with a warning, when the file is refused.
  bool Read(CParserFile& file);

  int32_t type = 0;  // TYPE: 0 when missing
  TSaveHeader header;
  bool skirmish = false;
  bool hasCarryMission = false;
  std::string carryMission;
  bool hasBattle = false;
  std::string scenario;  // SCE of the [BATTLE] chunk
};

// Whether a campaign path read from a save or turn may be used (see above); "" is not.
bool IsSavedCampaignPathSafe(const char* path);
