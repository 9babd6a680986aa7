#pragma once
// Opening a web link in the player's browser. Only a checked http(s) address is opened, by
// the desktop's opener ("xdg-open") started with an argument vector through posix_spawnp:
// never a shell, so nothing in the address is ever run as a command.
#include <string>
#include <vector>

// True for "http://" or "https://" (any case) followed by a host and then only characters
// that may stand in an address; never with "@" (a user name in front of the host) or "..".
bool OsIsSafeWebLink(const char* link);

// Checks the link, starts the opener with {opener, link} and waits a bounded time for it to
// hand the link over. False when the link is refused or the opener cannot be started.
bool OsOpenWebLink(const char* link);

// The program run to open links, looked up in PATH ("xdg-open" unless changed).
void OsSetLinkOpener(const char* program);
const char* OsGetLinkOpener();

// Tests replace the spawn: the hook gets the exact argument vector in place of a process.
using OsSpawnHook = bool (*)(const std::vector<std::string>& argv);
void OsSetSpawnHook(OsSpawnHook hook);  // null: spawn for real
