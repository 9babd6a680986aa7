#pragma once
// The smallest world a side arena builds from: two squad types, two sides, one squad with a
// value and an array attribute of its own. Shared by the side-data target and its seeds.
#include "data/ParserFile.h"
#include "world/units/SideArena.h"
#include "world/content/TerrainTypes.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace fuzzworld {

inline void WriteText(const std::string& path, const char* text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fputs(text, f);
    std::fclose(f);
  }
}

// Builds the arena from a data folder made under `root` (read from there as the game reads
// its data root); the current folder is the same again afterwards.
inline std::unique_ptr<CSideArena> MakeSmallSideArena(const std::string& root) {
  static const char kTerrain[] = "TYPE FOOT\nTYPE WHEELS\n[OPEN]\nFOOT 4\nWHEELS 2\n[WRECK]\nFOOT 8\nWHEELS 10\n";
  WriteText(root + "/DATA/SIDES.TXT", "[ALPHA]\nUICOLOUR FF4060A0\nNATION 0\n[BRAVO]\nNATION 1\n");
  WriteText(root + "/DATA/SQUADS.CSV",
            "master squads\n"
            "Type,Name,ID,MadeBy,Cost,Speed,LOS,CoverLOS,AP,ViewFlags,MoveCost,IconSize,IconHeight,ManCount,"
            "Blocking,FireDirectionOffset,TurnRate,SeasonalMultiplier,Morale,Armour[2]\n"
            "FOOT,RIFLES,1,ALPHA,50,400,300,50,20,1,1,100,100,8,0,0,200,150,60,3\n");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(root);
  CParserFile terrain(kTerrain, sizeof kTerrain - 1, false, nullptr);
  LoadTerrainTypes(terrain);
  auto arena = std::make_unique<CSideArena>(nullptr);
  std::filesystem::current_path(before);
  return arena;
}

}  // namespace fuzzworld
