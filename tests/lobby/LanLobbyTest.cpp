/*
 * Drives CLanLobby against a recording host and transport, without a network. The lobby sends a
 * call, the test queues a reply, ProcessReplies takes it, and the test then reads which calls went
 * out, which errors were shown and which games started. The order matters: connecting and its info
 * reply come before the login, the login before lists and challenges, and a game must be asked for
 * with DownloadInstance before a turn can be sent for it.
 */
#include "kernel/hash/KernelHash.h"
#include "lobby/LanLobby.h"
#include "lobby/LobbyReplies.h"
#include "lobby/LobbyTransport.h"
#include "support/PercentDecode.h"
#include "tools/support/RecordingLobby.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using testsupport::CRecordingLobbyHost;
using testsupport::CRecordingLobbyTransport;

// The query of a call as key -> decoded value, and its keys in order.
std::vector<std::pair<std::string, std::string>> Query(const TLobbyCall& call) {
  std::vector<std::pair<std::string, std::string>> out;
  const size_t mark = call.url.find('?');
  if (mark == std::string::npos) return out;
  const std::string query = call.url.substr(mark + 1);
  size_t at = 0;
  // The bound is inclusive so that at can step past the end: in "a=1&b=2", 7 characters long, the
  // last pair ends at 7 and at becomes 8.
  while (at <= query.size()) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(at, end - at);
    const size_t equals = pair.find('=');
    // The split comes before the decoding, so an escaped '&' or '=' inside a value cannot cut the
    // query in the wrong place.
    out.emplace_back(pair.substr(0, equals), testsupport::PercentDecode(pair.substr(equals + 1)));
    at = end + 1;
  }
  return out;
}

std::vector<std::string> Keys(const TLobbyCall& call) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : Query(call)) keys.push_back(key);
  return keys;
}

std::string Value(const TLobbyCall& call, const std::string& key) {
  for (const auto& [k, v] : Query(call))
    if (k == key) return v;
  // A marker rather than an empty string, so a key that is absent differs from one sent with no
  // value.
  return "<none>";
}

class LanLobbyTest : public ::testing::Test {
 protected:
  LanLobbyTest() : lobby(host, transport, TLobbyServer{"https://pbem.example", "SALIENT_pc"}) {}

  // Runs the whole exchange up to a logged-in player. The ASSERTs return from this helper alone,
  // so a test goes on after a failure here.
  void LogIn(const std::string& name = "ann") {
    ASSERT_TRUE(lobby.Connect());
    transport.Reply(LOBBY_INFO, "0\n{\"clientVersion\":\"0\"}");
    lobby.ProcessReplies();
    ASSERT_TRUE(lobby.SendLogin(name, "secret"));
    transport.Reply(LOBBY_LOGIN, "0\n{\"ErrorCode\":\"0\"}");
    lobby.ProcessReplies();
    ASSERT_TRUE(lobby.IsLoggedIn());
    // The login has already asked for both lists. Their calls are dropped from the record, but
    // their pending bits stay set, which several tests rely on.
    transport.sent.clear();
  }

  // Ann is player 0 and has the move, Bob is player 1, and the turn number is 5. Tests change
  // single fields from here.
  TLobbyGame Game() {
    TLobbyGame game;
    game.challengeId = 3;
    game.instanceId = 44;
    game.playerName[0] = "ann";
    game.playerName[1] = "bob";
    game.turnPlayer = "ann";
    game.turnNum = 5;
    game.mapName = "MP*ALAMO";
    game.miscDataCRC = 99;
    game.fileCRC = 1234;
    return game;
  }

  // Downloads a game whose file is `body`, the listed CRC32 matching it.
  void Download(const std::string& body, TLobbyGame game) {
    // The lobby compares the body with the listed checksum before looking inside. Setting it here
    // lets even damaged bodies reach the later checks.
    game.fileCRC = CRC32(body.data(), static_cast<uint32_t>(body.size()));
    ASSERT_TRUE(lobby.DownloadInstance(game));
    transport.Reply(LOBBY_DOWNLOAD, body);
    lobby.ProcessReplies();
  }

  // The lobby is built on the host and the transport, so both must be declared before it: members
  // are constructed in this order and destroyed in reverse.
  CRecordingLobbyHost host;
  CRecordingLobbyTransport transport;
  CLanLobby lobby;
};

TEST_F(LanLobbyTest, NothingIsSentWithoutAServerOrANetwork) {
  // An empty server address is enough to refuse; the fixture's own lobby below has a server but
  // loses the network.
  CLanLobby noServer(host, transport, TLobbyServer{});
  EXPECT_FALSE(noServer.Connect());
  transport.connected = false;
  EXPECT_FALSE(lobby.Connect());
  EXPECT_FALSE(lobby.SendLogin("ann", "pw"));
  lobby.RequestLists();
  EXPECT_TRUE(transport.sent.empty());
}

