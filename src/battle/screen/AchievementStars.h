#pragma once
// The achievement stars that the results, the force purchase screen and the campaign list view
// show: five BUTTONs named by a prefix and 0..4.
#include "battle/seams/AchievementSlot.h"

#include <string>

// The star picture, and the one of a star met.
inline constexpr const char* ACHIEVEMENT_STAR_TEXTURE = "USSTAR.TGA";
inline constexpr const char* ACHIEVEMENT_STAR_DONE_TEXTURE = "USSTARDONE.TGA";

// The string tag of an achievement's name: "IDS_ACH_" and the name after "ACHIEVEMENT_", read
// to its terminator or its 52nd character, whichever comes first.
std::string AchievementStringTag(const TAchievementSlot& slot);

// The 5 records (filled from the first, the rest with an empty name) on the stars
// "<prefix>0" to "<prefix>4": n used records stand on the last n stars, in order, each with
// the text of its name and, once met, the star done; the other stars are disabled and empty.
// A star that is missing or no BUTTON is passed over. A star with a label "<prefix>Label<n>"
// (a TEXT wider than the star, where a name wraps onto lines of its own) shows its name there
// and none on the star itself.
void ShowAchievementStars(const TAchievementSlot* records, const char* prefix);
