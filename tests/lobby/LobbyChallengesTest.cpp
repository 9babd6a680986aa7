// The new-game screen and the lobby's challenge and game actions on the real CORE/UI files
// (the lobby's own lists stand in as plain list boxes), over fixture campaigns and a lobby that
// records what it sends.
#include "lobby/LobbyChallenges.h"

#include "kernel/hash/KernelHash.h"
#include "kernel/net/HTTPQueue.h"
#include "lobby/LanLobby.h"
#include "lobby/LobbyReplies.h"
#include "lobby/LobbyTransport.h"
#include "lobby/SkirmishDescription.h"
#include "support/Fatal.h"
#include "support/LobbyServerSession.h"
#include "support/PercentDecode.h"
#include "tools/support/RecordingLobby.h"
#include "support/ScopedEnv.h"
#include "support/ScopedStringStore.h"
#include "support/TempDataFolder.h"
#include "support/TestPaths.h"
#include "support/UIDriver.h"
#include "tools/pbem/PbemServer.h"
#include "ui/widgets/UIEditBox.h"
#include "ui/widgets/UIListBox.h"
#include "ui/widgets/UIText.h"

#include <json/reader.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::CRecordingLobbyHost;
using testsupport::CRecordingLobbyTransport;

// Each UTF-16 unit outside ASCII becomes one '?', so expectations can be written as plain literals
// and a stray character still shows in a failure. A character made of two units gives two marks.
std::string Ascii(const std::u16string& text) {
  std::string out;
  for (const char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// The decoded value of a query key of the call, or "<none>".
std::string QueryValue(const TLobbyCall& call, const std::string& key) {
  // Without a '?' in the address, find gives npos and npos + 1 wraps to 0, so the whole address is
  // searched as if it were the query.
  const std::string query = call.url.substr(call.url.find('?') + 1);
  size_t at = 0;
  // Each pass cuts out the text between two '&' signs. For "a=1&b=2" the first pair is "a=1" with
  // end at 3, and the next starts at 4. The last pair ends at the query's size, so the step past
  // it goes beyond the size and ends the loop.
  while (at <= query.size()) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(at, end - at);
    const size_t equals = pair.find('=');
    if (pair.substr(0, equals) == key) return testsupport::PercentDecode(pair.substr(equals + 1));
    at = end + 1;
  }
  return "<none>";
}

// A parse failure is reported with the offending text through EXPECT, because ASSERT cannot be
// used in a function that returns a value. The caller's own checks then run on whatever was
// parsed.
Json::Value ParsedJson(const std::string& text) {
  Json::Value value;
  EXPECT_TRUE(Json::Reader().parse(text, value)) << text;
  return value;
}

// A challenge of the list reply.
Json::Value OpenChallenge(int id, const std::string& challenger, const std::string& mapName, bool isPrivate,
                           const std::string& comment = "") {
  // The reply carries the scenario and comment as JSON text inside a JSON field. WriteMiscData,
  // the program's own writer, makes that text, so the fixture need not repeat its format. Numbers
  // and flags are sent as strings, and the challenger on side 2 is the sole player, which leaves
  // the other side open.
  TMiscData misc;
  misc.mapName = mapName;
  misc.comment = comment;
  Json::Value entry;
  entry["ChallengeID"] = std::to_string(id);
  entry["ChallengerName"] = challenger;
  entry["IssueDate"] = "2026-12-01 10:00";
  entry["MiscData"] = WriteMiscData(misc);
  entry["MiscDataCRC32"] = "77";
  entry["Private"] = isPrivate ? "TRUE" : "FALSE";
  Json::Value first;
  first["Name"] = challenger;
  first["Side"] = "2";
  entry["Players"].append(first);
  return entry;
}

// A game of the own-games list reply between ann (side 0) and bob.
Json::Value OwnGame(int id, const std::string& mapName, const std::string& turnPlayer) {
  TMiscData misc;
  misc.mapName = mapName;
  Json::Value entry;
  entry["ChallengeID"] = std::to_string(id);
  // The instance number is kept apart from the challenge number so that a test notices when one is
  // sent for the other: game 1 has instance 101, game 3 has 103.
  entry["InstanceID"] = std::to_string(100 + id);
  entry["TurnPlayer"] = turnPlayer;
  entry["TurnSide"] = "1";
  entry["TurnNum"] = "4";
  entry["StartDate"] = "2026-12-01 10:00";
  entry["LastChangeDate"] = "2026-12-02 10:00";
  entry["MiscData"] = WriteMiscData(misc);
  entry["CreatedBy"] = "client";
  entry["MiscDataCRC32"] = "123";
  entry["CRC32"] = "456";
  entry["GameOver"] = "FALSE";
  for (const char* name : {"ann", "bob"}) {
    Json::Value player;
    player["Name"] = name;
    player["Side"] = name[0] == 'a' ? "0" : "1";
    entry["Players"].append(player);
  }
  return entry;
}

std::string ChallengeListReply(const std::vector<Json::Value>& entries) {
  // The value is made an array from the start, so an empty list is written as an array and not as
  // null. The "0" line ahead of it is the status that the scripted replies in SetUp carry too.
  Json::Value array(Json::arrayValue);
  for (const Json::Value& entry : entries) array.append(entry);
  return "0\r\n" + WriteCompactJson(array);
}

// Runs the challenge actions without a network: the transport keeps each call in sent, a test
// feeds replies by hand, and ProcessReplies hands them to the lobby. Tests drive the controls
// through Choose, Press and Answer, then look at three places: the calls sent, the errors given to
// the host and the state of the screens.
class LobbyChallengesTest : public ::testing::Test {
 protected:
  LobbyChallengesTest()
      : documents(testsupport::MakeTempDir("challenges-docs")),
        env("SALIENT_DOCUMENTS", documents.c_str()),
        lobby(host, transport, TLobbyServer{"https://pbem.example", "SALIENT_pc"}),
        challenges(lobby, ProgramSkirmishInfo()) {
    // The real UI files are copied into the temporary data folder, so the tests depend on the
    // control names that the shipped screens use.
    for (const char* file : {"MPNEWGAME", "CONFIRM", "GETSTRING", "ERROR"}) {
      const std::string path = std::string("CORE/UI/") + file + ".TXT";
      data.Write(path, testsupport::ReadFileBytes(testsupport::SourceDir() + "/data/" + path));
    }
    // ALPHA is the program's own two-player campaign. Only RIDGE gets a scenario file, and its
    // SIDEID0 line makes side 0 read "Grey Guard" from IDS_SIDENAME1. The other sides fall back to
    // the IDS_SIDETYPE names.
    data.Write("MULTIPLAYER/ALPHA/CAMPAIGN.TXT", "[RIDGE]\n[FORD]\n");
    data.Write("MULTIPLAYER/ALPHA/SCENARIOS/RIDGE.RKM", "SIDEID0 1\nRAIN 0\n");
    // TEAM is marked COOP, so its scenario is listed in co-op mode and missing from the other.
    // MINE lies in the player's documents folder, which is what makes it deletable.
    data.Write("CAMPAIGNS/TEAM/CAMPAIGN.TXT", "[TOGETHER]\nCOOP TRUE\n");
    testsupport::WriteFileBytes(documents + "/My Games/Salient/MULTIPLAYER/MINE/CAMPAIGN.TXT", "[DUEL]\n");
    for (const char* tag : {"IDS_MP_ACCEPTCONFIRM", "IDS_MP_ENTERPASSWORD", "IDS_HOTSEAT_WARNING", "IDS_DELETE_CONFIRM",
                            "IDS_MP_HELP_ISSUED", "IDS_MP_CUSTOM_POINTS_WARN", "IDS_SCENARIO_SKIRMISH",
                            "IDS_MPNEWGAME_COOP_TEXT", "IDS_MPNEWGAME_PVP_TEXT", "IDS_CAMPAIGN_NAME"}) {
      // These strings are set to their own tags, so an expectation names the string that was asked
      // for. All campaigns therefore share the header "IDS_CAMPAIGN_NAME", and tests tell them
      // apart by row. The tags are plain ASCII, so widening them one character at a time is exact.
      std::u16string text;
      for (const char* c = tag; *c; ++c) text += static_cast<char16_t>(*c);
      strings.Set(tag, text.c_str());
    }
    strings.Set("IDS_SIDETYPE0", u"Valdora");
    strings.Set("IDS_SIDETYPE1", u"Kessia");
    strings.Set("IDS_SIDENAME1", u"Grey Guard");
    // The spaces around the name are deliberate: the list shows them as they are, while the game
    // name sent with a challenge must come out as "The Ridge".
    strings.Set("IDS_SCENARIO_RIDGE", u"  The Ridge ");
  }

  // The new-game screen and the dialogs from their UI files; the lobby's lists in code.
  void LoadScreens() {
    // A failed ASSERT leaves this method but not its caller, which is why both SetUp methods check
    // HasFatalFailure right after calling it.
    for (const char* file : {"MPNEWGAME", "CONFIRM", "GETSTRING", "ERROR"})
      ASSERT_TRUE(ui.LoadFile((std::string("CORE/UI/") + file + ".TXT").c_str())) << file;
    // The lobby's own screens, as far as these actions use them.
    CUIObject* lists = ui.Screen("LobbyLists", 1);
    const KernelRect box{0, 0, 300, 300};
    for (const char* name : {"LobbyAcceptList", "LobbyIssueList", "LobbyMyGamesList"})
      ui.Widget<CUIListBox>(name, lists, box, box, "f.tga", "c.tga", "s.tga");
    for (const char* name : {"LobbyAcceptPlayButton", "LobbyMyGamesPlayButton", "LobbyMyGamesClaimButton",
                             "lobbyIssueCancelButton", "LobbyIssuePlayButton"})
      ui.Add(name, lists);
    CUIObject* talking = ui.Screen("LobbyTalking", 18);
    ui.Add("LobbyTalkingCancel", talking);
    ui.Widget<CUIText>("MPHText", ui.Screen("MPHelp", 17), KernelRect{0, 0, 300, 100});
    // A shown screen counts as shown only after the driver has ticked, so the tests tick before
    // they ask Shown.
    ui.Show("LobbyLists");
    ui.Tick(6);
    ASSERT_NE(List("MPNewGameList"), nullptr);
  }

  void SetUp() override {
    LoadScreens();
    ASSERT_FALSE(HasFatalFailure());

    // The session is brought to the logged-in state in the order of the protocol: server
    // information, login, then the two lists that follow a login. Each step needs the reply to the
    // one before, and PendingLists at 0 confirms that no list is still awaited when the test
    // begins.
    ASSERT_TRUE(lobby.Connect());
    transport.Reply(LOBBY_INFO, "0\n{\"clientVersion\":\"0\"}");
    lobby.ProcessReplies();
    ASSERT_TRUE(lobby.SendLogin("ann", "secret"));
    transport.Reply(LOBBY_LOGIN, "0\n{\"ErrorCode\":\"0\"}");
    lobby.ProcessReplies();
    transport.Reply(LOBBY_GAMES, "0\n[]");
    transport.Reply(LOBBY_CHALLENGES, "0\n[]");
    lobby.ProcessReplies();
    lobby.ProcessReplies();
    ASSERT_EQ(lobby.PendingLists(), 0u);
    // Dropping the calls of the login lets a test count its own calls from zero.
    transport.sent.clear();

    challenges.Activate();
    challenges.RefreshNewGameScreen();
    ui.Show("MPNewGame");
    ui.Tick(6);
  }
  // The skirmish settings belong to the whole program and outlive the fixture. Without this reset,
  // a custom force size or swapped sides set by one test would carry over into the next.
  void TearDown() override {
    ProgramSkirmishInfo().SetDefaults();
    ProgramSkirmishInfo().FreeArmyList();
  }

  // The cast is unchecked, so the name must belong to a list box.
  CUIListBox* List(const char* name) { return static_cast<CUIListBox*>(ui.Find(name)); }
  std::vector<std::string> Rows(const char* name) {
    std::vector<std::string> rows;
    CUIListBox* list = List(name);
    for (int32_t i = 0; i < list->GetItemCount(); ++i) rows.push_back(Ascii(list->GetItem(i).text.GetText()));
    return rows;
  }
  // The match is exact, indentation included, so a scenario is looked up as "    DUEL" with its
  // four leading spaces. The result is -1 when no row has that text.
  int32_t RowOf(const char* list, const std::string& text) {
    const std::vector<std::string> rows = Rows(list);
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i] == text) return static_cast<int32_t>(i);
    return -1;
  }
  // A row of a list chosen, as a click on it would: the selection, then the list's event.
  void Choose(const char* list, int32_t row) {
    List(list)->SetSelected(row);
    challenges.HandleControl(ui.Find(list));
  }
  // Success here means that the control was recognised, not that something was sent: a press
  // refused for a bad password still counts as handled. The event goes to the fixture's own
  // challenges object, so a test with a second CLobbyChallenges must call that one directly.
  void Press(const char* name) { EXPECT_TRUE(challenges.HandleControl(ui.Find(name))) << name; }
  // A dialog button of the common handler.
  void Answer(const char* button) {
    // Dialog buttons go to the UI manager and not to the challenge actions. The manager finds the
    // open question by the button's id and runs its answer, which in turn calls back into the
    // lobby code.
    CUIEvent event;
    event.ID = ui.Find(button)->GetId().value;
    ui.Manager().HandleCommonEvent(&event);
  }
  // Characters typed into the password box, each passed to the lobby as the box's event.
  void TypePassword(const char16_t* text) {
    // The event after every character gives the filter its chance to strip that character before
    // the next arrives. Setting the whole text at once would skip this.
    CUIObject* box = ui.Find("MPNewGamePWBox");
    for (const char16_t* c = text; *c; ++c) {
      static_cast<CUIEditBox*>(box)->TypeCharacter(*c);
      challenges.HandleControl(box);
    }
  }
  bool Visible(const char* name) { return ui.Find(name)->IsVisible(); }
  bool Enabled(const char* name) { return ui.Find(name)->IsEnabled(); }
  // The list box shows every entry, valued by its index.
  void FillRows(const char* name, size_t count) {
    // An action finds its entry through the row's value, not its position, so the count must match
    // the lobby's list. The row text is not looked at.
    CUIListBox* list = List(name);
    list->Clear();
    for (size_t i = 0; i < count; ++i) list->AddItem(u"row", static_cast<int32_t>(i), 0, TUITexture{}, nullptr);
  }
  // Asks for fresh lists but answers only the one for games, then fills the matching box. The
  // requests themselves are cleared from sent, so the test sees just the calls made by its own
  // presses.
  void ListGames(const std::vector<Json::Value>& entries) {
    lobby.RequestLists();
    transport.Reply(LOBBY_GAMES, ChallengeListReply(entries));
    lobby.ProcessReplies();
    FillRows("LobbyMyGamesList", lobby.MyGames().size());
    transport.sent.clear();
  }
  void ListChallenges(const std::vector<Json::Value>& entries) {
    lobby.RequestLists();
    transport.Reply(LOBBY_CHALLENGES, ChallengeListReply(entries));
    lobby.ProcessReplies();
    FillRows("LobbyAcceptList", lobby.Challenges().size());
    transport.sent.clear();
  }

  // Members are built in this order and destroyed in reverse, and the order matters: the documents
  // path must exist before env publishes it, host and transport before the lobby that is given
  // them, and the lobby before the challenges that act on it.
  testsupport::CTempDataFolder data;
  std::string documents;
  testsupport::ScopedEnv env;
  CScopedStringStore strings;
  CUIDriver ui;
  CRecordingLobbyHost host;
  CRecordingLobbyTransport transport;
  CLanLobby lobby;
  CLobbyChallenges challenges;
};

