/*
 * Runs the manager's standard dialogs: confirmation, text entry, error, information, disconnection
 * and loading screen. The fixture loads real UI files, then each test opens a dialog through the
 * manager, presses its buttons by name and reads back texts, visibility and the answers given to
 * the callbacks. A dialog with a callback holds it until a button or a close call settles it, so
 * the order of opening, pressing and closing matters. The loading screen has no buttons and is
 * driven by repeated ShowLoading calls.
 */
#include "ui/manager/UIManager.h"

#include "data/ParserTokens.h"
#include "support/Fatal.h"
#include "support/ScopedStringStore.h"
#include "support/TestPaths.h"
#include "support/UIDriver.h"
#include "support/WorkingFolder.h"
#include "ui/files/UICommands.h"
#include "ui/widgets/UIEditBox.h"
#include "ui/widgets/UIProgressBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::ScopedWorkingFolder;
using testsupport::SourceDir;

// The game's core UI files of the fixture folder, loaded as at start-up.
class UIDialogsTest : public ::testing::Test {
 protected:
  // The folder is changed first, as CORE/UI is a path relative to it.
  UIDialogsTest() : mFolder(SourceDir() + "/tests/ui/fixtures") { ui.LoadAll("CORE/UI"); }

  // The name must exist in the loaded files, since the result of Find is used without a test.
  bool Visible(const char* name) { return ui.Find(name)->IsVisible(); }

  // Must stay declared before ui: members are built in this order and destroyed in reverse, so the
  // driver lives wholly inside the changed working folder.
  ScopedWorkingFolder mFolder;
  CUIDriver ui;
  // Filled by the callbacks of the tests, one entry for each call, so its size also shows that a
  // callback was not called.
  std::vector<std::string> answers;
};

// Leaves out one needed object at a time and expects the message to name that one. After that the
// full set must pass, and a command with an unknown target must fail.
TEST(UIDialogObjectsTest, EveryNeededObjectMustExistAndEveryCommandBeValid) {
  const char* needed[] = {"GETSTRING", "GETSTRINGCANCEL", "GETSTRINGOK",    "GETSTRINGEDITBOX", "GETSTRINGPASTE",
                          "ERROR",     "ERRORTEXT",       "SHOWINFO",       "SHOWINFOSTRING"};
  for (const char* missing : needed) {
    CUIDriver ui;
    CUIObject* root = ui.Screen("Dialogs", 20);
    for (const char* name : needed) {
      // Compares pointers, not text, which works because both come from the same array.
      if (name != missing) ui.Add(name, root);
    }
    EXPECT_FATAL(ui.Manager().CheckDialogObjects(), std::string("Failed to find needed UI object ") + missing);
  }
  CUIDriver ui;
  CUIObject* root = ui.Screen("Dialogs", 20);
  for (const char* name : needed) ui.Add(name, root);
  ui.Manager().CheckDialogObjects();
  auto tokens = std::make_unique<CParserTokens>("PRESS Nothing");
  ui.Find("ERROR")->AddCommand(UI_COMMAND_PRESS, std::move(tokens));
  // The target is reported as it was written in the command, the owner by its stored upper-case
  // name.
  EXPECT_FATAL(ui.Manager().CheckDialogObjects(), "Cannot find UI object Nothing in ERROR");
}

// With no flags the dialog has no button at all and can be ended only by CloseConfirm, which is
// why each round closes it that way.
TEST_F(UIDialogsTest, ConfirmShowsTheButtonsItsFlagsAskFor) {
  struct {
    uint32_t flags;
    bool ok;
    bool cancel;
  } cases[] = {{0, false, false}, {UI_CONFIRM_OK, true, false}, {UI_CONFIRM_CANCEL, false, true},
               {UI_CONFIRM_OK | UI_CONFIRM_CANCEL, true, true}};
  for (const auto& c : cases) {
    ui.Manager().ShowConfirm(u"Quit?", nullptr, c.flags);
    EXPECT_TRUE(ui.Shown("Confirm"));
    EXPECT_EQ(Visible("ConfirmOK"), c.ok) << c.flags;
    EXPECT_EQ(Visible("ConfirmCancel"), c.cancel) << c.flags;
    EXPECT_TRUE(Visible("ConfirmText"));
    EXPECT_EQ(ui.Text("ConfirmText"), "Quit?");
    ui.Manager().CloseConfirm();
    EXPECT_FALSE(ui.Shown("Confirm"));
  }
}

