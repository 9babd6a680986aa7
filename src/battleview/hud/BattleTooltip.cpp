/*
 * Builds the battle tooltip's text each frame and hands it to layer 0 of the battle display.
 * Compose first deals with the cases that need no map text, then lets the Add methods append to
 * one string in turn: unit, terrain, coordinates, order text. Place measures the result, picks the
 * font and offset, and shows it. The helper script can replace the unit and terrain texts:
 * CallHelper empties the shared script string, runs the function, and ScriptText reads back what
 * it wrote.
 */
#include "battleview/hud/BattleTooltip.h"

#include "battle/BattleDisplay.h"
#include "battle/SyncSeedGuard.h"
#include "battle/seams/BattlePresenter.h"
#include "data/StringStore.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptStrings.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UITooltipRegions.h"
#include "world/content/TerrainTypes.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <cstdio>

namespace {

// Going through unsigned char keeps bytes above 127 from being sign-extended: 0xE9 becomes U+00E9,
// not U+FFE9.
std::u16string Widen(const char* text) {
  std::u16string out;
  for (const char* c = text; *c; ++c) out += static_cast<char16_t>(static_cast<unsigned char>(*c));
  return out;
}

std::u16string String(const char* tag) {
  return gStringStore ? std::u16string(gStringStore->GetString(tag)) : std::u16string();
}

void NewLineUnlessEmpty(std::u16string& text) {
  if (!text.empty()) text += u'\n';
}

// A tile's sight holds one byte for each of sides 0 to 3; side 2 reads bits 16 to 23, so
// 0x00020000 gives 2. Another side counts as seeing nothing, which also keeps the shift in range.
std::uint8_t SightOf(const MapTile& tile, std::int32_t side) {
  return side < 0 || side > 3 ? 0 : static_cast<std::uint8_t>(tile.sight >> (8 * side));
}

constexpr std::int32_t kFirstWreckTerrain = 32;

}  // namespace

CBattleTooltip::CBattleTooltip(CBattleDisplay& battle) : mBattle(battle) {
  // The handle refers to this object's own buffer, so it is registered once and released in the
  // destructor, and AddTerrain only rewrites the characters.
  mTerrainTagHandle = ScriptStringRegisterFixed(mTerrainTag);
}

CBattleTooltip::~CBattleTooltip() { ScriptStringRelease(mTerrainTagHandle); }

std::u16string CBattleTooltip::ScriptText() const {
  return mScriptString ? std::u16string(mScriptString->GetText()) : std::u16string();
}

std::int32_t CBattleTooltip::CallHelper(const char* function, const TScriptNamedValue* values) {
  // Emptied first, so that a function that writes nothing does not leave the previous call's lines
  // to be read as its own.
  if (mScriptString) mScriptString->Clear();
  // The pointer differs between the machines of a game: the FUNCTIONs must leave the
  // synchronised generator alone.
  CSyncSeedGuard guard(function);
  return mBattle.CallScriptFunction(function, mBattle.State().mHelpersScript, values);
}

void CBattleTooltip::Compose(const TBattleFrameState& state, const TBattleTooltipInput& input) {
  mLastTooltip.clear();
  // A covered map blanks the layer; the other cases that return below leave its text as it was.
  if (state.mapCovered) mBattle.SetTooltipText(u"", 0);
  // Resets the style each frame, so the small font Place may choose for a tall text does not carry
  // over to the next one.
  mBattle.SetTooltipStyle(0, -1, 0);
  if (state.mapCovered || input.overMinimap || (state.interfaceHidden && input.movieCapture)) return;

  // UI regions win over the map beneath them. Offsets are given for a 1024 by 768 screen and
  // scaled: at a width of 1280, 32 becomes 40. This path skips Place, so mLastTooltip stays empty.
  if (mRegions && mRegions->HitTest(input.pointerX, input.pointerY, nullptr)) {
    mBattle.mTooltipOffsetX = 32 * input.screenWidth / 1024;
    mBattle.mTooltipOffsetY = 32 * input.screenHeight / 768;
    CKString text;
    mRegions->GetTooltip(input.pointerX, input.pointerY, text);
    mBattle.SetTooltipText(text.GetText(), 0);
    return;
  }
  // A negative tile x means the pointer is off the map; the editor carries on, and the methods
  // below check the tile themselves.
  if (mBattle.State().mPointerTile[0] < 0 && !state.editor) {
    mBattle.SetTooltipText(u"", 0);
    return;
  }

  std::u16string text;
  // The order matters: AddUnit ends its text with a line break, so the terrain starts on a line of
  // its own.
  AddUnit(text, state, input);
  if (state.phase != 2) AddTerrain(text, state);
  AddCoordinates(text, state, input);
  AddOrderText(text);
  Place(text, state, input);
}

