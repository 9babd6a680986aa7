#pragma once
// Names in this game are 8-bit texts compared without regard to the case of a..z only;
// bytes from 0x80 up are never folded, whatever the locale.
#include <cstddef>
#include <string>

// The fold table: entry i is the upper-case form of byte i. It is a constant of the program,
// so names compare correctly even before start-up; KernelInitCaseTable only fills it again.
void KernelInitCaseTable();
// The table's entry for c, worked out in place: names are hashed and compared a letter at a
// time, often enough that a call a letter shows.
constexpr unsigned char KernelFoldCase(unsigned char c) {
  return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
}

// Equality ignoring the case of a..z: 0 when equal, 1 otherwise. It gives no ordering.
int KernelStricmp(const char* a, const char* b);
// Whether `text` begins with `prefix`, ignoring the case of a..z.
bool KernelHasPrefix(const char* text, const char* prefix);
// Upper-cases a..z in place.
void KernelStrUpr(char* text);

// Copies the line that starts at `text` (up to the first CR, LF or terminator) into `out`
// and returns the start of the next line (after every following CR and LF), or null when the
// text ends there. A line that does not fit into `size` bytes with its terminator is fatal.
const char* KernelReadLine(const char* text, char* out, std::size_t size);

// printf into a string of whatever length the text needs.
std::string KernelFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
