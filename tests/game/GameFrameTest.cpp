// One game frame: when requests are acted on, what the language change skips, the battle's
// end, the hot keys and the lobby wait panel.
#include "game/GameFixture.h"

#include "battle/BattleDisplay.h"
#include "data/StringStore.h"
#include "game/battle/GameBattleSeams.h"
#include "platform/os/WinMessages.h"
#include "ui/widgets/UIText.h"

namespace {

using gametest::AddTestScreen;
using gametest::GameFixture;

// The UI's input seam, which the UI manager reads during its update: it notes how many quit
// requests the window had by then, and can leave a request for the game from inside the
// update, as a UI handler does.
class CProbeInput final : public CNullUIInputState {
 public:
  // The UI may ask more than once in a frame; only the first call of a frame adds an entry, which
  // keeps the list at one pair per frame.
  void GetMousePosition(int32_t& x, int32_t& y) const override {
    x = y = 0;
    if (seen.empty() || seen.back().first != frame) seen.emplace_back(frame, window->quitRequests);
    // A request of 0 leaves nothing, and the default requestFrame of -1 matches no frame, as the
    // test counts from 0.
    if (request != 0 && frame == requestFrame) {
      GetGame()->SetPendingRequest(request);
    }
  }
  CRecordingUIWindow* window = nullptr;
  int frame = 0;
  int requestFrame = -1;
  int32_t request = 0;
  // Per frame: the quit requests made before the frame's UI update.
  mutable std::vector<std::pair<int, int>> seen;
};

TEST_F(GameFixture, ARequestMadeDuringAFrameIsActedOnAtTheStartOfTheNext) {
  CProbeInput probe;
  probe.window = &window;
  // The game is built from start, so the probe has to be in place before Make.
  start.ui.input = &probe;
  Make();
  probe.requestFrame = 1;
  probe.request = GAME_REQUEST_QUIT;
  // The probe's own frame number is the loop counter, so its calls during an Update are filed
  // under that frame.
  for (probe.frame = 0; probe.frame < 3; ++probe.frame) game->Update();
  // Frame 1 asked; frame 2 quit before its UI update.
  const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {2, 1}};
  EXPECT_EQ(probe.seen, expected);
  // One quit in all: the request was cleared when it was acted on, as the next line confirms.
  EXPECT_EQ(window.quitRequests, 1);
  EXPECT_EQ(game->GetPendingRequest(), GAME_REQUEST_NONE);
}

TEST_F(GameFixture, ALaterRequestBeforeTheFrameReplacesAnEarlierOne) {
  Make();
  game->SetPendingRequest(GAME_REQUEST_QUIT);
  // There is a single slot for requests, so the quit set just before is lost and the window never
  // hears of it.
  game->SetPendingRequest(GAME_REQUEST_SIDE1_WON);
  game->Update();
  EXPECT_EQ(window.quitRequests, 0);
}

TEST_F(GameFixture, QuitClosesEveryScreen) {
  Make();
  game->Update();
  // The menu must be up first, or the checks after the quit would pass without anything having
  // been closed.
  ASSERT_TRUE(UI().IsScreenActive("MAINMENU"));
  game->SetPendingRequest(GAME_REQUEST_QUIT);
  game->Update();
  EXPECT_FALSE(UI().IsScreenActive("MAINMENU"));
  EXPECT_FALSE(UI().IsScreenActive("MAINMENUOVERLAY"));
  EXPECT_EQ(window.quitRequests, 1);
}

TEST_F(GameFixture, TheLanguageChangeEndsItsFrameAndTheKeysPressedInItCountInTheNext) {
  // The language change makes the string store anew: it must be one the game may delete.
  CStringStore* scoped = gStringStore;
  // Takes the place of the fixture's store, whose pointer is kept in scoped and put back at the
  // end.
  gStringStore = new CStringStore("DATA/TEXT");
  Make();
  // Kept to compare later: the battle display must be the same object after the screens are made
  // again, not a new one.
  CBattleDisplay* battle = game->GetBattleDisplay();
  game->SetPendingRequest(GAME_REQUEST_LANGUAGE);
  // The key goes down in the very frame that changes the language, which is the frame that ends
  // early.
  Press(GAME_KEY_F2);
  const int drawn = display.frames;
  game->Update();
  // The frame stopped before drawing and before the hot keys, so no screenshot was taken and F2
  // still counts as pressed.
  EXPECT_EQ(display.frames, drawn);
  EXPECT_EQ(game->GetPendingRequest(), GAME_REQUEST_NONE);
  EXPECT_EQ(game->GetLastScreenshot(), "");
  EXPECT_NE(KeyStateEntry(GAME_KEY_F2).pressed, 0);
  // The screens came again, the battle screen and the game view with them.
  EXPECT_EQ(UI().FindObject("BATTLEDISPLAY"), static_cast<CUIObject*>(battle));
  EXPECT_EQ(game->GetGameView(), UI().FindObject("GAMEVIEW"));
  EXPECT_NE(UI().FindObject("MainExit"), nullptr);

  game->Update();
  EXPECT_EQ(display.frames, drawn + 1);
  // The kept key press is used now, one frame late, and its flag is then cleared.
  EXPECT_NE(game->GetLastScreenshot(), "");
  EXPECT_EQ(KeyStateEntry(GAME_KEY_F2).pressed, 0);
  EXPECT_TRUE(UI().IsScreenActive("MAINMENU"));

  // The game goes before the store it uses. Then the store now in gStringStore, made by the
  // language change, is deleted and the fixture's own returns.
  game.reset();
  delete gStringStore;
  gStringStore = scoped;
}

