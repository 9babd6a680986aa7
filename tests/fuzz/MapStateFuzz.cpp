// The map's part of a received battle state, then its battle texts, read from the input as
// the store's data block in the refusing mode: a refused part leaves the map or the texts as
// they were.
#include "FuzzSupport.h"

#include "world/map/BattleMap.h"
#include "world/map/BattleTextManager.h"
#include "world/state/BattleState.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static CBattleMap* map = [] {
    auto* made = new CBattleMap;
    made->ResizeMap(2, 2, 0, 0, "", false, 0);
    return made;
  }();
  BattleState store;
  store.SetVersion(4100);
  store.SetCompressed(false);
  store.SetData(data, static_cast<uint32_t>(size));
  const std::vector<MapTile> tiles(&map->GetTile(0, 0), &map->GetTile(0, 0) + 4);
  const uint32_t objects = map->GetObjectCount();
  std::string reason;
  if (!map->ReadUntrustedState(store, reason)) {
    if (map->GetObjectCount() != objects) fuzzsupport::Fault("a refused state changed the objects");
    for (int i = 0; i < 4; ++i) {
      if (map->GetTile(i % 2, i / 2).layers[0] != tiles[static_cast<std::size_t>(i)].layers[0])
        fuzzsupport::Fault("a refused state changed a tile");
    }
  }
  CBattleTextManager texts;
  if (!texts.ReadUntrustedState(store, reason) && texts.GetCount() != 0)
    fuzzsupport::Fault("a refused state left texts");
  while (map->GetObjectCount() > 0) map->DeleteObject(map->GetObject(map->GetObjectCount() - 1).id);
  return 0;
}