// The first answer opens the same dialog again from inside its own callback. For that, the old
// callback has to be released and the dialog closed before the call: otherwise the second
// ShowConfirm would meet the check for a waiting callback, or its dialog would be closed straight
// away.
TEST_F(UIDialogsTest, AnAnswerMayAskAgainAndTheEventGoesOn) {
  ui.RecordEvents(ui.Find("Confirm"));
  ui.Manager().ShowConfirm(u"Save first?", [this](int32_t ok) {
    answers.push_back("first " + std::to_string(ok));
    ui.Manager().ShowConfirm(u"Really?", [this](int32_t again) { answers.push_back("second " + std::to_string(again)); },
                             UI_CONFIRM_OK | UI_CONFIRM_CANCEL);
  }, UI_CONFIRM_OK | UI_CONFIRM_CANCEL);
  ui.Press("ConfirmOK");
  EXPECT_TRUE(ui.Shown("Confirm"));
  EXPECT_EQ(ui.Text("ConfirmText"), "Really?");
  // The callback waiting now is the second one; the first has run and is gone.
  EXPECT_TRUE(ui.Manager().HasPendingConfirm());
  ui.Press("ConfirmCancel");
  EXPECT_FALSE(ui.Shown("Confirm"));
  EXPECT_FALSE(ui.Manager().HasPendingConfirm());
  EXPECT_EQ(answers, (std::vector<std::string>{"first 1", "second 0"}));
  // The dialogs' handler never consumes: the screen heard both presses.
  EXPECT_EQ(ui.events.size(), 2u);

  // Closing drops the answer unheard; a second confirm while one waits is refused.
  ui.Manager().ShowConfirm(u"Again?", [this](int32_t) { answers.push_back("unheard"); }, UI_CONFIRM_OK);
  // The callback of "Again?" is still waiting, and the check fails even though the new call brings
  // no callback of its own.
  EXPECT_FATAL(ui.Manager().ShowConfirm(u"Twice?", nullptr, 0), "!mConfirmCallback && \"mConfirmCallback == NULL\"");
  ui.Manager().CloseConfirm();
  ui.Press("ConfirmOK");
  // Still the two earlier answers: neither CloseConfirm nor the press after it reached the dropped
  // callback.
  EXPECT_EQ(answers.size(), 2u);
}

TEST_F(UIDialogsTest, TextEntryStaysOpenUntilItsAnswerAcceptsTheText) {
  bool accept = false;
  // Takes accept by reference, so the test can change the verdict between two presses while the
  // same callback waits.
  ui.Manager().ShowGetString(u"Name your save", u"Save", [&](int32_t ok, const char16_t* text) {
    answers.push_back(std::to_string(ok) + " " + uitest::Narrow(text));
    return accept;
  }, u"Twelve characters at most");
  EXPECT_TRUE(ui.Shown("GetString"));
  EXPECT_EQ(ui.Text("GetString"), "Name your save");
  EXPECT_EQ(ui.Text("GetStringInfo"), "Twelve characters at most");
  EXPECT_EQ(ui.Manager().mFocus, ui.Find("GetStringEditBox"));
  // Typed text goes to the focused box, up to its MAXCHARS 12.
  EXPECT_TRUE(ui.Type(u" game one"));
  // "Save" and " game one" make 13 characters, so the last one is dropped.
  EXPECT_EQ(ui.Text("GetStringEditBox"), "Save game on");

  ui.Press("GetStringOK");
  // The callback returned false, so the dialog stays open and keeps the callback for the next
  // press.
  EXPECT_TRUE(ui.Shown("GetString"));
  accept = true;
  // Cancel asks the callback as well, with 0 and the current text, and closes because it now
  // returns true.
  ui.Press("GetStringCancel");
  EXPECT_FALSE(ui.Shown("GetString"));
  EXPECT_FALSE(ui.Manager().HasPendingGetString());
  EXPECT_EQ(answers, (std::vector<std::string>{"1 Save game on", "0 Save game on"}));

  // Without an answer waiting, OK only closes the dialog.
  ui.Show("GetString");
  ui.Press("GetStringOK");
  EXPECT_FALSE(ui.Shown("GetString"));
  EXPECT_EQ(answers.size(), 2u);
}

TEST_F(UIDialogsTest, PasteFiltersTheClipboardLikeTyping) {
  ui.Manager().ShowGetString(u"Title", u"old", [](int32_t, const char16_t*) { return true; }, nullptr);
  // A null information text empties the field, so nothing is left over from an earlier dialog.
  EXPECT_EQ(ui.Text("GetStringInfo"), "");
  ui.window.hasClipboardText = false;
  ui.Press("GetStringPaste");
  // With no text on the clipboard the box keeps what it had.
  EXPECT_EQ(ui.Text("GetStringEditBox"), "old");
  // Control characters go; the rest stops at MAXCHARS 12 (é is one character).
  ui.window.clipboard = u"Caf\u00e9\tnoir\r\n au lait";
  ui.window.hasClipboardText = true;
  // The clipboard replaces "old" instead of being added to it. Without the tab and the line end, 4
  // + 4 letters and " au " make exactly 12 characters.
  ui.Press("GetStringPaste");
  EXPECT_EQ(ui.Find("GetStringEditBox")->GetTypeId(), UI_TYPE_EDITBOX);
  EXPECT_EQ(std::u16string(static_cast<CUIEditBox*>(ui.Find("GetStringEditBox"))->GetTextRef().GetText()),
            u"Caf\u00e9noir au ");
  EXPECT_TRUE(ui.Shown("GetString"));
}