TEST_F(LanLobbyTest, LoginAndRegistration) {
  ASSERT_TRUE(lobby.Connect());
  EXPECT_EQ(transport.Last().id, LOBBY_INFO);
  transport.Reply(LOBBY_INFO, "0\n[{}]");  // no clientVersion: the player may log in
  lobby.ProcessReplies();
  EXPECT_TRUE(lobby.VersionAccepted());
  EXPECT_FALSE(lobby.SendLogin(std::string(20, 'a'), "pw"));
  EXPECT_FALSE(lobby.SendLogin("ann", std::string(20, 'p')));
  EXPECT_FALSE(lobby.SendRegister("ann", "secret1", "secret2", "a@b"));
  // Counted after the three refused attempts, so the next check proves that the registration sends
  // exactly one call.
  const size_t before = transport.sent.size();
  // The '&', space and '+' have special meanings in a query, so the checks below show that they
  // arrive as typed.
  ASSERT_TRUE(lobby.SendRegister("a&n n", "se+cret", "se+cret", "a@b.example"));
  ASSERT_EQ(transport.sent.size(), before + 1);
  EXPECT_EQ(Keys(transport.Last()), (std::vector<std::string>{"login", "password", "email"}));
  EXPECT_EQ(Value(transport.Last(), "login"), "a&n n");
  // A registration that succeeds logs in at once.
  transport.Reply(LOBBY_REGISTER, "0");
  lobby.ProcessReplies();
  const TLobbyCall& login = transport.Last();
  EXPECT_EQ(login.id, LOBBY_LOGIN);
  EXPECT_TRUE(login.keepHeaders);
  EXPECT_EQ(Keys(login), (std::vector<std::string>{"login", "password"}));
  EXPECT_EQ(Value(login, "password"), "se+cret");

  struct Row {
    const char* reply;
    const char* error;  // "" when logged in
  };
  // An empty reply maps to -10, and a success without a readable object to 15. An ErrorCode inside
  // the object is shown as it is, but the same code inside an array counts as unreadable. The
  // accepted reply has to stay last, because the check after the loop needs a logged-in lobby.
  const Row rows[] = {
      {"", "IDS_LOGIN_ERROR-10"},
      {"0", "IDS_LOGIN_ERROR15"},
      {"0\n{\"ErrorCode\":\"12\"}", "IDS_LOGIN_ERROR12"},
      {"0\n[{\"ErrorCode\":12}]", "IDS_LOGIN_ERROR15"},
      {"100", "IDS_LOGIN_ERROR-3"},
      {"7", "IDS_LOGIN_ERROR7"},
      {"0\r\n{\"ErrorCode\":\"0\"}", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reply);
    host.errors.clear();
    // Each reply is queued without a new SendLogin, so a later row also shows that an earlier
    // error leaves nothing behind.
    transport.Reply(LOBBY_LOGIN, row.reply);
    lobby.ProcessReplies();
    if (*row.error) {
      EXPECT_EQ(host.errors, std::vector<std::string>{row.error});
      EXPECT_FALSE(lobby.IsLoggedIn());
    } else {
      EXPECT_TRUE(host.errors.empty());
      EXPECT_TRUE(lobby.IsLoggedIn());
    }
  }
  // Logged in, both lists are asked at once.
  EXPECT_EQ(lobby.PendingLists(), LOBBY_PENDING_GAMES | LOBBY_PENDING_CHALLENGES);
}

TEST_F(LanLobbyTest, EveryLoginAndTheLogoutForgetTheServersSession) {
  LogIn();
  // One entry from the login; logging out adds the second.
  EXPECT_EQ(transport.forgotten, std::vector<std::string>{"https://pbem.example"});
  lobby.LogOut();
  EXPECT_EQ(transport.forgotten.size(), 2u);
  EXPECT_FALSE(lobby.IsConnected());
  EXPECT_FALSE(lobby.IsLoggedIn());
  // A registration's own login forgets again before it goes.
  ASSERT_TRUE(lobby.Connect());
  ASSERT_TRUE(lobby.SendRegister("bob", "pw12", "pw12", "b@example.org"));
  // The registration itself forgets nothing. The third entry appears only when its reply sets off
  // the login.
  EXPECT_EQ(transport.forgotten.size(), 2u);
  EXPECT_TRUE(lobby.HoldsPassword()) << "the registration's login still needs it";
  transport.Reply(LOBBY_REGISTER, "0");
  lobby.ProcessReplies();
  EXPECT_EQ(transport.forgotten.size(), 3u);
  EXPECT_EQ(Value(transport.Last(), "password"), "pw12");
  // Answered, the password is wiped; so is one whose registration the player leaves.
  transport.Reply(LOBBY_LOGIN, "0\n{\"ErrorCode\":\"0\"}");
  lobby.ProcessReplies();
  EXPECT_TRUE(lobby.IsLoggedIn());
  EXPECT_FALSE(lobby.HoldsPassword());
  lobby.LogOut();
  ASSERT_TRUE(lobby.Connect());
  ASSERT_TRUE(lobby.SendRegister("cy", "pw34", "pw34", "c@example.org"));
  EXPECT_TRUE(lobby.HoldsPassword());
  // The registration is still unanswered here, so the wipe has to come from LogOut and not from a
  // reply.
  lobby.LogOut();
  EXPECT_FALSE(lobby.HoldsPassword());
}

