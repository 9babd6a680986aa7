#pragma once
// The player's folders under the Documents folder: "My Games", the system name inside it,
// the user folder ("My Games/<system name>") and in it AUTODOCS, SAVES, CAMPAIGNS,
// MULTIPLAYER and SCREENS. Each is made when missing; one that exists is fine, so every start
// after the first finds them there. False when a folder cannot be made, with the reason in
// `why` (a path too long, or the system's error) when it is given.
#include <string>

bool PrepareUserFolders(const char* systemName, const char* userFolder, std::string* why = nullptr);
// The log moves to "error.log" in the user folder.
bool SetUserLogPath(const char* userFolder);
