// The battle screen's controls: the buttons, lists and panels of the battle's UI files that
// name DEPLOYHANDLER. Each control is known by its name; those that ask first act in the
// answer's callback, and only on "yes".
#include "battle/BattleDisplay.h"
#include "battle/seams/EditorPanels.h"
#include "battle/state/BattleStateAccess.h"

#include "battle/seams/BattleInput.h"
#include "battle/seams/BattleLobby.h"
#include "battle/seams/BattleSound.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/GameContext.h"
#include "data/StringStore.h"
#include "data/Tweak.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/text/KernelText.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIListBox.h"
#include "world/content/TileSets.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The system tips' buttons: one UI id each, from here.
constexpr std::uint32_t kTipButtonFirstId = 0xBE00000u;
// The new scenario's bounds, in tiles.
constexpr std::int32_t kNewScenarioMinSize = 16;
constexpr std::int32_t kNewScenarioMaxSize = 64;
// The music at the end of a battle: won, lost.
constexpr std::int32_t kWinTrack = 4;
constexpr std::int32_t kLoseTrack = 5;
// The editor's points step, and with Shift.
constexpr std::int32_t kPointsStep = 100;
constexpr std::int32_t kPointsFineStep = 10;
// The load/save screen's mode for the campaign's scenario files.
constexpr std::int32_t kLoadSaveScenarios = 1;

const char16_t* Text(const char* tag) { return gStringStore ? gStringStore->GetString(tag) : u""; }

void OnConfirmForceDone(std::int32_t answer) {
  CBattleDisplay* battle = GetBattleDisplay();
  if (answer == 1 && battle) battle->CompleteForcePurchase();
}

// The map takes the panel's size and offsets, keeping what it holds.
void OnConfirmResizeScenario(std::int32_t answer) {
  CBattleDisplay* battle = GetBattleDisplay();
  if (answer != 1 || !battle || !battle->EditMode().NewScenario(true)) return;
  ScreenState(battle).mEditorUnsaved = 1;
  battle->EditMode().RefreshScenEdUI();
}

// The new scenario's size and offset controls: the value each changes, and how.
enum class ENewScenarioStep { Grow, Shrink, Advance, Retreat };
using TNewScenarioField = std::int32_t TNewScenarioValues::*;
struct TNewScenarioStep {
  const char* name;
  TNewScenarioField value;
  TNewScenarioField size;   // the size an offset stays within
  ENewScenarioStep step;
};
using TValues = TNewScenarioValues;
constexpr TNewScenarioStep kNewScenarioSteps[] = {
    {"NewScenSizeXUp", &TValues::width, nullptr, ENewScenarioStep::Grow},
    {"NewScenSizeYUp", &TValues::height, nullptr, ENewScenarioStep::Grow},
    {"NewScenSizeXDown", &TValues::width, nullptr, ENewScenarioStep::Shrink},
    {"NewScenSizeYDown", &TValues::height, nullptr, ENewScenarioStep::Shrink},
    {"NewScenOffXUp", &TValues::offsetX, &TValues::width, ENewScenarioStep::Advance},
    {"NewScenOffYUp", &TValues::offsetY, &TValues::height, ENewScenarioStep::Advance},
    {"NewScenOffXDown", &TValues::offsetX, nullptr, ENewScenarioStep::Retreat},
    {"NewScenOffYDown", &TValues::offsetY, nullptr, ENewScenarioStep::Retreat},
};

// A step of a size or an offset; true when the control is one of them (changed or not).
bool StepNewScenario(const char* control, TValues& values) {
  for (const TNewScenarioStep& step : kNewScenarioSteps) {
    if (KernelStricmp(control, step.name) != 0) continue;
    std::int32_t& value = values.*step.value;
    switch (step.step) {
      case ENewScenarioStep::Grow:
        if (value < kNewScenarioMaxSize) ++value;
        break;
      case ENewScenarioStep::Shrink:
        if (value > kNewScenarioMinSize) --value;
        break;
      case ENewScenarioStep::Advance: {
        // The room left, as an unsigned number, must exceed one tile.
        const std::uint32_t room = static_cast<std::uint32_t>(values.*step.size) - static_cast<std::uint32_t>(value);
        if (room > 1) ++value;
        break;
      }
      case ENewScenarioStep::Retreat:
        // The new map never starts before the old one.
        if (value > 0) --value;
        break;
    }
    return true;
  }
  return false;
}

