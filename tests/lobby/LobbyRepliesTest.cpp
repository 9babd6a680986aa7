/*
 * Checks how the lobby's text replies become a status, JSON values and lists of records. A reply
 * is a status line and, after one line end, a JSON array: the first tests take that line and the
 * JSON helpers alone, the later ones pass whole replies to ParseGamesList and ParseChallengeList.
 * GameEntry and ChallengeEntry build good entries, a test changes a field or two, and Reply puts
 * the status line in front. A broken entry costs only itself, while an unreadable status empties
 * the list.
 */
#include "lobby/LobbyBodies.h"
#include "lobby/LobbyReplies.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <functional>
#include <string>
#include <vector>

namespace {

TEST(LobbyReplyLine, TheFirstLineEndsAtCrOrLfAndOneLineEndIsSkipped) {
  struct Row {
    std::string reply;
    const char* line;
    size_t rest;  // npos: no rest
  };
  const size_t none = std::string::npos;
  // CR LF and LF CR count as one line end, so the rest of "0\r\n[1]" starts at 3. The same
  // character twice is two line ends: in "0\n\n[1]" the rest starts at 2, with the second LF. A
  // line end with nothing after it gives no rest.
  const Row rows[] = {
      {"0\r[1]", "0", 2},  {"0\n[1]", "0", 2},  {"0\r\n[1]", "0", 3}, {"0\n\r[1]", "0", 3},
      {"0\n\n[1]", "0", 2}, {"0\r\r[1]", "0", 2}, {"0", "0", none},      {"0\r\n", "0", none},
      {"", "", none},      {"\n[]", "", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reply);
    // Filled beforehand, so that the empty reply passes only if the call writes an empty string
    // over it.
    char line[11] = "garbage";
    EXPECT_EQ(ReadReplyLine(row.reply, line, sizeof line), row.rest);
    EXPECT_STREQ(line, row.line);
  }
  // An over-long line is cut to the buffer.
  char line[11];
  // The line has 13 characters, so the rest starts at 14, after the LF. The cut to ten characters
  // and the closing zero does not move that offset.
  EXPECT_EQ(ReadReplyLine("0123456789ABC\nrest", line, sizeof line), 14u);
  EXPECT_STREQ(line, "0123456789");
}

TEST(LobbyReplyLine, SmallIntsAndStatusTokens) {
  struct Row {
    const char* text;
    int32_t value;
  };
  // Up to two characters are read here; "100", an empty text, a letter or a leading space give -3,
  // the value for failure. A minus sign without digits gives 0.
  const Row rows[] = {{"0", 0},   {"-", 0},   {"34", 34}, {"-3", -3}, {"100", -3},
                      {"", -3},   {"1a", -3}, {" 1", -3}, {"9", 9},   {"--", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ParseSmallInt(row.text), row.value);
  }
  // Unlike ParseSmallInt, this skips leading spaces and stops at the next one, so text after the
  // status does no harm. A token of 40 digits is a failure, not a number cut short.
  EXPECT_EQ(ParseStatusToken("  33  \n"), 33);
  EXPECT_EQ(ParseStatusToken("5 and more"), 5);
  EXPECT_EQ(ParseStatusToken(std::string(40, '1')), -3);
  EXPECT_EQ(ParseStatusToken(""), -3);
}

TEST(LobbyReplyJson, HelpersTakeWhatTheyCanAndNullForTheRest) {
  EXPECT_EQ(JsonToUInt(Json::Value(7)), 7u);
  // Above the largest signed 32-bit value, 2147483647, so the text has to be read as unsigned.
  EXPECT_EQ(JsonToUInt(Json::Value("4000000000")), 4000000000u);
  EXPECT_EQ(JsonToUInt(Json::Value(true)), 0u);
  Json::Value array(Json::arrayValue);
  array.append(1);
  array.append(2);
  EXPECT_EQ(JsonArrayAt(array, 1).asInt(), 2);
  EXPECT_TRUE(JsonArrayAt(array, 2).isNull());
  // A value that is not an array acts as an array of one: index 0 is the value itself and index 1
  // is null.
  EXPECT_EQ(JsonArrayAt(Json::Value(5), 0).asInt(), 5);
  EXPECT_TRUE(JsonArrayAt(Json::Value(5), 1).isNull());
  Json::Value one(Json::arrayValue);
  one.append(Json::Value(Json::objectValue));
  EXPECT_TRUE(JsonFirstObject(one).isObject());
  // The first element here is the number 1, and the helper gives null for it instead of looking
  // further.
  EXPECT_TRUE(JsonFirstObject(array).isNull());
  // Case does not count in the type names. 3 stands for an unknown or empty type, and the list
  // parser drops entries that have one.
  for (const auto& [text, type] : std::vector<std::pair<const char*, int32_t>>{
           {"PAIRED", 1}, {"client", 0}, {"Tournament", 2}, {"", 3}, {"LADDER", 3}}) {
    EXPECT_EQ(ParseGameType(text), type) << text;
  }
  Json::Value value;
  // The brackets balance, so the text is well formed and only its depth of 5000 can make the
  // parser refuse it. Without a limit, a reply could exhaust the stack of a recursive parser.
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  EXPECT_FALSE(ParseLobbyJson(deep.data(), deep.data() + deep.size(), value));
}

// MiscData travels as JSON text inside a string, so it is written here by the lobby's own writer.
// The caret and the closing space of the comment have to survive the round trip.
std::string Misc(const std::string& mapName) {
  TMiscData misc;
  misc.mapName = mapName;
  misc.hasMapCRC = true;
  misc.mapCRC = 0xDEADBEEF;
  misc.comment = "gl^21 ";
  return WriteMiscData(misc);
}

// A good entry that mixes the forms the parser must take: numbers as text, Awards once as a number
// and once as text, Viewed once as a boolean and once as text. The instance id is "10" before the
// challenge id, so "7" gives 107 and the two cannot be confused.
Json::Value GameEntry(const std::string& id) {
  Json::Value entry;
  entry["ChallengeID"] = id;
  entry["InstanceID"] = "10" + id;
  entry["TurnPlayer"] = "ann";
  entry["TurnSide"] = "1";
  entry["TurnNum"] = "4";
  entry["StartDate"] = "2026-01-01";
  entry["LastChangeDate"] = "2026-01-02";
  entry["MiscData"] = Misc("MP*ALAMO");
  entry["CreatedBy"] = "client";
  entry["MiscDataCRC32"] = "123";
  entry["CRC32"] = "4000000000";
  entry["GameOver"] = "TRUE";
  Json::Value first;
  first["Name"] = "ann";
  first["Side"] = "2";
  first["Awards"] = 5;
  first["Viewed"] = false;
  Json::Value second;
  second["Name"] = "bob";
  second["Side"] = "1";
  second["Awards"] = "9";
  second["Viewed"] = "true";
  entry["Players"].append(first);
  entry["Players"].append(second);
  return entry;
}

std::string Reply(const std::vector<Json::Value>& entries) {
  Json::Value array(Json::arrayValue);
  for (const Json::Value& entry : entries) array.append(entry);
  return "0\r\n" + WriteCompactJson(array);
}

// Says of each scenario that it is present, for the tests that are not about missing ones.
const LobbyMissingScenario kNoneMissing = [](const std::string&, bool) { return false; };

TEST(LobbyGamesList, AGoodEntryFillsItsRecord) {
  std::vector<TLobbyGame> games;
  ASSERT_EQ(ParseGamesList(Reply({GameEntry("7")}), "BOB", kNoneMissing, games), 0);
  ASSERT_EQ(games.size(), 1u);
  const TLobbyGame& game = games[0];
  EXPECT_EQ(game.challengeId, 7);
  EXPECT_EQ(game.instanceId, 107);
  EXPECT_EQ(game.turnPlayer, "ann");
  EXPECT_EQ(game.turnNum, 4);
  EXPECT_EQ(game.turnSide, 1u);
  // Slot 0 belongs to the player with Side 2 and slot 1 to the one with Side 1. Ann is listed
  // first with Side 2, so the order stays as listed.
  EXPECT_EQ(game.playerName[0], "ann");
  EXPECT_EQ(game.playerName[1], "bob");
  EXPECT_EQ(game.awards[0], 5u);
  EXPECT_EQ(game.awards[1], 9u);
  EXPECT_TRUE(game.gameOver);
  EXPECT_TRUE(game.viewed);  // bob's, matched without regard to case
  EXPECT_EQ(game.miscDataCRC, 123u);
  EXPECT_EQ(game.fileCRC, 4000000000u);
  EXPECT_EQ(game.mapCRC, 0xDEADBEEFu);
  EXPECT_EQ(game.mapName, "MP*ALAMO");
  EXPECT_EQ(game.comment, "gl^21 ");
  EXPECT_EQ(game.gameType, 0);
  EXPECT_FALSE(game.IsSkirmish());
  EXPECT_FALSE(game.missingScenario);
}

// With the sides exchanged, Ann, listed first, goes to slot 1 and her 5 awards go with her. A swap
// of the names alone would leave 9 and 5 with the wrong players.
TEST(LobbyGamesList, ThePlayersSwapWhenTheFirstListedIsSide1) {
  Json::Value entry = GameEntry("1");
  entry["Players"][0]["Side"] = "1";
  entry["Players"][1]["Side"] = "2";
  std::vector<TLobbyGame> games;
  ASSERT_EQ(ParseGamesList(Reply({entry}), "ann", kNoneMissing, games), 0);
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].playerName[0], "bob");
  EXPECT_EQ(games[0].playerName[1], "ann");
  EXPECT_EQ(games[0].awards[0], 9u);
  EXPECT_EQ(games[0].awards[1], 5u);
  EXPECT_FALSE(games[0].viewed);  // ann's own flag
}

