/*
 * Turns the lobby's records into what its lists show. The filter and checksum tests decide whether
 * a row appears, the comparisons decide its place, and the text functions build its date, award
 * prefix and displayable strings. Nothing is kept between calls: records, scenario lookup and
 * string lookup all come in as arguments. Sorting and date formatting both read dates through
 * ReadLobbyDate, so a short or odd date means the same to both.
 */
#include "lobby/screens/LobbyLists.h"

#include "kernel/text/KernelText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr size_t kDateTextLimit = 64;
// Where each field starts in the text. Separators are skipped by position and not checked.
constexpr size_t kDatePositions[5] = {0, 5, 8, 11, 14};
// A game without a catalogue record sorts after every name of Latin letters.
constexpr char16_t kMissingNameSorts = 0x0400;

bool UserFolderMap(const std::string& mapName) { return !mapName.empty() && (mapName[0] == '*' || mapName[0] == '>'); }

int32_t Sign(int64_t value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

int Lower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// The order of two names with the case of A..Z ignored, whatever the user's locale.
int32_t CompareNoCase(const std::string& a, const std::string& b) {
  // The shared length is compared first; if it holds no difference the shorter name sorts first,
  // so "Ann" comes before "anna".
  const size_t length = std::min(a.size(), b.size());
  for (size_t i = 0; i < length; ++i) {
    // The cast keeps bytes above 127 positive, so they sort after the ASCII letters.
    const int ca = Lower(static_cast<unsigned char>(a[i]));
    const int cb = Lower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return Sign(ca - cb);
  }
  return Sign(static_cast<int64_t>(a.size()) - static_cast<int64_t>(b.size()));
}

}  // namespace

// The bits work in opposed pairs, and setting both of a pair hides every challenge. With hidden =
// 5, a private challenge falls to bit 4 and a public one on a "*..." map to bit 1, while a public
// one on an official map stays listed.
bool LobbyFilterHides(uint32_t hidden, const TLobbyGame& challenge) {
  const bool user = UserFolderMap(challenge.mapName);
  if ((hidden & LOBBY_HIDE_OFFICIAL) && !user) return true;
  if ((hidden & LOBBY_HIDE_USER) && user) return true;
  if ((hidden & LOBBY_HIDE_PUBLIC) && challenge.isPrivate) return true;
  if ((hidden & LOBBY_HIDE_PRIVATE) && !challenge.isPrivate) return true;
  if ((hidden & LOBBY_HIDE_VERSUS) && !challenge.coop) return true;
  if ((hidden & LOBBY_HIDE_COOP) && challenge.coop) return true;
  return false;
}

bool LobbyChecksumHides(const TLobbyGame& challenge, const TLobbyScenarioInfo* info) {
  // Without a catalogue record, or with a checksum of 0 in the challenge, there is nothing to
  // compare and the challenge stays listed.
  return info && challenge.mapCRC != 0 && challenge.mapCRC != info->checksum;
}

TLobbyDate ReadLobbyDate(const std::string& text) {
  TLobbyDate date;
  if (text.size() >= kDateTextLimit) return date;
  for (int i = 0; i < 5; ++i) {
    // Fields beyond the end of a short text stay 0: "2026-12" gives 2026, 12, 0, 0, 0.
    if (kDatePositions[i] >= text.size()) break;
    // The server's text is not trusted to be a date: a field no date has is held to five
    // digits, so that nothing computed from it can overflow.
    const long value = std::strtol(text.c_str() + kDatePositions[i], nullptr, 10);
    date.field[i] = static_cast<int32_t>(std::clamp(value, -99999L, 99999L));
  }
  return date;
}

int32_t CompareLobbyGames(const TLobbyGame& a, const TLobbyGame& b, int32_t mode, const LobbyScenarioLookup& lookup) {
  // Mode 101 becomes key 1, the scenario name, with direction -1.
  const int32_t key = mode >= LOBBY_SORT_DESCENDING ? mode - LOBBY_SORT_DESCENDING : mode;
  const int32_t direction = mode >= LOBBY_SORT_DESCENDING ? -1 : 1;
  int32_t order = 0;
  if (key == LOBBY_SORT_DATE) {
    const TLobbyDate da = ReadLobbyDate(a.firstDate);
    const TLobbyDate db = ReadLobbyDate(b.firstDate);
    for (int i = 0; i < 5 && order == 0; ++i) order = Sign(int64_t{da.field[i]} - db.field[i]);
  } else if (key == LOBBY_SORT_SCENARIO) {
    const TLobbyScenarioInfo* ia = lookup ? lookup(a) : nullptr;
    const TLobbyScenarioInfo* ib = lookup ? lookup(b) : nullptr;
    // A named local, because na and nb are references and need something that outlives the choice.
    const std::u16string missing(1, kMissingNameSorts);
    const std::u16string& na = ia ? ia->name : missing;
    const std::u16string& nb = ib ? ib->name : missing;
    order = na < nb ? -1 : nb < na ? 1 : 0;
  } else if (key == LOBBY_SORT_PLAYER) {
    order = CompareNoCase(a.playerName[0], b.playerName[0]);
  } else {
    order = Sign(int32_t{a.isPrivate} - int32_t{b.isPrivate});
  }
  return order * direction;
}

