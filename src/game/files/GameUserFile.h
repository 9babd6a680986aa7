#pragma once
// Whole user files of the front end (the content lists, the campaign progress files), named
// relative to the user folder ("SAVES/X.DAT").
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The file's bytes; false (and no bytes) when it does not open or read whole, or is longer
// than `maxBytes` (then it is not read).
bool GameReadUserFile(const char* name, std::vector<char>& bytes, std::size_t maxBytes = SIZE_MAX);
// Replaces the file with the bytes, making its folder when missing. A crash
// leaves the old file or the new one, never a cut one. False, with a log line, when the file
// could not be written.
bool GameWriteUserFile(const char* name, const std::string& bytes);
