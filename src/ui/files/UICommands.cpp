/*
 * Looks up command words and key names of UI files and checks link paths. Both lookups ignore case
 * and answer -1 when nothing matches.
 */
#include "ui/files/UICommands.h"

#include "kernel/text/KernelText.h"

#include <cstring>

namespace {

// The position in this table is the EUICommand value, so both must keep the same order. The last
// name lies beyond the search and never matches.
const char kCommandNames[UI_COMMAND_COUNT + 1][32] = {
    "ENABLE", "DISABLE", "PRESS", "SHOWBOX", "CLOSEGAMEANDOPENLINK", "CUSTOM", "KEY", "MAX_UI_COMMANDS"};

struct TKeyName {
  const char* name;
  int32_t code;
};
const TKeyName kKeyNames[] = {{"TAB", 9},   {"SPACE", 32}, {"RETURN", 13},   {"LEFT", 37},  {"RIGHT", 39},
                              {"UP", 38},   {"DOWN", 40},  {"BACKSPACE", 8}, {"ESCAPE", 27}};

}  // namespace

int32_t UIFindCommand(const char* word) {
  for (int32_t i = 0; i < UI_COMMAND_COUNT; ++i) {
    if (KernelStricmp(kCommandNames[i], word) == 0) return i;
  }
  return -1;
}

int32_t ParseKeyName(const char* name) {
  if (!name || !name[0]) return -1;
  // The cast keeps characters above 127 from turning negative.
  if (!name[1]) return KernelFoldCase(static_cast<unsigned char>(name[0]));
  for (const TKeyName& key : kKeyNames) {
    if (KernelStricmp(key.name, name) == 0) return key.code;
  }
  return -1;
}

bool IsSafeLinkPath(const char* path) {
  // Null and empty paths are refused. The list below has no colon, question mark or percent sign,
  // so a path cannot carry a scheme, a query or an escape.
  if (!path || !path[0] || std::strstr(path, "..")) return false;
  for (const char* p = path; *p; ++p) {
    char c = *p;
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
              c == '_' || c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}
