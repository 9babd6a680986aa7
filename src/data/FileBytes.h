#pragma once
// Reading a whole file into memory through the kernel's file handle (and so its
// case-insensitive resolver).
#include <cstdint>
#include <vector>

#include <cstddef>

// False when the file cannot be opened or read whole, or is longer than `maxBytes`; `bytes`
// then is empty, and a file too long is not read at all.
bool ReadWholeFile(const char* path, std::vector<char>& bytes, std::size_t maxBytes = SIZE_MAX);
