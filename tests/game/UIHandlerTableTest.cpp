// The handler table that UI files name, and the main menu's handler.
#include "game/GameFixture.h"

#include "game/UIHandlerTable.h"
#include "ui/objects/UIObject.h"

#include <string>

namespace {

using gametest::GameFixture;

// Checks the table that turns a handler name into a function, and what those functions return. The
// plain tests work on the table alone; the fixture tests make the game, because they need the id
// of a live control and the window's count of quit requests. A handler that returns false passes
// the event on, whether or not it acted.
TEST(UIHandlerTableTest, HoldsTheRowsInOrderAndEndsWithAnEmptyRow) {
  EXPECT_STREQ(kUIHandlerTable[0].name, "MAINMENU");
  EXPECT_STREQ(kUIHandlerTable[5].name, "DEPLOYHANDLER");
  EXPECT_STREQ(kUIHandlerTable[9].name, "LOBBYHANDLER");
  EXPECT_STREQ(kUIHandlerTable[UI_HANDLER_ROWS - 1].name, "UNITLISTHANDLER");
  EXPECT_EQ(kUIHandlerTable[UI_HANDLER_ROWS].handler, nullptr);
  for (uint32_t i = 0; i < UI_HANDLER_ROWS; ++i) {
    EXPECT_NE(kUIHandlerTable[i].handler, nullptr) << kUIHandlerTable[i].name;
    // Two rows with one name but different handlers would fail here, as a lookup can return only
    // one of them.
    EXPECT_EQ(LookupUIHandler(kUIHandlerTable[i].name), kUIHandlerTable[i].handler) << kUIHandlerTable[i].name;
  }
}

TEST(UIHandlerTableTest, FindsNamesWithoutRegardToCaseAndNothingElse) {
  struct TCase {
    const char* name;
    bool found;
  };
  // The misses are one character too long, one too short or led by a space, so a prefix match or
  // trimming would show.
  const TCase cases[] = {
      {"mainmenu", true},        {"MainMenu", true},         {"unitlisthandler", true},
      {"MAINMENUX", false},      {"MAINMEN", false},         {"UNITLISTHANDLERS", false},
      {"", false},               {"NOSUCHHANDLER", false},   {" MAINMENU", false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(LookupUIHandler(c.name) != nullptr, c.found) << '"' << c.name << '"';
  }
  EXPECT_EQ(LookupUIHandler("mainmenu"), &MainMenuHandler);
  EXPECT_EQ(LookupUIHandler(nullptr), nullptr);
}

TEST(UIHandlerTableTest, HandlersWithoutAControlOfTheEventsIdPassTheEventOn) {
  CUIEvent event;
  // No game is made in this test, so no control has this id.
  event.ID = 123456;
  for (uint32_t i = 0; i < UI_HANDLER_ROWS; ++i) {
    EXPECT_FALSE(kUIHandlerTable[i].handler(&event)) << kUIHandlerTable[i].name;
  }
}

TEST_F(GameFixture, MainExitAsksToQuitAndStillPassesTheEventOn) {
  Make();
  CUIObject* exit = UI().FindObject("MainExit");
  ASSERT_NE(exit, nullptr);
  CUIEvent event;
  event.ID = exit->GetId().value;
  EXPECT_FALSE(MainMenuHandler(&event));
  EXPECT_EQ(window.quitRequests, 1);
  // The button's click reaches the handler that its UI file named.
  exit->Click(0, 0);
  // One request came from the direct call above, the second from the click.
  EXPECT_EQ(window.quitRequests, 2);
}

TEST_F(GameFixture, HandlersThatNeverActPassEveryEventOn) {
  Make();
  CUIEvent event;
  // MainMenuHandler asks to quit on this id, so a count of zero below shows that these handlers
  // ignore it.
  event.ID = UI().FindObject("MainExit")->GetId().value;
  for (const char* name : {"EDITORHANDLER", "CAMERAHANDLER", "CARDSCREENHANDLER"}) {
    EXPECT_FALSE(LookupUIHandler(name)(&event)) << name;
  }
  EXPECT_EQ(window.quitRequests, 0);
}

}  // namespace
