#include "ui/files/UICommands.h"

#include "data/ParserTokens.h"
#include "data/StringStore.h"
#include "support/Fatal.h"
#include "support/ScopedStringStore.h"
#include "support/TestPaths.h"
#include "support/UIDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records clicks and texts.
class CClickable : public CUIObject {
 public:
  using CUIObject::CUIObject;
  // Neither override calls the base class: the test sees the call itself, not what a real control
  // would do with it.
  void Click(int32_t eventCode, int32_t flags) override { clicks.push_back({eventCode, flags}); }
  void SetText(const char16_t* text) override { this->text = uitest::Narrow(text); }
  std::vector<std::pair<int32_t, int32_t>> clicks;
  std::string text;
};

void Command(CUIObject* object, const char* line) {
  auto tokens = std::make_unique<CParserTokens>(line);
  // The command is looked up in its own statement because the call below moves the tokens away. An
  // unknown word gives -1 and is still added.
  int32_t command = UIFindCommand(tokens->GetToken(0));
  object->AddCommand(command, std::move(tokens));
}

// Menu and Popup are shown and Options is not, so a test can tell a screen that a command opened
// from one it left alone or closed.
struct CommandScreens {
  CommandScreens() {
    ui.Screen("Menu", 0);
    ui.Screen("Options", 3);
    ui.Screen("Popup", 5);
    button = ui.Add<CClickable>("Go", ui.Find("Menu"));
    ui.Show("Menu");
    ui.Show("Popup");
  }
  CUIDriver ui;
  CClickable* button;
};

TEST(UICommandsTest, EnableWithClearClosesEveryScreenFirst) {
  {
    CommandScreens s;
    Command(s.button, "ENABLE Options");
    s.button->ExecuteCommands();
    EXPECT_TRUE(s.ui.Shown("Options"));
    EXPECT_TRUE(s.ui.Shown("Menu"));
    EXPECT_TRUE(s.ui.Shown("Popup"));
  }
  {
    CommandScreens s;
    Command(s.button, "ENABLE Options clear");
    s.button->ExecuteCommands();
    // With "clear" the change runs as a transition and is not finished when ExecuteCommands
    // returns, so the screens are checked only after some ticks. The plain forms of ENABLE and
    // DISABLE are checked without a tick.
    EXPECT_TRUE(s.ui.Manager().IsTransitionRunning());
    s.ui.Tick(5);
    EXPECT_TRUE(s.ui.Shown("Options"));
    EXPECT_FALSE(s.ui.Shown("Menu"));
    EXPECT_FALSE(s.ui.Shown("Popup"));
  }
  {
    CommandScreens s;
    // The name is in lower case on purpose: the screen is called Popup, and the lookup must ignore
    // case.
    Command(s.button, "DISABLE popup");
    s.button->ExecuteCommands();
    EXPECT_FALSE(s.ui.Shown("Popup"));
  }
}

TEST(UICommandsTest, KeyNames) {
  struct {
    const char* name;
    int32_t code;
  } cases[] = {{"escape", 27}, {"ESCAPE", 27}, {"Return", 13}, {"tab", 9},  {"SPACE", 32}, {"left", 37},
               {"RIGHT", 39},  {"up", 38},     {"DOWN", 40},   {"backspace", 8}, {"a", 'A'}, {"7", '7'},
               {"F9", -1},     {"", -1},       {"ESC", -1}};
  // Named keys match in any case, and a single letter gives the code of its capital, so "a" is
  // 'A'. Other words give -1: "ESC" is neither short for escape nor read as the letter E.
  for (const auto& c : cases) EXPECT_EQ(ParseKeyName(c.name), c.code) << c.name;
}

