// The play-by-mail chat on the game's own MPCHAT screen: its instruction by showing and game
// mode, its rows as written, its send mode and the message its OK adds and sends.
#include "battle/flow/FlowFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "data/UserFile.h"
#include "support/ScopedStringStore.h"
#include "support/TestPaths.h"
#include "support/WorkingFolder.h"
#include "world/state/BattleState.h"
#include "ui/widgets/UIEditBox.h"
#include "ui/widgets/UIListBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace battletest {
namespace {

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class MPChatPanelTest : public FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    {
      testsupport::ScopedWorkingFolder data(testsupport::SourceDir() + "/data");
      ASSERT_TRUE(ui.LoadFile("DATA/UI/MPCHAT.TXT"));
    }
    list = dynamic_cast<CUIListBox*>(ui.Find("MPChatList"));
    box = dynamic_cast<CUIEditBox*>(ui.Find("MPCHATBOX"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(box, nullptr);
    strings.Set("IDS_MPCHAT_SHOW", u"first");
    strings.Set("IDS_MPCHAT_INSTRUCTION", u"plain");
    strings.Set("IDS_COOP_CHAT_INSTRUCTION", u"coop");
    seams.game.mode = GAME_MODE_VERSUS;
    seams.lobby.names[0] = "Anna";
    seams.lobby.names[1] = "Bert";
    controls = ui.Screen("Controls", 2);
  }
  void Message(std::int32_t side, const char16_t* text) {
    TChatMessage message;
    message.side = side;
    message.text = text;
    ScreenState(battle).mChatMessages.push_back(message);
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (std::int32_t i = 0; i < list->GetItemCount(); ++i) rows.push_back(Narrow(list->GetItem(i).text.GetText()));
    return rows;
  }
  // The UI calls since the last look that show the chat or give its instruction.
  std::vector<std::string> ChatCalls() {
    std::vector<std::string> out;
    for (const std::string& call : seams.ui.calls)
      if (call.find("MPCHAT") != std::string::npos || call.find("MPchat") != std::string::npos) out.push_back(call);
    seams.ui.calls.clear();
    return out;
  }
  bool Press(const char* name) {
    CUIObject* control = ui.Find(name);
    if (!control) control = ui.Add(name, controls);
    CUIEvent event;
    event.ID = control->GetId().value;
    return battle->OnUICommand(event, control);
  }
  // Sending writes the turn into the user folder.
  void ReadyToSend() {
    char path[KERNEL_MAX_PATH];
    ASSERT_TRUE(UserFilePath("SAVES/TEMP.TMP", path));
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  }

  CScopedStringStore strings;
  CUIListBox* list = nullptr;
  CUIEditBox* box = nullptr;
  CUIObject* controls = nullptr;
};

// The first showing of a battle tells what the panel is; later ones ask for a message, in the
// words of the game's kind. Only a game by mail shows it by itself, once, and not while a
// screen moves.
TEST_F(MPChatPanelTest, TheInstructionFollowsTheShowingAndTheGameMode) {
  struct TCase {
    std::int32_t mode;
    std::vector<std::string> firstFrame;  // the chat calls of the first frame the screen rests
    std::string later;                    // the instruction of a later showing
  };
  const TCase cases[] = {
      {GAME_MODE_VERSUS, {"text MPchat_instructionText first"}, "text MPchat_instructionText plain"},
      {GAME_MODE_COOP, {"text MPchat_instructionText first"}, "text MPchat_instructionText coop"},
      {GAME_MODE_SINGLE, {}, "text MPchat_instructionText plain"},
      {GAME_MODE_LOCAL, {}, "text MPchat_instructionText plain"},
  };
  ui.Screen("Elsewhere", 0);
  for (const TCase& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    seams.game.mode = c.mode;
    ScreenState(battle).mChatInstructionShown = 0;
    ui.Manager().SetTransitionEnabled(true);
    ui.Show("Elsewhere");
    ASSERT_TRUE(ui.Manager().IsTransitionRunning());
    battle->Chat().UpdateChatPanel();
    EXPECT_TRUE(ChatCalls().empty()) << "nothing while a screen moves";
    while (ui.Manager().IsTransitionRunning()) ui.Manager().StepTransition();
    // The other player's turn replays first, with the map in view.
    ScreenState(battle).mReplayPosition = 0;
    battle->Chat().UpdateChatPanel();
    EXPECT_TRUE(ChatCalls().empty()) << "nothing while a received turn replays";
    ScreenState(battle).mReplayPosition = -1;
    battle->Chat().UpdateChatPanel();
    EXPECT_EQ(ChatCalls(), c.firstFrame) << "no message yet: the screen stays shut";
    battle->Chat().UpdateChatPanel();
    EXPECT_TRUE(ChatCalls().empty()) << "once a battle";
    if (c.mode == GAME_MODE_SINGLE || c.mode == GAME_MODE_LOCAL) ScreenState(battle).mChatInstructionShown = 1;
    battle->Chat().ShowChatPanel(true);
    const std::vector<std::string> calls = ChatCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), c.later);
  }
}

