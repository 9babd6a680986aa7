// Two players meet in the lobby, each in a program of his own started offscreen at 640 x 480
// over data/ with a Documents folder of his own, driven by mouse and key messages posted to its
// window (InProcessProgram.h), both talking over HTTP to the loopback play-by-mail server this
// test runs. Ann goes from the main menu to the lobby, registers on its login screen and issues
// a challenge on the new-game screen; Bob, in the next program, registers, accepts it from his
// list of open challenges, and his Play downloads the new game and starts its battle. Each
// program's screens are written as screenshots, and each must be more than a flat screen.
#include "battle/state/BattleStateAccess.h"
#include "shell/InProcessProgram.h"

#include "battle/BattleDisplay.h"
#include "data/StringStore.h"
#include "game/Game.h"
#include "lobby/screens/LobbyScreen.h"
#include "game/force/UIForceControl.h"
#include "lobby/screens/LobbyScreenInstall.h"
#include "lobby/LobbyBodies.h"
#include "support/ImageFile.h"
#include "support/TestPaths.h"
#include "tools/pbem/PbemServer.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UITextMeasurer.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIEditBox.h"
#include "ui/widgets/UIListBox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

class LobbyTwoProgramsTest : public InProcessProgramTest {
 protected:
  void SetUp() override {
#ifdef SALIENT_SANITIZE
    GTEST_SKIP() << "two programs drawn by llvmpipe in a sanitized build take minutes: the plain tree runs them";
#endif
    ASSERT_TRUE(server.Start());
    shots = fs::path(SALIENT_ARTEFACT_DIR) / "lobby";
    fs::create_directories(shots);
    for (const char* player : {"ann", "bob"})
      folders[player] = SmallWindowDocuments(std::string("lobby_two_programs_") + player);
  }
  void TearDown() override { server.Stop(); }

  // In the child: the program started over a fresh Documents folder of the player's, its
  // servers replaced by the loopback one.
  void Start(const std::string& player) {
    documents = folders.at(player);
    setenv("SALIENT_TEST_SERVER", server.Address().c_str(), 1);
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    // As the program's own start: its lobby screen is the one that talks to the server.
    InstallLobbyScreen();
    // Only the screens' pictures kept as artefacts are put on the screen.
    TProgramOptions options;
    options.unwatched = true;
    ASSERT_TRUE(StartProgram(documents, &CreateGame, options));
    ASSERT_TRUE(Showing("MAINMENU")) << Log();
  }
  CUIManager& UI() { return GetGame()->UI(); }
  std::string Log() { return testsupport::ReadFileBytes(documents + "/My Games/Salient/error.log"); }

  // Frames run until the condition holds: the server's replies come when they come, and the
  // screens change over a fade that runs on the clock. At most four minutes, a guard against a
  // hang only: a busy machine may keep the server's thread waiting long.
  bool Until(const std::function<bool()>& done) {
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(4);
         !done() && std::chrono::steady_clock::now() < until;) {
      if (!RunFrame()) return false;
      if (eachFrame) eachFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
  bool Shown(const char* name) {
    CUIObject* object = UI().FindObject(name);
    return object && UI().IsObjectShown(object);
  }
  // The screen is up and no screen change is under way.
  bool Showing(const char* screen) {
    return Until([&] { return Shown(screen) && !UI().IsTransitionRunning(); });
  }
  // A click on the object once a player could click it (InProcessProgramTest::Clickable),
  // waited for over the clock as well as frames: a box a server's reply brings up comes when
  // the reply does.
  void Click(const char* name) {
    CUIObject* object = UI().FindObject(name);
    ASSERT_NE(object, nullptr) << name;
    ASSERT_TRUE(Until([&] { return Clickable(object); })) << name << " is not there to be clicked\n" << Log();
    InProcessProgramTest::Click(name);
  }
  CUIListBox* List(const char* name) { return dynamic_cast<CUIListBox*>(UI().FindObject(name)); }
  int32_t Rows(const char* name) {
    CUIListBox* list = List(name);
    return list ? list->GetItemCount() : -1;
  }
  // A click on the row of the list, where the list shows it.
  void ClickRow(const char* name, int32_t row) {
    CUIListBox* list = List(name);
    ASSERT_NE(list, nullptr) << name;
    ASSERT_TRUE(Until([&] { return Clickable(list); })) << name;
    const KernelRect rect = list->GetRect();
    const int32_t x = (rect.left + rect.right) / 2;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
      if (list->RowAt(x, y) != row) continue;
      ClickAt(x, y + 2);
      return;
    }
    ADD_FAILURE() << "row " << row << " of " << name << " is not shown";
  }
  void TypeInto(const char* box, const char* text) {
    Click(box);
    Type(text);
  }
  // The help screens of an empty list, put away.
  void PutHelpAway() {
    for (int i = 0; i < 3 && Shown("MPHelp"); ++i) {
      Click("MPHelpOK");
      ASSERT_TRUE(Until([&] { return !UI().IsTransitionRunning(); }));
    }
  }

