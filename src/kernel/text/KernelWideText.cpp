/*
 * Plain loops over UTF-16 units that stop at a zero unit, with no locale involved. Exact
 * comparison and substring search both rest on KernelWStrNCmp, and the non-const searches call the
 * const ones. Only the last two functions test for null; the others need valid pointers.
 */
#include "kernel/text/KernelWideText.h"

std::size_t KernelWStrLen(const char16_t* text) {
  std::size_t n = 0;
  while (text[n]) ++n;
  return n;
}

char16_t* KernelWStrCpy(char16_t* dst, const char16_t* src) {
  std::size_t i = 0;
  do {
    dst[i] = src[i];
  } while (src[i++]);
  return dst;
}

char16_t* KernelWStrNCpy(char16_t* dst, const char16_t* src, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    dst[i] = src[i];
    if (!src[i]) break;
  }
  return dst;
}

char16_t* KernelAnsiToWide(char16_t* dst, const char* src) {
  std::size_t i = 0;
  for (; src[i]; ++i) dst[i] = static_cast<unsigned char>(src[i]);
  dst[i] = 0;
  return dst;
}

const char16_t* KernelWStrChr(const char16_t* text, char16_t c) {
  for (;; ++text) {
    if (*text == c) return text;
    if (!*text) return nullptr;
  }
}

char16_t* KernelWStrChr(char16_t* text, char16_t c) {
  return const_cast<char16_t*>(KernelWStrChr(static_cast<const char16_t*>(text), c));
}

int KernelWStrCmp(const char16_t* a, const char16_t* b) {
  // The largest size_t serves as no limit: a difference or the terminator ends the comparison.
  return KernelWStrNCmp(a, b, static_cast<std::size_t>(-1));
}

int KernelWStrICmp(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    int d = int(KernelWLowerAscii(*a)) - int(KernelWLowerAscii(*b));
    // With d at 0 a zero in *a means that *b is zero too, so both texts end together and neither
    // is read further.
    if (d != 0 || !*a) return d;
  }
}

int KernelWStrNCmp(const char16_t* a, const char16_t* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    int d = int(a[i]) - int(b[i]);
    if (d != 0 || !a[i]) return d;
  }
  return 0;
}

const char16_t* KernelWStrStr(const char16_t* text, const char16_t* part) {
  std::size_t n = KernelWStrLen(part);
  for (; *text; ++text) {
    // A text shorter than part differs at its terminator, so the comparison does not run past it.
    if (KernelWStrNCmp(text, part, n) == 0) return text;
  }
  // An empty part matches at once in the loop, so n is 0 here only when text is empty too.
  return n == 0 ? text : nullptr;
}

char16_t* KernelWStrStr(char16_t* text, const char16_t* part) {
  return const_cast<char16_t*>(KernelWStrStr(static_cast<const char16_t*>(text), part));
}

std::size_t KernelWStripControls(char16_t* text) {
  if (!text) return 0;
  // out never gets ahead of in, so each write falls on a unit that has already been read.
  char16_t* out = text;
  for (const char16_t* in = text; *in; ++in) {
    const char16_t c = *in;
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    if (!control || c == u'\n') *out++ = c;
  }
  *out = 0;
  return static_cast<std::size_t>(out - text);
}

void KernelWideToAnsi(const char16_t* src, char* dst) {
  if (!src || !dst) return;
  for (; *src; ++src, ++dst) {
    char16_t c = *src;
    bool printable = (c >= 32 && c <= 126) || (c >= 128 && c <= 255);
    *dst = printable ? static_cast<char>(c) : '?';
  }
  *dst = 0;
}
