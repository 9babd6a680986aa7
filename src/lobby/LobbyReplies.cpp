/*
 * Turns the text of a server reply into a status number and, for the two list requests, a vector
 * of TLobbyGame. ParseGamesList and ParseChallengeList each hand ParseList a lambda that checks
 * and converts one JSON entry; ParseList reads the status line, parses what follows and keeps the
 * entries the lambda accepts. Each entry is checked for its shape first, then for its limits, and
 * its MiscData string is parsed as a second JSON document last. No state is kept between calls, so
 * a list depends only on the reply, the login name and the catalogue callback passed in.
 */
#include "lobby/LobbyReplies.h"

#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"

#include <json/reader.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Field limits of a listed entry.
constexpr size_t kNameLimit = 20;
constexpr size_t kDateLimit = 32;
// Unlike names and dates, which drop the entry when they reach their limit, these texts are cut to
// it and the entry stays.
constexpr size_t kMapTextLimit = 63;
// Room for ten characters and the terminator. A longer line is cut, but ParseSmallInt refuses
// three characters or more anyway, so the cut cannot make a bad status look good.
constexpr size_t kStatusLineSize = 11;

bool EqualNoCase(const std::string& a, const std::string& b) { return KernelStricmp(a.c_str(), b.c_str()) == 0; }

// Clamps instead of wrapping: "3000000000" gives 2147483647, which the turn number checks below
// then refuse. Text without leading digits gives 0.
int32_t Decimal(const std::string& text) {
  errno = 0;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// A value over 32 bits becomes UINT32_MAX. The base matters to callers: mapCRC is written in
// hexadecimal, the other checksums in decimal.
uint32_t UnsignedOf(const std::string& text, int base) {
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, base);
  return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}

// A boolean, or a string that reads "true" in any case.
bool Truth(const Json::Value& value) {
  if (value.isBool()) return value.asBool();
  return value.isString() && EqualNoCase(value.asString(), "true");
}

bool BoolOrString(const Json::Value& value) { return value.isBool() || value.isString(); }

std::string Cut(std::string text, size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

// The MiscData keys of an entry; false when it names no map (the entry is dropped).
bool ReadMiscData(const std::string& text, TLobbyGame& game) {
  Json::Value misc;
  // The object test must come before the lookups, since jsoncpp raises an error when a number or
  // an array is indexed by a key.
  if (!ParseLobbyJson(text.data(), text.data() + text.size(), misc) || !misc.isObject()) return false;
  const Json::Value& mapName = misc["mapName"];
  if (!mapName.isString()) return false;
  game.mapName = Cut(mapName.asString(), kMapTextLimit);
  // From here on the keys are optional: one that is absent or of another type leaves the default
  // of TLobbyGame.
  if (misc["mapCRC"].isString()) game.mapCRC = UnsignedOf(misc["mapCRC"].asString(), 16);
  if (misc["comment"].isString()) game.comment = Cut(misc["comment"].asString(), kMapTextLimit);
  if (misc["coop"].isBool()) game.coop = misc["coop"].asBool();
  CSkirmishInfo::ReadGameSummary(game.skirmish, misc);
  return true;
}

template <typename TParse>
int32_t ParseList(const std::string& reply, std::vector<TLobbyGame>& out, TParse parseEntry) {
  out.clear();
  char line[kStatusLineSize];
  const size_t rest = ReadReplyLine(reply, line, sizeof line);
  const int32_t status = ParseSmallInt(line);
  if (status != 0) return status;
  // A good status with nothing behind it is an empty list, not an error; so is JSON that does not
  // parse.
  if (rest == std::string::npos) return 0;
  Json::Value root;
  if (!ParseLobbyJson(reply.data() + rest, reply.data() + reply.size(), root)) return 0;
  // A lone object counts as a list of one, because JsonArrayAt returns a value that is no array as
  // its own element 0.
  const Json::ArrayIndex count = root.isArray() ? root.size() : 1;
  for (Json::ArrayIndex i = 0; i < count; ++i) {
    const Json::Value& entry = JsonArrayAt(root, i);
    if (!entry.isObject()) continue;
    // A fresh game for each entry, so whatever a refused entry had already filled in is thrown
    // away with it.
    TLobbyGame game;
    if (parseEntry(entry, static_cast<int32_t>(i), game)) out.push_back(std::move(game));
  }
  return 0;
}

}  // namespace

