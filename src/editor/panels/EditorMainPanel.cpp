/*
 * Fills the scenario editor's set and item lists, labels and tooltips from the battle screen's
 * editor state and the map. Refresh is the full pass: points, side buttons and title, then
 * FillSetList, which chooses by tool what the lists hold and calls the matching filler. Filling
 * also writes back: the set or item that ends up selected is stored through EditMode(), so a
 * refill can change what the editor has in hand. A row's data carries an index or filter value and
 * must not be confused with its row number. RefreshPoints ends in UpdateCoopPointsPanel, which
 * OnCoopCommand also calls after handling one of its controls.
 */
#include "editor/panels/EditorMainPanel.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/BattleInput.h"
#include "battle/seams/GameContext.h"
#include "data/StringStore.h"
#include "editor/panels/EditorPanelState.h"
#include "editor/EditorStrings.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UITextMeasurer.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIListBox.h"
#include "ui/widgets/UIWidgetTextures.h"
#include "world/content/ObjectManager.h"
#include "world/content/TerrainTypes.h"
#include "world/content/TileSets.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <algorithm>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The squad type rows of the unit tool: data 0x1000000 + the type, at most this many.
constexpr std::int32_t kSquadTypeRow = 0x1000000;
constexpr std::int32_t kMaxSquadTypeRows = 32;
// The co-op split's steps, and with Shift.
constexpr std::int32_t kCoopStep = 100;
constexpr std::int32_t kCoopFineStep = 10;

// Asks for the manager on each call and keeps no pointer. The helpers below go through here, so
// none of them tests for a missing manager.
CUIManager& Manager() {
  CUIManager* ui = GetUIManager();
  if (!ui) KernelFatalError("The scenario editor has no UI manager", __FILE__, __LINE__);
  return *ui;
}

// The cast gives null for a missing object and also for one that is not a list box, so SetList and
// TileList treat both as missing.
CUIListBox* FindList(const char* name) { return dynamic_cast<CUIListBox*>(Manager().FindObject(name)); }

std::int32_t Font(const char* name) { return Manager().TextMeasurer().FindFont(name); }

void SetText(const char* object, const std::u16string& text) { Manager().SetObjectText(object, text.c_str()); }
void SetTooltip(const char* object, const std::u16string& text) { Manager().SetObjectTooltip(object, text.c_str()); }

std::u16string Number(std::int32_t value) { return EditorWide(std::to_string(value)); }

// "<points tooltip>\n<total cost> <cost>"
std::u16string PointsTooltip(std::int32_t cost) {
  return EditorString("IDS_SCEN_TT_POINTS") + u"\n" + EditorString("IDS_TT_TOTAL_COST") + u" " + Number(cost);
}

bool NameIs(const CUIObject& control, const char* name) { return KernelStricmp(control.GetName(), name) == 0; }

}  // namespace

std::u16string EditorUnitRowText(const std::u16string& name, std::int32_t cost) {
  return name + u" (" + Number(cost) + u")";
}

// With a count of 3, the row "Rifles (120)" from EditorUnitRowText becomes "3x Rifles (120)".
std::u16string EditorOnMapRowText(std::int32_t count, const std::u16string& row) { return Number(count) + u"x " + row; }

// Rebuilds the list: the rows are copied out, the list is cleared, and each row goes back in the
// same order, so the index saved before clearing still names the same row. The prefix is put
// before whatever text a row has, so rows already marked would get a second one; call this on
// freshly filled rows.
void MarkRowsOnMap(CUIListBox& list, const std::function<std::int32_t(std::int32_t data)>& count) {
  std::vector<CUIListBoxItem> rows;
  for (std::int32_t row = 0; row < list.GetItemCount(); ++row) rows.push_back(list.GetItem(row));
  const std::int32_t selected = list.GetSelectedIndex();
  list.Clear();
  for (CUIListBoxItem& row : rows) {
    const std::int32_t used = count(row.data);
    if (used > 0) {
      row.text = EditorOnMapRowText(used, row.text.GetText()).c_str();
      row.colour = EDITOR_ROW_ON_MAP;
    }
    // An empty tooltip goes back as null, which is also what the fillers pass for a row without
    // one.
    list.AddItem(row.text.GetText(), row.data, row.colour, row.icon, row.tooltip.IsEmpty() ? nullptr : row.tooltip.GetText());
  }
  list.SetSelected(selected);
}