TEST_F(UIDialogsTest, ErrorInformationAndDisconnection) {
  ui.Manager().ShowError(u"Could not save");
  EXPECT_TRUE(ui.Shown("Error"));
  EXPECT_EQ(ui.Text("ErrorText"), "Could not save");
  ui.Manager().ShowInfo(u"Saved");
  EXPECT_TRUE(ui.Shown("ShowInfo"));
  EXPECT_EQ(ui.Text("ShowInfoString"), "Saved");

  // Static, because the handler captures nothing. It starts at -1 so that the 0 passed by the
  // handler can be told from no call.
  static int32_t mainMenu = -1;
  ui.Manager().SetMainMenuHandler([](int32_t flag) { mainMenu = flag; });
  ui.Show("Disconnect");
  ui.Press("DisconnectOK");
  // Leaving after a disconnection takes down the screens of every level, the dialog's own
  // included.
  for (int32_t level = 0; level < UI_LEVEL_COUNT; ++level) EXPECT_FALSE(ui.Manager().GetLevelRoot(UILevel{level}));
  EXPECT_EQ(mainMenu, 0);

  CUIDriver bare;
  // This driver has loaded no files, so there is no Error screen to show the message on.
  EXPECT_FATAL(bare.Manager().ShowError(u"x"), "screen && \"ERROR\"");
}

TEST_F(UIDialogsTest, TheLoadingBarAdvancesByTenACall) {
  auto* bar = static_cast<CUIProgressBar*>(ui.Find("LoadingShowBar"));
  std::vector<int32_t> values;
  for (int i = 0; i < 11; ++i) {
    ui.Manager().ShowLoading();
    values.push_back(bar->GetValue());
  }
  // The count runs from 0 to 100 and wraps past it: 110 less 101 is 9, not 10 and not 0.
  EXPECT_EQ(values, (std::vector<int32_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 9}));
  EXPECT_EQ(ui.renderer.loadingFrames, 11);
  EXPECT_EQ(ui.renderer.loadingPresents, 11);
  // Set only during the call; it must be down again once ShowLoading has returned.
  EXPECT_FALSE(ui.Manager().IsDrawingLoadingFrame());

  // A custom loading screen takes over when one exists; the frame is drawn whatever it holds.
  CUIObject* custom = ui.Screen("LoadingShowCustom", 23);
  auto* customBar = ui.Widget<CUIProgressBar>("LoadingShowCustomBar", custom, KernelRect{0, 0, 100, 10}, "bar.tga");
  ui.Manager().ShowLoading();
  // The count belongs to the manager and not to a bar, so the custom bar goes on from 9 to 19
  // while the standard bar keeps its last value.
  EXPECT_EQ(customBar->GetValue(), 19);
  EXPECT_EQ(bar->GetValue(), 9);
}

TEST_F(UIDialogsTest, ALoadingTipIsChosenAtMostEverySixtyTicks) {
  CScopedStringStore strings;
  // Without a tip numbered 0 there is no tip: the text stays empty.
  strings.Set("IDS_LTIP1", u"Never shown");
  ui.Manager().ShowLoading();
  EXPECT_EQ(ui.Text("LoadingShowTip"), "");

  strings.Set("IDS_LTIP0", u"Dig in");
  ui.Manager().ShowLoading();
  // The new string is not picked up at once: the wait has to run out first, and 59 ticks are still
  // too few.
  EXPECT_EQ(ui.Text("LoadingShowTip"), "");
  ui.Tick(59);
  ui.Manager().ShowLoading();
  EXPECT_EQ(ui.Text("LoadingShowTip"), "");
  ui.Tick(60);
  ui.Manager().ShowLoading();
  // Either tip may be drawn, so the test accepts both and remembers which one it was.
  EXPECT_TRUE(ui.Text("LoadingShowTip") == "Dig in" || ui.Text("LoadingShowTip") == "Never shown");
  // The tip stays until the next choice, however often the screen is drawn.
  std::string chosen = ui.Text("LoadingShowTip");
  strings.Set("IDS_LTIP0", u"Changed");
  strings.Set("IDS_LTIP1", u"Changed");
  ui.Manager().ShowLoading();
  // The text on the screen was set at the time of the choice; later changes to the strings do not
  // reach it.
  EXPECT_EQ(ui.Text("LoadingShowTip"), chosen);
}

}  // namespace
