// Script-call, script-global, plug-in and battle-flag built-ins: one script reaches another
// (a bonus card's FUNCTION, another script's globals by file name, the scenario's FUNCTION if
// it has one, every plug-in, an instance named by id), queues a call as an order so that it
// is replayed like any other, and sets the battle switches scripts need while they run.
//
// Values passed on to a FUNCTION, and the values of a custom order, are plain numbers: they
// are never read as texts.
#include "builtins/BattleScriptHandler.h"

#include "battle/BattleDisplay.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "ui/manager/UIManager.h"

namespace {

inline constexpr int32_t kCompassDegrees = 360;

// The script manager of the battle, or of the UI when no battle screen exists.
CScriptManager* Scripts() {
  if (CBattleDisplay* battle = CBattleScriptHandler::Battle()) return &battle->GetScriptManager();
  CUIManager* manager = GetUIManager();
  return manager ? manager->GetContext().scripts : nullptr;
}

CScriptInstance* InstanceById(TBuiltinCall& call, int32_t id) {
  CScriptManager* scripts = Scripts();
  CScriptInstance* instance = scripts ? scripts->FindInstanceById(static_cast<uint32_t>(id)) : nullptr;
  if (!instance) call.handler.Warning("Invalid script id");
  return instance;
}

// Calling other scripts -------------------------------------------------------------------

int32_t CallBonusFunction(TBuiltinCall& call) {
  const char* name = call.Text(0);
  if (call[1] != 0 && call[1] != 1) {
    call.handler.Warning("Invalid side value: %s %d", name, call[1]);
    return 0;
  }
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  CBattleScriptHandler::CScriptNesting nesting(call.handler);
  if (!battle || !nesting.Entered()) return 0;
  return battle->CallBonusFunction(name, call[1], call[2], call[3], call[4]);
}

int32_t TryToCallScenarioFunction(TBuiltinCall& call) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  CBattleScriptHandler::CScriptNesting nesting(call.handler);
  if (!battle || !nesting.Entered()) return 0;
  return battle->TryToCallScenarioFunction(call.Text(0), call.values + 1, call.count - 1);
}

int32_t CallPluginFunction(TBuiltinCall& call) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  CBattleScriptHandler::CScriptNesting nesting(call.handler);
  if (!battle || !nesting.Entered()) return 0;
  return battle->CallPluginFunction(call.Text(0), call.values + 1, call.count - 1);
}

int32_t CallFunctionInScript(TBuiltinCall& call) {
  CScriptInstance* instance = InstanceById(call, call[0]);
  if (!instance) return 0;
  const char* name = call.Text(1);
  int32_t paramCount = 0;
  int32_t function = instance->FindFunction(name, paramCount);
  if (function < 0 || function >= instance->GetScript()->GetFunctionCount()) {
    call.handler.Warning("Unknown function called: %s", name);
    return 0;
  }
  const int32_t given = call.count - 2;
  if (given != paramCount) {
    call.handler.Warning("Called with incorrect param count: %s %d requires %d", name, given, paramCount);
    return 0;
  }
  CBattleScriptHandler::CScriptNesting nesting(call.handler);
  if (!nesting.Entered()) return 0;
  return instance->CallFunction(function, call.values + 2, given);
}

int32_t GetCurrentScriptID(TBuiltinCall& call) {
  return call.context ? static_cast<int32_t>(call.context->GetId()) : 0;
}

// Orders from scripts -----------------------------------------------------------------------

// An order dropped because the pending list is full is told in the log, once until the list
// takes an order again; the script is answered as though it was queued, as a replay, which
// queues nothing, answers it.
int32_t OrderQueued(TBuiltinCall& call, int32_t result, const char* function) {
  if (result != ORDER_LIST_FULL) return result;
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  if (battle && battle->State().mDroppedOrders == 1) call.handler.Warning("Too many orders pending, dropped: %s", function);
  return 0;
}

int32_t AddCustomOrder(TBuiltinCall& call) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  const char* function = call.Text(0);
  int32_t result = battle ? battle->Orders().AddCustomOrder(function, call.values + 1, call.count - 1, nullptr) : -1;
  if (result == -1) call.handler.Warning("Invalid parameters found");
  return OrderQueued(call, result, function);
}

int32_t AddCustomOrderInScript(TBuiltinCall& call) {
  CScriptInstance* instance = InstanceById(call, call[0]);
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  if (!instance || !battle) return 0;
  const char* function = call.Text(1);
  return OrderQueued(call, battle->Orders().AddCustomOrder(function, call.values + 2, call.count - 2, instance),
                     function);
}

// Other scripts' globals ------------------------------------------------------------------

int32_t CheckScriptGlobal(TBuiltinCall& call) {
  CScriptManager* scripts = Scripts();
  return scripts && scripts->CheckScriptGlobal(call.Text(0), call.Text(1)) ? 1 : 0;
}

int32_t GetScriptGlobal(TBuiltinCall& call) {
  CScriptManager* scripts = Scripts();
  return scripts ? scripts->GetScriptGlobal(call.Text(0), call.Text(1)) : 0;
}

int32_t SetScriptGlobal(TBuiltinCall& call) {
  CScriptManager* scripts = Scripts();
  return scripts && scripts->SetScriptGlobal(call.Text(0), call.Text(1), call[2]) ? 1 : 0;
}

// Plug-ins and battle switches --------------------------------------------------------------

int32_t ClosePlugin(TBuiltinCall& call) {
  if (CBattleDisplay* battle = CBattleScriptHandler::Battle()) battle->ClosePlugin(call.context);
  return 0;
}

int32_t InEditor(TBuiltinCall&) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  return battle && battle->IsPreviewOrEditor() ? 1 : 0;
}

int32_t SetCompassNorth(TBuiltinCall& call) {
  if (CBattleDisplay* battle = CBattleScriptHandler::Battle()) {
    battle->SetCompassNorth(call[0] >= 0 && call[0] < kCompassDegrees ? call[0] : 0);
  }
  return 0;
}

int32_t IsReaction(TBuiltinCall&) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  return battle && battle->State().mReactionInProgress ? 1 : 0;
}

int32_t SetAIFastMove(TBuiltinCall& call) {
  if (CBattleDisplay* battle = CBattleScriptHandler::Battle()) battle->Computer().SetAIFastMove(call[0] != 0);
  return 0;
}

int32_t SetStopOnNew(TBuiltinCall& call) {
  if (CBattleDisplay* battle = CBattleScriptHandler::Battle()) battle->SetNoStop(call[0] == 0);
  return 0;
}

const TBuiltinBinding kBindings[] = {
    {"CallBonusFunction", CallBonusFunction},
    {"CheckScriptGlobal", CheckScriptGlobal},
    {"GetScriptGlobal", GetScriptGlobal},
    {"SetScriptGlobal", SetScriptGlobal},
    {"SetCompassNorth", SetCompassNorth},
    {"IsReaction", IsReaction},
    {"SetAIFastMove", SetAIFastMove},
    {"SetStopOnNew", SetStopOnNew},
    {"TryToCallScenarioFunction", TryToCallScenarioFunction},
    {"AddCustomOrder", AddCustomOrder},
    {"AddCustomOrderInScript", AddCustomOrderInScript},
    {"CallPluginFunction", CallPluginFunction},
    {"GetCurrentScriptID", GetCurrentScriptID},
    {"CallFunctionInScript", CallFunctionInScript},
    {"InEditor", InEditor},
    {"ClosePlugin", ClosePlugin},
};
const CBuiltinFamily kFamily(kBindings);

}  // namespace