CUIListBox& CEditorMainPanel::SetList() {
  CUIListBox* list = FindList("ScenEdSetList");
  if (!list) KernelFatalError("Missing ScenEdSetList object", __FILE__, __LINE__);
  return *list;
}

CUIListBox& CEditorMainPanel::TileList() {
  CUIListBox* list = FindList("ScenEdTileList");
  if (!list) KernelFatalError("Missing ScenEdTileList object", __FILE__, __LINE__);
  return *list;
}

bool CEditorMainPanel::Advanced() const { return mBattle.Game().GetOption("EditorAdvancedMode") != 0; }

// Without a map only the generic style passes, and without tile sets only the map's own style
// does.
bool CEditorMainPanel::OffersStyle(std::uint32_t style) const {
  if (Advanced()) return true;
  const CBattleMap* map = mBattle.GetMap();
  return (map && style == map->GetStyleIndex()) || (gTileSets && style == gTileSets->GetGenericStyle());
}

// A side outside the battle's range, or a missing side arena, costs 0. The sum covers units in the
// battle, while the "Nx" marks of the unit list count the map's placements.
std::int32_t CEditorMainPanel::SideCost(std::int32_t side, std::int32_t team) const {
  if (!gSideArena || side < 0 || side >= static_cast<std::int32_t>(MAX_BATTLE_SIDES)) return 0;
  const CSide& units = mBattle.GetSide(static_cast<std::uint32_t>(side));
  std::int32_t cost = 0;
  for (std::uint32_t i = 0; i < units.mUnitCount; ++i) {
    const CUnit& unit = units.mUnits[i];
    // Shifting out the lowest bit lets units with mReinforcement 0 or 1 count; a value of 2 or
    // more leaves the unit out.
    if ((unit.mReinforcement >> 1) != 0 || unit.IsCarried()) continue;
    if (team >= 0 && unit.mTeam != team) continue;
    // A unit whose template index is past the arena's table adds nothing to the sum.
    if (unit.mSquadTemplate < gSideArena->GetSquadTemplateCount())
      cost += gSideArena->GetSquadTemplate(unit.mSquadTemplate).mCost;
  }
  return cost;
}

void CEditorMainPanel::Refresh() {
  CUIManager& ui = Manager();
  ui.ShowObject("ScenEdCarryoverMode", mBattle.Game().GetMissionCount() > 0, true);
  RefreshPoints();
  UpdateSideButtons();

  std::u16string title = EditorWide(mBattle.GetScenarioName());
  // With 12 units on side 0 and 8 on side 1, the part in brackets ends in "12+8".
  title += u" (" + EditorString("IDS_EDITOR_UNITS") + u":" + Number(static_cast<std::int32_t>(mBattle.GetSide(0).mUnitCount)) +
           u"+" + Number(static_cast<std::int32_t>(mBattle.GetSide(1).mUnitCount)) + u")";
  SetText("ScenEdTitle", title);

  FillSetList();
  const std::int32_t tool = mBattle.State().mEditorTool;
  if (tool != EDITOR_TOOL_UNITS) ui.HideScreen("ScenEdSquadTex");
  // FillSetList empties the set list for these two tools but does not touch the item list, so the
  // previous tool's items would stay without this.
  if (tool == EDITOR_TOOL_TEXT_MARKERS || tool == EDITOR_TOOL_REINFORCEMENTS) TileList().Clear();
  if (tool != EDITOR_TOOL_TEXT_MARKERS) {
    if (ui.FindObject("ScenEdText")) ui.HideScreen("ScenEdText");
  }
  if (tool != EDITOR_TOOL_REINFORCEMENTS) {
    if (ui.FindObject("ScenEdReinf")) ui.HideScreen("ScenEdReinf");
  }
}

