// Battle overlay, icon, tile-display and camera built-ins: what the battle screen shows for
// scripts (tooltips and order icons offered by CHECK_ FUNCTIONs, unit icons in scenario UI,
// the tile display and textured quads on tiles) and a handful of its switches (the transient
// value, the millisecond timer, the has-been-ordered mark, the update-all flag, the tile
// display's switch-off and the camera position).
#include "builtins/BuiltinBattle.h"
#include "builtins/BuiltinText.h"

#include "battle/seams/BattleClock.h"
#include "battle/seams/BattleUI.h"
#include "kernel/files/KernelPath.h"
#include "script/ScriptStrings.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"
#include "world/units/Unit.h"

#include <cstdio>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr const char* kTileDisplayFolder = "DATA/UI/TEXTURES/BATTLE";
constexpr const char* kTileQuadFolder = "DATA/UI/TEXTURES";
// Keeps the low 28 bits, so the count given to scripts is never negative and starts again from 0
// after 268,435,456 ms, a little over three days. A script that subtracts two readings has to
// allow for that.
constexpr uint32_t kTimingMask = 0x0FFFFFFFu;
// Unit icon sheets hold 8 x 8 icons, 125 thousandths a side.
constexpr int32_t kIconCell = 125;
constexpr int32_t kIconColumns = 8;

int32_t SetUITooltipColour(TBuiltinCall& call) {
  // Outside a battle BuiltinBattle gives null and the call does nothing. The other display calls
  // here follow the same pattern, and the readers give 0.
  if (CBattleDisplay* battle = BuiltinBattle()) battle->SetUITooltipColour(BuiltinColour(call.Text(0)));
  return 0;
}

int32_t AddTileTooltip(TBuiltinCall& call) {
  // The text is not an argument: it is taken from the handler's UI string 0, which must hold the
  // wanted text before this call.
  if (CBattleDisplay* battle = BuiltinBattle()) battle->AddTileTooltip(call.handler.mUIStrings[0]);
  return 0;
}

int32_t SetTileTooltipColour(TBuiltinCall& call) {
  if (CBattleDisplay* battle = BuiltinBattle()) battle->SetTooltipColour(BuiltinColour(call.Text(0)), 0);
  return 0;
}

int32_t AllowUISingleClick(TBuiltinCall&) {
  // Only switches single click on. No built-in in this family switches it off again.
  if (CBattleDisplay* battle = BuiltinBattle()) battle->Orders().SetSingleClick(true);
  return 0;
}

int32_t SetIconPriority(TBuiltinCall& call) {
  if (CBattleDisplay* battle = BuiltinBattle()) battle->Orders().SetIconPriority(call[0]);
  return 0;
}

// Null when there is no unit, no arena, or a template index past the arena's count. The index is
// tested before GetSquadTemplate is called with it, so callers have just the null to handle.
const CSquadTemplate* UnitSquad(const CUnit* unit) {
  if (!unit || !gSideArena || unit->mSquadTemplate >= gSideArena->mNumSquadTemplates) return nullptr;
  return &gSideArena->GetSquadTemplate(unit->mSquadTemplate);
}

int32_t GetUnitIcon(TBuiltinCall& call) {
  const CSquadTemplate* squad = UnitSquad(BuiltinUnit(call[0]));
  if (!squad) {
    call.handler.Warning("Invalid unit id: %d", call[0]);
    // The script expects a string from this call, so even a bad unit id yields a texture name and
    // not 0.
    return static_cast<int32_t>(ScriptStringTransient("bad_texture.tga"));
  }
  return static_cast<int32_t>(ScriptStringTransient(squad->mIconName));
}

int32_t GetUnitStringID(TBuiltinCall& call) {
  const CSquadTemplate* squad = UnitSquad(BuiltinUnit(call[0]));
  // A bad unit gives 0 without a warning, unlike GetUnitIcon.
  return squad ? squad->mStringId : 0;
}

// An optional colour text; white when it is left out.
uint32_t OptionalColour(TBuiltinCall& call, int32_t i) { return call.Has(i) ? BuiltinColour(call.Text(i)) : kWhite; }

