// The battle screen's tooltip: what the tile under the pointer shows, and how.
#include "battle/state/BattleStateAccess.h"
#include "battleview/hud/BattleTooltip.h"

#include "battle/BattleDisplay.h"
#include "battle/BattleFixture.h"
#include "data/StringStore.h"
#include "kernel/text/KernelWideText.h"
#include "script/ScriptManager.h"
#include "ui/widgets/UITooltipRegions.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The two coordinates differ, so a swapped x and y would show in the expected "3, 4" of the
// coordinate cases.
constexpr std::int32_t kX = 3;
constexpr std::int32_t kY = 4;
// Any number other than -1 serves, because -1 is what GetTooltipFont gives back when the small
// font is not in use.
constexpr std::int32_t kSmallFont = 5;
// Terrain rows of the small table.
constexpr std::uint8_t kOpen = 0;
constexpr std::uint8_t kWoods = 1;
// The wreck case puts this row in the tile's terrain and leaves shownTerrain at kOpen, which
// yields "Open (wreck)" instead of a plain terrain name.
constexpr std::uint8_t kWreckRow = 32;

// The fixture's built-ins, and Print(text): the text (a handle) appended to the tooltip's
// script string, as the game's string built-ins do.
class CTooltipBuiltins final : public battletest::CTestBuiltins {
 public:
  // The argument is a string handle, not a pointer, so it has to go through ScriptStringText
  // before it can be widened. Texts printed by the test scripts must stay short enough for the
  // 256-character buffer.
  std::int32_t CallFunction(std::int32_t index, const std::int32_t* values, std::int32_t count,
                            CScriptInstance* context) override {
    if (index != kPrint) return CTestBuiltins::CallFunction(index, values, count, context);
    char16_t wide[256];
    scriptText += KernelAnsiToWide(wide, ScriptStringText(static_cast<std::uint32_t>(values[0])));
    return 0;
  }
  // Equal minimum and maximum make Print take exactly one argument, which is why CallFunction may
  // read values[0] without looking at count.
  std::int32_t FindFunction(const char* name, std::int32_t& minParams, std::int32_t& maxParams) override {
    if (std::string(name) != "Print") return CTestBuiltins::FindFunction(name, minParams, maxParams);
    minParams = maxParams = 1;
    return kPrint;
  }
  // CallFunction tests for this number before it forwards to the base class, so it must not equal
  // the number of a fixture built-in a script needs.
  static constexpr std::int32_t kPrint = 40;
  // Print only appends, and the tests never empty this string themselves. The helper cases expect
  // "Meadow" and not "xMeadow" after a script that printed "x", so they rely on Compose starting
  // from an empty string.
  CKString scriptText;
};

// Each test changes the tile, the screen state or the two input structs, then calls Compose and
// compares two results: the text composed last, and the text the battle display holds. They are
// checked separately because some situations compose a text without showing it, or show one
// without composing it.
class BattleTooltipTest : public battletest::BattleFixture {
 protected:
  BattleTooltipTest() : BattleFixture(std::make_unique<CTooltipBuiltins>()), strings(nullptr) {
    // The base class was handed the built-ins by unique_ptr and owns them. The cast holds because
    // the constructor always passes a CTooltipBuiltins, and the typed pointer is kept only to
    // reach scriptText.
    builtins = static_cast<CTooltipBuiltins*>(handler);
    BuildArena();
    BuildBattle();
    gStringStore = &strings;
    strings.SetString("IDS_TERRAIN_OPEN", u"Open");
    strings.SetString("IDS_TERRAIN_WOODS", u"Woods");
    strings.SetString("IDS_TERRAIN_WRECK", u"wreck");
    strings.SetString("IDS_UNIT_COST", u"Cost");
    // The name's key ends in the string id of squad template 0, so it is built at run time. A
    // fixed key would break when the arena's template changes its id.
    strings.SetString(("IDS_UNITNAME" + std::to_string(arena->GetSquadTemplate(0).mStringId)).c_str(), u"Walker");
    tooltip.SetScriptString(&builtins->scriptText);
    tooltip.SetSmallFont(kSmallFont);
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    ScreenState(battle).mPointerTile[0] = kX;
    ScreenState(battle).mPointerTile[1] = kY;
    state.hasCombat = true;
    state.underPointer = true;
    // Side 0 sees the open tile under the pointer now.
    Tile().terrain = Tile().shownTerrain = kOpen;
    Tile().sight = 1;
  }
  // The global points at a member of this fixture. The destructor body runs before members are
  // destroyed, so the pointer is cleared while the store still exists.
  ~BattleTooltipTest() override { gStringStore = nullptr; }

