#pragma once
// Reading a whole file into memory through the kernel's file handle (and so its
// case-insensitive resolver).
#include <vector>

// False when the file cannot be opened or read whole; `bytes` then is empty.
bool ReadWholeFile(const char* path, std::vector<char>& bytes);
