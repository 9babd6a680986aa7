/*
 * Hands the conversion to the platform layer and returns its result unchanged.
 */
#include "kernel/text/KernelUtf8.h"

#include "platform/os/OsText.h"

std::string KernelWideToUtf8(const char16_t* text) { return OsUtf16ToUtf8(text); }
