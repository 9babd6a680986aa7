/*
 * Looks the host up on each call, with one shared neutral fallback.
 */
#include "world/map/MapHost.h"

#include "world/BattleContext.h"

namespace {

CMapHost gNeutralHost;

}  // namespace

CMapHost& GetMapHost() {
  CMapHost* host = GetBattleContext().mapHost;
  return host ? *host : gNeutralHost;
}