// Each message is a row "name: text", the name from the lobby's slot; what a player wrote is
// shown as written (braces, percent signs, markup), without its control characters but the
// line feed. The list opens on its last row.
TEST_F(MPChatPanelTest, RowsNameTheWriterAndShowTheTextAsWritten) {
  seams.lobby.names[1] = "B\tert";
  Message(0, u"hello");
  Message(1, u"{TEX}100% <b>%s\x1b[31m</b>\r");
  Message(2, u"nobody's");
  Message(0, u"two\nlines");
  ScreenState(battle).mChatInstructionShown = 1;
  battle->Chat().ShowChatPanel(false);
  // The list wraps at line feeds: the second line of a message is a row of its own.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Anna: hello", "Bert: {TEX}100% <b>%s[31m</b>", ": nobody's",
                                              "Anna: two", "lines"}));
  EXPECT_TRUE(list->mLiteralRows);
  EXPECT_EQ(ChatCalls(), (std::vector<std::string>{"text MPchat_instructionText plain", "show MPCHAT"}));

  // Shown again, the rows are made anew, not added to.
  battle->Chat().ShowChatPanel(false);
  EXPECT_EQ(list->GetItemCount(), 5);
}

TEST_F(MPChatPanelTest, TwentyMessagesOpenOnTheLast) {
  for (int i = 0; i < 20; ++i) Message(i & 1, (u"message " + std::u16string(1, char16_t(u'a' + i))).c_str());
  list->SetFirstRow(0);
  battle->Chat().ShowChatPanel(false);
  ASSERT_EQ(list->GetItemCount(), 20);
  ASSERT_GT(list->GetVisibleRows(), 1);
  ASSERT_LT(list->GetVisibleRows(), 20);
  // The last row in view, and no more room below it than the list's partly shown last row.
  EXPECT_GE(list->GetFirstRow() + list->GetVisibleRows(), 20);
  EXPECT_LE(list->GetFirstRow() + list->GetVisibleRows(), 21);
  EXPECT_EQ(Rows().back(), "Bert: message t");
}

// Send mode: the edit box is offered (emptied, with the focus) and the screen always shows; once
// set it stays until the next battle's set-up. Outside it an empty chat shows nothing.
TEST_F(MPChatPanelTest, SendModeOffersTheEditBoxAndLatches) {
  box->SetText(u"left over");
  battle->Chat().ShowChatPanel(false);
  EXPECT_EQ(ChatCalls(), (std::vector<std::string>{"text MPchat_instructionText first"}));
  EXPECT_FALSE(box->IsVisible());
  EXPECT_TRUE(box->GetTextRef().IsEmpty());
  EXPECT_EQ(ScreenState(battle).mChatSendMode, 0);

  battle->Chat().ShowChatPanel(true);
  EXPECT_EQ(ChatCalls(), (std::vector<std::string>{"text MPchat_instructionText first", "show MPCHAT"}));
  EXPECT_TRUE(box->IsVisible());
  EXPECT_EQ(ui.Manager().mFocus, box);
  EXPECT_EQ(ScreenState(battle).mChatSendMode, 1);

  battle->Chat().ShowChatPanel(false);
  EXPECT_EQ(ScreenState(battle).mChatSendMode, 1) << "latched";
  EXPECT_FALSE(box->IsVisible());

  // With a message the panel shows outside send mode too.
  Message(1, u"hi");
  battle->Chat().ShowChatPanel(false);
  EXPECT_EQ(ChatCalls().back(), "show MPCHAT");
}

// OK adds the typed text as the local player's message and hides the panel; in send mode the
// turn then goes as a chat-only file, even when nothing was typed.
TEST_F(MPChatPanelTest, OKAddsTheTypedTextAndSendsInSendMode) {
  ReadyToSend();
  struct TCase {
    bool sendMode;
    const char16_t* typed;
    std::size_t messages;  // afterwards
    bool sent;
  };
  const TCase cases[] = {
      {false, u"", 0, false},
      {false, u"good game", 1, false},
      {true, u"", 0, true},
      {true, u"your move", 1, true},
  };
  seams.lobby.localSide = 1;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.sendMode ? "send mode, " : "") + "typed \"" + Narrow(c.typed) + "\"");
    // The state of the turn's start, which a chat-only turn carries.
    ScreenState(battle).mChatMessages.clear();
    ScreenState(battle).mChatSendMode = 0;
    battle->StateStore().GetStore().Free();
    battle->StateStore().WriteBattleState();
    seams.lobby.sentChatOnly.clear();
    battle->Chat().ShowChatPanel(c.sendMode);
    box->SetText(c.typed);
    ChatCalls();
    Press("MPChatOK");
    EXPECT_EQ(ChatCalls(), (std::vector<std::string>{"hide MPCHAT"}));
    ASSERT_EQ(ScreenState(battle).mChatMessages.size(), c.messages);
    if (c.messages) {
      EXPECT_EQ(ScreenState(battle).mChatMessages[0].side, 1);
      EXPECT_EQ(Narrow(ScreenState(battle).mChatMessages[0].text.GetText()), Narrow(c.typed));
    }
    EXPECT_EQ(seams.lobby.sentChatOnly, c.sent ? std::vector<bool>{true} : std::vector<bool>{});
  }
}

// A multiplayer battle's results confirmed: a finished game goes back to the lobby, else the
// panel opens in send mode for the last turn's message.
TEST_F(MPChatPanelTest, TheResultsOfAGameByMailOpenThePanelInSendMode) {
  ScreenState(battle).mWinner = 0;
  Press("ResultsOK");
  EXPECT_EQ(ScreenState(battle).mChatSendMode, 1);
  EXPECT_TRUE(seams.ui.IsScreenShown("MPCHAT"));
  EXPECT_TRUE(seams.game.requests.empty());

  ScreenState(battle).mLobbyGame = 1;
  Press("ResultsOK");
  EXPECT_EQ(seams.game.requests, std::vector<std::int32_t>{GAME_REQUEST_LOBBY});
}

}  // namespace
}  // namespace battletest