TEST_F(LobbyChallengesTest, TheListGroupsTheModesScenariosUnderTheirCampaigns) {
  // The Ridge has six leading spaces, four of indentation and two of its own. FORD, TOGETHER and
  // DUEL have no name string and show their file tags. The program's campaign comes before the
  // player's.
  EXPECT_EQ(Rows("MPNewGameList"),
            (std::vector<std::string>{"IDS_CAMPAIGN_NAME", "      The Ridge ", "    FORD", "IDS_CAMPAIGN_NAME", "    DUEL"}));
  EXPECT_EQ(List("MPNewGameList")->GetItem(0).data, 0);
  EXPECT_EQ(ui.Text("MPNewGameCoopText"), "IDS_MPNEWGAME_PVP_TEXT");
  EXPECT_FALSE(Enabled("MPNewGameGoButton"));

  Press("MPNewGameCoopButton");
  EXPECT_TRUE(challenges.IsCoop());
  EXPECT_EQ(Rows("MPNewGameList"), (std::vector<std::string>{"IDS_CAMPAIGN_NAME", "    TOGETHER"}));
  EXPECT_EQ(ui.Text("MPNewGameCoopText"), "IDS_MPNEWGAME_COOP_TEXT");
}

TEST_F(LobbyChallengesTest, AScenarioRowShowsItsSidesAndAHeaderKeepsTheChoiceBeforeIt) {
  // The rows in this list are 0 for ALPHA's header, 1 for RIDGE, 2 for FORD, 3 for MINE's header
  // and 4 for DUEL. Choosing a scenario also selects its first side, which is enough to enable Go.
  Choose("MPNewGameList", 1);
  EXPECT_EQ(Rows("MPNewGameSideList"), (std::vector<std::string>{"Grey Guard", "Kessia"}));
  EXPECT_EQ(List("MPNewGameSideList")->GetSelectedIndex(), 0);
  EXPECT_TRUE(Enabled("MPNewGameGoButton"));
  EXPECT_FALSE(Visible("MPNewGameDeleteButton"));  // the program's campaign

  Choose("MPNewGameList", 3);  // MINE's header
  EXPECT_EQ(List("MPNewGameList")->GetSelectedIndex(), 1);
  EXPECT_EQ(Rows("MPNewGameSideList"), (std::vector<std::string>{"Grey Guard", "Kessia"}));

  Choose("MPNewGameList", 4);
  EXPECT_EQ(Rows("MPNewGameSideList"), (std::vector<std::string>{"Valdora", "Kessia"}));
  EXPECT_TRUE(Visible("MPNewGameDeleteButton"));  // the player's own
}

