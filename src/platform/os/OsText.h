#pragma once
// UTF-8 and UTF-16 text at the edges of the platform (typed text, the clipboard, windows and
// terminals). Broken UTF-8 sequences and lone surrogates become U+FFFD; characters beyond
// U+FFFF are surrogate pairs in UTF-16. Null gives empty text.
#include <string>

std::u16string OsUtf8ToUtf16(const char* utf8);
std::string OsUtf16ToUtf8(const char16_t* utf16);
