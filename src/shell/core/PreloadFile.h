#pragma once
// The stored form of "CORE/PRELOAD.DAT", the product configuration: a 16-byte header, then
// the configuration's text data file scrambled byte by byte, so that it is not edited by
// accident. The scrambling is no secret and the file holds none.
//
//   offset 0  u32  magic "SLPD"
//          4  u16  version (1)
//          6  u16  0
//          8  u32  length of the text in bytes
//         12  u32  keyed CRC-32 of the text (the data-file checksum)
//         16  ...  the text, each byte XOR-ed with the next byte of the scrambling stream
//
// The stream is the shared random generator's step seeded with the text length:
// seed = seed * 214013 + 2531011, byte = (seed >> 16) & 0xFF.
#include <cstdint>
#include <string>

inline constexpr uint32_t PRELOAD_MAGIC = 0x44504C53u;  // "SLPD" read little-endian
inline constexpr uint16_t PRELOAD_VERSION = 1;
inline constexpr uint32_t PRELOAD_HEADER_SIZE = 16;
// Far more than a configuration needs; a longer file is not one.
inline constexpr uint32_t PRELOAD_MAX_TEXT = 65536;

std::string PreloadEncode(const std::string& text);
// The text, or false when the bytes are not a stored configuration (short, wrong magic or
// version, a length that does not match, a checksum that does not match).
bool PreloadDecode(const std::string& bytes, std::string& text);