TEST(LobbyGamesList, BrokenEntriesAreSkippedOneByOneAndTheRestStays) {
  // Each row spoils one thing in a good entry. Lengths stand at the first refused size, 20 for
  // names and 32 for dates. The turn number 2147483647 fits 32 bits, but adding one for the next
  // turn would overflow.
  const std::vector<std::pair<const char*, std::function<void(Json::Value&)>>> breaks = {
      {"ChallengeID a number", [](Json::Value& e) { e["ChallengeID"] = 7; }},
      {"CRC32 missing", [](Json::Value& e) { e.removeMember("CRC32"); }},
      {"GameOver a number", [](Json::Value& e) { e["GameOver"] = 1; }},
      {"one player", [](Json::Value& e) { e["Players"].resize(1); }},
      {"second player without a name", [](Json::Value& e) { e["Players"][1].removeMember("Name"); }},
      {"first player without a side", [](Json::Value& e) { e["Players"][0].removeMember("Side"); }},
      {"turn player of 20", [](Json::Value& e) { e["TurnPlayer"] = std::string(20, 'a'); }},
      {"player 0 of 20", [](Json::Value& e) { e["Players"][0]["Name"] = std::string(20, 'a'); }},
      {"player 1 of 20", [](Json::Value& e) { e["Players"][1]["Name"] = std::string(20, 'a'); }},
      {"start date of 32", [](Json::Value& e) { e["StartDate"] = std::string(32, '1'); }},
      {"last date of 32", [](Json::Value& e) { e["LastChangeDate"] = std::string(32, '1'); }},
      {"unknown type", [](Json::Value& e) { e["CreatedBy"] = "LADDER"; }},
      {"no map name", [](Json::Value& e) { e["MiscData"] = "{\"coop\":false}"; }},
      {"MiscData not JSON", [](Json::Value& e) { e["MiscData"] = "{"; }},
      {"turn number the next turn would wrap", [](Json::Value& e) { e["TurnNum"] = "2147483647"; }},
      {"turn number past 32 bits", [](Json::Value& e) { e["TurnNum"] = "99999999999"; }},
      {"negative turn number", [](Json::Value& e) { e["TurnNum"] = "-1"; }},
  };
  for (const auto& [name, breakIt] : breaks) {
    SCOPED_TRACE(name);
    Json::Value bad = GameEntry("2");
    breakIt(bad);
    std::vector<TLobbyGame> games;
    // The spoiled entry and a bare number stand between two good ones, so ids 1 and 3 show that
    // parsing goes on after both. The status stays 0: skipped entries are not an error of the
    // reply.
    ASSERT_EQ(ParseGamesList(Reply({GameEntry("1"), bad, Json::Value(3), GameEntry("3")}), "ann", kNoneMissing, games),
              0);
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].challengeId, 1);
    EXPECT_EQ(games[1].challengeId, 3);
  }
  // Names of 19 characters are taken.
  Json::Value longest = GameEntry("4");
  longest["TurnPlayer"] = std::string(19, 'a');
  std::vector<TLobbyGame> games;
  ParseGamesList(Reply({longest}), "ann", kNoneMissing, games);
  EXPECT_EQ(games.size(), 1u);
}

