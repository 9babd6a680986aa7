/*
 * Walks a UTF-16 format once, storing plain units as they are and reading each "%" sequence into a
 * TSpec, whose length and conversion then decide the type of the argument taken. Numbers go
 * through snprintf with a rebuilt 8-bit conversion and are widened, while text and characters are
 * padded here. All output passes through a TWideSink, which counts every unit but stores only what
 * fits, so one call can measure and a second write. An argument taken with the wrong type would
 * misplace those after it.
 */
#include "kernel/text/KernelWideFormat.h"

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <string>
#include <type_traits>

namespace {

// Collects the output, counting all of it but keeping only what fits.
struct TWideSink {
  char16_t* dst;
  std::size_t room;  // code units that may be stored, terminator excluded
  std::size_t length = 0;

  void Put(char16_t c) {
    // With room 0 nothing is stored, so dst may be null when only the length is wanted.
    if (length < room) dst[length] = c;
    ++length;
  }
  void Repeat(char16_t c, std::size_t n) {
    while (n--) Put(c);
  }
};

struct TSpec {
  // Used for the padding done here, while the "-" in flags is for snprintf; both must be set
  // together.
  bool left = false;
  std::string flags;
  int width = 0;
  // -1 means that none was given, which is not the same as 0: "%.0s" prints no text at all.
  int precision = -1;
  std::string length;  // "hh", "h", "l", "ll", "L", "z", "j", "t" or ""
};

locale_t CLocale() {
  // Created on the first call and kept for the rest of the run.
  static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return c;
}

// Builds the 8-bit conversion for snprintf (width and precision already resolved).
std::string NarrowSpec(const TSpec& spec, char conversion, const char* length) {
  // Flags "-", width 8, precision 3, length "l" and conversion "d" give "%-8.3ld". A "*" has been
  // replaced by its number before this, so snprintf needs just the one value.
  std::string s = "%" + spec.flags;
  if (spec.width > 0) s += std::to_string(spec.width);
  if (spec.precision >= 0) {
    s += '.';
    s += std::to_string(spec.precision);
  }
  return s + length + conversion;
}

template <typename V>
void PutNumber(TWideSink& sink, const std::string& narrowSpec, V value) {
  // uselocale affects the calling thread only. The previous locale is put back once both snprintf
  // calls are done, so the caller's own formatting is not changed.
  locale_t previous = uselocale(CLocale());
  int n = std::snprintf(nullptr, 0, narrowSpec.c_str(), value);
  std::string text(n > 0 ? std::size_t(n) : 0, '\0');
  if (n > 0) std::snprintf(text.data(), text.size() + 1, narrowSpec.c_str(), value);
  uselocale(previous);
  for (char c : text) sink.Put(static_cast<unsigned char>(c));
}

template <typename Unit>
void PutText(TWideSink& sink, const TSpec& spec, const Unit* text) {
  static const char16_t kNull[] = u"(null)";
  std::size_t n = 0;
  if (!text) {
    // The replacement text takes the same path, so width and precision apply to it as well: "%.3s"
    // prints "(nu".
    PutText(sink, spec, kNull);
    return;
  }
  while (text[n] && (spec.precision < 0 || n < std::size_t(spec.precision))) ++n;
  std::size_t pad = spec.width > 0 && std::size_t(spec.width) > n ? spec.width - n : 0;
  if (!spec.left) sink.Repeat(u' ', pad);
  // Going through the unsigned type keeps a negative char from being sign-extended: byte 0xE9
  // becomes U+00E9, not U+FFE9.
  for (std::size_t i = 0; i < n; ++i) sink.Put(static_cast<std::make_unsigned_t<Unit>>(text[i]));
  if (spec.left) sink.Repeat(u' ', pad);
}

void PutChar(TWideSink& sink, const TSpec& spec, char16_t c) {
  std::size_t pad = spec.width > 1 ? spec.width - 1 : 0;
  if (!spec.left) sink.Repeat(u' ', pad);
  sink.Put(c);
  if (spec.left) sink.Repeat(u' ', pad);
}

// args is a reference, so that taking a value here moves the caller's list on to the next
// argument. Types shorter than int arrive promoted and are cut back before printing: "%hd" with
// 70000 prints 4464. "z" and "t" are read as long, which relies on long having their width.
void PutSigned(TWideSink& sink, const TSpec& spec, char conversion, va_list& args) {
  const std::string& l = spec.length;
  if (l == "ll" || l == "j") PutNumber(sink, NarrowSpec(spec, conversion, "ll"), static_cast<long long>(va_arg(args, long long)));
  else if (l == "l" || l == "z" || l == "t") PutNumber(sink, NarrowSpec(spec, conversion, "l"), va_arg(args, long));
  else if (l == "h") PutNumber(sink, NarrowSpec(spec, conversion, ""), int(static_cast<short>(va_arg(args, int))));
  else if (l == "hh") PutNumber(sink, NarrowSpec(spec, conversion, ""), int(static_cast<signed char>(va_arg(args, int))));
  else PutNumber(sink, NarrowSpec(spec, conversion, ""), va_arg(args, int));
}

// The same choice by length as in PutSigned, with unsigned types: "%hhu" with 300 prints 44.
void PutUnsigned(TWideSink& sink, const TSpec& spec, char conversion, va_list& args) {
  const std::string& l = spec.length;
  if (l == "ll" || l == "j") PutNumber(sink, NarrowSpec(spec, conversion, "ll"), static_cast<unsigned long long>(va_arg(args, unsigned long long)));
  else if (l == "l" || l == "z" || l == "t") PutNumber(sink, NarrowSpec(spec, conversion, "l"), va_arg(args, unsigned long));
  else if (l == "h") PutNumber(sink, NarrowSpec(spec, conversion, ""), unsigned(static_cast<unsigned short>(va_arg(args, unsigned))));
  else if (l == "hh") PutNumber(sink, NarrowSpec(spec, conversion, ""), unsigned(static_cast<unsigned char>(va_arg(args, unsigned))));
  else PutNumber(sink, NarrowSpec(spec, conversion, ""), va_arg(args, unsigned));
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads a decimal count from the format, saturating instead of overflowing.
int ReadCount(const char16_t*& p) {
  int n = 0;
  // Once n is above 99999 further digits are skipped but still consumed, so the result is at most
  // 999999 and p ends after the whole number.
  for (; IsDigit(*p); ++p) n = n > 99999 ? n : n * 10 + (*p - u'0');
  return n;
}

}  // namespace

std::size_t KernelWideFormat(char16_t* dst, std::size_t count, const char16_t* format, va_list args) {
  // One unit is set aside for the terminator; the test keeps a count of 0 from wrapping to a huge
  // room.
  TWideSink sink{dst, count > 0 ? count - 1 : 0};
  va_list ap;
  // The copy is a local va_list, which can be passed by reference to the helpers. A va_list
  // parameter may be a mere pointer on platforms where the type is an array.
  va_copy(ap, args);
  const char16_t* p = format ? format : u"";
  while (*p) {
    if (*p != u'%') {
      sink.Put(*p++);
      continue;
    }
    const char16_t* start = p++;
    TSpec spec;
    // strchr also finds the terminator of its list, so the end of the format is tested first.
    // Units of 128 and above are swapped for 1, which is no flag, since strchr would cut them to a
    // byte that might be one.
    for (; *p && std::strchr("-+ #0", static_cast<int>(*p < 128 ? *p : 1)); ++p) {
      if (*p == u'-') spec.left = true;
      spec.flags += static_cast<char>(*p);
    }
    if (*p == u'*') {
      ++p;
      spec.width = va_arg(ap, int);
      // A negative width argument means left alignment: -8 acts like "-8" in the format. INT32_MIN
      // has no positive counterpart in an int, so it becomes no width.
      if (spec.width < 0) {
        spec.left = true;
        spec.flags += '-';
        spec.width = spec.width == INT32_MIN ? 0 : -spec.width;
      }
    } else {
      spec.width = ReadCount(p);
    }
    if (*p == u'.') {
      ++p;
      if (*p == u'*') {
        ++p;
        spec.precision = va_arg(ap, int);
        if (spec.precision < 0) spec.precision = -1;
      } else {
        // A point without digits gives precision 0, whereas a negative "*" argument counts as no
        // precision.
        spec.precision = ReadCount(p);
      }
    }
    while (*p == u'h' || *p == u'l' || *p == u'L' || *p == u'z' || *p == u'j' || *p == u't') {
      spec.length += static_cast<char>(*p++);
    }
    // The format may end inside a sequence. conversion is then 0 and p stays on the terminator, so
    // the default case prints the unfinished piece and the outer loop stops.
    char16_t conversion = *p;
    if (conversion) ++p;
    switch (conversion) {
      case u'd': case u'i':
        PutSigned(sink, spec, static_cast<char>(conversion), ap);
        break;
      case u'u': case u'o': case u'x': case u'X':
        PutUnsigned(sink, spec, static_cast<char>(conversion), ap);
        break;
      case u'e': case u'E': case u'f': case u'F': case u'g': case u'G': case u'a': case u'A':
        if (spec.length == "L") PutNumber(sink, NarrowSpec(spec, static_cast<char>(conversion), "L"), va_arg(ap, long double));
        else PutNumber(sink, NarrowSpec(spec, static_cast<char>(conversion), ""), va_arg(ap, double));
        break;
      case u'p':
        PutNumber(sink, NarrowSpec(spec, 'p', ""), va_arg(ap, void*));
        break;
      case u's':
        if (spec.length == "h") PutText(sink, spec, va_arg(ap, const char*));
        else PutText(sink, spec, va_arg(ap, const char16_t*));
        break;
      case u'S':
        if (spec.length == "l") PutText(sink, spec, va_arg(ap, const char16_t*));
        else PutText(sink, spec, va_arg(ap, const char*));
        break;
      case u'c':
        if (spec.length == "h") PutChar(sink, spec, static_cast<unsigned char>(va_arg(ap, int)));
        else PutChar(sink, spec, static_cast<char16_t>(va_arg(ap, int)));
        break;
      case u'C':
        PutChar(sink, spec, static_cast<unsigned char>(va_arg(ap, int)));
        break;
      case u'n':
        // Writing through an argument is never wanted: the pointer is taken and ignored.
        (void)va_arg(ap, void*);
        break;
      case u'%':
        sink.Put(u'%');
        break;
      default:
        // An unknown conversion is printed as it stands.
        for (const char16_t* q = start; q < p; ++q) sink.Put(*q);
        break;
    }
  }
  va_end(ap);
  // The terminator follows the text or, when it was cut, takes the last unit: "hello" with count 4
  // puts it in dst[3], and 5 is still returned.
  if (count > 0) dst[sink.length < count ? sink.length : count - 1] = 0;
  return sink.length;
}
