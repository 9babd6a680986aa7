// The lobby screen on the game's own UI files, headless: connecting and the version check,
// logging in and out, registering, the list requests' timing, the tabs, filters, order and
// counts of the lists, the rows of games whose scenario is missing or differs, the help
// screens. The server is a recorder here (its replies given by the test); one test talks to
// the loopback play-by-mail server over HTTP.
#include "game/UIHandlerTable.h"
#include "lobby/screens/LobbyChallengeActions.h"
#include "lobby/screens/LobbyScreen.h"
#include "game/skirmish/SkirmishInfo.h"
#include "script/ScriptTrace.h"
#include "kernel/net/HTTPQueue.h"
#include "tools/support/RecordingLobby.h"
#include "support/ScopedEnv.h"
#include "support/ScopedStringStore.h"
#include "support/TestPaths.h"
#include "support/UIDriver.h"
#include "support/WorkingFolder.h"
#include "tools/pbem/PbemServer.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIEditBox.h"
#include "ui/widgets/UIListBox.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::CRecordingLobbyHost;
using testsupport::CRecordingLobbyTransport;

// A catalogue of two scenarios, with their checksums.
class CTestChallenges final : public CLobbyChallengeHooks {
 public:
  // The keys are the map names exactly as the replies carry them. The checksum of "MP*ALAMO" is
  // what a row's crc is measured against: "00001234" matches it and "0000ABCD" does not.
  CTestChallenges() {
    mInfos["MP*ALAMO"] = {u"Alamo", u"Hold the mission.", 0x1234, {u"Texans", u"Mexicans"}};
    mInfos["<CO*OP"] = {u"Bridge", u"Together.", 0x99, {u"North", u"South"}};
  }
  // Looks the game up by its map name alone; a differing checksum still finds its scenario here,
  // so the comparison is the caller's. A map outside the table, such as "MP*GONE", gives null, the
  // case of the missing-scenario rows. The pointer leads into mInfos and holds as long as this
  // object does.
  const TLobbyScenarioInfo* FindScenario(const TLobbyGame& game) override {
    const auto found = mInfos.find(game.mapName);
    return found == mInfos.end() ? nullptr : &found->second;
  }
  std::map<std::string, TLobbyScenarioInfo> mInfos;
};

