#pragma once
// The message box through which fatal reports and questions reach the player. Without a
// display the box goes to standard error and the log and is answered with the configured
// default (OsSetMessageBoxDefaultAnswer), so it never blocks a test or a server.

// Flag bits; the other bits are ignored. Without KERNEL_MB_YESNO the box has one OK button.
inline constexpr unsigned KERNEL_MB_STOP = 2;      // a stop icon
inline constexpr unsigned KERNEL_MB_YESNO = 4;     // Yes and No buttons
inline constexpr unsigned KERNEL_MB_QUESTION = 8;  // a question icon

// True when the player answered Yes.
bool KernelMessageBoxW(const char16_t* text, const char16_t* caption, unsigned flags);
// The 8-bit texts are widened byte by byte. A null text or caption gives the warning
// "NULL pointers in KernelMessageBoxA" and false.
bool KernelMessageBoxA(const char* text, const char* caption, unsigned flags);
