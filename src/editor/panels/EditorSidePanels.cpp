/*
 * Fills the editor's smaller panels from the battle state, the map and the shared panel state, and
 * turns clicks on their controls into changes of these. The update methods read their values
 * afresh, so calling one again after a change elsewhere brings its panel up to date. The command
 * methods find the control by its name, return false for a name that is not theirs and otherwise
 * redraw the panel after a change. Map and AI data commands also mark the scenario unsaved; the
 * copy panel does not, since it changes only an option, the corner selection and the clipboard.
 */
#include "editor/panels/EditorSidePanels.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/BattleInput.h"
#include "battle/seams/GameContext.h"
#include "data/StringStore.h"
#include "editor/panels/EditorMainPanel.h"
#include "editor/panels/EditorPanelState.h"
#include "editor/EditorStrings.h"
#include "kernel/text/KernelText.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UITextMeasurer.h"
#include "ui/widgets/UIListBox.h"
#include "world/content/TileSets.h"
#include "world/map/BattleMap.h"
#include "world/map/Clipboard.h"
#include "world/units/SideArena.h"
#include "world/units/SquadAppearance.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The AI points are numbered 0 to 23; a team's target point is one of them or -1.
constexpr std::int32_t kAIPointCount = 24;
// The lower end of the target's range in UpdateScenDataPanel, shown there as a word instead of a
// number.
constexpr std::int32_t kNoTarget = -1;
// The step of the AI data values while shift is held. Without shift they move by 1, so this is the
// larger step.
constexpr std::int32_t kFineStep = 10;
// Squad texture variants a template may have, from 1.
constexpr std::uint32_t kTextureVariants = 32;
// Squad templates' name numbers that have a name.
constexpr std::int32_t kUnitNameLimit = 1024;
// The load/save screen's mode for clipboard files.
constexpr std::int32_t kLoadSaveClipboard = 3;

// The pointer is used unchecked: the UI manager must exist before a panel is filled or a command
// handled.
CUIManager& Manager() { return *GetUIManager(); }

bool NameIs(const CUIObject& control, const char* name) { return KernelStricmp(control.GetName(), name) == 0; }

std::u16string Number(std::int32_t value) { return EditorWide(std::to_string(value)); }

void SetText(const char* object, const std::u16string& text) { Manager().SetObjectText(object, text.c_str()); }

// "<tag's text>: <value>"
std::u16string Labelled(const char* tag, const std::u16string& value) { return EditorString(tag) + u": " + value; }

}  // namespace

// Only a dot exactly four characters from the end counts, with at least one character before it:
// "bridge.scr" gives "bridge", while "bridge.json" and ".scr" stay whole.
std::string BonusNameStem(const std::string& name) {
  if (name.size() > 4 && name[name.size() - 4] == '.') return name.substr(0, name.size() - 4);
  return name;
}

// With four styles and the generic one at 0, a step up from 3 reaches 0, skips it and gives 1; a
// step down from 1 skips 0 as well and gives 3.
std::uint32_t StepChosenStyle(std::uint32_t style, bool up) {
  if (!gTileSets || gTileSets->GetStyleCount() < 3) return style;
  const std::uint32_t count = gTileSets->GetStyleCount();
  const auto skipped = [&](std::uint32_t s) { return s == gTileSets->GetGenericStyle() || s == TILE_STYLE_NOSTYLE; };
  // The remainder brings a style beyond the count into range before the first step.
  std::uint32_t next = style % count;
  // Three styles or more leave at least one that is neither skipped value.
  do {
    // Going down adds count - 1 instead of taking 1 off, because the value is unsigned and would
    // wrap to a huge number at 0.
    next = up ? (next + 1) % count : (next + count - 1) % count;
  } while (skipped(next) && next != style);
  return next;
}

CEditorSidePanels::CEditorSidePanels(CBattleDisplay& battle, TEditorPanelState& state) : mBattle(battle), mState(state) {}

// Defined here because the header only declares CClipboard, and the unique_ptr needs the complete
// type to delete it.
CEditorSidePanels::~CEditorSidePanels() = default;

