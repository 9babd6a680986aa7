#pragma once
// Tokens of the script language. Blanks, line ends and ";" separate tokens and are never tokens
// themselves. "{", "}", "(", ")" and "," are tokens of one character. A double quote starts a
// string token that runs to the next double quote and keeps both quotes. A digit starts a run of
// digits; a letter or "_" starts a run of letters, digits and "_". Any other character starts an
// operator token that runs until a letter, a digit, a separator or the end, so "=-" or "==(" are
// single (invalid) tokens.

#include <cstdint>

// The longest token text kept: a string literal of 1022 characters with its two quotes.
inline constexpr uint32_t SCRIPT_TOKEN_MAX = 1024;

struct TScriptToken {
  char text[SCRIPT_TOKEN_MAX + 1];  // cut at SCRIPT_TOKEN_MAX characters
  uint32_t length;                  // the whole token's length in the source
  const char* start;                // where it starts in the source
};

bool ScriptIsSeparator(char c);
bool ScriptIsWordChar(char c);
// A letter, then letters, digits or "_".
bool ScriptIsIdentifier(const char* text);

// Reads the next token and moves the cursor past it; false (cursor at the end) when only
// separators are left. An unterminated string is a script error.
bool ScriptNextToken(const char*& cursor, TScriptToken& token);
// The same without moving the cursor.
bool ScriptPeekToken(const char* cursor, TScriptToken& token);
// Moves the cursor past separators; returns the character it then stands on.
char ScriptSkipSeparators(const char*& cursor);
// Whether a token's text equals a keyword, without regard to case.
bool ScriptTokenIs(const TScriptToken& token, const char* keyword);
