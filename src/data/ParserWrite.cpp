/*
 * Each writer puts one value on the stream as a tag, a blank and the formatted value, and the
 * binary writer spreads its data over as many such lines as it needs. Floats go through
 * ParserFormatFloat, because the decimal point of printf follows the locale. The stream stays the
 * caller's to open and close.
 */
#include "data/ParserWrite.h"

#include "data/ParserChunk.h"
#include "data/ParserNumber.h"

#include <cstring>

void WriteTagInt(std::FILE* file, const char* tag, int32_t value) { std::fprintf(file, "%s %d\n", tag, value); }

void WriteTagUnsigned(std::FILE* file, const char* tag, uint32_t value) {
  std::fprintf(file, "%s %u\n", tag, value);
}

void WriteTagHex(std::FILE* file, const char* tag, uint32_t value) { std::fprintf(file, "%s %X\n", tag, value); }

void WriteTagFloat(std::FILE* file, const char* tag, float value) {
  char text[FORMAT_FLOAT_MAX];
  std::fprintf(file, "%s %s\n", tag, ParserFormatFloat(value, text, sizeof text));
}

void WriteTagString(std::FILE* file, const char* tag, const char* value) {
  std::fprintf(file, "%s %s\n", tag, value);
}

void WriteTagBool(std::FILE* file, const char* tag, bool value) {
  std::fprintf(file, value ? "%s TRUE\n" : "%s FALSE\n", tag);
}

// The commas stand between blanks: 1, 2, 3 is written as "1.000000 , 2.000000 , 3.000000".
void WriteTagVectorCommas(std::FILE* file, const char* tag, const float (&value)[3]) {
  char x[FORMAT_FLOAT_MAX], y[FORMAT_FLOAT_MAX], z[FORMAT_FLOAT_MAX];
  std::fprintf(file, "%s %s , %s , %s\n", tag, ParserFormatFloat(value[0], x, sizeof x),
               ParserFormatFloat(value[1], y, sizeof y), ParserFormatFloat(value[2], z, sizeof z));
}

void WriteTagVector(std::FILE* file, const char* tag, const float (&value)[3]) {
  char x[FORMAT_FLOAT_MAX], y[FORMAT_FLOAT_MAX], z[FORMAT_FLOAT_MAX];
  std::fprintf(file, "%s %s %s %s\n", tag, FormatFloatTrimmed(value[0], x), FormatFloatTrimmed(value[1], y),
               FormatFloatTrimmed(value[2], z));
}

void WriteTagBinary(std::FILE* file, const char* tag, const void* data, uint32_t count) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  char line[PARSER_BINARY_LINE_BYTES * 2 + 1];
  for (uint32_t done = 0; done < count;) {
    uint32_t run = count - done < PARSER_BINARY_LINE_BYTES ? count - done : PARSER_BINARY_LINE_BYTES;
    for (uint32_t i = 0; i < run; ++i) {
      // Both halves land in the characters "0" to "?", so no blank or line end can appear: 0xA7
      // becomes "7:".
      line[i * 2] = static_cast<char>('0' + (bytes[done + i] & 15));
      line[i * 2 + 1] = static_cast<char>('0' + (bytes[done + i] >> 4));
    }
    line[run * 2] = 0;
    std::fprintf(file, "%s %s\n", tag, line);
    done += run;
  }
}

char* FormatFloatTrimmed(float value, char (&out)[FORMAT_FLOAT_MAX]) {
  ParserFormatFloat(value, out, sizeof out);
  // Infinities and NaN have no point and stay as they are. Trimming stops at the point, so
  // 100.000000 keeps its own zeros and gives "100".
  if (std::strchr(out, '.')) {
    std::size_t n = std::strlen(out);
    while (n > 0 && out[n - 1] == '0') out[--n] = 0;
    if (n > 0 && out[n - 1] == '.') out[--n] = 0;
  }
  return out;
}