// Clears the set list first, then handles one tool per branch. The scenario tool fills only the
// item list, so its set list stays empty, as it does for a tool with no branch here.
void CEditorMainPanel::FillSetList() {
  CUIListBox& sets = SetList();
  sets.Clear();
  const std::int32_t tool = mBattle.State().mEditorTool;
  if (tool == EDITOR_TOOL_TILES) {
    for (std::uint32_t i = 0; gTileSets && i < gTileSets->GetSetCount(); ++i) {
      const TTileSet& set = gTileSets->GetSet(i);
      // Advanced mode offers each set at once. Otherwise one def of an offered style is enough,
      // and a set without defs is left out.
      bool offered = Advanced();
      for (std::uint32_t d = 0; !offered && d < set.defCount; ++d)
        offered = OffersStyle(gTileSets->GetDef(set.firstDef + d).style);
      if (!offered) continue;
      sets.AddItem(EditorTagOr("IDS_T_%s", set.name).c_str(), static_cast<std::int32_t>(i), 0, TUITexture{}, nullptr);
    }
    // Rows are matched by their data because skipped sets shift the row numbers: if only sets 0
    // and 2 are offered, set 2 is in row 1. When the current set is not listed, the first row is
    // taken and the editor state is changed to match it.
    std::int32_t selected = -1;
    for (std::int32_t row = 0; row < sets.GetItemCount(); ++row)
      if (sets.GetItem(row).data == mBattle.State().mEditorSet) selected = row;
    if (selected < 0 && sets.GetItemCount() > 0) {
      selected = 0;
      mBattle.EditMode().SetEditorSet(sets.GetItem(0).data);
    }
    sets.SetSelected(selected);
    // With no row to fall back on, mEditorSet may still lie outside the table. Set 0 is passed
    // then, and FillTerrainTileList checks that against the set count as well.
    const bool inRange = gTileSets && mBattle.State().mEditorSet >= 0 &&
                         static_cast<std::uint32_t>(mBattle.State().mEditorSet) < gTileSets->GetSetCount();
    FillTerrainTileList(inRange ? mBattle.State().mEditorSet : 0);
    return;
  }
  if (tool == EDITOR_TOOL_OBJECTS) {
    for (std::uint32_t i = 0; gObjectManager && i < gObjectManager->mSetCount; ++i) {
      const CObjectSet& set = gObjectManager->mSets[i];
      if (!OffersStyle(set.style)) continue;
      sets.AddItem(EditorTagOr("IDS_O_%s", set.name).c_str(), static_cast<std::int32_t>(i), 0, TUITexture{}, nullptr);
    }
    // Unlike the tile tool, this one goes back to the first offered set on each refill, whatever
    // set was current.
    if (sets.GetItemCount() > 0) {
      sets.SetSelected(0);
      mBattle.EditMode().SetEditorSet(sets.GetItem(0).data);
      FillObjectTileList(mBattle.State().mEditorSet);
    } else {
      TileList().Clear();
    }
    return;
  }
  if (tool == EDITOR_TOOL_UNITS) {
    // Data 0 is the filter value that FillUnitTileList reads as no filter.
    sets.AddItem(EditorString("IDS_SHOW_ALL").c_str(), 0, 0, TUITexture{}, nullptr);
    sets.SetSelected(0);
    // The side arena names the squad types of the terrain table.
    const auto types = static_cast<std::int32_t>(gTerrain.squadTypeCount);
    for (std::int32_t type = 0; gSideArena && type < kMaxSquadTypeRows && type < types; ++type) {
      const char* name = gSideArena->GetSquadTypeName(static_cast<std::uint32_t>(type));
      // The first type without a name ends the rows, so named types after a gap are not listed.
      if (!name || !*name) break;
      // The high byte 1 tells a type filter from 0, "show all", even for type 0. Type 5 gives
      // 0x1000005, and FillUnitTileList gets 1 back from the top byte and 5 from the lowest.
      const std::int32_t data = kSquadTypeRow + type;
      sets.AddItem(EditorTagOr("IDS_SQUAD_TYPE_%s", name).c_str(), data, 0, TUITexture{}, nullptr);
      if (data == mBattle.State().mEditorSquadFilter) sets.SetSelected(sets.GetItemCount() - 1);
    }
    FillUnitTileList(mBattle.State().mEditorSide, mBattle.State().mEditorSquadFilter);
    return;
  }
  if (tool == EDITOR_TOOL_SCENARIOS) {
    FillScenarioList();
    CUIListBox& items = TileList();
    // FillScenarioList selects nothing itself, so the first row is chosen here; an empty list
    // leaves the editor's current item as it was.
    if (items.GetItemCount() > 0) {
      items.SetSelected(0);
      mBattle.EditMode().SetEditorTileDef(items.GetItem(0).data);
    }
  }
  // The bonus tool's list is the side panels'; the text and reinforcement tools list nothing.
}