// The first caller makes the clipboard, whether or not it copies. It then lives as long as the
// panels, so what was copied is still there at the next call.
CClipboard& CEditorSidePanels::Clipboard() {
  if (!mClipboard) mClipboard = std::make_unique<CClipboard>();
  return *mClipboard;
}

// Lists the bonus scripts under their translated names, or under the file name when the text is
// not found, then marks each row with how often the using side holds that script.
void CEditorSidePanels::FillBonusList() {
  CUIListBox& list = CEditorMainPanel::TileList();
  list.Clear();
  // The list is shared with the main panel. A row callback still set on it would be handed these
  // rows, whose data are indexes into the bonus names.
  list.SetRowCallback(nullptr);
  list.SetFont(Manager().TextMeasurer().FindFont("Default"));
  const std::vector<std::string>& names = mBattle.State().mScenEdBonusNames;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string stem = BonusNameStem(names[i]);
    // The row's data is the index into the names, not the row's position, because the sort below
    // moves the rows.
    list.AddItem(EditorTagOr2("IDS_BT_%s%s", stem.c_str(), "", names[i].c_str()).c_str(), static_cast<std::int32_t>(i), 0,
                 TUITexture{}, nullptr);
  }
  list.Sort();
  const CBattleMap* map = mBattle.GetMap();
  const std::int32_t side = mBattle.State().mEditorSide & 1;
  // Counts the side's slots that hold the row's name, so a script in two slots gives 2. The slot
  // loop is bounded by the array size as well as by the map's count, so a count that is too large
  // cannot read past the names.
  MarkRowsOnMap(list, [&](std::int32_t data) {
    std::int32_t held = 0;
    if (!map || data < 0 || static_cast<std::size_t>(data) >= names.size()) return held;
    for (std::uint32_t slot = 0; slot < map->mBonusCount[side] && slot < MAX_BONUS_NAMES; ++slot)
      if (names[static_cast<std::size_t>(data)] == map->mBonusNames[side][slot]) ++held;
    return held;
  });
}

// Does nothing unless the unit tool is chosen and the screen is open. Under that tool the editor's
// tile definition number is read as a squad template number.
void CEditorSidePanels::UpdateSquadTexPanel() {
  if (mBattle.State().mEditorTool != EDITOR_TOOL_UNITS || !Manager().IsScreenActive("ScenEdSquadTex")) return;
  const std::int32_t squad = mBattle.State().mEditorTileDef;
  const bool known = gSideArena && squad >= 0 && static_cast<std::uint32_t>(squad) < gSideArena->GetSquadTemplateCount();
  std::int32_t nameNumber = known ? gSideArena->GetSquadTemplate(static_cast<std::uint32_t>(squad)).mStringId : 0;
  // Numbers outside 1 to 1023 become 0, so the lookup below is not asked for a name number beyond
  // the limit.
  if (nameNumber < 1 || nameNumber >= kUnitNameLimit) nameNumber = 0;
  const std::u16string unitName = gStringStore ? gStringStore->GetStringIndexed("IDS_UNITNAME", nameNumber) : u"";
  SetText("ScenEdSquadTexLabel", EditorString("IDS_SCEN_ED_SQUAD_TEX_LABEL") + unitName);

  auto* list = dynamic_cast<CUIListBox*>(Manager().FindObject("ScenEdSquadTexList"));
  if (!list) return;
  list->Clear();
  // The default row carries 0 and is selected first. It stays selected when the map keeps no
  // variant for the squad or when the kept variant has no texture.
  list->AddItem(EditorString("IDS_SCEN_ED_SQUAD_TEX_DEFAULT").c_str(), 0, 0, TUITexture{}, nullptr);
  list->SetSelected(0);
  const CBattleMap* map = mBattle.GetMap();
  // The squad number is checked against the array's size in bytes, which is its entry count as
  // long as an entry takes one byte.
  const std::uint8_t kept = known && map && static_cast<std::size_t>(squad) < sizeof map->mSquadTextures
                                ? map->mSquadTextures[squad]
                                : 0;
  CSquadAppearance& looks = mBattle.SquadAppearance();
  // Missing variants get no row, so row position and variant number drift apart: with only 2 and 5
  // present the rows carry 0, 2 and 5. That is why the variant is stored as the row's data and the
  // kept one is selected by the position of the row just added.
  for (std::uint32_t variant = 1; known && variant <= kTextureVariants; ++variant) {
    if (!looks.HasTextureVariant(static_cast<std::uint32_t>(squad), variant)) continue;
    const char* name = looks.GetTextureName(variant);
    list->AddItem(EditorTagOr("IDS_SQUAD_TEX_%s", name ? name : "").c_str(), static_cast<std::int32_t>(variant), 0,
                  TUITexture{}, nullptr);
    if (variant == kept) list->SetSelected(list->GetItemCount() - 1);
  }
}

