#include "battleview/input/BattleKeyboard.h"

#include "battle/BattleDisplay.h"
#include "battle/SyncSeedGuard.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "platform/os/WinMessages.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "world/units/Unit.h"

namespace {

constexpr std::uint32_t kScriptKeys[] = {0x2E, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77};

}  // namespace

std::int32_t BattleKeyCode(std::uint32_t virtualKey) {
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(kScriptKeys)); ++i) {
    if (kScriptKeys[i] == virtualKey) return i;
  }
  return static_cast<std::int32_t>(virtualKey);
}

bool CBattleKeyboard::HandleKeyboard(std::uint32_t message, std::uint32_t wParam) {
  if (message != WM_KEYDOWN) return false;
  CUnit* unit = mBattle.GetSelectedUnit();
  if (!unit || mBattle.IsAITurn()) return false;
  // A key pressed while the unit still acts is dropped: the log says which, so that a key
  // that seemed to do nothing can be told from one its script refused.
  if (!mBattle.IsActionManagerIdle(false) || unit->HasRoute()) {
    KernelDebugPrint("Key %u not offered to unit %d: it is still acting", wParam, unit->GetId());
    return false;
  }
  CScriptInstance* script = unit->mScript;
  if (!script) return false;
  KernelDebugPrint("Key %u offered to unit %d's script", wParam, unit->GetId());
  const CCScript& compiled = *script->GetScript();
  const TScriptNamedValue values[] = {{"KEY", BattleKeyCode(wParam)}, {"ME", unit->GetId()}, {"", 0}};
  // A key is this player's alone: its FUNCTIONs issue orders, and draw nothing from the
  // battle's generator themselves.
  CSyncSeedGuard guard("KEYBOARD_");
  for (std::int32_t f = 0; f < compiled.GetFunctionCount(); ++f) {
    if (KernelHasPrefix(compiled.GetFunction(f).name, "KEYBOARD_")) script->CallFunctionNamedAt(f, values);
  }
  return false;
}