  // Main menu, Multiplayer, the information once, the login screen.
  void OpenTheLobby() {
    Click("MainSkirmish");
    ASSERT_TRUE(Showing("MPInfo")) << "the information comes first";
    EXPECT_TRUE(Shot("information"));
    Click("MPInfoOK");
    ASSERT_TRUE(Showing("MPLogin")) << "the version check lets this program in\n" << Log();
    Shot("login");
  }
  // A new player registers on the login screen and is logged in: the lobby asks for his lists.
  void Register(const char* name) {
    Click("MPLoginRegButton");
    ASSERT_TRUE(Until([&] { return CLobbyScreen::Get() && CLobbyScreen::Get()->RegistrationMode(); }));
    TypeInto("MPLoginLoginBox", name);
    TypeInto("MPLoginPWBox", "S3cret77");
    TypeInto("MPLoginPWBox2", "S3cret77");
    TypeInto("MPLoginEmailBox", "player@example.org");
    Shot(std::string(name) + "-registering");
    Click("MPLoginOK");
    ASSERT_TRUE(Until([&] {
      CLobbyScreen* lobby = CLobbyScreen::Get();
      return lobby && lobby->Lobby().IsLoggedIn() && lobby->Lobby().PendingLists() == 0 && !Shown("LobbyTalking");
    })) << Log();
    EXPECT_FALSE(Shown("MPLogin"));
    if (Shown("MPHelp")) {
      EXPECT_TRUE(Shot(std::string(name) + "-help"));
    }
    PutHelpAway();
  }

  // The frame drawn now, kept among the artefacts; true when it is more than a flat screen.
  bool Shot(const std::string& name) {
    const std::string path = GetGame()->TakeScreenshot(-1);
    if (path.empty() || !Frames(2)) return false;
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = testsupport::DecodeImageFile(path, width, height);
    std::error_code ignored;
    fs::copy_file(path, shots / (name + fs::path(path).extension().string()), fs::copy_options::overwrite_existing,
                  ignored);
    if (pixels.empty() || width != 640 || height != 480) return false;
    std::map<std::uint32_t, int> counts;
    for (std::uint32_t p : pixels) ++counts[p & 0xFFFFFFu];
    int most = 0;
    for (const auto& [colour, count] : counts) most = std::max(most, count);
    // Text and art: many colours, and no one colour over nine tenths of the screen.
    return counts.size() > 16 && most < width * height * 9 / 10;
  }

  // At 640 x 480, the smallest screen the game offers, Ann's row's player and the longest date
  // of any month stand whole in their columns, and each filter's caption clears its mark.
  void ExpectTheColumnsHoldTheirTexts(CLobbyScreen& lobby) {
    CUIListBox& list = *List("LobbyAcceptList");
    const TLobbyRowColumns columns = LobbyRowColumns(list.GetScrollRect());
    auto width = [&](const std::u16string& text, int32_t font) {
      return UI().TextMeasurer().MeasureText(text.c_str(), font, 0).width;
    };
    EXPECT_LE(width(lobby.PlayerColumn(list, 0), list.GetFont()), columns.player.right - columns.player.left);
    const LobbyStringLookup strings = [](const char* tag) {
      return gStringStore->HasString(tag) ? gStringStore->GetString(tag) : nullptr;
    };
    for (int month = 1; month <= 12; ++month) {
      char date[32];
      std::snprintf(date, sizeof date, "2026-%02d-28 23:59:00", month);
      const std::u16string shown = FormatLobbyDate(date, strings);
      EXPECT_LE(width(shown, list.GetFont()), columns.date.right - columns.date.left) << date;
    }
    for (const char* name : {"LobbyAcceptShowOfficialButton", "LobbyAcceptShowUserButton", "LobbyAcceptShowPublicButton",
                             "LobbyAcceptShowPrivateButton", "LobbyAcceptShowPVPButton", "LobbyAcceptShowCoopButton"}) {
      auto* button = dynamic_cast<CUIButton*>(UI().FindObject(name));
      ASSERT_NE(button, nullptr) << name;
      CKString caption;
      button->GetText(caption);
      // The caption stands in the middle; the mark takes a square of the button's height at its
      // right end.
      EXPECT_LE(width(caption.GetText(), button->mFont), button->GetWidth() - 2 * button->GetHeight()) << name;
    }
  }