// Leaves the panel as it is without a map or with a team number out of range.
void CEditorSidePanels::UpdateScenDataPanel() {
  CBattleMap* map = mBattle.GetMap();
  const std::int32_t team = mState.team;
  if (!map || team < 0 || team >= static_cast<std::int32_t>(MAX_AI_TEAMS)) return;
  MapAITeam& data = map->mAITeams[mBattle.State().mEditorSide & 1][team];
  // This writes to the map, not only to the panel. The target's buttons step it without a limit
  // and rely on this clamp: 23 raised by 10 gives 33 and is kept as 23, and 0 lowered by 10 ends
  // at -1.
  data.d[0] = std::clamp(data.d[0], kNoTarget, kAIPointCount - 1);
  SetText("ScenDataTeam", Labelled("IDS_SCEN_AI_TEAM", Number(team)));
  SetText("ScenDataAggr", Labelled("IDS_SCEN_AI_AGGR", Number(data.a)));
  SetText("ScenData0", Labelled("IDS_SCEN_AI_TARGET",
                                data.d[0] == kNoTarget ? EditorString("IDS_SCEN_AI_NONE") : Number(data.d[0])));
  for (std::int32_t value = 1; value < 4; ++value) {
    char name[16];
    std::snprintf(name, sizeof name, "ScenData%d", value);
    SetText(name, Number(data.d[value]));
  }
  SetText("ScenDataPoint", Labelled("IDS_SCEN_AI_POINT", Number(mState.aiPoint)));
}

// Handles the opening button, the team and point choice and the value steppers in one chain. A
// control of the panel is accepted even without a map; the data changes are then skipped.
bool CEditorSidePanels::OnScenDataCommand(const CUIObject& control) {
  CBattleMap* map = mBattle.GetMap();
  const std::int32_t step = mBattle.Input().IsKeyDown(BATTLE_KEY_SHIFT) ? kFineStep : 1;
  // Clamped before it is used as an index, so a team number out of range still addresses an entry
  // of the map's array.
  const std::int32_t team = std::clamp(mState.team, 0, static_cast<std::int32_t>(MAX_AI_TEAMS) - 1);
  MapAITeam* data = map ? &map->mAITeams[mBattle.State().mEditorSide & 1][team] : nullptr;
  bool own = true;
  if (NameIs(control, "ScenEdDataButton")) {
    // The AI data takes the place of the other team panel, so that one is hidden first and
    // sidePanelShown records which is open.
    Manager().HideScreen("ScenEdCoop");
    Manager().ShowScreen("ScenData");
    mState.sidePanelShown = EDITOR_TEAM_PANEL_AI_DATA;
  } else if (NameIs(control, "ScenDataPoint")) {
    mState.aiPoint = (mState.aiPoint + 1) % kAIPointCount;
  } else if (NameIs(control, "ScenDataPointPlace")) {
    mBattle.EditMode().ToggleAIPointPlacing(mState.aiPoint);
  } else if (NameIs(control, "ScenDataExit")) {
    Manager().HideScreen("ScenData");
    mState.sidePanelShown = EDITOR_TEAM_PANEL_NONE;
  } else if (NameIs(control, "ScenDataTeamUp") || NameIs(control, "ScenDataTeamDown")) {
    const std::int32_t count = static_cast<std::int32_t>(MAX_AI_TEAMS);
    // Adding count - 1 is one step down without going negative: with 8 teams, team 0 goes to (0 +
    // 7) % 8 = 7.
    mState.team = (team + (NameIs(control, "ScenDataTeamUp") ? 1 : count - 1)) % count;
  } else if (NameIs(control, "ScenDataAggrUp") || NameIs(control, "ScenDataAggrDown")) {
    if (data) data->a += NameIs(control, "ScenDataAggrUp") ? step : -step;
  } else {
    own = false;
    // The remaining steppers are named by pattern, from "ScenData0UP" to "ScenData3DOWN". The
    // outer loop ends once a name has matched.
    for (std::int32_t value = 0; value < 4 && !own; ++value) {
      for (const bool up : {true, false}) {
        char name[24];
        std::snprintf(name, sizeof name, "ScenData%d%s", value, up ? "UP" : "DOWN");
        if (!NameIs(control, name)) continue;
        own = true;
        if (data) data->d[value] += up ? step : -step;
      }
    }
  }
  if (!own) return false;
  mBattle.EditMode().SetEditorUnsaved(true);
  // Runs after the change so that the target is clamped and the new values are shown.
  UpdateScenDataPanel();
  return true;
}