TEST_F(LobbyChallengesTest, ThePasswordBoxKeepsAtMostSixteenLettersAndDigits) {
  struct TCase {
    const char16_t* typed;
    const char* kept;
  };
  // The first case drops the hyphen, space and underscore. The second types 19 letters and keeps
  // 16. The third shows that a letter outside ASCII is dropped as well.
  const TCase cases[] = {
      {u"ab-c d_9", "abcd9"},
      {u"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOP"},
      {u"\u00e9t\u00e9", "t"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.kept);
    ui.Find("MPNewGamePWBox")->SetText(u"");
    TypePassword(c.typed);
    EXPECT_EQ(ui.Text("MPNewGamePWBox"), c.kept);
  }
  EXPECT_TRUE(static_cast<CUIEditBox*>(ui.Find("MPNewGamePWBox"))->IsMasked());
}

TEST_F(LobbyChallengesTest, IssuingSendsTheChosenSidePasswordAndComment) {
  struct TCase {
    int32_t side;
    const char16_t* password;
    const char* challengerSide;
    const char* sentPassword;
  };
  // The side number sent is not the row number: row 0 goes out as "2" and row 1 as "1". The file
  // line in the call's body keeps the row number, so both forms are checked below.
  const TCase cases[] = {
      {0, u"", "2", "<none>"},
      {1, u"abcd", "1", "abcd"},
      {0, u"ABCDEFGHIJKLMNOP", "2", "ABCDEFGHIJKLMNOP"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.challengerSide);
    // Issuing closes the screen, so every case opens it afresh and makes its choices again.
    challenges.RefreshNewGameScreen();
    ui.Show("MPNewGame");
    ui.Tick(6);
    Choose("MPNewGameList", 1);
    List("MPNewGameSideList")->SetSelected(c.side);
    TypePassword(c.password);
    ui.Find("MPNewGameComment")->SetText(u"50%");
    transport.sent.clear();
    // The help text is emptied so that text left over from the first case cannot pass for a second
    // showing. The check after the press compares the address of the case with the start of the
    // array, which is true for the first case alone.
    ui.Find("MPHText")->SetText(u"");
    Press("MPNewGameGoButton");
    // The help on an issued challenge comes once.
    EXPECT_EQ(ui.Text("MPHText"), &c == cases ? "IDS_MP_HELP_ISSUED" : "");
    ASSERT_EQ(transport.sent.size(), 1u);
    const TLobbyCall& call = transport.Last();
    EXPECT_EQ(call.id, LOBBY_ISSUE);
    EXPECT_EQ(QueryValue(call, "ChallengerSide"), c.challengerSide);
    EXPECT_EQ(QueryValue(call, "ChallengePassword"), c.sentPassword);
    EXPECT_EQ(QueryValue(call, "GameName"), "The Ridge");
    EXPECT_EQ(call.body, "NEWGAME#ALPHA*RIDGE?" + std::to_string(c.side) + "=ann");
    // The settings travel as JSON inside a query value, so they are percent-decoded first and
    // parsed second. In the comment the percent sign is replaced before sending, and "50%" arrives
    // as "50^25 " with a trailing space.
    const Json::Value misc = ParsedJson(QueryValue(call, "MiscData"));
    EXPECT_EQ(misc["mapName"].asString(), "ALPHA*RIDGE");
    EXPECT_EQ(misc["comment"].asString(), "50^25 ");
    EXPECT_NE(misc["mapCRC"].asString(), "00000000");
    ui.Tick(6);
    EXPECT_FALSE(ui.Shown("MPNewGame"));
  }
}

