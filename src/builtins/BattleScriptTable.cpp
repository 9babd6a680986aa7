/*
 * Reads the built-in table from a chunk of a parsed text file into a fixed array and stops the
 * program at the first line that breaks a rule. LoadBattleScriptTable takes the chunk's lines in
 * order and hands each to ReadRow, which moves one pointer from left to right, so a line's fields
 * must keep their order. The closing row is written only once the number of rows is known to be
 * right. A caller that gets control back therefore holds a full table.
 */
#include "builtins/BattleScriptTable.h"

#include "data/ParserFile.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptFunctionHandler.h"

#include <cstring>

namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Reads a decimal number of at most 4 digits at p; advances p past it and one blank.
bool ReadSmall(const char*& p, uint32_t& value) {
  value = 0;
  const char* start = p;
  while (*p >= '0' && *p <= '9' && p - start < 4) value = value * 10 + static_cast<uint32_t>(*p++ - '0');
  // A fifth digit stops here: "12345 " leaves p at the 5, which is no blank, so the number is
  // refused rather than cut to 1234.
  if (p == start || (*p != ' ' && *p != '\t')) return false;
  while (*p == ' ' || *p == '\t') ++p;
  return true;
}

// Never returns, so ReadRow can go on after each check as if it had passed, with its numbers set.
[[noreturn]] void Broken(const char* fileName, uint32_t line, const char* what) {
  KernelFatalErrorF("Bad built-in table %s line %u: %s", fileName, line, what);
}

// One FUNCTION line: index, name, fewest and most arguments, documentation.
void ReadRow(const char* fileName, const TParserLine& line, uint32_t expected, TBattleScriptFunction& row) {
  const char* p = line.mData;
  uint32_t index;
  if (!ReadSmall(p, index)) Broken(fileName, line.mLineNumber, "expected the index");
  // `expected` is the number of rows read so far, so a gap, a duplicate or a swapped pair is
  // caught at the first line out of place.
  if (index != expected) Broken(fileName, line.mLineNumber, "rows must be numbered in order from 0");
  const char* name = p;
  while (IsNameChar(*p)) ++p;
  std::size_t nameLength = static_cast<std::size_t>(p - name);
  if (nameLength == 0 || nameLength >= BATTLE_SCRIPT_NAME_SIZE || (*p != ' ' && *p != '\t'))
    Broken(fileName, line.mLineNumber, "expected a name of 1 to 31 letters, digits or _");
  while (*p == ' ' || *p == '\t') ++p;
  uint32_t minParams, maxParams;
  if (!ReadSmall(p, minParams) || !ReadSmall(p, maxParams)) Broken(fileName, line.mLineNumber, "expected two argument counts");
  if (minParams > maxParams || maxParams > static_cast<uint32_t>(SCRIPT_MAX_PARAMS))
    Broken(fileName, line.mLineNumber, "argument counts must be in order and at most 12");
  std::size_t docLength = std::strlen(p);
  if (*p != '(' || !std::strchr(p, ')')) Broken(fileName, line.mLineNumber, "documentation must begin with (parameters)");
  if (docLength >= BATTLE_SCRIPT_DOC_SIZE) Broken(fileName, line.mLineNumber, "documentation longer than 309 characters");

  // Neither copy below brings a terminating zero. Clearing the row first supplies it, since both
  // lengths were checked to be smaller than their arrays.
  std::memset(&row, 0, sizeof row);
  std::memcpy(row.name, name, nameLength);
  row.minParams = static_cast<uint16_t>(minParams);
  row.maxParams = static_cast<uint16_t>(maxParams);
  std::memcpy(row.doc, p, docLength);
}

}  // namespace

void LoadBattleScriptTable(const char* fileName, TBattleScriptFunction (&rows)[BATTLE_SCRIPT_FUNCTION_COUNT + 1]) {
  CParserFile file(fileName, true, false);
  CParserChunk* chunk = file.FindChunk(BATTLE_SCRIPT_TABLE_CHUNK);
  if (!chunk) KernelFatalErrorF("Bad built-in table %s: no [%s] chunk", fileName, BATTLE_SCRIPT_TABLE_CHUNK);

  uint32_t count = 0;
  for (uint32_t i = 0; i < chunk->GetLineCount(); ++i) {
    const TParserLine* line = chunk->FindLineByKey(i);
    if (std::strcmp(line->mTag, "FUNCTION") != 0) Broken(fileName, line->mLineNumber, "only FUNCTION lines belong here");
    // Tested before the row is read: at this count rows[count] is the closing row's place, and one
    // more line would run past the array.
    if (count == BATTLE_SCRIPT_FUNCTION_COUNT) Broken(fileName, line->mLineNumber, "more than 429 rows");
    ReadRow(fileName, *line, count, rows[count]);
    ++count;
  }
  if (count != BATTLE_SCRIPT_FUNCTION_COUNT)
    KernelFatalErrorF("Bad built-in table %s: %u rows instead of %u", fileName, count, BATTLE_SCRIPT_FUNCTION_COUNT);

  TBattleScriptFunction& end = rows[BATTLE_SCRIPT_FUNCTION_COUNT];
  std::memset(&end, 0, sizeof end);
  std::strcpy(end.name, BATTLE_SCRIPT_END_NAME);
  std::strcpy(end.doc, "END");
}
