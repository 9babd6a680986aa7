// AUTODOCS/BATTLESCRIPT.TXT: every built-in with its parameters and description, for script
// writers, written when the AutoDocs setting is on.
#include "builtins/BattleScriptHandler.h"

#include "data/UserFile.h"

#include <cstdio>
#include <cstring>

void CBattleScriptHandler::WriteDocs() const {
  char path[KERNEL_MAX_PATH];
  if (!UserFilePath(BUILTIN_DOCS_FILE, path)) return;
  CUserFileWriter writer(path);
  FILE* f = writer.File();
  if (!f) return;
  std::fputs(AUTODOC_HEADER, f);
  std::fputs("// NOTE!!!    a # symbol indicates that something has not been implemented as yet!\n\n", f);
  for (uint32_t i = 0; i < BATTLE_SCRIPT_FUNCTION_COUNT; ++i) {
    const TBattleScriptFunction& row = mTable[i];
    // "(parameters)" then the description after one blank; the table file makes sure every
    // row has its ")", but a row without one still documents itself as a whole.
    const char* close = std::strchr(row.doc, ')');
    if (!close) {
      std::fprintf(f, "//%s\n%s%s\n\n", row.doc, row.name, "<bad doc string>");
      continue;
    }
    int paramLength = static_cast<int>(close - row.doc) + 1;
    const char* description = close[1] ? close + 2 : close + 1;
    std::fprintf(f, "//%s\n%s%.*s\n\n", description, row.name, paramLength, row.doc);
  }
  writer.Commit();
}