  MapTile& Tile() { return battle->GetMap()->GetTile(kX, kY); }
  void PlaceUnit() { Tile().unit = &Unit(0, 0, 0, kX, kY); }
  // Reads what the display holds now, which may be older than the last composed text. Call it
  // after Compose to see that call's effect.
  std::u16string Shown() const { return battle->GetTooltipText(0).GetText(); }
  std::u16string Compose() {
    tooltip.Compose(state, input);
    return tooltip.GetLastTooltip();
  }

  CStringStore strings;
  CTooltipBuiltins* builtins = nullptr;
  CBattleTooltip tooltip{*battle};
  TBattleFrameState state;
  TBattleTooltipInput input;
};

// The cases set terrain to woods and leave shownTerrain open, so the terrain word in the result
// tells which of the two fields was read.
TEST_F(BattleTooltipTest, TheTileShowsItsUnitAndTerrainAsTheViewingSideKnowsThem) {
  struct TCase {
    const char* name;
    std::function<void()> set;
    const char16_t* expected;
  };
  const TCase cases[] = {
      {"open ground", [] {}, u"Open"},
      {"a unit on it", [this] { PlaceUnit(); }, u"Walker\nOpen"},
      {"a wreck", [this] { Tile().terrain = kWreckRow; }, u"Open (wreck)"},
      {"a unit seen before shows the base terrain and no unit",
       [this] {
         // Sight has a byte for each side, and 2 is the second bit of side 0's byte. The unit is
         // hidden, yet the text still follows terrain (Woods) and not shownTerrain (Open).
         PlaceUnit();
         Tile().terrain = kWoods;
         Tile().sight = 2;
       },
       u"Woods"},
      {"never seen: the base terrain and no unit",
       [this] {
         // With no sight bit at all the text falls back to shownTerrain, so the woods stay unknown
         // and "Open" appears.
         PlaceUnit();
         Tile().terrain = kWoods;
         Tile().sight = 0;
       },
       u"Open"},
      {"a unit seen by all is shown",
       [this] {
         // The force flag lifts more than the unit: with sight 0 the terrain is read from the
         // tile's real row too, giving "Woods" where the case before gave "Open".
         PlaceUnit();
         Tile().unit->mForceVisible = 1;
         Tile().terrain = kWoods;
         Tile().sight = 0;
       },
       u"Walker\nWoods"},
      {"the viewing side is the other one",
       [this] {
         // Sight 1 sets a bit only in side 0's byte, so side 1 sees neither the unit nor the
         // current terrain.
         PlaceUnit();
         ScreenState(battle).mViewingSide = 1;
       },
       u"Open"},
      {"force selection: the unit without a test and no terrain",
       [this] {
         // The line break after the unit's name stays even though no terrain line follows it.
         PlaceUnit();
         Tile().sight = 0;
         state.phase = 2;
       },
       u"Walker\n"},
      {"the editor prices a unit that is not fixed",
       [this] {
         PlaceUnit();
         state.editor = true;
       },
       u"Walker(Cost 100)\nOpen\n3, 4 (1)"},
      {"the coordinates when asked for",
       [this] { input.showTileCoordinates = true; }, u"Open\n3, 4"},
      {"the order text after the tile",
       [this] { ScreenState(battle).mTileTooltipText = u"Fire here"; }, u"Open\nFire here"},
      {"no order text while a target is chosen",
       [this] {
         // Every case starts with mTargetX at -1, meaning no target; a tile number there
         // suppresses the order text.
         ScreenState(battle).mTileTooltipText = u"Fire here";
         ScreenState(battle).mTargetX = 1;
       },
       u"Open"},
  };
  for (const TCase& c : cases) {
    Tile() = MapTile{};
    // Clearing the tile drops only its pointer to the unit. The force flag lives on the unit
    // itself and would leak into the following cases.
    battle->GetSide(0).mUnits[0].mForceVisible = 0;
    Tile().terrain = Tile().shownTerrain = kOpen;
    Tile().sight = 1;
    ScreenState(battle).mViewingSide = 0;
    ScreenState(battle).mTileTooltipText = u"";
    ScreenState(battle).mTargetX = -1;
    state = TBattleFrameState{};
    state.hasCombat = state.underPointer = true;
    input = TBattleTooltipInput{};
    // Runs after all the resets, since it writes into the same tile, state and input they
    // overwrite.
    c.set();
    EXPECT_EQ(Compose(), c.expected) << c.name;
    EXPECT_EQ(Shown(), c.expected) << c.name;
  }
}

