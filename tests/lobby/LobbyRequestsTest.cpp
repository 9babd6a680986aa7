/*
 * Checks how the lobby turns a request id and a query into the address it calls, and which servers
 * it agrees to call. The table tests go from an id through FindLobbyRequest to its script and
 * through LobbyMakeCall to the finished call, with CLobbyQuery encoding the values. The address
 * tests give configured and environment text to LobbyServerFromConfig, where a refused address
 * leaves the server unset, and LobbyMakeCall makes no call for an unset server.
 * SALIENT_TEST_SERVER can replace the configured address, so the address tests that depend on it
 * set it themselves.
 */
#include "kernel/net/TestServerOverride.h"
#include "lobby/LobbyRequests.h"
#include "shell/core/ProductConfig.h"
#include "support/PercentDecode.h"
#include "support/ScopedEnv.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TLobbyServer Server() { return {"https://pbem.example:8443", "SALIENT_pc"}; }

TEST(LobbyRequestTable, EveryRequestHasItsScriptMethodAndTag) {
  struct Row {
    uint32_t id;
    const char* script;
    bool post;
    bool keepHeaders;
    int32_t tag;
  };
  // The columns are those of Row. Only auth_steam.php keeps the reply's headers, and only
  // get_awards.php has a requester tag of its own.
  const Row rows[] = {
      {24576, "auth_steam.php", false, true, 6775},    {6, "register_steam.php", false, false, 6775},
      {9009, "info.php", false, false, 6775},          {100, "list_challenges.php", false, false, 6775},
      {101, "issue_challenge.php", true, false, 6775}, {102, "games_list.php", false, false, 6775},
      {105, "accept_challenge.php", false, false, 6775}, {111, "download_instance.php", false, false, 6775},
      {112, "upload_instance.php", true, false, 6775}, {120, "cancel_challenge.php", false, false, 6775},
      {131, "kick_player.php", true, false, 6775},     {514, "get_awards.php", false, false, 0x0C047E47},
  };
  std::set<uint32_t> ids;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    const TLobbyRequestInfo* info = FindLobbyRequest(row.id);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->script, row.script);
    EXPECT_EQ(info->post, row.post);
    EXPECT_EQ(info->keepHeaders, row.keepHeaders);
    EXPECT_EQ(info->requesterTag, row.tag);
    TLobbyCall call;
    ASSERT_TRUE(LobbyMakeCall(Server(), row.id, "a=1", call));
    EXPECT_EQ(call.requesterTag, row.tag);
    EXPECT_EQ(call.keepHeaders, row.keepHeaders);
    if (row.post) {
      // A POST names the host on its own and the path from the server's folder down.
      EXPECT_EQ(call.host, "https://pbem.example:8443");
      EXPECT_EQ(call.url, std::string("/KVOT2/SALIENT_pc/") + row.script + "?a=1");
    } else {
      EXPECT_EQ(call.url, std::string("https://pbem.example:8443/KVOT2/SALIENT_pc/") + row.script + "?a=1");
      EXPECT_TRUE(call.host.empty());
    }
    ids.insert(row.id);
  }
  // The set drops repeated ids, so the sizes agree only if the rows are distinct and as many as
  // LOBBY_REQUEST_COUNT. A request added to that count needs a row here.
  EXPECT_EQ(ids.size(), static_cast<size_t>(LOBBY_REQUEST_COUNT));
  EXPECT_EQ(FindLobbyRequest(7), nullptr);
  TLobbyCall call;
  EXPECT_FALSE(LobbyMakeCall(Server(), 7, "", call));
  EXPECT_FALSE(LobbyMakeCall(TLobbyServer{}, LOBBY_INFO, "", call));
  EXPECT_EQ(LobbyInfoUrl(Server()), "https://pbem.example:8443/KVOT2/SALIENT_pc/info.php");
}

TEST(LobbyRequestTable, QueryValuesArePercentEncodedAndDecodeBackByteForByte) {
  const std::string values[] = {"a&b=c", "x+y", "two words", "caret^and%", "\xC3\xA9t\xC3\xA9\x01\x7F", "-._~09AZaz"};
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    const std::string query = CLobbyQuery().Add("login", value).Add("n", -3).Text();
    // Cuts out the value between "login=", six characters long, and "&n=". For "a&b=c" the query
    // is "login=a%26b%3Dc&n=-3": "&n=" is at 15, which leaves nine characters from position 6.
    // This works because an ampersand in a value is encoded.
    const std::string encoded = query.substr(std::string("login=").size(), query.find("&n=") - 6);
    EXPECT_EQ(encoded.find_first_of("&+ ^=\x7F"), std::string::npos);
    EXPECT_EQ(testsupport::PercentDecode(encoded), value);
    EXPECT_EQ(query.substr(query.find("&n=")), "&n=-3");
  }
  EXPECT_EQ(LobbyPercentEncode("-._~"), "-._~");
  // A space becomes %20 and not a plus sign, so a real plus in a value cannot be taken for a
  // space.
  EXPECT_EQ(LobbyPercentEncode("a b"), "a%20b");
}

