#include "game/UIHandlerTable.h"

#include "battle/BattleDisplay.h"
#include "data/Options.h"
#include "game/Game.h"
#include "game/skirmish/SkirmishInfo.h"
#include "game/view/UIGameView.h"
#include "kernel/text/KernelText.h"
#include "ui/manager/UIManager.h"
#include "ui/objects/UIObject.h"
#include "ui/seams/UIWindow.h"

namespace {

// The control that sent the event, found by its id; null without a UI manager or control.
CUIObject* Sender(const CUIEvent* event) {
  CUIManager* ui = GetUIManager();
  return ui && event ? ui->FindObjectById(UIObjectId{event->ID}) : nullptr;
}

bool NameIs(const CUIObject* control, const char* name) { return KernelStricmp(control->GetName(), name) == 0; }

// Rows whose target is not part of the game yet, and the rows that never act: the control's
// UI script and own operation still get the event.
bool PassOn(const CUIEvent*) { return false; }

bool CommonDialogsHandler(const CUIEvent* event) {
  if (CUIManager* ui = GetUIManager(); ui && Sender(event)) ui->HandleCommonEvent(event);
  return false;
}

bool LobbyHandler(const CUIEvent* event) {
  CUIManager* ui = GetUIManager();
  if (!Sender(event)) return false;
  CUIObject* lobby = ui->FindObject("LOBBY");
  return lobby ? lobby->HandleEvent(event) : false;
}

// The multiplayer information screen comes once; after it, the button goes to the lobby.
void ShowMultiplayer(CUIManager& ui) {
  if (gOptions && gOptions->GetOption("MPHelp") != 0) {
    ui.CloseAllScreens();
    ui.ShowScreen("Lobby");
    return;
  }
  if (gOptions) gOptions->SetOption("MPHelp", 1);
  ui.ShowScreen("MPInfo");
}

bool CampaignScreensHandler(const CUIEvent* event) {
  CGame* game = GetGame();
  return game ? game->HandleCampaignScreens(event) : false;
}

// The battle screen's controls: the game's own steps (back to the campaign view, the options),
// then the battle screen's.
bool DeployHandler(const CUIEvent* event) {
  CUIObject* control = Sender(event);
  if (!control) return false;
  CGame* game = GetGame();
  if (game && NameIs(control, "ForceCancel")) game->ShowGameView();
  if (game && NameIs(control, "BattleLoadSave")) game->ToggleOptions();
  auto* battle = dynamic_cast<CBattleDisplay*>(GetUIManager()->FindObject(BATTLE_SCREEN_NAME));
  return battle ? battle->OnUICommand(*event, control) : false;
}

// The battle screen's map pins panel and unit list.
CBattleDisplay* BattleScreen() {
  CUIManager* ui = GetUIManager();
  return ui ? dynamic_cast<CBattleDisplay*>(ui->FindObject(BATTLE_SCREEN_NAME)) : nullptr;
}

bool MapPinHandler(const CUIEvent* event) {
  CUIObject* control = Sender(event);
  CBattleDisplay* battle = control ? BattleScreen() : nullptr;
  return battle ? battle->MapPins().OnMapPinsCommand(*event, control) : false;
}

bool UnitListHandler(const CUIEvent* event) {
  CUIObject* control = Sender(event);
  CBattleDisplay* battle = control ? BattleScreen() : nullptr;
  return battle ? battle->UnitList().OnUnitListCommand(*event, control) : false;
}

// The scenario editor's panels with handlers of their own.
bool EditorPanelHandler(const CUIEvent* event) {
  CUIObject* control = Sender(event);
  CBattleDisplay* battle = control ? BattleScreen() : nullptr;
  return battle ? battle->EditMode().OnEditorPanelCommand(*event, control) : false;
}

bool QuestHandler(const CUIEvent* event) {
  CUIObject* control = Sender(event);
  auto* view = dynamic_cast<CUIGameView*>(GetUIManager() ? GetUIManager()->FindObject("GAMEVIEW") : nullptr);
  return control && view ? view->HandleCommand(event, control) : false;
}

// The skirmish screen's controls change the program's skirmish set-up.
bool SkirmishHandler(const CUIEvent* event) {
  if (CUIObject* control = Sender(event)) ProgramSkirmishInfo().HandleScreenEvent(control);
  return false;
}

bool LoadSaveHandler(const CUIEvent* event) {
  if (CGame* game = GetGame()) game->HandleLoadSave(event);
  return false;
}

}  // namespace

bool MainMenuHandler(const CUIEvent* event) {
  CUIObject* control = Sender(event);
  if (!control) return false;
  CUIManager& ui = *GetUIManager();
  CGame* game = GetGame();
  if (NameIs(control, "BETAFEEDBACKCANCEL")) ui.HideScreen("BETAFEEDBACK");
  if (NameIs(control, "MAINEXIT")) ui.Window().RequestQuit();
  if (NameIs(control, "MAINCAMPAIGN") && game) game->ShowCampaignView(false, 1);
  if (NameIs(control, "MAINACTUALSKIRMISH") && game) {
    game->ShowCampaignView(false, 1);
    if (CUIGameView* view = GetUIGameView()) view->StartSkirmish();
  }
  if (NameIs(control, "MAINLANGSELECT") && game) {
    game->FillLanguageList();
    ui.ShowScreen("Language");
  }
  if (NameIs(control, "MAINSKIRMISH")) ShowMultiplayer(ui);
  if (NameIs(control, "MPINFOOK")) ShowMultiplayer(ui);
  if (NameIs(control, "MAINPLAY") && game) game->InitLoadSave(0, 1, nullptr);
  if (NameIs(control, "MAINEDITOR") && game) game->OpenCampaignChooser();
  // The skirmish set-up and the editor's campaign chooser come with their screens.
  return false;
}

const UIHandlerEntry kUIHandlerTable[UI_HANDLER_ROWS + 1] = {
    {MainMenuHandler, "MAINMENU"},
    {LoadSaveHandler, "LOADSAVE"},
    {PassOn, "EDITORHANDLER"},
    {CommonDialogsHandler, "COMMONUI"},
    {CampaignScreensHandler, "ARMYLISTHANDLER"},
    {DeployHandler, "DEPLOYHANDLER"},
    {QuestHandler, "QUESTHANDLER"},
    {PassOn, "CARDSCREENHANDLER"},
    {PassOn, "CAMERAHANDLER"},
    {LobbyHandler, "LOBBYHANDLER"},
    {PassOn, "EDITORTEXTMARKERHANDLER"},
    {PassOn, "EDITORREINFORCEMENTSHANDLER"},
    {EditorPanelHandler, "EDITORCOPYHANDLER"},
    {PassOn, "EDITORLIGHTINGHANDLER"},
    {EditorPanelHandler, "EDITOREDGINGHANDLER"},
    {PassOn, "EDITORACHHANDLER"},
    {PassOn, "EDITORUIWIZARDHANDLER"},
    {EditorPanelHandler, "EDITORCOOPHANDLER"},
    {SkirmishHandler, "SKIRMISHHANDLER"},
    {MapPinHandler, "MAPPINHANDLER"},
    {UnitListHandler, "UNITLISTHANDLER"},
    {nullptr, ""},
};

UIEventHandler LookupUIHandler(const char* name) {
  if (!name) return nullptr;
  for (const UIHandlerEntry* row = kUIHandlerTable; row->handler; ++row) {
    if (KernelStricmp(row->name, name) == 0) return row->handler;
  }
  return nullptr;
}