int32_t RenderUnitIcon(TBuiltinCall& call) {
  if (!BuiltinUnit(call[0])) {
    // The area is in thousandths, so 0 to 1000 covers the whole image. With no unit nothing is
    // drawn, but the area is still set to the whole image, replacing whatever it held.
    call.handler.mImageArea = KernelRect{0, 0, 1000, 1000};
    return 0;
  }
  // No texture name is given here; the unit id goes in the last argument instead.
  // RenderFromUnitIcons does the reverse, with a sheet name and -1.
  call.handler.RenderImage(call[1], call[2], call[3], call[4], OptionalColour(call, 5), nullptr, nullptr, call[0]);
  return 0;
}

// One icon of the sheet of the unit's side (sheet 2 for odd teams of side 0): column icon % 8,
// row icon row * 2 + icon / 8 + 2.
int32_t RenderFromUnitIcons(TBuiltinCall& call) {
  const CUnit* unit = BuiltinUnit(call[0]);
  if (!unit) {
    call.handler.mImageArea = KernelRect{0, 0, 1000, 1000};
    return 0;
  }
  // A variant has 16 icons, two rows of 8. Any number outside 0 to 15 falls back to icon 0 without
  // a warning.
  int32_t icon = call[1] < 0 || call[1] > 15 ? 0 : call[1];
  int32_t column = icon % kIconColumns;
  // Icon 10 of variant 1 is in column 2 and row 1 * 2 + 1 + 2 = 5, so its area runs from 250 to
  // 375 across and 625 to 750 down. Rows 0 and 1 are skipped, and variants 0 to 2 fill rows 2 to
  // 7, the last of the sheet.
  int32_t row = unit->mTextureVariant * 2 + icon / kIconColumns + 2;
  call.handler.mImageArea = KernelRect{column * kIconCell, row * kIconCell, (column + 1) * kIconCell, (row + 1) * kIconCell};
  // The team matters only off side 1: team 3 of side 0 uses sheet 2, while team 3 of side 1 uses
  // sheet 1.
  int32_t sheet = unit->mSide == 1 ? 1 : (unit->mTeam & 1) ? 2 : 0;
  char name[16];
  // The name is 14 characters and a terminator for a one-digit sheet, which fits the 16 bytes. A
  // longer base name or a two-digit sheet needs a new look at the size.
  std::snprintf(name, sizeof name, "UNITICONS%d.TGA", sheet);
  // The position, size and colour arguments sit one place later than in RenderUnitIcon, because
  // argument 1 is the icon number.
  call.handler.RenderImage(call[2], call[3], call[4], call[5], OptionalColour(call, 6), name, nullptr, -1);
  return 0;
}

// The member pointer picks the edge, so the four getters below share one null check and one source
// rectangle.
int32_t ScenarioUIEdge(int32_t KernelRect::*edge) {
  CBattleDisplay* battle = BuiltinBattle();
  return battle ? battle->State().mScenarioUIRect.*edge : 0;
}

int32_t GetUIDisplayLeft(TBuiltinCall&) { return ScenarioUIEdge(&KernelRect::left); }
int32_t GetUIDisplayRight(TBuiltinCall&) { return ScenarioUIEdge(&KernelRect::right); }
int32_t GetUIDisplayTop(TBuiltinCall&) { return ScenarioUIEdge(&KernelRect::top); }
int32_t GetUIDisplayBottom(TBuiltinCall&) { return ScenarioUIEdge(&KernelRect::bottom); }

int32_t ShowTileDisplay(TBuiltinCall&) {
  if (CBattleDisplay* battle = BuiltinBattle()) battle->SetTileDisplay(true);
  return 0;
}

int32_t HideTileDisplay(TBuiltinCall&) {
  if (CBattleDisplay* battle = BuiltinBattle()) battle->SetTileDisplay(false);
  return 0;
}

// A texture named by a script: a plain file name, looked up in the folder; 0 after a warning
// for any other name.
uint32_t ScriptTexture(TBuiltinCall& call, CBattleDisplay& battle, const char* name, const char* folder) {
  // A refused name never reaches FindTexture. The 0 returned stands for no texture, which
  // DrawUITile tests for before it adds a quad.
  if (!KernelIsPlainFileName(name)) {
    call.handler.Warning("Invalid texture name: %s", name);
    return 0;
  }
  return battle.UI().FindTexture(folder, name);
}

