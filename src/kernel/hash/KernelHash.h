#pragma once
// Name hashes and checksums.
//
// KernelStringHash keys every name index. Its bytes are taken as signed values, so a name
// with bytes from 0x80 up hashes the same on every machine and in every stored checksum;
// keep that when changing anything here.
//
// KernelCRC32 takes the caller's key as its polynomial (most significant bit first, no
// inversion, no reflection). Each file family checksums with a key of its own, listed below;
// a long text is checksummed in pieces by passing the previous result as the start value.
// CRC32 is the standard CRC-32 of zlib and PNG.
#include <cstdint>

inline constexpr uint32_t KERNEL_STRING_HASH_SEED = 0x811C9DC5u;

inline constexpr uint32_t CRC_KEY_PARSER_FILE = 0x71C3E08Bu;   // text data files
inline constexpr uint32_t CRC_KEY_SCRIPT = 0x3E7A1C55u;        // compiled script sources
inline constexpr uint32_t CRC_KEY_SQUADS = 0x6A2E9D13u;        // the squad-template file
inline constexpr uint32_t CRC_KEY_MAP_BLOCK = 0x4F81B3C7u;     // map data blocks
inline constexpr uint32_t CRC_KEY_ACHIEVEMENTS = 0x2B9D4F61u;  // the generated achievement script

// One byte into a KernelStringHash: for callers that fold or copy the name as they hash it.
inline uint32_t KernelStringHashStep(uint32_t hash, unsigned char byte) {
  return hash * 101u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(byte)));
}

uint32_t KernelStringHash(const char* text);
// The hash of the text with a..z upper-cased: KernelStringHash of the upper-cased text.
uint32_t KernelStringHashNoCase(const char* text);

// A key of 0 is a fatal report. An empty block gives 0, or the start value when one is used.
uint32_t KernelCRC32(uint32_t key, const void* data, uint32_t length, bool useStart = false,
                     uint32_t start = 0);
// KernelCRC32 moved on by `zeros` zero bytes: a block that ends in zeros checksums as its
// start, then this, without reading the zeros. A key of 0 is a fatal report.
uint32_t KernelCRC32Zeros(uint32_t key, uint32_t crc, uint32_t zeros);
uint32_t CRC32(const void* data, uint32_t length);
