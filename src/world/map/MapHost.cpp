#include "world/map/MapHost.h"

namespace {

CMapHost gNeutralHost;
CMapHost* gHost = nullptr;

}  // namespace

void SetMapHost(CMapHost* host) { gHost = host; }

CMapHost& GetMapHost() { return gHost ? *gHost : gNeutralHost; }