TEST_F(GameFixture, OnlyAWonSinglePlayerBattleRunsTheCampaignWinStep) {
  Make();
  struct TCase {
    int32_t gameType;
    int32_t code;
    bool winStep;
  };
  // Type 0 with side 0 winning is the one pair that runs the step; a loss, or a win in types 1 to
  // 3, does not.
  const TCase cases[] = {{0, GAME_REQUEST_SIDE0_WON, true},  {0, GAME_REQUEST_SIDE1_WON, false},
                         {1, GAME_REQUEST_SIDE0_WON, false}, {1, GAME_REQUEST_SIDE1_WON, false},
                         {2, GAME_REQUEST_SIDE0_WON, false}, {3, GAME_REQUEST_SIDE0_WON, false}};
  for (const TCase& c : cases) {
    int steps = 0;
    // Set again for each case, because it captures that case's own counter.
    game->SetCampaignWinStep([&steps] {
      ++steps;
      return false;
    });
    game->SetGameType(c.gameType);
    game->SetPendingRequest(c.code);
    game->Update();
    EXPECT_EQ(steps, c.winStep ? 1 : 0) << "type " << c.gameType << " code " << c.code;
    // Either way the campaign view follows.
    EXPECT_TRUE(UI().IsScreenActive("GAMEVIEW")) << "type " << c.gameType << " code " << c.code;
  }
}

TEST_F(GameFixture, TheBattleSetsTheGameModeAndLeavesRequestsThroughItsContext) {
  Make();
  // The context keeps no mode of its own that could differ: what is set through it is read back
  // from the game as well.
  CGameBattleContext context(*game);
  context.SetGameMode(GAME_MODE_VERSUS);
  EXPECT_EQ(game->GetGameType(), GAME_MODE_VERSUS);
  EXPECT_EQ(context.GetGameMode(), GAME_MODE_VERSUS);
  context.SetPendingRequest(GAME_REQUEST_LOBBY);
  EXPECT_EQ(game->GetPendingRequest(), GAME_REQUEST_LOBBY);
}

class EscapeTest : public GameFixture {
 protected:
  // Adds the two screens Escape acts on, on different levels. The Update then lets the game run
  // one frame before a key is pressed.
  void SetUp() override {
    Make();
    AddTestScreen(UI(), "Options");
    AddTestScreen(UI(), "Loadsave", {}, 2);
    game->Update();
  }
  // Two frames, one with the key down and one with it up, so that a second call counts as a new
  // press.
  void Escape() {
    Press(VK_ESCAPE);
    game->Update();
    Release(VK_ESCAPE);
    game->Update();
  }
};

TEST_F(EscapeTest, ClosesTheOptionsAndTheLoadSaveScreensTogether) {
  struct TCase {
    bool options;
    bool loadSave;
  };
  // In the last case both screens are open, and a single Escape must close the two of them.
  for (const TCase c : {TCase{true, false}, TCase{false, true}, TCase{true, true}}) {
    if (c.options) UI().ShowScreen("Options");
    if (c.loadSave) UI().ShowScreen("Loadsave");
    game->Update();
    Escape();
    EXPECT_FALSE(UI().IsScreenActive("Options")) << c.options << c.loadSave;
    EXPECT_FALSE(UI().IsScreenActive("Loadsave")) << c.options << c.loadSave;
  }
}

TEST_F(EscapeTest, OpensTheOptionsWhenNeitherIsShown) {
  // The same key works both ways: the first press opens the options, the second closes them.
  Escape();
  EXPECT_TRUE(UI().IsScreenActive("Options"));
  Escape();
  EXPECT_FALSE(UI().IsScreenActive("Options"));
}

TEST(LobbyWaitTextTest, ShowsMinutesAndTwoDigitSeconds) {
  struct TCase {
    uint32_t ms;
    const char16_t* text;
  };
  // Part seconds are cut off, not rounded: 59999 ms gives 0:59. Minutes do not turn into hours:
  // 3600000 ms gives 60:00.
  const TCase cases[] = {{0, u"Waiting 0:00"},        {999, u"Waiting 0:00"},     {1000, u"Waiting 0:01"},
                         {59999, u"Waiting 0:59"},    {60000, u"Waiting 1:00"},   {61000, u"Waiting 1:01"},
                         {3599999, u"Waiting 59:59"}, {3600000, u"Waiting 60:00"}};
  for (const TCase& c : cases) EXPECT_EQ(FormatLobbyWait(u"Waiting", c.ms), c.text) << c.ms;
  // A null label counts as empty, but the space before the time stays.
  EXPECT_EQ(FormatLobbyWait(nullptr, 5000), u" 0:05");
}