TEST(LobbyAddressHostTest, TheHostOfAnAddress) {
  const std::pair<const char*, const char*> rows[] = {
      {"https://PBEM.example", "pbem.example"},
      {"http://127.0.0.1:8123", "127.0.0.1"},
      {"https://host.example:443/KVOT2", "host.example"},
      {"http://[::1]:8080", "[::1]"},
  };
  // The scheme, port and path are dropped and the case is lowered, while an IPv6 host keeps its
  // brackets, so its colons are not taken for a port.
  for (const auto& [address, host] : rows) EXPECT_EQ(LobbyAddressHost(address), host) << address;
}

TEST_F(LanLobbyTest, ANewerServerVersionIsRefused) {
  ASSERT_TRUE(lobby.Connect());
  // The version is text that reads as hexadecimal, here 16777215. The "0" used by LogIn is
  // accepted.
  transport.Reply(LOBBY_INFO, "0\n{\"clientVersion\":\"FFFFFF\"}");
  lobby.ProcessReplies();
  EXPECT_FALSE(lobby.VersionAccepted());
  EXPECT_EQ(host.errors, std::vector<std::string>{"IDS_MP_VERSION_ERROR"});
}

TEST_F(LanLobbyTest, ListsAreThrottledByTheirPendingBits) {
  LogIn();
  lobby.RequestLists();
  lobby.RequestLists();
  EXPECT_TRUE(transport.sent.empty());  // the login's requests are still out
  // Even an empty reply clears its own pending bit; otherwise the list could never be asked for
  // again.
  transport.Reply(LOBBY_GAMES, "");
  lobby.ProcessReplies();
  EXPECT_EQ(lobby.PendingLists(), LOBBY_PENDING_CHALLENGES);
  // Only the games bit is free, so this asks for one list and leaves the challenges request alone.
  lobby.RequestLists();
  ASSERT_EQ(transport.sent.size(), 1u);
  EXPECT_EQ(transport.sent[0].id, LOBBY_GAMES);
  EXPECT_EQ(transport.sent[0].url, "https://pbem.example/KVOT2/SALIENT_pc/games_list.php");
  transport.Reply(LOBBY_GAMES, "100\n[]");
  lobby.ProcessReplies();
  // A reply code of 100 is stored as -3, the same mapping the login uses.
  EXPECT_EQ(lobby.GamesListStatus(), -3);
}

TEST_F(LanLobbyTest, OneReplyIsTakenAFrame) {
  LogIn();
  transport.Reply(LOBBY_GAMES, "0\n[]");
  transport.Reply(LOBBY_CHALLENGES, "0\n[]");
  // Both replies are waiting, but one call takes just the first; the second stays queued for the
  // next frame.
  lobby.ProcessReplies();
  EXPECT_EQ(lobby.PendingLists(), LOBBY_PENDING_CHALLENGES);
  EXPECT_EQ(transport.replies.size(), 1u);
  lobby.ProcessReplies();
  EXPECT_EQ(lobby.PendingLists(), 0u);
}

// A list asked before an accept or a cancel answers with the lists as they were: it is asked
// again at once, and the wait panel stays until the fresh one comes.
TEST_F(LanLobbyTest, AListAskedBeforeAChangeIsAskedAgainWhenItsReplyComes) {
  LogIn();  // both lists are still out
  TLobbyGame challenge;
  challenge.challengeId = 8;
  challenge.playerName[0] = "cy";
  challenge.side = 2;
  ASSERT_TRUE(lobby.AcceptChallenge(challenge, ""));
  ASSERT_EQ(transport.sent.size(), 1u) << "nothing but the accept while the lists are out";
  const std::string before = "0\n[{\"ChallengeID\":\"8\"}]";
  struct Step {
    uint32_t reply;
    const char* body;
    std::vector<uint32_t> asked;  // what the reply asks next
    bool panelHidden;
  };
  // The accept's reply asks for nothing, since both lists are still out. Each old list is then
  // asked for again when it arrives. The panel goes away with the fresh challenges reply, not with
  // the accept, the stale lists or the games reply.
  const Step steps[] = {{LOBBY_ACCEPT, "0", {}, false},
                        {LOBBY_CHALLENGES, before.c_str(), {LOBBY_CHALLENGES}, false},
                        {LOBBY_GAMES, "0\n[]", {LOBBY_GAMES}, false},
                        {LOBBY_CHALLENGES, "0\n[]", {}, true},
                        {LOBBY_GAMES, "0\n[]", {}, false}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.reply);
    transport.sent.clear();
    host.hidden.clear();
    transport.Reply(step.reply, step.body);
    lobby.ProcessReplies();
    std::vector<uint32_t> asked;
    for (const TLobbyCall& call : transport.sent) asked.push_back(call.id);
    EXPECT_EQ(asked, step.asked);
    EXPECT_EQ(!host.hidden.empty(), step.panelHidden);
  }
  EXPECT_EQ(lobby.PendingLists(), 0u);
  // With nothing out, a change asks once.
  lobby.CancelChallenge(8);
  // Drops what the cancel itself sent, so anything recorded after the next reply would be a
  // needless second request.
  transport.sent.clear();
  transport.Reply(LOBBY_CHALLENGES, "0\n[]");
  lobby.ProcessReplies();
  EXPECT_TRUE(transport.sent.empty());
}