// The size must be at least 1, as the terminator is always written.
size_t ReadReplyLine(const std::string& reply, char* line, size_t size) {
  size_t end = reply.find_first_of("\r\n");
  if (end == std::string::npos) end = reply.size();
  size_t copy = end;
  if (copy >= size) {
    KernelWarning("Trying to read too long a line from a lobby return");
    copy = size - 1;
  }
  std::memcpy(line, reply.data(), copy);
  line[copy] = 0;
  size_t rest = end;
  if (rest < reply.size()) {
    const char first = reply[rest++];
    // Skips a second line-end character only if it differs from the first. In "0\r\n[]" the rest
    // starts at offset 3; in "0\n\n[]" it starts at 2, the second line feed.
    if (rest < reply.size() && (reply[rest] == '\r' || reply[rest] == '\n') && reply[rest] != first) ++rest;
  }
  return rest < reply.size() ? rest : std::string::npos;
}

int32_t ParseSmallInt(const char* text) {
  const size_t length = std::strlen(text);
  if (length == 0 || length >= 3) return LOBBY_ERROR_BAD_STATUS;
  for (size_t i = 0; i < length; ++i)
    if ((text[i] < '0' || text[i] > '9') && text[i] != '-') return LOBBY_ERROR_BAD_STATUS;
  return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

int32_t ParseStatusToken(const std::string& reply) {
  // One more than the 30 characters sscanf may store, for the terminator. A blank reply leaves the
  // token empty and so gives LOBBY_ERROR_BAD_STATUS.
  char token[31] = {};
  if (std::sscanf(reply.c_str(), " %30s ", token) != 1) token[0] = 0;
  return ParseSmallInt(token);
}

uint32_t JsonToUInt(const Json::Value& value) {
  if (value.isUInt()) return value.asUInt();
  // Reached by negative numbers, which wrap: -1 becomes 4294967295. Other kinds of value, null
  // included, end as 0.
  if (value.isInt()) return static_cast<uint32_t>(value.asInt());
  if (value.isString()) return UnsignedOf(value.asString(), 10);
  return 0;
}

const Json::Value& JsonArrayAt(const Json::Value& value, Json::ArrayIndex index) {
  // Static, so that the returned reference outlives the call. Other results refer into the
  // argument and last only as long as it does.
  static const Json::Value kNull;
  if (!value.isArray()) return index == 0 ? value : kNull;
  return index < value.size() ? value[index] : kNull;
}

const Json::Value& JsonFirstObject(const Json::Value& value) {
  static const Json::Value kNull;
  if (value.isObject() || value.isNull()) return value;
  // The single element is returned whatever its type, so the caller still has to test for an
  // object.
  if (value.isArray() && value.size() == 1) return value[0];
  return kNull;
}

int32_t ParseGameType(const char* text) {
  const std::string type = text ? text : "";
  if (EqualNoCase(type, "PAIRED")) return 1;
  if (EqualNoCase(type, "CLIENT")) return 0;
  if (EqualNoCase(type, "TOURNAMENT")) return 2;
  return 3;
}

bool ParseLobbyJson(const char* begin, const char* end, Json::Value& value) {
  value = Json::Value();
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  try {
    if (reader->parse(begin, end, &value, &errors)) return true;
  } catch (const std::exception&) {
    // Too deep a nesting: refused like any other broken reply.
  }
  // Drops whatever was read before the error, so that a caller never sees half a document.
  value = Json::Value();
  return false;
}

int32_t ParseGamesList(const std::string& reply, const std::string& ownLogin, const LobbyMissingScenario& missing,
                       std::vector<TLobbyGame>& games) {
  return ParseList(reply, games, [&](const Json::Value& entry, int32_t index, TLobbyGame& game) {
    const Json::Value& players = entry["Players"];
    const Json::Value& first = JsonArrayAt(players, 0);
    const Json::Value& second = JsonArrayAt(players, 1);
    // The order of the && chain matters: the names are looked up only once both players are known
    // to be objects.
    bool good = BoolOrString(entry["GameOver"]) && first.isObject() && second.isObject() &&
                first["Name"].isString() && first["Side"].isString() && second["Name"].isString();
    for (const char* key : {"ChallengeID", "InstanceID", "TurnPlayer", "TurnSide", "TurnNum", "StartDate",
                            "LastChangeDate", "MiscData", "CreatedBy", "MiscDataCRC32", "CRC32"}) {
      good = good && entry[key].isString();
    }
    if (!good) {
      KernelDebugPrint("Bad entry in challenge listing: %d\n", index);
      return false;
    }
    const std::string createdBy = entry["CreatedBy"].asString();
    // One bit for each failed limit, so the debug line shows them all: 5 means the turn player's
    // and the second player's names. Bit 32 is an unknown CreatedBy.
    uint32_t flags = 0;
    if (entry["TurnPlayer"].asString().size() >= kNameLimit) flags |= 1;
    if (first["Name"].asString().size() >= kNameLimit) flags |= 2;
    if (second["Name"].asString().size() >= kNameLimit) flags |= 4;
    if (entry["StartDate"].asString().size() >= kDateLimit) flags |= 8;
    if (entry["LastChangeDate"].asString().size() >= kDateLimit) flags |= 16;
    if (ParseGameType(createdBy.c_str()) == 3) flags |= 32;
    if (flags) {
      KernelDebugPrint("Oversized game info %d: flags %X\n", index, flags);
      return false;
    }
    // The next turn's number is this one plus one: a number no real game reaches would wrap.
    const int32_t turnNum = Decimal(entry["TurnNum"].asString());
    if (turnNum < 0 || turnNum == INT32_MAX) {
      KernelDebugPrint("Bad turn number in challenge listing: %d\n", index);
      return false;
    }
    game.challengeId = Decimal(entry["ChallengeID"].asString());
    game.instanceId = Decimal(entry["InstanceID"].asString());
    game.turnPlayer = entry["TurnPlayer"].asString();
    game.turnNum = turnNum;
    game.turnSide = entry["TurnSide"].asString() == "1" ? 1 : 0;
    // The server's first player may be either side of the game.
    const bool swapped = first["Side"].asString() == "1";
    // With a first player of Side "1", that player goes to index 1 and the other to index 0, names
    // and awards alike. Any other Side keeps the listed order.
    const Json::Value& side0 = swapped ? second : first;
    const Json::Value& side1 = swapped ? first : second;
    game.playerName[0] = side0["Name"].asString();
    game.playerName[1] = side1["Name"].asString();
    game.awards[0] = JsonToUInt(side0["Awards"]);
    game.awards[1] = JsonToUInt(side1["Awards"]);
    game.gameOver = Truth(entry["GameOver"]);
    game.miscDataCRC = UnsignedOf(entry["MiscDataCRC32"].asString(), 10);
    game.fileCRC = UnsignedOf(entry["CRC32"].asString(), 10);
    game.gameType = ParseGameType(createdBy.c_str());
    // Compared in the server's order, before the swap. If the first name is not the own login, the
    // second player is taken as the own one without a test.
    const Json::Value& own = EqualNoCase(first["Name"].asString(), ownLogin) ? first : second;
    game.viewed = Truth(own["Viewed"]);
    game.firstDate = entry["StartDate"].asString();
    game.lastDate = entry["LastChangeDate"].asString();
    if (!ReadMiscData(entry["MiscData"].asString(), game)) return false;
    // Must follow ReadMiscData, which sets the map name and the skirmish summary used here.
    // Without a callback nothing counts as missing.
    game.missingScenario = missing && missing(game.mapName, game.IsSkirmish());
    return true;
  });
}

int32_t ParseChallengeList(const std::string& reply, const LobbyMissingScenario& missing,
                           std::vector<TLobbyGame>& challenges) {
  return ParseList(reply, challenges, [&](const Json::Value& entry, int32_t index, TLobbyGame& game) {
    const Json::Value& first = JsonArrayAt(entry["Players"], 0);
    bool good = BoolOrString(entry["Private"]) && first.isObject() && first["Name"].isString() &&
                first["Side"].isString();
    for (const char* key : {"ChallengeID", "ChallengerName", "IssueDate", "MiscData", "MiscDataCRC32"})
      good = good && entry[key].isString();
    if (!good) {
      KernelDebugPrint("Bad entry in challenge listing: %d\n", index);
      return false;
    }
    // These bits are numbered apart from those of the games list: here 2 is the issue date.
    uint32_t flags = 0;
    if (first["Name"].asString().size() >= kNameLimit) flags |= 1;
    if (entry["IssueDate"].asString().size() >= kDateLimit) flags |= 2;
    if (flags) {
      KernelDebugPrint("Oversized game info %d: flags %X\n", index, flags);
      return false;
    }
    // The next turn's number is this one plus one: a number no real game reaches would wrap.
    const int32_t turnNum = Decimal(entry["TurnNum"].asString());
    if (turnNum < 0 || turnNum == INT32_MAX) {
      KernelDebugPrint("Bad turn number in challenge listing: %d\n", index);
      return false;
    }
    game.challengeId = Decimal(entry["ChallengeID"].asString());
    game.playerName[0] = first["Name"].asString();
    game.awards[0] = JsonToUInt(first["Awards"]);
    // Kept as the server's number, not turned into a game side; LobbyGameSide does that, giving 0
    // for 2 and 1 for 1.
    game.side = Decimal(first["Side"].asString());
    game.firstDate = entry["IssueDate"].asString();
    game.isPrivate = Truth(entry["Private"]);
    game.miscDataCRC = UnsignedOf(entry["MiscDataCRC32"].asString(), 10);
    if (!ReadMiscData(entry["MiscData"].asString(), game)) return false;
    game.missingScenario = missing && missing(game.mapName, game.IsSkirmish());
    return true;
  });
}