  // A player who has been here before: the information is not shown again, and he logs in
  // with the name and password he registered.
  void ComeBackAndLogIn(const char* name) {
    Start(name);
    Click("MainSkirmish");
    ASSERT_TRUE(Showing("MPLogin")) << Log();
    LogIn(name);
  }
  // A player who has been here before logs in with the name and password he registered.
  void LogIn(const char* name) {
    auto* box = dynamic_cast<CUIEditBox*>(UI().FindObject("MPLoginLoginBox"));
    ASSERT_NE(box, nullptr);
    if (box->GetTextRef().IsEmpty()) TypeInto("MPLoginLoginBox", name);
    TypeInto("MPLoginPWBox", "S3cret77");
    Click("MPLoginOK");
    ASSERT_TRUE(Until([&] {
      CLobbyScreen* lobby = CLobbyScreen::Get();
      return lobby && lobby->Lobby().IsLoggedIn() && lobby->Lobby().PendingLists() == 0 && !Shown("LobbyTalking");
    })) << Log();
    PutHelpAway();
  }
  // My games, the one game, Play: the game downloaded and its battle up, both drawn.
  void PlayMyGame(const std::string& player, const std::string& shot) {
    Click("LobbyMyGamesButton");
    ASSERT_TRUE(Until([&] { return Rows("LobbyMyGamesList") == 1 && !Shown("LobbyTalking"); })) << Log();
    PutHelpAway();
    EXPECT_TRUE(Shot(player + "-games"));
    ClickRow("LobbyMyGamesList", 0);
    Click("LobbyMyGamesPlayButton");
    CGame& game = *GetGame();
    ASSERT_TRUE(Until([&] { return game.GetBattleDisplay() && game.GetBattleDisplay()->HasBattle(); })) << Log();
    ASSERT_TRUE(Until([&] { return !Shown("LobbyTalking") && !UI().IsTransitionRunning(); }));
    ASSERT_TRUE(Frames(10));
    EXPECT_TRUE(Shot(player + "-" + shot)) << "the battle is drawn";
  }
  // The briefing and the words of help over the battle, read and put away.
  void ReadTheBriefing() {
    for (int i = 0; i < 6; ++i) {
      ASSERT_TRUE(Until([&] { return !UI().IsTransitionRunning(); }));
      // A received move opens the chat with the other player's words on top.
      const char* ok = Shown("MPCHAT")      ? "MPChatCancel"
                       : Shown("Tutorial")  ? "TutorialQuit"
                       : Shown("HelpPopup") ? "HelpPopupOK"
                       : Shown("Briefing")  ? "BriefingOK"
                                            : nullptr;
      if (!ok) return;
      Click(ok);
      ASSERT_TRUE(Frames(3));
    }
  }
  // The force screen: the first entry bought, Done, and each question answered yes.
  void BuyAndSendTheForce(const std::string& player, int32_t chatRows) {
    ASSERT_TRUE(Showing("Force")) << Log();
    EXPECT_EQ(Shown("MPCHAT") ? Rows("MPChatList") : 0, chatRows) << "the other player's words come with his move";
    ReadTheBriefing();
    ASSERT_FALSE(HasFatalFailure());
    auto* panel = dynamic_cast<CUIForceControl*>(UI().FindObject("ForceControl"));
    ASSERT_NE(panel, nullptr);
    ASSERT_GT(panel->GetPurchase()->GetEntryCount(), 0u);
    CUIButton* entry = panel->GetButton(panel->GetPurchase()->GetEntry(0).slot);
    ASSERT_TRUE(Until([&] { return Clickable(entry); })) << "the force's first entry";
    const KernelRect rect = entry->GetRect();
    ClickAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    Shot(player + "-force");
    Click("ForceDone");
    // Points left over, then the step handed on: two questions.
    for (int i = 0; i < 2 && Showing("Confirm"); ++i) {
      Shot(player + "-force-confirm-" + std::to_string(i));
      Click("ConfirmOK");
      ASSERT_TRUE(Until([&] { return !UI().IsTransitionRunning(); }));
      if (Shown("MPCHAT")) break;
    }
    SendWithAWord(player, player + "'s force is bought");
  }
  // The chat opened to send: a word for the other player, OK, and the upload taken.
  void SendWithAWord(const std::string& player, const std::string& word) {
    ASSERT_TRUE(Showing("MPCHAT")) << "the chat opens to send the move\n" << Log();
    TypeInto("MPCHATBOX", word.c_str());
    Shot(player + "-chat");
    Click("MPChatOK");
    ASSERT_TRUE(Until([&] { return !Shown("MPCHAT") && !UI().IsTransitionRunning(); }));
    ASSERT_TRUE(Frames(10));
    EXPECT_FALSE(Shown("Error")) << Log();
    Shot(player + "-sent");
    BackInTheLobby(player);
  }
  // The server took the move: the program leaves the battle for the lobby by itself. The server
  // is the parent's: the child sees its move arrive only through the lobby.
  void BackInTheLobby(const std::string& player) {
    ASSERT_TRUE(Showing("LOBBY")) << "the sent move leads back to the lobby\n" << Log();
    EXPECT_FALSE(UI().IsScreenActive(BATTLE_SCREEN_NAME));
    ASSERT_TRUE(Until([&] { return CLobbyScreen::Get()->Lobby().PendingLists() == 0 && !Shown("LobbyTalking"); }));
    PutHelpAway();
    Shot(player + "-back-in-the-lobby");
  }
  // The received turn replayed: the player's side is to move in the half-turn, with nothing
  // over the battle.
  void TakeTheTurn(const std::string& player, int32_t side, int32_t halfTurn) {
    CBattleDisplay& battle = *GetGame()->GetBattleDisplay();
    ASSERT_TRUE(Until([&] { return ScreenState(battle).mReplayPosition == -1 && ScreenState(battle).mHalfTurn == halfTurn; }))
        << "replay " << ScreenState(battle).mReplayPosition << ", half-turn " << ScreenState(battle).mHalfTurn << "\n"
        << Log();
    EXPECT_EQ(ScreenState(battle).mSideToMove, side);
    EXPECT_EQ(CLobbyScreen::Get()->Lobby().GetLocalSide(), side);
    // The other side's Fight, the first turn's record, ended the deployment here as it did there.
    if (halfTurn > 0) {
      EXPECT_EQ(ScreenState(battle).mPhase, BATTLE_PHASE_TURNS);
    }
    ReadTheBriefing();
    ASSERT_FALSE(HasFatalFailure());
    Shot(player + "-turn-" + std::to_string(halfTurn));
  }
  // Fight: the deployment in the player's zone ends, and the turn's battle begins (the
  // battle's first Fight ends the deployment of both sides).
  void EndTheDeployment(const std::string& player) {
    CBattleDisplay& battle = *GetGame()->GetBattleDisplay();
    if (ScreenState(battle).mPhase != BATTLE_PHASE_DEPLOYMENT) return;
    Click("DeployFightButton");
    ASSERT_TRUE(Until([&] { return ScreenState(battle).mPhase == BATTLE_PHASE_TURNS && !Shown("Confirm"); }))
        << "the deployment ends by itself\n"
        << Log();
    Shot(player + "-fight");
  }
  // The turn ended with a button of the battle's bar (End Turn or Send Turn), the question
  // answered yes: the wait panel over the battle until the server has it.
  void SendTheTurn(const std::string& player, const char* button) {
    Click(button);
    ASSERT_TRUE(Showing("Confirm")) << button << " asks first";
    Shot(player + "-send-confirm");
    Click("ConfirmOK");
    BackInTheLobby(player);
    EXPECT_FALSE(Shown("Error")) << Log();
    EXPECT_EQ(Log().find("OOS"), std::string::npos) << Log();
  }