TEST_F(LanLobbyTest, IssuingAChallenge) {
  // The '+' in the name has to reach the body below unchanged.
  LogIn("a+b");
  TLobbyChallenge challenge;
  challenge.entryText = "<CO*OP";
  challenge.kind = 2;
  challenge.gameName = "Co op & more";
  challenge.comment = u"50%";
  challenge.hasMapCRC = true;
  challenge.mapCRC = 0x1F;
  // The server counts sides the other way round: index 0 is sent as "2" and index 1 as "1", while
  // the body keeps the index itself.
  for (const int32_t side : {0, 1}) {
    challenge.sideIndex = side;
    ASSERT_TRUE(lobby.IssueChallenge(challenge));
    const TLobbyCall& call = transport.Last();
    EXPECT_TRUE(call.post);
    // A posted call carries a path without the server's address, unlike the list and cancel calls,
    // whose url is complete.
    EXPECT_EQ(call.url.rfind("/KVOT2/SALIENT_pc/issue_challenge.php?", 0), 0u);
    EXPECT_EQ(Keys(call), (std::vector<std::string>{"GameName", "ChallengerSide", "PlayersNum", "ProductID",
                                                    "InitialTurnNum", "MiscData", "MiscDataCRC32", "FileSize",
                                                    "CRC32"}));
    EXPECT_EQ(Value(call, "ChallengerSide"), side == 0 ? "2" : "1");
    const std::string misc = Value(call, "MiscData");
    // The percent sign becomes "^25 " inside the comment, and the map checksum is sent as eight
    // hex digits in text, so 0x1F is "0000001F".
    EXPECT_EQ(misc, "{\"comment\":\"50^25 \",\"coop\":true,\"mapCRC\":\"0000001F\",\"mapName\":\"<CO*OP\"}");
    // The checksum covers the MiscData text before it is escaped for the url, so the server has to
    // decode first and check afterwards.
    EXPECT_EQ(Value(call, "MiscDataCRC32"), std::to_string(CRC32(misc.data(), static_cast<uint32_t>(misc.size()))));
    EXPECT_EQ(call.body, "NEWGAME#<CO*OP?" + std::to_string(side) + "=a+b");
    // FileSize and CRC32 describe the posted body, not the query.
    EXPECT_EQ(Value(call, "FileSize"), std::to_string(call.body.size()));
    EXPECT_EQ(Value(call, "CRC32"), std::to_string(CRC32(call.body.data(), static_cast<uint32_t>(call.body.size()))));
  }
  // Passwords of 4 to 16 characters go as the last key before the body's.
  challenge.password = std::string(16, 'p');
  ASSERT_TRUE(lobby.IssueChallenge(challenge));
  EXPECT_EQ(Keys(transport.Last())[7], "ChallengePassword");
  const size_t sent = transport.sent.size();
  // One character beyond each end of the allowed range, 17 and 3. Both are refused with an error
  // and nothing is sent.
  for (const std::string& bad : {std::string(17, 'p'), std::string("abc")}) {
    challenge.password = bad;
    EXPECT_FALSE(lobby.IssueChallenge(challenge));
  }
  EXPECT_EQ(transport.sent.size(), sent);
  EXPECT_EQ(host.errors, (std::vector<std::string>{"IDS_MP_BADPASSWORD", "IDS_MP_BADPASSWORD"}));
  // A skirmish sends its keys in the MiscData and the body, and no map checksum.
  TLobbyChallenge skirmish;
  skirmish.entryText = "SKIRM*SKIRMISH";
  skirmish.skirmish = true;
  // Set on purpose: a skirmish must leave the map checksum out even when one is present.
  skirmish.hasMapCRC = true;
  skirmish.skirmishKeys["skType"] = 2;
  ASSERT_TRUE(lobby.IssueChallenge(skirmish));
  EXPECT_EQ(Value(transport.Last(), "MiscData"), "{\"coop\":false,\"mapName\":\"SKIRM*SKIRMISH\",\"skType\":2}");
  EXPECT_EQ(transport.Last().body, "NEWSKRM#{\"skType\":2}\n?0=a+b");
}