TEST(UICommandsTest, KeySendsTheKeyDownAndNeverFromInsideAnotherKey) {
  CommandScreens s;
  Command(s.button, "KEY escape");
  Command(s.button, "KEY nokey");
  CClickable* other = s.ui.Add<CClickable>("Other", s.ui.Find("Menu"));
  Command(other, "KEY space");
  // The window hands the key to the UI at once; here that key presses a button with its own
  // KEY command.
  s.ui.window.onKey = [&](int32_t) { other->ExecuteCommands(); };
  // This hook fires for every key sent, so without the guard in KEY the space command would send
  // its key, come back here and recurse without end.
  s.ui.NewLogLines();
  s.button->ExecuteCommands();
  // Only the 27 got through: the nested space was dropped, and "nokey" has no code to send. Both
  // leave a warning, and the second shows that the button's next command still ran.
  EXPECT_EQ(s.ui.window.keys, std::vector<int32_t>{27});
  std::string log = s.ui.NewLogLines();
  EXPECT_NE(log.find("WARNING: KEY command of OTHER (space) dropped"), std::string::npos) << log;
  EXPECT_NE(log.find("WARNING: unknown key in command GO (nokey)"), std::string::npos) << log;
  // Once the first key is through, KEY works again.
  s.ui.window.onKey = nullptr;
  // With the hook gone, the same command now sends its 32, which shows that the guard was lifted
  // when the first key returned.
  other->ExecuteCommands();
  EXPECT_EQ(s.ui.window.keys, (std::vector<int32_t>{27, 32}));
}