  // The player's SAVES folder refuses the turn file (a file stands where the folder should
  // be), or takes it again.
  void RefuseTurnFiles(bool refuse) {
    const fs::path saves = fs::path(documents) / "My Games/Salient/SAVES";
    std::error_code ignored;
    fs::remove_all(saves, ignored);
    if (!refuse) {
      fs::create_directories(saves);
      return;
    }
    std::FILE* file = std::fopen(saves.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }
  // The turn ended with the button while the folder refuses its file: the player is told, and
  // the battle is his again, its turn not sent.
  void SendTheTurnIntoARefusingFolder(const std::string& player, const char* button) {
    RefuseTurnFiles(true);
    ASSERT_FALSE(HasFatalFailure());
    Click(button);
    ASSERT_TRUE(Showing("Confirm")) << button << " asks first";
    Click("ConfirmOK");
    ASSERT_TRUE(Showing("Error")) << "the player is told\n" << Log();
    EXPECT_TRUE(Shot(player + "-send-refused"));
    EXPECT_FALSE(Shown("LobbyTalking"));
    EXPECT_FALSE(ScreenState(GetGame()->GetBattleDisplay()).mBattleInactive) << "the battle is his again";
    Click("ErrorOK");
    ASSERT_TRUE(Until([&] { return !Shown("Error") && !UI().IsTransitionRunning(); }));
    EXPECT_TRUE(UI().IsScreenActive(BATTLE_SCREEN_NAME));
    RefuseTurnFiles(false);
  }

  void IssueAsAnn();
  void AcceptAsBob();
  // From the challenge to both force steps bought and sent: the game is Bob's to begin.
  void BuyBothForces();
  void PlayAndSendAHalfTurn(const std::string& player, int32_t side, int32_t halfTurn, const char* button,
                            bool folderRefusesFirst = false);
  void ReplayTheOthersTurn(const std::string& player, int32_t side, int32_t halfTurn);
  void TakeTheTurnFromTheLobby(const std::string& player, int32_t side, int32_t halfTurn);
  void ExpectTheMoveWith(const std::string& player, int32_t side, int32_t turnNum);
  void AcceptAndPlayAsBob();
  struct TReplayWatch {
    int frames = 0;          // frames drawn while the received turn replayed
    int otherSidesView = 0;  // of them, shown from a side other than the player's
    int cameraMoves = 0;     // of them, with the camera elsewhere than in the first
    float camera[2] = {0.0f, 0.0f};
  };
  void WatchTheReplay(int32_t side, TReplayWatch& watch);
  std::function<void()> eachFrame;  // run after each frame that Until runs

  pbem::CPbemServer server{"SALIENT_pc"};
  fs::path shots;
  std::map<std::string, std::string> folders;  // each player's Documents folder
  std::string documents;                       // the running program's
};

// Each step waits for what it needs (its screen up and still, the list filled), never for a
// number of frames: the replies and the screens' fades run on the clock, whatever the load.
TEST_F(LobbyTwoProgramsTest, OnePlayersChallengeIsAcceptedInAnotherProgramWhosePlayStartsTheBattle) {
  ASSERT_TRUE(InChild([this] { IssueAsAnn(); })) << "Ann's program failed: its failures are above";
  const auto challenges = server.Challenges();
  ASSERT_EQ(challenges.size(), 1u);
  EXPECT_EQ(challenges[0].challenger, "ann");
  // Ann took the second side: the game's first turn is the other player's.
  EXPECT_EQ(challenges[0].challengerSide, 1);

  ASSERT_TRUE(InChild([this] { AcceptAndPlayAsBob(); }))
      << "Bob's program failed: its failures are above; the server holds " << server.Challenges().size()
      << " challenges and " << server.Instances().size() << " games";
  EXPECT_TRUE(server.Challenges().empty());
  const auto games = server.Instances();
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].turnPlayer, "bob");
  EXPECT_EQ(games[0].turnNum, 1);

  // The password went to the server and nowhere else: not into the options, not into the log.
  for (const auto& [player, folder] : folders) {
    for (const char* file : {"/My Games/Salient/OPTIONS.TXT", "/My Games/Salient/error.log"}) {
      const std::string text = testsupport::ReadFileBytes(folder + file);
      EXPECT_FALSE(text.empty()) << player << file;
      EXPECT_EQ(text.find("S3cret77"), std::string::npos) << player << file;
    }
  }
}