void CBattleTooltip::AddUnit(std::u16string& text, const TBattleFrameState& state, const TBattleTooltipInput& input) {
  const CBattleMap* map = mBattle.GetMap();
  const std::int32_t x = mBattle.State().mPointerTile[0];
  const std::int32_t y = mBattle.State().mPointerTile[1];
  if (!map || !map->IsOnMap(x, y)) return;
  const MapTile& tile = map->GetTile(x, y);
  if (state.phase != 2 && !state.editor) {
    // On a tile the viewer does not see, the unit is left out unless debug mode and shift are both
    // on outside multiplayer. Phase 2 and the editor skip this test.
    const bool seen = mBattle.IsTileSeenByViewer(x, y);
    if (!seen && !(input.debugMode && input.shift && !input.multiplayer)) return;
  }
  // A unit standing on the tile takes precedence over a wreck there.
  const CUnit* unit = tile.unit ? tile.unit : tile.wreck;
  if (!unit) return;

  // A helper that returns nonzero has supplied the text; zero, or no helper script, falls back to
  // the squad's name.
  std::int32_t supplied = 0;
  if (!state.editor && mBattle.State().mHelpersScript) {
    const TScriptNamedValue values[] = {
        {"SIDE", mBattle.State().mViewingSide}, {"UNIT", unit->GetId()}, {"TILEX", x}, {"TILEY", y}, {"", 0}};
    supplied = CallHelper("HELPER_UNIT_TOOLTIP", values);
    if (supplied != 0) text += ScriptText();
  }
  const CSquadTemplate* squad = nullptr;
  if (gSideArena) {
    KASSERT(unit->mSquadTemplate < gSideArena->mNumSquadTemplates && "index < mNumSquadTemplates");
    squad = &gSideArena->GetSquadTemplate(unit->mSquadTemplate);
  }
  if (supplied == 0 && squad && gStringStore) text += gStringStore->GetStringIndexed("IDS_UNITNAME", squad->mStringId);
  // The editor adds the cost only for units whose mReinforcement is 0.
  if (state.editor && unit->mReinforcement == 0 && squad) {
    text += u'(';
    text += String("IDS_UNIT_COST");
    text += u' ';
    text += Widen(std::to_string(squad->mCost).c_str());
    text += u')';
  }
  if (input.debugMode) text += Widen((" (" + std::to_string(unit->GetId()) + ")").c_str());
  text += u'\n';
}