TEST_F(LanLobbyTest, AnIssuedChallengeIsListedAtOnceUnlessTheServerRefusedIt) {
  LogIn();
  const struct {
    const char* reply;
    bool listed;
  } cases[] = {{"0", true}, {"", true}, {"5", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // The lists asked before have come: nothing is pending.
    for (uint32_t list : {LOBBY_CHALLENGES, LOBBY_GAMES}) {
      transport.Reply(list, "0\n");
      lobby.ProcessReplies();
    }
    transport.sent.clear();
    transport.Reply(LOBBY_ISSUE, c.reply);
    lobby.ProcessReplies();
    bool challenges = false;
    // The games list may be asked for as well; only the challenges list decides the result.
    for (const TLobbyCall& call : transport.sent) challenges = challenges || call.id == LOBBY_CHALLENGES;
    EXPECT_EQ(challenges, c.listed);
  }
}

TEST_F(LanLobbyTest, AcceptingCancellingKickingAndAwards) {
  LogIn();
  TLobbyGame challenge;
  challenge.challengeId = 8;
  challenge.playerName[0] = "cy";
  // Larger than a signed 32-bit number can hold, so the value must be written as unsigned or it
  // would turn negative.
  challenge.miscDataCRC = 4000000000u;
  struct Row {
    int32_t listedSide;
    const char* playerSide;
    const char* playerNext;
  };
  // The accepting player takes the side the challenger left: listed side 2 gives 1, listed side 1
  // gives 2. Side 2 moves first in both rows, which is the challenger cy in the first and ann in
  // the second.
  for (const Row& row : {Row{2, "1", "cy"}, Row{1, "2", "ann"}}) {
    challenge.side = row.listedSide;
    ASSERT_TRUE(lobby.AcceptChallenge(challenge, ""));
    const TLobbyCall& call = transport.Last();
    EXPECT_EQ(call.id, LOBBY_ACCEPT);
    EXPECT_EQ(Keys(call), (std::vector<std::string>{"ChallengeID", "PreviousMiscDataCRC32", "PlayerSide",
                                                    "PlayerNext", "SideNext"}));
    EXPECT_EQ(Value(call, "PreviousMiscDataCRC32"), "4000000000");
    EXPECT_EQ(Value(call, "PlayerSide"), row.playerSide);
    EXPECT_EQ(Value(call, "PlayerNext"), row.playerNext);
    EXPECT_EQ(Value(call, "SideNext"), "2");
  }
  challenge.isPrivate = true;
  const size_t sent = transport.sent.size();
  // A private challenge without a password is stopped here, before a call is made.
  EXPECT_FALSE(lobby.AcceptChallenge(challenge, ""));
  EXPECT_EQ(transport.sent.size(), sent);
  ASSERT_TRUE(lobby.AcceptChallenge(challenge, "pass word"));
  EXPECT_EQ(Value(transport.Last(), "ChallengePassword"), "pass word");
  // Twenty characters are over the limit of 16. The accept still goes out, but without the
  // password key.
  ASSERT_TRUE(lobby.AcceptChallenge(challenge, std::string(20, 'x')));
  EXPECT_EQ(Value(transport.Last(), "ChallengePassword"), "<none>");

  host.errors.clear();
  for (const auto& [reply, error] : std::vector<std::pair<std::string, std::string>>{
           {"34", "IDS_MP_INVALIDPASSWORD"}, {"9", "IDS_LOGIN_ERROR9"}, {"0", ""}, {"", ""}}) {
    transport.Reply(LOBBY_ACCEPT, reply);
    lobby.ProcessReplies();
  }
  // Four replies give two errors: 34 has a message of its own, 9 uses the numbered one, and "0"
  // and an empty reply count as success.
  EXPECT_EQ(host.errors, (std::vector<std::string>{"IDS_MP_INVALIDPASSWORD", "IDS_LOGIN_ERROR9"}));

  lobby.CancelChallenge(8);
  EXPECT_EQ(transport.Last().url, "https://pbem.example/KVOT2/SALIENT_pc/cancel_challenge.php?ChallengeID=8");

  ASSERT_TRUE(lobby.KickPlayer(Game()));
  const TLobbyCall& kick = transport.Last();
  EXPECT_TRUE(kick.post);
  // PlayerNext is the player whose turn it is, ann, the one being removed; the same name follows
  // the tag in the body.
  EXPECT_EQ(kick.url.rfind("/KVOT2/SALIENT_pc/kick_player.php?InstanceID=44&PlayerNext=ann&", 0), 0u);
  EXPECT_EQ(Keys(kick), (std::vector<std::string>{"InstanceID", "PlayerNext", "PreviousMiscDataCRC32", "TurnNum",
                                                  "GameOver", "FileSize", "CRC32", "PreviousCRC32"}));
  EXPECT_EQ(Value(kick, "GameOver"), "1");
  EXPECT_EQ(Value(kick, "PreviousCRC32"), "1234");
  EXPECT_EQ(kick.body, "KICKING#ann");
  // Eight characters of tag and three of name make the 11 bytes.
  EXPECT_EQ(Value(kick, "CRC32"), std::to_string(CRC32("KICKING#ann", 11)));

  ASSERT_TRUE(lobby.RequestAwards());
  // The tag differs from LOBBY_REQUESTER, the one an upload purges.
  EXPECT_EQ(transport.Last().requesterTag, LOBBY_GAME_REQUESTER);
  EXPECT_EQ(transport.Last().url, "https://pbem.example/KVOT2/SALIENT_pc/get_awards.php?login=ann");
  CLanLobby fresh(host, transport, TLobbyServer{"https://pbem.example", "SALIENT_pc"});
  // Being connected is not enough: the request carries the login name, and this lobby has none
  // yet.
  fresh.Connect();
  EXPECT_FALSE(fresh.RequestAwards());
}

TEST_F(LanLobbyTest, ATurnUploadNamesTheNextPlayerSideAndTurn) {
  LogIn("bob");
  struct Row {
    bool chatOnly;
    int32_t battleSide;
    const char* playerNext;
    const char* sideNext;
    const char* turnNum;
  };
  // Battle side 1 is server side 1 and battle side 0 is server side 2. A full turn names the
  // opponent, the other side and turn 6; a chat-only turn repeats bob, his own side and turn 5.
  const Row rows[] = {
      {false, 1, "ann", "2", "6"},  // bob (side 1) passes the move to ann: server side 2
      {true, 1, "bob", "1", "5"},   // a chat-only turn keeps it
      {false, 0, "ann", "1", "6"},
      {true, 0, "bob", "2", "5"},
  };
  const std::vector<uint8_t> turn(70000, 'T');
  TLobbyGame game = Game();
  // Asking for the game makes it the current one. SendTurn then takes the instance number, the
  // player names and the turn number from it, without waiting for the file.
  ASSERT_TRUE(lobby.DownloadInstance(game));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.playerNext);
    // The side comes from the running battle and not from the listing, which has bob as player 1
    // in every row.
    host.battleSide = row.battleSide;
    transport.sent.clear();
    ASSERT_TRUE(lobby.SendTurn(turn, row.chatOnly, false));
    ASSERT_EQ(transport.sent.size(), 1u);
    const TLobbyCall& call = transport.Last();
    EXPECT_EQ(call.id, LOBBY_UPLOAD);
    EXPECT_EQ(Keys(call), (std::vector<std::string>{"InstanceID", "PlayerNext", "SideNext", "TurnNum", "GameOver",
                                                    "FileSize", "CRC32", "Resigned"}));
    EXPECT_EQ(Value(call, "InstanceID"), "44");
    EXPECT_EQ(Value(call, "PlayerNext"), row.playerNext);
    EXPECT_EQ(Value(call, "SideNext"), row.sideNext);
    EXPECT_EQ(Value(call, "TurnNum"), row.turnNum);
    EXPECT_EQ(Value(call, "GameOver"), "0");
    EXPECT_EQ(Value(call, "FileSize"), std::to_string(call.body.size()));
    EXPECT_EQ(Value(call, "CRC32"), std::to_string(CRC32(call.body.data(), static_cast<uint32_t>(call.body.size()))));
    // Eight characters of tag, eight of entry text and the terminator make 17. The explicit length
    // keeps the zero, which a plain literal would lose.
    EXPECT_EQ(call.body.rfind(std::string("RUNNING#MP*ALAMO\0", 17), 0), 0u);
    EXPECT_EQ(lobby.UploadResult(), LOBBY_UPLOAD_WAITING);
  }
  // The last argument marks the game as over, and the GameOver key changes from "0" to "1".
  ASSERT_TRUE(lobby.SendTurn(turn, false, true));
  EXPECT_EQ(Value(transport.Last(), "GameOver"), "1");

  // In a co-op game the battle's side is its co-op side; the rest is the same.
  game.mapName = "<CO*OP";
  ASSERT_TRUE(lobby.DownloadInstance(game));
  for (const Row& row : rows) {
    host.battleSide = row.battleSide;
    ASSERT_TRUE(lobby.SendTurn(turn, row.chatOnly, false));
    EXPECT_EQ(Value(transport.Last(), "PlayerNext"), row.playerNext);
    EXPECT_EQ(Value(transport.Last(), "SideNext"), row.sideNext);
    EXPECT_EQ(transport.Last().body.rfind(std::string("RUNNING#<CO*OP\0", 15), 0), 0u);
  }
}

