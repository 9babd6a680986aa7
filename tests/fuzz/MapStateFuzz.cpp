// The map's part of a received battle state, then its battle texts, read from the input as
// the store's data block in the refusing mode: a refused part leaves the map or the texts as
// they were. Every input meets the same two-by-two map: after a state that read, the map's own
// state taken when it was made is read back into it.
#include "FuzzSupport.h"

#include "world/map/BattleMap.h"
#include "world/map/BattleTextManager.h"
#include "world/state/BattleState.h"

#include <string>
#include <vector>

namespace {

// The version of the states read.
constexpr std::uint32_t kStateVersion = 4100;

// The map's state as its writer puts it.
std::vector<std::uint8_t> StateOf(const CBattleMap& map) {
  BattleState written;
  map.WriteState(written);
  BattleState copy;
  written.CopyTo(copy);
  return std::vector<std::uint8_t>(copy.GetData(), copy.GetData() + copy.GetDataSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static CBattleMap* map = [] {
    auto* made = new CBattleMap;
    made->ResizeMap(2, 2, 0, 0, "", false, 0);
    return made;
  }();
  static BattleState* first = [] {
    auto* store = new BattleState;
    store->SetVersion(kStateVersion);
    map->WriteState(*store);
    return store;
  }();
  static const std::vector<std::uint8_t> firstState = StateOf(*map);
  static bool changed = false;
  if (changed) {
    BattleState back;
    first->CopyTo(back);
    map->ReadState(back);
    changed = false;
  }
  if (fuzzsupport::CheckRestores() && StateOf(*map) != firstState) fuzzsupport::Fault("the map is not as it was made");

  BattleState store;
  store.SetVersion(kStateVersion);
  store.SetCompressed(false);
  store.SetData(data, static_cast<uint32_t>(size));
  const std::vector<MapTile> tiles(&map->GetTile(0, 0), &map->GetTile(0, 0) + 4);
  const uint32_t objects = map->GetObjectCount();
  std::string reason;
  if (map->ReadUntrustedState(store, reason)) {
    changed = true;
  } else {
    if (map->GetObjectCount() != objects) fuzzsupport::Fault("a refused state changed the objects");
    for (int i = 0; i < 4; ++i) {
      if (map->GetTile(i % 2, i / 2).layers[0] != tiles[static_cast<std::size_t>(i)].layers[0])
        fuzzsupport::Fault("a refused state changed a tile");
    }
  }
  CBattleTextManager texts;
  if (!texts.ReadUntrustedState(store, reason) && texts.GetCount() != 0)
    fuzzsupport::Fault("a refused state left texts");
  return 0;
}
