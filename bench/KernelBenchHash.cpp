// The name hash and the checksums over 1 MiB of bytes, beside zlib's crc32 as the reference:
// the keyed CRC aims at 4 GB/s on one core.
#include "kernel/hash/KernelHash.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace {

// Measures hashing speed on generated bytes, and times a routine only once its answer is proved.
// MakeBuffer gives the same bytes on each call, the bitwise Reference functions work out the
// expected value from them, and each benchmark compares the two before its loop. The ratios at the
// end set the checksums against zlib on equal input.
constexpr size_t kBufferSize = 1u << 20;

// A linear congruential generator with a fixed start, read from bit 16 up. The first step gives x
// = 2745024 and x >> 16 = 41: the byte 41 in binary mode, 'A' + 41 % 26 = 'P' in text mode. Text
// has letters only, so no zero byte ends the string before the terminator in the extra last byte.
std::vector<char> MakeBuffer(bool textOnly) {
  std::vector<char> buffer(kBufferSize + 1);
  uint32_t x = 1;
  for (size_t i = 0; i < kBufferSize; ++i) {
    x = x * 214013u + 2531011u;
    char c = static_cast<char>(x >> 16);
    buffer[i] = textOnly ? static_cast<char>('A' + (x >> 16) % 26) : c;
  }
  buffer[kBufferSize] = '\0';
  return buffer;
}

// The answers, one bit at a time from the definitions.
uint32_t ReferenceStringHash(const std::vector<char>& text) {
  uint32_t h = KERNEL_STRING_HASH_SEED;
  // Bytes are sign-extended before they are added: 0xFF would add -1, not 255. The sum wraps
  // modulo 2^32.
  for (size_t i = 0; i < kBufferSize; ++i) h = h * 101u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(text[i])));
  return h;
}

// Highest bit first, from zero and with no final inversion; the key is the polynomial. A lone byte
// 0x01 reaches 0x80000000 after seven shifts, and the eighth leaves the key itself.
uint32_t ReferenceKeyedCrc(uint32_t key, const std::vector<char>& data) {
  uint32_t crc = 0;
  for (size_t i = 0; i < kBufferSize; ++i) {
    crc ^= uint32_t{static_cast<unsigned char>(data[i])} << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ key : crc << 1;
  }
  return crc;
}

// The mirrored form: lowest bit first, from all ones and inverted at the end, as zlib's crc32
// computes it from a start value of 0.
uint32_t ReferenceCrc32(const std::vector<char>& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < kBufferSize; ++i) {
    crc ^= static_cast<unsigned char>(data[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

void BM_KernelStringHash(benchmark::State& state) {
  std::vector<char> text = MakeBuffer(true);
  if (!BenchCheck(state, KernelStringHash(text.data()) == ReferenceStringHash(text), "string hash")) return;
  for (auto _ : state) benchmark::DoNotOptimize(KernelStringHash(text.data()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBufferSize);
}
BENCHMARK(BM_KernelStringHash);

void BM_KernelCRC32(benchmark::State& state) {
  std::vector<char> data = MakeBuffer(false);
  if (!BenchCheck(state, KernelCRC32(CRC_KEY_PARSER_FILE, data.data(), kBufferSize) == ReferenceKeyedCrc(CRC_KEY_PARSER_FILE, data),
                  "keyed CRC")) {
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(KernelCRC32(CRC_KEY_PARSER_FILE, data.data(), kBufferSize));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBufferSize);
}
BENCHMARK(BM_KernelCRC32);

void BM_CRC32(benchmark::State& state) {
  std::vector<char> data = MakeBuffer(false);
  if (!BenchCheck(state, CRC32(data.data(), kBufferSize) == ReferenceCrc32(data), "CRC-32")) return;
  for (auto _ : state) benchmark::DoNotOptimize(CRC32(data.data(), kBufferSize));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBufferSize);
}
BENCHMARK(BM_CRC32);

// The reference: zlib's crc32 called directly.
void BM_ZlibCrc32(benchmark::State& state) {
  std::vector<char> data = MakeBuffer(false);
  const auto* bytes = reinterpret_cast<const Bytef*>(data.data());
  if (!BenchCheck(state, crc32(0L, bytes, kBufferSize) == ReferenceCrc32(data), "zlib crc32")) return;
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0L, bytes, kBufferSize));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBufferSize);
}
BENCHMARK(BM_ZlibCrc32);

BENCH_RATIO("keyed CRC / zlib crc32", "BM_KernelCRC32", "BM_ZlibCrc32");
BENCH_RATIO("CRC32 / zlib crc32", "BM_CRC32", "BM_ZlibCrc32");

}  // namespace