// The new scenario's style one up or down among the tile sets' styles: never NOSTYLE, never
// the style every set shares; nothing with two styles or fewer.
void StepNewScenarioStyle(std::uint32_t& style, bool up) {
  if (!gTileSets || gTileSets->GetStyleCount() <= 2) return;
  const std::int32_t count = static_cast<std::int32_t>(gTileSets->GetStyleCount());
  const std::int32_t excluded = static_cast<std::int32_t>(gTileSets->GetGenericStyle());
  std::int32_t next = static_cast<std::int32_t>(style);
  if (up) {
    next = (next + 1) % count;
    if (next == static_cast<std::int32_t>(TILE_STYLE_NOSTYLE)) next = (next + 1) % count;
    if (next == excluded) next = (next + 1) % count;
  } else {
    next -= 1;
    if (next == excluded) next -= 1;
    if (next == static_cast<std::int32_t>(TILE_STYLE_NOSTYLE)) next = -1;
    if (next < 0) next = count - 1;
  }
  style = static_cast<std::uint32_t>(next);
}

}  // namespace

// The force panel's "done" with the force the player has: what the panel bought, or, when no panel
// offered the side's placements, the default force of the scenario (as the headless runner takes
// it).
void CBattleDisplay::CompleteForcePurchase() {
  if (((mForceOfferedSides >> (mSideToMove & 1)) & 1) == 0) ApplyDefaultForce();
  FinishForceSelection();
}

// the control is found by its name (without regard to case) and acts. True only when the event is
// used up; false lets it go on to the control's UI script. A null control is false.
bool CBattleDisplay::OnUICommand(const CUIEvent& event, CUIObject* control) {
  if (!control) return false;
  const char* name = control->GetName();
  const auto is = [name](const char* other) { return KernelStricmp(name, other) == 0; };
  const std::int32_t mode = Game().GetGameMode();
  const bool multiplayer = mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP;

  for (std::uint32_t i = 0; i < mSystemTipCount; ++i) {
    if (static_cast<std::uint32_t>(event.ID) != kTipButtonFirstId + i) continue;
    UI().ShowScreen("ShowTip");
    UI().SetObjectText("ShowTipText", mSystemTips[i].first.GetText());
  }

  if (is("CancelBonusOK")) CancelBonus(true);
  if (is("CancelBonusCancel")) CancelBonus(false);
  if (is("BattleToggleUI")) mInterfaceShown = mInterfaceShown ? 0 : 1;
  if (is("BattleShowBriefing")) ShowBriefing(1);
  // A downloaded turn is watched as the game it belongs to: that game replaces this one.
  if (is("BattleReplayMP") && Lobby().HasDownloadedTurn()) {
    UI().CloseScreensFrom(0);
    Lobby().LoadDownloadedTurn();
    return true;
  }
  if (is("MPChatOK")) Chat().OnChatOK();

  if (is("EndBattleOK")) {
    UI().CloseScreensFrom(1);
    UI().ShowScreen("Results");
    Results().FillResults();
    if (gTweak[TWEAK_USE_WIN_LOSE_MUSIC]) {
      Sound().FadeOutMusic();
      Sound().PlayMusic(mWinner == mViewingSide ? kWinTrack : kLoseTrack);
    }
  }
  if (is("ResultsOK")) OnBattleEnded();
  if (is("ResultsButtonKills")) Results().ShowKillsResults();

  if (is("ForceDone")) {
    if (CanBuyMoreForces()) {
      UI().ShowConfirm(Text("IDS_FORCE_EXIT_CONFIRM"), &OnConfirmForceDone);
    } else {
      CompleteForcePurchase();
    }
  }

  if (is("DeployRetreat")) {
    if (mode == GAME_MODE_LOCAL) {
      if (mWinner == NO_WINNER) {
        mWinner = 1;
        OnBattleEnded();
      }
    } else if (multiplayer) {
      UI().ShowScreen("MPSurrender");
    } else {
      UI().ShowConfirm(Text("IDS_BATTLE_CONFIRM_EXIT"), &OnConfirmExitBattle);
    }
  }
  if (is("BattleAdvancedButton")) {
    if (UI().IsScreenShown("BattleAdvancedPanel")) {
      UI().HideScreen("BattleAdvancedPanel");
    } else {
      UI().ShowScreen("BattleAdvancedPanel");
    }
  }
  if (is("MPSurrenderSaveAndExit") || is("BattleMPSaveButton")) {
    UI().HideScreen("MPSurrender");
    mTurnFiles.AskToSendTurn();
  }
  // The yes is the surrender itself: a record of it joins the turn's replay, nothing runs.
  if (is("MPSurrenderSurrender")) {
    UI().HideScreen("MPSurrender");
    const bool ownPart = SurrendersOwnPartOnly();
    UI().ShowConfirm(Text(ownPart ? "IDS_COOP_CONFIRM_SURRENDER" : "IDS_MP_CONFIRM_SURRENDER"), &OnConfirmSurrender);
  }
  if (is("DeployFightButton") && event.EVENT == 0) OnEndTurnButton();

  if (is("NewScenCancel")) UI().HideScreen("NewScen");
  if (is("NewScenOK") && EditMode().NewScenario(false)) {
    mEditorUnsaved = 1;
    EditMode().RefreshScenEdUI();
  }
  if (is("NewScenResize")) UI().ShowConfirm(Text("IDS_SCEN_CONFIRM_RESIZE"), &OnConfirmResizeScenario);
  if (StepNewScenario(name, mNewScenario) || is("NewScenStyleUp") || is("NewScenStyleDown")) {
    if (is("NewScenStyleUp") || is("NewScenStyleDown")) StepNewScenarioStyle(mNewScenario.style, is("NewScenStyleUp"));
    UI().ShowScreen("NewScen");
  }

  if (is("ScenSelList") || is("ScenSelOK")) OnScenarioSelectCommand(event, *control);
  const bool editing = mEditorMode != 0;
  if (std::strlen(name) >= 6 && KernelStricmp(std::string(name, 6).c_str(), "ScenEd") == 0)
    OnScenarioEditorCommand(event, *control);
  // The editor's panels show what changed (the editor left too), and take their own controls.
  if (editing) EditMode().OnEditorPanelCommand(event, control);
  return false;
}

