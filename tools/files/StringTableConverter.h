#pragma once
// String tables are edited as UTF-8 text and shipped in the form the string store reads:
// UTF-16 little-endian with a byte-order mark. The text is converted as it is, line ends
// included; a byte-order mark at the start of the source is dropped.
#include <string>

// False with a message in `error` when the source is not valid UTF-8.
bool ConvertStringTable(const std::string& utf8, std::string& utf16le, std::string& error);
