#pragma once
// The TYPE table of UI files and the factory that makes each type's object. Ids are the
// table's row numbers; a 17th row "MAX_TYPE" ends the table and never matches.
#include "ui/files/UIObjectSpec.h"

class CParserChunk;
class CUILoadErrors;

#include <cstdint>

// The id of the TYPE name (any case), or -1.
int32_t UIFindTypeName(const char* word);
const char* UITypeName(int32_t typeId);
// The factory the UI itself has for the type; null for IMEEDITBOX, CUSTOM and ids outside
// the table, which no UI file may use.
UITypeFactory UIDefaultTypeFactory(int32_t typeId);

// A file name that a UI file from outside the core folder may give (FILE, SCRIPT and the
// texture keywords): one name of [A-Za-z0-9_. -] and the texture flag characters "@&#",
// neither "." nor "..", so that it can only name a file of the folder it is looked up in.
bool UIIsSafeFileName(const char* name);
// Reports an unsafe name of an untrusted file; true when the name may be used.
bool UICheckFileName(CUILoadErrors& errors, const char* name, const char* object, const char* fileName);

// The largest layout number either way (positions and sizes in 1024 x 768 units, texel and
// bar boxes, frame counts): anything scaled or added from such numbers stays in 32 bits.
inline constexpr int32_t UI_LAYOUT_MAX = 32767;
// Reads a layout number when the keyword is there; false (reported) when it is out of range.
bool UIReadLayout(CParserChunk& chunk, const char* tag, int32_t& value, CUILoadErrors& errors, const char* object,
                  const char* fileName);

// The same for a float keyword (HISIZE, RADIUS ...): a finite number within the same range.
bool UIReadLayoutFloat(CParserChunk& chunk, const char* tag, float& value, CUILoadErrors& errors, const char* object,
                       const char* fileName);

// The text of a string-table tag, or null when there is no string store.
const char16_t* UIStringText(const char* tag);