void CBattleTooltip::AddTerrain(std::u16string& text, const TBattleFrameState& state) {
  const CBattleMap* map = mBattle.GetMap();
  // An empty map has no tile (0, 0) to fall back on below.
  if (!map || map->GetWidth() <= 0 || map->GetHeight() <= 0) return;
  const std::int32_t x = mBattle.State().mPointerTile[0];
  const std::int32_t y = mBattle.State().mPointerTile[1];
  const bool onMap = map->IsOnMap(x, y);
  const MapTile& tile = onMap ? map->GetTile(x, y) : map->GetTile(0, 0);
  // Without sight the tile's shownTerrain is named, so the tooltip does not give away the terrain
  // that is really there. A unit with mForceVisible makes its tile count as seen.
  const bool visible = SightOf(tile, mBattle.State().mViewingSide) != 0 || (tile.unit && tile.unit->mForceVisible);
  const std::int32_t terrain = visible ? tile.terrain : tile.shownTerrain;
  // The tag must be written before the helper runs, since TERRAINSTRING passes the handle of this
  // buffer. The unsigned cast sends a negative terrain past the row limit too, which leaves the
  // name empty.
  std::snprintf(mTerrainTag, sizeof mTerrainTag, "IDS_TERRAIN_%s",
                static_cast<std::uint32_t>(terrain) < MAX_TERRAIN_ROWS ? gTerrain.rows[terrain].name : "");

  std::int32_t supplied = 0;
  if (!state.editor && mBattle.State().mHelpersScript) {
    const TScriptNamedValue values[] = {{"SIDE", mBattle.State().mViewingSide},
                                        {"TERRAIN", terrain},
                                        {"TERRAINSTRING", static_cast<std::int32_t>(mTerrainTagHandle)},
                                        {"TILEX", x},
                                        {"TILEY", y},
                                        {"", 0}};
    supplied = CallHelper("HELPER_TERRAIN_TOOLTIP", values);
    if (supplied != 0) text += ScriptText();
  }
  if (supplied == 0) {
    text += String(mTerrainTag);
    if (terrain >= kFirstWreckTerrain) text += u" (" + String("IDS_TERRAIN_WRECK") + u")";
    // Measured at the tile's centre: tile (4, 7) is sampled at (4.5, 7.5), and a height of 1 or
    // more adds the hills text.
    if (map->GetHeightAt(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) >= 1.0f)
      text += String("IDS_TT_HILLS");
  }
  // This helper adds to the terrain text rather than replacing it, so it runs whatever the one
  // above returned, in the editor too. Its result is ignored; what counts is whether it wrote any
  // text.
  if (mBattle.State().mHelpersScript && onMap) {
    const TScriptNamedValue values[] = {
        {"SIDE", mBattle.State().mViewingSide}, {"TERRAIN", terrain}, {"TILEX", x}, {"TILEY", y}, {"", 0}};
    CallHelper("HELPER_TILE_TOOLTIP", values);
    const std::u16string lines = ScriptText();
    if (!lines.empty()) text += u"\n" + lines;
  }
}

void CBattleTooltip::AddCoordinates(std::u16string& text, const TBattleFrameState& state,
                                    const TBattleTooltipInput& input) {
  const std::int32_t x = mBattle.State().mPointerTile[0];
  const std::int32_t y = mBattle.State().mPointerTile[1];
  const std::string at = std::to_string(x) + ", " + std::to_string(y);
  // Players get the bare coordinates, and only with the option on. Debug mode and the editor add a
  // sight value, as in "12, 7 (2)".
  if (!input.debugMode && !state.editor) {
    if (!input.showTileCoordinates) return;
    NewLineUnlessEmpty(text);
    text += Widen(at.c_str());
    return;
  }
  const CBattleMap* map = mBattle.GetMap();
  const MapTile* tile = map && map->IsOnMap(x, y) ? &map->GetTile(x, y) : nullptr;
  NewLineUnlessEmpty(text);
  // The sight shown is that of the side to move, which can differ from the viewing side used for
  // the terrain.
  text += Widen((at + " (" + std::to_string(tile ? SightOf(*tile, mBattle.State().mSideToMove) : 0) + ")").c_str());
  if (x >= 0 && input.debugMode && tile && tile->unit) AddDebugUnit(text, *tile->unit);
}

