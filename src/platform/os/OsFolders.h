#pragma once
// The player's documents folder, where the game keeps what belongs to the player:
// $SALIENT_DOCUMENTS when set, else $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share. No trailing "/".
#include <string>

std::string OsDocumentsFolder();
// The product folder under it: "<Documents>/My Games/Salient".
inline constexpr const char* OS_PRODUCT_FOLDER = "Salient";