void CEditorMainPanel::FillTerrainTileList(std::int32_t set) {
  CUIListBox& list = TileList();
  list.Clear();
  list.SetFont(Font("SmoothFont"));
  // The list keeps the row callback after this method returns, so it captures the battle screen
  // and not the panel, and the battle screen must outlive that use. The other fillers set the
  // callback to null, or their data would be drawn as tile indexes.
  CBattleDisplay& battle = mBattle;
  list.SetRowCallback([&battle](CUIListBox&, const CUIListBoxItem* item, KernelRect& rect, std::int32_t mode, std::int32_t) {
    return battle.DrawTileListItem(item ? item->data : -1, rect, static_cast<std::uint32_t>(mode));
  });
  if (gTileSets && set >= 0 && static_cast<std::uint32_t>(set) < gTileSets->GetSetCount()) {
    const TTileSet& chosen = gTileSets->GetSet(static_cast<std::uint32_t>(set));
    std::vector<std::uint8_t> groupsListed;
    for (std::uint32_t d = 0; d < chosen.defCount; ++d) {
      // Row data is an index into the defs of all sets: the fourth def of a set with firstDef 40
      // has data 43.
      const std::uint32_t index = chosen.firstDef + d;
      const TTileDef& def = gTileSets->GetDef(index);
      // Outside advanced mode a nonzero group is shown by its first def of an offered style, while
      // defs of group 0 are each listed. Groups 0, 4, 4, 0 thus give three rows. The style test
      // comes first so that a def that is not offered cannot use up its group's row.
      if (!Advanced()) {
        if (!OffersStyle(def.style)) continue;
        if (def.group != 0) {
          if (std::find(groupsListed.begin(), groupsListed.end(), def.group) != groupsListed.end()) continue;
          groupsListed.push_back(def.group);
        }
      }
      // The second text names the terrain of the tile's first used cell.
      std::u16string terrain;
      // The search goes on past untextured cells and cells whose terrain is outside the table; if
      // none fits, the text stays empty.
      for (std::uint32_t c = 0; c < TILE_DEF_SIZE * TILE_DEF_SIZE && terrain.empty(); ++c) {
        const TTileCell& cell = def.Cell(c % TILE_DEF_SIZE, c / TILE_DEF_SIZE);
        if ((cell.flags & TILE_CELL_TEXTURED) && cell.terrain < gTerrain.rowCount)
          terrain = EditorTagOr("IDS_TERRAIN_%s", gTerrain.rows[cell.terrain].name);
      }
      list.AddItem(EditorTagOr2("IDS_T_%s_%s", chosen.name, def.name, def.name).c_str(), static_cast<std::int32_t>(index),
                   0, TUITexture{}, terrain.c_str());
    }
  }
  // An empty list sets item 0 and selects no row.
  mBattle.EditMode().SetEditorTileDef(list.GetItemCount() > 0 ? list.GetItem(0).data : 0);
  mBattle.EditMode().ResetEditorBrushRotation();
  list.SetSelected(list.GetItemCount() > 0 ? 0 : -1);
}