void LobbyTwoProgramsTest::IssueAsAnn() {
  Start("ann");
  OpenTheLobby();
  ASSERT_FALSE(HasFatalFailure());
  Register("ann");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(Shot("ann-lobby")) << "the lobby is drawn";

  Click("LobbyIssueButton");
  Click("LobbyIssuePlayButton");
  ASSERT_TRUE(Showing("MPNewGame"));
  // The first scenario of the installed multiplayer content: rows before it head its campaign.
  const CUIListBox* scenarios = List("MPNewGameList");
  ASSERT_NE(scenarios, nullptr);
  int32_t row = 0;
  while (row < scenarios->GetItemCount() && scenarios->GetItem(row).data == 0) ++row;
  ASSERT_LT(row, scenarios->GetItemCount()) << "no scenario to challenge with";
  ClickRow("MPNewGameList", row);
  ASSERT_EQ(scenarios->GetSelectedIndex(), row);
  ASSERT_EQ(Rows("MPNewGameSideList"), 2);
  ClickRow("MPNewGameSideList", 1);
  TypeInto("MPNewGameComment", "good luck");
  EXPECT_TRUE(Shot("ann-new-game")) << "the new-game screen is drawn";
  CLobbyScreen& lobby = *CLobbyScreen::Get();
  const int32_t issuedAt = lobby.TickCounter();
  Click("MPNewGameGoButton");
  ASSERT_TRUE(Until([&] { return !Shown("MPNewGame"); }));
  // Issued: a word of help, and the refreshed list brings the challenge back among Ann's own.
  ASSERT_TRUE(Until([&] { return Shown("MPHelp"); })) << Log();
  PutHelpAway();
  // The help says the challenge waits under Ann's own: it is there at once, brought by the
  // issue's answer, not by the lobby's timed refresh (where that came within ten seconds of
  // the issue the two cannot be told apart).
  const int32_t timedRefresh = (issuedAt / LOBBY_LIST_PERIOD + 1) * LOBBY_LIST_PERIOD;
  ASSERT_TRUE(Until([&] { return Rows("LobbyIssueList") == 1 || lobby.TickCounter() >= timedRefresh; })) << Log();
  if (timedRefresh - issuedAt > 600) {
    EXPECT_EQ(Rows("LobbyIssueList"), 1) << "the challenge waited for the timed refresh";
  }
  ASSERT_TRUE(Until([&] { return UI().FindObject("LobbyRefresh")->IsEnabled(); }));
  Click("LobbyRefresh");
  ASSERT_TRUE(Until([&] { return Rows("LobbyIssueList") == 1; })) << Log();
  EXPECT_EQ(Rows("LobbyAcceptList"), 0) << "an own challenge is not offered to its player";
  EXPECT_TRUE(Shot("ann-issued"));

  Click("LobbyExitButton");
  EXPECT_TRUE(Showing("MAINMENU"));
  EXPECT_FALSE(CLobbyScreen::Get()->Lobby().IsLoggedIn());
}