int32_t SetTileDisplayTexture(TBuiltinCall& call) {
  CBattleDisplay* battle = BuiltinBattle();
  const char* name = call.Text(1);
  // The index is tested before the battle pointer, so a bad one is reported even when there is no
  // battle.
  if (call[0] < 0 || call[0] >= static_cast<int32_t>(TILE_DISPLAY_TEXTURES)) {
    call.handler.Warning("Invalid index: %d (%s)", call[0], name);
    return 0;
  }
  // A refused name does not stop the call: its 0 is passed on as the texture for this index.
  if (battle) battle->SetTileDisplayTexture(call[0], ScriptTexture(call, *battle, name, kTileDisplayFolder));
  return 0;
}

int32_t GetTileDisplay(TBuiltinCall&) {
  CBattleDisplay* battle = BuiltinBattle();
  return battle && battle->State().mTileDisplayOn ? 1 : 0;
}

int32_t ClearTileDisplayFlags(TBuiltinCall&) {
  if (CBattleMap* map = CBattleScriptHandler::Map()) map->ClearTileMarks();
  return 0;
}

// The tile keeps value + 1 in its display bits: 0 is off, 1 to 4 a texture.
int32_t SetTileDisplayFlag(TBuiltinCall& call) {
  int32_t x = call[0], y = call[1], value = call[2];
  if (!CBattleScriptHandler::IsTileInMap(x, y)) {
    call.handler.Warning("Tile off map: %d, %d", x, y);
    return 0;
  }
  // A bad value is not refused. After the warning it becomes -1, so the tile's display is switched
  // off.
  if (value < -1 || value > 3) {
    call.handler.Warning("Invalid flag value: %d", value);
    value = -1;
  }
  // Reached only for a tile that IsTileInMap accepted; keep that test ahead of this fetch.
  MapTile& tile = CBattleScriptHandler::Map()->GetTile(x, y);
  // The mark byte holds other bits too, so only the display bits are cleared and refilled. A value
  // of 2 is kept as 3 and a value of -1 as 0. The range check above keeps the sum within 0 to 4,
  // so it cannot spill into neighbouring bits.
  tile.mark = static_cast<uint8_t>((tile.mark & ~TILE_DISPLAY_MASK) | ((value + 1) << TILE_DISPLAY_SHIFT));
  return 0;
}

// Texture coordinates in ten-thousandths, (0, 0) to (1, 1) unless given.
int32_t DrawUITile(TBuiltinCall& call) {
  int32_t x = call[1], y = call[2];
  if (!CBattleScriptHandler::IsTileInMap(x, y)) {
    call.handler.Warning("Tile off map: %d,%d", x, y);
    return 0;
  }
  CBattleDisplay* battle = BuiltinBattle();
  if (!battle) return 0;
  char name[260];
  BuiltinTextureName(call.Text(0), name);
  uint32_t texture = ScriptTexture(call, *battle, name, kTileQuadFolder);
  if (texture == 0) return 0;
  // Each coordinate falls back on its own, so a script may give just the first corner and leave
  // the second at (1, 1). A given 2500 becomes 0.25.
  auto coordinate = [&](int32_t i, float fallback) {
    return call.Has(i) ? static_cast<float>(call[i]) / 10000.0f : fallback;
  };
  uint32_t colour = kWhite;
  if (call.Has(7)) colour = BuiltinColour(call.Text(7));
  battle->UI().AddTileQuad(texture, x, y, 0, coordinate(3, 0.0f), coordinate(4, 0.0f), coordinate(5, 1.0f),
                           coordinate(6, 1.0f), colour);
  return 0;
}

int32_t GetTransientFlag(TBuiltinCall&) {
  CBattleDisplay* battle = BuiltinBattle();
  return battle ? battle->State().mTransient : 0;
}

int32_t SetTransientFlag(TBuiltinCall& call) {
  if (CBattleDisplay* battle = BuiltinBattle()) battle->SetTransient(call[0]);
  return 0;
}

// From the start tile as the sight pass looks: from the ground of the tile, out of its walls.
int32_t GetUnitLOSAtTile(TBuiltinCall& call) {
  // The unit only has to exist. Its position and side play no part in the result, which depends on
  // the two tiles given.
  if (!BuiltinUnit(call[0])) {
    call.handler.Warning("Invalid unit index: %d", call[0]);
    return 0;
  }
  int32_t sx = call[1], sy = call[2], ex = call[3], ey = call[4];
  // Both ends must be on the map before the map is asked for a line between them.
  if (!CBattleScriptHandler::IsTileInMap(sx, sy) || !CBattleScriptHandler::IsTileInMap(ex, ey)) {
    call.handler.Warning("Invalid tile(s): %d, %d -> %d,%d", sx, sy, ex, ey);
    return 0;
  }
  return CBattleScriptHandler::Map()->HasLineOfSight(sx, sy, ex, ey, 1, 1) ? 1 : 0;
}