TEST_F(LobbyChallengesTest, ABadPasswordOrNoSideSendsNothing) {
  Choose("MPNewGameList", 1);
  // Three characters are too few, while the four of "abcd" are accepted when issuing. The error
  // goes to the host and the screen stays open for another try.
  TypePassword(u"abc");
  Press("MPNewGameGoButton");
  EXPECT_TRUE(transport.sent.empty());
  EXPECT_EQ(host.errors, (std::vector<std::string>{"IDS_MP_BADPASSWORD"}));
  ui.Tick(6);
  EXPECT_TRUE(ui.Shown("MPNewGame"));

  // An empty password is allowed, so it is the missing side alone that stops the second attempt.
  // The side must be cleared by hand because choosing the scenario had selected row 0.
  ui.Find("MPNewGamePWBox")->SetText(u"");
  List("MPNewGameSideList")->SetSelected(-1);
  EXPECT_FALSE(challenges.IssueChallenge());
  EXPECT_TRUE(transport.sent.empty());
}

TEST_F(LobbyChallengesTest, ASkirmishChallengeCarriesTheSetUpAndCustomPointsNeedAPassword) {
  CSkirmishInfo& setup = ProgramSkirmishInfo();
  // A custom force size is what brings in the password rule, and the swap flag reverses the two
  // rows of the side list.
  setup.mForceSizePreset = SKIRMISH_CUSTOM_SIZE;
  setup.mSwapSides = 1;
  challenges.TakeSkirmishChoice();
  EXPECT_TRUE(challenges.IsSkirmishMode());
  EXPECT_EQ(Rows("MPNewGameSideList"), (std::vector<std::string>{"Kessia", "Valdora"}));
  EXPECT_TRUE(Enabled("MPNewGameGoButton"));

  // With no password the custom size is turned down on the Error screen, not through the host's
  // error list, and nothing is sent.
  Press("MPNewGameGoButton");
  EXPECT_TRUE(transport.sent.empty());
  ui.Tick(6);
  EXPECT_TRUE(ui.Shown("Error"));
  EXPECT_EQ(ui.Text("ErrorText"), "IDS_MP_CUSTOM_POINTS_WARN");

  // With a password the same settings go out. Toggling co-op in between changes the coop flag but
  // keeps the skirmish.
  TypePassword(u"sesame");
  Press("MPNewGameCoopButton");
  Press("MPNewGameGoButton");
  ASSERT_EQ(transport.sent.size(), 1u);
  const TLobbyCall& call = transport.Last();
  EXPECT_EQ(QueryValue(call, "GameName"), "IDS_SCENARIO_SKIRMISH");
  EXPECT_EQ(QueryValue(call, "ChallengePassword"), "sesame");
  const Json::Value misc = ParsedJson(QueryValue(call, "MiscData"));
  EXPECT_EQ(misc["mapName"].asString(), "<||SKIRMISH*SKIRMISH");
  EXPECT_TRUE(misc["coop"].asBool());
  EXPECT_EQ(misc["skCTyp"].asInt(), 2);
  EXPECT_FALSE(misc.isMember("mapCRC"));
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the body. The ending compared next is seven characters long: the line break and "?0=ann".
  EXPECT_EQ(call.body.rfind("NEWSKRM#{", 0), 0u);
  EXPECT_EQ(call.body.substr(call.body.size() - 7), "\n?0=ann");
}

