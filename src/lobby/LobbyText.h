#pragma once
// The escape that carries a challenge comment's UTF-16 text through the server's 8-bit, ASCII
// MiscData: plain ASCII stays, and "\", "%", "^" and every unit above 127 become "^<hex> "
// (upper-case digits, no leading zeros, one blank after).
#include <cstddef>
#include <string>
#include <string_view>

// Writes at most size - 1 bytes and a NUL into `out` (size at least 1). A unit whose sequence
// does not fit whole is dropped, and the walk goes on with the next. Returns the bytes written.
size_t EscapeWideText(std::u16string_view text, char* out, size_t size);
// The inverse: after "^" the hexadecimal digits that follow make one unit (kept to 16 bits,
// 0xFFFF dropped), and a blank after them is skipped.
std::u16string UnescapeWideText(std::string_view text);

// Overwrites a secret's bytes with a write the optimiser keeps, then empties it.
void WipeText(std::string& text);
