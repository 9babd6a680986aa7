// The Duel in the program, offscreen at 640 x 480, the computer on side 1, played with posted
// keys and clicks as a player makes them: P opens the map pins panel, a click on a tile picks
// it, the typed text and Add pin it, and its marker shows while the pointer is over the tile;
// L opens the unit list, and a click on its first row selects that unit.
#include "battle/state/BattleStateAccess.h"
#include "shell/InProcessProgram.h"

#include "battle/BattleDisplay.h"
#include "game/Game.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIListBox.h"
#include "world/map/BattleTextManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace {

class MapPinsUnitListWindowTest : public InProcessProgramTest {
 protected:
  MapPinsUnitListWindowTest() {
    documents = testsupport::MakeTempDir("pins_window_docs");
    const std::string user = documents + "/My Games/Salient";
    std::filesystem::remove_all(user);
    std::filesystem::create_directories(user);
    std::ofstream(user + "/OPTIONS.TXT") << "RezX 640\nRezY 480\nFullscreen 0\nFirstRun 1\n";
  }

  // The program with the Duel begun: side 0 the player's, side 1 the computer's, seed 1.
  bool StartDuel() {
    setenv("SALIENT_DOCUMENTS", documents.c_str(), 1);
    BuildStaticObjects();
    TProgramOptions options;
    options.battle.battle = "SAMPLES/DUEL";
    options.battle.aiSides = 2;
    options.battle.seeded = true;
    options.battle.seed = 1;
    result = SystemStartup("", &CreateGame, options);
    started = true;
    if (result != STARTUP_RUN_GAME) return false;
    // Every frame a tick of its own, as when frames are captured: the battle reads its hot keys
    // in the frames that run a tick.
    GetGame()->UI().Frame().frameCapture = true;
    return Frames(3);
  }
  void Key(std::uint32_t key) {
    WinMessageQueue().Post(WM_KEYDOWN, key, 1);
    WinMessageQueue().Post(WM_KEYUP, key, 1);
    ASSERT_TRUE(Drain());
  }
  void Type(const char* text) {
    for (const char* c = text; *c; ++c) WinMessageQueue().Post(WM_CHAR, static_cast<std::uint32_t>(*c), 1);
    ASSERT_TRUE(Drain());
  }
  void MoveTo(std::int32_t x, std::int32_t y) {
    WinMessageQueue().Post(WM_MOUSEMOVE, 0, WinPackPoint(x, y));
    ASSERT_TRUE(Drain());
  }
  void Play();

  std::string documents;
};

TEST_F(MapPinsUnitListWindowTest, PinATileAndPickAUnitFromTheList) {
  ASSERT_TRUE(InChild([this] { Play(); })) << "the program's run failed: its failures are above";
}

void MapPinsUnitListWindowTest::Play() {
  ASSERT_TRUE(StartDuel());
  CGame& game = *GetGame();
  CUIManager& ui = game.UI();
  CBattleDisplay& battle = *game.GetBattleDisplay();
  ASSERT_NO_FATAL_FAILURE(IntoTheBattle());

  // P, a tile, a text, Add.
  Key('P');
  ASSERT_EQ(ScreenState(battle).mMapPinMode, 1);
  ASSERT_TRUE(ui.IsScreenActive("MapPins"));
  // A point of the map itself, clear of the panel and the bar, over a tile of the playable area.
  std::int32_t px = -1, py = -1;
  for (const auto& [x, y] : {std::pair{120, 100}, {520, 100}, {120, 360}, {520, 360}, {320, 70}, {60, 240}, {580, 240}}) {
    MoveTo(x, y);
    if (ui.GetObjectUnderMouse() == &battle && ScreenState(battle).mPointerTile[0] >= 0) {
      px = x;
      py = y;
      break;
    }
  }
  ASSERT_GE(px, 0) << "no point of the screen shows a tile clear of the interface";
  const std::int32_t hovered[2] = {ScreenState(battle).mPointerTile[0], ScreenState(battle).mPointerTile[1]};
  ClickAt(px, py);
  EXPECT_EQ(ScreenState(battle).mMapPinEditTile[0], hovered[0]);
  EXPECT_EQ(ScreenState(battle).mMapPinEditTile[1], hovered[1]);
  const std::int32_t tileX = ScreenState(battle).mMapPinEditTile[0], tileY = ScreenState(battle).mMapPinEditTile[1];
  ASSERT_GE(tileX, 0) << "a click on the map picks the pin's tile";
  Type("Hold here");
  Click("MapPinsAdd");
  EXPECT_EQ(ScreenState(battle).mMapPinMode, 0);
  EXPECT_FALSE(ui.IsScreenActive("MapPins"));
  const TMapPin& pin = ScreenState(battle).mMapPins[0][0];
  EXPECT_EQ(pin.mTileX, tileX);
  EXPECT_EQ(pin.mTileY, tileY);
  EXPECT_EQ(std::u16string(pin.mText.GetText()), u"Hold here");

  // The marker's text shows while the pointer is over the tile.
  MoveTo(px, py);
  const CBattleTextManager& texts = *battle.GetTextManager();
  const TBattleText* marker = nullptr;
  for (std::uint32_t i = 0; i < texts.GetCount(); ++i)
    if (texts.GetEntry(i).id == MapPinMarkerId(0, 0)) marker = &texts.GetEntry(i);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(ScreenState(battle).mPointerTile[0], tileX);
  EXPECT_EQ(marker->flags & BATTLE_TEXT_HIDDEN, 0);
  // Measured as wide as its words, so that it stands centred over the pin.
  EXPECT_GT(marker->rect[2] - marker->rect[0], 0);
  EXPECT_LT(marker->rect[2] - marker->rect[0], 200);
  // The frame drawn with it is the battle, not a blank screen.
  const TFramePicture picture = TakePicture(documents + "/pin.tga");
  ASSERT_EQ(picture.width, 640);
  EXPECT_GT(picture.colours, 500u);

  // L, then the list's first row.
  Key('L');
  ASSERT_TRUE(ui.IsScreenActive("UnitList"));
  // The list's tutorial popup comes the first time; the player closes it.
  if (ui.IsScreenActive("Tutorial")) Click("TutorialQuit");
  auto* list = dynamic_cast<CUIListBox*>(ui.FindObject("UnitListList"));
  ASSERT_NE(list, nullptr);
  ASSERT_GT(list->GetItemCount(), 0);
  battle.SetCurrentSelectedUnit(-1);
  const std::int32_t id = list->GetItem(0).data;
  const std::int32_t rowHeight = list->GetRowHeight();
  ClickAt(list->GetX() + list->GetWidth() / 3, list->GetY() + rowHeight / 2);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, id % 1000);
  EXPECT_EQ(list->GetSelectedIndex(), 0);
}

}  // namespace