void CBattleTooltip::AddDebugUnit(std::u16string& text, const CUnit& unit) {
  char line[96];
  std::snprintf(line, sizeof line, "\nID: %d (TM:%d)", unit.GetId(), unit.mTeam);
  text += Widen(line);
  const CBattleMap* map = mBattle.GetMap();
  // The team details below are read from side 1's records, so the unit must belong to that side
  // and its team must be a valid index.
  if (unit.mSide != 1 || !map || unit.mTeam < 0 || static_cast<std::uint32_t>(unit.mTeam) >= MAX_AI_TEAMS) return;
  const MapAITeam& team = map->mAITeams[1][unit.mTeam];
  std::snprintf(line, sizeof line, "\nUDest: %d, %d\nTData: %d, %d, %d, %d\nTAggr: %d", unit.mDestX, unit.mDestY,
                team.d[0], team.d[1], team.d[2], team.d[3], team.a);
  text += Widen(line);
  for (std::uint32_t slot = 0; slot < MAX_TEAM_ORDERS; ++slot) {
    // Team orders lie 4 apart in the state values, starting at AI_TEAM_ORDERS; a zero marks a slot
    // with nothing to print.
    const auto order = static_cast<std::uint32_t>(team.GetStateValue(AI_TEAM_ORDERS + 4 * slot));
    if (order == 0) continue;
    // Prints the order in hex, then its four bytes from the highest down: 0x01020304 gives
    // "1020304 = 1,2,3,4".
    std::snprintf(line, sizeof line, "\nTO%u: %X = %u,%u,%u,%u", slot, order, order >> 24, (order >> 16) & 0xFFu,
                  (order >> 8) & 0xFFu, order & 0xFFu);
    text += Widen(line);
  }
}

void CBattleTooltip::AddOrderText(std::u16string& text) {
  // The tile's own text appears only while mTargetX is negative.
  if (!mBattle.State().mTileTooltipText.IsEmpty() && mBattle.State().mTargetX < 0) {
    NewLineUnlessEmpty(text);
    text += mBattle.State().mTileTooltipText.GetText();
  }
  // The one order a single click gives: its button's text.
  if (mBattle.State().mOrderChoices.size() != 1 || !mBattle.State().mSingleClick) return;
  CUIManager* ui = GetUIManager();
  const CUIObject* button = ui ? ui->FindObjectById(UIObjectId{static_cast<std::int32_t>(BATTLE_ORDER_BUTTON_ID)}) : nullptr;
  if (!button || button->GetTooltipText(0).IsEmpty()) return;
  NewLineUnlessEmpty(text);
  text += button->GetTooltipText(0).GetText();
}

void CBattleTooltip::Place(const std::u16string& text, const TBattleFrameState& state,
                           const TBattleTooltipInput& input) {
  // Recorded before any test, so GetLastTooltip also returns a text that is not shown.
  mLastTooltip = text;
  if (text.empty()) {
    mBattle.SetTooltipText(u"", 0);
    return;
  }
  CUIManager* ui = GetUIManager();
  if (ui) {
    KernelRect box{0, 0, input.screenWidth, input.screenHeight};
    ui->MeasureText(text.c_str(), box, 0, ui->mTooltipFont);
    // On a screen 768 high, a text taller than 384 pixels switches to the small font.
    if (box.bottom - box.top > input.screenHeight / 2) mBattle.SetTooltipStyle(0, mSmallFont, 0);
  }
  std::int32_t dx = 30 * input.screenWidth / 1024;
  std::int32_t dy = 30 * input.screenHeight / 768;
  // With order choices open and mTargetX negative, the text drops further by the height of the
  // button bar. At a screen height of 1080 and a bar of 64, dy is 42 + 90 = 132.
  if (!mBattle.State().mOrderChoices.empty() && mBattle.State().mTargetX < 0) dy += input.unitButtonHeight * input.screenHeight / 768;
  mBattle.mTooltipOffsetX = dx;
  mBattle.mTooltipOffsetY = dy;
  // The offsets are set either way, but the text reaches the layer only when underPointer is set
  // or in phase 2.
  if (state.underPointer || state.phase == 2) mBattle.SetTooltipText(text.c_str(), 0);
}