// Bob registers and accepts Ann's challenge from his list of open ones.
void LobbyTwoProgramsTest::AcceptAsBob() {
  Start("bob");
  OpenTheLobby();
  ASSERT_FALSE(HasFatalFailure());
  Register("bob");
  ASSERT_FALSE(HasFatalFailure());

  Click("LobbyAcceptButton");
  ASSERT_TRUE(Until([&] { return Rows("LobbyAcceptList") == 1; })) << "Ann's challenge is offered";
  PutHelpAway();
  CLobbyScreen& lobby = *CLobbyScreen::Get();
  // Ann's row names the side she took: the second row of her new-game screen's side list.
  const TLobbyScenarioInfo* scenario = lobby.Challenges().FindScenario(lobby.Lobby().Challenges().at(0));
  ASSERT_NE(scenario, nullptr) << "Bob has Ann's scenario";
  EXPECT_FALSE(scenario->sideNames[1].empty());
  EXPECT_EQ(lobby.PlayerColumn(*List("LobbyAcceptList"), 0), u"ann (" + scenario->sideNames[1] + u")");
  ExpectTheColumnsHoldTheirTexts(lobby);
  ClickRow("LobbyAcceptList", 0);
  Click("LobbyAcceptPlayButton");
  ASSERT_TRUE(Showing("Confirm"));
  EXPECT_TRUE(Shot("bob-accept"));
  Click("ConfirmOK");
  // Accepted: the lists come again, without the challenge, and the new game is Bob's to move.
  ASSERT_TRUE(Until([&] { return Rows("LobbyAcceptList") == 0 && !Shown("LobbyTalking"); }))
      << "rows " << Rows("LobbyAcceptList") << ", wait panel " << Shown("LobbyTalking") << ", error box "
      << Shown("Error") << ", lists out " << lobby.Lobby().PendingLists() << "\n"
      << Log();
  PutHelpAway();
}

void LobbyTwoProgramsTest::AcceptAndPlayAsBob() {
  AcceptAsBob();
  ASSERT_FALSE(HasFatalFailure());
  CLobbyScreen& lobby = *CLobbyScreen::Get();
  PlayMyGame("bob", "battle");
  ASSERT_FALSE(HasFatalFailure());
  CGame& game = *GetGame();
  EXPECT_GE(game.GetGameType(), 2) << "a game between players";
  EXPECT_TRUE(game.IsFromLobby());

  // The battle's way out leads back to the lobby, and the lobby's Leave to the main menu.
  game.ShowMainMenu();
  ASSERT_TRUE(Showing("LOBBY"));
  EXPECT_FALSE(UI().IsScreenActive("MAINMENU"));
  // Back in the lobby its list is asked again: the game is still Bob's to move.
  ASSERT_TRUE(Until([&] { return lobby.Lobby().PendingLists() == 0 && Rows("LobbyMyGamesList") == 1; })) << Log();
  PutHelpAway();
  Click("LobbyExitButton");
  EXPECT_TRUE(Showing("MAINMENU"));
  EXPECT_FALSE(UI().IsScreenActive("LOBBY"));
  EXPECT_FALSE(UI().IsScreenActive(BATTLE_SCREEN_NAME)) << "the battle stays left";
  EXPECT_FALSE(game.IsFromLobby());
}

// In the player's program: logged in again, the game downloaded from My games and the other's
// turn replayed.
void LobbyTwoProgramsTest::TakeTheTurnFromTheLobby(const std::string& player, int32_t side, int32_t halfTurn) {
  ComeBackAndLogIn(player.c_str());
  ASSERT_FALSE(HasFatalFailure());
  // The other's turn is watched from the player's own side, and the camera stays where the
  // replay put it (the test moves no camera): it never goes looking for the other's units.
  TReplayWatch watch;
  eachFrame = [&] { WatchTheReplay(side, watch); };
  PlayMyGame(player, "turn-" + std::to_string(halfTurn) + "-downloaded");
  if (!HasFatalFailure()) TakeTheTurn(player, side, halfTurn);
  eachFrame = nullptr;
  ASSERT_FALSE(HasFatalFailure());
  // The first half-turn follows the last force step, which is no turn to replay.
  if (halfTurn > 0) {
    EXPECT_GT(watch.frames, 0) << "the replay was watched";
  }
  EXPECT_EQ(watch.otherSidesView, 0) << "frames of the replay shown from the sender's side";
  EXPECT_EQ(watch.cameraMoves, 0) << "frames of the replay whose camera moved from where the replay began";
}