TEST(UICommandsTest, PressClicksTheNamedObjectAndSkipsAMissingOne) {
  CommandScreens s;
  // The target sits on Options, which is not shown, so PRESS must find and click an object of a
  // hidden screen too.
  CClickable* target = s.ui.Add<CClickable>("Target", s.ui.Find("Options"));
  Command(s.button, "PRESS Gone");
  Command(s.button, "PRESS target");
  s.ui.NewLogLines();
  s.button->ExecuteCommands();
  EXPECT_EQ(target->clicks, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
  EXPECT_NE(s.ui.NewLogLines().find("WARNING: PRESS of a missing UI object Gone in GO"), std::string::npos);
}

TEST(UICommandsTest, ShowBoxShowsTheHelpPopupWithTheTaggedText) {
  CommandScreens s;
  s.ui.Screen("HelpPopup", 10);
  CClickable* text = s.ui.Add<CClickable>("HelpPopupText", s.ui.Find("HelpPopup"));
  {
    // The tag is turned into text when the command runs, so the store has to live until then. The
    // checks after this block need it no longer, as SetText has kept its own copy.
    CScopedStringStore strings;
    strings.Set("IDS_HELP_MOVE", u"Drag to move");
    Command(s.button, "SHOWBOX IDS_HELP_MOVE");
    s.button->ExecuteCommands();
  }
  EXPECT_TRUE(s.ui.Shown("HelpPopup"));
  EXPECT_EQ(text->text, "Drag to move");
}

TEST(UICommandsTest, OpenLinkTakesOnlyAPathOnTheGamesOwnSite) {
  // "a/../b" uses only kinds of characters that the accepted path below has as well, so it is the
  // double dot that gets it refused. The others bring in '@', ':', '?' or '%'.
  const char* refused[] = {"../etc/passwd", "a/../b", "user@host", "http://elsewhere", "news?id=1", "%2e%2e"};
  for (const char* path : refused) {
    // A new set of screens for each path keeps the links and quit requests of one case out of the
    // next.
    CommandScreens s;
    Command(s.button, (std::string("CLOSEGAMEANDOPENLINK ") + path).c_str());
    s.ui.NewLogLines();
    s.button->ExecuteCommands();
    EXPECT_TRUE(s.ui.window.links.empty()) << path;
    EXPECT_EQ(s.ui.window.quitRequests, 0) << path;
    EXPECT_NE(s.ui.NewLogLines().find("WARNING: CLOSEGAMEANDOPENLINK refuses the path"), std::string::npos) << path;
  }
  // Slashes, digits, an underscore, a hyphen and single dots pass. The path is added to the site's
  // address, and the game is asked to quit once.
  CommandScreens s;
  Command(s.button, "CLOSEGAMEANDOPENLINK news/2024_05-patch.html");
  s.button->ExecuteCommands();
  EXPECT_EQ(s.ui.window.links, std::vector<std::string>{"#https://salient.example.com/news/2024_05-patch.html"});
  EXPECT_EQ(s.ui.window.quitRequests, 1);
}

TEST(UICommandsTest, CustomCallsTheGamesHandlerOrWarns) {
  CommandScreens s;
  Command(s.button, "CUSTOM 12");
  s.ui.NewLogLines();
  s.button->ExecuteCommands();
  EXPECT_NE(s.ui.NewLogLines().find("WARNING: No custom command handler for GO (12)"), std::string::npos);

  // Static, so that the handler can reach it without a capture. It outlives the test, hence the
  // clear() for a repeated run in the same process.
  static std::vector<std::pair<CUIObject*, int32_t>> calls;
  calls.clear();
  s.ui.Manager().SetCustomCommandHandler([](CUIObject* object, int32_t number) { calls.push_back({object, number}); });
  s.button->ExecuteCommands();
  EXPECT_EQ(calls, (std::vector<std::pair<CUIObject*, int32_t>>{{s.button, 12}}));
}

TEST(UICommandsTest, ValidationStopsOnEveryBadCommand) {
  struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"ENABLE", "UIError in GO"},
      {"DISABLE Nowhere", "Cannot find UI object Nowhere in GO"},
      {"PRESS", "UIError in GO"},
      {"SHOWBOX", "UIError in GO"},
      {"CLOSEGAMEANDOPENLINK", "CLOSEGAMEANDOPENLINK UIError in GO"},
      {"CUSTOM", "CUSTOM UIError in GO"},
      {"KEY", "KEY UIError in GO"},
      {"KEY F13", "KEY UIError in GO, unknown key F13"},
  };
  for (const auto& c : cases) {
    CommandScreens s;
    // Validation has to go on past a good command to reach the bad one after it.
    Command(s.button, "ENABLE Options");  // a good one first
    Command(s.button, c.line);
    EXPECT_FATAL(s.button->ValidateCommands(), c.message);
  }
  CommandScreens s;
  // Added directly, because the Command helper would look the words up and pass -1 instead of a
  // number of the test's choosing.
  s.button->AddCommand(9, std::make_unique<CParserTokens>("SOMETHING ELSE"));
  EXPECT_FATAL(s.button->ValidateCommands(), "Unknown command 9 in control GO");

  // One valid line for each of the seven commands. No text is stored for IDS_X, so validation must
  // not ask for it, and it must leave the commands on the button.
  CommandScreens good;
  for (const char* line : {"ENABLE Options CLEAR", "DISABLE Popup", "PRESS Go", "SHOWBOX IDS_X",
                            "CLOSEGAMEANDOPENLINK x", "CUSTOM 3", "KEY escape"}) {
    Command(good.button, line);
  }
  good.button->ValidateCommands();
  EXPECT_EQ(good.button->GetCommandCount(), 7);
}

TEST(UICommandsTest, CommandNamesAreFoundInAnyCase) {
  EXPECT_EQ(UIFindCommand("enable"), UI_COMMAND_ENABLE);
  EXPECT_EQ(UIFindCommand("CloseGameAndOpenLink"), UI_COMMAND_OPENLINK);
  EXPECT_EQ(UIFindCommand("KEY"), UI_COMMAND_KEY);
  // This name must be refused like any unknown word: a lookup that took it for a command would
  // return a number that no command has.
  EXPECT_EQ(UIFindCommand("MAX_UI_COMMANDS"), -1);
  EXPECT_EQ(UIFindCommand("JUMP"), -1);
}

}  // namespace
