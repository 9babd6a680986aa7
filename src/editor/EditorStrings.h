#pragma once
// The editor's texts: a string-table tag's text, or the data's own name when the table has
// no such tag, and printf-style texts built from them.
#include <string>

// The text of `tag`; "" when the string store is not made.
std::u16string EditorString(const char* tag);
// The text of the tag formed by `format` with `name` ("IDS_T_%s"), else `name` itself.
std::u16string EditorTagOr(const char* format, const char* name);
// The tag formed by `format` with two names ("IDS_T_%s_%s"), else `fallback`.
std::u16string EditorTagOr2(const char* format, const char* first, const char* second, const char* fallback);
// 8-bit text widened byte for byte.
std::u16string EditorWide(const std::string& text);
