#pragma once
// What the built-ins that act on the battle share: the battle screen, units by id, and names
// cut to the length the battle keeps.
#include "builtins/BattleScriptHandler.h"

#include "battle/BattleDisplay.h"

#include <cstddef>
#include <cstdint>

// The battle screen; null before the game made it.
inline CBattleDisplay* BuiltinBattle() { return CBattleScriptHandler::Battle(); }

// The unit of an id (side * 1000 + index), or null.
inline CUnit* BuiltinUnit(int32_t id) {
  CBattleDisplay* battle = BuiltinBattle();
  return battle ? battle->GetUnit(id) : nullptr;
}

// The unit of an id, or null after the warning "Unknown unit: %d".
CUnit* BuiltinKnownUnit(TBuiltinCall& call, int32_t id);

// Animation, effect and marker names the battle keeps in 32 bytes.
inline constexpr std::size_t BUILTIN_NAME_SIZE = 32;
// Copies a name into `out`, cutting it at 31 characters with a warning.
void BuiltinCopyName(TBuiltinCall& call, const char* name, char (&out)[BUILTIN_NAME_SIZE]);

// A texture file name as scripts give it: upper-cased, with ".TGA" added unless it has at
// least 5 characters and a "." four from its end.
void BuiltinTextureName(const char* name, char (&out)[260]);