// The scenario editor's controls ("ScenEd..."): changes of the editor's state, and the editor's
// panels opened.
void CBattleDisplay::OnScenarioEditorCommand(const CUIEvent& event, CUIObject& control) {
  const char* name = control.GetName();
  const auto is = [name](const char* other) { return KernelStricmp(name, other) == 0; };
  const bool shift = Input().IsKeyDown(BATTLE_KEY_SHIFT);
  for (std::int32_t side = 0; side < static_cast<std::int32_t>(MAX_BATTLE_SIDES); ++side) {
    char control[32];
    std::snprintf(control, sizeof control, "ScenEdSide%d", side);
    if (is(control) && mMap) {
      // The army picks the side's icon and squads: it stays one of the army list's.
      std::int32_t& army = mMap->mSideId[side];
      const std::int32_t last = gSideArena ? std::max(static_cast<std::int32_t>(gSideArena->GetSideCount()) - 1, 0) : 0;
      army = std::clamp(event.EVENT == 0 ? army + 1 : army - 1, 0, last);
      mEditorUnsaved = 1;
    }
    for (std::int32_t up = 0; up < 2; ++up) {
      std::snprintf(control, sizeof control, up ? "ScenEdPointsUp%d" : "ScenEdPointsDown%d", side);
      if (!is(control) || !mMap) continue;
      const std::int32_t step = shift ? kPointsFineStep : kPointsStep;
      std::int32_t& points = mMap->mPoints[side];
      points = std::max(up ? points + step : points - step, 0);
      mEditorUnsaved = 1;
    }
  }
  if (is("ScenEdDeployToggle") && mMap) {
    mMap->mDeployment = (mMap->mDeployment + 1) % 3;
    mEditorUnsaved = 1;
  }
  if (is("ScenEdExit")) {
    if (mEditorUnsaved) {
      UI().ShowConfirm(Text("IDS_SCEN_CONFIRM_EXIT"), &OnConfirmLeaveEditor);
    } else {
      mEditorMode = 0;
    }
  }

  struct TTool {
    const char* control;
    std::int32_t tool;
  };
  static constexpr TTool kTools[] = {{"ScenEdTileMode", EDITOR_TOOL_TILES},
                                     {"ScenEdObjectMode", EDITOR_TOOL_OBJECTS},
                                     {"ScenEdUnitMode", EDITOR_TOOL_UNITS},
                                     {"ScenEdBonusMode", EDITOR_TOOL_BONUSES},
                                     {"ScenEdCarryoverMode", EDITOR_TOOL_SCENARIOS},
                                     {"ScenEdTextButton", EDITOR_TOOL_TEXT_MARKERS},
                                     {"ScenEdReinfButton", EDITOR_TOOL_REINFORCEMENTS}};
  for (const TTool& tool : kTools) {
    if (!is(tool.control)) continue;
    if (tool.tool == EDITOR_TOOL_UNITS && shift) {
      mEditorUnitOption = mEditorUnitOption ? 0 : 1;
    } else if ((tool.tool == EDITOR_TOOL_UNITS || tool.tool == EDITOR_TOOL_BONUSES) && mEditorTool == tool.tool) {
      mEditorSide = mEditorSide ? 0 : 1;
    }
    // The text and reinforcement tools go back to the tool before them.
    if ((tool.tool == EDITOR_TOOL_TEXT_MARKERS || tool.tool == EDITOR_TOOL_REINFORCEMENTS) &&
        mEditorTool != EDITOR_TOOL_TEXT_MARKERS && mEditorTool != EDITOR_TOOL_REINFORCEMENTS) {
      mEditorPreviousTool = mEditorTool;
    }
    mEditorTool = tool.tool;
  }
  OpenScenarioEditorPanel(event, control);
  if (is("ScenEdAdvancedButton")) Game().SetOption("EditorAdvancedMode", Game().GetOption("EditorAdvancedMode") ? 0 : 1);
  if (is("ScenEdEdgingButton")) {
    Game().SetOption("EditorAutoEdge", Game().GetOption("EditorAutoEdge") ? 0 : 1);
    mEditorAutoEdge = static_cast<std::uint8_t>(Game().GetOption("EditorAutoEdge") != 0);
  }
}

