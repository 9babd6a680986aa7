// Builds the sample scenario maps of data/ through the game's own map code and writes them
// with the map writer (see tools/maps/SampleMap.cpp for what they hold).
//   gen_sample_map <repository root>           writes the Crossing, the Duel, the Orchard, the Ridge
//                                              the skirmish's starting map, the Crossroads and
//                                              the Stonebridge
//   gen_sample_map <repository root> --check   exits 1 when a file differs from the build
#include "data/Tweak.h"
#include "data/UserFile.h"
#include "kernel/files/KernelFileSystem.h"
#include "tools/maps/CampaignMaps.h"
#include "tools/maps/MultiplayerMaps.h"
#include "tools/maps/SampleMap.h"
#include "tools/maps/SkirmishMap.h"
#include "tools/maps/WorldData.h"
#include "world/map/BattleMap.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string MapText(const CBattleMap& map) {
  std::FILE* file = std::tmpfile();
  if (!file) return {};
  map.Save(file, false);
  std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  std::size_t read = std::fread(text.data(), 1, text.size(), file);
  std::fclose(file);
  text.resize(read);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--check") != 0)) {
    std::fprintf(stderr, "usage: gen_sample_map <repository root> [--check]\n");
    return 2;
  }
  std::filesystem::current_path(std::filesystem::path(argv[1]) / "data");
  gTweak.Set(TWEAK_HEIGHT_STEP, CTweak::Row(TWEAK_HEIGHT_STEP).mDefault);
  CWorldData world;
  const struct {
    const char* path;
    void (*build)(CBattleMap&);
  } maps[] = {{SAMPLE_MAP_PATH, &BuildSampleMap},
                {DUEL_MAP_PATH, &BuildDuelMap},
                {ORCHARD_MAP_PATH, &BuildOrchardMap},
                {RIDGE_MAP_PATH, &BuildRidgeMap},
                {SKIRMISH_MAP_PATH, &BuildSkirmishMap},
                {CROSSROADS_MAP_PATH, &BuildCrossroadsMap},
                {STONEBRIDGE_MAP_PATH, &BuildStonebridgeMap}};
  int result = 0;
  for (const auto& entry : maps) {
    CBattleMap map;
    entry.build(map);
    std::string text = MapText(map);
    if (argc == 3) {
      std::ifstream in(entry.path, std::ios::binary);
      std::stringstream committed;
      committed << in.rdbuf();
      if (committed.str() == text) continue;
      std::fprintf(stderr, "data/%s differs from what gen_sample_map builds\n", entry.path);
      result = 1;
      continue;
    }
    std::filesystem::create_directories(std::filesystem::path(entry.path).parent_path());
    CUserFileWriter writer(entry.path);
    if (!writer.File() || std::fwrite(text.data(), 1, text.size(), writer.File()) != text.size() || !writer.Commit()) {
      std::fprintf(stderr, "could not write data/%s\n", entry.path);
      result = 1;
    }
  }
  return result;
}