// The terrain and unit helpers replace the default text when they return non-zero, even with an
// empty string. The tile helper's result is ignored, and whatever it printed becomes an extra
// line.
TEST_F(BattleTooltipTest, TheHelperFunctionsReplaceOrExtendTheDefaultText) {
  struct TCase {
    const char* name;
    const char* script;
    const char16_t* expected;
  };
  const TCase cases[] = {
      {"a zero result keeps the default",
       "FUNCTION HELPER_TERRAIN_TOOLTIP(SIDE, TERRAIN, TERRAINSTRING, TILEX, TILEY)\n{\nPrint(\"x\")\nRETURN 0\n}\n",
       u"Walker\nOpen"},
      {"non-zero with text replaces it",
       "FUNCTION HELPER_TERRAIN_TOOLTIP(SIDE, TERRAIN, TERRAINSTRING, TILEX, TILEY)\n{\nPrint(\"Meadow\")\nRETURN 1\n}\n",
       u"Walker\nMeadow"},
      {"non-zero with no text removes the default",
       "FUNCTION HELPER_TERRAIN_TOOLTIP(SIDE, TERRAIN, TERRAINSTRING, TILEX, TILEY)\n{\nRETURN 1\n}\n", u"Walker\n"},
      {"the terrain's tag arrives as a string",
       "FUNCTION HELPER_TERRAIN_TOOLTIP(SIDE, TERRAIN, TERRAINSTRING, TILEX, TILEY)\n{\nPrint(TERRAINSTRING)\nRETURN 1\n}\n",
       u"Walker\nIDS_TERRAIN_OPEN"},
      {"the unit's own text",
       "FUNCTION HELPER_UNIT_TOOLTIP(SIDE, UNIT, TILEX, TILEY)\n{\nPrint(\"Mine\")\nRETURN 1\n}\n", u"Mine\nOpen"},
      {"a unit FUNCTION with no text removes the name",
       "FUNCTION HELPER_UNIT_TOOLTIP(SIDE, UNIT, TILEX, TILEY)\n{\nRETURN 1\n}\n", u"\nOpen"},
      {"the tile's lines whatever it returns",
       "FUNCTION HELPER_TILE_TOOLTIP(SIDE, TERRAIN, TILEX, TILEY)\n{\nPrint(\"Mud\")\nRETURN 0\n}\n",
       u"Walker\nOpen\nMud"},
      {"a tile FUNCTION without text adds nothing",
       "FUNCTION HELPER_TILE_TOOLTIP(SIDE, TERRAIN, TILEX, TILEY)\n{\nRETURN 1\n}\n", u"Walker\nOpen"},
  };
  PlaceUnit();
  std::uint32_t id = SCRIPT_ID_HELPERS;
  for (const TCase& c : cases) {
    // Raised before use, so each case has its own script id and file name, starting at
    // SCRIPT_ID_HELPERS + 1.
    ++id;
    ScreenState(battle).mHelpersScript = Script("HELPERS" + std::to_string(id) + ".BSF", c.script, id);
    EXPECT_EQ(Compose(), c.expected) << c.name;
  }
}

TEST_F(BattleTooltipTest, WhereTheTooltipStandsAndWhenItShows) {
  input.screenWidth = 2048;
  input.screenHeight = 1536;
  Compose();
  EXPECT_EQ(battle->mTooltipOffsetX, 60);
  EXPECT_EQ(battle->mTooltipOffsetY, 60);
  EXPECT_EQ(battle->GetTooltipFont(0), -1);

  // Offered orders without a target push it below the order buttons.
  input.unitButtonHeight = 32;
  ScreenState(battle).mOrderChoices.resize(1);
  Compose();
  EXPECT_EQ(battle->mTooltipOffsetY, 60 + 64);

  // Taller than half the screen: the small font.
  std::u16string tall;
  // Half of 1536 is 768, so with the terrain line, 61 lines pass the limit once a line is 13 high
  // (793).
  for (int line = 0; line < 60; ++line) tall += u"line\n";
  ScreenState(battle).mTileTooltipText = tall.c_str();
  Compose();
  EXPECT_EQ(battle->GetTooltipFont(0), kSmallFont);
  // The font is chosen anew by each Compose, so a short text brings back -1.
  ScreenState(battle).mTileTooltipText = u"";
  Compose();
  EXPECT_EQ(battle->GetTooltipFont(0), -1);

  // Elsewhere under the pointer the text is kept but not shown, except in force selection.
  battle->SetTooltipText(u"before", 0);
  state.underPointer = false;
  EXPECT_EQ(Compose(), u"Open");
  EXPECT_EQ(Shown(), u"before");
  state.phase = 2;
  Compose();
  EXPECT_EQ(Shown(), u"");  // force selection shows no terrain: an empty text
  PlaceUnit();
  EXPECT_EQ(Compose(), u"Walker\n");
  EXPECT_EQ(Shown(), u"Walker\n");
}

