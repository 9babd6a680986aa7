/*
 * Looks up units for the battle built-ins with a warning, and fits script names into fixed
 * buffers, BuiltinCopyName warning when it cuts and BuiltinTextureName cutting silently.
 */
#include "builtins/BuiltinBattle.h"

#include "kernel/text/KernelText.h"

#include <cstdio>
#include <cstring>

CUnit* BuiltinKnownUnit(TBuiltinCall& call, int32_t id) {
  CUnit* unit = BuiltinUnit(id);
  if (!unit) call.handler.Warning("Unknown unit: %d", id);
  return unit;
}

void BuiltinCopyName(TBuiltinCall& call, const char* name, char (&out)[BUILTIN_NAME_SIZE]) {
  std::size_t length = std::strlen(name);
  if (length >= BUILTIN_NAME_SIZE) {
    call.handler.Warning("Name too long (max is %d), cut: %s", static_cast<int>(BUILTIN_NAME_SIZE - 1), name);
    length = BUILTIN_NAME_SIZE - 1;
  }
  std::memcpy(out, name, length);
  out[length] = '\0';
}

void BuiltinTextureName(const char* name, char (&out)[260]) {
  std::snprintf(out, sizeof out, "%s", name);
  KernelStrUpr(out);
  std::size_t length = std::strlen(out);
  // The ending takes five bytes with its zero, so it is added only up to 255 characters. "rock"
  // becomes "ROCK.TGA", while "wall.bmp" stays "WALL.BMP".
  if (!(length >= 5 && out[length - 4] == '.') && length + 4 < sizeof out) std::memcpy(out + length, ".TGA", 5);
}