TEST_F(LobbyChallengesTest, AcceptingAsksWithTheCommentShownLiterally) {
  // The comment holds braces, which the text formatting could take for markup, and a control
  // character. The question must show the braces as typed and leave the control character out.
  ListChallenges({OpenChallenge(5, "bob", "ALPHA*RIDGE", false, "hi {bob}\x01")});
  Choose("LobbyAcceptList", 0);
  EXPECT_TRUE(Enabled("LobbyAcceptPlayButton"));
  Press("LobbyAcceptPlayButton");
  ui.Tick(6);
  ASSERT_TRUE(ui.Shown("Confirm"));
  EXPECT_EQ(ui.Text("ConfirmText"), "IDS_MP_ACCEPTCONFIRM\n\n[hi {bob}]");

  Answer("ConfirmOK");
  ASSERT_FALSE(transport.sent.empty());
  // The first call is examined rather than the last, because the test does not fix how many calls
  // follow an acceptance.
  const TLobbyCall& call = transport.sent[0];
  EXPECT_EQ(call.id, LOBBY_ACCEPT);
  EXPECT_EQ(QueryValue(call, "ChallengeID"), "5");
  EXPECT_EQ(QueryValue(call, "ChallengePassword"), "<none>");
  ui.Tick(6);
  EXPECT_TRUE(ui.Shown("LobbyTalking"));
  EXPECT_FALSE(Visible("LobbyTalkingCancel"));
}

TEST_F(LobbyChallengesTest, APrivateChallengeAsksForItsPasswordInAMaskedEntry) {
  ListChallenges({OpenChallenge(6, "bob", "ALPHA*RIDGE", true)});
  struct TCase {
    bool ok;
    const char16_t* entered;
    const char* sent;  // the password sent, "<none>" without, "" when nothing is sent
  };
  // The entry takes up to 20 characters, but a password of more than 16 is not passed on, so the
  // second case still sends an acceptance, just without one. With 21 characters, or on Cancel,
  // nothing is sent and the refusal sound plays.
  const TCase cases[] = {
      {true, u"pass", "pass"},
      {true, u"ABCDEFGHIJKLMNOPQRST", "<none>"},  // 20 characters pass the entry but are not sent
      {true, u"ABCDEFGHIJKLMNOPQRSTU", ""},
      {false, u"pass", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Ascii(c.entered));
    transport.sent.clear();
    ui.sound.played.clear();
    Choose("LobbyAcceptList", 0);
    Press("LobbyAcceptPlayButton");
    Answer("ConfirmOK");
    // Agreeing to the question sends nothing yet for a private challenge; the password entry has
    // to be answered first.
    EXPECT_TRUE(transport.sent.empty());
    ui.Tick(6);
    ASSERT_TRUE(ui.Shown("GetString"));
    EXPECT_TRUE(static_cast<CUIEditBox*>(ui.Find("GetStringEditBox"))->IsMasked());
    ui.Find("GetStringEditBox")->SetText(c.entered);
    Answer(c.ok ? "GetStringOK" : "GetStringCancel");
    ui.Tick(6);
    EXPECT_FALSE(ui.Shown("GetString"));
    // The box is shared with other questions, so the password must not stay in it after the entry
    // closes.
    EXPECT_EQ(ui.Text("GetStringEditBox"), "");
    if (*c.sent) {
      ASSERT_FALSE(transport.sent.empty());
      EXPECT_EQ(QueryValue(transport.sent[0], "ChallengePassword"), c.sent);
      EXPECT_TRUE(ui.sound.played.empty());
    } else {
      EXPECT_TRUE(transport.sent.empty());
      EXPECT_EQ(ui.sound.played, (std::vector<std::pair<int32_t, int32_t>>{{LOBBY_REFUSED_SAMPLE, LOBBY_REFUSED_BANK}}));
    }
    // The wait panel of an accepted case is taken down so that the next one starts from the lists.
    ui.Hide("LobbyTalking");
    ui.Tick(6);
  }
  // The next entry is a plain one again.
  ui.Manager().ShowGetString(u"name", u"", [](int32_t, const char16_t*) { return true; }, nullptr);
  EXPECT_FALSE(static_cast<CUIEditBox*>(ui.Find("GetStringEditBox"))->IsMasked());
}