// One frame of a received turn's replay: whose side it shows and where its camera looks.
void LobbyTwoProgramsTest::WatchTheReplay(int32_t side, TReplayWatch& watch) {
  CBattleDisplay* battle = GetGame()->GetBattleDisplay();
  if (!battle || !battle->HasBattle()) return;
  const auto& state = ScreenState(*battle);
  if (state.mReplayPosition == -1 || state.mReplayPosition == -2) return;
  ++watch.frames;
  if (state.mViewingSide != side) ++watch.otherSidesView;
  if (watch.frames == 1) {
    watch.camera[0] = state.mCameraTarget[0];
    watch.camera[1] = state.mCameraTarget[1];
  } else if (std::fabs(state.mCameraTarget[0] - watch.camera[0]) > 0.01f ||
             std::fabs(state.mCameraTarget[1] - watch.camera[1]) > 0.01f) {
    ++watch.cameraMoves;
  }
}

// In the player's program: the game downloaded, the other's turn replayed, the deployment
// ended where it still runs, and the half-turn sent with the button (a first time into a
// folder that refuses its file when asked).
void LobbyTwoProgramsTest::PlayAndSendAHalfTurn(const std::string& player, int32_t side, int32_t halfTurn,
                                                const char* button, bool folderRefusesFirst) {
  ASSERT_TRUE(InChild([&] {
    TakeTheTurnFromTheLobby(player, side, halfTurn);
    ASSERT_FALSE(HasFatalFailure());
    EndTheDeployment(player);
    ASSERT_FALSE(HasFatalFailure());
    if (folderRefusesFirst) {
      SendTheTurnIntoARefusingFolder(player, button);
      ASSERT_FALSE(HasFatalFailure());
    }
    SendTheTurn(player, button);
  })) << player << "'s half-turn " << halfTurn << ": its failures are above";
}

// In the player's program: the game downloaded and the other's turn replayed in step.
void LobbyTwoProgramsTest::ReplayTheOthersTurn(const std::string& player, int32_t side, int32_t halfTurn) {
  ASSERT_TRUE(InChild([&] {
    TakeTheTurnFromTheLobby(player, side, halfTurn);
    EXPECT_EQ(Log().find("OOS"), std::string::npos) << Log();
  })) << player << "'s replay for half-turn " << halfTurn << ": its failures are above";
}

// The server's record: the player's move, on his side, in the turn numbered so.
void LobbyTwoProgramsTest::ExpectTheMoveWith(const std::string& player, int32_t side, int32_t turnNum) {
  const auto games = server.Instances();
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].turnPlayer, player);
  EXPECT_EQ(games[0].turnSide, side);
  EXPECT_EQ(games[0].turnNum, turnNum);
}

void LobbyTwoProgramsTest::BuyBothForces() {
  ASSERT_TRUE(InChild([this] { IssueAsAnn(); })) << "Ann's program failed: its failures are above";
  // Bob holds the first side: he buys first.
  ASSERT_TRUE(InChild([this] {
    AcceptAsBob();
    ASSERT_FALSE(HasFatalFailure());
    PlayMyGame("bob", "force-step");
    ASSERT_FALSE(HasFatalFailure());
    BuyAndSendTheForce("bob", 0);
  })) << "Bob's force step: its failures are above";
  ASSERT_EQ(server.Instances().size(), 1u);
  EXPECT_EQ(server.Instances()[0].turnPlayer, "ann");

  ASSERT_TRUE(InChild([this] {
    ComeBackAndLogIn("ann");
    ASSERT_FALSE(HasFatalFailure());
    PlayMyGame("ann", "force-step");
    ASSERT_FALSE(HasFatalFailure());
    BuyAndSendTheForce("ann", 1);
  })) << "Ann's force step: its failures are above";
  ASSERT_EQ(server.Instances().size(), 1u);
  EXPECT_EQ(server.Instances()[0].turnPlayer, "bob");
}

// The game goes on by mail as two players play it: each force step is bought and handed on from
// the force screen with a word in the chat, and each program takes the other's step from My
// games.
TEST_F(LobbyTwoProgramsTest, TwoPlayersBuyTheirForcesInTurnByMail) { BuyBothForces(); }

// On to the second turn: Bob (side 0) receives the last force step, which begins the battle,
// and ends his first turn with End Turn; Ann replays it and sends hers with Send Turn; Bob
// replays that and is to move in the second turn. Each send leads its program back to the
// lobby, and the server hands the move over each time.
TEST_F(LobbyTwoProgramsTest, TwoPlayersPlayByMailToTheSecondTurn) {
  BuyBothForces();
  ASSERT_FALSE(HasFatalFailure());
  const int32_t turnNum = server.Instances()[0].turnNum;
  PlayAndSendAHalfTurn("bob", 0, 0, "DeployFightButton");
  ASSERT_FALSE(HasFatalFailure());
  ExpectTheMoveWith("ann", 1, turnNum + 1);
  PlayAndSendAHalfTurn("ann", 1, 1, "BattleMPSaveButton");
  ASSERT_FALSE(HasFatalFailure());
  ExpectTheMoveWith("bob", 0, turnNum + 2);
  ReplayTheOthersTurn("bob", 0, 2);
}