TEST(LobbyRequestTable, AnAddressOf1024CharactersIsRefusedBeforeTheQueue) {
  // Ends in "q=", so its size counts everything but the filler, and the two calls below make
  // addresses of exactly 1023 and 1024 characters.
  const std::string fixed = "https://pbem.example:8443/KVOT2/SALIENT_pc/games_list.php?q=";
  TLobbyCall call;
  EXPECT_TRUE(LobbyMakeCall(Server(), LOBBY_GAMES, "q=" + std::string(1023 - fixed.size(), 'a'), call));
  EXPECT_EQ(call.url.size(), 1023u);
  EXPECT_FALSE(LobbyMakeCall(Server(), LOBBY_GAMES, "q=" + std::string(1024 - fixed.size(), 'a'), call));
  // For a POST the host is kept apart, so the length is reached by the path and query alone.
  const std::string postFixed = "/KVOT2/SALIENT_pc/kick_player.php?q=";
  EXPECT_FALSE(LobbyMakeCall(Server(), LOBBY_KICK, "q=" + std::string(1024 - postFixed.size(), 'a'), call));
}

TEST(LobbyServerAddress, OnlyHttpsOrPlainHttpToThisMachineIsTaken) {
  // Emptied while the test runs, so that a value set in the shell cannot take the place of the
  // addresses below.
  testsupport::ScopedEnv none("SALIENT_TEST_SERVER", "");
  struct Row {
    const char* address;
    bool taken;
  };
  const Row rows[] = {
      {"https://pbem.example", true},       {"https://pbem.example:8443/", true},
      {"http://127.0.0.1:8080", true},      {"http://localhost", true},
      {"http://pbem.example", false},       {"http://127.0.0.1.evil.example", false},
      {"http://localhost@evil.example", false}, {"ftp://pbem.example", false},
      {"pbem.example", false},              {"https://bad host", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.address);
    EXPECT_EQ(LobbyAddressAllowed(row.address), row.taken);
    EXPECT_EQ(LobbyServerFromConfig(row.address, "SALIENT_pc").IsSet(), row.taken);
  }
  EXPECT_FALSE(LobbyServerFromConfig("", "SALIENT_pc").IsSet());
  // The second argument becomes a folder in the path of each request, so a name that climbs out of
  // it is refused.
  EXPECT_FALSE(LobbyServerFromConfig("https://pbem.example", "../x").IsSet());
  // The closing slash is dropped, since the request path begins with one of its own.
  EXPECT_EQ(LobbyServerFromConfig("https://pbem.example/", "SALIENT_pc").host, "https://pbem.example");
}

TEST(LobbyServerAddress, TheTestServerVariableNamesOnlyThisMachine) {
  struct Row {
    const char* value;
    const char* override;
  };
  const Row rows[] = {
      {"http://127.0.0.1:4567", "http://127.0.0.1:4567"}, {"https://localhost/", "https://localhost"},
      {"http://localhost", "http://localhost"},           {"http://127.0.0.1:", ""},
      {"http://127.0.0.1:123456", ""},                    {"http://127.0.0.1:80/path", ""},
      {"http://127.0.0.2", ""},                           {"https://pbem.example", ""},
      {"127.0.0.1:80", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    testsupport::ScopedEnv env("SALIENT_TEST_SERVER", row.value);
    EXPECT_EQ(TestServerOverride(), row.override);
    // The variable takes the place of the configured address only when it is taken.
    const TLobbyServer server = LobbyServerFromConfig("https://pbem.example", "SALIENT_pc");
    // An empty override has the closing zero as its first character, so the row then expects the
    // configured address.
    EXPECT_EQ(server.host, *row.override ? row.override : "https://pbem.example");
  }
}

TEST(LobbyServerAddress, TheProductConfigurationNamesTheServerAndTheSampleDataNone) {
  CProductConfig config;
  // The line that begins with # is read as a key and not skipped as a remark.
  const char text[] = "PRODUCT Salient\nSYSNAME Salient\n#PBEMURL https://pbem.example:8443\n";
  ASSERT_TRUE(config.ReadText(text, sizeof text - 1));
  EXPECT_STREQ(config.mLobbyUrl, "https://pbem.example:8443");
  CProductConfig shipped;
  ASSERT_TRUE(shipped.Read((testsupport::SourceDir() + "/data/CORE/PRELOAD.DAT").c_str()));
  EXPECT_STREQ(shipped.mLobbyUrl, "");
  testsupport::ScopedEnv none("SALIENT_TEST_SERVER", "");
  EXPECT_FALSE(LobbyServerFromConfig(shipped.mLobbyUrl, shipped.mProductTag).IsSet());
}

}  // namespace