int32_t GetTimingCount(TBuiltinCall&) {
  CBattleDisplay* battle = BuiltinBattle();
  return battle ? static_cast<int32_t>(battle->Clock().GetTimeMs() & kTimingMask) : 0;
}

int32_t SetHasBeenOrdered(TBuiltinCall& call) {
  CUnit* unit = BuiltinUnit(call[0]);
  if (!unit) {
    call.handler.Warning("Invalid unit index: %d", call[0]);
    return 0;
  }
  // Sets the mark only; there is no call in this family that clears it.
  unit->mActed = 1;
  return 0;
}

int32_t GetUpdateAllFlag(TBuiltinCall&) {
  const CCombat* combat = CombatOrNull();
  return combat && combat->mUpdateAll ? 1 : 0;
}

int32_t SetUpdateAllFlag(TBuiltinCall& call) {
  // Values other than 0 and 1 are refused, and the flag keeps its old state.
  if (call[0] != 0 && call[0] != 1) {
    call.handler.Warning("Invalid flag value: %d", call[0]);
    return 0;
  }
  if (CCombat* combat = CombatOrNull()) combat->mUpdateAll = static_cast<uint8_t>(call[0]);
  return 0;
}

int32_t SetAutoOffTileDisplay(TBuiltinCall& call) {
  // The sense is turned round: a script asks for automatic switch-off, while the display is told
  // whether to keep showing. So 0 means keep it on, and any other value lets it go off.
  if (CBattleDisplay* battle = BuiltinBattle()) battle->KeepTileDisplayOn(call[0] == 0);
  return 0;
}

// The camera looks at the tile's centre at once; a tile off the map leaves it where it is.
int32_t SetCameraPosition(TBuiltinCall& call) {
  CBattleDisplay* battle = BuiltinBattle();
  if (!battle || !CBattleScriptHandler::IsTileInMap(call[0], call[1])) return 0;
  // Whole coordinates are a tile's corner, so half a tile is added on each axis: tile (10, 4)
  // gives the target (10.5, 4.5).
  battle->CameraMoves().SetCameraTarget(static_cast<float>(call[0]) + 0.5f, static_cast<float>(call[1]) + 0.5f);
  return 0;
}

const TBuiltinBinding kBindings[] = {
    {"SetUITooltipColour", SetUITooltipColour},
    {"AddTileTooltip", AddTileTooltip},
    {"SetTileTooltipColour", SetTileTooltipColour},
    {"AllowUISingleClick", AllowUISingleClick},
    {"SetIconPriority", SetIconPriority},
    {"GetUnitIcon", GetUnitIcon},
    {"GetUnitStringID", GetUnitStringID},
    {"RenderUnitIcon", RenderUnitIcon},
    {"RenderFromUnitIcons", RenderFromUnitIcons},
    {"GetUIDisplayLeft", GetUIDisplayLeft},
    {"GetUIDisplayRight", GetUIDisplayRight},
    {"GetUIDisplayTop", GetUIDisplayTop},
    {"GetUIDisplayBottom", GetUIDisplayBottom},
    {"ShowTileDisplay", ShowTileDisplay},
    {"HideTileDisplay", HideTileDisplay},
    {"SetTileDisplayTexture", SetTileDisplayTexture},
    {"GetTileDisplay", GetTileDisplay},
    {"ClearTileDisplayFlags", ClearTileDisplayFlags},
    {"SetTileDisplayFlag", SetTileDisplayFlag},
    {"DrawUITile", DrawUITile},
    {"GetTransientFlag", GetTransientFlag},
    {"SetTransientFlag", SetTransientFlag},
    {"GetUnitLOSAtTile", GetUnitLOSAtTile},
    {"GetTimingCount", GetTimingCount},
    {"SetHasBeenOrdered", SetHasBeenOrdered},
    {"GetUpdateAllFlag", GetUpdateAllFlag},
    {"SetUpdateAllFlag", SetUpdateAllFlag},
    {"SetAutoOffTileDisplay", SetAutoOffTileDisplay},
    {"SetCameraPosition", SetCameraPosition},
};
// Built from the table above, so it has to stay below it.
const CBuiltinFamily kFamily(kBindings);

}  // namespace
