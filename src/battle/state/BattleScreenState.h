#pragma once
// The state of the battle screen, one struct per concern, each in its own header. CBattleDisplay
// holds it privately: code outside the battle reads it through CBattleDisplay::State() and
// changes it only through the screen's named methods.
#include "battle/state/BattleSelectionState.h"
#include "battle/state/BattleOrderState.h"
#include "battle/state/BattleTurnState.h"
#include "battle/state/BattleComputerState.h"
#include "battle/state/BattleCameraState.h"
#include "battle/state/BattleEditorState.h"
#include "battle/state/BattleEffectsState.h"
#include "battle/state/BattleLobbyState.h"
#include "battle/state/BattleSettingsState.h"
#include "battle/state/BattleScriptState.h"
#include "battle/state/BattlePanelState.h"
#include "battle/state/BattleVisualState.h"

struct TBattleScreenState : TBattleSelectionState, TBattleOrderState, TBattleTurnState, TBattleComputerState,
                            TBattleCameraState, TBattleEditorState, TBattleEffectsState, TBattleLobbyState,
                            TBattleSettingsState, TBattleScriptState, TBattlePanelState,
                            TBattleVisualState {};