void CEditorMainPanel::FillObjectTileList(std::int32_t set) {
  CUIListBox& list = TileList();
  list.Clear();
  list.SetRowCallback(nullptr);
  list.SetFont(Font("SmallFont"));
  // Leaving here keeps the list empty and the editor's current item unchanged.
  if (!gObjectManager || set < 0 || static_cast<std::uint32_t>(set) >= gObjectManager->mSetCount) return;
  const CObjectSet& chosen = gObjectManager->mSets[set];
  for (std::uint32_t i = 0; i < chosen.defCount; ++i) {
    const CObjectDef& def = gObjectManager->mDefs[chosen.firstDef + i];
    list.AddItem(EditorTagOr2("IDS_O_%s_%s", chosen.name, def.name, def.name).c_str(),
                 static_cast<std::int32_t>(chosen.firstDef + i), 0, TUITexture{}, nullptr);
  }
  // A row below 0 or past the end becomes the last one. No def is skipped above, so the row number
  // is also the offset from firstDef: row 3 of a set starting at 40 stores 43.
  std::int32_t row = list.GetSelectedIndex();
  if (row < 0 || row >= list.GetItemCount()) row = list.GetItemCount() - 1;
  list.SetSelected(row);
  mBattle.EditMode().SetEditorTileDef(static_cast<std::int32_t>(chosen.firstDef) + std::max(row, 0));
}

void CEditorMainPanel::FillUnitTileList(std::int32_t side, std::int32_t filter) {
  CUIListBox& list = TileList();
  list.Clear();
  list.SetRowCallback(nullptr);
  list.SetFont(Font("Default"));
  const CBattleMap* map = mBattle.GetMap();
  // Keeps the side within the two entries that the map's per-side arrays are indexed with here.
  side &= 1;
  const std::int32_t army = map ? map->mSideId[side] : side;
  // The range test is needed because shifting a 32-bit value by a negative count or by 32 or more
  // is undefined. An army outside it gets mask 0, which matches no template unless all sides are
  // shown.
  const std::uint32_t sideBit = army >= 0 && army < 32 ? 1u << army : 0u;
  const bool allSides = mBattle.State().mEditorUnitOption != 0;
  for (std::uint32_t i = 0; gSideArena && i < gSideArena->GetSquadTemplateCount(); ++i) {
    const CSquadTemplate& squad = gSideArena->GetSquadTemplate(i);
    if (!allSides && (squad.mMadeBy & sideBit) == 0) continue;
    // A nonzero filter must have 1 in its top byte, and the template's squad type must equal its
    // lowest byte.
    if (filter != 0 && ((static_cast<std::uint32_t>(filter) >> 24) != 1 || squad.mSquadType != (filter & 0xFF))) continue;
    const std::u16string name = gStringStore ? gStringStore->GetStringIndexed("IDS_UNITNAME", squad.mStringId) : u"";
    const std::u16string text = EditorUnitRowText(name, squad.mCost);
    const std::u16string cost = EditorString("IDS_UNIT_COST") + u" " + Number(squad.mCost);
    list.AddItem(text.c_str(), static_cast<std::int32_t>(i), 0, TUITexture{}, cost.c_str());
  }
  // Sorting comes before marking, so the "Nx" prefixes play no part in the order.
  list.Sort();
  // The placed template and the one loaded in it count separately, so a placement of template 7
  // that also carries template 7 adds 2. Without a map the count is 0 and no row is marked.
  MarkRowsOnMap(list, [map, side](std::int32_t data) {
    std::int32_t used = 0;
    for (std::uint32_t p = 0; map && p < map->mPlacementCount[side] && p < MAX_MAP_PLACEMENTS; ++p) {
      const MapUnitPlacement& placement = map->mPlacements[side][p];
      if (placement.squadTemplate == static_cast<std::uint32_t>(data)) ++used;
      if (placement.loadedTemplate == data) ++used;
    }
    return used;
  });
  mBattle.EditMode().ResetEditorBrushRotation();
  // Item 0 stands if the list turns out empty; otherwise the selected row's data replaces it
  // below.
  mBattle.EditMode().SetEditorTileDef(0);
  // The list keeps its row when it still has it; a list without one starts at its first.
  if (!list.GetSelectedItem() && list.GetItemCount() > 0) list.SetSelected(0);
  if (const CUIListBoxItem* row = list.GetSelectedItem()) mBattle.EditMode().SetEditorTileDef(row->data);
}

