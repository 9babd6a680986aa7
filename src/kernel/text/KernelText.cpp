/*
 * Compares, upper-cases, splits and formats 8-bit texts. Some functions fold case through a
 * 256-entry table and others through KernelFoldCase; a compile-time check holds the two equal, so
 * they agree on which names match. A change to one rule must be made in the other as well.
 */
#include "kernel/text/KernelText.h"

#include <cstdarg>
#include <cstdio>

#include "kernel/diagnostics/KernelReport.h"

#include <array>
#include <cstring>

namespace {

constexpr std::array<unsigned char, 256> BuildCaseTable() {
  std::array<unsigned char, 256> table{};
  for (int i = 0; i < 256; ++i) {
    table[i] = static_cast<unsigned char>(i >= 'a' && i <= 'z' ? i - ('a' - 'A') : i);
  }
  return table;
}

constinit std::array<unsigned char, 256> gCaseTable = BuildCaseTable();

// KernelFoldCase folds in place what the table holds.
constexpr bool FoldsAsTheTable() {
  constexpr std::array<unsigned char, 256> table = BuildCaseTable();
  for (int i = 0; i < 256; ++i)
    if (KernelFoldCase(static_cast<unsigned char>(i)) != table[i]) return false;
  return true;
}
static_assert(FoldsAsTheTable());

}  // namespace

void KernelInitCaseTable() { gCaseTable = BuildCaseTable(); }


int KernelStricmp(const char* a, const char* b) {
  const auto* pa = reinterpret_cast<const unsigned char*>(a);
  const auto* pb = reinterpret_cast<const unsigned char*>(b);
  while (*pa && *pb) {
    if (gCaseTable[*pa] != gCaseTable[*pb]) return 1;
    ++pa;
    ++pb;
  }
  // At least one text has ended here; they are equal only if both have, so "ab" and "abc" give 1.
  return *pa == *pb ? 0 : 1;
}

bool KernelHasPrefix(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix) {
    if (!*text || KernelFoldCase(static_cast<unsigned char>(*text)) != KernelFoldCase(static_cast<unsigned char>(*prefix))) {
      return false;
    }
  }
  return true;
}

void KernelStrUpr(char* text) {
  for (auto* p = reinterpret_cast<unsigned char*>(text); *p; ++p) *p = gCaseTable[*p];
}

const char* KernelReadLine(const char* text, char* out, std::size_t size) {
  std::size_t length = std::strcspn(text, "\r\n");
  if (length >= size) KernelFatalErrorF("Trying to read too long a line from a CSV file...");
  std::memcpy(out, text, length);
  out[length] = '\0';
  // A whole run of CR and LF ends one line, so "a", CR, LF, LF, "b" gives "a" and then "b", with
  // no empty line between.
  const char* next = text + length;
  while (*next == '\r' || *next == '\n') ++next;
  return *next ? next : nullptr;
}

std::string KernelFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  // The size passed counts the terminator, which lands on the one the string already keeps after
  // its text. A failed measurement is negative and gives the empty string.
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}