TEST_F(LobbyChallengesTest, OwnChallengeWarnsOnceAndAnOpenQuestionGivesWayToTheNext) {
  host.missingEntries = {"ALPHA*MISSING"};
  ListChallenges({OpenChallenge(7, "ann", "ALPHA*RIDGE", false), OpenChallenge(8, "bob", "ALPHA*MISSING", false)});
  Choose("LobbyAcceptList", 0);
  ui.Tick(6);
  EXPECT_TRUE(ui.Shown("Confirm"));
  EXPECT_EQ(ui.Text("ConfirmText"), "IDS_HOTSEAT_WARNING");
  // Play while the warning is still open: the question takes its place.
  Press("LobbyAcceptPlayButton");
  // The new question replaces the text at once, without a tick. It has no bracketed part because
  // this challenge carries no comment.
  EXPECT_EQ(ui.Text("ConfirmText"), "IDS_MP_ACCEPTCONFIRM");
  Answer("ConfirmCancel");
  ui.Tick(6);
  EXPECT_TRUE(transport.sent.empty());

  // Choosing the same challenge a second time stays silent, as the warning was already given.
  Choose("LobbyAcceptList", 0);
  ui.Tick(6);
  EXPECT_FALSE(ui.Shown("Confirm"));

  // A challenge for a scenario the player lacks cannot be accepted.
  Choose("LobbyAcceptList", 1);
  EXPECT_FALSE(Enabled("LobbyAcceptPlayButton"));
}

TEST_F(LobbyChallengesTest, PlayClaimAndCancelActOnTheSelectedRowBehindTheWaitPanel) {
  host.missingEntries = {"ALPHA*GONE"};
  ListGames({OwnGame(1, "ALPHA*RIDGE", "ann"), OwnGame(2, "ALPHA*GONE", "ann"), OwnGame(3, "ALPHA*RIDGE", "bob")});
  ASSERT_EQ(lobby.MyGames().size(), 3u);

  // Nothing selected: nothing happens.
  Press("LobbyMyGamesPlayButton");
  EXPECT_TRUE(transport.sent.empty());

  // Game 2 names a scenario that the host reports as missing. Play stops before any download, and
  // the wait panel must not appear, since no reply would come to end it.
  List("LobbyMyGamesList")->SetSelected(1);
  Press("LobbyMyGamesPlayButton");
  EXPECT_TRUE(transport.sent.empty());
  EXPECT_EQ(host.errors, (std::vector<std::string>{"IDS_MP_MISSING_SCENARIO"}));
  ui.Tick(6);
  EXPECT_FALSE(ui.Shown("LobbyTalking"));

  List("LobbyMyGamesList")->SetSelected(0);
  Press("LobbyMyGamesPlayButton");
  ASSERT_EQ(transport.sent.size(), 1u);
  EXPECT_EQ(transport.Last().id, LOBBY_DOWNLOAD);
  EXPECT_EQ(QueryValue(transport.Last(), "InstanceID"), "101");
  EXPECT_EQ(lobby.CurrentGame().challengeId, 1);
  ui.Tick(6);
  EXPECT_TRUE(ui.Shown("LobbyTalking"));
  // Hiding the panel here makes its later appearance proof that Claim shows it too.
  ui.Hide("LobbyTalking");
  ui.Tick(6);

  // Game 3 waits for bob. Claiming it sends its instance number, 103, and names the player whose
  // turn it is in the body.
  List("LobbyMyGamesList")->SetSelected(2);
  Press("LobbyMyGamesClaimButton");
  ASSERT_EQ(transport.sent.size(), 2u);
  EXPECT_EQ(transport.Last().id, LOBBY_KICK);
  EXPECT_EQ(QueryValue(transport.Last(), "InstanceID"), "103");
  EXPECT_EQ(transport.Last().body, "KICKING#bob");
  ui.Tick(6);
  EXPECT_TRUE(ui.Shown("LobbyTalking"));

  ListChallenges({OpenChallenge(9, "ann", "ALPHA*RIDGE", false)});
  // ListChallenges fills only the accept list, so the list of issued challenges gets its row here,
  // with value 0 for the one entry.
  FillRows("LobbyIssueList", 1);
  List("LobbyIssueList")->SetSelected(0);
  Press("lobbyIssueCancelButton");
  ASSERT_FALSE(transport.sent.empty());
  EXPECT_EQ(transport.sent[0].id, LOBBY_CANCEL);
  EXPECT_EQ(QueryValue(transport.sent[0], "ChallengeID"), "9");

  // A row whose value names no entry is a fault of the list's filling.
  List("LobbyIssueList")->AddItem(u"stale", 5, 0, TUITexture{}, nullptr);
  // Row 1 carries the value 5, and the lobby holds no entry with that index. The action must stop
  // with a fatal error instead of reading past the list.
  List("LobbyIssueList")->SetSelected(1);
  EXPECT_FATAL_CONTAINS(challenges.CancelChallenge(), "index");
}

TEST_F(LobbyChallengesTest, OnlyAPlayersOwnCampaignIsDeletedAndOnlyAfterTheQuestion) {
  const std::string mine = documents + "/My Games/Salient/MULTIPLAYER/MINE";
  Choose("MPNewGameList", RowOf("MPNewGameList", "    DUEL"));
  Press("MPNewGameDeleteButton");
  ui.Tick(6);
  ASSERT_TRUE(ui.Shown("Confirm"));
  EXPECT_EQ(ui.Text("ConfirmText"), "IDS_DELETE_CONFIRM");
  Answer("ConfirmCancel");
  EXPECT_TRUE(std::filesystem::exists(mine));

  // The selection outlasts the cancelled question, so the button can be pressed again without
  // choosing the row anew. Agreeing removes the folder from disk and the scenario from the list.
  Press("MPNewGameDeleteButton");
  Answer("ConfirmOK");
  EXPECT_FALSE(std::filesystem::exists(mine));
  EXPECT_EQ(RowOf("MPNewGameList", "    DUEL"), -1);

  // The program's campaigns stay whatever is asked.
  Choose("MPNewGameList", RowOf("MPNewGameList", "    FORD"));
  // The method is called directly to show that the refusal lies in the deletion itself and not
  // just in the hidden button.
  EXPECT_FALSE(challenges.DeleteNewGameEntry());
  EXPECT_TRUE(std::filesystem::exists(data.Root() + "/MULTIPLAYER/ALPHA"));
}

