#pragma once
// UTF-16 text to the UTF-8 that the platform's windows, boxes and terminals take.
#include <string>

// Surrogate pairs become one character; a lone surrogate becomes U+FFFD. Null gives "".
std::string KernelWideToUtf8(const char16_t* text);