TEST_F(LanLobbyTest, AnUploadClearsTheLobbysOwnRequestsAndAsksTheListsAgainLater) {
  LogIn();
  ASSERT_EQ(lobby.PendingLists(), LOBBY_PENDING_GAMES | LOBBY_PENDING_CHALLENGES);
  // Queued but never taken: the upload has to throw this reply away along with the requests still
  // out.
  transport.Reply(LOBBY_GAMES, "0\n[]");
  ASSERT_TRUE(lobby.DownloadInstance(Game()));
  ASSERT_TRUE(lobby.SendTurn(std::vector<uint8_t>(10, 1), false, false));
  EXPECT_EQ(transport.purged, std::vector<int32_t>{LOBBY_REQUESTER});
  EXPECT_TRUE(transport.replies.empty());
  // The bits must be cleared too. Their replies will never come, so leaving them set would block
  // later list requests for good.
  EXPECT_EQ(lobby.PendingLists(), 0u);
}

TEST_F(LanLobbyTest, UploadReplies) {
  LogIn();
  ASSERT_TRUE(lobby.DownloadInstance(Game()));
  struct Row {
    std::string body;
    int32_t status;
    int32_t result;
  };
  // A code of 33 counts as success, but only with status 200; with status 500 the body is ignored
  // and the result is the same as for no reply.
  const Row rows[] = {
      {"33", 200, 0},
      {"0", 200, 0},
      {"12", 200, 12},
      {"", 200, LOBBY_UPLOAD_NO_REPLY},  // an empty success says nothing: the wait ends
      {"", 0, LOBBY_UPLOAD_NO_REPLY},   // no reply at all
      {"33", 500, LOBBY_UPLOAD_NO_REPLY},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body + "/" + std::to_string(row.status));
    // Each row needs its own upload, because the reply ends the wait that SendTurn began.
    ASSERT_TRUE(lobby.SendTurn(std::vector<uint8_t>(10, 1), false, false));
    transport.Reply(LOBBY_UPLOAD, row.body, row.status);
    EXPECT_EQ(lobby.ProcessReplies(), row.result);
  }
}

