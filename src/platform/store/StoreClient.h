#pragma once
// The store client's stand-in. The game starts the store's client library first and stops
// if it will not start; here start-up always succeeds unless the environment variable
// SALIENT_STORE_FAIL is set to a value other than "0" (to try the failure path). Callbacks
// and shutdown have nothing to do, and the store's own login to the lobby is not offered.
bool SteamAPI_Init();
void SteamAPI_RunCallbacks();
void SteamAPI_Shutdown();
// Whether the lobby may offer the store's login: never here.
bool StoreLoginAvailable();
