/*
 * Cuts zero-terminated script source into tokens. ScriptNextToken skips separators, picks the kind
 * of token from its first character and runs to the end of that kind; it moves the caller's cursor
 * only once the token's end is known. ScriptTokenIs then compares the copied text.
 */
#include "script/ScriptToken.h"

#include "kernel/text/KernelText.h"
#include "script/ScriptError.h"

#include <cstring>

bool ScriptIsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == ';';
}

static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool ScriptIsWordChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }

// An empty text fails on its first character. A leading "_" fails too, though ScriptNextToken
// reads such a word as one token.
bool ScriptIsIdentifier(const char* text) {
  if (!IsLetter(text[0])) return false;
  for (const char* p = text + 1; *p; ++p) {
    if (!ScriptIsWordChar(*p)) return false;
  }
  return true;
}

char ScriptSkipSeparators(const char*& cursor) {
  while (*cursor && ScriptIsSeparator(*cursor)) ++cursor;
  return *cursor;
}

bool ScriptNextToken(const char*& cursor, TScriptToken& token) {
  const char* p = cursor;
  char c = ScriptSkipSeparators(p);
  token.start = p;
  if (!c) {
    cursor = p;
    token.text[0] = 0;
    token.length = 0;
    return false;
  }
  const char* end = p + 1;
  if (c == '{' || c == '}' || c == '(' || c == ')' || c == ',') {
    // one character
  } else if (c == '"') {
    while (*end && *end != '"' && *end != '\n' && *end != '\r') ++end;
    if (!*end) ReportScriptError("Unexpected end of file in string entry.  Missing closing \"?\n%s", p);
    if (*end != '"') ReportScriptError("Found a newline in string entry.  Missing closing \"?\n%s", p);
    ++end;
  } else if (IsDigit(c)) {
    while (IsDigit(*end)) ++end;
  } else if (ScriptIsWordChar(c)) {
    while (ScriptIsWordChar(*end)) ++end;
  } else {
    while (*end && !IsLetter(*end) && !IsDigit(*end) && !ScriptIsSeparator(*end)) ++end;
  }
  // The length counts the whole token while the copy is cut: 1500 characters give length 1500,
  // with 1024 kept and the terminator at text[1024], the array's last place.
  token.length = static_cast<uint32_t>(end - p);
  uint32_t kept = token.length < SCRIPT_TOKEN_MAX ? token.length : SCRIPT_TOKEN_MAX;
  std::memcpy(token.text, p, kept);
  token.text[kept] = 0;
  cursor = end;
  return true;
}

// The cursor comes in by value, so the advance is lost on return.
bool ScriptPeekToken(const char* cursor, TScriptToken& token) {
  return ScriptNextToken(cursor, token);
}

bool ScriptTokenIs(const TScriptToken& token, const char* keyword) {
  return KernelStricmp(token.text, keyword) == 0;
}
