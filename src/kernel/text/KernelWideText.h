#pragma once
// Functions over zero-terminated UTF-16 buffers, shared by CKString and its users. None of
// them allocates: the caller provides the room.

#include <cstddef>

std::size_t KernelWStrLen(const char16_t* text);
// Copies the text with its terminator.
char16_t* KernelWStrCpy(char16_t* dst, const char16_t* src);
// Copies at most n code units, stopping after a terminator; a longer source leaves dst
// without one.
char16_t* KernelWStrNCpy(char16_t* dst, const char16_t* src, std::size_t n);
// Widens byte by byte (0xE9 becomes U+00E9) and terminates.
char16_t* KernelAnsiToWide(char16_t* dst, const char* src);
// First position of c; searching for 0 finds the terminator. Null when absent.
const char16_t* KernelWStrChr(const char16_t* text, char16_t c);
char16_t* KernelWStrChr(char16_t* text, char16_t c);
// Difference of the first differing code units, 0 when equal.
int KernelWStrCmp(const char16_t* a, const char16_t* b);
// The same with code units below 128 lower-cased.
int KernelWStrICmp(const char16_t* a, const char16_t* b);
int KernelWStrNCmp(const char16_t* a, const char16_t* b, std::size_t n);
// First position where part occurs, or null.
const char16_t* KernelWStrStr(const char16_t* text, const char16_t* part);
char16_t* KernelWStrStr(char16_t* text, const char16_t* part);
// Narrows for 8-bit output: code units 32..126 and 128..255 become their byte, every other
// one "?". Does nothing when either pointer is null.
void KernelWideToAnsi(const char16_t* src, char* dst);
// Removes, in place, the control characters (C0, DEL and C1) but line feeds: text another
// player or the server wrote is shown as it came, and never lays itself out. Returns the new
// length; the text stays terminated.
std::size_t KernelWStripControls(char16_t* text);

// Lower-cases a code unit below 128; others are returned as they are.
inline char16_t KernelWLowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