TEST_F(LanLobbyTest, DownloadDispatch) {
  LogIn("bob");
  const std::string runningEntry = "MP*ALAMO";
  std::string running;
  const std::string turnText = "[SAVE]\nA 1\n";
  ASSERT_TRUE(PackTurnBody(runningEntry, turnText.data(), static_cast<uint32_t>(turnText.size()), running));
  struct Row {
    const char* name;
    std::string body;
    int32_t ownSide;        // bob's side: player 0 or 1 of the game
    std::string error;      // "" when a game starts
    const char* startedAs;  // the entry text the game started with
  };
  // The text up to '#' chooses the handling, and a body that starts with a number is taken as a
  // server error. Numbers 0 and -5 give the load failure with a reason, while 17 shows its own
  // message. A new game or skirmish opens only for player 0, a running one for either side. The
  // kick text is cut from 30 to 20 characters.
  const Row rows[] = {
      {"short", "NEWGAME", 0, "IDS_MP_FAILEDLOAD\n0", ""},
      {"json", "jSoN stuff", 0, "", "MP*ALAMO?0=bob"},
      {"new game, side 0", "NEWGAME#MP*ALAMO?0=ann", 0, "", "MP*ALAMO?0=ann"},
      {"new game, side 1", "NEWGAME#MP*ALAMO?0=ann", 1, "IDS_LOGIN_ERROR23", ""},
      {"running, side 0", running, 0, "", "MP*ALAMO"},
      {"running, side 1", running, 1, "", "MP*ALAMO"},
      {"bare kick", "KICKING#", 0, "IDS_MP_KICKED", ""},
      {"kick", "KICKING#" + std::string(30, 'k'), 1, "IDS_MP_KICKED" + std::string(20, 'k'), ""},
      {"skirmish, side 1", "NEWSKRM#{}\n?1=ann", 1, "IDS_LOGIN_ERROR23", ""},
      {"unknown tag", "OLDGAME#x", 0, "", ""},
      {"server error 0", "0", 0, "IDS_MP_FAILEDLOAD\n0", ""},
      {"server error", "-5 go away", 0, "IDS_MP_FAILEDLOAD\n1", ""},
      {"server error 17", "17 not yours", 0, "IDS_LOGIN_ERROR17", ""},
      {"a game the player lacks", "NEWGAME#MP*GONE", 0, "IDS_MP_MISSING_SCENARIO", ""},
      {"an entry with a path", "NEWGAME#MP*../../X", 0, "IDS_MP_MISSING_SCENARIO", ""},
  };
  host.missingEntries = {"MP*GONE"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    host.errors.clear();
    host.started.clear();
    TLobbyGame game = Game();
    // Bob is logged in, so the place of his name in the listing decides the local side.
    game.playerName[row.ownSide] = "bob";
    game.playerName[1 - row.ownSide] = "ann";
    Download(row.body, game);
    EXPECT_EQ(lobby.GetLocalSide(), row.ownSide);
    if (std::string(row.name) == "short") {
      EXPECT_EQ(host.errors, std::vector<std::string>{"IDS_MP_FAILEDLOAD\n0"});
      continue;
    }
    if (!row.error.empty()) {
      EXPECT_EQ(host.errors, std::vector<std::string>{row.error});
    } else {
      EXPECT_TRUE(host.errors.empty());
    }
    if (*row.startedAs) {
      ASSERT_EQ(host.started.size(), 1u);
      EXPECT_EQ(host.started[0].entryText, row.startedAs);
      // Only a running game brings a saved turn and a side. A new one starts with an empty turn
      // and side -1.
      const bool turn = row.body.rfind("RUNNING#", 0) == 0;
      EXPECT_EQ(host.started[0].turn, turn ? turnText : "");
      EXPECT_EQ(host.started[0].side, turn ? row.ownSide : -1);
    } else {
      EXPECT_TRUE(host.started.empty());
    }
  }
  // Once for each row, so the wait for a download ends after failures as well as after a start.
  EXPECT_EQ(host.pendingCleared, static_cast<int>(std::size(rows)));
}

TEST_F(LanLobbyTest, ADownloadedTurnIsHeldAndPlayedAgain) {
  LogIn("bob");
  std::string running;
  ASSERT_TRUE(PackTurnBody("<CO*OP", "T", 1, running));
  TLobbyGame game = Game();
  game.gameOver = true;
  Download(running, game);
  EXPECT_TRUE(lobby.IsCoopGame());
  EXPECT_TRUE(lobby.IsReplayable());
  ASSERT_TRUE(lobby.HasDownloadedTurn());
  // Starts the game a second time from the held turn, with no new download. The finished state
  // from the listing goes with it.
  ASSERT_TRUE(lobby.LoadDownloadedTurn());
  ASSERT_EQ(host.started.size(), 2u);
  EXPECT_TRUE(host.started[1].over);
  // A versus game's new file, opened by its side-0 player, is no co-op game.
  game = Game();
  game.playerName[0] = "bob";
  game.playerName[1] = "ann";
  Download("NEWGAME#MP*ALAMO?0=bob", game);
  // Two starts from the co-op game and one from this one. The new file also drops the turn held
  // before, so it cannot be replayed under the wrong game.
  EXPECT_EQ(host.started.size(), 3u);
  EXPECT_FALSE(lobby.IsCoopGame());
  EXPECT_FALSE(lobby.HasDownloadedTurn());
}