// The style's text stays as it was when there are no tile sets or the style number is beyond them.
void CEditorSidePanels::UpdateNewScenarioPanel() {
  const auto& values = mBattle.State().mNewScenario;
  SetText("NewScenSizeX", Number(values.width));
  SetText("NewScenSizeY", Number(values.height));
  SetText("NewScenOffX", Number(values.offsetX));
  SetText("NewScenOffY", Number(values.offsetY));
  if (gTileSets && values.style < gTileSets->GetStyleCount())
    SetText("NewScenStyle", EditorTagOr("IDS_TERRAIN_STYLE_%s", gTileSets->GetStyleName(values.style)));
}

void CEditorSidePanels::UpdateMorePanel() {
  const CBattleMap* map = mBattle.GetMap();
  if (gTileSets && mState.chosenStyle < gTileSets->GetStyleCount())
    SetText("ScenEdMoreScenStyle", EditorTagOr("IDS_TERRAIN_STYLE_%s", gTileSets->GetStyleName(mState.chosenStyle)));
  // Converting to the style the map already has would change nothing, so the button is enabled
  // only for a different one.
  Manager().EnableObject("ScenEdMoreConvertButton", map && mState.chosenStyle != map->GetStyleIndex(), true);
}

bool CEditorSidePanels::OnMoreCommand(const CUIObject& control) {
  CBattleMap* map = mBattle.GetMap();
  // The map's present style, which the recomputing buttons work with. The 0 used without a map is
  // never applied, as each use checks the map first.
  const std::uint32_t style = map ? map->GetStyleIndex() : 0;
  if (NameIs(control, "ScenEdMoreExitButton")) {
    Manager().HideScreen("ScenEdMore");
  } else if (NameIs(control, "ScenEdMoreEdgeAllButton")) {
    if (map) map->RecomputeAllHillsAndEdges(style);
  } else if (NameIs(control, "ScenEdMoreAllRoadsButton")) {
    if (map) map->RecomputeAllRoads(style);
  } else if (NameIs(control, "ScenEdMoreClearTerrainButton") || NameIs(control, "ScenEdMoreClearWaterButton")) {
    if (map) map->StripEdges(NameIs(control, "ScenEdMoreClearWaterButton"));
  } else if (NameIs(control, "ScenEdMoreStyleDown") || NameIs(control, "ScenEdMoreStyleUp")) {
    mState.chosenStyle = StepChosenStyle(mState.chosenStyle, NameIs(control, "ScenEdMoreStyleUp"));
    UpdateMorePanel();
    // Returns before the unsaved mark: choosing a style touches only the panel state until the
    // convert button is pressed.
    return true;
  } else if (NameIs(control, "ScenEdMoreConvertButton")) {
    // The button is the panel's own even when there is nothing to convert, so the answer is still
    // true, but the scenario is not marked unsaved.
    if (!map || !gTileSets || mState.chosenStyle >= gTileSets->GetStyleCount() || mState.chosenStyle == style) return true;
    // The map holds its style by name and the battle by index. Both are changed before the tiles
    // are recomputed for the new style; a name too long for the field is cut to fit.
    std::snprintf(map->mStyle, sizeof map->mStyle, "%s", gTileSets->GetStyleName(mState.chosenStyle));
    mBattle.SetStyleIndex(mState.chosenStyle);
    mBattle.EditMode().RefreshScenEdUI();
    map->RecomputeAllTiles(mState.chosenStyle, mBattle.State().mEditorAutoEdge != 0);
  } else {
    return false;
  }
  mBattle.EditMode().SetEditorUnsaved(true);
  UpdateMorePanel();
  return true;
}