void CEditorMainPanel::FillScenarioList() {
  CUIListBox& list = TileList();
  list.Clear();
  list.SetRowCallback(nullptr);
  list.SetFont(Font("Default"));
  CGameContext& game = mBattle.Game();
  // Data is the mission index, so it stays right when a mission without a name is skipped: if
  // mission 1 has none, mission 2 is in row 1.
  for (std::int32_t i = 0; i < game.GetMissionCount(); ++i) {
    const char* name = game.GetMissionName(i);
    if (!name) continue;
    list.AddItem(EditorTagOr("IDS_SCENARIO_%s", name).c_str(), i, 0, TUITexture{}, nullptr);
  }
}

void CEditorMainPanel::RefreshPoints() {
  CUIManager& ui = Manager();
  const CBattleMap* map = mBattle.GetMap();
  for (std::int32_t side = 0; side < 2; ++side) {
    char name[40];
    std::snprintf(name, sizeof name, "ScenEdPoints%d", side);
    SetText(name, Number(map ? map->mPoints[side] : 0));
    // Team -1 asks for the cost of the whole side; the co-op panel asks for one team at a time.
    SetTooltip(name, PointsTooltip(SideCost(side, -1)));
    std::snprintf(name, sizeof name, "ScenEdPointsLabel%d", side);
    SetText(name, Number(side) + u":");
  }
  SetText("ScenEdUsingSide", EditorString("IDS_SCEN_ED_USINGSIDE") + u": " + Number(mBattle.State().mEditorSide));
  if (auto* deploy = dynamic_cast<CUIButton*>(ui.FindObject("ScenEdDeployToggle"))) {
    // A missing map, or a mode other than 1 and 2, shows the fixed deployment image.
    const std::int32_t mode = map ? map->mDeployment : 0;
    deploy->SetImageByName(mode == 2   ? "DEPLOY_FREE_ROUND_BUTTON.TGA"
                           : mode == 1 ? "DEPLOY_ONE_ROUND_BUTTON.TGA"
                                       : "DEPLOY_FIXED_ROUND_BUTTON.TGA");
  }
  const bool advanced = Advanced();
  SetText("ScenEdAdvancedButton", EditorString(advanced ? "IDS_STRING_ON" : "IDS_STRING_OFF"));
  SetTooltip("ScenEdAdvancedButton", EditorString(advanced ? "IDS_SCEN_TT_ADVANCED_ON" : "IDS_SCEN_TT_ADVANCED_OFF"));
  const bool edging = mBattle.State().mEditorAutoEdge != 0;
  SetText("ScenEdEdgingButton", EditorString(edging ? "IDS_STRING_ON" : "IDS_STRING_OFF"));
  SetTooltip("ScenEdEdgingButton", EditorString(edging ? "IDS_SCEN_TT_EDGING_ON" : "IDS_SCEN_TT_EDGING_OFF"));
  UpdateCoopPointsPanel();
}