// A region's text goes straight to the display and the composed text stays empty, so here Compose
// and Shown differ on purpose.
TEST_F(BattleTooltipTest, ARegionUnderThePointerShowsItsOwnText) {
  CUITooltipRegions regions;
  tooltip.SetRegions(&regions);
  regions.AddRegion(100, 100, 50, 20, 0, u"Points won");
  input.pointerX = 120;
  input.pointerY = 110;
  input.screenWidth = 2048;
  input.screenHeight = 1536;
  EXPECT_EQ(Compose(), u"");
  EXPECT_EQ(Shown(), u"Points won");
  EXPECT_EQ(battle->mTooltipOffsetX, 64);
  EXPECT_EQ(battle->mTooltipOffsetY, 64);
  // Beside it, the tile.
  input.pointerX = 150;
  EXPECT_EQ(Compose(), u"Open");
  EXPECT_EQ(Shown(), u"Open");
}

TEST_F(BattleTooltipTest, DebugModeNamesTheTileTheUnitAndTheComputersTeam) {
  input.debugMode = true;
  EXPECT_EQ(Compose(), u"Open\n3, 4 (1)");
  // The printed ID is the side times 1000 plus the unit's index: side 1, unit 2 gives 1002.
  CUnit& unit = Unit(1, 2, 0, kX, kY);
  Tile().unit = &unit;
  unit.mTeam = 3;
  unit.mDestX = 7;
  unit.mDestY = 9;
  // Picked by the unit's side and its mTeam, 1 and 3; data in another team's entry would not reach
  // the text.
  MapAITeam& team = battle->GetMap()->mAITeams[1][3];
  team.a = 60;
  team.d[0] = 1;
  team.d[3] = 4;
  // Orders take four values each, so this is the first value of order 2. It prints in hex without
  // the leading zero, then as its bytes from high to low: 1,2,3,4.
  team.SetStateValue(AI_TEAM_ORDERS + 4 * 2, 0x01020304);
  EXPECT_EQ(Compose(), u"Walker (1002)\nOpen\n3, 4 (1)\nID: 1002 (TM:3)\nUDest: 7, 9\nTData: 1, 0, 0, 4\nTAggr: 60"
                       u"\nTO2: 1020304 = 1,2,3,4");
}

TEST_F(BattleTooltipTest, TheOneOrderASingleClickGivesAddsItsButtonsText) {
  // The tooltip is never given this button; the battle passed here and the id are its only link to
  // it.
  auto* button = new CUIObject(UIObjectId{static_cast<std::int32_t>(BATTLE_ORDER_BUTTON_ID)}, battle);
  button->SetTooltipText(u"Move here", 0);
  ScreenState(battle).mOrderChoices.resize(1);
  EXPECT_EQ(Compose(), u"Open");
  ScreenState(battle).mSingleClick = 1;
  EXPECT_EQ(Compose(), u"Open\nMove here");
  // With two orders on offer a single click no longer stands for one of them, so the button's text
  // goes away again.
  ScreenState(battle).mOrderChoices.resize(2);
  EXPECT_EQ(Compose(), u"Open");
}

TEST_F(BattleTooltipTest, ACoveredMapOrAPointerOffTheMapShowsNothing) {
  struct TCase {
    const char* name;
    std::function<void()> set;
    const char16_t* shown;
  };
  const TCase cases[] = {
      {"the map covered empties it", [this] { state.mapCovered = true; }, u""},
      {"off the map empties it", [this] { ScreenState(battle).mPointerTile[0] = -1; }, u""},
      {"over the minimap it stays", [this] { input.overMinimap = true; }, u"before"},
      {"a clean view for a movie stays",
       [this] {
         state.interfaceHidden = true;
         input.movieCapture = true;
       },
       u"before"},
  };
  for (const TCase& c : cases) {
    state = TBattleFrameState{};
    state.hasCombat = state.underPointer = true;
    input = TBattleTooltipInput{};
    ScreenState(battle).mPointerTile[0] = kX;
    // A marker text and the small font are set before each case: "before" tells a display left
    // alone from one that was emptied, and the font must return to -1 in both.
    battle->SetTooltipText(u"before", 0);
    battle->SetTooltipStyle(0, kSmallFont, 0);
    c.set();
    EXPECT_EQ(Compose(), u"") << c.name;
    EXPECT_EQ(Shown(), c.shown) << c.name;
    EXPECT_EQ(battle->GetTooltipFont(0), -1) << c.name;
  }
}

}  // namespace
