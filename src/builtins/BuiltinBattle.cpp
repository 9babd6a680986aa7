#include "builtins/BuiltinBattle.h"

#include <cctype>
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

void BuiltinTextureName(const char* name, char* out, std::size_t size) {
  if (size == 0) return;
  std::size_t length = std::strlen(name);
  bool hasExtension = length >= 5 && name[length - 4] == '.';
  std::snprintf(out, size, hasExtension ? "%s" : "%s.TGA", name);
  for (char* p = out; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
}