void CEditorMainPanel::UpdateSideButtons() {
  const CBattleMap* map = mBattle.GetMap();
  for (std::int32_t side = 0; side < 2; ++side) {
    const std::int32_t army = map ? map->mSideId[side] : side;
    char name[32], icon[64];
    std::snprintf(name, sizeof name, "ScenEdSide%d", side);
    std::snprintf(icon, sizeof icon, "SIDEICON%d.TGA", army);
    // The icon is looked for by file name, for army 3 "SIDEICON3.TGA" in the texture folder. If it
    // is not there, the button gets the plain image and the number is shown as "3*".
    const bool placeholder = !FileExists((std::string(UI_TEXTURE_FOLDER) + "/" + icon).c_str());
    std::u16string text = Number(army);
    if (placeholder) text += u"*";
    if (auto* button = dynamic_cast<CUIButton*>(Manager().FindObject(name)))
      button->SetImageByName(placeholder ? "PLAIN_ROUND_BUTTON.TGA" : icon);
    SetText(name, text);
    const std::u16string sideText = gStringStore ? gStringStore->GetStringIndexed("IDS_SCEN_TT_SIDE", side) : u"";
    SetTooltip(name, sideText + u" (" + Number(SideCost(side, -1)) + u")");
  }
}

// mPointsCoop is team 0's share of side 0's points, and team 1 gets the rest. With 1000 points and
// a split of 400 the teams have 400 and 600; a split of 1500 is cut to 1000 for display, so team 1
// shows 0 and not a negative number.
void CEditorMainPanel::UpdateCoopPointsPanel() {
  const CBattleMap* map = mBattle.GetMap();
  const std::int32_t points = map ? map->mPoints[0] : 0;
  const std::int32_t split = map ? map->mPointsCoop : 0;
  const std::int32_t team0 = std::min(points, split);
  const std::int32_t teams[2] = {team0, points - team0};
  for (std::int32_t team = 0; team < 2; ++team) {
    char name[40];
    std::snprintf(name, sizeof name, "ScenEdCoopPoints%d", team);
    SetText(name, Number(teams[team]));
    SetTooltip(name, PointsTooltip(SideCost(0, team)));
    std::snprintf(name, sizeof name, "ScenEdCoopPointsLabel%d", team);
    SetText(name, Number(team) + u":");
  }
  SetText("ScenEdCoopTeam", Number(mState.team));
}

bool CEditorMainPanel::OnCoopCommand(const CUIObject& control) {
  CBattleMap* map = mBattle.GetMap();
  const bool shift = mBattle.Input().IsKeyDown(BATTLE_KEY_SHIFT);
  const std::int32_t step = shift ? kCoopFineStep : kCoopStep;
  bool own = true;
  if (NameIs(control, "ScenEdCoopExitButton")) {
    Manager().HideScreen("ScenEdCoop");
    mState.sidePanelShown = EDITOR_TEAM_PANEL_NONE;
  } else if (NameIs(control, "ScenEdCoopPointsDown0")) {
    if (map) map->mPointsCoop -= step;
  } else if (NameIs(control, "ScenEdCoopPointsUp0")) {
    if (map) map->mPointsCoop += step;
  } else if (NameIs(control, "ScenEdCoopTeamDown") || NameIs(control, "ScenEdCoopTeamUp")) {
    // With two teams, up and down do the same. The AI data panel shares this field and goes up to
    // 7; any value other than 0 becomes 0 here.
    mState.team = mState.team == 0 ? 1 : 0;
  } else {
    own = false;
  }
  // A control of another panel leaves before the map or the unsaved mark is touched.
  if (!own) return false;
  // Keeps the split between 0 and side 0's points: with a split of 50, a step down of 100 gives
  // -50 and ends at 0. The inner max stops the upper bound from falling below the lower one, which
  // std::clamp does not allow.
  if (map) map->mPointsCoop = std::clamp(map->mPointsCoop, 0, std::max(map->mPoints[0], 0));
  mBattle.EditMode().SetEditorUnsaved(true);
  UpdateCoopPointsPanel();
  return true;
}
