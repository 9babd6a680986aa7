// A map file from outside, read in the refusing mode with a small side arena: a refused file
// leaves the map as it was, and a file that reads is saved, and the saved text reads again.
#include "FuzzSupport.h"
#include "FuzzWorld.h"

#include "world/map/BattleMap.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Saved(const CBattleMap& map) {
  return fuzzsupport::Written([&](std::FILE* stream) { map.Save(stream, false); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Squad templates by name and number, as a map's units name them.
  static CSideArena* arena = fuzzworld::MakeSmallSideArena(fuzzsupport::FreshDir("SIDES")).release();
  (void)arena;
  static const std::string path = fuzzsupport::FreshDir("MAP") + "/IN.RKM";
  static CBattleMap* map = new CBattleMap;
  const std::string before = Saved(*map);
  fuzzsupport::WriteBytes(path, data, size);
  std::string reason;
  if (!map->LoadUntrustedMapFile(path.c_str(), nullptr, reason)) {
    if (Saved(*map) != before) fuzzsupport::Fault("a refused map changed the map");
    return 0;
  }
  const std::string saved = Saved(*map);
  fuzzsupport::WriteBytes(path, reinterpret_cast<const uint8_t*>(saved.data()), saved.size());
  if (!map->LoadUntrustedMapFile(path.c_str(), nullptr, reason)) fuzzsupport::Fault("a saved map does not read");
  return 0;
}
