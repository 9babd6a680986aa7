#pragma once
// The player's documents folder, where the game keeps what belongs to the player:
// $SALIENT_DOCUMENTS when set, else $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share. No trailing "/".
#include <string>

std::string OsDocumentsFolder();
// The product folder under it: "<Documents>/My Games/Salient".
inline constexpr const char* OS_PRODUCT_FOLDER = "Salient";

// The folder of files the game can make again from its data, kept to save the work:
// $XDG_CACHE_HOME/salient when that is an absolute path, else ~/.cache/salient.
std::string OsCacheFolder();