TEST(LobbyGamesList, StatusesBrokenJsonAndMissingScenarios) {
  // Starts with one record, so the empty list after the failed call shows that old games are
  // cleared and not left on show.
  std::vector<TLobbyGame> games = {TLobbyGame{}};
  EXPECT_EQ(ParseGamesList("100\n[]", "ann", kNoneMissing, games), -3);
  EXPECT_TRUE(games.empty());
  EXPECT_EQ(ParseGamesList("5", "ann", kNoneMissing, games), 5);
  // The status line alone decides the result: JSON that breaks off after a 0 still returns 0, with
  // no games.
  EXPECT_EQ(ParseGamesList("0\n[{\"ChallengeID\":", "ann", kNoneMissing, games), 0);
  EXPECT_TRUE(games.empty());
  EXPECT_EQ(ParseGamesList("0", "ann", kNoneMissing, games), 0);
  std::vector<std::pair<std::string, bool>> asked;
  const LobbyMissingScenario missing = [&](const std::string& entry, bool skirmish) {
    asked.emplace_back(entry, skirmish);
    return true;
  };
  Json::Value skirmish = GameEntry("5");
  // An skType of 0 is enough to make the game a skirmish; the value need not be above zero.
  skirmish["MiscData"] = "{\"mapName\":\"SK*SKIRMISH\",\"skType\":0}";
  ASSERT_EQ(ParseGamesList(Reply({GameEntry("1"), skirmish}), "ann", missing, games), 0);
  ASSERT_EQ(games.size(), 2u);
  // A missing scenario only marks the game. It stays in the list, and the callback is asked once
  // for each entry, with the skirmish flag already known.
  EXPECT_TRUE(games[0].missingScenario);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_FALSE(asked[0].second);
  EXPECT_EQ(asked[1], std::make_pair(std::string("SK*SKIRMISH"), true));
  EXPECT_TRUE(games[1].IsSkirmish());
}