// The editor's buttons that open its panels, and its lists' choices. The panels fill
// themselves from the editor's state when they are shown.
void CBattleDisplay::OpenScenarioEditorPanel(const CUIEvent& event, CUIObject& control) {
  const char* name = control.GetName();
  const auto is = [name](const char* other) { return KernelStricmp(name, other) == 0; };
  struct TPanel {
    const char* control;
    const char* screen;
  };
  static constexpr TPanel kPanels[] = {{"ScenEdMoreButton", "ScenEdMore"},         {"ScenEdAchButton", "ScenEdAch"},
                                       {"ScenEdUIWizButton", "ScenEdUIWizard"},    {"ScenEdCoopButton", "ScenEdCoop"},
                                       {"ScenEdSquadTexButton", "ScenEdSquadTex"}, {"ScenEdLightingButton", "ScenEdLighting"}};
  for (const TPanel& panel : kPanels) {
    if (is(panel.control)) UI().ShowScreen(panel.screen);
  }
  // The co-operative teams' panel and the computer's team data share the side's place.
  if (is("ScenEdCoopButton")) UI().HideScreen("ScenData");
  if (is("ScenEdSquadTexExit")) UI().HideScreen("ScenEdSquadTex");
  if (is("ScenEdNew")) OpenNewScenarioPanel();
  if (is("ScenEdPluginButton")) {
    FillPluginSelectList();
    UI().ShowScreen("ScenSel");
  }
  if (is("ScenEdFile")) {
    // The load/save screen on the campaign's scenarios, on the row of this scenario's file.
    Game().InitLoadSave(kLoadSaveScenarios, 0, "LSLIST");
    CUIManager* manager = GetUIManager();
    auto* files = dynamic_cast<CUIListBox*>(manager ? manager->FindObject("LSLIST") : nullptr);
    const std::string file = mSetup.scenarioName + ".RKM";
    for (std::int32_t row = 0; files && row < files->GetItemCount(); ++row) {
      char text[KERNEL_MAX_PATH];
      if (KernelStricmp(files->GetItem(row).text.ToAnsi(text, sizeof text), file.c_str()) != 0) continue;
      files->SetSelected(row);
      UI().SetObjectText("LSTEXT", files->GetItem(row).text.GetText());
      break;
    }
  }

  auto* list = dynamic_cast<CUIListBox*>(&control);
  const CUIListBoxItem* row = list ? list->GetSelectedItem() : nullptr;
  if (!row) return;
  if (is("ScenEdSquadTexList") && mMap && mEditorTool == EDITOR_TOOL_UNITS && mEditorTileDef >= 0 &&
      mEditorTileDef < static_cast<std::int32_t>(sizeof mMap->mSquadTextures)) {
    mMap->mSquadTextures[mEditorTileDef] = static_cast<std::uint8_t>(row->data);
    mEditorUnsaved = 1;
  }
  if (is("ScenEdSetList")) {
    if (mEditorTool == EDITOR_TOOL_UNITS) {
      mEditorSquadFilter = row->data;
    } else {
      mEditorSet = row->data;
    }
  }
  if (is("ScenEdTileList")) {
    if (mEditorTool == EDITOR_TOOL_BONUSES) {
      // A left click gives the side one more card of the row's script, another click takes
      // the first of them away.
      if (!mMap || row->data < 0 || static_cast<std::size_t>(row->data) >= mScenEdBonusNames.size()) return;
      const std::string& card = mScenEdBonusNames[static_cast<std::size_t>(row->data)];
      const std::int32_t side = mEditorSide & 1;
      char (&slots)[MAX_BONUS_NAMES][64] = mMap->mBonusNames[side];
      std::uint32_t& count = mMap->mBonusCount[side];
      if (event.EVENT == 0 && count < MAX_BONUS_NAMES) {
        std::snprintf(slots[count++], sizeof slots[0], "%s", card.c_str());
      } else if (event.EVENT != 0) {
        for (std::uint32_t i = 0; i < count; ++i) {
          if (card != slots[i]) continue;
          for (std::uint32_t j = i + 1; j < count; ++j) std::memcpy(slots[j - 1], slots[j], sizeof slots[0]);
          std::memset(slots[--count], 0, sizeof slots[0]);
          break;
        }
      }
      mEditorUnsaved = 1;
    } else {
      mEditorTileDef = row->data;
    }
  }
}