// The skirmish screen's Create while the lobby is open makes the challenge a skirmish; no
// battle starts.
TEST_F(LobbyChallengesTest, CreateOnTheSkirmishScreenMakesTheChallengeASkirmish) {
  CUIObject* screen = ui.Screen("Skirmish", 5);
  CUIObject* create = ui.Add("Skirmish_Create", screen);
  ui.Show("Skirmish");
  ui.Tick(6);
  // The event goes to the skirmish settings, not to the challenge actions. The switch to skirmish
  // mode must therefore reach the challenges from there, closing the skirmish screen on the way.
  ASSERT_TRUE(ProgramSkirmishInfo().HandleScreenEvent(create));
  ui.Tick(6);
  EXPECT_FALSE(ui.Shown("Skirmish"));
  EXPECT_TRUE(challenges.IsSkirmishMode());
  EXPECT_TRUE(Rows("MPNewGameList").empty());
  EXPECT_EQ(Rows("MPNewGameSideList"), (std::vector<std::string>{"Valdora", "Kessia"}));
  EXPECT_TRUE(Enabled("MPNewGameGoButton"));
}

TEST_F(LobbyChallengesTest, TheCoopToggleTakesASkirmishBackToTheStandardData) {
  CSkirmishInfo& setup = ProgramSkirmishInfo();
  // A campaign of the player's own is put into the settings first, so the toggle has something to
  // take back to the core campaign and kind 0.
  std::snprintf(setup.mCampaignEntry, sizeof setup.mCampaignEntry, "%s", "MINE");
  setup.mCampaignKind = 1;
  challenges.TakeSkirmishChoice();
  Press("MPNewGameCoopButton");
  EXPECT_STREQ(setup.mCampaignEntry, SKIRMISH_CORE_CAMPAIGN);
  EXPECT_EQ(setup.mCampaignKind, 0);
  ui.Tick(6);
  EXPECT_TRUE(ui.Shown("MPHelp"));
  // The fixture sets no string for this help text, and a tag without a string is shown with
  // "MISSING_" in front.
  EXPECT_EQ(ui.Text("MPHText"), "MISSING_IDS_MP_HELP_SKIRMISHSCENARIORESET");
  EXPECT_TRUE(challenges.IsSkirmishMode());

  // Cancelling the skirmish gives the catalogue back.
  Press("MPNewGameSkirmishButton");
  // In skirmish mode the skirmish button works as a cancel. The co-op choice made before it
  // remains, so the catalogue returns with the co-op campaign.
  EXPECT_FALSE(challenges.IsSkirmishMode());
  EXPECT_EQ(Rows("MPNewGameList"), (std::vector<std::string>{"IDS_CAMPAIGN_NAME", "    TOGETHER"}));
}

// What a listed skirmish says depends on which controls the skirmish screen offers.
TEST_F(LobbyChallengesTest, ASkirmishDescriptionHasAPartForEachControlOfTheSkirmishScreen) {
  strings.Set("IDS_SCENARIO_SKIRMISH", u"Skirmish");
  strings.Set("IDS_SCENARIO_COOP_SKIRMISH", u"Co-op skirmish");
  strings.Set("IDS_SKIRMISH_TYPE_1", u"Attack");
  strings.Set("IDS_SKIRMISH_MAP_TYPE_2", u"Woodland");
  strings.Set("IDS_SKIRMISH_FORCESIZE_99", u"Custom");
  strings.Set("IDS_SKIRMISH_FORCESIZE", u"Forces:");
  strings.Set("IDS_SKIRMISH_STYLE", u"Ground:");
  strings.Set("IDS_TERRAIN_STYLE_WINTER", u"Winter");
  strings.Set("IDS_WARNING", u"Warning");
  strings.Set("IDS_SKIRMISH_DATE", u"Date:");
  strings.Set("IDS_MONTH1", u"February");
  strings.Set("IDS_SKIRMISH_TURN_LIMIT", u"Turns:");
  strings.Set("IDS_SKIRMISH_REINFORCE", u"Reinforcements:");
  strings.Set("IDS_CONFIRM_YES", u"Yes");
  // The catalogue is read again before it is searched for ALPHA's skirmish record below.
  challenges.Catalogue().Refresh();
  TSkirmishSummary summary;
  summary.width = 40;
  summary.height = 30;
  summary.scenarioType = 1;
  summary.mapType = 2;
  summary.styleName = "WINTER";
  summary.forceSizePreset = SKIRMISH_CUSTOM_SIZE;
  summary.points[0] = 1500;
  summary.points[1] = 1200;
  // The date counts months, with January as 0: 1944 * 12 + 1 is 23329, which divides back into
  // year 1944 and month 1, and IDS_MONTH1 is February.
  summary.date = 1944 * 12 + 1;
  summary.turnLimit = 12;
  summary.reinforcements = 1;
  const TLobbyRecord* alpha = challenges.Catalogue().Find("ALPHA*SKIRMISH", true);
  ASSERT_NE(alpha, nullptr);

  // No skirmish screen exists yet, so just the parts that need no control appear: the size and the
  // forces in the title, and an empty detail.
  TSkirmishDescription bare = DescribeSkirmishSettings(summary, false, nullptr);
  EXPECT_EQ(Ascii(bare.title), "Skirmish: 40 x 30 [Custom]");
  EXPECT_EQ(Ascii(bare.detail), "");

  // The controls need only exist under these names; the screen is never shown. Each adds its part,
  // and the campaign's name from the record closes the detail.
  CUIObject* screen = ui.Screen("Skirmish", 5);
  for (const char* control : {"Skirmish_Scenario", "Skirmish_Type", "Skirmish_Style", "Skirmish_ForceSize",
                              "Skirmish_Year", "Skirmish_Reinforce", "Skirmish_Turns"})
    ui.Add(control, screen);
  TSkirmishDescription full = DescribeSkirmishSettings(summary, true, alpha);
  EXPECT_EQ(Ascii(full.title), "Co-op skirmish: Attack, Woodland, 40 x 30 [Custom]");
  EXPECT_EQ(Ascii(full.detail),
            "Ground: Winter\nWarning: Forces: Custom (1500 - 1200)\nDate: February 1944\nReinforcements: Yes\n"
            "Turns: 12\nIDS_CAMPAIGN_NAME");

  // A style without a string shows its name; points never set leave out the limits.
  summary.styleName = "MUD";
  summary.points[0] = summary.points[1] = 0;
  // The comparison stops before the date line because the later lines do not depend on the style
  // or the points.
  const std::string detail = Ascii(DescribeSkirmishSettings(summary, false, nullptr).detail);
  EXPECT_EQ(detail.substr(0, detail.find("\nDate")), "Ground: MUD\nWarning: Forces: Custom");
}