// An open challenge has a single player, the challenger, where a game needs two.
Json::Value ChallengeEntry(const std::string& id) {
  Json::Value entry;
  entry["ChallengeID"] = id;
  entry["ChallengerName"] = "cy";
  entry["IssueDate"] = "2026-02-02";
  entry["MiscData"] = Misc("<CO*OP");
  entry["MiscDataCRC32"] = "77";
  entry["Private"] = true;
  Json::Value player;
  player["Name"] = "cy";
  player["Side"] = "2";
  player["Awards"] = "3";
  entry["Players"].append(player);
  return entry;
}

TEST(LobbyChallengeList, GoodEntriesAroundBrokenOnes) {
  const std::vector<std::pair<const char*, std::function<void(Json::Value&)>>> breaks = {
      {"ChallengerName missing", [](Json::Value& e) { e.removeMember("ChallengerName"); }},
      {"Private a number", [](Json::Value& e) { e["Private"] = 1; }},
      {"no players", [](Json::Value& e) { e.removeMember("Players"); }},
      {"name of 20", [](Json::Value& e) { e["Players"][0]["Name"] = std::string(20, 'c'); }},
      {"issue date of 32", [](Json::Value& e) { e["IssueDate"] = std::string(32, '2'); }},
  };
  for (const auto& [name, breakIt] : breaks) {
    SCOPED_TRACE(name);
    Json::Value bad = ChallengeEntry("2");
    breakIt(bad);
    std::vector<TLobbyGame> challenges;
    ASSERT_EQ(ParseChallengeList(Reply({ChallengeEntry("1"), bad, ChallengeEntry("3")}), kNoneMissing, challenges), 0);
    ASSERT_EQ(challenges.size(), 2u);
    EXPECT_EQ(challenges[1].challengeId, 3);
  }
  std::vector<TLobbyGame> challenges;
  ASSERT_EQ(ParseChallengeList(Reply({ChallengeEntry("9")}), kNoneMissing, challenges), 0);
  ASSERT_EQ(challenges.size(), 1u);
  const TLobbyGame& c = challenges[0];
  EXPECT_EQ(c.challengeId, 9);
  // The lone player takes slot 0 whatever the side, and the side is kept as sent, 2, in a field of
  // its own.
  EXPECT_EQ(c.playerName[0], "cy");
  EXPECT_EQ(c.side, 2);
  EXPECT_EQ(c.awards[0], 3u);
  EXPECT_EQ(c.firstDate, "2026-02-02");
  EXPECT_TRUE(c.isPrivate);
  EXPECT_EQ(c.miscDataCRC, 77u);
  EXPECT_EQ(c.mapName, "<CO*OP");
}

}  // namespace
