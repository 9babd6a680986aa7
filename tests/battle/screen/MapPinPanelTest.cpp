// The map pins panel and the pins' markers: what the panel offers for a tile, how its buttons
// change the viewing side's pins, and which markers a player sees.
#include "battle/flow/FlowFixture.h"

#include "battle/effects/BattleAnimRegistry.h"
#include "battle/state/BattleStateAccess.h"
#include "support/FixtureAnims.h"
#include "support/ScopedStringStore.h"
#include "ui/widgets/UIEditBox.h"
#include "world/map/BattleTextManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace battletest {
namespace {

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class MapPinPanelTest : public FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    for (const char* tag : {"IDS_MAPPIN_NORMAL", "IDS_MAPPIN_FULL", "IDS_MAPPIN_ADD", "IDS_MAPPIN_EDIT"})
      strings.Set(tag, Wide(tag).c_str());
    CUIObject* panel = ui.Screen("MapPins", 10);
    textBox = ui.Widget<CUIEditBox>("MapPinsText", panel, KernelRect{332, 296, 692, 324});
    battle->Effects().CreateParticleManager();
    testsupport::LoadFixtureAnims(anims, testsupport::MakeTempDir("pin_anims"), {{"MAPPIN_MARKER.S3F", 2}});
    battle->Effects().SetBattleAnims(&anims);
  }

  // A press of the panel's button of that name; whether the handler took it.
  bool Press(const char* name) {
    CUIObject* control = ui.Find(name);
    if (!control) control = ui.Add(name, ui.Find("MapPins"));
    CUIEvent event;
    event.ID = control->GetId().value;
    return battle->MapPins().OnMapPinsCommand(event, control);
  }
  // The last text and visibility the panel gave each of its objects.
  std::string LastText(const std::string& name) {
    std::string found;
    for (const std::string& call : seams.ui.calls)
      if (call.rfind("text " + name + " ", 0) == 0) found = call.substr(6 + name.size());
    return found;
  }
  bool Shown(const std::string& name) {
    bool shown = false;
    for (const std::string& call : seams.ui.calls) {
      if (call == "object on " + name) shown = true;
      if (call == "object off " + name) shown = false;
    }
    return shown;
  }
  void Pin(std::int32_t side, std::int32_t index, std::int32_t x, std::int32_t y, const char16_t* text = u"") {
    ScreenState(battle).mMapPins[side][index].mTileX = x;
    ScreenState(battle).mMapPins[side][index].mTileY = y;
    ScreenState(battle).mMapPins[side][index].mText = text;
  }
  std::uint32_t UsedPins(std::int32_t side) {
    return static_cast<std::uint32_t>(std::count_if(std::begin(ScreenState(battle).mMapPins[side]), std::end(ScreenState(battle).mMapPins[side]),
                                                    [](const TMapPin& pin) { return !pin.IsFree(); }));
  }
  const TBattleText* Marker(std::int32_t id) {
    CBattleTextManager& texts = *battle->GetTextManager();
    for (std::uint32_t i = 0; i < texts.GetCount(); ++i)
      if (texts.GetEntry(i).id == id) return &texts.GetEntry(i);
    return nullptr;
  }
  std::uint32_t Models(std::int32_t loop) {
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < BATTLE_ANIM_SLOTS; ++i)
      if (battle->Effects().GetAnimSlot(i).IsUsed() && battle->Effects().GetAnimSlot(i).loop == loop) ++count;
    return count;
  }
  void TypePinText(const char16_t* text) { textBox->SetText(text); }

  CScopedStringStore strings;
  CUIEditBox* textBox = nullptr;
  CBattleAnimRegistry anims;
};