// A turn the player's own folder refuses is not lost: Bob, whose SAVES cannot take the file
// when he ends his first turn, is told so and stays in his battle; once the folder takes files
// again, End Turn sends the turn, his program goes back to the lobby, and Ann replays it in step.
TEST_F(LobbyTwoProgramsTest, ATurnTheFolderRefusesGoesOnceTheFolderTakesIt) {
  BuyBothForces();
  ASSERT_FALSE(HasFatalFailure());
  const int32_t turnNum = server.Instances()[0].turnNum;
  PlayAndSendAHalfTurn("bob", 0, 0, "DeployFightButton", true);
  ASSERT_FALSE(HasFatalFailure());
  ExpectTheMoveWith("ann", 1, turnNum + 1);
  ReplayTheOthersTurn("ann", 1, 1);
}


// The stored turn with one more chat line, in the name of `side`, as a player who edits his
// turn before it goes would add it.
std::string WithChatLineOf(const std::string& stored, int32_t side, const std::u16string& text) {
  std::string entry;
  std::vector<std::uint8_t> bytes;
  if (UnpackTurnBody(stored.data(), stored.size(), entry, bytes) != ETurnUnpack::Ok) return "";
  std::string turn(bytes.begin(), bytes.end());
  const std::string key = "[MPCHAT]\nMPCT ";
  const size_t at = turn.find(key);
  if (at == std::string::npos) return "";
  const size_t end = turn.find('\n', at + key.size());
  const int count = std::atoi(turn.substr(at + key.size(), end - at - key.size()).c_str());
  // A binary key is written two characters a byte, the low nibble first, each '0' plus it.
  std::string units;
  for (const char16_t unit : text + u'\0') {
    for (const unsigned byte : {unsigned(unit & 0xFF), unsigned(unit >> 8)}) {
      units += static_cast<char>('0' + (byte & 15));
      units += static_cast<char>('0' + (byte >> 4));
    }
  }
  const std::string line = "CP" + std::to_string(count) + " " + std::to_string(side) + "\nCS" + std::to_string(count) +
                           " " + units + "\n";
  turn.replace(at, end - at + 1, key + std::to_string(count + 1) + "\n" + line);
  std::string body;
  return PackTurnBody(entry, turn.data(), static_cast<std::uint32_t>(turn.size()), body) ? body : "";
}

// A turn whose chat puts words in the receiver's mouth is refused where it arrives: Bob's
// program shows why in a box and takes nothing of it; the turn as Ann sent it is then taken and
// replays in step.
TEST_F(LobbyTwoProgramsTest, ATurnWithAChatLineInTheReceiversNameIsRefused) {
  BuyBothForces();
  ASSERT_FALSE(HasFatalFailure());
  PlayAndSendAHalfTurn("bob", 0, 0, "DeployFightButton");
  ASSERT_FALSE(HasFatalFailure());
  PlayAndSendAHalfTurn("ann", 1, 1, "BattleMPSaveButton");
  ASSERT_FALSE(HasFatalFailure());
  const pbem::TInstance stored = server.Instances()[0];
  const std::string forged = WithChatLineOf(stored.file, 0, u"I resign, ann wins");
  ASSERT_FALSE(forged.empty());
  ASSERT_TRUE(server.ReplaceStoredGame(stored.id, forged, true));
  ASSERT_TRUE(InChild([&] {
    ComeBackAndLogIn("bob");
    ASSERT_FALSE(HasFatalFailure());
    Click("LobbyMyGamesButton");
    ASSERT_TRUE(Until([&] { return Rows("LobbyMyGamesList") == 1 && !Shown("LobbyTalking"); })) << Log();
    PutHelpAway();
    ClickRow("LobbyMyGamesList", 0);
    Click("LobbyMyGamesPlayButton");
    ASSERT_TRUE(Until([&] { return Shown("Error") && !Shown("LobbyTalking"); })) << Log();
    ASSERT_TRUE(Frames(5));
    EXPECT_TRUE(Shot("bob-refused-turn"));
    CKString text;
    UI().FindObject("ERRORTEXT")->GetText(text);
    EXPECT_EQ(std::u16string(text.GetText()), std::u16string(gStringStore->GetString("IDS_MP_TURN_REFUSED")));
    const CBattleDisplay* battle = GetGame()->GetBattleDisplay();
    EXPECT_TRUE(!battle || battle->State().mReplayPosition == -1) << "nothing of the forged turn replays";
    EXPECT_TRUE(!battle || battle->State().mChatMessages.empty()) << "nor is its chat taken";
  })) << "Bob's download of the forged turn: its failures are above";
  ASSERT_TRUE(server.ReplaceStoredGame(stored.id, stored.file, true));
  ReplayTheOthersTurn("bob", 0, 2);
}

}  // namespace
