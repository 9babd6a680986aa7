#pragma once
// The lobby's lists as the player sees them: which listed games and challenges a filter hides,
// the order the list headers choose, the counts of the own-games filters, and the texts of a
// row (dates, award prefixes, the missing-scenario texts). Everything here reads the lobby's
// records and the scenario catalogue and changes neither.
#include "lobby/LobbyGame.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Sort modes of the challenge list: by privacy (public first), by date, by scenario name, by
// challenger; 100 more is the same key descending.
inline constexpr int32_t LOBBY_SORT_PRIVACY = -1;
inline constexpr int32_t LOBBY_SORT_DATE = 0;
inline constexpr int32_t LOBBY_SORT_SCENARIO = 1;
inline constexpr int32_t LOBBY_SORT_PLAYER = 2;
inline constexpr int32_t LOBBY_SORT_DESCENDING = 100;

// The accept-list filter buttons, as bits; a set bit hides what its row of the table says.
enum ELobbyFilter : uint32_t {
  LOBBY_HIDE_USER = 1,      // scenarios of user folders (map name "*..." or ">...")
  LOBBY_HIDE_OFFICIAL = 2,  // the game's own scenarios
  LOBBY_HIDE_PUBLIC = 4,    // private challenges (the button lists the public ones)
  LOBBY_HIDE_PRIVATE = 8,   // public challenges
  LOBBY_HIDE_VERSUS = 16,   // challenges that are not co-op
  LOBBY_HIDE_COOP = 32,     // co-op challenges
};

// Own-games filters.
inline constexpr int32_t LOBBY_MY_TURN = 0;
inline constexpr int32_t LOBBY_ENEMY_TURN = 1;
inline constexpr int32_t LOBBY_COMPLETED = 2;

// What the catalogue knows of a listed game's scenario.
struct TLobbyScenarioInfo {
  std::u16string name;
  std::u16string description;
  uint32_t checksum = 0;
  std::u16string sideNames[2];
};
// The catalogue record of a listed game, or null when the player lacks its scenario.
using LobbyScenarioLookup = std::function<const TLobbyScenarioInfo*(const TLobbyGame& game)>;

// Whether the filters in `hidden` (ELobbyFilter bits) hide a challenge.
bool LobbyFilterHides(uint32_t hidden, const TLobbyGame& challenge);
// A challenge of another player whose scenario differs from the player's copy is not offered.
bool LobbyChecksumHides(const TLobbyGame& challenge, const TLobbyScenarioInfo* info);

// Year, month, day, hour and minute of a server date ("2026-12-14 19:05:00"); zeros for a text
// of 64 characters or more.
struct TLobbyDate {
  int32_t field[5] = {0, 0, 0, 0, 0};
};
TLobbyDate ReadLobbyDate(const std::string& text);

// The order of two records under a sort mode: negative, 0 or positive.
int32_t CompareLobbyGames(const TLobbyGame& a, const TLobbyGame& b, int32_t mode, const LobbyScenarioLookup& lookup);
// The indices of `games` in the mode's order (stable: equal records keep their order).
std::vector<uint32_t> SortLobbyGames(const std::vector<TLobbyGame>& games, int32_t mode,
                                     const LobbyScenarioLookup& lookup);

// Which own-games filter lists a game: finished games are completed; else whose turn it is.
int32_t LobbyGameFilter(const TLobbyGame& game, const std::string& ownLogin);

// A text from the server as it may be shown: control characters other than line feeds are
// dropped, nothing else is read into it.
std::u16string LobbyShownText(const std::u16string& text);
std::u16string LobbyShownText(const std::string& text);

// Localised strings: the text of a tag, or null when the table has none.
using LobbyStringLookup = std::function<const char16_t*(const char* tag)>;
// "%02d <month> %02d %02d:%02d" (day, month name, year, hour, minute); "" for a text of 64
// characters or more.
std::u16string FormatLobbyDate(const std::string& text, const LobbyStringLookup& strings);
// The award prefix of the highest set bit of the mask that has a string; "" when none has.
std::u16string FormatLobbyAwards(uint32_t mask, const LobbyStringLookup& strings);
