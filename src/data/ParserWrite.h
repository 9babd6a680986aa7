#pragma once
// Writers of text data file lines onto an open stream; each line is read back by the
// matching CParserChunk getter. Numbers are written in the C locale.
#include <cstddef>
#include <cstdint>
#include <cstdio>

void WriteTagInt(std::FILE* file, const char* tag, int32_t value);
void WriteTagUnsigned(std::FILE* file, const char* tag, uint32_t value);
void WriteTagHex(std::FILE* file, const char* tag, uint32_t value);
void WriteTagFloat(std::FILE* file, const char* tag, float value);
void WriteTagString(std::FILE* file, const char* tag, const char* value);
void WriteTagBool(std::FILE* file, const char* tag, bool value);
void WriteTagVectorCommas(std::FILE* file, const char* tag, const float (&value)[3]);
void WriteTagVector(std::FILE* file, const char* tag, const float (&value)[3]);
// Lines of at most 127 bytes, two characters a byte (low nibble + '0', high nibble + '0');
// nothing for a count of 0.
void WriteTagBinary(std::FILE* file, const char* tag, const void* data, uint32_t count);

inline constexpr std::size_t FORMAT_FLOAT_MAX = 64;
// "%f" without trailing zeros, and without the "." when nothing is left after it
// (1.5 gives "1.5", 2 gives "2").
char* FormatFloatTrimmed(float value, char (&out)[FORMAT_FLOAT_MAX]);
