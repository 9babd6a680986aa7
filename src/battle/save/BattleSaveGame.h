#pragma once
// CBattleSaveGame: the battle's sections of a saved game or a turn file, written from the battle
// and read back into the battle set up from the same scenario: [SIDEDATA], [BATTLE] with the
// binary state and the keys after it, the map pins, [SKIRMISH] for a generated map and [PLUGIN].
//
// Main thread only.
#include "battle/plugins/PluginGlobals.h"
#include "battle/state/BattleScreenPart.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class CParserChunk;
class CParserFile;

class CBattleSaveGame : public CBattleScreenPart {
 public:
  using CBattleScreenPart::CBattleScreenPart;

  // Writing (battle/save/BattleSave.cpp).
  std::uint8_t SaveBattle(std::FILE* file, bool skirmish);
  void WriteMapPins(std::FILE* file);
  bool PackSkirmishMap(std::FILE* file);
  void WritePluginChunk(std::FILE* file);
  // Reading (battle/save/BattleLoad.cpp).
  bool LoadBattle(CParserFile& file);
  bool ReadSavedPluginChunk(CParserFile& file, std::vector<TPluginGlobals>& out);
  void ApplyPluginGlobals(const std::vector<TPluginGlobals>& globals);
  void TakeMapPluginChunk(CParserChunk& chunk);

 private:
  // The globals a [PLUGIN] chunk (or none) gives each loaded plug-in.
  void ReadPluginGlobals(CParserChunk* chunk, std::vector<TPluginGlobals>& out);
};
