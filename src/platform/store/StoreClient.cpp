#include "platform/store/StoreClient.h"

#include <cstdlib>
#include <cstring>

bool SteamAPI_Init() {
  const char* fail = std::getenv("SALIENT_STORE_FAIL");
  return !(fail && *fail && std::strcmp(fail, "0") != 0);
}

void SteamAPI_RunCallbacks() {}

void SteamAPI_Shutdown() {}

bool StoreLoginAvailable() { return false; }