// An empty indentation makes the writer put everything on one line. The replies need that twice:
// for the body after the status line, and for MiscData, which is JSON text carried inside a JSON
// string.
std::string Compact(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

// One game for GamesReply. The defaults make {1, "ann"} a running game on a known scenario against
// bob with the move at ann, so a test names only what it is about.
struct TGameRow {
  int id;
  std::string turnPlayer;
  std::string map = "MP*ALAMO";
  bool over = false;
  std::string date = "2026-12-01 10:00:00";
  std::string other = "bob";
};

// One challenge for ChallengesReply. The texts go into the reply as they stand, so a test can send
// a checksum or side number in the form the server would.
struct TChallengeRow {
  int id;
  std::string challenger;
  std::string map;
  bool isPrivate;
  bool coop;
  std::string crc;  // "" for none
  std::string date;
  std::string side;  // the challenger's side number
  Json::Value settings = Json::Value(Json::objectValue);  // a skirmish's keys
};
// Builds a challenge row from its id and challenger, with defaults for a public, non-cooperative
// one. The arguments are positional: a test that wants only another side has to spell out
// everything before it.
TChallengeRow C(int id, const char* challenger, const char* map = "MP*ALAMO", bool isPrivate = false,
                bool coop = false, const char* crc = "", const char* date = "2026-12-01 10:00:00",
                const char* side = "1") {
  // The settings are not in the list, so they take their own initial value, an empty object.
  // ChallengesReply then has no extra keys to copy.
  return {id, challenger, map, isPrivate, coop, crc, date, side};
}

// Writes the reply to a games request as the server words it. Ann is put into each game on side 0,
// so these rows are a player's own games only for a test that logs in as ann; turnPlayer and over
// then decide under which filter a row is counted.
std::string GamesReply(const std::vector<TGameRow>& rows) {
  // Made an array from the start, so that no rows at all are written as [] and not as null.
  Json::Value list(Json::arrayValue);
  for (const TGameRow& row : rows) {
    Json::Value e;
    e["ChallengeID"] = std::to_string(row.id);
    // The instance number is kept apart from the challenge number: row 1 becomes challenge 1 and
    // instance 101, so the two cannot be taken for each other unnoticed.
    e["InstanceID"] = std::to_string(row.id + 100);
    e["TurnPlayer"] = row.turnPlayer;
    e["TurnSide"] = "0";
    e["TurnNum"] = "3";
    e["StartDate"] = row.date;
    e["LastChangeDate"] = row.date;
    Json::Value misc;
    misc["mapName"] = row.map;
    // MiscData is a string that holds JSON, not a nested object. It is written out here and
    // escaped once more when the whole list is written.
    e["MiscData"] = Compact(misc);
    e["CreatedBy"] = "PAIRED";
    e["MiscDataCRC32"] = "1";
    e["CRC32"] = "2";
    e["GameOver"] = row.over;
    Json::Value me, other;
    me["Name"] = "ann";
    me["Side"] = "0";
    other["Name"] = row.other;
    other["Side"] = "1";
    // The entry has no Players yet; appending to a null value turns it into an array.
    e["Players"].append(me);
    e["Players"].append(other);
    list.append(e);
  }
  // The first line of a reply is its status, 0 for success, and the body follows after the line
  // feed.
  return "0\n" + Compact(list);
}

// Writes the reply to a challenges request. The challenger is the only player of each entry, and
// whether the row lands in the open list or in the player's own depends on that name against the
// one logged in.
std::string ChallengesReply(const std::vector<TChallengeRow>& rows) {
  Json::Value list(Json::arrayValue);
  for (const TChallengeRow& row : rows) {
    Json::Value e;
    e["ChallengeID"] = std::to_string(row.id);
    e["ChallengerName"] = row.challenger;
    Json::Value player;
    player["Name"] = row.challenger;
    player["Side"] = row.side;
    e["Players"].append(player);
    e["IssueDate"] = row.date;
    Json::Value misc;
    misc["mapName"] = row.map;
    misc["coop"] = row.coop;
    // With an empty crc the key is left out altogether, which is a different case from a checksum
    // sent as "00000000"; the tests use both.
    if (!row.crc.empty()) misc["mapCRC"] = row.crc;
    // The settings are copied last, so a key of theirs with the name of an earlier one, such as
    // coop, would replace it. The value has to be an object, because member names can be asked of
    // nothing else but null.
    for (const std::string& key : row.settings.getMemberNames()) misc[key] = row.settings[key];
    e["MiscData"] = Compact(misc);
    e["MiscDataCRC32"] = "5";
    e["Private"] = row.isPrivate;
    list.append(e);
  }
  return "0\n" + Compact(list);
}

// The lobby screen with a recording host and transport in place of the game and the server. A test
// opens the screen, gives the replies itself and then looks at the controls and at the requests in
// transport.sent. The screen is given pointers to members of this fixture, which makes the order
// of the members matter.
class LobbyScreenTest : public ::testing::Test {
 protected:
  // The services, the type factory and the handler lookup are set before the UI files are loaded,
  // because the lobby screen is made from its file and needs them by then. A later change of the
  // services takes a screen made anew, as UseServer does.
  LobbyScreenTest() : folder(testsupport::SourceDir() + "/data"), strings("DATA/TEXT") {
    TLobbyScreenServices services;
    services.gameHost = &game;
    services.transport = &transport;
    services.server = TLobbyServer{"https://pbem.example", "SALIENT_pc"};
    services.showMainMenu = [this] { ++mainMenus; };
    services.requestPrivateMessages = [this] { ++privateMessages; };
    // A factory and not an object: the lobby gets a catalogue of its own, which it owns through
    // the unique_ptr.
    services.makeChallenges = [] { return std::make_unique<CTestChallenges>(); };
    SetLobbyScreenServices(services);
    ui.Manager().SetTypeFactory(UI_TYPE_LOBBY, &CLobbyScreen::Make);
    ui.Manager().SetHandlerLookup(LookupUIHandler);
    // The lobby and the panels it puts up. A file that fails to load is reported by its name, and
    // the others are still tried.
    for (const char* file : {"LOBBY", "MPLOGIN", "MPHELP", "LOBBYTALKING", "CONFIRM", "ERROR", "GETSTRING"})
      EXPECT_TRUE(ui.LoadFile((std::string("CORE/UI/") + file + ".TXT").c_str())) << file;
  }
  // The services are kept globally and hold pointers to members as well as lambdas that capture
  // this fixture. They are emptied before the members are destroyed.
  ~LobbyScreenTest() override { SetLobbyScreenServices({}); }

  // Valid only while the lobby exists: Get() gives null once the screen has been removed, so tests
  // that remove it ask Get() itself.
  CLobbyScreen& Screen() { return *CLobbyScreen::Get(); }
  // Expected texts are looked up by tag in the same string store the screen reads, so rewording a
  // text does not break a test.
  std::string String(const char* tag) { return uitest::Narrow(gStringStore->GetString(tag)); }

  // Shows the lobby and ticks it through the screen change, during which its updates do nothing.
  // The assertion leaves only this helper, not the test that called it.
  void Open() {
    ui.Show("Lobby");
    ui.Tick(8);
    ASSERT_NE(CLobbyScreen::Get(), nullptr);
  }
  // The transport only queues the reply; the tick after it makes the screen take it and act on it.
  // Tests that need a queued reply or a frame without a tick call transport.Reply themselves.
  void Reply(uint32_t id, const std::string& body) {
    transport.Reply(id, body);
    ui.Tick();
  }
  void Type(const char* box, const char16_t* text) { ui.Find(box)->SetText(text); }
  // Goes the whole way to a logged-in ann: the information reply names no version, the filled
  // login panel is sent, and error code "0" accepts it. Afterwards the requests for both lists are
  // out and unanswered, which is why tests usually go on with a LOBBY_GAMES and a LOBBY_CHALLENGES
  // reply.
  void LogIn() {
    Open();
    Reply(LOBBY_INFO, "0\n{}");
    Type("MPLoginLoginBox", u"ann");
    Type("MPLoginPWBox", u"secret");
    ui.Press("MPLoginOK");
    Reply(LOBBY_LOGIN, "0\n{\"ErrorCode\":\"0\"}");
  }
  // Counts the requests of one kind since transport.sent was last cleared, so a test that clears
  // the record after LogIn counts from zero.
  size_t Sent(uint32_t id) {
    size_t count = 0;
    for (const TLobbyCall& call : transport.sent) count += call.id == id;
    return count;
  }
  // The texts of a list in the order shown. A control that is no list box gives no rows, the same
  // result as an empty list.
  std::vector<std::string> Rows(const char* list) {
    auto* box = dynamic_cast<CUIListBox*>(ui.Find(list));
    std::vector<std::string> rows;
    for (int32_t i = 0; box && i < box->GetItemCount(); ++i) rows.push_back(uitest::Narrow(box->GetItem(i).text.GetText()));
    return rows;
  }
  bool Enabled(const char* name) { return ui.Find(name)->IsEnabled(); }
  // The lobby made again to talk to the loopback server over HTTP, with these challenge actions.
  void UseServer(const pbem::CPbemServer& server, CLobbyHttpTransport& http,
                 std::function<std::unique_ptr<CLobbyChallengeHooks>()> makeChallenges) {
    // No private-message callback is given here, so the screen made from these services runs
    // without one.
    TLobbyScreenServices services;
    services.gameHost = &game;
    services.transport = &http;
    services.server = TLobbyServer{server.Address(), "SALIENT_pc"};
    services.showMainMenu = [this] { ++mainMenus; };
    services.makeChallenges = std::move(makeChallenges);
    SetLobbyScreenServices(services);
    // The screen made by the fixture still has the recording transport. It has to go before the
    // file is loaded again, so that the new lobby takes the services just set.
    ui.Manager().RemoveScreen("Lobby");
    ASSERT_TRUE(ui.LoadFile("CORE/UI/LOBBY.TXT"));
    // Waits for the HTTP session for up to 100 times 10 ms, one second, and then goes on whether
    // or not it is there.
    for (int i = 0; i < 100 && !HTTPHasSession(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Waits for what the server's replies bring, at most ten seconds.
  template <class Done>
  bool Until(Done done) {
    // The replies are taken in the screen's updates, so waiting has to tick as well as sleep. The
    // condition is asked again after the loop, so what the last round brought still counts; it is
    // called many times and must not change anything itself.
    for (int i = 0; i < 1000 && !done(); ++i) {
      ui.Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
  // Hands the event straight to the screen, past the control's own handler and its enabled state.
  // That lets a test try the refresh while its button is disabled, which ui.Press is not used for.
  // The code tells kinds of press apart: on a list header 0 sorts by the column and 1 goes back to
  // the privacy order.
  void Event(const char* name, int32_t code = 0) {
    CUIEvent event;
    event.ID = ui.Find(name)->GetId().value;
    event.EVENT = code;
    Screen().HandleEvent(&event);
  }

  // The order counts. The folder comes first because the strings and UI files are opened by
  // relative paths, and the UI comes last so that it is destroyed first, while the host and
  // transport its lobby screen points to still exist.
  testsupport::ScopedWorkingFolder folder;
  CScopedStringStore strings;
  CRecordingLobbyHost game;
  CRecordingLobbyTransport transport;
  CUIDriver ui;
  int mainMenus = 0;
  int privateMessages = 0;
};

// Opening the lobby sends exactly one request, for the server's information, and the confirm panel
// serves as the wait message until the reply comes. Only then is the login offered, in its plain
// form with the second password box hidden.
TEST_F(LobbyScreenTest, ActivationAsksTheServerItsVersionThenOffersTheLogin) {
  Open();
  ASSERT_EQ(transport.sent.size(), 1u);
  EXPECT_EQ(transport.sent[0].id, LOBBY_INFO);
  EXPECT_TRUE(ui.Shown("Confirm"));
  EXPECT_EQ(ui.Text("ConfirmText"), String("IDS_MP_SERVER_WAIT"));
  EXPECT_TRUE(Rows("LobbyMyGamesList").empty());
  // A server that names no version lets the player log in.
  Reply(LOBBY_INFO, "0\n[{}]");
  EXPECT_FALSE(ui.Shown("Confirm"));
  EXPECT_TRUE(ui.Shown("MPLogin"));
  EXPECT_EQ(ui.Text("MPLoginTitle"), String("IDS_MP_LOGIN_NONE"));
  EXPECT_FALSE(ui.Find("MPLoginPWBox2")->IsVisible());
  EXPECT_TRUE(dynamic_cast<CUIEditBox*>(ui.Find("MPLoginPWBox"))->IsMasked());
}

// Both rows end the same way: a message, no login panel, and the main menu after the answer.
// Without a network not even the information request is sent; with a newer server it is the one
// request.
TEST_F(LobbyScreenTest, NoConnectionOrANewerServerSendsThePlayerBackWhateverTheAnswer) {
  struct Row {
    bool network;
    const char* info;  // the server's information reply; null when nothing is sent
    const char* text;
    const char* answer;
  };
  // 7FFFFFFF is the highest value a signed 32-bit number can hold, so the program's own version
  // cannot be above it.
  const Row rows[] = {
      {false, nullptr, "IDS_MP_CONNECTION_FAILED", "ConfirmOK"},
      {true, "0\n{\"clientVersion\":\"7FFFFFFF\"}", "IDS_MP_VERSION_ERROR", "ConfirmOK"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    transport.connected = row.network;
    transport.sent.clear();
    mainMenus = 0;
    Open();
    if (row.info) Reply(LOBBY_INFO, row.info);
    EXPECT_EQ(transport.sent.size(), row.info ? 1u : 0u);
    ASSERT_TRUE(ui.Shown("Confirm"));
    EXPECT_EQ(ui.Text("ConfirmText"), String(row.text));
    EXPECT_FALSE(ui.Shown("MPLogin"));
    ui.Press(row.answer);
    EXPECT_EQ(mainMenus, 1);
    EXPECT_FALSE(Screen().Lobby().IsConnected());
    // The lobby is closed completely, so that the next row's Open is a new activation with a new
    // check of the connection.
    ui.Hide("Lobby");
    ui.Tick(8);
  }
}

TEST_F(LobbyScreenTest, LoginRepliesAndErrors) {
  Open();
  Reply(LOBBY_INFO, "0\n{}");
  // A name of 20 characters never leaves the screen.
  Type("MPLoginLoginBox", u"abcdefghijabcdefghij");
  Type("MPLoginPWBox", u"pw");
  // The count before the press shows that the name was refused on this side: the error appears and
  // the number of requests stays as it was.
  const size_t before = transport.sent.size();
  ui.Press("MPLoginOK");
  EXPECT_EQ(transport.sent.size(), before);
  EXPECT_TRUE(ui.Shown("Error"));
  EXPECT_EQ(ui.Text("ErrorText"), String("IDS_LOGIN_ERROR8"));
  ui.Hide("Error");

  struct Row {
    const char* reply;
    const char* error;  // "" when logged in
  };
  // An empty reply, a success status without a body and a refusal each have their own error; a
  // refusal's status is the number in the tag, so "7" shows IDS_LOGIN_ERROR7. The accepted login
  // has to stay last, because it closes the panel the other rows type into and the checks after
  // the loop rely on it.
  const Row rows[] = {
      {"", "IDS_LOGIN_ERROR-10"},
      {"0", "IDS_LOGIN_ERROR15"},
      {"7", "IDS_LOGIN_ERROR7"},
      {"0\n{\"ErrorCode\":\"0\"}", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reply);
    Type("MPLoginLoginBox", u"ann");
    Type("MPLoginPWBox", u"secret");
    ui.Press("MPLoginOK");
    EXPECT_EQ(transport.Last().id, LOBBY_LOGIN);
    // The password leaves its box as it is sent.
    EXPECT_EQ(ui.Text("MPLoginPWBox"), "");
    // The panel is disabled while its request is out, so the same login cannot be sent twice; an
    // error enables it again.
    EXPECT_FALSE(ui.Find("MPLogin")->IsEnabled());
    Reply(LOBBY_LOGIN, row.reply);
    if (*row.error) {
      EXPECT_EQ(ui.Text("ErrorText"), String(row.error));
      EXPECT_TRUE(ui.Shown("MPLogin"));
      EXPECT_TRUE(ui.Find("MPLogin")->IsEnabled());
      EXPECT_EQ(privateMessages, 0);
      EXPECT_EQ(Sent(LOBBY_AWARDS), 0u) << "no awards for a player not logged in";
      ui.Hide("Error");
    }
  }
  EXPECT_FALSE(ui.Shown("MPLogin"));
  EXPECT_EQ(privateMessages, 1);
  EXPECT_TRUE(Screen().Lobby().IsLoggedIn());
  // The player's awards, asked in his name once he is known, answer to the game object.
  EXPECT_EQ(Sent(LOBBY_AWARDS), 1u);
  EXPECT_EQ(transport.sent.back().requesterTag, LOBBY_GAME_REQUESTER);
}

TEST_F(LobbyScreenTest, RegistrationChecksItsBoxesAndLogsInByItself) {
  Open();
  Reply(LOBBY_INFO, "0\n{}");
  ui.Press("MPLoginRegButton");
  EXPECT_TRUE(Screen().RegistrationMode());
  EXPECT_TRUE(ui.Find("MPLoginPWBox2")->IsVisible());
  EXPECT_TRUE(ui.Find("MPLoginEmailBox")->IsVisible());
  // Two different passwords are caught before anything is sent, so the number of requests must not
  // move with the first press.
  const size_t before = transport.sent.size();
  Type("MPLoginLoginBox", u"ann");
  Type("MPLoginPWBox", u"secret1");
  Type("MPLoginPWBox2", u"secret2");
  Type("MPLoginEmailBox", u"ann@example.org");
  ui.Press("MPLoginOK");
  EXPECT_EQ(transport.sent.size(), before);

  // Only the passwords are typed again. The name and the address stay in their boxes from the
  // first attempt, through this press and through the refused registration.
  Type("MPLoginPWBox", u"secret1");
  Type("MPLoginPWBox2", u"secret1");
  ui.Press("MPLoginOK");
  ASSERT_EQ(transport.Last().id, LOBBY_REGISTER);
  // A refused registration shows its error and the registration boxes again.
  Reply(LOBBY_REGISTER, "5");
  EXPECT_EQ(ui.Text("ErrorText"), String("IDS_LOGIN_ERROR5"));
  EXPECT_TRUE(ui.Find("MPLoginPWBox2")->IsVisible());
  ui.Hide("Error");

  Type("MPLoginPWBox", u"secret1");
  Type("MPLoginPWBox2", u"secret1");
  ui.Press("MPLoginOK");
  // For a registration the bare status 0 is a success, while a login with the same reply is an
  // error. The login that follows is sent without another press, with what was registered.
  Reply(LOBBY_REGISTER, "0");
  EXPECT_EQ(transport.Last().id, LOBBY_LOGIN);
  Reply(LOBBY_LOGIN, "0\n{\"ErrorCode\":\"0\"}");
  EXPECT_TRUE(Screen().Lobby().IsLoggedIn());
}

// The transport's record of forgotten sessions is counted along the way: one at the first login,
// two after the exit button, three after the second login. Merely opening and hiding the lobby in
// between adds none.
TEST_F(LobbyScreenTest, LeavingForgetsTheSessionAndEveryLoginStartsWithoutOne) {
  LogIn();
  Reply(LOBBY_GAMES, GamesReply({{1, "ann"}}));
  // Cy's challenge belongs in the open list and ann's own in the issue list, so that each of the
  // three lists has one row to lose.
  Reply(LOBBY_CHALLENGES, ChallengesReply({C(2, "cy"), C(3, "ann")}));
  ASSERT_EQ(Rows("LobbyMyGamesList").size(), 1u);
  ASSERT_EQ(Rows("LobbyIssueList").size(), 1u);
  ASSERT_EQ(Rows("LobbyAcceptList").size(), 1u);
  ASSERT_EQ(transport.forgotten, std::vector<std::string>{"https://pbem.example"});
  ui.Press("LobbyExitButton");
  EXPECT_EQ(transport.forgotten.size(), 2u);
  EXPECT_FALSE(Screen().Lobby().IsLoggedIn());
  EXPECT_FALSE(Screen().Lobby().IsConnected());
  EXPECT_EQ(mainMenus, 1);
  // Back in the lobby, the login forgets again before it is sent.
  ui.Hide("Lobby");
  ui.Tick(8);
  // The lists of the last visit are gone before anything is asked.
  Open();
  // Checked before the server has answered anything, so rows still standing here could only be
  // left over from the visit before.
  for (const char* list : {"LobbyMyGamesList", "LobbyIssueList", "LobbyAcceptList"}) EXPECT_TRUE(Rows(list).empty()) << list;
  ui.Hide("Lobby");
  ui.Tick(8);
  LogIn();
  EXPECT_EQ(transport.forgotten.size(), 3u);
  EXPECT_TRUE(Screen().Lobby().IsLoggedIn());
}

TEST_F(LobbyScreenTest, TheListsAreAskedAtOnceAfterLoginThenEveryPeriod) {
  LogIn();
  // Cleared after the login, so the login's own list requests, which are still pending, are not in
  // the counts that follow.
  transport.sent.clear();
  // The login asked for both; the tab's own request waits for its reply.
  ui.Tick();
  EXPECT_EQ(Sent(LOBBY_GAMES), 0u);
  EXPECT_FALSE(Enabled("LobbyRefresh"));
  // The event goes past the disabled button: the screen itself must refuse to ask again while the
  // reply is pending.
  Event("LobbyRefresh");
  EXPECT_EQ(Sent(LOBBY_GAMES), 0u) << "pending: nothing new";
  Reply(LOBBY_GAMES, GamesReply({}));
  Reply(LOBBY_CHALLENGES, ChallengesReply({}));
  // Nothing pending: the cool-down ends at once.
  EXPECT_TRUE(Enabled("LobbyRefresh"));
  Event("LobbyRefresh");
  EXPECT_EQ(Sent(LOBBY_GAMES), 1u);
  EXPECT_EQ(Sent(LOBBY_CHALLENGES), 0u) << "only the shown tab's list";
  EXPECT_EQ(Screen().RefreshCooldown(), LOBBY_REFRESH_COOLDOWN);
  ui.Tick();
  EXPECT_FALSE(Enabled("LobbyRefresh"));
  // A reply that does not come holds the button only for the cool-down.
  ui.Tick(LOBBY_REFRESH_COOLDOWN - 2);
  EXPECT_FALSE(Enabled("LobbyRefresh"));
  ui.Tick();
  EXPECT_TRUE(Enabled("LobbyRefresh"));
  // The button is enabled again although the games are still pending: the cool-down alone decides
  // when no reply comes.
  EXPECT_NE(Screen().Lobby().PendingLists() & LOBBY_PENDING_GAMES, 0u);
  Reply(LOBBY_GAMES, GamesReply({}));
  // The period: the next request comes 2100 ticks after the last.
  const int32_t ticks = Screen().TickCounter();
  ui.Tick(LOBBY_LIST_PERIOD - ticks - 1);
  EXPECT_EQ(Sent(LOBBY_GAMES), 1u);
  ui.Tick();
  EXPECT_EQ(Sent(LOBBY_GAMES), 2u);
  // Another tab asks for its list at once.
  Reply(LOBBY_GAMES, GamesReply({}));
  ui.Press("LobbyAcceptButton");
  EXPECT_EQ(Sent(LOBBY_CHALLENGES), 1u);
  EXPECT_EQ(Screen().Tab(), LOBBY_TAB_ACCEPT);
  EXPECT_TRUE(ui.Find("LobbyAcceptRoot")->IsVisible());
  EXPECT_FALSE(ui.Find("LobbyMyGamesRoot")->IsVisible());
}

// Frames come more often than ticks, and a nearby server answers within one: a reply that
// comes before the next tick is the list as it is now, not a reason to ask for it again.
TEST_F(LobbyScreenTest, AListRepliedBeforeTheNextTickIsNotAskedAgain) {
  // Passing false updates the screens as a frame between two ticks does. The replies in this test
  // go through transport.Reply for the same reason: the fixture's Reply would add a tick.
  const auto frameWithoutTick = [this] { ui.Manager().UpdateScreens(false); };
  LogIn();
  transport.sent.clear();
  transport.Reply(LOBBY_GAMES, GamesReply({}));
  frameWithoutTick();
  transport.Reply(LOBBY_CHALLENGES, ChallengesReply({}));
  frameWithoutTick();
  // One frame more than the reply needs, to catch a request that would be sent only in the frame
  // after the list was taken.
  frameWithoutTick();
  EXPECT_EQ(Sent(LOBBY_GAMES), 0u) << "after the login";
  // A tab change asks at once; its reply comes before the next tick.
  ui.Press("LobbyAcceptButton");
  EXPECT_EQ(Sent(LOBBY_CHALLENGES), 1u);
  frameWithoutTick();
  transport.Reply(LOBBY_CHALLENGES, ChallengesReply({}));
  frameWithoutTick();
  frameWithoutTick();
  ui.Tick(3);
  EXPECT_EQ(Sent(LOBBY_CHALLENGES), 1u) << "after the tab change";
  // So does a refresh by hand.
  Event("LobbyRefresh");
  EXPECT_EQ(Sent(LOBBY_CHALLENGES), 2u);
  transport.Reply(LOBBY_CHALLENGES, ChallengesReply({}));
  frameWithoutTick();
  frameWithoutTick();
  EXPECT_EQ(Sent(LOBBY_CHALLENGES), 2u) << "after the refresh";
  // The period still runs on the ticks.
  ui.Tick(LOBBY_LIST_PERIOD - Screen().TickCounter());
  EXPECT_EQ(Sent(LOBBY_CHALLENGES), 3u);
}

TEST_F(LobbyScreenTest, NothingUpdatesDuringAScreenChange) {
  LogIn();
  Reply(LOBBY_GAMES, GamesReply({}));
  // Put in the queue without a tick, so that it is still waiting when the screen change begins.
  transport.Reply(LOBBY_CHALLENGES, ChallengesReply({}));
  ui.Manager().CloseScreensFrom(UILevel{0});
  ASSERT_TRUE(ui.Manager().IsTransitionRunning());
  const int32_t ticks = Screen().TickCounter();
  // Called directly with a tick, so that only the screen's own check of the running change can
  // hold it back. The counter stands still and the reply stays queued for a later update.
  Screen().Update(true, true);
  EXPECT_EQ(Screen().TickCounter(), ticks);
  EXPECT_EQ(transport.replies.size(), 1u);
}

TEST_F(LobbyScreenTest, TheFilterButtonsHideWhatTheySay) {
  LogIn();
  Reply(LOBBY_GAMES, GamesReply({}));
  ui.Press("LobbyAcceptButton");
  // The rows mix the three properties the filters go by: the kind of map name, private or public,
  // and cooperative or not. Ann's challenge is private as well as cooperative, yet it must stay
  // out of the open list and in her own.
  const std::vector<TChallengeRow> rows = {
      C(1, "cy", "MP*ALAMO"),          C(2, "di", "*MINE*ONE"),  C(3, "ed", "MP*ALAMO", true),
      C(4, "fa", "<CO*OP", false, true), C(5, "ann", "MP*ALAMO", true, true), C(6, "gu", ">OWN*TWO", false, true),
  };
  Reply(LOBBY_CHALLENGES, ChallengesReply(rows));
  struct Row {
    const char* button;
    std::vector<std::string> challengers;  // the accept list, in the privacy order
  };
  // A pressed button hides what it names. With the official scenarios hidden, "*MINE*ONE" and
  // ">OWN*TWO" remain, so di and gu are left. Unfiltered, ed comes last because his challenge is
  // the private one.
  const Row table[] = {
      {nullptr, {"cy", "di", "fa", "gu", "ed"}},
      {"LobbyAcceptShowOfficialButton", {"di", "gu"}},
      {"LobbyAcceptShowUserButton", {"cy", "fa", "ed"}},
      {"LobbyAcceptShowPublicButton", {"cy", "di", "fa", "gu"}},
      {"LobbyAcceptShowPrivateButton", {"ed"}},
      {"LobbyAcceptShowPVPButton", {"fa", "gu"}},
      {"LobbyAcceptShowCoopButton", {"cy", "di", "ed"}},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.button ? row.button : "none");
    if (row.button) Event(row.button);
    std::vector<std::string> shown;
    auto* list = dynamic_cast<CUIListBox*>(ui.Find("LobbyAcceptList"));
    // A row's data is the index of its challenge in the lobby's list, which still names the
    // challenger after filtering and sorting have moved the rows.
    for (int32_t i = 0; i < list->GetItemCount(); ++i)
      shown.push_back(Screen().Lobby().Challenges()[list->GetItem(i).data].playerName[0]);
    EXPECT_EQ(shown, row.challengers);
    // The player's own challenge is listed whatever the filters.
    EXPECT_EQ(Rows("LobbyIssueList").size(), 1u);
    // The second press takes the filter off again, so each row of the table is tested alone.
    if (row.button) Event(row.button);
  }
}

TEST_F(LobbyScreenTest, RowsOfChallengesMissingOrDifferingScenariosAndCoop) {
  LogIn();
  Reply(LOBBY_GAMES, GamesReply({}));
  ui.Press("LobbyAcceptButton");
  // Cy's checksum matches the catalogue and ed's zero does not count as a difference, so both show
  // as Alamo. Di's 0000ABCD against 0x1234 is a different scenario and is left out of the open
  // list. Ann's has the same difference but is her own, so it stays in hers.
  Reply(LOBBY_CHALLENGES, ChallengesReply({C(1, "cy", "MP*ALAMO", false, false, "00001234"),
                                           C(2, "di", "MP*ALAMO", false, false, "0000ABCD"),
                                           C(3, "ed", "MP*ALAMO", false, false, "00000000"),
                                           C(4, "fa", "MP*GONE"),
                                           C(5, "gu", "<CO*OP", false, true),
                                           C(6, "ann", "MP*ALAMO", false, false, "0000ABCD")}));
  const std::string coop = String("IDS_MPNEWGAME_COOP_TEXT");
  EXPECT_EQ(Rows("LobbyAcceptList"),
            (std::vector<std::string>{"Alamo", "Alamo", String("IDS_MP_MISSING_SCEN_TAG"), coop + " Bridge"}));
  EXPECT_EQ(Rows("LobbyIssueList"), std::vector<std::string>{"Alamo"}) << "the own one is never hidden";
  auto* list = dynamic_cast<CUIListBox*>(ui.Find("LobbyAcceptList"));
  // The last row is gu's cooperative challenge and the third is fa's, whose map the catalogue
  // lacks; the coop row has its own colour besides the prefix in its text.
  EXPECT_EQ(list->GetItem(3).colour, LOBBY_COOP_COLOUR);
  EXPECT_EQ(Screen().Lobby().Challenges()[list->GetItem(2).data].missingScenario, true);
}

// A listed skirmish says what the skirmish screen lets a player set: its kind, its map and its
// forces on the row, the rest in the row's tooltip.
TEST_F(LobbyScreenTest, ASkirmishChallengesRowSaysWhatWasSetUp) {
  // The skirmish screen's controls that the description follows.
  CUIObject* setup = ui.Screen("Skirmish", 5);
  for (const char* control : {"Skirmish_Scenario", "Skirmish_Type", "Skirmish_ForceSize", "Skirmish_Year",
                              "Skirmish_Reinforce", "Skirmish_Turns"})
    ui.Add(control, setup);
  LogIn();
  Reply(LOBBY_GAMES, GamesReply({}));
  ui.Press("LobbyAcceptButton");
  TChallengeRow skirmish = C(1, "cy", "||SKIRMISH*SKIRMISH");
  Json::Value& keys = skirmish.settings;
  keys["skType"] = 0;
  keys["skW"] = 40;
  keys["skH"] = 30;
  keys["skScen"] = 0;
  keys["skSt"] = "DESERT";
  keys["skFSz"] = 1;
  keys["skTLim"] = 12;
  // The date counts months from year 0: 1943 * 12 + 5 is 23321. Divided by 12 that gives the year
  // 1943 and the remainder 5, the month IDS_MONTH5, counted from IDS_MONTH0 for January.
  keys["skDate"] = 1943 * 12 + 5;
  keys["skRein"] = true;
  // Copied only after the settings are complete, so the two challenges differ just in id and coop,
  // and their rows share the title and differ in what stands before it.
  TChallengeRow coop = skirmish;
  coop.id = 2;
  coop.coop = true;
  Reply(LOBBY_CHALLENGES, ChallengesReply({skirmish, coop}));
  const std::string title = String("IDS_SKIRMISH_TYPE_0") + ", " + String("IDS_SKIRMISH_MAP_TYPE_0") + ", 40 x 30";
  EXPECT_EQ(Rows("LobbyAcceptList"),
            (std::vector<std::string>{String("IDS_SCENARIO_SKIRMISH") + ": " + title,
                                      String("IDS_MPNEWGAME_COOP_TEXT") + " " + String("IDS_SCENARIO_COOP_SKIRMISH") +
                                          ": " + title}));
  auto* list = dynamic_cast<CUIListBox*>(ui.Find("LobbyAcceptList"));
  const std::string detail = uitest::Narrow(list->GetItem(0).tooltip.GetText());
  // Each part is searched for anywhere in the tooltip, so its place and the order of the parts are
  // left open.
  for (const std::string& part : {String("IDS_SKIRMISH_FORCESIZE") + " " + String("IDS_SKIRMISH_FORCESIZE_1"),
                                  String("IDS_SKIRMISH_TURN_LIMIT") + " 12",
                                  String("IDS_SKIRMISH_DATE") + " " + String("IDS_MONTH5") + " 1943",
                                  String("IDS_SKIRMISH_REINFORCE") + " " + String("IDS_CONFIRM_YES")})
    EXPECT_NE(detail.find(part), std::string::npos) << part << " in:\n" << detail;
}

// A dump of the script trace in an online game names the game before and after the trace,
// while the lobby exists; without it the dump names none.
TEST_F(LobbyScreenTest, AScriptTraceDumpNamesTheOnlineGameWhileTheLobbyExists) {
  Open();
  CScriptTrace trace;
  // Reading the new lines discards what opening the lobby has logged, so the next call gives the
  // dump alone.
  ui.NewLogLines();
  trace.Dump(-1);
  std::string log = ui.NewLogLines();
  const std::size_t first = log.find("INFO: ");
  ASSERT_NE(first, std::string::npos) << log;
  // The first INFO comes before the first part of the trace and the last one after the second
  // part, so the game is named on both sides of it.
  EXPECT_LT(first, log.find("TRACE OUTPUT 0"));
  EXPECT_GT(log.rfind("INFO: "), log.find("TRACE OUTPUT 1"));
  // Hiding would not be enough: the dump asks for the lobby object, which is gone only once the
  // screen is removed.
  ui.Manager().RemoveScreen("Lobby");
  ASSERT_EQ(CLobbyScreen::Get(), nullptr);
  trace.Dump(-1);
  log = ui.NewLogLines();
  EXPECT_NE(log.find("TRACE OUTPUT 0"), std::string::npos);
  EXPECT_EQ(log.find("INFO: "), std::string::npos) << log;
}

// Side number 2 is the scenario's first side, 1 its second: the challenger is listed under the
// side he took.
TEST_F(LobbyScreenTest, TheChallengerIsListedWithTheSideHeTook) {
  LogIn();
  Reply(LOBBY_GAMES, GamesReply({}));
  ui.Press("LobbyAcceptButton");
  const char* const date = "2026-12-01 10:00:00";
  // The index of the side's name is 2 less the number: 2 gives index 0, Texans, and 1 gives index
  // 1, Mexicans. Ed's 0 is no side and his name stands alone; fu took a side, but of a scenario
  // the catalogue lacks, so the side is shown as unknown.
  Reply(LOBBY_CHALLENGES, ChallengesReply({C(1, "cy", "MP*ALAMO", false, false, "", date, "2"),
                                           C(2, "di", "MP*ALAMO", false, false, "", date, "1"),
                                           C(3, "ed", "MP*ALAMO", false, false, "", date, "0"),
                                           C(4, "fu", "MP*GONE", false, false, "", date, "2")}));
  const std::map<std::string, std::u16string> expected = {{"cy", u"cy (Texans)"},
                                                          {"di", u"di (Mexicans)"},
                                                          {"ed", u"ed"},
                                                          {"fu", u"fu (" + std::u16string(gStringStore->GetString("IDS_MP_UNKNOWN")) + u")"}};
  auto* list = dynamic_cast<CUIListBox*>(ui.Find("LobbyAcceptList"));
  ASSERT_EQ(list->GetItemCount(), 4);
  for (int32_t row = 0; row < 4; ++row) {
    // The expected text is found by the challenger's name, so the test does not depend on the
    // order of the rows.
    const std::string challenger = Screen().Lobby().Challenges()[list->GetItem(row).data].playerName[0];
    EXPECT_EQ(Screen().PlayerColumn(*list, row), expected.at(challenger)) << challenger;
  }
}

TEST_F(LobbyScreenTest, TheSelectedChallengesStaySelectedAcrossAReply) {
  LogIn();
  Reply(LOBBY_GAMES, GamesReply({}));
  ui.Press("LobbyIssueButton");
  Reply(LOBBY_CHALLENGES, ChallengesReply({C(1, "cy"), C(2, "di"), C(3, "ann"), C(4, "ann")}));
  auto* open = dynamic_cast<CUIListBox*>(ui.Find("LobbyAcceptList"));
  auto* own = dynamic_cast<CUIListBox*>(ui.Find("LobbyIssueList"));
  // The second row of each list is picked: di's challenge 2 among the open ones and ann's 4 among
  // her own.
  open->SetSelected(1);
  own->SetSelected(1);
  ui.Tick();
  EXPECT_TRUE(Enabled("lobbyIssueCancelButton"));
  // The next list comes in another order and with one more challenge in front.
  Event("LobbyRefresh");
  Reply(LOBBY_CHALLENGES, ChallengesReply({C(5, "ed"), C(4, "ann"), C(2, "di"), C(3, "ann"), C(1, "cy")}));
  ASSERT_NE(Screen().SelectedChallenge(false), nullptr);
  ASSERT_NE(Screen().SelectedChallenge(true), nullptr);
  // The selection follows the challenge's id and not its row, although the new reply puts both
  // lists in another order. The argument chooses the list: false for the open one, true for the
  // player's own.
  EXPECT_EQ(Screen().SelectedChallenge(false)->challengeId, 2);
  EXPECT_EQ(Screen().SelectedChallenge(true)->challengeId, 4);
  // Cancelling the selected own challenge asks the server and waits for the lists.
  const size_t before = transport.sent.size();
  ui.Press("lobbyIssueCancelButton");
  ASSERT_GT(transport.sent.size(), before);
  // The cancel request is the first thing the press sends and the request for the challenges the
  // last, so the list is asked for only after the cancellation has gone out.
  EXPECT_EQ(transport.sent[before].id, LOBBY_CANCEL);
  EXPECT_NE(transport.sent[before].url.find("ChallengeID=4"), std::string::npos);
  EXPECT_EQ(transport.Last().id, LOBBY_CHALLENGES);
  EXPECT_TRUE(ui.Shown("LobbyTalking"));
}

TEST_F(LobbyScreenTest, TheHeadersSortTheChallenges) {
  LogIn();
  Reply(LOBBY_GAMES, GamesReply({}));
  ui.Press("LobbyAcceptButton");
  Reply(LOBBY_CHALLENGES, ChallengesReply({C(1, "Cy", "MP*ALAMO", true, false, "", "2026-03-01 10:00"),
                                           C(2, "bo", "<CO*OP", false, true, "", "2026-01-05 09:00"),
                                           C(3, "al", "MP*GONE", false, false, "", "2026-02-01 23:59")}));
  // Gives the challenge ids in the order of the rows, looked up through each row's index into the
  // lobby's list.
  auto order = [&] {
    std::vector<int32_t> ids;
    auto* list = dynamic_cast<CUIListBox*>(ui.Find("LobbyAcceptList"));
    for (int32_t i = 0; i < list->GetItemCount(); ++i) ids.push_back(Screen().Lobby().Challenges()[list->GetItem(i).data].challengeId);
    return ids;
  };
  EXPECT_EQ(order(), (std::vector<int32_t>{2, 3, 1})) << "public first";
  struct Step {
    const char* header;
    int32_t event;
    int32_t mode;
    std::vector<int32_t> ids;
  };
  // The steps build on each other, each starting from the sorting the one before left. A header
  // sorts upwards first and a second press adds 100 to the mode for the reverse; another header
  // starts upwards again. By player the order is al, bo, Cy, so case is ignored: compared by
  // character codes, Cy would come first.
  const Step steps[] = {
      {"LobbyAcceptListDateModified", 0, 0, {2, 3, 1}},
      {"LobbyAcceptListDateModified", 0, 100, {1, 3, 2}},
      {"LobbyAcceptListDateModified", 0, 0, {2, 3, 1}},
      {"LobbyAcceptListScenario", 0, 1, {1, 2, 3}},
      {"LobbyAcceptListScenario", 0, 101, {3, 2, 1}},
      {"LobbyAcceptListPlayer", 0, 2, {3, 2, 1}},
      {"LobbyAcceptListPlayer", 0, 102, {1, 2, 3}},
      {"LobbyAcceptListScenario", 1, -1, {2, 3, 1}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.header) + " " + std::to_string(step.mode));
    Event(step.header, step.event);
    EXPECT_EQ(Screen().SortMode(), step.mode);
    EXPECT_EQ(order(), step.ids);
  }
}

TEST_F(LobbyScreenTest, OwnGamesFiltersCountsAndTheMissingScenario) {
  LogIn();
  // Games 1 and 2 both count as ann's turn, since "ANN" is the same player whatever the case. Game
  // 4 is over and counts only as completed, although bob is named as having the move.
  Reply(LOBBY_GAMES, GamesReply({{1, "ann", "MP*ALAMO", false, "2026-01-01 10:00"},
                                 {2, "ANN", "MP*GONE", false, "2026-02-01 10:00"},
                                 {3, "bob"},
                                 {4, "bob", "MP*ALAMO", true}}));
  EXPECT_EQ(ui.Text("LobbyMyGamesMyTurnButton"), String("IDS_MP_MYTURN") + " (2)");
  EXPECT_EQ(ui.Text("LobbyMyGamesEnemyTurnButton"), String("IDS_MP_ENEMYTURN") + " (1)");
  EXPECT_EQ(ui.Text("LobbyMyGamesCompletedButton"), String("IDS_MP_COMPLETED") + " (1)");
  // Newest first; the first row selected and playable.
  EXPECT_EQ(Rows("LobbyMyGamesList"), (std::vector<std::string>{String("IDS_MP_MISSING_SCEN_TAG"), "Alamo"}));
  EXPECT_TRUE(Enabled("LobbyMyGamesPlayButton"));
  EXPECT_FALSE(Enabled("LobbyMyGamesClaimButton"));
  // The missing scenario's game is refused without asking the server.
  const size_t before = transport.sent.size();
  ui.Press("LobbyMyGamesPlayButton");
  EXPECT_EQ(transport.sent.size(), before);
  EXPECT_EQ(ui.Text("ErrorText"), String("IDS_MP_MISSING_SCENARIO"));
  ui.Hide("Error");

  struct Row {
    const char* button;
    size_t rows;
    bool play;
    bool claim;
  };
  // A game waiting for the enemy can be claimed but not played, and a completed one can still be
  // opened. The player's own turns come last so that their two rows are listed for the step after
  // the loop.
  const Row rows[] = {{"LobbyMyGamesEnemyTurnButton", 1, false, true},
                      {"LobbyMyGamesCompletedButton", 1, true, false},
                      {"LobbyMyGamesMyTurnButton", 2, true, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.button);
    ui.Press(row.button);
    EXPECT_EQ(Rows("LobbyMyGamesList").size(), row.rows);
    EXPECT_EQ(Enabled("LobbyMyGamesPlayButton"), row.play);
    EXPECT_EQ(Enabled("LobbyMyGamesClaimButton"), row.claim);
  }
  // A listed game of the player's turn goes to the server and the wait panel.
  dynamic_cast<CUIListBox*>(ui.Find("LobbyMyGamesList"))->SetSelected(1);
  ui.Press("LobbyMyGamesPlayButton");
  EXPECT_EQ(transport.Last().id, LOBBY_DOWNLOAD);
  EXPECT_TRUE(ui.Shown("LobbyTalking"));
}

// A press reaches the screen from the control's handler and again on the event's way up to the
// screen's root: each action must still happen once.
TEST_F(LobbyScreenTest, APressOfTheScreensOwnControlsActsOnce) {
  LogIn();
  Reply(LOBBY_GAMES, GamesReply({{1, "ann"}, {2, "bob"}}));
  Reply(LOBBY_CHALLENGES, ChallengesReply({C(3, "ann"), C(4, "cy")}));
  dynamic_cast<CUIListBox*>(ui.Find("LobbyIssueList"))->SetSelected(0);
  ui.Tick();
  struct Row {
    const char* button;
    uint32_t request;  // the one request the press sends
  };
  // The order matters: play needs a game of ann's turn, and the filter button then lists bob's,
  // the only one that can be claimed. The filter itself sends nothing, so its request is 0 and its
  // effect is checked after the loop.
  const Row rows[] = {{"LobbyMyGamesPlayButton", LOBBY_DOWNLOAD},
                      {"LobbyMyGamesEnemyTurnButton", 0},
                      {"LobbyMyGamesClaimButton", LOBBY_KICK},
                      {"lobbyIssueCancelButton", LOBBY_CANCEL}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.button);
    // The wait panel put up by the row before is taken away, so that the controls can be pressed
    // again.
    ui.Hide("LobbyTalking");
    ui.Tick();
    ASSERT_TRUE(Enabled(row.button));
    const size_t before = row.request ? Sent(row.request) : 0;
    ui.Press(row.button);
    if (row.request) {
      EXPECT_EQ(Sent(row.request), before + 1);
    }
  }
  EXPECT_EQ(Screen().GamesFilter(), LOBBY_ENEMY_TURN);
  // From the privacy order one press of the date header sorts oldest first.
  ui.Press("LobbyAcceptButton");
  // Acting twice would show here: a second handling of the same press would reverse the sorting to
  // mode 100, and below it would switch the filter off again.
  ui.Press("LobbyAcceptListDateModified");
  EXPECT_EQ(Screen().SortMode(), LOBBY_SORT_DATE);
  ui.Press("LobbyAcceptShowPrivateButton");
  EXPECT_EQ(Screen().HiddenFilters(), uint32_t{LOBBY_HIDE_PRIVATE});
  // And the way out leaves once.
  ui.Press("LobbyExitButton");
  EXPECT_EQ(mainMenus, 1);
}

TEST_F(LobbyScreenTest, EachHelpScreenComesOnce) {
  LogIn();
  Reply(LOBBY_GAMES, GamesReply({}));
  // The help follows from the empty list: no games brings the first text and no challenges the
  // second. Each is hidden before the next reply, so that what is shown afterwards is new.
  EXPECT_TRUE(ui.Shown("MPHelp"));
  EXPECT_EQ(ui.Text("MPHText"), String("IDS_MP_HELP_NOMYGAMES"));
  ui.Hide("MPHelp");
  Reply(LOBBY_CHALLENGES, ChallengesReply({}));
  EXPECT_TRUE(ui.Shown("MPHelp"));
  EXPECT_EQ(ui.Text("MPHText"), String("IDS_MP_HELP_STARTAGAME"));
  ui.Hide("MPHelp");
  // Both lists come back empty a second time. The same replies that brought the two texts must now
  // bring neither.
  Event("LobbyRefresh");
  Reply(LOBBY_GAMES, GamesReply({}));
  ui.Press("LobbyAcceptButton");
  Reply(LOBBY_CHALLENGES, ChallengesReply({}));
  EXPECT_FALSE(ui.Shown("MPHelp"));
}

TEST(LobbyTextsTest, DatesAndAwardPrefixes) {
  const std::map<std::string, std::u16string> table = {
      {"IDS_MONTH0", u"January"}, {"IDS_MONTH11", u"December"}, {"IDS_AWARD_PREFIX_1", u"* "}, {"IDS_AWARD_PREFIX_4", u"+ "}};
  // A tag outside the table gives null, which is how the award test has bits without a prefix.
  const LobbyStringLookup strings = [&](const char* tag) -> const char16_t* {
    const auto found = table.find(tag);
    return found == table.end() ? nullptr : found->second.c_str();
  };
  // The month of a date counts from 1 and the tags from 0, so 12 is looked up as IDS_MONTH11. The
  // seconds are left out of the text and may be missing from the date.
  EXPECT_EQ(FormatLobbyDate("2026-12-04 09:05:00", strings), u"04 December 2026 09:05");
  EXPECT_EQ(FormatLobbyDate("2027-01-31 23:59", strings), u"31 January 2027 23:59");
  EXPECT_EQ(FormatLobbyDate(std::string(64, '1'), strings), u"");
  // A month no date has names no month (and overflows nothing on the way).
  for (const char* month : {"2026--2147483648-04 09:05", "2026-2147483647-04 09:05", "2026-13-04 09:05"}) {
    const std::u16string shown = FormatLobbyDate(month, strings);
    EXPECT_EQ(shown.find(u"January"), std::u16string::npos) << month;
    EXPECT_EQ(shown.find(u"December"), std::u16string::npos) << month;
  }
  struct Row {
    uint32_t mask;
    std::u16string prefix;
  };
  // Bit n of the mask stands for the prefix with number n, and the highest bit that has one wins:
  // 0x12 has bits 1 and 4 and shows "+ ". Bit 31 has no prefix here, so 0x80000012 falls back to
  // bit 4, while 0x80000001 has only bits without one and shows nothing.
  const Row rows[] = {{0, u""}, {0x2, u"* "}, {0x12, u"+ "}, {0x80000012, u"+ "}, {0x80000001, u""}};
  for (const Row& row : rows) EXPECT_EQ(FormatLobbyAwards(row.mask, strings), row.prefix) << row.mask;
  // A name from the server keeps its line feeds and loses other control characters.
  EXPECT_EQ(LobbyShownText(std::string("a\tb\nc\x1b{x}")), u"ab\nc{x}");
}

// The lobby against the loopback play-by-mail server over the real HTTP queue.
class LobbyScreenServerTest : public LobbyScreenTest {
 protected:
  // The server has to run before UseServer asks for its address, and the queue before the lobby
  // sends through it.
  void SetUp() override {
    ASSERT_TRUE(server.Start());
    HTTPQueueStart();
  }
  void TearDown() override {
    // The screen goes before the transport it was given.
    ui.Manager().RemoveScreen("Lobby");
    // The queue is stopped while the server still runs, so that a request on its way does not lose
    // its other end first.
    HTTPQueueShutdown(5000);
    server.Stop();
    // The program's skirmish set-up is the challenges' while the lobby is open.
    ProgramSkirmishInfo().SetDefaults();
    ProgramSkirmishInfo().FreeArmyList();
  }

  // The name is the same one UseServer gives the lobby for its server.
  pbem::CPbemServer server{"SALIENT_pc"};
  // Keeps the requests to the loopback address from going through a proxy set in the environment.
  testsupport::ScopedEnv proxy{"no_proxy", "127.0.0.1,localhost"};
  // Being a member of the derived fixture, this is destroyed before the base's UI. That is why
  // TearDown removes the screen by hand and does not leave it to the destructors.
  CLobbyHttpTransport http;
};

TEST_F(LobbyScreenServerTest, LogsInAndListsAgainstTheLoopbackServer) {
  UseServer(server, http, [] { return std::make_unique<CTestChallenges>(); });
  // A failed assertion in UseServer returns only from that helper, so the test has to ask for it
  // and stop here.
  ASSERT_FALSE(HasFatalFailure());
  Open();
  ASSERT_TRUE(Until([&] { return ui.Shown("MPLogin"); }));
  ui.Press("MPLoginRegButton");
  Type("MPLoginLoginBox", u"ann");
  // The & separates fields in form data and in a query. The login succeeds only if the password
  // arrives whole both when it is registered and when it is sent again to log in.
  Type("MPLoginPWBox", u"S3cr3t&x");
  Type("MPLoginPWBox2", u"S3cr3t&x");
  Type("MPLoginEmailBox", u"ann@example.org");
  ui.Press("MPLoginOK");
  ASSERT_TRUE(Until([&] { return Screen().Lobby().IsLoggedIn(); }));
  EXPECT_FALSE(ui.Shown("MPLogin"));
  ASSERT_TRUE(Until([&] { return ui.Shown("MPHelp"); })) << "the games list came, empty";
  ui.Press("LobbyExitButton");
  EXPECT_FALSE(Screen().Lobby().IsLoggedIn());
}

// The program's challenge actions behind the screen: one player issues a challenge on the
// new-game screen, leaves, and a second player logging in on the lobby accepts it from his list.
TEST_F(LobbyScreenServerTest, AChallengeIssuedFromTheLobbyIsAcceptedFromTheOtherPlayersList) {
  // Set by the callback given to the challenge actions. It shows that the catalogue is there while
  // the screen exists and is null again once the screen is removed.
  const CLobbyCatalogue* catalogue = nullptr;
  UseServer(server, http, [&catalogue] {
    return std::make_unique<CLobbyChallengeActions>(ProgramSkirmishInfo(),
                                                    [&catalogue](const CLobbyCatalogue* c) { catalogue = c; });
  });
  ASSERT_FALSE(HasFatalFailure());
  // The new-game screen is not among the files the fixture loads.
  ASSERT_TRUE(ui.LoadFile("CORE/UI/MPNEWGAME.TXT"));
  // The lobby opened afresh and a new player registered on its login screen.
  auto registerAs = [&](const char16_t* name) {
    ui.Hide("Lobby");
    ui.Tick(8);
    Open();
    ASSERT_TRUE(Until([&] { return ui.Shown("MPLogin"); }));
    ui.Press("MPLoginRegButton");
    Type("MPLoginLoginBox", name);
    Type("MPLoginPWBox", u"S3cr3t&x");
    Type("MPLoginPWBox2", u"S3cr3t&x");
    Type("MPLoginEmailBox", u"player@example.org");
    ui.Press("MPLoginOK");
    // Being logged in is not enough for the steps that follow: the first lists must have arrived
    // too. An empty one may have brought up a help screen, which would stand over the lobby, so it
    // is hidden.
    ASSERT_TRUE(Until([&] { return Screen().Lobby().IsLoggedIn() && Screen().Lobby().PendingLists() == 0; }));
    if (ui.Shown("MPHelp")) ui.Hide("MPHelp");
  };
  // Kept for comparison: an open lobby puts its own records in this global, and leaving by the
  // exit button must bring back the ones from before.
  CSkirmishLobbyRecords* const skirmishLobbyBefore = gSkirmishLobby;

  registerAs(u"ann");
  ASSERT_NE(catalogue, nullptr);
  EXPECT_NE(gSkirmishLobby, skirmishLobbyBefore) << "the open lobby is the skirmish set-up's";
  ui.Press("LobbyIssuePlayButton");
  ui.Tick(8);
  ASSERT_TRUE(ui.Shown("MPNewGame"));
  // The first scenario of the installed content (the rows before it head its campaign).
  auto* scenarios = dynamic_cast<CUIListBox*>(ui.Find("MPNewGameList"));
  ASSERT_NE(scenarios, nullptr);
  // Tries the rows one by one until the go button is enabled. The selection is set directly, so
  // the list's event is sent to the screen by hand. If no row will do, the index ends at the item
  // count and the assertion after the loop fails.
  int32_t row = 0;
  for (; row < scenarios->GetItemCount(); ++row) {
    scenarios->SetSelected(row);
    Event("MPNewGameList");
    if (Enabled("MPNewGameGoButton")) break;
  }
  ASSERT_LT(row, scenarios->GetItemCount()) << "no scenario can be issued";
  auto* sides = dynamic_cast<CUIListBox*>(ui.Find("MPNewGameSideList"));
  // The second side of the list, which the server must know as side number 1. Its text is kept to
  // be compared with what the other player sees.
  sides->SetSelected(1);
  const std::u16string annSide = sides->GetItem(1).text.GetText();
  EXPECT_FALSE(annSide.empty());
  Type("MPNewGameComment", u"good luck");
  ui.Press("MPNewGameGoButton");
  ASSERT_TRUE(Until([&] { return server.Challenges().size() == 1; }));
  EXPECT_EQ(server.Challenges()[0].challengerSide, 1);
  EXPECT_FALSE(ui.Shown("MPNewGame"));
  ui.Press("LobbyExitButton");

  registerAs(u"bob");
  ui.Press("LobbyAcceptButton");
  auto* open = dynamic_cast<CUIListBox*>(ui.Find("LobbyAcceptList"));
  // Bob's list is filled by the server's reply, so it is waited for; the list box found before
  // stays the same and only its items change.
  ASSERT_TRUE(Until([&] { return open->GetItemCount() == 1; })) << "ann's challenge is offered";
  // The challenger's column names the side he took, as the new-game screen named it.
  const TLobbyGame& offered = Screen().Lobby().Challenges().at(0);
  ASSERT_TRUE(offered.side == 1 || offered.side == 2) << offered.side;
  EXPECT_EQ(Screen().PlayerColumn(*open, 0), u"ann (" + annSide + u")");
  // A challenge on offer is not selected by itself, so there is nothing to accept until the row is
  // chosen and the screen is told of it.
  EXPECT_FALSE(Enabled("LobbyAcceptPlayButton"));
  open->SetSelected(0);
  Event("LobbyAcceptList");
  ASSERT_TRUE(Enabled("LobbyAcceptPlayButton"));
  ui.Press("LobbyAcceptPlayButton");
  EXPECT_EQ(ui.Text("ConfirmText"), String("IDS_MP_ACCEPTCONFIRM") + "\n\n[good luck]");
  // The answer to the confirm panel goes in as a common event through the manager, the way by
  // which the accept action gets it.
  CUIEvent yes;
  yes.ID = ui.Find("ConfirmOK")->GetId().value;
  ui.Manager().HandleCommonEvent(&yes);
  // Accepting turns the challenge into a game: one instance appears on the server and its list of
  // challenges is empty.
  ASSERT_TRUE(Until([&] { return server.Instances().size() == 1; }));
  EXPECT_TRUE(server.Challenges().empty());
  EXPECT_TRUE(game.errors.empty());

  ui.Press("LobbyExitButton");
  // The exit button alone restores the skirmish records, while the catalogue lasts until the
  // screen itself is removed.
  EXPECT_EQ(gSkirmishLobby, skirmishLobbyBefore);
  ui.Manager().RemoveScreen("Lobby");
  EXPECT_EQ(catalogue, nullptr) << "the catalogue went with the screen";
}

}  // namespace