// Two players against the loopback server over real HTTP: Ann issues a private challenge from
// the new-game screen, Bob accepts it through the question and the password entry.
class LobbyChallengesServerTest : public LobbyChallengesTest {
 protected:
  // The base SetUp is not called, since its scripted login would use the recording transport. The
  // server must be running before its address can be published, and the address must be set before
  // a player logs in.
  void SetUp() override {
    LoadScreens();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(server.Start());
    address = std::make_unique<testsupport::ScopedEnv>("SALIENT_TEST_SERVER", server.Address().c_str());
    HTTPQueueStart();
  }
  // The request queue is shut down while the server still runs, so no request is left working
  // against a stopped server. The base method then resets the skirmish settings.
  void TearDown() override {
    HTTPQueueShutdown(5000);
    server.Stop();
    LobbyChallengesTest::TearDown();
  }
  bool Pump(CLanLobby& player, const std::function<bool()>& done) { return testsupport::PumpLobby(player, done); }
  // The caller owns the returned lobby, which works with the fixture's host and HTTP transport and
  // so must go before them.
  std::unique_ptr<CLanLobby> LogIn(const std::string& login, bool registering) {
    return testsupport::LogInLobby(host, http, login, registering, [] { return false; });
  }

  pbem::CPbemServer server{"SALIENT_pc"};
  // Held by pointer because its value, the server's address, is not known until SetUp has started
  // the server. The no_proxy setting beside it keeps loopback requests from being sent through a
  // proxy set on the machine.
  std::unique_ptr<testsupport::ScopedEnv> address;
  testsupport::ScopedEnv proxy{"no_proxy", "127.0.0.1,localhost"};
  CLobbyHttpTransport http;
};

TEST_F(LobbyChallengesServerTest, APrivateChallengeIssuedOnTheScreenIsAcceptedWithItsPassword) {
  // Bob's first lobby is dropped at once; this login just creates his account, so that he can log
  // in later without registering.
  LogIn("bob", true);
  std::unique_ptr<CLanLobby> ann = LogIn("ann", true);
  {
    // Ann's screen object lives only in this block. It is gone before Bob's is made, as both work
    // on the same widgets and the same skirmish settings.
    CLobbyChallenges screen(*ann, ProgramSkirmishInfo());
    screen.RefreshNewGameScreen();
    ui.Show("MPNewGame");
    ui.Tick(6);
    List("MPNewGameList")->SetSelected(1);
    screen.HandleControl(ui.Find("MPNewGameList"));
    List("MPNewGameSideList")->SetSelected(1);
    ui.Find("MPNewGamePWBox")->SetText(u"open1234");
    ui.Find("MPNewGameComment")->SetText(u"good luck");
    ASSERT_TRUE(screen.HandleControl(ui.Find("MPNewGameGoButton")));
    // The press only queues the request, so the lobby is pumped until the server holds the
    // challenge.
    ASSERT_TRUE(Pump(*ann, [&] { return server.Challenges().size() == 1; }));
  }
  // This is a copy because accepting the challenge later removes it from the server's list.
  const pbem::TChallenge issued = server.Challenges()[0];
  EXPECT_EQ(issued.challengerSide, 1);
  EXPECT_EQ(issued.password, "open1234");
  EXPECT_EQ(issued.file, "NEWGAME#ALPHA*RIDGE?1=ann");
  EXPECT_EQ(issued.gameName, "The Ridge");

  // Bob logs in after the challenge was issued, so the list he receives on login already contains
  // it.
  std::unique_ptr<CLanLobby> bob = LogIn("bob", false);
  ASSERT_EQ(bob->Challenges().size(), 1u);
  CLobbyChallenges screen(*bob, ProgramSkirmishInfo());
  FillRows("LobbyAcceptList", 1);
  List("LobbyAcceptList")->SetSelected(0);
  // The controls are passed to Bob's own screen object; Press and Choose would reach the fixture's
  // unused one.
  screen.HandleControl(ui.Find("LobbyAcceptList"));
  screen.HandleControl(ui.Find("LobbyAcceptPlayButton"));
  EXPECT_EQ(ui.Text("ConfirmText"), "IDS_MP_ACCEPTCONFIRM\n\n[good luck]");
  Answer("ConfirmOK");
  ui.Tick(6);
  ASSERT_TRUE(ui.Shown("GetString"));
  ui.Find("GetStringEditBox")->SetText(u"open1234");
  Answer("GetStringOK");
  // An acceptance is complete once the server has turned the challenge into a running game, which
  // also leaves its challenge list empty.
  ASSERT_TRUE(Pump(*bob, [&] { return server.Instances().size() == 1; }));
  EXPECT_TRUE(host.errors.empty());
  EXPECT_TRUE(server.Challenges().empty());
  EXPECT_EQ(server.Instances()[0].turnPlayer, "bob");  // the challenger plays side 1
}

}  // namespace