// The panel's states: what the message says and which buttons show, by the tile given and the
// viewing side's pins (the other side's pins count for nothing).
TEST_F(MapPinPanelTest, ThePanelOffersWhatTheTileAndThePinsAllow) {
  struct TCase {
    const char* what;
    std::uint32_t pinsUsed;  // pins 0.. of side 0 on tiles (30, 16 + i)
    std::int32_t x, y;       // the tile given, x -1 for none
    const char* message;
    const char* add;         // the add button's label, null when it is hidden
    bool remove;
    const char16_t* text;    // what the text box is given (with the focus), null when nothing
  };
  const TCase cases[] = {
      {"P alone", 0, -1, -1, "IDS_MAPPIN_NORMAL", nullptr, false, nullptr},
      {"a new tile", 3, 20, 20, "IDS_MAPPIN_NORMAL", "IDS_MAPPIN_ADD", false, u""},
      {"a pinned tile", 3, 30, 17, "IDS_MAPPIN_NORMAL", "IDS_MAPPIN_EDIT", true, u"pin 1"},
      {"all pins used, a new tile", 16, 20, 20, "IDS_MAPPIN_FULL", nullptr, false, nullptr},
      {"all pins used, a pinned tile", 16, 30, 31, "IDS_MAPPIN_FULL", "IDS_MAPPIN_EDIT", true, u"pin 15"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (TMapPin& pin : ScreenState(battle).mMapPins[0]) pin.Free();
    for (std::uint32_t i = 0; i < c.pinsUsed; ++i)
      Pin(0, static_cast<std::int32_t>(i), 30, 16 + static_cast<std::int32_t>(i), Wide("pin " + std::to_string(i)).c_str());
    // The other side's pin on the same tile is no pin of this panel.
    Pin(1, 0, c.x, c.y, u"theirs");
    seams.ui.calls.clear();
    TypePinText(u"left over");
    ui.Manager().ReleaseFocus();

    battle->MapPins().UpdateMapPins(c.x, c.y);
    EXPECT_TRUE(seams.ui.IsScreenShown("MapPins"));
    EXPECT_EQ(ScreenState(battle).mMapPinEditTile[0], c.x);
    EXPECT_EQ(ScreenState(battle).mMapPinEditTile[1], c.y);
    EXPECT_EQ(LastText("MapPinsMessage"), c.message);
    EXPECT_EQ(Shown("MapPinsAdd"), c.add != nullptr);
    if (c.add) {
      EXPECT_EQ(LastText("MapPinsAdd"), c.add);
    }
    EXPECT_EQ(Shown("MapPinsRemove"), c.remove);
    EXPECT_EQ(ui.Manager().mFocus == textBox, c.text != nullptr);
    if (c.text) {
      EXPECT_EQ(LastText("MapPinsText"), std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    }
  }
}

// Add takes a free pin for a new tile and the tile's own pin for a pinned one; with every pin
// used elsewhere it changes nothing; Remove frees the pin and shows the panel for no tile; OK
// closes the panel. Only the viewing side's pins change.
TEST_F(MapPinPanelTest, AddEditsTheTilesPinOrTakesAFreeOneAndRemoveFreesIt) {
  ScreenState(battle).mViewingSide = 1;
  ScreenState(battle).mMapPinMode = 1;
  Pin(1, 0, 30, 30, u"first");
  battle->MapPins().UpdateMapPins(20, 21);
  TypePinText(u"Hold here");
  EXPECT_TRUE(Press("MapPinsAdd"));
  EXPECT_EQ(ScreenState(battle).mMapPins[1][1].mTileX, 20);
  EXPECT_EQ(ScreenState(battle).mMapPins[1][1].mTileY, 21);
  EXPECT_EQ(ScreenState(battle).mMapPins[1][1].mText.GetText(), std::u16string(u"Hold here"));
  EXPECT_EQ(ScreenState(battle).mMapPinMode, 0);
  EXPECT_FALSE(seams.ui.IsScreenShown("MapPins"));
  EXPECT_EQ(UsedPins(0), 0u);

  battle->MapPins().UpdateMapPins(20, 21);
  TypePinText(u"Moved on");
  EXPECT_TRUE(Press("MapPinsAdd"));
  EXPECT_EQ(UsedPins(1), 2u) << "the tile's pin is edited, no second one is taken";
  EXPECT_EQ(ScreenState(battle).mMapPins[1][1].mText.GetText(), std::u16string(u"Moved on"));

  for (std::int32_t i = 2; i < static_cast<std::int32_t>(MAX_MAP_PINS); ++i) Pin(1, i, 40, 16 + i);
  battle->MapPins().UpdateMapPins(22, 22);
  EXPECT_TRUE(Press("MapPinsAdd"));
  EXPECT_EQ(UsedPins(1), MAX_MAP_PINS);
  for (const TMapPin& pin : ScreenState(battle).mMapPins[1]) EXPECT_FALSE(pin.mTileX == 22 && pin.mTileY == 22);

  battle->MapPins().UpdateMapPins(20, 21);
  seams.ui.calls.clear();
  EXPECT_TRUE(Press("MapPinsRemove"));
  EXPECT_TRUE(ScreenState(battle).mMapPins[1][1].IsFree());
  EXPECT_TRUE(ScreenState(battle).mMapPins[1][1].mText.IsEmpty());
  EXPECT_EQ(ScreenState(battle).mMapPinEditTile[0], -1);
  EXPECT_EQ(LastText("MapPinsMessage"), "IDS_MAPPIN_NORMAL");

  ScreenState(battle).mMapPinMode = 1;
  EXPECT_TRUE(Press("MapPinsOK"));
  EXPECT_EQ(ScreenState(battle).mMapPinMode, 0);
  EXPECT_FALSE(seams.ui.IsScreenShown("MapPins"));
  EXPECT_FALSE(Press("MapPinsHelp"));
}

TEST_F(MapPinPanelTest, TextsWrapAtTheFirstBlankAfterEachThirtyCharacters) {
  std::u16string threeLines(70, u'x'), twoLines(70, u'x');
  threeLines[33] = threeLines[64] = u' ';
  twoLines[33] = twoLines[61] = u' ';
  std::u16string expected = threeLines;
  expected[33] = expected[64] = u'\n';
  EXPECT_EQ(WrapMapPinText(threeLines), expected);
  expected = twoLines;
  expected[33] = u'\n';
  EXPECT_EQ(WrapMapPinText(twoLines), expected);
  EXPECT_EQ(WrapMapPinText(u"short words only"), u"short words only");
  EXPECT_EQ(WrapMapPinText(std::u16string(29, u'x') + u" y"), std::u16string(29, u'x') + u" y");
  EXPECT_EQ(WrapMapPinText(std::u16string(30, u'x') + u" y"), std::u16string(30, u'x') + u"\ny");
}

// A pin's marker: its wrapped text, white, above the middle of its tile, and its model looping
// for its side alone; a rebuild replaces them, a freed pin loses them.
TEST_F(MapPinPanelTest, APinsMarkersStandAboveItsTileAndGoWithIt) {
  worldtest::ScopedTweak step(TWEAK_HEIGHT_STEP, 7);
  battle->GetMap()->AdjustTileHeight(25, 26, 3, true);
  const std::u16string text = std::u16string(33, u'a') + u" " + std::u16string(10, u'b');
  Pin(1, 4, 25, 26, text.c_str());
  battle->MapPins().RebuildMapPinMarker(1, 4);
  battle->MapPins().RebuildMapPinMarker(1, 4);
  const std::int32_t id = 0x17000 + 16 + 4;
  const TBattleText* marker = Marker(id);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(std::u16string(marker->text), WrapMapPinText(text));
  EXPECT_FLOAT_EQ(marker->position[0], 25.5f * 32.0f);
  EXPECT_FLOAT_EQ(marker->position[1], battle->GetMap()->GetHeightAt(25.5f, 26.5f) * 7.0f + 10.0f);
  EXPECT_GT(marker->position[1], 10.0f);
  EXPECT_FLOAT_EQ(marker->position[2], 26.5f * -32.0f);
  EXPECT_EQ(marker->colour, 0xFFFFFFFFu);
  EXPECT_EQ(marker->life, -1);
  EXPECT_EQ(battle->GetTextManager()->GetCount(), 1u);
  ASSERT_EQ(Models(-id), 1u);
  for (std::uint32_t i = 0; i < BATTLE_ANIM_SLOTS; ++i) {
    if (battle->Effects().GetAnimSlot(i).loop != -id) continue;
    EXPECT_TRUE(battle->Effects().GetAnimSlot(i).IsSeenBy(1));
    EXPECT_FALSE(battle->Effects().GetAnimSlot(i).IsSeenBy(0));
  }

  // A pin without a text has its model alone.
  Pin(1, 4, 25, 26);
  battle->MapPins().RebuildMapPinMarker(1, 4);
  EXPECT_EQ(Marker(id), nullptr);
  EXPECT_EQ(Models(-id), 1u);
  ScreenState(battle).mMapPins[1][4].Free();
  battle->MapPins().RebuildMapPinMarker(1, 4);
  EXPECT_EQ(Models(-id), 0u);
}

// Each update: the viewing side's used pins show their text while map-pin mode is on, or the
// pointer is over their tile; the other side's never do. A text of another id just past the
// pins' is left as it is.
TEST_F(MapPinPanelTest, OnlyTheViewersPinsShowInPinModeOrUnderThePointer) {
  Pin(0, 0, 20, 20, u"ours");
  Pin(0, 1, 21, 20, u"ours too");
  Pin(1, 0, 22, 20, u"theirs");
  const float somewhere[3] = {};
  const std::int32_t scripts = MAP_PIN_MARKER_ID + MAP_PIN_MARKER_COUNT;
  battle->GetTextManager()->ShowLiteralText(somewhere, u"a script's", 0, 0, 0.0f, -1, scripts);
  ScreenState(battle).mMapPinRefresh = 1;
  struct TCase {
    std::uint8_t mode;
    std::int32_t pointerX;
    std::int32_t viewer;
    bool shown[3];  // side 0's pins 0 and 1, side 1's pin 0
  };
  const TCase cases[] = {
      {0, -1, 0, {false, false, false}},
      {0, 21, 0, {false, true, false}},
      {0, 22, 0, {false, false, false}},
      {1, -1, 0, {true, true, false}},
      {1, -1, 1, {false, false, true}},
      {0, 22, 1, {false, false, true}},
      {0, 21, 1, {false, false, false}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << ", pointer x " << c.pointerX << ", viewer " << c.viewer);
    ScreenState(battle).mMapPinMode = c.mode;
    ScreenState(battle).mPointerTile[0] = c.pointerX;
    ScreenState(battle).mPointerTile[1] = c.pointerX < 0 ? -1 : 20;
    ScreenState(battle).mViewingSide = c.viewer;
    battle->Update(false, false);
    const std::int32_t ids[3] = {0x17000, 0x17001, 0x17010};
    for (int i = 0; i < 3; ++i) {
      const TBattleText* marker = Marker(ids[i]);
      ASSERT_NE(marker, nullptr) << "the refresh made every used pin's marker";
      EXPECT_EQ((marker->flags & BATTLE_TEXT_HIDDEN) == 0, c.shown[i]) << i;
    }
    ASSERT_NE(Marker(scripts), nullptr);
    EXPECT_EQ(Marker(scripts)->flags & BATTLE_TEXT_HIDDEN, 0);
  }
  EXPECT_EQ(ScreenState(battle).mMapPinRefresh, 0);
}

// P opens the panel for no tile and map-pin mode, and closes them again; not while a text box
// has the keys, nor in the editor. Enter or Tab held in the pin's text box gives its focus up.
TEST_F(MapPinPanelTest, PTogglesThePanelAndTheTextBoxLetsGoOnEnterOrTab) {
  auto press = [&](std::int32_t key, std::set<std::int32_t> held = {}) {
    seams.input.pressed = {key};
    seams.input.held = held;
    battle->Update(true, true);
    seams.input.pressed.clear();
    seams.input.held.clear();
  };
  press('P');
  EXPECT_EQ(ScreenState(battle).mMapPinMode, 1);
  EXPECT_TRUE(seams.ui.IsScreenShown("MapPins"));
  EXPECT_EQ(ScreenState(battle).mMapPinEditTile[0], -1);
  press('P');
  EXPECT_EQ(ScreenState(battle).mMapPinMode, 0);
  EXPECT_FALSE(seams.ui.IsScreenShown("MapPins"));

  ui.Manager().SetFocus(textBox);
  press('P');
  EXPECT_EQ(ScreenState(battle).mMapPinMode, 0) << "a P typed into the text box";
  press('Q', {BATTLE_KEY_RETURN});
  EXPECT_EQ(ui.Manager().mFocus, nullptr);
  ui.Manager().SetFocus(textBox);
  press('Q', {BATTLE_KEY_TAB});
  EXPECT_EQ(ui.Manager().mFocus, nullptr);

  ScreenState(battle).mEditorMode = 1;
  press('P');
  EXPECT_EQ(ScreenState(battle).mMapPinMode, 0);
}

}  // namespace
}  // namespace battletest