std::vector<uint32_t> SortLobbyGames(const std::vector<TLobbyGame>& games, int32_t mode,
                                     const LobbyScenarioLookup& lookup) {
  std::vector<uint32_t> order(games.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  const int32_t key = mode >= LOBBY_SORT_DESCENDING ? mode - LOBBY_SORT_DESCENDING : mode;
  const bool descending = mode >= LOBBY_SORT_DESCENDING;
  // Dates and names are read once a record, not once a comparison.
  if (key == LOBBY_SORT_DATE) {
    std::vector<TLobbyDate> dates(games.size());
    for (size_t i = 0; i < games.size(); ++i) dates[i] = ReadLobbyDate(games[i].firstDate);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      // Descending swaps the operands instead of reversing the result, so equal records keep their
      // incoming order in both directions.
      const TLobbyDate& da = dates[descending ? b : a];
      const TLobbyDate& db = dates[descending ? a : b];
      return std::lexicographical_compare(da.field, da.field + 5, db.field, db.field + 5);
    });
  } else if (key == LOBBY_SORT_SCENARIO) {
    std::vector<std::u16string> names(games.size());
    for (size_t i = 0; i < games.size(); ++i) {
      const TLobbyScenarioInfo* info = lookup ? lookup(games[i]) : nullptr;
      names[i] = info ? info->name : std::u16string(1, kMissingNameSorts);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return descending ? names[b] < names[a] : names[a] < names[b]; });
  } else {
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      return CompareLobbyGames(games[a], games[b], mode, lookup) < 0;
    });
  }
  return order;
}

int32_t LobbyGameFilter(const TLobbyGame& game, const std::string& ownLogin) {
  // Tested first, so a finished game counts as completed whatever turnPlayer still holds.
  if (game.gameOver) return LOBBY_COMPLETED;
  return KernelStricmp(game.turnPlayer.c_str(), ownLogin.c_str()) == 0 ? LOBBY_MY_TURN : LOBBY_ENEMY_TURN;
}

std::u16string LobbyShownText(const std::u16string& text) {
  std::u16string shown;
  for (const char16_t c : text)
    if (c == u'\n' || (c >= 32 && c != 127)) shown += c;
  return shown;
}

std::u16string LobbyShownText(const std::string& text) {
  std::u16string wide;
  // Each byte becomes the character of the same value. Without the unsigned cast, a signed char
  // above 127 would widen to 0xFFxx.
  for (const char c : text) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
  return LobbyShownText(wide);
}

std::u16string FormatLobbyDate(const std::string& text, const LobbyStringLookup& strings) {
  if (text.size() >= kDateTextLimit) return u"";
  const TLobbyDate date = ReadLobbyDate(text);
  char tag[32];
  // Month tags count from 0, so December asks for IDS_MONTH11. The clamp in ReadLobbyDate keeps
  // the number short enough for the buffer.
  std::snprintf(tag, sizeof tag, "IDS_MONTH%d", date.field[1] - 1);
  const char16_t* month = strings ? strings(tag) : nullptr;
  char head[16];
  std::snprintf(head, sizeof head, "%02d ", date.field[2]);
  char tail[48];
  std::snprintf(tail, sizeof tail, " %02d %02d:%02d", date.field[0], date.field[3], date.field[4]);
  std::u16string out = LobbyShownText(std::string(head));
  if (month) out += month;
  out += LobbyShownText(std::string(tail));
  return out;
}

std::u16string FormatLobbyAwards(uint32_t mask, const LobbyStringLookup& strings) {
  // Mask 6 tries bit 2 first and falls back to bit 1 when bit 2 has no string. Without a lookup
  // the loop does not start.
  for (int bit = 31; bit >= 0 && strings; --bit) {
    if (!(mask & (1u << bit))) continue;
    char tag[32];
    std::snprintf(tag, sizeof tag, "IDS_AWARD_PREFIX_%d", bit);
    if (const char16_t* text = strings(tag)) return text;
  }
  return u"";
}
