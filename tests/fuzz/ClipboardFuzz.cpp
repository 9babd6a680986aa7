// A ".CLP" clipboard from another player: loaded (a broken file is refused), then pasted
// twice onto a small map, at its middle and at a corner.
#include "FuzzSupport.h"

#include "kernel/diagnostics/KernelRefusal.h"
#include "world/map/BattleMap.h"
#include "world/map/Clipboard.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string path = fuzzsupport::FreshDir("CLIP") + "/IN.CLP";
  static CBattleMap* map = [] {
    auto* made = new CBattleMap;
    made->ResizeMap(16, 16, 0, 0, "", false, 0);
    return made;
  }();
  fuzzsupport::WriteBytes(path, data, size);
  CClipboard clipboard;
  std::string reason;
  if (!KernelReadRefusing([&] { clipboard.Load(path.c_str()); }, reason)) return 0;
  if (clipboard.GetWidth() < 0 || clipboard.GetWidth() > MAX_MAP_SIDE || clipboard.GetHeight() < 0 ||
      clipboard.GetHeight() > MAX_MAP_SIDE)
    fuzzsupport::Fault("a rectangle no map holds was taken");
  clipboard.Paste(8, 8, *map, nullptr);
  clipboard.Paste(0, 15, *map, nullptr);
  while (map->GetObjectCount() > 0) map->DeleteObject(map->GetObject(map->GetObjectCount() - 1).id);
  return 0;
}