TEST_F(LanLobbyTest, ADownloadThatIsNotTheListedFileOrDoesNotInflateStartsNothing) {
  LogIn("ann");
  std::string running;
  const std::string turn(4000, 'q');
  ASSERT_TRUE(PackTurnBody("MP*ALAMO", turn.data(), 4000, running));
  // The listed checksum is another file's.
  ASSERT_TRUE(lobby.DownloadInstance(Game()));
  transport.Reply(LOBBY_DOWNLOAD, running);
  lobby.ProcessReplies();
  EXPECT_EQ(host.errors, std::vector<std::string>{"IDS_MP_FAILEDLOAD\n2"});
  EXPECT_FALSE(lobby.HasDownloadedTurn());
  // The listed checksum matches, but the stream is damaged.
  std::string damaged = running;
  // One flipped bit within the last four bytes, where a zlib stream keeps its Adler-32. The data
  // itself may inflate, yet the turn must still be refused.
  damaged[damaged.size() - 3] = static_cast<char>(damaged[damaged.size() - 3] ^ 1);
  Download(damaged, Game());
  EXPECT_EQ(host.errors.back(), "Failed to decompress the downloaded turn - corrupted data?");
  // A size that the body cannot hold is refused the same way.
  std::string lying = running;
  // After the tag, the entry text and its terminator, this is the last byte of the size field. It
  // then claims at least 2130706432 bytes, far more than a body this short can hold, so it must be
  // refused before memory is taken for it.
  lying[8 + 8 + 1 + 3] = 0x7F;
  Download(lying, Game());
  EXPECT_EQ(host.errors.back(), "Failed to decompress the downloaded turn - corrupted data?");
  EXPECT_TRUE(host.started.empty());
  // A reply with a failing status is no file.
  ASSERT_TRUE(lobby.DownloadInstance(Game()));
  transport.Reply(LOBBY_DOWNLOAD, running, 404);
  lobby.ProcessReplies();
  // The listed checksum is wrong here as well, and that would give reason 2. Reason 0 shows that
  // the status is looked at first.
  EXPECT_EQ(host.errors.back(), "IDS_MP_FAILEDLOAD\n0");
}

TEST_F(LanLobbyTest, ANewSkirmishStartsFromItsKeys) {
  LogIn("ann");
  // The value the host hands back for the skirmish. With 3 the game starts and counts as both a
  // skirmish and co-op; with -1 the keys are refused and the load fails.
  host.skirmishMode = 3;
  Download("NEWSKRM#{\"skType\":1}\n?0=ann", Game());
  ASSERT_EQ(host.skirmishes.size(), 1u);
  // The host receives everything after the tag, with the keys and the player part still together.
  EXPECT_EQ(host.skirmishes[0], "{\"skType\":1}\n?0=ann");
  EXPECT_TRUE(lobby.IsSkirmish());
  EXPECT_TRUE(lobby.IsCoopGame());
  host.skirmishMode = -1;
  Download("NEWSKRM#{\n?0=ann", Game());
  EXPECT_EQ(host.errors, std::vector<std::string>{"IDS_MP_FAILEDLOAD\n1"});
}

TEST_F(LanLobbyTest, AGameWhoseScenarioIsMissingIsNotAskedFor) {
  LogIn();
  TLobbyGame game = Game();
  game.missingScenario = true;
  // Known to be unplayable from the listing, so the error is shown at once and no call is spent on
  // the file.
  EXPECT_FALSE(lobby.DownloadInstance(game));
  EXPECT_TRUE(transport.sent.empty());
  EXPECT_EQ(host.errors, std::vector<std::string>{"IDS_MP_MISSING_SCENARIO"});
}

TEST_F(LanLobbyTest, ShortRepliesShowTheirErrorNumbers) {
  LogIn();
  struct Row {
    uint32_t id;
    const char* body;
    const char* error;
  };
  // Issue and kick replies show their number, while a refused cancel stays silent. An empty reply
  // counts as success, and 1234 is shown as -3, just as 100 is for the login.
  const Row rows[] = {
      {LOBBY_ISSUE, "5", "IDS_LOGIN_ERROR5"}, {LOBBY_ISSUE, "0", ""}, {LOBBY_ISSUE, "", ""},
      {LOBBY_KICK, "8", "IDS_LOGIN_ERROR8"},  {LOBBY_KICK, "", ""},   {LOBBY_CANCEL, "3", ""},
      {LOBBY_ISSUE, "1234", "IDS_LOGIN_ERROR-3"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body);
    host.errors.clear();
    transport.Reply(row.id, row.body);
    lobby.ProcessReplies();
    EXPECT_EQ(host.errors, *row.error ? std::vector<std::string>{row.error} : std::vector<std::string>{});
  }
}

}  // namespace