void CEditorSidePanels::UpdateCopyPanel() {
  const std::int32_t flags = mBattle.Game().GetOption("EditorCopyFlags");
  const auto yesNo = [flags](std::int32_t bit) { return EditorString(flags & bit ? "IDS_CONFIRM_YES" : "IDS_CONFIRM_NO"); };
  SetText("ScenEdCopyUnitsButton", yesNo(CLIPBOARD_UNITS));
  SetText("ScenEdCopyObjectsButton", yesNo(CLIPBOARD_OBJECTS));
  SetText("ScenEdCopyTilesButton", yesNo(CLIPBOARD_TILES));
}

bool CEditorSidePanels::OnCopyCommand(const CUIObject& control) {
  CGameContext& game = mBattle.Game();
  struct TBit {
    const char* control;
    std::int32_t bit;
  };
  static constexpr TBit kBits[] = {{"ScenEdCopyUnitsButton", CLIPBOARD_UNITS},
                                   {"ScenEdCopyObjectsButton", CLIPBOARD_OBJECTS},
                                   {"ScenEdCopyTilesButton", CLIPBOARD_TILES}};
  bool own = false;
  for (const TBit& bit : kBits) {
    if (!NameIs(control, bit.control)) continue;
    // The exclusive or flips this one bit and leaves the others: flags of 5 with bit 4 become 1,
    // and a second press gives 5 again.
    game.SetOption("EditorCopyFlags", game.GetOption("EditorCopyFlags") ^ bit.bit);
    own = true;
  }
  if (NameIs(control, "ScenEdCopyButton")) {
    // The copy starts with choosing its two corners on the map.
    Manager().ShowScreen("ScenEdCopy");
    mBattle.EditMode().SetCopyCornerStep(1);
    mBattle.EditMode().SetCopySelected(false);
    own = true;
  } else if (NameIs(control, "ScenEdCopyExitButton")) {
    Manager().HideScreen("ScenEdCopy");
    // CopyChosenRectangle sets the busy flag and refuses to copy while it is set; leaving the
    // panel clears it.
    mState.copyBusy = 0;
    mBattle.EditMode().SetCopyCornerStep(0);
    own = true;
  } else if (NameIs(control, "ScenEdCopyCopyButton")) {
    own = true;
    CopyChosenRectangle();
  } else if (NameIs(control, "ScenEdCopyLoadButton")) {
    OpenClipboardFiles();
    own = true;
  }
  if (own) UpdateCopyPanel();
  return own;
}

// Needs a map, two chosen corners and a panel that is not busy; otherwise it returns without a
// message.
void CEditorSidePanels::CopyChosenRectangle() {
  const CBattleMap* map = mBattle.GetMap();
  if (mState.copyBusy || !map || !mBattle.State().mCopySelected) return;
  const std::int32_t(&c)[2][2] = mBattle.State().mCopyCorners;
  // The corners may be picked in either order and along either diagonal: (9, 2) and (4, 7) give
  // the rectangle from (4, 2) to (9, 7).
  Clipboard().Copy(std::min(c[0][0], c[1][0]), std::min(c[0][1], c[1][1]), std::max(c[0][0], c[1][0]),
                   std::max(c[0][1], c[1][1]), *map);
  mState.copyBusy = 1;
  // The selection is used up by the copy, so the next one needs its corners chosen again.
  mBattle.EditMode().SetCopySelected(false);
  mBattle.EditMode().SetCopyCornerStep(0);
}

void CEditorSidePanels::OpenClipboardFiles() { mBattle.Game().InitLoadSave(kLoadSaveClipboard, 0, "LSLIST"); }