TEST_F(GameFixture, TheLobbyWaitPanelCountsTimeAndOffersCancelAfterAMinute) {
  Make();
  CUIObject* panel = AddTestScreen(UI(), "LobbyTalking", {"LobbyTalkingCancel"});
  // AddTestScreen makes plain objects only, so the line that shows the time is added by hand as a
  // text widget.
  auto* text = new CUIText(UI().NextObjectId(), panel, KernelRect{0, 0, 100, 20});
  text->SetName("LobbyTalkingText");
  // The clock does not start at 0, so a count taken from the clock's zero instead of from the
  // showing would be 5 seconds off.
  clock.now = 5000;
  game->ShowLobbyTalking();
  CUIObject* cancel = UI().FindObject("LobbyTalkingCancel");
  struct TCase {
    uint32_t waited;
    const char* shown;
    bool cancel;
  };
  // Cancel needs more than 60000 ms: at exactly 60000 the text already says 1:00 but the button is
  // hidden, and it appears at 60001.
  const TCase cases[] = {{0, "0:00", false}, {59999, "0:59", false}, {60000, "1:00", false}, {60001, "1:00", true}};
  for (const TCase& c : cases) {
    clock.now = 5000 + c.waited;
    game->Update();
    CKString shown;
    text->GetText(shown);
    const std::u16string all = shown.GetText();
    const std::string time(c.shown);
    // Only the end of the text is compared, so the label in front of the time may be anything.
    EXPECT_EQ(all.substr(all.size() - time.size()), std::u16string(time.begin(), time.end())) << c.waited;
    EXPECT_EQ(cancel->IsVisible(), c.cancel) << c.waited;
  }
  // Showing the panel again starts the count again and hides Cancel.
  game->ShowLobbyTalking();
  // Checked before the next Update: showing the panel hides the button by itself.
  EXPECT_FALSE(cancel->IsVisible());
  game->Update();
  CKString shown;
  text->GetText(shown);
  const std::u16string all = shown.GetText();
  // The clock still stands at 65001, so 0:00 can only come from a new starting time.
  EXPECT_EQ(all.substr(all.size() - 4), u"0:00");
}

}  // namespace

namespace {

// Returns a copy of the characters, which outlives the local string they were read into.
std::u16string TextOf(CUIObject* object) {
  CKString text;
  object->GetText(text);
  return text.GetText();
}

TEST_F(GameFixture, ServerMessagesShowOneAtATime) {
  Make();
  CUIObject* popup = AddTestScreen(UI(), "ShowMessages", {}, 2);
  for (const char* name : {"ShowMessagesSubject", "ShowMessagesText"}) {
    auto* text = new CUIText(UI().NextObjectId(), popup, KernelRect{0, 0, 100, 20});
    text->SetName(name);
  }
  // Both messages are queued before a frame runs; they must come up in the order they were added.
  game->AddServerMessage({1, u"First", u"One", false});
  game->AddServerMessage({2, u"Second", u"Two", true});
  game->Update();
  EXPECT_TRUE(UI().IsScreenActive("ShowMessages"));
  EXPECT_EQ(TextOf(UI().FindObject("ShowMessagesSubject")), u"First");
  EXPECT_EQ(TextOf(UI().FindObject("ShowMessagesText")), u"One");
  // More frames with the popup open must not move the queue on: the second message still waits and
  // the first stays on screen.
  game->Update();
  game->Update();
  EXPECT_EQ(game->GetWaitingMessageCount(), 1u);
  EXPECT_EQ(TextOf(UI().FindObject("ShowMessagesSubject")), u"First");

  // Hiding the popup stands for the player closing it, which lets the next message through.
  UI().HideScreen("ShowMessages");
  game->Update();
  game->Update();
  EXPECT_EQ(game->GetWaitingMessageCount(), 0u);
  EXPECT_TRUE(UI().IsScreenActive("ShowMessages"));
  EXPECT_EQ(TextOf(UI().FindObject("ShowMessagesSubject")), u"Second");
}

TEST_F(GameFixture, ServerMessagesWaitWhileAQuestionIsOpen) {
  Make();
  // The popup exists here, so the open question is what holds the message back, not a lack of
  // somewhere to show it.
  AddTestScreen(UI(), "ShowMessages", {}, 2);
  UI().ShowConfirm(u"Sure?", [](int32_t) {}, UI_CONFIRM_OK);
  game->AddServerMessage({1, u"First", u"One", false});
  game->Update();
  EXPECT_EQ(game->GetWaitingMessageCount(), 1u);
}

}  // namespace
